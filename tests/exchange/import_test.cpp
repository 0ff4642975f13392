// Export and import over real station files: the round trip, the order and range, duplicates,
// rejects, the dry run, the country and equipment lookups, and a full disk.
#include "exchange/import.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>

#include "exchange/export.h"
#include "logbook/procedures.h"
#include "runtime/text/transliteration.h"
#include "tests/exchange/fixture_log.h"
#include "tests/app/fixture.h"
#include "tests/exchange/parse_helper.h"
#include "tests/support/program_in_tmux.h"
#include "tests/support/fault_vfs.h"

namespace talvex::exchange {
namespace {

using testing::Station;

std::string exported(data::DataFiles& files, Format format, int32_t from = 0, int32_t to = 0) {
  std::string out;
  ExportOptions options{format, from, to, "20261222 101500", {}, {}};
  ExportResult r = export_adif(files, options, [&out](std::string_view b) {
    out += b;
    return true;
  });
  EXPECT_EQ(r.error, "");
  return out;
}

std::string exported(Station& s, Format format, int32_t from = 0, int32_t to = 0) {
  return exported(s.files, format, from, to);
}

// The contacts without their QSO numbers, which an import gives anew.
std::vector<std::map<std::string, std::string>> without_numbers(std::vector<std::map<std::string, std::string>> cs) {
  for (auto& c : cs) c.erase("QSO_ID");
  return cs;
}

TEST(RoundTrip, AdxGivesBackEveryFieldOfEveryContact) {
  Station from, to;
  testing::add_references(from);
  testing::add_references(to);
  testing::add_fixture_log(from);
  // Both stations hold the same references, because the import looks up countries and equipment in
  // the receiving station and would otherwise drop them.
  ImportResult r = import_adif(to.files, exported(from, Format::ADX));
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.summary.imported, std::size(testing::kFixture));
  EXPECT_TRUE(r.summary.rejected.empty());
  EXPECT_TRUE(r.summary.dropped.empty());
  EXPECT_TRUE(r.summary.cut.empty());
  auto want = from.contacts(), got = to.contacts();
  // Stops here when the counts differ, because the loop below indexes both lists with the same i.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i]["QSO_ID"], std::to_string(i + 1));  // new numbers, in the order of the old
    for (const auto& [name, value] : want[i]) {
      if (name == "QSO_ID") continue;
      EXPECT_EQ(got[i][name], value) << "contact " << i + 1 << ": " << name;
    }
  }
}

TEST(RoundTrip, AdiGivesBackEveryFieldWithTextInItsAsciiSpelling) {
  Station from, to;
  testing::add_references(from);
  testing::add_references(to);
  testing::add_fixture_log(from);
  std::string adi = exported(from, Format::ADI);
  EXPECT_TRUE(text::is_ascii(adi));
  ImportResult r = import_adif(to.files, adi);
  ASSERT_EQ(r.error, "");
  // The Greek country's name in ASCII names no country of the station.
  EXPECT_EQ(r.summary.dropped, (std::map<std::string, size_t>{{"COUNTRY", 1}}));
  // Once the numbers are gone the two lists are compared whole, so a contact out of order fails as
  // surely as a wrong field.
  auto want = without_numbers(from.contacts()), got = without_numbers(to.contacts());
  for (auto& c : want) {
    // Changes the expected values in place: the ADI file carries text in ASCII, so that spelling
    // is what the receiving log holds.
    for (auto& [name, value] : c) value = text::to_ascii(value);
    // Country 5 is the one with the Greek name. Its ASCII spelling finds no country, so the import
    // leaves 0, which is also the single COUNTRY counted as dropped above.
    if (c["COU_ID"] == "5") c["COU_ID"] = "0";
  }
  EXPECT_EQ(got, want);
}

std::string fixture_file(const char* name) {
  std::ifstream in(std::string(TALVEX_SOURCE_DIR) + "/tests/exchange/files/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The records a summary lists, with their reasons.
using Listed = std::vector<std::pair<size_t, std::string>>;
Listed listed(const std::vector<Rejected>& records) {
  Listed out;
  for (const Rejected& r : records) out.emplace_back(r.record, r.reason);
  return out;
}

// Each record's fields by name.
std::vector<std::map<std::string, std::string>> fields_by_name(std::string_view data) {
  std::vector<std::map<std::string, std::string>> out;
  parse_adif(data, [&out](const Record& rec) {
    auto& m = out.emplace_back();
    for (const Field& f : rec.fields()) m[f.name] = f.value;
    return true;
  });
  return out;
}

// A log from another program, with fields of every kind the logbook has no member for, exact
// digital modes, QSL statuses without dates and international text: once imported, one field
// changed and exported, every other field comes back exactly as it came.
// The program's own screens over a station of their own, the scripted console at 2025/07/01.
class ThroughTheForm : public talvex::testing::ShellTest {
 protected:
  void SetUp() override {
    open_files();
    script.at(10, 30).on(2025, 7, 1);
  }
};

TEST_F(ThroughTheForm, AnotherProgramsFieldsComeBackAsTheyCameButTheOneChanged) {
  p.COU.clear();
  p.COU.ID = 6;
  p.COU.COUNTRY = "Spain";
  p.COU.DIVISION = 14;
  p.COU.add();
  talvex::testing::seed_reference(p);  // the own callsign LA9XYZ and equipment set 1
  const std::string file = fixture_file("other_program.adx");
  ImportResult r = import_adif(p, file);
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.summary.imported, 3u);
  // The operator changes the name of the first contact in the entry form; the form asks for the
  // station's equipment set, which the other program did not name, and the operator takes one.
  p.LOG.clear();
  p.LOG.QSO_ID = 1;
  p.LOG.read(p.LOG.QSOID_KY);
  ASSERT_EQ(p.LOG.error_code(), 0);
  // A contact without notes shows its comment in the memo; the other fields stay as they came.
  EXPECT_EQ(text::clip(p.LOG.MEMO), "Señal fuerte, ¡gracias! €5");
  p.ACTION = data::CHANGE;
  for (int i = 0; i < 5; ++i) script.key(keys::kTab);
  script.type("Pepe").key(keys::kCtrlEnter).key(keys::kEnter).key(keys::kCtrlEnter);
  UPDLOG(p);
  EXPECT_TRUE(script.done()) << script.remaining();
  ASSERT_EQ(p.ACTION, data::DONE);

  auto want = fields_by_name(file), got = fields_by_name(exported(p, Format::ADX));
  ASSERT_EQ(got.size(), want.size());
  want[0]["NAME"] = "Pepe";
  want[0].erase("NAME_INTL");
  want[0]["MY_RIG"] = "Base";
  for (size_t i = 0; i < want.size(); ++i) {
    for (const auto& [name, value] : want[i]) EXPECT_EQ(got[i][name], value) << "record " << i + 1 << ": " << name;
    for (const auto& [name, value] : got[i]) {
      EXPECT_TRUE(name.starts_with(kAppPrefix) || want[i].contains(name)) << "record " << i + 1 << ": " << name;
    }
  }
}

// Every QSL status of another program, and none: held as the logbook's Ack-QSL and dates by their
// meaning (no status is N; a date only where one came), and written back as it came.
TEST(RoundTrip, QslStatusesKeepTheirMeaningAndComeBackAsTheyCame) {
  Station s;
  const std::string file = fixture_file("qsl_statuses.adi");
  ImportResult r = import_adif(s.files, file);
  ASSERT_EQ(r.error, "");
  auto day = [](int m, int d) { return std::to_string(text::day_number({2025, m, d})); };
  struct Held {
    const char* qsl;
    std::string tx, rx;
  };
  const Held want[] = {
      {"No", "0", "0"},                      // no status: N, no card
      {"Yes", "0", "0"},                     // sent and received on no date: none invented
      {"Yes", day(6, 10), day(7, 1)},        // sent, and verified on its date
      {"Yes", "0", "0"},                     // queued; requested is no card received
      {"Yes", "0", "0"},                     // requested; ignored is no card received
      {"No", day(6, 11), "0"},               // ignored, with its date
      {"No", "0", "0"},                      // N: dates that 3.1.6 does not allow are not taken
  };
  auto got = s.contacts();
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i]["QSL"], want[i].qsl) << "record " << i + 1;
    EXPECT_EQ(got[i]["TX_QSL"], want[i].tx) << "record " << i + 1;
    EXPECT_EQ(got[i]["RX_QSL"], want[i].rx) << "record " << i + 1;
  }
  auto came = fields_by_name(file), back = fields_by_name(exported(s, Format::ADI));
  ASSERT_EQ(back.size(), came.size());
  for (size_t i = 0; i < came.size(); ++i)
    for (const char* name : {"QSL_SENT", "QSLSDATE", "QSL_RCVD", "QSLRDATE"})
      EXPECT_EQ(back[i][name], came[i][name]) << "record " << i + 1 << ": " << name;
}

TEST(Export, CountsTheContactsWrittenWithoutADate) {
  Station s;
  data::LogFile& log = s.blank_contact();
  log.QSO_ID = 1;
  log.CALLSIGN = "LA1ABC";
  log.add();
  s.blank_contact();
  log.QSO_ID = 2;
  log.CALLSIGN = "LA2ABC";
  log.DATE = text::day_number({2026, 3, 1});
  log.add();
  ExportResult r = export_adif(s.files, {}, [](std::string_view) { return true; });
  EXPECT_EQ(r.exported, 2u);
  EXPECT_EQ(r.without_date, 1u);
}

// Another program's digital modes come back exactly; a DIG contact of the logbook's own has no
// exact mode, so it is written with the one --dig-mode names, else with none and counted.
TEST(Export, DigitalModesComeBackExactAndOwnDigTakesTheNamedMode) {
  Station s;
  const std::string file = fixture_file("digital_modes.adi");
  ASSERT_EQ(import_adif(s.files, file).error, "");
  data::LogFile& log = s.blank_contact();
  log.QSO_ID = 4;
  log.CALLSIGN = "LA1ABC";
  log.MODE = "DIG";
  log.add();
  struct Case {
    std::string dig_mode;
    const char* own_mode;
    size_t without_mode;
  };
  for (const Case& c : {Case{"", "", 1}, Case{"RTTY", "RTTY", 0}}) {
    std::string out;
    ExportOptions options;
    options.dig_mode = c.dig_mode;
    ExportResult r = export_adif(s.files, options, [&out](std::string_view b) {
      out += b;
      return true;
    });
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.without_mode, c.without_mode) << c.dig_mode;
    auto came = fields_by_name(file), back = fields_by_name(out);
    ASSERT_EQ(back.size(), 4u);
    for (size_t i = 0; i < came.size(); ++i)
      for (const char* name : {"MODE", "SUBMODE"})
        EXPECT_EQ(back[i][name], came[i][name]) << c.dig_mode << " record " << i + 1 << ": " << name;
    EXPECT_EQ(back[3]["MODE"], c.own_mode) << c.dig_mode;
    EXPECT_EQ(back[3]["APP_TALVEX_MODE"], "DIG");
  }
}

TEST(Export, WritesTheDateRangeInQsoNumberOrder) {
  Station s;
  testing::add_fixture_log(s);
  const int32_t first = text::day_number({2026, 3, 1});
  std::vector<std::string> calls;
  // Days are plain consecutive numbers, so first + 1 to first + 3 asks for 2 to 4 March 2026.
  testing::Parsed p = testing::parse_with(parse_adif, exported(s, Format::ADI, first + 1, first + 3));
  // parse_with joins the fields with '|', so the text before the first one is the first field
  // written. This relies on the export putting CALL first in each record.
  for (const std::string& rec : p.records) calls.push_back(rec.substr(0, rec.find('|')));
  EXPECT_EQ(calls, (std::vector<std::string>{"CALL=LA1ABC", "CALL=26XY9", "CALL=SV1ZZ"}));
  // With no last day given, the range runs from 6 March to the end of the log. Starting from 10
  // March, the next check finds no contact left and gets a file without records.
  EXPECT_EQ(testing::parse_with(parse_adif, exported(s, Format::ADX, first + 5)).records.size(), 2u);
  EXPECT_TRUE(testing::parse_with(parse_adif, exported(s, Format::ADX, first + 9)).records.empty());
}

const char* const kTwoContacts =
    "<EOH><CALL:6>LA1ABC<QSO_DATE:8>20260301<TIME_ON:6>120000<EOR>"
    "<CALL:6>SM5XYZ<QSO_DATE:8>20260301<TIME_ON:4>1300<EOR>";

TEST(Import, SkipsContactsAlreadyInTheLog) {
  Station s;
  // Into the empty log: the file's own repeat, in small letters within the same minute.
  ImportResult first = import_adif(s.files, std::string(kTwoContacts) + "<CALL:6>la1abc<QSO_DATE:8>20260301<TIME_ON:4>1200<EOR>");
  ASSERT_EQ(first.error, "");
  EXPECT_EQ(first.summary.imported, 2u);
  EXPECT_EQ(first.summary.duplicates, 1u);
  // The same callsign in small letters in the same minute, within the file and against the log.
  ImportResult r = import_adif(s.files, std::string(kTwoContacts) +
                                            "<CALL:6>la1abc<QSO_DATE:8>20260301<TIME_ON:6>120059<EOR>"
                                            "<CALL:6>LA1ABC<QSO_DATE:8>20260301<TIME_ON:4>1201<EOR>"
                                            "<CALL:6>LA1ABC<QSO_DATE:8>20260302<TIME_ON:4>1200<EOR>"
                                            "<CALL:6>LA1ABC<QSO_DATE:8>20260302<TIME_ON:4>1200<EOR>");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.summary.imported, 2u);
  EXPECT_EQ(r.summary.duplicates, 4u);
  EXPECT_EQ(s.files.LOG.count(), 4);
}

// A duplicate is the same callsign, date, start minute and band (from FREQ, else BAND): another
// channel of the band is the same contact, another band is not. With update, what a duplicate
// adds (a card received, its date, an online confirmation) goes into the contact in the log.
TEST(Import, DuplicatesNeedTheSameBandAndAnUpdateTakesWhatTheyAdd) {
  struct Case {
    bool update, dry_run;
    size_t imported, duplicates, updated;
    const char* rx_qsl;  // of the contact that was in the log
  };
  const std::string rx = std::to_string(text::day_number({2025, 7, 1}));
  const Case cases[] = {
      {false, false, 1, 3, 0, "0"},
      {true, false, 1, 1, 2, rx.c_str()},  // the 20 m contact is given its BAND too
      {true, true, 1, 2, 1, "0"},          // a dry run updates nothing; its own contacts are not in the log
  };
  for (const Case& c : cases) {
    Station s;
    ASSERT_EQ(import_adif(s.files, "<CALL:6>LA1ABC<QSO_DATE:8>20250601<TIME_ON:4>1000<FREQ:6>27.555<EOR>").error, "");
    ImportOptions options;
    options.update = c.update;
    options.dry_run = c.dry_run;
    ImportResult r = import_adif(s.files, fixture_file("duplicates.adi"), options);
    ASSERT_EQ(r.error, "");
    const std::string what = std::string(c.update ? "update" : "no update") + (c.dry_run ? ", dry run" : "");
    EXPECT_EQ(r.summary.imported, c.imported) << what;
    EXPECT_EQ(r.summary.duplicates, c.duplicates) << what;
    EXPECT_EQ(r.summary.updated, c.updated) << what;
    auto got = s.contacts();
    ASSERT_EQ(got.size(), c.dry_run ? 1u : 2u) << what;
    EXPECT_EQ(got[0]["RX_QSL"], c.rx_qsl) << what;
    s.files.LOG.QSO_ID = 1;
    s.files.LOG.read(s.files.LOG.QSOID_KY);
    EXPECT_EQ(text::clip(s.files.LOG.ADIF_FIELDS).find("<LOTW_QSL_RCVD:1>Y") != std::string_view::npos,
              c.update && !c.dry_run)
        << what;
    if (c.updated) {
      EXPECT_NE(summary_text(r.summary, c.dry_run).find("Skipped as duplicates: " + std::to_string(c.duplicates) +
                                                         "\nUpdated: " + std::to_string(c.updated) + "\n"),
                std::string::npos)
          << what;
    }
  }
}

// An update gives the contact in the log only what the duplicate adds: the country the operator
// chose stays, though the callsign's number gives another.
TEST(Import, AnUpdateKeepsWhatTheContactHeld) {
  Station s;
  testing::add_references(s);
  const std::string contact = "<CALL:7>26AT001<QSO_DATE:8>20260301<TIME_ON:4>1200<FREQ:6>27.555";
  ASSERT_EQ(import_adif(s.files, contact + "<COUNTRY:8>Sardegna<EOR>").error, "");
  ImportOptions options;
  options.update = true;
  ImportResult r = import_adif(s.files, contact + "<QSL_RCVD:1>Y<QSLRDATE:8>20260320<EOR>", options);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.summary.updated, 1u);
  auto got = s.contacts();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["COU_ID"], "4");
  EXPECT_EQ(got[0]["RX_QSL"], std::to_string(text::day_number({2026, 3, 20})));
}

TEST(Import, ListsRejectsWithRecordNumberAndReasonAndTakesTheRest) {
  Station s;
  s.blank_contact().QSO_ID = 41;
  s.files.LOG.CALLSIGN = "OLD1";
  s.files.LOG.add();
  ImportResult r = import_adif(s.files,
                               "<CALL:5>AB1CD<QSO_DATE:8>20260301<TIME_ON:4>1200<FREQ:7>145.500<EOR>"
                               "<CALL:5>AB1CD<QSO_DATE:8>20260301<TIME_ON:4>1200<FREQ:6>27.555<GRIDSQUARE:4>JO59<EOR>"
                               "<CALL:15>LA1ABC/P/MM/QRP<QSO_DATE:8>20260301<TIME_ON:4>1200<EOR>"
                               "<CALL:5>EF2GH<QSO_DATE:8>20260231<TIME_ON:4>1200<EOR>"
                               "<CALL:5>EF2GH<QSO_DATE:8>20260228<TIME_ON:4>9900<EOR>"
                               "<CALL:5>IJ3KL<QSO_DATE:8>20260228<TIME_ON:4>1200<GRIDSQUARE:4>JO60<EOR>"
                               "<CALL:5>MN4OP<QSO_DATE:8>2026");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.summary.imported, 2u);
  const Listed want = {{1, "FREQ 145.500 MHz is 100 MHz or more"},
                       {3, "callsign \"LA1ABC/P/MM/QRP\" is over 13 characters"},
                       {4, "QSO_DATE \"20260231\" is no date"},
                       {5, "TIME_ON \"9900\" is no time"},
                       {7, "the file ends inside the record"}};
  EXPECT_EQ(listed(r.summary.rejected), want);
  EXPECT_EQ(r.summary.dropped, (std::map<std::string, size_t>{{"GRIDSQUARE", 2}}));
  auto contacts = s.contacts();
  ASSERT_EQ(contacts.size(), 3u);
  EXPECT_EQ(contacts[1]["QSO_ID"], "42");  // after the highest number
  EXPECT_EQ(contacts[2]["QSO_ID"], "43");
  EXPECT_EQ(summary_text(r.summary, false),
            "Imported: 2\nSkipped as duplicates: 0\nRejected: 5\n"
            "  record 1: FREQ 145.500 MHz is 100 MHz or more\n"
            "  record 3: callsign \"LA1ABC/P/MM/QRP\" is over 13 characters\n"
            "  record 4: QSO_DATE \"20260231\" is no date\n"
            "  record 5: TIME_ON \"9900\" is no time\n"
            "  record 7: the file ends inside the record\n"
            "Fields dropped: GRIDSQUARE 2\n");
}

// What another program plainly meant is taken, with a warning for each record whose value was
// read otherwise than it stands: a FREQ in kHz, with a comma or its unit, one that is none (the
// contact kept without it), a last record without <EOR>. Bytes that are not UTF-8 are Windows-1252,
// and OPERATOR without STATION_CALLSIGN is the station's callsign.
TEST(Import, TakesWhatIsPlainlyMeantWithAWarning) {
  Station s;
  const std::string file = fixture_file("plainly_meant.adi");
  ImportResult r = import_adif(s.files, file);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.summary.imported, 5u);
  EXPECT_TRUE(r.summary.rejected.empty());
  const Listed want = {
      {1, "FREQ 27555 taken as kHz, 27.555 MHz"},
      {2, "FREQ \"27,555\" taken as 27.555 MHz"},
      {3, "FREQ \"27.555MHz\" taken as 27.555 MHz"},
      {4, "FREQ \"abcde\" is no frequency; the contact is kept without one"},
      {5, "the file ends after the record without <EOR>"}};
  EXPECT_EQ(listed(r.summary.warned), want);
  auto contacts = s.contacts();
  ASSERT_EQ(contacts.size(), 5u);
  for (size_t i : {0u, 1u, 2u, 4u}) EXPECT_EQ(contacts[i]["FREQUENCY"], "27555") << "record " << i + 1;
  EXPECT_EQ(contacts[3]["FREQUENCY"], "0");
  EXPECT_EQ(contacts[3]["OPERATOR"], "\u201cPep\u00e9\u201d \u20ac");
  EXPECT_EQ(contacts[3]["MYCALL"], "EA9ZZ");
  EXPECT_NE(summary_text(r.summary, false)
                .find("Rejected: 0\nTaken with a warning: 5\n  record 1: FREQ 27555 taken as kHz, 27.555 MHz\n"),
            std::string::npos)
      << summary_text(r.summary, false);
  // Written back as they came, the station's callsign as OPERATOR alone.
  auto back = fields_by_name(exported(s, Format::ADI));
  ASSERT_EQ(back.size(), 5u);
  EXPECT_EQ(back[0]["FREQ"], "27555");
  EXPECT_EQ(back[3]["OPERATOR"], "EA9ZZ");
  EXPECT_EQ(back[3].count("STATION_CALLSIGN"), 0u);
}

TEST(Import, DryRunCountsAllAndWritesNothing) {
  Station s;
  ImportOptions dry{true, false, {}};
  ImportResult r = import_adif(s.files, std::string(kTwoContacts) + kTwoContacts, dry);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.summary.imported, 2u);
  EXPECT_EQ(r.summary.duplicates, 2u);
  EXPECT_EQ(s.files.LOG.count(), 0);
  EXPECT_EQ(summary_text(r.summary, true).substr(0, 29), "Dry run: nothing was written.");
}

TEST(Import, ChangesNothingForAFileThatIsNoAdif) {
  Station s;
  // The last text is an ADX file whose first record is complete and whose second breaks at a wrong
  // closing tag. The good record must not be kept either: an import that ends in an error leaves
  // the log untouched.
  for (const char* data : {"", "Dear diary,\ntoday no QSOs.\n", "<?xml version=\"1.0\"?><log><qso/></log>",
                           "<?xml version=\"1.0\"?><ADX><RECORDS><RECORD><CALL>AB1C</CALL><QSO_DATE>20260301"
                           "</QSO_DATE><TIME_ON>1200</TIME_ON></RECORD><RECORD><CALL>x</NAME>"}) {
    ImportResult r = import_adif(s.files, data);
    EXPECT_NE(r.error, "") << data;
    EXPECT_EQ(s.files.LOG.count(), 0) << data;
  }
}

TEST(Import, FindsTheCountryAndTheEquipment) {
  Station s;
  testing::add_references(s);
  ImportResult r =
      import_adif(s.files,
                  "<CALL:7>26AT001<QSO_DATE:8>20260301<TIME_ON:4>1200<COUNTRY:6>Norway<EOR>"  // no such name: the number
                  "<CALL:5>AB1CD<QSO_DATE:8>20260301<TIME_ON:4>1200<COUNTRY:5>norge<EOR>"     // else the name
                  "<CALL:5>EF2GH<QSO_DATE:8>20260301<TIME_ON:4>1200<COUNTRY:7>Atlantis<EOR>"  // else none
                  "<CALL:5>IJ3KL<QSO_DATE:8>20260301<TIME_ON:4>1200<APP_TALVEX_EQUIPMENT:1>7<MY_RIG:5>Mobil<EOR>"
                  "<CALL:5>MN4OP<QSO_DATE:8>20260301<TIME_ON:4>1200<APP_TALVEX_EQUIPMENT:1>9<MY_RIG:5>Other<EOR>");
  ASSERT_EQ(r.error, "");
  std::vector<std::string> got;
  for (auto& c : s.contacts()) got.push_back(c["COU_ID"] + "/" + c["EQU_ID"]);
  EXPECT_EQ(got, (std::vector<std::string>{"2/0", "3/0", "0/0", "0/7", "0/0"}));
  EXPECT_EQ(r.summary.dropped, (std::map<std::string, size_t>{{"COUNTRY", 1}, {"MY_RIG", 1}}));
}

// A COUNTRY the station has wins over the callsign's number, and is counted where the number
// names another division; one of the number's division (Corse) agrees with it, and a name the
// station has no country of leaves the callsign's.
TEST(Import, ANamedCountryWinsOverTheCallsignsNumber) {
  Station s;
  s.country(1, "France", 14);
  s.country(2, "Spain", 30);
  s.country(3, "Corse", 14);
  s.country(4, "Fiji", 0);
  s.country(5, "United States", 3);
  ImportResult r = import_adif(s.files, fixture_file("countries.adi"));
  ASSERT_EQ(r.error, "");
  std::vector<std::string> got;
  for (auto& c : s.contacts()) got.push_back(c["COU_ID"]);
  EXPECT_EQ(got, (std::vector<std::string>{"2", "3", "1", "1", "4", "2"}));
  EXPECT_EQ(r.summary.country_against_callsign, 2u);
  EXPECT_TRUE(r.summary.dropped.empty());  // Atlantis: the callsign's country, the name kept as it came
  EXPECT_NE(summary_text(r.summary, false).find("\nCOUNTRY named against the callsign's number: 2\n"),
            std::string::npos);
}

TEST(Import, AFullDiskLeavesTheLogbookAsItWas) {
  // Declared before the station so that it is destroyed after it and outlives the station's open
  // files.
  files::testing::FaultVfs vfs;
  Station s;
  testing::add_fixture_log(s);
  std::string many;
  // The callsigns run from AB1000 to AB3999, so each is six characters long as its length tag
  // says, and none repeats another.
  for (int i = 0; i < 3000; ++i)
    many += "<CALL:6>AB" + std::to_string(1000 + i) + "<QSO_DATE:8>20260301<TIME_ON:4>1200<NOTES:60>" +
            std::string(60, 'n') + "<EOR>";
  vfs.reset();
  // Armed only once the fixture log is on disk, so the failing write falls within the import.
  vfs.arm(files::testing::FaultCall::WRITE, 1, SQLITE_FULL, true);
  ImportResult r = import_adif(s.files, many);
  vfs.disarm();
  // Shows that the fault really struck. Without this the checks below would not prove that a write
  // had failed.
  EXPECT_TRUE(vfs.fired());
  EXPECT_NE(r.error.find("DISK FULL"), std::string::npos) << r.error;
  EXPECT_EQ(s.files.LOG.count(), static_cast<int32_t>(std::size(testing::kFixture)));
  EXPECT_EQ(s.contacts().size(), std::size(testing::kFixture));
}

// Contacts enough that their changes outgrow SQLite's page cache, which then spills them into
// the file while later records are still being read and checked. The callsigns are spread over
// the key, so that the duplicate check of a log that holds them reads pages the cache lost.
std::string many_contacts(int n, std::string_view date = "20260301") {
  std::string many;
  for (int i = 0; i < n; ++i)
    many += "<CALL:6>AB" + std::to_string(10000 + (i * 7919) % 9000).substr(1) + "<QSO_DATE:8>" + std::string(date) +
            "<TIME_ON:4>1200<NOTES:900>" + std::string(900, 'n') + "<EOR>";
  return many;
}

// A station's files copied from another's (closed) and opened.
struct CopiedStation {
  explicit CopiedStation(const talvex::testing::TempStation& from) {
    for (const auto& e : std::filesystem::directory_iterator(from.dbdata()))
      std::filesystem::copy_file(e.path(), dir.dbdata() / e.path().filename());
    for (files::RecordFile* f : files.files_in_opening_order()) f->open();
  }
  talvex::testing::TempStation dir;
  data::DataFiles files{dir.root()};
};

// A disk that fills at a write of the import, once or for good: either the import is done and
// every contact is there, or it says why not and the log is exactly as it was. SQLite ends the
// transaction by itself when a spill of the cache fails, so a failure can come from a read (the
// duplicate check) as well as from an add or the commit; the first writes are the spills.
TEST(Import, ADiskThatFillsAtAnyWriteCommitsAllOrNothing) {
  files::testing::FaultVfs vfs;
  const int32_t before = 3000, added = 3000;
  Station base;
  ASSERT_EQ(import_adif(base.files, many_contacts(before)).error, "");
  base.close();
  // The same callsigns on the next day: each is checked against the contacts of the log.
  const std::string more = many_contacts(added, "20260302");
  int writes = 0;
  {
    CopiedStation clean(base.dir);
    vfs.reset();
    ASSERT_EQ(import_adif(clean.files, more).error, "");
    writes = vfs.calls(files::testing::FaultCall::WRITE);
  }
  std::vector<int> nths{writes / 2, writes};
  for (int nth = 1; nth <= 10; ++nth) nths.push_back(nth);
  for (bool persistent : {false, true}) {
    for (int nth : nths) {
      SCOPED_TRACE((persistent ? "stays full, write " : "full once, write ") + std::to_string(nth));
      CopiedStation s(base.dir);
      vfs.reset();
      vfs.arm(files::testing::FaultCall::WRITE, nth, SQLITE_FULL, persistent);
      ImportResult r = import_adif(s.files, more);
      vfs.disarm();
      EXPECT_TRUE(vfs.fired());
      if (r.error.empty()) {
        EXPECT_EQ(s.files.LOG.count(), before + added);
      } else {
        EXPECT_NE(r.error.find("DISK FULL"), std::string::npos) << r.error;
        EXPECT_EQ(s.files.LOG.count(), before);
      }
      ASSERT_EQ(s.files.LOG.error_code(), 0) << s.files.LOG.error_text();
    }
  }
}

// Millions of bad records or of made-up field names would grow the summary with the file: it
// lists the first rejects and names so many fields, and counts the rest.
TEST(Import, TheSummaryOfAHostileFileStaysBounded) {
  Station s;
  std::string data;
  for (size_t i = 0; i < kListedRejects + 500; ++i) data += "<QSO_DATE:8>20260301<EOR>";  // no callsign
  for (size_t i = 0; i < kNamedFields + 100; ++i)
    data += "<CALL:6>AB" + std::to_string(1000 + i) + "<QSO_DATE:8>20260301<TIME_ON:4>1200<X_" + std::to_string(i) +
            ":1>x<EOR>";
  ImportResult r = import_adif(s.files, data);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.summary.rejected.size(), kListedRejects);
  EXPECT_EQ(r.summary.more_rejected, 500u);
  EXPECT_EQ(r.summary.dropped.size(), kNamedFields + 1);
  EXPECT_EQ(r.summary.dropped.at(kOtherFields), 100u);
  // Grouped by reason; every record (as far as they are kept) with verbose.
  std::string text = summary_text(r.summary, false);
  EXPECT_NE(text.find("Rejected: 1500\n  no callsign (CALL): 1500 records (1, 2, 3, 4, 5, ...)\n"
                      "  (each record on a line of its own: --verbose)\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("  record "), std::string::npos);
  std::string verbose = summary_text(r.summary, false, true);
  EXPECT_NE(verbose.find("Rejected: 1500\n  record 1: no callsign (CALL)\n"), std::string::npos);
  EXPECT_NE(verbose.find("  record 1000: no callsign (CALL)\n  and 500 more records\n"), std::string::npos);
}

// Past kListedSingly rejects the summary groups them by reason, the value left out; the contacts
// given only a BAND and those far outside 11 m are counted.
TEST(Import, TheSummaryGroupsManyRejectsAndCountsBandsAndFarFrequencies) {
  Station s;
  std::string data;
  const std::string when = "<QSO_DATE:8>20260301<TIME_ON:4>1200";
  for (int i = 0; i < 20; ++i) data += "<CALL:15>LA1ABC/P/MM/Q" + std::to_string(10 + i) + when + "<EOR>";
  data += "<CALL:5>AB1CD" + when + "<FREQ:7>145.500<EOR>";
  data += "<CALL:5>AB1CE" + when + "<BAND:3>11m<EOR>";
  data += "<CALL:5>AB1CF" + when + "<FREQ:5>7.100<EOR>";
  data += "<CALL:5>AB1CG" + when + "<FREQ:6>27.555<EOR>";
  ImportResult r = import_adif(s.files, data);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(summary_text(r.summary, false),
            "Imported: 3\nSkipped as duplicates: 0\nRejected: 21\n"
            "  FREQ … MHz is 100 MHz or more: 1 record (21)\n"
            "  callsign \"…\" is over 13 characters: 20 records (1, 2, 3, 4, 5, ...)\n"
            "  (each record on a line of its own: --verbose)\n"
            "With a BAND and no FREQ (the band kept): 1\n"
            "Far outside 11 m (below 25 MHz or from 30 MHz): 1\n");
}

TEST(Import, ADryRunWritesNothingAtAll) {
  files::testing::FaultVfs vfs;
  Station s;
  testing::add_fixture_log(s);
  vfs.reset();
  ImportResult r = import_adif(s.files, many_contacts(3000), ImportOptions{true, false, {}});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.summary.imported, 3000u);
  EXPECT_EQ(vfs.calls(files::testing::FaultCall::WRITE), 0);
  EXPECT_EQ(s.files.LOG.count(), static_cast<int32_t>(std::size(testing::kFixture)));
}

}  // namespace
}  // namespace talvex::exchange
