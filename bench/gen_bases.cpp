// gen-bases: writes a message base of the benchmark's messages into a folder,
// with the same messages as a text capture in the layout a base is rendered
// in, and a WORDSNIP.DAT whose TXT section frames that layout.
//
//   gen-bases [--seed S] [--size BYTES[K|M|G]] [--names N] --format qwk|pkt DIR
//
// DIR/BENCH.QWK (a QWK packet's MESSAGES.DAT) or DIR/BENCH.PKT (a FidoNet
// packet) is the base, of at least --size bytes; DIR/BENCH.TXT the same
// messages as text; DIR/WORDSNIP.DAT holds a TXT section and the first N
// names, DIR/names.txt the same names one per line. The messages are those
// of gen-capture's generator, their From and Subject cut to the 25 bytes a
// QWK header holds.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "capture_gen.hpp"
#include "support/bases.hpp"

namespace {

using testing_support::BaseMessage;

// A header field as a QWK header holds it: at most 25 bytes, no trailing blank.
std::string field(std::string text) {
  if (text.size() > 25) text.resize(25);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// One message of the generated capture ("Msg #N  From: X  To: All", the
// "Subj:" line, the body, the end line) as a base's message; false for none.
bool parse_message(std::string_view piece, std::uint64_t number, BaseMessage& m) {
  const std::size_t start = piece.find(benchgen::first_line_entry);
  if (start == std::string_view::npos) return false;
  std::vector<std::string_view> lines;
  for (std::size_t at = start; at < piece.size();) {
    const std::size_t end = piece.find("\r\n", at);
    lines.push_back(piece.substr(at, end - at));
    at = end == std::string_view::npos ? piece.size() : end + 2;
  }
  if (lines.size() < 3) return false;
  const std::string_view head = lines[0];
  const std::size_t from = head.find("From: ");
  const std::size_t to = head.find("  To: ");
  m = BaseMessage{};
  m.from = field(std::string(head.substr(from + 6, to - from - 6)));
  m.to = "All";
  m.subject = field(std::string(lines[1].substr(std::min(lines[1].size(), benchgen::subject_entry.size() + 1))));
  m.number = std::to_string(number);
  for (std::size_t i = 2; i + 1 < lines.size(); ++i) m.lines.emplace_back(lines[i]);
  return true;
}

class Out {
 public:
  explicit Out(const std::string& path) : path_(path), f_(std::fopen(path.c_str(), "wb")) {}
  ~Out() { close(); }
  bool put(std::string_view bytes) {
    ok_ = ok_ && f_ != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f_) == bytes.size();
    return ok_;
  }
  bool close() {
    if (f_ != nullptr) ok_ = std::fclose(f_) == 0 && ok_;
    f_ = nullptr;
    if (!ok_) std::perror(path_.c_str());
    return ok_;
  }

 private:
  std::string path_;
  std::FILE* f_;
  bool ok_ = true;
};

int usage() {
  std::fprintf(stderr, "usage: gen-bases [--seed S] [--size BYTES[K|M|G]] [--names N] --format qwk|pkt DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t seed = 1;
  std::uint64_t size = 1 << 20;
  std::size_t names = 1000;
  std::string format;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--seed") seed = std::strtoull(value().c_str(), nullptr, 10);
    else if (arg == "--size") size = benchgen::parse_size(value());
    else if (arg == "--names") names = std::strtoul(value().c_str(), nullptr, 10);
    else if (arg == "--format") format = value();
    else if (!arg.empty() && arg[0] != '-' && dir.empty()) dir = arg;
    else return usage();
  }
  if (dir.empty() || names == 0 || (format != "qwk" && format != "pkt")) return usage();
  const bool qwk = format == "qwk";
  const std::size_t pool = names > 10000 ? names : 10000;
  const auto all = benchgen::make_names(seed, pool);
  const std::vector<std::string> listed(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(names));
  std::string data = "TXT\r\nFrom: \r\nSubject: \r\n\x1f\r\n~~\r\n";
  for (const auto& name : listed) data.append(name).append("\r\n");
  Out dat(dir + "/WORDSNIP.DAT");
  Out list(dir + "/names.txt");
  if (!dat.put(data) || !list.put(benchgen::names_file(listed)) || !dat.close() || !list.close()) return 1;

  Out base_file(dir + (qwk ? "/BENCH.QWK" : "/BENCH.PKT"));
  Out text_file(dir + "/BENCH.TXT");
  // The packet's own header, then the messages a batch at a time, each
  // written without its packet's header (and FidoNet's end word).
  const std::string head = qwk ? testing_support::qwk_packet({}) : testing_support::pkt_packet({});
  const std::size_t own = qwk ? head.size() : head.size() - 2;
  bool ok = base_file.put(head.substr(0, own));
  std::uint64_t written = own;
  std::vector<BaseMessage> batch;
  std::uint64_t number = 0;
  auto flush = [&] {
    const std::string packet = qwk ? testing_support::qwk_packet(batch) : testing_support::pkt_packet(batch);
    const std::string_view messages = std::string_view(packet).substr(own, packet.size() - head.size());
    ok = ok && base_file.put(messages);
    written += messages.size();
    std::string text = testing_support::rendered_text(batch, qwk);
    if (!qwk) {  // FidoNet's Number is the message's place in the whole packet
      for (std::size_t i = 0, at = 0; i < batch.size(); ++i) {
        const std::string local = "\r\nNumber: " + std::to_string(i + 1) + "\r\n";
        at = text.find(local, at);
        const std::string whole = "\r\nNumber: " + std::to_string(number - batch.size() + i + 1) + "\r\n";
        text.replace(at, local.size(), whole);
        at += whole.size();
      }
    }
    ok = ok && text_file.put(text);
    batch.clear();
  };
  // The generator is asked for more than is needed; the base stops at its size.
  benchgen::write_capture(seed, 2 * size + (1 << 20), all, [&](std::string_view piece) {
    BaseMessage m;
    if (written >= size || !parse_message(piece, number + 1, m)) return;
    ++number;
    batch.push_back(std::move(m));
    if (batch.size() == 100) flush();
  });
  flush();
  if (!qwk) ok = ok && base_file.put(std::string(2, '\0'));
  ok = base_file.close() && ok;
  ok = text_file.close() && ok;
  return ok ? 0 : 1;
}
