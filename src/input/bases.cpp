#include "input/bases.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/failure.hpp"
#include "base/files.hpp"
#include "input/base_files.hpp"
#include "input/base_layout.hpp"
#include "input/jam.hpp"
#include "input/stored_msg.hpp"

namespace input {
namespace {

using namespace layout;

// A read source over the rendered text; a damaged base's fails at its end.
class RenderedSource final : public ByteSource {
 public:
  RenderedSource(BaseText text, base::FileIdentity identity, std::string name)
      : bytes_(std::move(text.text)), damage_(std::move(text.damage)), identity_(identity), name_(std::move(name)) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    if (n == 0 && size > 0 && !damage_.empty()) throw base::Failure(damage_, "reading " + name_);
    return n;
  }
  void seek_to_start() override { at_ = 0; }
  std::uint64_t size() const override { return bytes_.size(); }
  base::FileIdentity identity() const override { return identity_; }
  // The threads read only a base that is whole: a damaged one fails where
  // the one reader meets its end.
  bool reads_at() const override { return damage_.empty(); }
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) const override {
    if (offset >= bytes_.size()) return 0;
    const auto from = static_cast<std::size_t>(offset);
    const std::size_t n = std::min(size, bytes_.size() - from);
    std::memcpy(buffer, bytes_.data() + from, n);
    return n;
  }

 private:
  std::string bytes_;
  std::string damage_;
  base::FileIdentity identity_;
  std::string name_;
  std::size_t at_ = 0;
};

}  // namespace

std::string_view base_format_name(base::BaseFormat format) {
  switch (format) {
    case base::BaseFormat::qwk: return "QWK";
    case base::BaseFormat::pkt: return "PKT";
    case base::BaseFormat::msg: return "MSG";
    case base::BaseFormat::jam: return "JAM";
    case base::BaseFormat::automatic: return "AUTO";
    case base::BaseFormat::text: break;
  }
  return "TEXT";
}

base::BaseFormat detect_base(std::string_view bytes) {
  if (bytes.size() >= pkt_header + 2 && word_at(bytes, 18) == 2) {
    const std::uint16_t first = word_at(bytes, pkt_header);
    const std::uint16_t month = word_at(bytes, 6);
    if ((first == 2 || first == 0) && month < 12) return base::BaseFormat::pkt;
  }
  if (bytes.size() >= 2 * qwk_block) {
    const std::string_view header = bytes.substr(qwk_block, qwk_block);
    if (digits_at(header.substr(8), "99-99-99") && digits_at(header.substr(16), "99:99") &&
        ascii_number(header.substr(116, 6)).value_or(0) > 0) {
      return base::BaseFormat::qwk;
    }
  }
  if (bytes.size() >= jam_header_info && bytes.starts_with(std::string_view("JAM\0", 4))) return base::BaseFormat::jam;
  if (looks_like_stored_msg(bytes)) return base::BaseFormat::msg;
  return base::BaseFormat::text;
}

namespace {

// The stored messages of the folder `folder`, in the order of their numbers:
// one that cannot be read is damage naming it.
BaseText read_msg_folder(const std::string& folder, bool kludges) {
  BaseText text;
  for (const NumberedFile& file : msg_folder_files(folder)) {
    const std::string leaf = base::split_path(file.path).second;
    std::string bytes;
    try {
      bytes = read_whole_file(file.path);
    } catch (const base::Failure& failure) {
      text.damage = damage_at(file.number, leaf + ": " + failure.description());
      break;
    }
    read_stored_msg(bytes, file.number, leaf, kludges, text);
    if (!text.damage.empty()) break;
  }
  return text;
}

}  // namespace

bool is_msg_folder(const base::TextRules& rules, const std::string& path) {
  return rules.base_format == base::BaseFormat::msg && is_folder(path);
}

std::unique_ptr<ByteSource> open_base(std::unique_ptr<ByteSource> source, const base::TextRules& rules,
                                      const std::string& name, base::BaseFormat& resolved, const std::string& path) {
  if (!source) {
    // A folder of stored messages is read file by file.
    resolved = base::BaseFormat::msg;
    return std::make_unique<RenderedSource>(read_msg_folder(path, rules.kludges), path_identity(path), name);
  }
  // The first window, which tells a base by its bytes, or the whole of a
  // small file.
  const std::uint64_t size = source->size();
  const bool small = size > 0 && size <= base_read_whole;
  std::string bytes(small ? static_cast<std::size_t>(size) + 1 : base_window, '\0');
  std::size_t got = 0;
  bool whole = false;
  while (got < bytes.size()) {
    const std::size_t n = source->read(bytes.data() + got, bytes.size() - got);
    if (n == 0) {
      whole = true;
      break;
    }
    got += n;
  }
  bytes.resize(got);
  resolved = rules.base_format == base::BaseFormat::automatic ? detect_base(bytes) : rules.base_format;
  const bool is_base = resolved == base::BaseFormat::qwk || resolved == base::BaseFormat::pkt;
  if (is_base && !whole) return render_ahead(std::move(source), std::move(bytes), resolved, rules.kludges, name);
  if (!whole && resolved == base::BaseFormat::text && source->reads_at() && source->first_offset() == 0) {
    // Text in a file: read as it stands, from its first byte.
    source->seek_to_start();
    return source;
  }
  // A base that is read whole (JAM and stored messages always), or text
  // that is not a file.
  std::array<char, 1 << 16> block{};
  while (!whole) {
    const std::size_t n = source->read(block.data(), block.size());
    if (n == 0) break;
    bytes.append(block.data(), n);
  }
  BaseText text;
  switch (resolved) {
    case base::BaseFormat::qwk: text = read_qwk(bytes, rules.kludges); break;
    case base::BaseFormat::pkt: text = read_pkt(bytes, rules.kludges); break;
    case base::BaseFormat::jam: {
      // The texts are in the .JDT beside the .JHR read.
      const std::string texts = jam_text_path(path.empty() ? name : path);
      text = read_jam(bytes, read_whole_file(texts), jam_area_name(path.empty() ? name : path), rules.kludges);
      break;
    }
    case base::BaseFormat::msg: {
      const std::string leaf = base::split_path(path.empty() ? name : path).second;
      read_stored_msg(bytes, msg_number(leaf).value_or(1), leaf, rules.kludges, text);
      break;
    }
    case base::BaseFormat::text:
    case base::BaseFormat::automatic: text.text = std::move(bytes); break;
  }
  return std::make_unique<RenderedSource>(std::move(text), source->identity(), name);
}

}  // namespace input
