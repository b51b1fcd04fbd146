// A base rendered ahead a window at a time against the whole bytes rendered
// at once: the same bytes and the same damage at every window size, from one
// byte up, read in pieces of random sizes and rewound; and through the
// built binary, the report files of a base of many windows on several
// threads are those of one thread and of the same messages as text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "input/bases.hpp"
#include "support/bases.hpp"
#include "support/failure_of.hpp"
#include "support/run_binary.hpp"

namespace {

using testing_support::BaseMessage;
using testing_support::failure_of;

// Messages of every shape the readers meet: bodies from empty to many
// blocks long, killed ones, kludges, an AREA line, bytes left out.
std::vector<BaseMessage> assorted(std::size_t count) {
  std::mt19937 random(7);
  std::vector<BaseMessage> messages;
  for (std::size_t i = 0; i < count; ++i) {
    BaseMessage m;
    m.from = "FROM " + std::to_string(i);
    m.subject = i % 5 == 0 ? std::string(25, 's') : "Re: " + std::to_string(i);
    m.number = std::to_string(i + 1);
    m.conference = static_cast<std::uint16_t>(i % 3);
    m.killed = i % 7 == 3;
    if (i % 4 == 1) m.lines.push_back("AREA:NET" + std::to_string(i % 2));
    if (i % 6 == 2) m.lines.push_back("\x01MSGID: 1:2/3 " + std::to_string(i));
    const std::size_t lines = i % 11 == 0 ? 0 : random() % (i % 13 == 0 ? 90 : 6);
    for (std::size_t l = 0; l < lines; ++l) {
      m.lines.push_back("line " + std::to_string(l) + (l % 3 == 0 ? " Smith\x1a" : " text"));
    }
    if (i % 9 == 4) m.lines.push_back("SEEN-BY: 1/2");
    messages.push_back(std::move(m));
  }
  return messages;
}

struct Read {
  std::string text;
  std::string damage;
};

// The whole bytes rendered at once, as the source over them gives them.
Read whole(const std::string& bytes, base::BaseFormat format, bool kludges) {
  const input::BaseText t =
      format == base::BaseFormat::qwk ? input::read_qwk(bytes, kludges) : input::read_pkt(bytes, kludges);
  return {t.text, t.damage};
}

// Everything the read-ahead source gives, in reads of random sizes, until
// its end or its failure; `head` bytes are read from the base first.
Read ahead(const std::string& bytes, base::BaseFormat format, bool kludges, std::size_t window, std::size_t head,
           unsigned seed) {
  head = std::min(head, bytes.size());
  auto raw = std::make_unique<input::MemorySource>(bytes);
  std::string first(head, '\0');
  std::size_t got = 0;
  while (got < head) got += raw->read(first.data() + got, head - got);
  auto source = input::render_ahead(std::move(raw), first, format, kludges, "X.QWK", window);
  std::mt19937 random(seed);
  Read read;
  read.damage = failure_of([&] {
    std::vector<char> buffer(4096);
    for (;;) {
      const std::size_t n = source->read(buffer.data(), 1 + random() % buffer.size());
      if (n == 0) break;
      read.text.append(buffer.data(), n);
    }
  });
  return read;
}

struct Base {
  std::string what;
  std::string bytes;
  base::BaseFormat format;
};

std::vector<Base> bases() {
  std::vector<BaseMessage> fido = assorted(40);
  for (BaseMessage& m : fido) m.date = "02 Jan 93  13:45:00";
  const std::string qwk = testing_support::qwk_packet(assorted(40));
  const std::string pkt = testing_support::pkt_packet(fido);
  std::string bad_count = qwk;
  // The 21st header: where the 20th message's blocks end.
  std::size_t at = 128;
  for (int i = 0; i < 20; ++i) at += 128 * std::stoul(qwk.substr(at + 116, 6));
  bad_count[at + 116] = 'x';
  std::string bad_type = pkt;
  bad_type[pkt.find("FROM 30") - 34 - 4] = 3;  // the 31st message's type word (its To is "ALL")
  return {
      {"qwk whole", qwk, base::BaseFormat::qwk},
      {"qwk whole, padded with blocks of NULs", qwk + std::string(3 * 128, '\0'), base::BaseFormat::qwk},
      {"qwk cut inside a message", qwk.substr(0, qwk.size() / 2 + 37), base::BaseFormat::qwk},
      {"qwk cut at a block", qwk.substr(0, qwk.size() - 128), base::BaseFormat::qwk},
      {"qwk ending in junk", qwk + "junk", base::BaseFormat::qwk},
      {"qwk with no block count", bad_count, base::BaseFormat::qwk},
      {"qwk of no header block", qwk.substr(0, 100), base::BaseFormat::qwk},
      {"qwk of nothing", "", base::BaseFormat::qwk},
      {"pkt whole", pkt, base::BaseFormat::pkt},
      {"pkt whole, with bytes after its end mark", pkt + "after the end", base::BaseFormat::pkt},
      {"pkt with no end mark", pkt.substr(0, pkt.size() - 2), base::BaseFormat::pkt},
      {"pkt cut inside a text", pkt.substr(0, pkt.size() - 3), base::BaseFormat::pkt},
      {"pkt cut inside a name", pkt.substr(0, pkt.find("FROM 25") + 3), base::BaseFormat::pkt},
      {"pkt with a bad message type", bad_type, base::BaseFormat::pkt},
      {"pkt with a header cut short", pkt.substr(0, 40), base::BaseFormat::pkt},
      {"pkt of no type 2", std::string(58, '\0'), base::BaseFormat::pkt},
      // The packet's systems, read from its header in the first window, give
      // the messages of every later window their zones and points.
      {"pkt 2+ whole, with zones and points", testing_support::pkt_packet(fido, true, {.orig_zone = 3, .orig_point = 7,
                                                                                 .dest_zone = 4, .dest_point = 9}),
       base::BaseFormat::pkt},
  };
}

TEST(BasesAhead, EveryWindowGivesTheBytesAndTheDamageOfTheWholeRead) {
  const std::size_t windows[] = {1, 2, 3, 5, 31, 58, 127, 128, 129, 200, 1000, 4096, 1 << 20};
  for (const Base& b : bases()) {
    for (const bool kludges : {false, true}) {
      const Read expected = whole(b.bytes, b.format, kludges);
      if (b.what.find("whole") != std::string::npos) {
        ASSERT_EQ(expected.damage, "") << b.what;
      } else {
        ASSERT_NE(expected.damage, "") << b.what;
      }
      for (const std::size_t window : windows) {
        for (const std::size_t head : {std::size_t{0}, window}) {
          const std::string where = b.what + ", window " + std::to_string(window) + ", head " + std::to_string(head);
          const Read got = ahead(b.bytes, b.format, kludges, window, head, static_cast<unsigned>(window + head));
          EXPECT_EQ(got.damage, expected.damage) << where;
          ASSERT_EQ(got.text, expected.text) << where;
        }
      }
    }
  }
}

TEST(BasesAhead, ARewindReadsTheTextAgainFromItsFirstByte) {
  const std::string qwk = testing_support::qwk_packet(assorted(60));
  const std::string expected = whole(qwk, base::BaseFormat::qwk, false).text;
  // A few lines (inside the first block), then past several blocks.
  for (const std::size_t before : {std::size_t{10}, expected.size() / 2, expected.size()}) {
    auto source = input::render_ahead(std::make_unique<input::MemorySource>(qwk), "", base::BaseFormat::qwk,
                                      false, "X.QWK", 512);
    std::string skipped(before, '\0');
    std::size_t got = 0;
    while (got < before) {
      const std::size_t n = source->read(skipped.data() + got, before - got);
      ASSERT_GT(n, 0u);
      got += n;
    }
    source->seek_to_start();
    std::string text;
    std::vector<char> buffer(700);
    while (const std::size_t n = source->read(buffer.data(), buffer.size())) text.append(buffer.data(), n);
    EXPECT_EQ(text, expected) << "rewound after " << before;
  }
}

// A base of several windows through the binary: the threads' reports are
// those of one thread and of the same messages as a text capture, also
// when the system refuses some of the threads or all of them.
TEST(BasesAhead, ABaseOfManyWindowsGivesOnThreadsTheReportsOfOneThread) {
  // Lines that the text of the layout holds as they stand, the same in both.
  std::vector<BaseMessage> messages = assorted(40000);
  for (BaseMessage& m : messages) {
    m.killed = false;
    std::erase_if(m.lines, [](const std::string& line) {
      return line.starts_with("AREA:") || line.starts_with("\x01") || line.starts_with("SEEN-BY:");
    });
    for (std::string& line : m.lines) std::erase(line, '\x1a');
  }
  const std::string data = testing_support::crlf({"TXT", "From: ", "Subject: ", "\x1f", "~~", "Smith", "FROM 77"});
  struct Kind {
    const char* format;
    std::string base;
    std::string text;
  };
  std::vector<BaseMessage> fido = messages;
  for (BaseMessage& m : fido) m.date = "02 Jan 93  13:45:00";
  const Kind kinds[] = {
      {"qwk", testing_support::qwk_packet(messages), testing_support::rendered_text(messages, true)},
      {"pkt", testing_support::pkt_packet(fido), testing_support::rendered_text(fido, false)}};
  for (const Kind& k : kinds) {
    ASSERT_GT(k.base.size(), input::base_read_whole) << k.format;  // read ahead, not whole
    // 4 threads, 1 thread, the text, the first thread or the first three
    // allowed and the rest refused.
    std::string reports[5];
    for (const int run : {0, 1, 2, 3, 4}) {
      testing_support::Scratch s;
      s.write("WORDSNIP.DAT", data);
      s.write("x.base", k.base);
      s.write("x.txt", k.text);
      testing_support::RunOptions options;
      options.env["WORDSNIP_THREADS"] = run == 1 ? "1" : "4";
      options.env["WORDSNIP_BATCH_BYTES"] = "4096";
      if (run >= 3) options.thread_limit = run == 3 ? 1 : 3;
      const std::vector<std::string> args =
          run == 2 ? std::vector<std::string>{"--batch", "-a", "-s", "-l", "x.txt"}
                   : std::vector<std::string>{"--batch", "-a", "-s", "-l", std::string("--format=") + k.format, "x.base"};
      const testing_support::RunResult result = testing_support::run_wordsnip(s, args, "", options);
      ASSERT_EQ(result.exit_status, 0) << k.format << " " << run << result.errors;
      const std::string ext = run == 2 ? "TXT" : "BASE";
      for (const char* report : {"SRT", "SUB", "LFT"}) {
        const std::string bytes = s.read(std::string("X") + report + "." + ext);
        reports[run] += bytes.substr(bytes.find('\n') + 1);
      }
    }
    EXPECT_NE(reports[0].find("Smith"), std::string::npos);
    // Compared whole: a difference of reports this long is not worth a listing.
    EXPECT_TRUE(reports[0] == reports[1]) << k.format << ": the threads' reports differ from one thread's";
    EXPECT_TRUE(reports[0] == reports[2]) << k.format << ": the base's reports differ from the text's";
    EXPECT_TRUE(reports[0] == reports[3]) << k.format << ": the reports differ with threads refused";
    EXPECT_TRUE(reports[0] == reports[4]) << k.format << ": the reports differ with threads refused";
  }
}

}  // namespace
