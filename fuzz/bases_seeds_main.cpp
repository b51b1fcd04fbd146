// Writes the bases fuzz target's seeds into the folder given: small QWK and
// FidoNet packets from the tests' writer (tests/support/bases.hpp), each
// behind the byte that chooses its reader.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/bases.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_bases_seeds FOLDER\n");
    return 2;
  }
  using testing_support::BaseMessage;
  BaseMessage a;
  a.lines = {"AREA:CHAT", "\x01MSGID: 1:2/3 1", "Hello Smith", "--- tear", " * Origin: x", "SEEN-BY: 2/3"};
  a.reply = "1";  // QWK: the reference number; FidoNet: a REPLY kludge
  BaseMessage b;
  b.msgid = "2:250/5.3 0000abcd";
  b.lines = {"\x01INTL 1:2/3 2:250/5", "\x01" "FMPT 3", "\x01TOPT 7"};
  b.from = std::string(35, 'F');
  b.subject = std::string(25, 'S');
  b.conference = 258;
  b.lines.insert(b.lines.end(), {std::string(300, 'x'), "", "end"});
  const std::vector<BaseMessage> both = {a, b};
  const std::pair<std::string, std::string> seeds[] = {
      {"qwk-blanks", '\0' + testing_support::qwk_packet(both, ' ')},
      {"qwk-nuls", '\2' + testing_support::qwk_packet(both, '\0')},
      {"pkt-2", '\1' + testing_support::pkt_packet(both, false)},
      {"pkt-2plus", '\3' + testing_support::pkt_packet(both, true, {.orig_point = 3, .dest_point = 7})},
  };
  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
    out << bytes;
    if (!out) {
      std::fprintf(stderr, "fuzz_bases_seeds: cannot write %s\n", name.c_str());
      return 1;
    }
  }
  return 0;
}
