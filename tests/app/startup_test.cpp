// Start-up on real files: a fresh station, damaged keys, and every way the opening stops.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "app/shell.h"
#include "runtime/files/error.h"
#include "runtime/text/strings.h"
#include "tests/app/fixture.h"
#include "tests/support/fault_vfs.h"
#include "tests/support/files_fixture.h"

namespace talvex::testing {
namespace {

// Runs the whole program on a temporary station with scripted keys and checks what start-up showed
// and left on disk. Each test prepares its files and queues its screen checks and keys first,
// since run_program returns only when TALVEX ends. The recorded screens are then reduced to the
// texts of row 24 and compared with the list built from this order. The stopping cases share one
// routine, which needs the dialog's exact text and the name of the file next in line, and that
// file must not exist afterwards.
const char* const kOrder[] = {"VERSION", "SYSTEM", "LOGBOOK", "COUNTRY", "IOTA", "FREQUENC", "EQUIPMNT", "MYCALL"};

// Row 24 is compared over the 78 columns from column 2, so the expected text is padded to the same
// width.
std::string progress(const std::string& file) {
  return text::centre("OPENING DBFILE: ./DBDATA/" + file + ".DAT", 78);
}

// The texts row 24 showed, in order, without repeats.
std::vector<std::string> progress_lines(const RecordingBackend& script) {
  std::vector<std::string> lines;
  for (const auto& s : script.presented) {
    std::string line = shown(s, 24, 2, 78);
    // Only neighbours are compared: a text that comes back after a different one is listed again,
    // so a file opened twice would show up.
    if (text::trim(line).empty() || (!lines.empty() && lines.back() == line)) continue;
    lines.push_back(line);
  }
  return lines;
}

// Both stop-dialog lines as one text.
std::string stop_message(const console::ScreenImage& s) {
  // The rows are joined with nothing between them because the message runs over the edge: "Cannot
  // Open " (12), a path of 64 and " - Error: " (10) make 86 characters, more than the 76 of one
  // row.
  return std::string(text::clip(shown(s, 10, 3, 76) + shown(s, 11, 3, 76)));
}

// A file that does not exist gives "", the same as an empty one, so callers can compare before and
// after without asking whether it is there.
std::string file_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// exec returns the error text, so "" means the statement worked. A failure is recorded but does
// not end the test.
void sql(const std::filesystem::path& file, const char* statement) {
  EXPECT_EQ(files::testing::RawDb(file, true).exec(statement), "");
}

// With a shared log the files on the server are named by it, the station's own by their path.
TEST_F(ShellTest, StartUpNamesTheSharedFilesByTheirServer) {
  p.shared_log = "db.example/talvex";
  script.expect_text(3, 33, "TALVEX MAIN MENU").key(keys::kEsc);
  console::run_program(con, [&] { TALVEX(p); });
  EXPECT_TRUE(script.done()) << script.remaining();
  // VERSION and SYSTEM stay on the station even with a shared log, so they keep their ./DBDATA/
  // path; the other six carry the server's name.
  std::vector<std::string> want = {progress("VERSION"), progress("SYSTEM")};
  for (const char* name : kOrder)
    if (std::string(name) != "VERSION" && std::string(name) != "SYSTEM")
      want.push_back(text::centre("OPENING DBFILE: " + std::string(name) + " on db.example/talvex", 78));
  EXPECT_EQ(progress_lines(script), want);
}

TEST_F(ShellTest, FreshStationCreatesAllEightFilesInOrderAndReachesTheMainMenu) {
  script.expect_text(3, 33, "TALVEX MAIN MENU").expect_text(12, 23, std::string(13, ' ')).key(keys::kEsc);
  console::run_program(con, [&] { TALVEX(p); });
  EXPECT_TRUE(script.done()) << script.remaining();

  std::vector<std::string> want;
  for (const char* name : kOrder) {
    want.push_back(progress(name));
    EXPECT_TRUE(std::filesystem::is_regular_file(station.file(name))) << name;
  }
  EXPECT_EQ(progress_lines(script), want);
  // progress() relies on text::centre itself, so one line is spelt out by hand: the text has 33
  // characters, which leaves 45 blanks, 23 on the left and 22 on the right.
  EXPECT_EQ(progress("IOTA"), std::string(23, ' ') + "OPENING DBFILE: ./DBDATA/IOTA.DAT" + std::string(22, ' '));

  // The banner, tagline and waiting line must already be on the very first screen presented,
  // before the menu replaces them.
  const console::ScreenImage& first = script.presented.front();
  const std::string tagline = "A radio log program especially designed for the 11 meter band.";
  const std::string wait = "Wait, opening database files...";
  EXPECT_EQ(shown(first, 15, 10, static_cast<int>(tagline.size())), tagline);
  EXPECT_EQ(shown(first, 22, 26, static_cast<int>(wait.size())), wait);
  EXPECT_NE(shown(first, 4, 1, 80).find("░"), std::string::npos);  // the banner's light shade
  EXPECT_EQ(first.at(24, 40).attr, 0x07);
  EXPECT_FALSE(first.cursor_visible);
}

TEST_F(ShellTest, DamagedKeysShowTheRebuildLineAndOpeningGoesOn) {
  // The files must exist and be closed again before an index can be taken out of one of them;
  // everything else about them stays sound.
  open_files();
  close_files();
  sql(station.file("LOGBOOK"), "DROP INDEX CALLSIGN_KY");
  script.key(keys::kEsc);
  console::run_program(con, [&] { TALVEX(p); });
  EXPECT_TRUE(script.done()) << script.remaining();

  std::string rebuild = text::centre("REBUILDING KEY FILES FOR ./DBDATA/LOGBOOK.DAT", 78);
  std::vector<std::string> lines = progress_lines(script);
  // The indexes below go up to 4: VERSION, SYSTEM, LOGBOOK, the rebuild line, COUNTRY. With fewer
  // lines the test has to end here.
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[2], progress("LOGBOOK"));
  EXPECT_EQ(lines[3], rebuild);
  EXPECT_EQ(lines[4], progress("COUNTRY"));
  for (const auto& s : script.presented) {
    std::string line = shown(s, 24, 2, 78);
    // The rebuild line is shown with foreground and background exchanged (0x70), and the next
    // file's line must be back to 0x07, so the highlight may not leak into it.
    if (line == rebuild || line == progress("COUNTRY")) {
      EXPECT_EQ(s.at(24, 2).attr, line == rebuild ? 0x70 : 0x07);
    }
  }
  // Opening LOGBOOK again outside start-up proves that the rebuilt key was stored in the file and
  // not just reported.
  close_files();
  p.LOG.open();
  EXPECT_EQ(p.LOG.error_code(), 0) << p.LOG.error_text();
}

class StartupStop : public ShellTest {
 protected:
  // Start-up stops in the stop dialog with message, shown again after Enter, until Esc; no file
  // is created after the failing one, and the country file is left as it was.
  void expect_stop(const std::string& message, const char* first_unopened) {
    // Read through a link if COUNTRY is one, so a write to the linked file is noticed too. If
    // COUNTRY does not exist, "" before and after shows that none was filled in.
    std::string before = file_bytes(station.file("COUNTRY"));
    // The check is queued now and runs inside run_program, so message must live until then; it
    // does, as both belong to this call.
    auto expect_message = [&] {
      script.check("stop message", [&](const console::ScreenImage& s) { return stop_message(s) == message; });
    };
    expect_message();
    script.key(keys::kEnter);
    expect_message();
    script.key(keys::kEsc);
    console::run_program(con, [&] { TALVEX(p); });
    EXPECT_TRUE(script.done()) << script.remaining() << "\n" << console::dump_screen(script.screen());
    EXPECT_FALSE(std::filesystem::exists(station.file(first_unopened)));
    EXPECT_EQ(file_bytes(station.file("COUNTRY")), before);
  }
};

struct StopCase {
  const char* name;
  std::function<void(const TempStation&)> prepare;
  std::string message;  // up to the error text
  int error;
  const char* first_unopened;
};

class StartupStops : public StartupStop, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StartupStops, StopDialogRepeatsTheExactMessageUntilEsc) {
  const StopCase& c = GetParam();
  // The damage comes first, because expect_stop takes the country file's bytes as its starting
  // point.
  c.prepare(station);
  expect_stop(c.message + std::string(files::error_text_of(c.error)), c.first_unopened);
}

// The dialog pads the path to 64 columns: ./DBDATA/VERSION.DAT has 20 characters and gets 44
// blanks, as the NoDbdata case writes out.
std::string path64(const char* file) { return text::fit(std::string("./DBDATA/") + file + ".DAT", 64); }

// The country file with records, cut to half its size.
void country_cut_short(const TempStation& s) {
  data::DataFiles made(s.root());
  made.COU.create();
  for (int i = 1; i <= 30; ++i) {
    made.COU.clear();
    made.COU.ID = static_cast<int16_t>(i);
    // The letter changes with i: 1 gives B, 25 gives Z, 26 wraps to A and 30 gives E.
    made.COU.COUNTRY = std::string(30, 'A' + i % 26);
    made.COU.add();
  }
  made.COU.close();
  // The front half keeps SQLite's file header, so the file is still recognised and reported as
  // damaged, not as foreign.
  std::filesystem::resize_file(s.file("COUNTRY"), std::filesystem::file_size(s.file("COUNTRY")) / 2);
}

// A creation that fails (the disk full at its first write) stops at the file being created.
TEST_F(StartupStop, ACreationThatFailsStopsThere) {
  // The VFS is local to the test body while the fixture's files outlive it, which is why they are
  // closed by hand at the end.
  files::testing::FaultVfs vfs;
  vfs.arm(files::testing::FaultCall::WRITE, 1, SQLITE_FULL, true);
  expect_stop("Cannot Create " + path64("VERSION") + " - Error: DISK FULL", "SYSTEM");
  close_files();  // before the VFS goes
}

// In each case the last name is the one after the failing file in kOrder: VERSION gives SYSTEM,
// LOGBOOK gives COUNTRY, COUNTRY gives IOTA.
INSTANTIATE_TEST_SUITE_P(
    Startup, StartupStops,
    ::testing::Values(
        StopCase{"NoDbdata", [](const TempStation& s) { std::filesystem::remove(s.dbdata()); },
                 "Cannot Open ./DBDATA/VERSION.DAT" + std::string(44, ' ') + " - Error: ", files::PATH_NOT_FOUND,
                 "SYSTEM"},
        StopCase{"LogbookLinkedToNothing",
                 [](const TempStation& s) {
                   // The target's folder does not exist either, so the file cannot be created
                   // through the link.
                   std::filesystem::create_symlink(s.root() / "nowhere" / "LOGBOOK.DAT", s.file("LOGBOOK"));
                 },
                 "Cannot Open " + path64("LOGBOOK") + " - Error: ", files::LINKED_FILE_MISSING, "COUNTRY"},
        StopCase{"CountryLinkedToAnEmptyFile",  // the empty file elsewhere stays empty
                 [](const TempStation& s) {
                   std::ofstream(s.root() / "EMPTY.DAT").flush();
                   std::filesystem::create_symlink(s.root() / "EMPTY.DAT", s.file("COUNTRY"));
                 },
                 "Cannot Open " + path64("COUNTRY") + " - Error: ", files::LINKED_FILE_EMPTY, "IOTA"},
        StopCase{"CountryCutShort", country_cut_short, "Cannot Open " + path64("COUNTRY") + " - Error: ",
                 files::FILE_DAMAGED, "IOTA"},
        StopCase{"CountryWithAFifoAsItsWal",
                 [](const TempStation& s) {
                   data::DataFiles made(s.root());
                   made.COU.create();
                   made.COU.close();
                   // SQLite keeps its write-ahead log under the database's name plus -wal. The
                   // file is closed before this, as mkfifo fails on a name already taken.
                   ASSERT_EQ(::mkfifo((s.file("COUNTRY").string() + "-wal").c_str(), 0644), 0);
                 },
                 "Cannot Open " + path64("COUNTRY") + " - Error: ", files::FOREIGN_SIDE_FILE, "IOTA"},
        StopCase{"LogbookWithoutItsMemo",
                 [](const TempStation& s) {
                   data::DataFiles made(s.root());
                   made.LOG.create();
                   made.LOG.close();
                   // Only the memo column goes; the table and its other fields stay, so the error
                   // must be about the memo alone.
                   sql(s.file("LOGBOOK"), "ALTER TABLE LOGBOOK DROP COLUMN MEMO");
                 },
                 "Cannot Open Memo File for " + path64("LOGBOOK"), files::NO_MEMO_FILE, "COUNTRY"},
        StopCase{"ForeignTextFile",
                 [](const TempStation& s) { std::ofstream(s.file("COUNTRY")) << "not a logbook\n"; },
                 "Cannot Open " + path64("COUNTRY") + " - Error: ", files::NOT_A_DATA_FILE, "IOTA"},
        StopCase{"ForeignDatabase",
                 [](const TempStation& s) { sql(s.file("COUNTRY"), "CREATE TABLE COUNTRY(NAME TEXT)"); },
                 "Cannot Open " + path64("COUNTRY") + " - Error: ", files::NOT_A_DATA_FILE, "IOTA"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talvex::testing
