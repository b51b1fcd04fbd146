// Writes the input fuzz target's seeds (input_seeds.hpp) into the folder
// given, one file each.
#include <cstdio>
#include <fstream>
#include <string>

#include "input_seeds.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_input_seeds FOLDER\n");
    return 2;
  }
  for (const fuzzcheck::Seed& seed : fuzzcheck::input_seeds()) {
    std::ofstream out(std::string(argv[1]) + "/" + seed.name, std::ios::binary);
    out << seed.bytes;
    if (!out) {
      std::fprintf(stderr, "fuzz_input_seeds: cannot write %s\n", seed.name.c_str());
      return 1;
    }
  }
  return 0;
}
