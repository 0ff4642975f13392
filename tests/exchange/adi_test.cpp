// The ADI parser on what real files hold, and the writer's bytes.
#include <gtest/gtest.h>

#include "exchange/format.h"
#include "tests/exchange/parse_helper.h"

namespace talvex::exchange {
namespace {

using testing::parse_with;

// Feeds ADI text to the parser and compares the records, refusals and cut-offs it reports, then
// checks the writer's output byte for byte and reads it back. Records are compared as NAME=value
// pairs joined by a bar, with the names in capitals. Several tests parse the same data once whole
// and once in small pieces, because the result must not depend on where the input is split. The
// limit tests put a good record behind the bad one to show that reading goes on.
TEST(AdiParser, TakesTheQuirksOfRealFiles) {
  struct Case {
    const char* what;
    std::string data;
    std::vector<std::string> records;
    // Numbers, counted from 1, of the records that the end of the data cut short.
    std::vector<size_t> cut_off = {};
  };
  // A declared length decides where a value ends, whatever it holds. Bjørn has length 6 because ø
  // takes two bytes in UTF-8, and the 7 bytes after NOTES are "<EOR>x>", so that first marker is
  // text. A value with fewer bytes than declared is dropped whole, which is why the file cut in
  // its first value yields an empty record, still counted as cut off.
  const Case cases[] = {
      {"header text and fields, then records",
       "Exported by hand\n<ADIF_VER:5>3.1.6 <PROGRAMID:4>TEST\n<EOH>\n<CALL:6>LA1ABC <FREQ:6>27.555 <EOR>\n",
       {"CALL=LA1ABC|FREQ=27.555"}},
      {"no header", "<CALL:6>LA1ABC<EOR><CALL:5>SM5XY<EOR>", {"CALL=LA1ABC", "CALL=SM5XY"}},
      {"lower-case names and markers",
       "<eoh><call:6>la1abc<qso_date:8>20260101<eor>",
       {"CALL=la1abc|QSO_DATE=20260101"}},
      {"markers in mixed case", "<EoH>x<Call:3>ABC<eOr>", {"CALL=ABC"}},
      {"type indicators",
       "<FREQ:6:N>27.555<QSO_DATE:8:D>20260101<APP_TALVEX_QSB:1:B>Y<EOR>",
       {"FREQ=27.555|QSO_DATE=20260101|APP_TALVEX_QSB=Y"}},
      {"lengths count bytes", "<NAME:6>Bjørn<QTH:4>Oslo<EOR>", {"NAME=Bjørn|QTH=Oslo"}},
      {"a length shorter than the text between fields", "<CALL:3>ABCDEF <EOR>", {"CALL=ABC"}},
      {"text and stray '<' between fields",
       "<CALL:3>ABC comment < not a tag <b> <RST_SENT:2>59 <EOR>",
       {"CALL=ABC|RST_SENT=59"}},
      {"CR LF and LF line ends, in values too",
       "<EOH>\r\n<CALL:3>ABC\r\n<NOTES:4>a\r\nb<EOR>\n<CALL:3>DEF\n<EOR>\n",
       {"CALL=ABC|NOTES=a\r\nb", "CALL=DEF"}},
      {"a value holding '<' and '>'", "<NOTES:7><EOR>x><EOR>", {"NOTES=<EOR>x>"}},
      {"empty fields left out", "<CALL:3>ABC<NAME:0><QTH:0>  <EOR>", {"CALL=ABC"}},
      {"a byte-order mark", "\xEF\xBB\xBF<CALL:3>ABC<EOR>", {"CALL=ABC"}},
      {"bytes not UTF-8 taken as Windows-1252: Latin-1's letters", "<NAME:5>Bj\xF8rn<EOR>", {"NAME=Bjørn"}},
      {"bytes not UTF-8 taken as Windows-1252: quotes and the euro", "<NAME:4>\x93\x80\x94x<EOR>",
       {"NAME=\u201C\u20AC\u201Dx"}},
      {"a record without its end", "<CALL:3>ABC<EOR><CALL:3>DEF<NAME:3>Ann", {"CALL=ABC", "CALL=DEF|NAME=Ann"}, {2}},
      {"a value cut short by the end", "<CALL:3>ABC<EOR><CALL:3>DEF<NAME:20>Ann", {"CALL=ABC", "CALL=DEF"}, {2}},
      {"a file cut inside its first value", "<CALL:20>AB", {""}, {1}},
      {"an end of record with no fields counts no record", "<EOR><CALL:3>ABC<EOR><EOR>", {"CALL=ABC"}},
  };
  for (const Case& c : cases) {
    testing::Parsed p = parse_with(parse_adi, c.data);
    EXPECT_TRUE(p.result.adif) << c.what;
    EXPECT_EQ(p.result.error, "") << c.what;
    EXPECT_EQ(p.records, c.records) << c.what;
    EXPECT_EQ(p.cut_off, c.cut_off) << c.what;
  }
}

TEST(AdiParser, SaysWhenTheDataIsNoAdif) {
  // The last literal is split because E is a hexadecimal digit and would otherwise be read as part
  // of the \x7F escape.
  for (std::string data : {"", "just some text\nwith lines\n", "<html><body>hi</body></html>",
                           "\x7F"
                           "ELF\x01\x02"}) {
    testing::Parsed p = parse_with(parse_adi, data);
    EXPECT_FALSE(p.result.adif) << data;
    EXPECT_TRUE(p.records.empty()) << data;
  }
  // An end-of-header marker is enough for the data to count as ADIF, even with no record behind
  // it.
  EXPECT_TRUE(parse_with(parse_adi, "header only <EOH>\n").result.adif);
}

// A tag, a value or a byte-order mark split between two pieces of the input reads as in one.
TEST(AdiParser, ReadsTheSameRecordsWhateverThePieces) {
  const std::string qth(30'000, 'q');  // longer than many pieces, within the limit
  const std::string file =
      "\xEF\xBB\xBF"
      "Exported < by hand\n<ADIF_VER:5>3.1.6 <EOH>\n"
      "<CALL:6>LA1ABC <FREQ:6:N>27.555 <NAME:5>Bj\xF8rn <NOTES:4>a\r\nb <EOR>\n"
      "<call:5>SM5XY<qso_date:8:d>20260101<eor>\r\n"
      // a type indicator longer than the parser's own pieces
      "<CALL:3:" +
      std::string(100'000, 'S') + ">ABC<QTH:30000>" + qth +
      "<EOR>"
      "<CALL:3:S<NAME:3>Ann<EOR>"  // a type indicator a '<' ends: no tag
      "<CALL:3>DEF<NAME:20>Ann";
  // The parse in one go is checked against written-out records first and then serves as the
  // measure for the pieces.
  testing::Parsed whole = parse_with(parse_adi, file);
  EXPECT_EQ(whole.records,
            (std::vector<std::string>{"CALL=LA1ABC|FREQ=27.555|NAME=Bjørn|NOTES=a\r\nb", "CALL=SM5XY|QSO_DATE=20260101",
                                      "CALL=ABC|QTH=" + qth, "NAME=Ann", "CALL=DEF"}));
  // The fifth record has no end marker, and its NAME promises 20 bytes where 3 follow, so CALL
  // alone is kept.
  EXPECT_EQ(whole.cut_off, std::vector<size_t>{5});
  // Pieces of one byte split every tag, every longer value and the three-byte mark at the start.
  for (size_t piece : {1, 2, 3, 7, 111, 112, 113, 4096}) {
    testing::Parsed p = testing::parse_in_pieces(parse_adi, file, piece);
    EXPECT_EQ(p.records, whole.records) << piece;
    EXPECT_TRUE(p == whole) << piece;
  }
}

TEST(AdiParser, RefusesARecordBeyondTheLimitsAndReadsOn) {
  // The declared length is the true one, so a refusal can come from the size alone and not from a
  // wrong tag.
  auto field = [](std::string_view name, size_t size) {
    return "<" + std::string(name) + ":" + std::to_string(size) + ">" + std::string(size, 'x');
  };
  auto fields = [](size_t n) { return testing::repeated(n, "<F:1>x"); };
  const std::string next = "<CALL:4>NEXT<EOR>";
  struct Case {
    const char* what;
    std::string data;
    // Each text begins with the number of the record it concerns.
    std::vector<std::string> refused;
    // Counts what is kept. A value that is too long is dropped but its record stays: with a CALL
    // beside it 1 field is left, without one 0.
    size_t first_fields;  // of the first record
    std::vector<size_t> cut_off = {};
  };
  // The limits are 32768 bytes for a value and 500 fields for a record. The 501 fields and the
  // long value of the header case are refused nowhere, since they go with the header at its end
  // marker. The last case is both refused and cut off: its declared length alone breaks the limit,
  // and the data stops after 2 bytes.
  const Case cases[] = {
      {"a value as long as the limit", field("NOTES", kLongestValue) + "<EOR>" + next, {}, 1},
      {"a longer value",
       field("notes", kLongestValue + 1) + "<CALL:3>ABC<EOR>" + next,
       {"1: NOTES is over 32768 bytes"},
       1},
      {"a record of nothing but a value far beyond the limit",
       field("NOTES", 5'000'000) + "<EOR>" + next,
       {"1: NOTES is over 32768 bytes"},
       0},
      {"as many fields as the limit", fields(kMostFields) + "<EOR>" + next, {}, kMostFields},
      {"one field more", fields(kMostFields + 1) + "<EOR>" + next, {"1: over 500 fields"}, kMostFields},
      {"empty fields, which count for nothing",
       fields(kMostFields) + testing::repeated(1000, "<E:0>") + "<EOR>" + next,
       {},
       kMostFields},
      {"a header beyond the limits, which ends with it",
       fields(kMostFields + 1) + field("PROGRAMID", kLongestValue + 1) + "<EOH>" + next,
       {},
       1},
      {"a value beyond the limit that the file ends inside",
       "<CALL:3>ABC<NOTES:999999999>xx",
       {"1: NOTES is over 32768 bytes"},
       1,
       {1}},
  };
  for (const Case& c : cases) {
    testing::Parsed p = parse_with(parse_adi, c.data);
    EXPECT_EQ(p.refused, c.refused) << c.what;
    EXPECT_EQ(p.cut_off, c.cut_off) << c.what;
    // Must stop the test here, as front() and back() below need at least one record.
    ASSERT_FALSE(p.records.empty()) << c.what;
    EXPECT_EQ(testing::field_count(p.records.front()), c.first_fields) << c.what;
    // A cut-off case ends inside its first record, so there is no further one to look for.
    if (c.cut_off.empty()) {
      EXPECT_EQ(p.records.back(), "CALL=NEXT") << c.what;
    }
    EXPECT_TRUE(testing::parse_in_pieces(parse_adi, c.data, 7) == p) << c.what;
  }
}

// One input is ADI and the other ADX, both given to the parser that picks the form from the data.
// A failing input is not the same as a short one: the error is reported, yet the record completed
// before it is kept.
TEST(Parsers, SayWhyTheInputCouldNotBeReadToItsEnd) {
  for (std::string_view data :
       {"<CALL:3>ABC<EOR><CALL:3>DE", "<?xml version=\"1.0\"?><ADX><RECORDS><RECORD><CALL>AB1C</CALL></RECORD><REC"}) {
    testing::FailingInput input(data);
    testing::Parsed p = testing::parse_from(parse_adif, input);
    EXPECT_TRUE(p.result.adif) << data;
    EXPECT_EQ(p.result.error, "Input/output error") << data;
    EXPECT_FALSE(p.records.empty()) << data;
  }
}

TEST(AdiWriter, WritesAsciiWithByteLengthsAndTypedApplicationFields) {
  auto w = make_writer(Format::ADI);
  std::string out;
  w->header(out, "20261222 101500");
  // The fourth value, when true, has the text turned into ASCII. The fifth marks an application
  // field, which gets the APP_TALVEX_ prefix and its type letter in the tag.
  w->record(out, {{"CALL", "LA1ABC", 'S'},
                  {"NAME", "Bjørn Åsmund", 'S', true},
                  {"NOTES", "one\r\ntwo", 'M', true},
                  {"QSB", "Y", 'B', false, true}});
  w->footer(out);
  // Lengths are those of the text as written. "Bjorn Asmund" counts 12, though the UTF-8 original
  // has 14 bytes, and the line end in NOTES counts 2 of its 8.
  EXPECT_EQ(out,
            "ADIF export of the TALVEX logbook\n<ADIF_VER:5>3.1.6\n<PROGRAMID:6>TALVEX\n<PROGRAMVERSION:5>1.0.1\n"
            "<CREATED_TIMESTAMP:15>20261222 101500\n<EOH>\n"
            "<CALL:6>LA1ABC <NAME:12>Bjorn Asmund <NOTES:8>one\r\ntwo <APP_TALVEX_QSB:1:B>Y <EOR>\n");
  // What it writes reads back.
  testing::Parsed p = parse_with(parse_adi, out);
  EXPECT_EQ(p.records, std::vector<std::string>{"CALL=LA1ABC|NAME=Bjorn Asmund|NOTES=one\r\ntwo|APP_TALVEX_QSB=Y"});
}

}  // namespace
}  // namespace talvex::exchange
