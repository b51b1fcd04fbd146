#include "cli/field_options.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <memory>

#include "base/files.hpp"

namespace cli {

std::string load_field_run(CommandLine& line) {
  const bool asked = !line.fields_file.empty() || line.filter.any();
  if (!asked && !line.run.hit_records && !line.run.unique && !line.run.settings.make_html_report) return {};
  std::string file = line.fields_file;
  if (file.empty()) {
    const char* from_environment = std::getenv("WORDSNIP_FIELDS");
    if (from_environment != nullptr && *from_environment != '\0') file = from_environment;
  }
  bool by_default = false;
  if (file.empty()) {
    const std::string directory = base::split_path(line.run.data_file_to_read()).first;
    file = directory + "wordsnip.toml";
    by_default = true;
  }
  // The records of --hits alone tell the fields where there are entries, and
  // -u alone takes its identity from them where there are, and --html
  // alone the headings of its messages.
  std::error_code missing;
  const bool absent = by_default && !std::filesystem::exists(file, missing);
  if (!asked && absent) return {};
  auto field_run = std::make_shared<fields::FieldRun>();
  // A base's fields are read by its layout: its filters need no file of
  // entries.
  if (absent && line.run.text.base_format != base::BaseFormat::text) {
    field_run->config.file = file;
    field_run->filter = line.filter;
    line.run.fields = std::move(field_run);
    return {};
  }
  try {
    field_run->config = fields::read_field_config(file);
  } catch (const fields::ConfigError& error) {
    return std::string("field entries: ") + error.what();
  }
  field_run->filter = line.filter;
  line.run.fields = std::move(field_run);
  return {};
}

}  // namespace cli
