#include "support/archives.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>

namespace testing_support {
namespace {

void must(archive* a, int done, const std::string& what) {
  if (done == ARCHIVE_OK) return;
  const char* words = archive_error_string(a);
  throw std::runtime_error("writing " + what + ": " + (words != nullptr ? words : "failed"));
}

}  // namespace

std::string pack(const std::string& format, const std::string& filter, const std::vector<Entry>& entries) {
  const std::unique_ptr<archive, int (*)(archive*)> owner(archive_write_new(), archive_write_free);
  archive* a = owner.get();
  must(a, archive_write_set_format_by_name(a, format.c_str()), format);
  if (filter != "none") must(a, archive_write_add_filter_by_name(a, filter.c_str()), filter);
  archive_write_set_bytes_in_last_block(a, 1);
  std::string out;
  const auto append = [](archive*, void* client, const void* bytes, std::size_t size) -> la_ssize_t {
    static_cast<std::string*>(client)->append(static_cast<const char*>(bytes), size);
    return static_cast<la_ssize_t>(size);
  };
  must(a, archive_write_open2(a, &out, nullptr, append, nullptr, nullptr), format);
  for (const Entry& e : entries) {
    const std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), e.name.c_str());
    if (e.link != nullptr) {
      archive_entry_set_filetype(entry.get(), AE_IFLNK);
      archive_entry_set_symlink(entry.get(), e.link);
      archive_entry_set_size(entry.get(), 0);
    } else {
      archive_entry_set_filetype(entry.get(), AE_IFREG);
      archive_entry_set_size(entry.get(), static_cast<la_int64_t>(e.bytes.size()));
    }
    archive_entry_set_perm(entry.get(), 0644);
    must(a, archive_write_header(a, entry.get()), e.name);
    if (e.link == nullptr && archive_write_data(a, e.bytes.data(), e.bytes.size()) != static_cast<la_ssize_t>(e.bytes.size())) {
      must(a, ARCHIVE_FATAL, e.name);
    }
  }
  must(a, archive_write_close(a), format);
  return out;
}

bool can_write(const std::string& filter) {
  const std::unique_ptr<archive, int (*)(archive*)> a(archive_write_new(), archive_write_free);
  return archive_write_add_filter_by_name(a.get(), filter.c_str()) == ARCHIVE_OK;
}

}  // namespace testing_support
