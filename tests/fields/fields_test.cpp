#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fields/base_kinds.hpp"
#include "fields/dates.hpp"
#include "fields/field_config.hpp"
#include "fields/fields.hpp"

namespace fields {
namespace {

TEST(DateLayouts, ReadTheDayAtTheValuesStart) {
  struct Case {
    const char* layout;
    const char* value;
    int pivot;
    std::optional<Day> day;
  };
  const Case cases[] = {
      {"MM-DD-YY", "12-19-90 (22:37)", 70, 19901219},
      {"MM-DD-YY", "03-12-94 18:22", 70, 19940312},
      {"MM-DD-YY", "01-02-05", 70, 20050102},    // below the pivot: 20YY
      {"MM-DD-YY", "01-02-69", 70, 20690102},
      {"MM-DD-YY", "01-02-70", 70, 19700102},    // the pivot itself: 19YY
      {"MM-DD-YY", "01-02-05", 0, 19050102},     // pivot 0: every YY is 19YY
      {"MM-DD-YY", "01-02-99", 100, 20990102},   // pivot 100: every YY is 20YY
      {"DD.MM.YYYY", "24.12.1991", 70, 19911224},
      {"DD.MM.YYYY", "4.1.1991", 70, 19910104},  // one-digit day and month
      {"YYYY-MM-DD", "2001-02-29", 70, std::nullopt},  // no leap year
      {"YYYY-MM-DD", "2000-02-29", 70, 20000229},
      {"MM-DD-YY", "02-30-94", 70, std::nullopt},
      {"MM-DD-YY", "13-01-94", 70, std::nullopt},
      {"MM-DD-YY", "12/19/90", 70, std::nullopt},  // the separator as written only
      {"MM-DD-YY", "12-19-9", 70, std::nullopt},   // a year is never short
      {"MM-DD-YY", "", 70, std::nullopt},
      {"MM-DD-YY", "yesterday", 70, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto layout = parse_layout(c.layout);
    ASSERT_TRUE(layout) << c.layout;
    EXPECT_EQ(read_date(c.value, *layout, c.pivot), c.day) << c.layout << " " << c.value;
  }
}

TEST(DateLayouts, ALayoutHoldsEachPartOnce) {
  for (const char* bad : {"", "MM-DD", "YY-MM-DD-DD", "YYYY-YY-MM-DD", "hello"}) {
    EXPECT_FALSE(parse_layout(bad)) << bad;
  }
  EXPECT_EQ(parse_iso_day("1994-03-12"), 19940312);
  for (const char* bad : {"1994-3-12", "94-03-12", "1994-03-12x", "1994-02-30"}) {
    EXPECT_FALSE(parse_iso_day(bad)) << bad;
  }
}

const char* const good_config = R"(# captures of the board
[bbs]
extensions = ["CAP", "MSG"]
from = "From:"
to = "To:"
date = "Date:"
date_layout = "MM-DD-YY"
year_pivot = 50
area = "Conf:"
number = "Msg #"
identity = ["from", "text"]

[mail]
extensions = ["TXT"]
from = "From:"
)";

TEST(FieldConfig, ReadsEachKindByItsExtensions) {
  const FieldConfig config = parse_field_config(good_config, "wordsnip.toml");
  ASSERT_EQ(config.kinds.size(), 2U);
  const KindFields* bbs = config.for_extension("MSG");
  ASSERT_NE(bbs, nullptr);
  EXPECT_EQ(bbs->name, "bbs");
  EXPECT_EQ(bbs->marker(Field::date), "Date:");
  EXPECT_EQ(bbs->year_pivot, 50);
  EXPECT_FALSE(bbs->reads(Field::reply_to));
  EXPECT_EQ(bbs->identity, (std::vector<IdentityPart>{{.text = false, .field = Field::from}, {.text = true}}));
  const KindFields* mail = config.for_extension("TXT");
  ASSERT_NE(mail, nullptr);
  EXPECT_EQ(mail->identity, std::vector<IdentityPart>{{.text = true}});  // the default
  EXPECT_EQ(config.for_extension("cap"), nullptr);  // extensions are in capitals
  EXPECT_EQ(config.for_extension("TX"), nullptr);
}

TEST(FieldConfig, AFaultNamesTheFileTheLineAndTheKey) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"[a]\nextensions = [\"CAP\"]\nfrom = 3\n", "f.toml:3: a.from: a text in quotes is needed"},
      {"[a]\nextensions = [\"CAP\"]\ncolour = \"red\"\n", "f.toml:3: a.colour: unknown key"},
      {"[a]\nfrom = \"From:\"\n", "f.toml:1: a.a: the table has no extensions"},
      {"[a]\nextensions = [\"cap\"]\n", "f.toml:2: a.extensions: 'cap' is no extension in capitals"},
      {"[a]\nextensions = [\"CAP\"]\ndate = \"Date:\"\n", "f.toml:1: a.a: date needs a date_layout"},
      {"[a]\nextensions = [\"CAP\"]\ndate_layout = \"MM-YY\"\n",
       "f.toml:3: a.date_layout: a layout holds YYYY or YY, MM and DD once each"},
      {"[a]\nextensions = [\"CAP\"]\nyear_pivot = 101\n",
       "f.toml:3: a.year_pivot: a whole number from 0 to 100 is needed"},
      {"[a]\nextensions = [\"CAP\"]\nidentity = [\"body\"]\n",
       "f.toml:3: a.identity: 'body' is neither \"text\" nor a field"},
      {"[a]\nextensions = [\"CAP\"]\n[b]\nextensions = [\"CAP\"]\n",
       "f.toml:3: b.extensions: 'CAP' stands in an earlier table too"},
      {"[a]\nextensions = [\"CAP\"]\nfrom = \"\"\n", "f.toml:3: a.from: a marker is never empty"},
      {"from = \"From:\"\n", "f.toml:1: from: a table per kind of file is needed"},
  };
  for (const Case& c : cases) {
    try {
      (void)parse_field_config(c.text, "f.toml");
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const ConfigError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  // The parser's own faults keep its line.
  try {
    (void)parse_field_config("[a]\nextensions = [\"CAP\"\n", "f.toml");
    ADD_FAILURE();
  } catch (const ConfigError& error) {
    EXPECT_TRUE(std::string(error.what()).starts_with("f.toml:")) << error.what();
  }
  EXPECT_THROW((void)read_field_config("/nonexistent/wordsnip.toml"), ConfigError);
}

// A message of `lines`, held as the buffer holds it.
scan::MessageBuffer message_of(const std::vector<std::string>& lines, long long subject_position = 4) {
  scan::MessageBuffer buffer;
  buffer.clear();
  for (const std::string& line : lines) buffer.add_line(line);
  buffer.subject_position = subject_position;
  return buffer;
}

TEST(MessageFields, AreReadFromTheHeaderAndMayBeMissing) {
  const FieldConfig config = parse_field_config(good_config, "f.toml");
  const KindFields& bbs = *config.for_extension("CAP");
  struct Case {
    std::vector<std::string> lines;
    const char* area;  // null: missing
    const char* from;
    std::optional<Day> day;
    int date_line;
  };
  const Case cases[] = {
      {{"Msg #1001  of 1042   Conf: (3) Chit-Chat             Date: 03-12-94 18:22", "From: JOHN SMITH",
        "To:   ALL", "Subj: New modem", "body", "--- End of message"},
       "(3) Chit-Chat", "JOHN SMITH", 19940312, 1},
      // No area, a date that cannot be read, "From:" inside a word is none.
      {{"Msg #7  Date: 3/12/94", "ReFrom: X", "From:   MARY  ", "Subj: hi", "--- End"}, nullptr, "MARY",
       std::nullopt, 1},
      // A field only in the end line is missing: the end line is no header.
      {{"Msg #8", "To: ALL", "Subj: x", "From: LATE"}, nullptr, nullptr, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const scan::MessageBuffer buffer = message_of(c.lines);
    const MessageFields fields = read_fields(buffer, bbs);
    const auto& area = fields.value(Field::area);
    EXPECT_EQ(area.has_value(), c.area != nullptr) << c.lines[0];
    if (area && c.area) {
      EXPECT_EQ(*area, c.area);
    }
    const auto& from = fields.value(Field::from);
    EXPECT_EQ(from.has_value(), c.from != nullptr) << c.lines[0];
    if (from && c.from) {
      EXPECT_EQ(*from, c.from);
    }
    EXPECT_EQ(fields.day, c.day) << c.lines[0];
    EXPECT_EQ(fields.date_line, c.date_line) << c.lines[0];
  }
}

TEST(MessageFilter, EveryConditionGivenHolds) {
  MessageFields fields;
  const std::string_view area = "(19) C-Lang";
  const std::string_view from = "John Smith";
  fields.values[static_cast<std::size_t>(Field::area)] = area;
  fields.values[static_cast<std::size_t>(Field::from)] = from;
  fields.day = 19901219;
  const MessageFields bare;  // every field missing
  struct Case {
    Filter filter;
    bool passes_fields;
    bool passes_bare;
  };
  auto filter = [](std::optional<Day> since, std::optional<Day> until, const char* in_area = "", const char* by = "",
                   const char* to = "") {
    Filter f;
    f.since = since;
    f.until = until;
    f.area = in_area;
    f.from = by;
    f.to = to;
    return f;
  };
  const std::optional<Day> any;
  const Case cases[] = {
      {filter(any, any), true, true},
      {filter(19901219, any), true, false},  // both days counted in
      {filter(any, 19901219), true, false},
      {filter(19901220, any), false, false},
      {filter(19900101, 19901218), false, false},
      {filter(any, any, "c-lang"), true, false},  // any case
      {filter(any, any, "Pascal"), false, false},
      {filter(any, any, "", "SMITH"), true, false},
      {filter(any, any, "", "", "all"), false, false},  // the field is missing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(passes(fields, c.filter), c.passes_fields);
    EXPECT_EQ(passes(bare, c.filter), c.passes_bare);
  }
}

TEST(MessageIdentity, IsTheTextFromTheSubjectLineOnLessBlanksAtLineEnds) {
  const scan::MessageBuffer one = message_of({"Msg #1 Conf: A", "From: X", "To: Y", "Subj: hi", "body  ", "--- End"});
  const scan::MessageBuffer two = message_of({"Msg #9 Conf: B", "From: X", "To: Y", "Subj: hi  ", "body", "--- End"});
  const scan::MessageBuffer other = message_of({"Msg #1 Conf: A", "From: X", "To: Y", "Subj: hi", "bodies", "--- E"});
  std::string a, b, c;
  identity_bytes(one, nullptr, a);
  identity_bytes(two, nullptr, b);
  identity_bytes(other, nullptr, c);
  EXPECT_EQ(a, std::string("Subj: hi\nbody\n") + '\0');
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // With the area in the identity, the two copies differ.
  const FieldConfig config =
      parse_field_config("[k]\nextensions = [\"CAP\"]\narea = \"Conf:\"\nidentity = [\"area\", \"text\"]\n", "f");
  a.clear();
  b.clear();
  identity_bytes(one, config.for_extension("CAP"), a);
  identity_bytes(two, config.for_extension("CAP"), b);
  EXPECT_EQ(a, std::string("A") + '\0' + "Subj: hi\nbody\n" + '\0');
  EXPECT_NE(a, b);
}

TEST(DateLayouts, MonReadsTheThreeLettersOfAnEnglishMonth) {
  struct Case {
    const char* layout;
    const char* value;
    std::optional<Day> day;
  };
  const Case cases[] = {
      {"DD MON YY", "03 Jan 94  12:00:00", 19940103},
      {"DD MON YY", "3 Dec 05", 20051203},  // a one-digit day; below the pivot
      {"DD MON YY", "29 FEB 96", 19960229},  // any case
      {"DD MON YY", "29 feb 97", std::nullopt},
      {"DD MON YY", "03 January 94", std::nullopt},  // the three letters alone
      {"DD MON YY", "03 Jen 94", std::nullopt},
      {"DD MON YY", "03 Ja", std::nullopt},
      {"MON DD, YYYY", "Sep 14, 1993", 19930914},
  };
  for (const Case& c : cases) {
    const auto layout = parse_layout(c.layout);
    ASSERT_TRUE(layout) << c.layout;
    EXPECT_EQ(read_date(c.value, *layout), c.day) << c.layout << " " << c.value;
  }
  for (const char* bad : {"DD MON MM YY", "MON YYYY"}) EXPECT_FALSE(parse_layout(bad)) << bad;
}

TEST(MessageFields, ABasesKindReadsItsLayoutsHeaderLinesAlone) {
  // The header of a base's rendered message: a label counts at its line's
  // start only, and no line past the empty line is read.
  const scan::MessageBuffer message = message_of({"From: Joe Smith", "To: All", "Subject: Re: Date: Reply: x",
                                                  "Date: 03 Jan 94  12:00:00", "Area: CHAT", "Number: 2",
                                                  "Orig: 2:250/5", "Dest: 2:250/1", "Msgid: 2:250/5 abcd", "",
                                                  "Reply: in the body", "\x1f--- end of message"},
                                                 3);
  const KindFields& pkt = *base_kind(base::BaseFormat::pkt);
  const MessageFields fields = read_fields(message, pkt);
  EXPECT_EQ(fields.value(Field::from), "Joe Smith");
  EXPECT_EQ(fields.value(Field::area), "CHAT");
  EXPECT_EQ(fields.value(Field::number), "2");
  EXPECT_EQ(fields.value(Field::msgid), "2:250/5 abcd");
  EXPECT_FALSE(fields.value(Field::reply_to));
  EXPECT_EQ(fields.day, 19940103);
  EXPECT_EQ(fields.date_line, 4);
  // QWK writes MM-DD-YY and has no MSGID; text has no built-in kind.
  // A line of the layout that holds no value: the field is missing.
  const scan::MessageBuffer netmail = message_of({"From: X", "To: Y", "Subject: s", "Date: 03 Jan 94", "Area: ",
                                                  "Number: 1", "", "body", "\x1f--- end of message"},
                                                 3);
  EXPECT_FALSE(read_fields(netmail, pkt).value(Field::area));
  EXPECT_EQ(read_fields(netmail, pkt).value(Field::number), "1");
  const scan::MessageBuffer qwk = message_of({"From: X", "To: Y", "Subject: s", "Date: 12-19-90 22:37", "Area: 3",
                                              "Number: 7", "Reply: 5", "", "body", "\x1f--- end of message"},
                                             3);
  const MessageFields q = read_fields(qwk, *base_kind(base::BaseFormat::qwk));
  EXPECT_EQ(q.day, 19901219);
  EXPECT_EQ(q.value(Field::reply_to), "5");
  EXPECT_FALSE(base_kind(base::BaseFormat::qwk)->reads(Field::msgid));
  EXPECT_EQ(base_kind(base::BaseFormat::text), nullptr);
}

}  // namespace
}  // namespace fields
