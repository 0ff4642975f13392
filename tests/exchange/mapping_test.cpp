// The mapping both ways, case by case: what a contact writes, and what a record gives back.
#include "exchange/mapping.h"

#include <gtest/gtest.h>

#include <functional>

#include "runtime/files/error.h"
#include "runtime/text/datetime.h"
#include "tests/exchange/exchange_fixture.h"

namespace talvex::exchange {
namespace {

using Values = std::map<std::string, std::string>;

// Gives every case an empty contact to start from. Clearing a log file object fills its record
// with the blank values, and only that record is returned, by value, because the file object and
// its session end with the function.
data::LogRecord blank_record() {
  files::Session session;
  data::LogFile log(session);
  log.clear();
  return log;
}

// The day all contacts here are dated, 22 December 2026. Cases count from it in whole days: kDay +
// 1 is 20261223, and kDay + 30 crosses the year's end to 20270121.
const int32_t kDay = text::day_number({2026, 12, 22});

// Flattens the exported fields into a map from full name to value, so that a case can look them up
// without regard to their order. If a name came twice, the later value would replace the earlier
// one.
Values written(const Contact& c) {
  Values out;
  // An application field carries its short name and a flag. The prefix is put before it here, so
  // that the cases can spell it as APP_TALVEX_MODE and tell it from the standard MODE.
  for (const OutField& f : export_fields(c))
    out[(f.app ? std::string(kAppPrefix) : "") + std::string(f.name)] = f.value;
  return out;
}

// Runs a table of contacts through export_fields. Each row alters one otherwise plain contact,
// then names the fields that must come out with a given value and those that must not come out at
// all. Fields a row does not name are not checked, so a new exported field breaks only the rows
// that list it as absent.
TEST(ExportMapping, WritesEachFieldAsAdifHasIt) {
  // The contact refers to its country and its equipment by pointer, and the rows' lambdas capture
  // these two by reference, so both must stay alive until the loop below has run.
  data::CountryRecord norway;
  norway.ID = 7;
  norway.COUNTRY = "Norway";
  norway.DIVISION = 1;
  // Its values come back in the equipment row: "Base" and "Desk" joined as MY_RIG "Base, Desk", 4
  // as TX_PWR and "Vertical" as MY_ANTENNA.
  data::EquipmentRecord rig{3, "Base", "Desk", "", 4, "Vertical"};
  struct Case {
    const char* what;
    // Applied after the loop has set the callsign, date and start time, so a row may replace any
    // of these, as the rows with their own START_TIME do.
    std::function<void(Contact&)> set;
    Values expected;
    // Has a default so that a row with nothing to rule out can end after its expected values.
    std::vector<std::string> absent = {};
  };
  const Case cases[] = {
      {"the times, the frequency in MHz and no band",
       [](Contact& c) {
         // The start has seconds and the end has none, yet both are written with six digits:
         // 123015 and 124500. The end is later than the start, so it is on the same day and
         // QSO_DATE_OFF is left out.
         c.log.START_TIME = text::time_value(12, 30, 15);
         c.log.END_TIME = text::time_value(12, 45);
         // The logbook counts in kHz and ADIF in MHz, so 27555 is written as 27.555.
         c.log.FREQUENCY = 27555;
       },
       {{"CALL", "LA1ABC"},
        {"QSO_DATE", "20261222"},
        {"TIME_ON", "123015"},
        {"TIME_OFF", "124500"},
        {"FREQ", "27.555"}},
       {"BAND", "QSO_DATE_OFF"}},
      {"no end time, no frequency", [](Contact& c) { c.log.END_TIME = 0; }, {}, {"TIME_OFF", "FREQ"}},
      {"an end after midnight",
       [](Contact& c) {
         // Only one date is stored. An end time earlier than the start is therefore read as the
         // next day: 23:50 to 00:10 on 20261222 gives QSO_DATE_OFF 20261223.
         c.log.START_TIME = text::time_value(23, 50);
         c.log.END_TIME = text::time_value(0, 10);
       },
       {{"QSO_DATE_OFF", "20261223"}, {"TIME_OFF", "001000"}}},
      {"sideband as SSB with its submode",
       [](Contact& c) { c.log.MODE = "LSB"; },
       {{"MODE", "SSB"}, {"SUBMODE", "LSB"}},
       {"APP_TALVEX_MODE"}},
      {"AM as it is", [](Contact& c) { c.log.MODE = "AM"; }, {{"MODE", "AM"}}, {"SUBMODE"}},
      {"DIG as TALVEX's own mode only",
       [](Contact& c) { c.log.MODE = "DIG"; },
       {{"APP_TALVEX_MODE", "DIG"}},
       {"MODE", "SUBMODE"}},
      {"no card to send",
       [](Contact& c) { c.log.QSL = "No"; },
       {{"QSL_SENT", "N"}, {"QSL_RCVD", "N"}},
       {"QSLSDATE", "QSLRDATE"}},
      {"a card to send", [](Contact& c) { c.log.QSL = "Yes"; }, {{"QSL_SENT", "Q"}}},
      {"a sent date typed for a card not to send, as TALVEX's own",
       [](Contact& c) {
         // The import ignores QSLSDATE beside QSL_SENT N, as a row of the import table shows. The
         // date goes out under TALVEX's own name instead, which the import does read back with N.
         c.log.QSL = "No";
         c.log.TX_QSL = kDay + 1;
       },
       {{"QSL_SENT", "N"}, {"APP_TALVEX_QSLSDATE", "20261223"}},
       {"QSLSDATE"}},
      {"a card sent and one received",
       [](Contact& c) {
         // The dates decide the status. "Yes" without a sent date is written as Q in the row for a
         // card to send; with one it becomes Y and QSLSDATE. A received date gives QSL_RCVD Y in
         // the same way.
         c.log.QSL = "Yes";
         c.log.TX_QSL = kDay + 1;
         c.log.RX_QSL = kDay + 30;
       },
       {{"QSL_SENT", "Y"}, {"QSLSDATE", "20261223"}, {"QSL_RCVD", "Y"}, {"QSLRDATE", "20270121"}}},
      {"the address whole, and its parts as TALVEX's fields",
       [&](Contact& c) {
         // ADDRESS joins the parts with CR LF, the postal code and city sharing a line. The joined
         // text cannot be split again with certainty, so street, postal code and province are
         // written once more as separate fields.
         c.log.ADDRESS = "Storgata 1";
         c.log.POSTAL_CODE = "0155";
         c.log.POSTAL_NAME = "Oslo";
         c.log.PROVINCE = "Oslo fylke";
         c.country = &norway;
       },
       {{"ADDRESS", "Storgata 1\r\n0155 Oslo\r\nOslo fylke\r\nNorway"},
        {"QTH", "Oslo"},
        {"COUNTRY", "Norway"},
        {"APP_TALVEX_STREET", "Storgata 1"},
        {"APP_TALVEX_POSTAL_CODE", "0155"},
        {"APP_TALVEX_PROVINCE", "Oslo fylke"},
        {"APP_TALVEX_DIVISION", "1"}},
       {"STATE"}},
      {"no street: no address made of the city, the province and the country",
       [&](Contact& c) {
         // Everything but the street is set. The street is what makes an address, so ADDRESS stays
         // out while the city, country and province still go out in their own fields.
         c.log.POSTAL_CODE = "0155";
         c.log.POSTAL_NAME = "Oslo";
         c.log.PROVINCE = "Oslo fylke";
         c.country = &norway;
       },
       {{"QTH", "Oslo"}, {"COUNTRY", "Norway"}, {"APP_TALVEX_PROVINCE", "Oslo fylke"}},
       {"ADDRESS", "APP_TALVEX_STREET"}},
      {"the name on the address's first line",
       [&](Contact& c) {
         // The name leads the address and is also written as NAME. The import relies on the pair:
         // it drops a first address line equal to NAME, whatever the case of its letters.
         c.log.OPERATOR = "Kari";
         c.log.ADDRESS = "Storgata 1";
         c.log.POSTAL_NAME = "Oslo";
       },
       {{"ADDRESS", "Kari\r\nStorgata 1\r\nOslo"}, {"NAME", "Kari"}}},
      {"the equipment",
       [&](Contact& c) {
         // The contact keeps the equipment's number, while the descriptions come from the record
         // pointed to, so the row sets both.
         c.log.EQU_ID = 3;
         c.equipment = &rig;
       },
       {{"MY_RIG", "Base, Desk"}, {"MY_ANTENNA", "Vertical"}, {"TX_PWR", "4"}, {"APP_TALVEX_EQUIPMENT", "3"}}},
      {"no equipment", [](Contact&) {}, {}, {"MY_RIG", "MY_ANTENNA", "TX_PWR", "APP_TALVEX_EQUIPMENT"}},
      {"the memo's lines with text, as lines of the notes",
       [](Contact& c) {
         // A memo has no line breaks: it is a run of lines, each padded to 51 cells, here 153 in
         // all. The export cuts at every 51st cell and strips the padding. The blank second line
         // stays as an empty line because text follows it.
         std::string memo = text::fit("First line", 51) + text::fit("", 51) + text::fit("Third", 51);
         c.log.MEMO = memo;
       },
       {{"NOTES", "First line\r\n\r\nThird"}}},
      {"the reports, the stamps and the rest",
       [](Contact& c) {
         // The logbook's "Yes" and "No" become Y and N. QRN is left blank here and must not
         // appear, since a blank is not the same as "No".
         c.log.TX_RST = "59";
         c.log.RX_RST = "57";
         c.log.QSB = "Yes";
         c.log.QRM = "No";
         c.log.CONDS = "Good";
         c.log.MYCALL = "LA9XX";
         c.log.IOT_ID = "EU-011";
         c.log.QSL_TEXT = "Tnx QSO";
         c.log.OPERATOR = "Kari";
         // The channel is set on the contact itself, not on its log record.
         c.channel = "19A";
       },
       {{"RST_SENT", "59"},
        {"RST_RCVD", "57"},
        {"APP_TALVEX_QSB", "Y"},
        {"APP_TALVEX_QRM", "N"},
        {"APP_TALVEX_CONDS", "Good"},
        {"STATION_CALLSIGN", "LA9XX"},
        {"IOTA", "EU-011"},
        {"QSLMSG", "Tnx QSO"},
        {"NAME", "Kari"},
        {"APP_TALVEX_CHANNEL", "19A"}},
       {"APP_TALVEX_QRN"}},
  };
  // A failure names the row and the field, and the loop goes on, so one run shows all the rows
  // that fail.
  for (const Case& c : cases) {
    // Made anew for each row, so that no country, equipment or channel pointer or value is left
    // over from the row before.
    Contact contact;
    contact.log = blank_record();
    contact.log.CALLSIGN = "LA1ABC";
    contact.log.DATE = kDay;
    contact.log.START_TIME = text::time_value(12, 0);
    c.set(contact);
    Values got = written(contact);
    // Looking up a missing name with [] adds it with an empty value. A field that was not written
    // thus shows as a plain mismatch, but a row must not name the same field as both expected and
    // absent.
    for (const auto& [name, value] : c.expected) EXPECT_EQ(got[name], value) << c.what << ": " << name;
    // Counts instead of comparing values, so a field written with an empty value fails too.
    for (const std::string& name : c.absent) EXPECT_EQ(got.count(name), 0u) << c.what << ": " << name;
  }
}

// Builds by hand the record a parser would hand on, keeping the order of the fields and any
// repeated name.
Record record_of(const std::vector<std::pair<std::string, std::string>>& fields) {
  Record rec;
  for (const auto& [name, value] : fields) {
    Field& f = rec.add();
    f.name = name;
    f.value = value;
  }
  rec.number = 1;
  return rec;
}

// Runs a table of records through import_fields, each on top of a blank contact. Besides the
// resulting log fields, every row checks the reject reason and the three lists of notices in full,
// so a row that leaves them out asserts that there are none.
TEST(ImportMapping, TakesEachFieldBack) {
  using Fields = std::vector<std::pair<std::string, std::string>>;
  // The least a record needs here to become a contact without remark. A row that gives one of
  // these names itself replaces the value, even with an empty one.
  const Fields base = {{"CALL", "LA1ABC"}, {"QSO_DATE", "20261222"}, {"TIME_ON", "1200"}};
  struct Case {
    const char* what;
    Fields fields;
    // Log fields by name, with numbers, dates and times in the decimal text that fields_of gives,
    // hence the std::to_string in the rows.
    Values expected;
    // The whole message, compared word for word; empty when the contact is accepted. Rows that
    // need a later member must still give it as "".
    std::string reject = "";
    // Compared in order, which is not always that of the record: GRIDSQUARE, MY_RIG, CQZ comes
    // back as MY_RIG, GRIDSQUARE, CQZ. BAND is not reported at all.
    std::vector<std::string> dropped = {};
    // ADIF names of fields whose text was shortened to fit, such as a NAME held to 25 characters.
    std::vector<std::string> cut = {};
    std::vector<std::string> warnings = {};
  };
  // Longer than one memo line of 51 cells, so it wraps: 51 x's fill the third line and the other 9
  // begin a fourth.
  const std::string long_line(60, 'x');
  // Frequencies are rounded to whole kHz before the limit is checked: 27.5555 MHz becomes 27556,
  // while 99.9996 would become 100000 and is refused. A number too large as MHz is tried as kHz,
  // and taken only if it then lies in a band: 14074 does, 1296 does not. SSB without a submode is
  // settled by the frequency, giving LSB at 7.1 MHz and USB at 27.455.
  const Case cases[] = {
      {"defaults of a new contact",
       {},
       {{"QSB", "No"},
        {"QRM", "No"},
        {"QRN", "No"},
        {"QSL", "No"},
        {"TX_QSL", "0"},
        {"MODE", ""},
        {"START_TIME", std::to_string(text::time_value(12, 0))}}},
      {"seconds kept",
       {{"TIME_ON", "123045"}, {"TIME_OFF", "1250"}},
       {{"START_TIME", std::to_string(text::time_value(12, 30, 45))},
        {"END_TIME", std::to_string(text::time_value(12, 50))}}},
      {"SSB by its submode", {{"MODE", "SSB"}, {"SUBMODE", "LSB"}}, {{"MODE", "LSB"}}},
      {"SSB alone on 27 MHz", {{"MODE", "ssb"}, {"FREQ", "27.455"}}, {{"MODE", "USB"}, {"FREQUENCY", "27455"}}},
      {"SSB alone below 10 MHz", {{"MODE", "SSB"}, {"FREQ", "7.1"}}, {{"MODE", "LSB"}, {"FREQUENCY", "7100"}}},
      {"a sideband given as the mode", {{"MODE", "USB"}}, {{"MODE", "USB"}}},
      {"a digital mode as DIG", {{"MODE", "FT8"}}, {{"MODE", "DIG"}}},
      {"MFSK with its submode as DIG", {{"MODE", "MFSK"}, {"SUBMODE", "FT4"}}, {{"MODE", "DIG"}}},
      {"TALVEX's own DIG", {{"APP_TALVEX_MODE", "DIG"}}, {{"MODE", "DIG"}}},
      {"a mode the logbook has none for", {{"MODE", "SSTV"}}, {{"MODE", ""}}, "", {"MODE"}},
      {"frequencies rounded to the kHz", {{"FREQ", "27.5555"}}, {{"FREQUENCY", "27556"}}},
      {"a frequency of 100 MHz", {{"FREQ", "100"}}, {}, "FREQ 100 MHz is 100 MHz or more"},
      {"a frequency rounding up to 100 MHz", {{"FREQ", "99.9996"}}, {}, "FREQ 99.9996 MHz is 100 MHz or more"},
      {"no frequency: the contact without one", {{"FREQ", "27-555"}}, {{"FREQUENCY", "0"}}, "", {}, {},
       {"FREQ \"27-555\" is no frequency; the contact is kept without one"}},
      {"a comma for the point", {{"FREQ", "27,555"}}, {{"FREQUENCY", "27555"}}, "", {}, {},
       {"FREQ \"27,555\" taken as 27.555 MHz"}},
      {"the unit after the number", {{"FREQ", "27.555 mhz"}}, {{"FREQUENCY", "27555"}}, "", {}, {},
       {"FREQ \"27.555 mhz\" taken as 27.555 MHz"}},
      {"kHz as its unit", {{"FREQ", "27555kHz"}}, {{"FREQUENCY", "27555"}}, "", {}, {},
       {"FREQ \"27555kHz\" taken as 27.555 MHz"}},
      {"kHz by mistake, in a band", {{"FREQ", "14074"}}, {{"FREQUENCY", "14074"}}, "", {}, {},
       {"FREQ 14074 taken as kHz, 14.074 MHz"}},
      {"whole MHz beyond the logbook, in no band as kHz", {{"FREQ", "1296"}}, {}, "FREQ 1296 MHz is 100 MHz or more"},
      {"OPERATOR alone as the station's callsign", {{"OPERATOR", "ea9zz"}}, {{"MYCALL", "ea9zz"}}},
      {"OPERATOR beside STATION_CALLSIGN", {{"OPERATOR", "EA9ZZ"}, {"STATION_CALLSIGN", "EA9ZY"}},
       {{"MYCALL", "EA9ZY"}}, "", {"OPERATOR"}},
      {"a callsign over 13 characters",
       {{"CALL", "LA1ABC/P/MM/QRP"}},
       {},
       "callsign \"LA1ABC/P/MM/QRP\" is over 13 characters"},
      {"no callsign", {{"CALL", "  "}}, {}, "no callsign (CALL)"},
      {"a callsign in capitals, as the entry form stores it", {{"CALL", "la1abc/p"}}, {{"CALLSIGN", "LA1ABC/P"}}},
      {"no date and no time left out", {{"QSO_DATE", ""}, {"TIME_ON", ""}}, {{"DATE", "0"}, {"START_TIME", "0"}}},
      {"no date", {{"QSO_DATE", "20261301"}}, {}, "QSO_DATE \"20261301\" is no date"},
      {"a date before 1801", {{"QSO_DATE", "17990101"}}, {}, "QSO_DATE \"17990101\" is no date"},
      {"a date before 1930, where ADIF's dates begin", {{"QSO_DATE", "19291231"}}, {}, "QSO_DATE \"19291231\" is no date"},
      {"ADIF's first date", {{"QSO_DATE", "19300101"}}, {{"DATE", std::to_string(text::day_number({1930, 1, 1}))}}},
      {"no time", {{"TIME_ON", "2460"}}, {}, "TIME_ON \"2460\" is no time"},
      {"no end time", {{"TIME_OFF", "12:30"}}, {}, "TIME_OFF \"12:30\" is no time"},
      {"no card to send, and no sent date with N", {{"QSL_SENT", "N"}, {"QSLSDATE", "20261223"}},
       {{"QSL", "No"}, {"TX_QSL", "0"}}},
      {"a card queued", {{"QSL_SENT", "q"}}, {{"QSL", "Yes"}, {"TX_QSL", "0"}}},
      {"a card sent and received",
       {{"QSL_SENT", "Y"}, {"QSLSDATE", "20261223"}, {"QSL_RCVD", "Y"}, {"QSLRDATE", "20270121"}},
       {{"QSL", "Yes"}, {"TX_QSL", std::to_string(kDay + 1)}, {"RX_QSL", std::to_string(kDay + 30)}}},
      {"a card received on no date gets none", {{"QSL_RCVD", "Y"}}, {{"RX_QSL", "0"}}},
      {"a card verified", {{"QSL_RCVD", "V"}, {"QSLRDATE", "20270121"}}, {{"RX_QSL", std::to_string(kDay + 30)}}},
      {"a card requested is one to send", {{"QSL_SENT", "R"}, {"QSL_RCVD", "R"}, {"QSLRDATE", "20270121"}},
       {{"QSL", "Yes"}, {"TX_QSL", "0"}, {"RX_QSL", "0"}}},
      {"a card ignored keeps its date", {{"QSL_SENT", "I"}, {"QSLSDATE", "20261223"}},
       {{"QSL", "No"}, {"TX_QSL", std::to_string(kDay + 1)}}},
      {"TALVEX's own sent date of a card not to send", {{"QSL_SENT", "N"}, {"APP_TALVEX_QSLSDATE", "20261223"}},
       {{"QSL", "No"}, {"TX_QSL", std::to_string(kDay + 1)}}},
      {"a card not received has no date", {{"QSL_RCVD", "N"}, {"QSLRDATE", "20270121"}}, {{"RX_QSL", "0"}}},
      {"a sent date that is no date", {{"QSLSDATE", "2026"}}, {}, "QSLSDATE \"2026\" is no date"},
      {"the _INTL twin first", {{"NAME", "Bjorn"}, {"NAME_INTL", "Bjørn"}}, {{"OPERATOR", "Bjørn"}}},
      {"the plain field without its twin", {{"QTH", "Bergen"}}, {{"POSTAL_NAME", "Bergen"}}},
      {"text in composed form", {{"NAME", "Rene\xCC\x81"}}, {{"OPERATOR", "René"}}},
      {"a name too long is cut",
       {{"NAME", "Alexandra Margrethe Johansen-Berg"}},
       {{"OPERATOR", "Alexandra Margrethe Johan"}},
       "",
       {},
       {"NAME"}},
      {"line breaks and controls in a one-line field", {{"QSLMSG", "Tnx\r\nfor\tQSO\x01"}},
       {{"QSL_TEXT", "Tnx  for QSO"}}},
      {"each character one cell", {{"NAME", "q\xCC\x83 王 Ann"}}, {{"OPERATOR", "q ? Ann"}}},
      {"TALVEX's address parts",
       {{"ADDRESS", "Storgata 1\r\n0155 Oslo"},
        {"APP_TALVEX_STREET", "Storgata 1"},
        {"APP_TALVEX_POSTAL_CODE", "0155"},
        {"APP_TALVEX_PROVINCE", "Viken"},
        {"STATE", "XX"}},
       {{"ADDRESS", "Storgata 1"}, {"POSTAL_CODE", "0155"}, {"PROVINCE", "Viken"}}},
      {"TALVEX's own record without a street", {{"ADDRESS", "0155 Oslo"}, {"APP_TALVEX_QSB", "N"}},
       {{"ADDRESS", ""}, {"POSTAL_NAME", ""}}},
      {"another program's address and state",
       {{"ADDRESS", "12 Main St\nSpringfield"}, {"STATE", "IL"}},
       {{"ADDRESS", "12 Main St"}, {"PROVINCE", "IL"}, {"POSTAL_CODE", ""}}},
      {"another program's address that begins with the name",
       {{"NAME", "Kari Nordmann"}, {"ADDRESS", "kari nordmann\r\nStorgata 1\r\n0155 Oslo"}},
       {{"ADDRESS", "Storgata 1"}, {"OPERATOR", "Kari Nordmann"}}},
      {"Yes and No fields", {{"APP_TALVEX_QSB", "Y"}, {"APP_TALVEX_QRM", "n"}}, {{"QSB", "Yes"}, {"QRM", "No"}}},
      {"the notes as memo lines",
       {{"NOTES", "one\r\ntwo\n" + long_line}},
       {{"MEMO", text::fit("one", 51) + text::fit("two", 51) + std::string(51, 'x') + "xxxxxxxxx"}}},
      {"notes beyond 18 lines are cut",
       {{"NOTES", std::string(18 * 51, 'y') + "z"}},
       {{"MEMO", std::string(18 * 51, 'y')}},
       "",
       {},
       {"NOTES"}},
      {"fields the logbook keeps nothing of",
       {{"GRIDSQUARE", "JO59"}, {"BAND", "11m"}, {"MY_RIG", "Base"}, {"CQZ", "14"}},
       {},
       "",
       {"MY_RIG", "GRIDSQUARE", "CQZ"}},
      {"the STATION_CALLSIGN and IOTA",
       {{"STATION_CALLSIGN", "LA9XX"}, {"IOTA", "eu-011"}},
       {{"MYCALL", "LA9XX"}, {"IOT_ID", "EU-011"}}},
  };
  for (const Case& c : cases) {
    Fields fields = c.fields;
    // Adds only the base fields whose names the row lacks, after the row's own. An empty value
    // still counts as given, which is how the row without date and time gets past the defaults.
    for (const auto& b : base)
      if (std::none_of(fields.begin(), fields.end(), [&](const auto& f) { return f.first == b.first; }))
        fields.push_back(b);
    Draft d = import_fields(record_of(fields), blank_record());
    EXPECT_EQ(d.reject, c.reject) << c.what;
    Values got = testing::fields_of(d.log);
    // A name that fields_of does not give reads as empty here, so the names in a row must be
    // spelled as the log record has them.
    for (const auto& [name, value] : c.expected) EXPECT_EQ(got[name], value) << c.what << ": " << name;
    EXPECT_EQ(d.dropped, c.dropped) << c.what;
    EXPECT_EQ(d.cut, c.cut) << c.what;
    EXPECT_EQ(d.warnings, c.warnings) << c.what;
  }
}

}  // namespace
}  // namespace talvex::exchange
