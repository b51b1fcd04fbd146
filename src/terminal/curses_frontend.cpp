#include "terminal/curses_frontend.hpp"

namespace terminal {

std::unique_ptr<console::Frontend> make_curses_frontend() { return nullptr; }

}  // namespace terminal
