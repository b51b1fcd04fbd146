#include "input/base_files.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include "base/bytes.hpp"
#include "base/failure.hpp"
#include "base/files.hpp"
#include "base/input_file.hpp"

namespace input {
namespace {

// The position of the dot before the extension of the last part of `path`.
std::size_t extension_dot(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (cut != std::string_view::npos && dot < cut)) return std::string_view::npos;
  return dot;
}

// `folder` with a separator at its end.
std::string as_folder(std::string_view folder) {
  std::string out(folder);
  if (!out.empty() && out.back() != '/' && out.back() != '\\') out += '/';
  return out;
}

}  // namespace

std::string jam_stem(std::string_view path) {
  const std::size_t dot = extension_dot(path);
  if (dot == std::string_view::npos) return std::string(path);
  const std::string extension = base::upper_cased(path.substr(dot + 1));
  for (const std::string_view own : {"JHR", "JDT", "JDX", "JLR"}) {
    if (extension == own) return std::string(path.substr(0, dot));
  }
  return std::string(path);
}

std::string jam_header_path(std::string_view operand) {
  const std::string stem = jam_stem(operand);
  if (stem.empty() || stem.back() == '/' || stem.back() == '\\') return std::string(operand);
  const std::string header = base::resolve_path(stem + ".JHR");
  struct stat st {};
  if (::stat(header.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::string(operand);
  return header;
}

std::string jam_text_path(std::string_view header_path) {
  return base::resolve_path(jam_stem(header_path) + ".JDT");
}

std::string jam_area_name(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  std::string_view leaf = cut == std::string_view::npos ? path : path.substr(cut + 1);
  if (const std::size_t dot = leaf.rfind('.'); dot != std::string_view::npos) leaf = leaf.substr(0, dot);
  return base::upper_cased(leaf);
}

std::optional<std::uint64_t> msg_number(std::string_view leaf) {
  const std::size_t dot = leaf.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot > 10) return std::nullopt;
  if (base::upper_cased(leaf.substr(dot)) != ".MSG") return std::nullopt;
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < dot; ++i) {
    if (leaf[i] < '0' || leaf[i] > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(leaf[i] - '0');
  }
  if (n > 0xFFFFFFFFu) return std::nullopt;
  return n;
}

base::FileIdentity path_identity(const std::string& path) {
  struct stat st {};
  if (::stat(base::resolve_path(path).c_str(), &st) != 0) return {};
  return base::FileIdentity{st.st_dev, st.st_ino, true};
}

bool is_folder(const std::string& path) {
  struct stat st {};
  return ::stat(base::resolve_path(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<NumberedFile> msg_folder_files(const std::string& folder) {
  const std::string resolved = base::resolve_path(folder);
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(resolved.c_str()), ::closedir);
  if (!dir) throw base::Failure(base::describe_errno(errno), "listing " + folder);
  std::vector<NumberedFile> files;
  const std::string prefix = as_folder(folder);
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view leaf = entry->d_name;
    const std::optional<std::uint64_t> number = msg_number(leaf);
    if (!number) continue;
    const std::string path = prefix + std::string(leaf);
    struct stat st {};
    // A link or a folder named so is no stored message of this folder.
    if (::lstat((as_folder(resolved) + std::string(leaf)).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    files.push_back({*number, path});
  }
  std::sort(files.begin(), files.end(), [](const NumberedFile& a, const NumberedFile& b) {
    return a.number != b.number ? a.number < b.number : a.path < b.path;
  });
  return files;
}

std::string read_whole_file(const std::string& path) {
  base::InputFile file;
  file.open(path);
  std::string bytes;
  std::array<char, 1 << 16> block{};
  for (std::size_t got; (got = file.read(block.data(), block.size())) > 0;) bytes.append(block.data(), got);
  return bytes;
}

}  // namespace input
