// The commands as an operator runs them: arguments and exit statuses, standard input and
// output, files created, the running program's files refused, and a kill during an import.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "tests/exchange/fixture_log.h"
#include "tests/exchange/talvex_command.h"
#include "tests/support/files_fixture.h"
#include "tests/support/pty.h"

namespace talvex::exchange {
namespace {

using testing::CommandRun;
using testing::TalvexCommand;

// Runs the talvex command as a child process against a temporary station and compares exit status,
// standard output and standard error with the expected text. Each test makes its own station and
// TalvexCommand, so no state passes between tests, but inside a test the runs build on each other:
// a later run meets the logbook an earlier one left. Status 0 means done, 1 refused or failed, 2 a
// usage error, and -1 is what finish() gives for a killed run. This one contact serves as the
// known content that later counts start from.
const std::string kContact = "<CALL:6>LA1ABC<QSO_DATE:8>20260301<TIME_ON:4>1200<FREQ:6>27.555<EOR>\n";

// The logbook's contacts and whether its file passes SQLite's integrity check, read by a plain
// connection once no program holds it.
struct LogState {
  std::string count, integrity;
};
// Both values come back as text, so callers compare with "1" and "ok". Call it only after the
// command has ended and any DataFiles in this process is gone.
LogState log_state(const talvex::testing::TempStation& station) {
  files::testing::RawDb db(station.file("LOGBOOK"));
  return {db.value("SELECT COUNT(*) FROM LOGBOOK"), db.value("PRAGMA integrity_check")};
}

TEST(Commands, RefuseUsageErrorsWithStatus2) {
  talvex::testing::TempStation station;
  TalvexCommand talvex(station.root());
  // Each row breaks one rule: a missing or second file name, an option without its value, a date
  // with dashes, a day that does not exist (2026/02/30), a range whose start is after its end, a
  // repeated option, or an option that belongs to the other command. A new option needs a row for
  // each of these that applies to it.
  const std::vector<std::vector<std::string>> cases = {
      {"export-adif"},
      {"import-adif"},
      {"export-adif", "a.adi", "b.adi"},
      {"export-adif", "a.adi", "--from"},
      {"export-adif", "a.adi", "--from", "2026-01-01"},
      {"export-adif", "a.adi", "--to", "2026/02/30"},
      {"export-adif", "a.adi", "--from", "2026/03/01", "--to", "2026/02/01"},
      {"export-adif", "a.adi", "--dry-run"},
      {"export-adif", "a.adi", "--dig-mode"},
      {"export-adif", "a.adi", "--dig-mode", "SSB"},
      {"export-adif", "a.adi", "--dig-mode", "rtty", "--dig-mode", "FT8"},
      {"import-adif", "a.adi", "--dig-mode", "RTTY"},
      {"export-adif", "a.adi", "--update"},
      {"import-adif", "a.adi", "--from", "2026/01/01"},
      {"import-adif", "--verbose=all", "a.adi"},
      {"export-adif", "a.adi", "--verbose"},
      {"export-adif", "a.adi", "--server"},
      {"import-adif", "a.adi", "--server", "host=a", "--server", "host=b"},
  };
  for (const auto& args : cases) {
    CommandRun r = talvex.run(args);
    EXPECT_EQ(r.status, 2) << args.back();
    EXPECT_NE(r.err.find("Usage: talvex [--help | --version]\n       talvex export-adif FILE"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
  }
  // The check stands after the whole loop, so it covers all the rows at once: arguments must be
  // judged before the station's files are opened or created.
  EXPECT_TRUE(std::filesystem::is_empty(station.dbdata()));  // no file created for a usage error
  CommandRun help = talvex.run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* line : {"talvex import-adif FILE [--dry-run] [--update] [--verbose]", "--verbose lists", "[--dig-mode MODE]", "--update gives", "  export-adif FILE", "--dig-mode names",
                           "Exit status: 0 done"})
    EXPECT_NE(help.out.find(line), std::string::npos) << line;
}

TEST(Commands, ImportFromStandardInputAndExportToStandardOutput) {
  talvex::testing::TempStation station;
  TalvexCommand talvex(station.root());
  // The same record twice in one input: the second is a duplicate of the first, so duplicates are
  // also found among contacts added earlier in the same run, giving 1 imported and 1 skipped.
  CommandRun in = talvex.run({"import-adif", "-"}, kContact + kContact);
  EXPECT_EQ(in.status, 0) << in.err;
  EXPECT_EQ(in.out, "Imported: 1\nSkipped as duplicates: 1\nRejected: 0\n");
  EXPECT_EQ(in.err, "");
  // The station had no files: the command made all eight, as start-up does.
  for (const char* name : {"VERSION", "SYSTEM", "LOGBOOK", "COUNTRY", "IOTA", "FREQUENC", "EQUIPMNT", "MYCALL"})
    EXPECT_TRUE(std::filesystem::exists(station.file(name))) << name;

  CommandRun out = talvex.run({"export-adif", "-"});
  EXPECT_EQ(out.status, 0) << out.err;
  // The time as it came, four digits: the logbook still holds the minute it gave.
  EXPECT_NE(out.out.find("<CALL:6>LA1ABC <QSO_DATE:8>20260301 <TIME_ON:4>1200 <FREQ:6>27.555 "), std::string::npos)
      << out.out;
  EXPECT_EQ(out.err, "");

  // The same day at both ends still exports the contact of that day, so both limits are inclusive.
  // The extension chooses the XML form in capitals too, and the relative name lands in the
  // station's root.
  CommandRun adx = talvex.run({"export-adif", "log.ADX", "--from", "2026/03/01", "--to", "2026/03/01"});
  EXPECT_EQ(adx.status, 0) << adx.err;
  EXPECT_EQ(adx.out, "Exported 1 contacts to log.ADX.\n");
  std::string file = talvex::testing::read_bytes((station.root() / "log.ADX").string());
  EXPECT_NE(file.find("<CALL>LA1ABC</CALL>"), std::string::npos) << file;

  // Reading back the command's own ADX file must find the contact already logged, which shows that
  // the export keeps the fields duplicates are matched on.
  CommandRun dry = talvex.run({"import-adif", "--dry-run", "log.ADX"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, "Dry run: nothing was written.\nImported: 0\nSkipped as duplicates: 1\nRejected: 0\n");

  // The card received later: the duplicate gives its date to the contact in the log.
  CommandRun update = talvex.run(
      {"import-adif", "--update", "-"},
      "<CALL:6>LA1ABC<QSO_DATE:8>20260301<TIME_ON:4>1200<FREQ:6>27.555<QSL_RCVD:1>Y<QSLRDATE:8>20260320<EOR>\n");
  EXPECT_EQ(update.status, 0) << update.err;
  // A duplicate that changes the contact moves from the skipped count to Updated, a line printed
  // here but absent from the imports without --update.
  EXPECT_EQ(update.out, "Imported: 0\nSkipped as duplicates: 0\nUpdated: 1\nRejected: 0\n");
  CommandRun again = talvex.run({"export-adif", "-"});
  EXPECT_NE(again.out.find("<QSL_RCVD:1>Y <QSLRDATE:8>20260320 "), std::string::npos) << again.out;
}

TEST(Commands, SayInOneLineWhyNothingWasDone) {
  talvex::testing::TempStation station;
  TalvexCommand talvex(station.root());
  std::ofstream(station.root() / "notes.txt") << "not a log\n";
  struct Case {
    std::vector<std::string> args;
    std::string input, err;
  };
  // Messages are compared whole: a file is named as the operator typed it, while "-" becomes
  // "standard input". Empty input is refused as not ADIF instead of passing as an import of 0
  // contacts.
  const Case cases[] = {
      {{"import-adif", "missing.adi"}, "", "talvex: missing.adi: No such file or directory\n"},
      {{"import-adif", "notes.txt"}, "", "talvex: notes.txt: not an ADIF file; nothing was changed\n"},
      {{"import-adif", "-"}, "", "talvex: standard input: not an ADIF file; nothing was changed\n"},
      {{"export-adif", "no/such/dir/log.adi"}, "", "talvex: no/such/dir/log.adi: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    CommandRun r = talvex.run(c.args, c.input);
    EXPECT_EQ(r.status, 1) << c.args[1];
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  // Kept for last, because no later run on this station could open its files.
  std::filesystem::remove_all(station.dbdata());
  CommandRun no_dbdata = talvex.run({"import-adif", "-"}, kContact);
  EXPECT_EQ(no_dbdata.status, 1);
  EXPECT_EQ(no_dbdata.err, "talvex: cannot open ./DBDATA/VERSION.DAT: PATH NOT FOUND; nothing was changed\n");
}

TEST(Commands, ChangeNothingWhileTheProgramHoldsTheFiles) {
  talvex::testing::TempStation station;
  TalvexCommand talvex(station.root());
  // This run creates the files opened below and leaves the single contact that the final count
  // expects.
  ASSERT_EQ(talvex.run({"import-adif", "-"}, kContact).status, 0);
  {
    data::DataFiles running(station.root());  // the screen program's hold on its files
    for (files::RecordFile* f : running.files_in_opening_order()) f->open();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"import-adif", "-"}, std::vector<std::string>{"export-adif", "out.adi"}}) {
      // The contact is valid and not yet logged, so an import that slipped through would raise the
      // final count to 2.
      CommandRun r = talvex.run(args, "<CALL:5>AB1CD<QSO_DATE:8>20260302<TIME_ON:4>1200<EOR>");
      EXPECT_EQ(r.status, 1) << args[0];
      EXPECT_NE(r.err.find("talvex: TALVEX is running (its data files are in use); nothing was"), std::string::npos)
          << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(station.root() / "out.adi"));
  }
  // Read after the block above has closed, when the hold on the files is gone.
  EXPECT_EQ(log_state(station).count, "1");
}

// Call signs run from AB10000 upwards and all differ, so none is skipped as a duplicate. The
// lengths in the tags are fixed: CALL:7 holds while i is below 90000, and NAME:20 is 16 letters
// and blanks plus four digits, which i % 9000 keeps between 1000 and 9999.
std::string many_contacts(int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += "<CALL:7>AB" + std::to_string(10000 + i) + "<QSO_DATE:8>20260302<TIME_ON:4>1200<NAME:20>Operator number " +
           std::to_string(1000 + i % 9000) + "<EOR>\n";
  return out;
}

TEST(Commands, CountTheWorkOnATerminalOnlyAndWhenItIsLarge) {
  talvex::testing::TempStation station;
  TalvexCommand talvex(station.root());
  talvex::testing::Pty pty;
  const std::string big = many_contacts(6000);
  EXPECT_EQ(talvex.finish(talvex.start({"import-adif", "-"}, kContact, pty.slave())).status, 0);
  EXPECT_EQ(pty.output(), "");  // one contact: no count
  CommandRun in = talvex.finish(talvex.start({"import-adif", "-"}, big, pty.slave()));
  EXPECT_EQ(in.status, 0);
  EXPECT_EQ(in.out, "Imported: 6000\nSkipped as duplicates: 0\nRejected: 0\n");
  // Each count starts with \r to overwrite the one before it, and the closing newline reaches the
  // reader as \r\n because the terminal converts it.
  EXPECT_EQ(pty.output(), "\rtalvex: 5000 records read\rtalvex: 6000 records read\r\n");
  EXPECT_EQ(talvex.finish(talvex.start({"export-adif", "out.adi"}, "", pty.slave())).status, 0);
  // The log holds 6001 contacts by now, one from the first run and 6000 from the second, yet the
  // last count shown is 6000: the counts are round steps, not the total. The import's text is not
  // repeated, since output() gives only what came since the previous call.
  EXPECT_EQ(pty.output(), "\rtalvex: 5000 contacts written\rtalvex: 6000 contacts written\r\n");
  CommandRun to_file = talvex.run({"export-adif", "out.adi"});  // standard error not a terminal
  EXPECT_EQ(to_file.err, "");
}

TEST(Commands, AKillDuringALargeImportLeavesTheLogbookAsItWas) {
  talvex::testing::TempStation station;
  TalvexCommand talvex(station.root());
  ASSERT_EQ(talvex.run({"import-adif", "-"}, kContact).status, 0);
  const std::string big = many_contacts(40000);
  // Killed once the import has written part of its transaction to the WAL.
  pid_t pid = talvex.start({"import-adif", "-"}, big);
  const std::filesystem::path wal = station.file("LOGBOOK").string() + "-wal";
  std::error_code ec;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::filesystem::file_size(wal, ec) < (1u << 20) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  ASSERT_GE(std::filesystem::file_size(wal, ec), 1u << 20) << "the import wrote no WAL before the deadline";
  kill(pid, SIGKILL);
  CommandRun r = talvex.finish(pid);
  // A run that finished by itself would have committed its contacts, and the checks below would
  // then say nothing about a kill.
  ASSERT_EQ(r.status, -1) << "the import ended before it was killed";
  LogState after = log_state(station);
  EXPECT_EQ(after.integrity, "ok");
  // The 1 is the contact committed by the first run; none of the 40000 may remain.
  EXPECT_EQ(after.count, "1");
  // And the program opens the files again and takes the import whole.
  CommandRun again = talvex.run({"import-adif", "-"}, big);
  EXPECT_EQ(again.status, 0) << again.err;
  // 1 + 40000. Contacts left by the killed run would be skipped as duplicates and give this same
  // total, so the earlier count of 1 is what shows that none stayed.
  EXPECT_EQ(log_state(station).count, "40001");
}

}  // namespace
}  // namespace talvex::exchange
