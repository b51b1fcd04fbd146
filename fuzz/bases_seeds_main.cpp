// Writes the bases fuzz target's seeds into the folder given: small QWK and
// FidoNet packets from the tests' writer (tests/support/bases.hpp), each
// behind the byte that chooses its reader. With "jam" or "msg" after the
// folder, the seeds of that target instead: small JAM bases (behind the
// kludges byte and the .JDT's length) or stored messages (behind the
// kludges byte).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/bases.hpp"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: fuzz_bases_seeds FOLDER [bases|jam|msg]\n");
    return 2;
  }
  const std::string kind = argc == 3 ? argv[2] : "bases";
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
  std::vector<std::pair<std::string, std::string>> seeds;
  if (kind == "jam") {
    BaseMessage deleted = a;
    deleted.killed = true;
    a.subfields = {{0, "1:2/3"}, {4, "1:2/3 1"}, {5, "1:2/4 2"}, {7, "PID 1"}, {2000, "TZUTC: 0100"},
                   {2001, "2/3 4"}, {2002, "2/3"}};
    for (const bool kludges : {false, true}) {
      const testing_support::JamFiles files = testing_support::jam_base({a, deleted, b});
      const std::size_t n = files.text.size();
      seeds.push_back({kludges ? "jam-kludges" : "jam", std::string(1, kludges ? '\1' : '\0') +
                                                           static_cast<char>(n & 0xff) + static_cast<char>(n >> 8) +
                                                           files.header + files.text});
    }
  } else if (kind == "msg") {
    a.date = "02 Jan 93  13:45:00";
    b.date = "Sat  2 Jan 93 13:45";
    b.to = std::string(36, 'T');
    seeds = {{"msg", '\0' + testing_support::stored_msg(a)},
             {"msg-kludges", '\1' + testing_support::stored_msg(a)},
             {"msg-no-nul", '\0' + testing_support::stored_msg(b, true)}};
  } else {
    seeds = {
        {"qwk-blanks", '\0' + testing_support::qwk_packet(both, ' ')},
        {"qwk-nuls", '\2' + testing_support::qwk_packet(both, '\0')},
        {"pkt-2", '\1' + testing_support::pkt_packet(both, false)},
        {"pkt-2plus", '\3' + testing_support::pkt_packet(both, true, {.orig_point = 3, .dest_point = 7})},
    };
  }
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
