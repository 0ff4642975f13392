// The ADI parser on what real files hold, and the writer's bytes.
#include <gtest/gtest.h>

#include "exchange/format.h"
#include "tests/exchange/parse_helper.h"

namespace talvex::exchange {
namespace {

using testing::parse_with;

// Feeds literal ADI text through parse_with and compares what comes back: the records flattened to
// NAME=value pairs joined by '|', the numbers of records that were cut off, and the result's adif
// and error. The quirk table expects its inputs to be recognised as ADIF, the next test expects
// foreign data not to be. The writer test fixes the exact bytes and then parses them again, so the
// two directions are held to each other.
TEST(AdiParser, TakesTheQuirksOfRealFiles) {
  struct Case {
    const char* what;
    std::string data;
    std::vector<std::string> records;
    // Record numbers count from 1, so {2} is the second record. Complete inputs leave the list
    // empty.
    std::vector<size_t> cut_off = {};
  };
  // "Bjørn" is declared as 6 bytes because ø takes two in UTF-8; the Latin-1 row declares 5 for
  // the same name and still expects UTF-8 back. In "<NOTES:7><EOR>x><EOR>" the seven bytes
  // "<EOR>x>" are the value, so only the second <EOR> ends the record.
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
      {"Latin-1 bytes taken as Latin-1", "<NAME:5>Bj\xF8rn<EOR>", {"NAME=Bjørn"}},
      {"a record without its end", "<CALL:3>ABC<EOR><CALL:3>DEF<NAME:3>Ann", {"CALL=ABC", "CALL=DEF|NAME=Ann"}, {2}},
      {"a value cut short by the end", "<CALL:3>ABC<EOR><CALL:3>DEF<NAME:20>Ann", {"CALL=ABC", "CALL=DEF"}, {2}},
      {"a file cut inside its first value", "<CALL:20>AB", {""}, {1}},
      {"an end of record with no fields counts no record", "<EOR><CALL:3>ABC<EOR><EOR>", {"CALL=ABC"}},
  };
  for (const Case& c : cases) {
    testing::Parsed p = parse_with(parse_adi, c.data);
    EXPECT_TRUE(p.result.adif) << c.what;
    // Truncation is reported through cut_off, so error stays empty for those rows too.
    EXPECT_EQ(p.result.error, "") << c.what;
    EXPECT_EQ(p.records, c.records) << c.what;
    EXPECT_EQ(p.cut_off, c.cut_off) << c.what;
  }
}

TEST(AdiParser, SaysWhenTheDataIsNoAdif) {
  // The last literal is split after \x7F because a hex escape takes in the hex digits that follow,
  // and the E of ELF is one.
  for (std::string data : {"", "just some text\nwith lines\n", "<html><body>hi</body></html>",
                           "\x7F"
                           "ELF\x01\x02"}) {
    testing::Parsed p = parse_with(parse_adi, data);
    EXPECT_FALSE(p.result.adif) << data;
    EXPECT_TRUE(p.records.empty()) << data;
  }
  // An <EOH> is enough to count as ADIF, even with no record after it.
  EXPECT_TRUE(parse_with(parse_adi, "header only <EOH>\n").result.adif);
}

TEST(AdiWriter, WritesAsciiWithByteLengthsAndTypedApplicationFields) {
  auto w = make_writer(Format::ADI);
  std::string out;
  w->header(out, "20261222 101500");
  w->record(out, {{"CALL", "LA1ABC", 'S'},
                  {"NAME", "Bjørn Åsmund", 'S', true},
                  {"NOTES", "one\r\ntwo", 'M', true},
                  {"QSB", "Y", 'B', false, true}});
  w->footer(out);
  // Lengths are taken after folding to ASCII: "Bjørn Åsmund" is 14 bytes in UTF-8 but goes out as
  // 12. The CR LF in NOTES counts as well, 3 + 2 + 3 = 8.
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
