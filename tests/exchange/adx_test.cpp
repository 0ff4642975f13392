// The ADX reader on XML's own forms, and the writer's international fields.
#include <gtest/gtest.h>

#include "exchange/format.h"
#include "tests/exchange/parse_helper.h"

namespace talvex::exchange {
namespace {

using testing::parse_with;

std::string adx(std::string_view records) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX><HEADER><ADIF_VER>3.1.6</ADIF_VER></HEADER><RECORDS>" +
         std::string(records) + "</RECORDS></ADX>\n";
}

TEST(AdxReader, TakesXmlForms) {
  struct Case {
    const char* what;
    std::string data;
    std::vector<std::string> records;
  };
  // Names are put together from attributes: an APP with talvex and qsb becomes APP_TALVEX_QSB,
  // while a USERDEF takes its FIELDNAME alone, in capitals. XML turns a literal CR LF into LF, so
  // a CR survives only as the reference &#13;, as in the last case.
  const Case cases[] = {
      {"plain fields", adx("<RECORD><CALL>LA1ABC</CALL><FREQ>27.555</FREQ></RECORD>"), {"CALL=LA1ABC|FREQ=27.555"}},
      {"entities and character references",
       adx("<RECORD><NAME>A &amp; B &lt;&#248;&#x142;&gt;</NAME></RECORD>"),
       {"NAME=A & B <øł>"}},
      {"CDATA and comments",
       adx("<RECORD><!-- a note --><NOTES><![CDATA[<b>x</b> & y]]></NOTES></RECORD>"),
       {"NOTES=<b>x</b> & y"}},
      {"application and user fields",
       adx("<RECORD><APP PROGRAMID=\"talvex\" FIELDNAME=\"qsb\" TYPE=\"B\">Y</APP>"
           "<USERDEF FIELDNAME=\"Sweater\">XL</USERDEF></RECORD>"),
       {"APP_TALVEX_QSB=Y|SWEATER=XL"}},
      {"lower-case elements and empty fields",
       adx("<record><call>AB1C</call><name/><qth></qth></record>"),
       {"CALL=AB1C"}},
      {"no declaration, a byte-order mark",
       "\xEF\xBB\xBF<ADX><RECORDS><RECORD><CALL>X1Y</CALL></RECORD></RECORDS></ADX>",
       {"CALL=X1Y"}},
      {"a CR written as a reference survives", adx("<RECORD><NOTES>a&#13;\nb</NOTES></RECORD>"), {"NOTES=a\r\nb"}},
  };
  for (const Case& c : cases) {
    testing::Parsed p = parse_with(parse_adif, c.data);
    EXPECT_TRUE(p.result.adif) << c.what;
    EXPECT_EQ(p.result.error, "") << c.what;
    EXPECT_EQ(p.records, c.records) << c.what;
  }
}

TEST(AdxReader, EndsAtTheCutAndOnBrokenXml) {
  std::string whole = adx("<RECORD><CALL>AB1C</CALL></RECORD><RECORD><CALL>DE2F</CALL><NAME>Ann</NAME></RECORD>");
  // "<NAME>" has 6 characters, so 8 keeps two letters of the value. ADX states no lengths, so the
  // part that arrived, "An", is kept, whereas ADI drops a value cut short.
  testing::Parsed cut = parse_with(parse_adx, whole.substr(0, whole.find("<NAME>") + 8));
  // A file that merely stops is reported as a cut-off record, not as an error.
  EXPECT_EQ(cut.result.error, "");
  EXPECT_EQ(cut.records, (std::vector<std::string>{"CALL=AB1C", "CALL=DE2F|NAME=An"}));
  EXPECT_EQ(cut.cut_off, std::vector<size_t>{2});

  // The closing NAME does not match the open CALL, which XML does not allow.
  testing::Parsed broken = parse_with(parse_adx, adx("<RECORD><CALL>AB1C</CALL></RECORD><RECORD><CALL>X</NAME>"));
  EXPECT_TRUE(broken.result.adif);
  EXPECT_NE(broken.result.error.find("XML error at line 2"), std::string::npos) << broken.result.error;

  // Well-formed XML, but its root element is not ADX.
  testing::Parsed other = parse_with(parse_adx, "<?xml version=\"1.0\"?><html><body/></html>");
  EXPECT_FALSE(other.result.adif);
  EXPECT_TRUE(other.records.empty());
}

// Expat takes the pieces as they come; the choice of the form looks through them as far as it
// must.
TEST(AdxReader, ReadsTheSameRecordsWhateverThePieces) {
  // With the seven characters of the bold tags around it the value has 30,007 bytes, still below
  // the limit of 32768.
  const std::string notes(30'000, 'n');
  const std::string records =
      "<RECORD><CALL>LA1ABC</CALL><NAME>Bjørn &amp; &#x3A9;</NAME><!-- a note --><NOTES><![CDATA[<b>" + notes +
      "</b>]]></NOTES><APP PROGRAMID=\"talvex\" FIELDNAME=\"qsb\" TYPE=\"B\">Y</APP></RECORD>"
      "<RECORD><CALL>SV1AB</CALL><QTH>Αθήνα</QTH></RECORD>";
  const std::vector<std::string> want = {"CALL=LA1ABC|NAME=Bjørn & Ω|NOTES=<b>" + notes + "</b>|APP_TALVEX_QSB=Y",
                                         "CALL=SV1AB|QTH=Αθήνα", "CALL=DE2F|NAME=An"};
  // The second start has blank lines before the root element. XML allows that just because there
  // is no declaration, which would have to come first.
  for (std::string file : {std::string("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX><RECORDS>"),
                           std::string("\xEF\xBB\xBF \r\n\t\n<ADX>\n<RECORDS>")}) {
    // The file stops inside the third record's name, so each run also covers a cut.
    file += records + "<RECORD><CALL>DE2F</CALL><NAME>An";
    testing::Parsed whole = parse_with(parse_adif, file);
    EXPECT_EQ(whole.records, want);
    EXPECT_EQ(whole.cut_off, std::vector<size_t>{3});
    // Pieces of one byte split the Greek letters, the entities and the end of the CDATA section in
    // the middle.
    for (size_t piece : {1, 2, 3, 5, 64, 4096}) {
      testing::Parsed p = testing::parse_in_pieces(parse_adif, file, piece);
      EXPECT_EQ(p.records, whole.records) << piece;
      EXPECT_TRUE(p == whole) << piece;
    }
  }
}

TEST(AdxReader, RefusesARecordBeyondTheLimitsAndReadsOn) {
  auto fields = [](size_t n) { return testing::repeated(n, "<F>x</F>"); };
  const std::string next = "<RECORD><CALL>NEXT</CALL></RECORD>";
  struct Case {
    const char* what;
    std::string record;
    std::vector<std::string> refused;
    // Fields left in the first record once the refused ones are gone.
    size_t fields;
  };
  // Sizes are those of the decoded text: &amp; adds one byte, which makes 32769. For an
  // application field the whole composed name counts, so 100 letters behind APP_P_ make 106 and
  // are refused, while a user field with the same 100 passes. An empty field is left out before
  // its name or its number matters.
  const Case cases[] = {
      {"a value as long as the limit", "<NOTES>" + std::string(kLongestValue, 'x') + "</NOTES>", {}, 1},
      {"a longer value, in text and entities",
       "<notes>" + std::string(kLongestValue, 'x') + "&amp;</notes><CALL>ABC</CALL>",
       {"1: NOTES is over 32768 bytes"},
       1},
      {"as many fields as the limit", fields(kMostFields), {}, kMostFields},
      {"one field more", fields(kMostFields + 1), {"1: over 500 fields"}, kMostFields},
      {"empty fields, which count for nothing", fields(kMostFields) + testing::repeated(1000, "<E/>"), {}, kMostFields},
      {"a name as long as the limit",
       "<USERDEF FIELDNAME=\"" + std::string(kLongestName, 'u') + "\">1</USERDEF>",
       {},
       1},
      {"a longer name",
       "<APP PROGRAMID=\"P\" FIELDNAME=\"" + std::string(kLongestName, 'a') + "\">1</APP><CALL>A</CALL>",
       {"1: a field name is over 100 bytes"},
       1},
      {"a longer name of an empty field, which is left out",
       "<USERDEF FIELDNAME=\"" + std::string(kLongestName + 1, 'u') + "\"/><CALL>A</CALL>",
       {},
       1},
  };
  for (const Case& c : cases) {
    // The good record follows in the same file, so a refusal must not stop the reader.
    testing::Parsed p = parse_with(parse_adx, adx("<RECORD>" + c.record + "</RECORD>" + next));
    EXPECT_EQ(p.result.error, "") << c.what;
    EXPECT_EQ(p.refused, c.refused) << c.what;
    // Stops the test before the two records are indexed.
    ASSERT_EQ(p.records.size(), 2u) << c.what;
    EXPECT_EQ(testing::field_count(p.records[0]), c.fields) << c.what;
    EXPECT_EQ(p.records[1], "CALL=NEXT") << c.what;
  }
}

// What expat holds of markup it has not seen the end of, of open elements and of names is
// bounded: beyond it the file is refused, not read on into the machine's memory.
TEST(AdxReader, RefusesMarkupWithoutEnd) {
  // The names all differ because a parser can hold a repeated name once. These million take less
  // than 10 MB as text.
  std::string names;
  for (size_t i = 0; i < 1'000'000; ++i) names += "<n" + std::to_string(i) + "/>";
  struct Case {
    const char* what;
    std::string data;
  };
  // The tag and the comment are 20 MiB each, above the limit as plain text. The nesting and the
  // names are shorter than 16 MiB as text and go over it by what is held for each of them.
  const Case cases[] = {
      {"a tag", "<RECORD><APP PROGRAMID=\"" + std::string(20 << 20, 'p') + "\">1</APP></RECORD>"},
      {"a comment", "<!--" + std::string(20 << 20, 'c') + "-->"},
      {"nesting", testing::repeated(1'000'000, "<a>")},
      {"names", names},
  };
  for (const Case& c : cases) {
    testing::Parsed p = parse_with(parse_adx, adx(c.data));
    EXPECT_NE(p.result.error.find("over 16 MiB of markup held at once"), std::string::npos)
        << c.what << ": " << p.result.error;
    EXPECT_TRUE(p.records.empty()) << c.what;
  }
}

TEST(AdxWriter, KeepsTheTextInIntlTwinsAndEscapesWhatXmlCannotHold) {
  auto w = make_writer(Format::ADX);
  std::string out;
  // The record is written on its own, without header and footer, so that its text can be compared
  // alone.
  w->record(out, {{"CALL", "LA1ABC", 'S'},
                  {"NAME", "Bjørn", 'S', true},
                  {"QTH", "Oslo & <Bærum>", 'S', true},
                  {"NOTES", "one\r\ntwo\x01", 'M', true},
                  {"CONDS", "Søt", 'S', false, true},
                  {"QSB", "Y", 'B', false, true}});
  EXPECT_EQ(out,
            "<RECORD>\n<CALL>LA1ABC</CALL>\n<NAME>Bjorn</NAME>\n<NAME_INTL>Bjørn</NAME_INTL>\n"
            "<QTH>Oslo &amp; &lt;Baerum&gt;</QTH>\n<QTH_INTL>Oslo &amp; &lt;Bærum&gt;</QTH_INTL>\n"
            "<NOTES>one&#13;\ntwo?</NOTES>\n"
            "<APP PROGRAMID=\"TALVEX\" FIELDNAME=\"CONDS\" TYPE=\"I\">Søt</APP>\n"
            "<APP PROGRAMID=\"TALVEX\" FIELDNAME=\"QSB\" TYPE=\"B\">Y</APP>\n</RECORD>\n");
  std::string file;
  // Header, record and footer together make a complete document, which the reader needs.
  w->header(file, "20261222 101500");
  file += out;
  w->footer(file);
  testing::Parsed p = parse_with(parse_adif, file);
  // The twins come back as fields of their own; the reader does not merge them with the simplified
  // text.
  EXPECT_EQ(p.records, std::vector<std::string>{"CALL=LA1ABC|NAME=Bjorn|NAME_INTL=Bjørn|QTH=Oslo & <Baerum>|"
                                                "QTH_INTL=Oslo & <Bærum>|NOTES=one\r\ntwo?|APP_TALVEX_CONDS=Søt|"
                                                "APP_TALVEX_QSB=Y"});
}

}  // namespace
}  // namespace talvex::exchange
