// How a capture is named: the one place that turns what the user gave (the
// console run's argument, a FILE of a batch or a check, a file met by a walk,
// standard input with its --label, an archive's entry) into the names of
// the file and of its reports (run/argument.hpp gives the two rules: the
// argument's and a path's), and that names it again once its bytes are open.
//
// -o DIR is an OutputFolder: the folder as given, or none (the reports go
// beside each file). A file found below a walked folder reports into the same
// folder below DIR (its subfolder).
//
// With -z a file whose name ends in a compression suffix is named without
// it (jan.cap.gz as jan.cap) before it is opened, so that its reports are
// known to the clash check; once open, a file whose bytes are not compressed
// is named again with the suffix. The console run's argument is named as it
// is typed and, once open, without the suffix when its bytes are compressed.
#pragma once

#include <string>
#include <string_view>

#include "run/argument.hpp"

namespace run {

// -o DIR, as given; none: the reports go beside each file.
class OutputFolder {
 public:
  OutputFolder() = default;
  explicit OutputFolder(std::string folder) : folder_(std::move(folder)) {}

  bool given() const { return !folder_.empty(); }
  // The folder as the user gave it, for opening it and for messages.
  const std::string& as_given() const { return folder_; }
  // The report folder, as typed, of a file `subfolder` ("" or "a/b/") below
  // a walked folder: DIR with its separator, then the subfolder.
  std::string report_folder(std::string_view subfolder = {}) const { return as_folder(folder_) + std::string(subfolder); }

 private:
  std::string folder_;
};

// What a batch or a check searches: a FILE of the command line, a file met
// by a walk, standard input or an archive's entry, with its names.
struct Target {
  std::string shown;         // the operand, the path as the walk met it, the label, ARCHIVE:ENTRY
  ArgumentNames names;       // the run's names of the file and of its reports
  std::string error;         // set: not searched, and why
  std::string subfolder;     // the folder below -o DIR that the reports go in ("" or "a/b/")
  std::string path;          // what is opened: the operand or the walked path, "-" for standard input
  bool without_suffix = false;  // -z: named without its compression suffix
};

// A target that is not searched: `shown`, opened by `path`, with its error.
Target unsearched(std::string shown, std::string path, std::string error);

// The file at `path` (a FILE or a file met by a walk, `subfolder` below the
// walked folder), by the rule of a path; its error set when the name has no
// extension. With `decompress` named without its compression suffix.
Target name_path(const std::string& path, const OutputFolder& output, std::string_view subfolder, bool decompress);

// Standard input, named by the last part of its label; its reports into
// the current folder or DIR.
Target name_standard_input(const std::string& label, const OutputFolder& output, bool decompress);

// How an archive's entry was named.
enum class EntryNaming {
  named,         // `entry` is named and may be searched
  refused,       // `entry` has its error set: told in its place, not searched
  folder,        // a folder entry: holds nothing to search, not told
  no_extension,  // its name has no extension: skipped
};

// The entry `entry_path` (a regular file or not) of the archive `archive`:
// named ARCHIVE:ENTRY, by the rule of a path from the last component of the
// entry's name alone, as a file beside the archive, so that its reports go
// where the archive's go and nowhere else.
EntryNaming name_entry(const Target& archive, std::string_view entry_path, bool regular, Target& entry);

// The console run's argument `tail`, by the argument's rule; its reports
// into DIR when given. False with the error message set on a bad argument.
[[nodiscard]] bool name_argument(std::string_view tail, const OutputFolder& output, ArgumentNames& names,
                                 std::string& error_message);

// Names `target` again once its bytes are open and known to be `compressed`
// or not. A target named without its suffix whose bytes are not compressed
// takes its own name back (by the rule of a path; false with its error set
// when that has no extension); the console run's argument (`argument`), whose
// bytes are compressed, is named without the suffix, its reports where the
// argument's were. True otherwise.
bool name_after_opening(Target& target, bool compressed, bool argument, const OutputFolder& output);

// The name a report of an archive entry is based on: the last component of
// its path. Empty when that is no usable name: empty, "." or "..", or holding
// a control byte.
std::string entry_leaf(std::string_view path);

}  // namespace run
