// The HTML report (--html): the results file as a page a browser shows. One
// file of UTF-8 (scan/html_text.hpp makes every byte of the capture text),
// with its style inline and no script, no link outside its own pages. Each
// message with a hit stands in file order in an <article id="mN"> (N its
// number among the messages searched), its lines in one <pre>, and each
// accepted occurrence of a name in one <mark> (a near miss of --fuzzy
// class "near"; in FIRST mode with --tally, ALL mode's other occurrences
// class "also"; under --rule the names the rule accepted class "rule"). Where two occurrences overlap, the later one's mark begins
// where the earlier one's ends, so that every occurrence keeps one mark.
// A message's heading names what was found in it and, where they are read,
// its fields (from, to, date, area) and the rule that accepted it.
//
// The index (the run's line, each name found with its count and links to
// its first messages, and the pages) is known once the run is over: it is
// written at the end of the first file and shown at its top by its style.
// Past `page_size` messages the messages go on in pages of their own,
// NAME.2.HTM, NAME.3.HTM and so on beside it, each linked from the index.
//
// The pages are written on a thread of their own while the committing
// thread goes on with the other reports: each message's heading and its
// made text (taken, not copied) are handed over in order, in batches, through
// a queue of bounded bytes; the thread rolls the pages over as it writes.
// What it writes is what the committing thread would write itself, byte for
// byte. Its first failure is thrown to the committing thread once, from a
// later `add` or from `close`.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.hpp"
#include "base/output_file.hpp"
#include "base/text_rules.hpp"
#include "scan/hits.hpp"
#include "scan/message.hpp"

namespace scan {

// What the marks of a message are made from: the names (upper-cased, in
// list order), their spellings (--variants, --translit: name k's spelling s
// is spellings[first_spelling[k] + s]; none: every hit is the name as
// listed) and the encoding of the text.
struct HtmlMarking {
  std::vector<std::string> names;
  std::vector<std::string> spellings{};
  std::vector<std::uint32_t> first_spelling{};
  base::Encoding encoding = base::Encoding::cp437;
  // --rule's text as typed (UTF-8); empty: no rule, and no hit is the rule's.
  std::string rule{};
};

// The lines of a message with a hit as one <pre>, each accepted occurrence
// in its <mark>, onto the end of `out`: a pure function of the message and
// its hits, so that a search thread can make it.
void append_html_message(std::string& out, const MessageView& buffer, const MessageHits& hits,
                         const HtmlMarking& marking);

// A field of a message as its heading shows it: its label, and its value as
// read from the message (in the marking's encoding).
struct HeadingField {
  std::string_view label;
  std::string_view value;
};

// What a message's heading says after its link, onto the end of `out`: the
// names found, the fields given (one with an empty value left out), and the
// rule that accepted it. A pure function, made on the search thread too.
void append_html_heading(std::string& out, const MessageHits& hits, const HtmlMarking& marking,
                         std::span<const HeadingField> fields);

class HtmlReport {
 public:
  static constexpr long long default_page_size = 5000;
  // The links an index row holds to the messages of one name, at most.
  static constexpr std::size_t most_links = 1000;

  struct Setup {
    std::string name;       // the file's name, as report names are shown
    std::string path;       // where it is created
    std::string searched;   // the message file's name
    std::string run_line;   // the settings of the run, in UTF-8
    base::Encoding encoding = base::Encoding::cp437;
    long long page_size = default_page_size;
    // False: the pages are written by the thread that adds the messages.
    bool page_thread = true;
  };

  // The bytes of messages handed over at a time, and at most held for the
  // page thread (the batches queued and the one it writes).
  static constexpr std::size_t batch_bytes = std::size_t{1} << 18;
  static constexpr std::size_t most_queued = std::size_t{1} << 22;

  HtmlReport();
  ~HtmlReport();
  HtmlReport(const HtmlReport&) = delete;
  HtmlReport& operator=(const HtmlReport&) = delete;

  void create(Setup setup, const base::FileGuard& read_files);
  bool is_open() const { return open_; }
  // What the marks are made from when the hits do not bring the message made.
  void use_marking(std::shared_ptr<const HtmlMarking> marking) { marking_ = std::move(marking); }
  // The next message searched, with its hits; one with none is counted only.
  // The message as its hits bring it (MessageHits::html, which is taken from
  // them), else made here.
  void add(const MessageView& buffer, const MessageHits& hits, const std::vector<std::string>& names);
  // Writes the index and closes every page; the first failure counts.
  void close(const std::vector<std::string>& names);
  // The pages created, as they stand on disk.
  std::vector<std::string> created_files() const;

 private:
  // A name's row of the index: the messages it was found in, and the links
  // to the first of them as the row shows them.
  struct NameRow {
    long long messages = 0;
    std::size_t links = 0;
    std::string html;
  };
  // A message as the page shows it: its number, its heading, which ends at
  // `heading_end` of its batch's headings (and begins where the piece
  // before's ends), the names found (its batch's names up to `names_end`,
  // from the piece before's end) and its made text.
  struct Piece {
    long long message;
    std::size_t heading_end;
    std::size_t names_end;
    std::string text;
  };
  struct Batch {
    std::string headings;
    std::vector<std::uint32_t> names;
    std::vector<Piece> pieces;
    std::size_t bytes = 0;
  };
  struct PageThread;

  // The page thread's (the caller's without one) until `close` has joined it.
  base::OutputFile& page_for_next_message();
  // Writes the batch's messages and adds them to the index's rows; returns
  // the first failure, after which no message is written, only counted.
  std::exception_ptr write_batch(const Batch& batch);
  void run_page_thread();
  // Hands the batch under way over; throws the page thread's failure once.
  void hand_over();
  // Ends the page thread once it has written every batch; its failure, if
  // it has one that was not thrown yet.
  std::exception_ptr join_page_thread();

  std::string page_file(int page) const;
  // The page (from 1) of the message with a hit that is the `with_hits`th.
  int page_of(long long with_hits) const;

  Setup setup_;
  base::FileGuard read_files_;
  base::OutputFile first_;
  base::OutputFile page_;  // the page under way past the first
  std::vector<std::string> page_paths_;  // guarded by the page thread's mutex
  int pages_ = 1;
  long long on_page_ = 0;
  bool write_failed_ = false;
  long long with_hits_written_ = 0;
  std::vector<NameRow> rows_;
  int link_page_ = 0;
  std::string link_prefix_;  // of a link to a message on link_page_
  std::unique_ptr<PageThread> thread_;  // none: the caller writes the pages

  // The committing thread's own.
  bool open_ = false;
  long long messages_ = 0;
  long long with_hits_ = 0;
  long long marks_ = 0;
  std::shared_ptr<const HtmlMarking> marking_;
  std::vector<std::string> heading_names_;  // the names as a heading shows them
  Batch batch_;
  std::string out_;
};

}  // namespace scan
