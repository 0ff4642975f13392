// The backup of a station whose log is shared, with the built program and the tests' cluster:
// `talvex backup --server` makes the shared log a backup in the local form, which restores into a
// fresh station with the same log and, pushed from there into an empty database, gives the shared
// log back, record numbers and all; a server that cannot be reached, or that refuses a table
// part-way, leaves no backup and nothing half made; while the program runs on the shared log,
// `talvex backup` (the server in TALVEX.CFG) gets the station's own files from it; and the end of
// a run on a shared log makes no backup and says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/backup/backup.h"
#include "runtime/text/strings.h"
#include "tests/support/command.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/program_in_tmux.h"
#include "tests/support/shared_log_station.h"

namespace talvex::testing {
namespace {

namespace fs = std::filesystem;

// The contacts of the station's log (export-adif to standard output, the header left out, which
// holds the time of the export), from server when one is given.
std::string contacts_of(const TempStation& station, const std::string& server = {}) {
  std::vector<std::string> args = {"export-adif", "-"};
  if (!server.empty()) args.insert(args.end(), {"--server", server});
  CommandResult r = talvex_at(station, args);
  EXPECT_EQ(r.status, 0) << r.err;
  size_t at = r.out.find("<EOH>");
  return at == std::string::npos ? r.out : r.out.substr(at);
}

// Each shared table's records, by number: "RECNO:first text field" for LOGBOOK, the numbers for
// the others.
std::string numbers_in(const std::string& conninfo) {
  std::string all = PgCluster::value(conninfo, "SELECT string_agg(\"RECNO\" || ':' || \"CALLSIGN\", ' ' ORDER BY "
                                               "\"RECNO\") FROM \"LOGBOOK\"");
  for (const char* table : {"COUNTRY", "IOTA", "FREQUENC", "EQUIPMNT", "MYCALL"})
    all += std::string(" | ") + table + " " +
           PgCluster::value(conninfo, std::string("SELECT coalesce(string_agg(\"RECNO\"::text, ',' ORDER BY \"RECNO\"), "
                                                  "'') FROM \"") + table + "\"");
  return all;
}

// What dir holds, by name.
std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

// A station with contacts 1, 3 and 4 (2 removed: a gap in the record numbers; 3 with a memo)
// made the shared log of a fresh database; Base: the test's fixture.
template <class Base>
class OnSharedLog : public Base {
 protected:
  void SetUp() override {
    cluster = PgCluster::shared();
    if (!cluster) GTEST_SKIP() << PgCluster::why();
    server = cluster->fresh_database();
    seed_station(this->station);
    {
      data::DataFiles f(this->station.root());
      for (files::RecordFile* file : f.files_in_opening_order()) file->open();
      add_contact(f, 1, "SM5ABC");
      add_contact(f, 2, "DL1XYZ");
      add_contact(f, 3, "OH2BBB");
      add_contact(f, 4, "PA3CCC");
      f.LOG.read(2);
      f.LOG.remove();
      f.LOG.read(3);
      f.LOG.MEMO = "Worked portable";
      f.LOG.put();
      ASSERT_EQ(f.LOG.error_code(), 0) << f.LOG.error_text();
    }
    make_shared_log(this->station, server);
  }

  PgCluster* cluster = nullptr;
  std::string server;
};

struct WithStation : ::testing::Test {
  TempStation station;
};
using SharedBackup = OnSharedLog<WithStation>;

TEST_F(SharedBackup, RestoresIntoAFreshStationAndPushedFromThereGivesTheSharedLogBack) {
  TempStation position, fresh;
  seed_station(position);
  const std::string numbers = numbers_in(server);
  ASSERT_EQ(numbers.substr(0, numbers.find(" |")), "1:SM5ABC 3:OH2BBB 4:PA3CCC");

  CommandResult made = talvex_at(position, {"backup", "--server", server, "OUT"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");
  const std::vector<std::string> in_out = entries(position.root() / "OUT");
  ASSERT_EQ(in_out.size(), 1u);  // the backup and nothing beside it
  EXPECT_TRUE(backup::is_backup_name(in_out[0])) << in_out[0];
  EXPECT_EQ(made.out, "Backed up 8 data files to OUT/" + in_out[0] + " (6 of them from the shared log on " +
                          place_of(server) + ", 7 records).\n");

  CommandResult restored = talvex_at(fresh, {"restore", (position.root() / "OUT" / in_out[0]).string()});
  ASSERT_EQ(restored.status, 0) << restored.err;
  EXPECT_EQ(contacts_of(fresh), contacts_of(position, server));
  {
    data::DataFiles f(fresh.root());
    f.LOG.open();
    f.LOG.read(3);
    EXPECT_EQ(f.LOG.CALLSIGN, "OH2BBB");
    EXPECT_EQ(text::trim(f.LOG.MEMO.str()), "Worked portable");  // the memo too
  }

  // From the restored station into an empty database: the same log, the same record numbers.
  const std::string again = cluster->fresh_database();
  ASSERT_EQ(talvex_at(fresh, {"server-init", again}).status, 0);
  CommandResult push = talvex_at(fresh, {"server-push", again});
  ASSERT_EQ(push.status, 0) << push.err;
  EXPECT_EQ(numbers_in(again), numbers);
  EXPECT_EQ(contacts_of(fresh, again), contacts_of(position, server));
}

TEST_F(SharedBackup, AServerThatFailsLeavesNoBackupAndNothingHalfMade) {
  TempStation position;
  seed_station(position);
  // Unreachable: refused before anything is made.
  CommandResult gone = talvex_at(position, {"backup", "--server", "host=127.0.0.1 port=1 dbname=log", "OUT"});
  EXPECT_EQ(gone.status, 2);
  EXPECT_EQ(gone.err, "talvex: the shared log's server cannot be reached (127.0.0.1/log); server from --server\n");
  EXPECT_EQ(gone.out, "");
  EXPECT_FALSE(fs::exists(position.root() / "OUT"));

  // A table the role may not read, the last one copied: the copy stops there, and the folder
  // the backup went under is left as it was (here: made by the command, so removed again).
  ASSERT_EQ(PgCluster::exec(server, "CREATE ROLE reader LOGIN; GRANT SELECT ON \"LOGBOOK\", \"COUNTRY\", \"IOTA\", "
                                    "\"FREQUENC\", \"EQUIPMNT\" TO reader"),
            "");
  const std::string as_reader = PgCluster::as_user(server, "reader");
  CommandResult refused = talvex_at(position, {"backup", "--server", as_reader, "OUT"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "talvex: cannot read the shared log's MYCALL: ACCESS DENIED; no backup was made\n");
  EXPECT_FALSE(fs::exists(position.root() / "OUT"));
  fs::create_directory(position.root() / "KEPT");
  refused = talvex_at(position, {"backup", "--server", as_reader, "KEPT"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(entries(position.root() / "KEPT"), std::vector<std::string>{});
  EXPECT_EQ(entries(position.dbdata()), (std::vector<std::string>{"COUNTRY.DAT", "EQUIPMNT.DAT", "FREQUENC.DAT",
                                                                   "IOTA.DAT", "LOGBOOK.DAT", "MYCALL.DAT",
                                                                   "SYSTEM.DAT", "VERSION.DAT"}));

  // The temporary folder of a backup whose command was killed goes with the next pruning.
  const fs::path stale = position.root() / "KEPT" / ".partial-shared-2026-12-31T08-30-00Z-999999999";
  fs::create_directories(stale / "DBDATA");
  std::ofstream(stale / "DBDATA" / "LOGBOOK.DAT") << "x";
  backup::prune_backups(position.root() / "KEPT", 10);
  EXPECT_FALSE(fs::exists(stale));
}

// The program on the shared log in tmux, the server in the station's TALVEX.CFG.
class SharedBackupWhileRunning : public OnSharedLog<ProgramInTmux> {
 protected:
  void SetUp() override {
    OnSharedLog::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::ofstream(station.root() / "TALVEX.CFG") << "server = " << server << "\n";
    // A shell after the program, so that the line it writes as it ends stays on the screen.
    tmux = std::make_unique<TmuxSession>(
        std::vector<std::string>{"env", "-u", "TALVEX_SERVER", "sh", "-c", "\"$0\"; echo ENDED; sleep 60", TALVEX_BINARY},
        station.root());
  }
};

TEST_F(SharedBackupWhileRunning, TheProgramCopiesItsOwnFilesAndTheEndMakesNoBackup) {
  expect("Shared log....: " + place_of(server));
  open_table(0);
  expect_row({"0000004", "PA3CCC"});
  keys({"IC"});  // a new contact
  ASSERT_NO_FATAL_FAILURE(log_contact("26AB100"));
  expect_row({"0000005", "26AB100"});

  CommandResult made = talvex_at(station, {"backup"});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::vector<std::string> in_backup = entries(station.root() / "BACKUP");
  ASSERT_EQ(in_backup.size(), 1u);
  EXPECT_EQ(made.out, "Backed up 8 data files to BACKUP/" + in_backup[0] + " (6 of them from the shared log on " +
                          place_of(server) + ", 8 records).\n");
  expect_gone("Making a backup");
  expect_row({"0000005", "26AB100"});  // the table as it was

  TempStation fresh;
  ASSERT_EQ(talvex_at(fresh, {"restore", (station.root() / "BACKUP" / in_backup[0]).string()}).status, 0);
  TempStation other;
  seed_station(other);
  EXPECT_EQ(contacts_of(fresh), contacts_of(other, server));
  {
    data::DataFiles f(fresh.root());
    f.SYS.open();
    f.SYS.read(1);
    EXPECT_EQ(f.SYS.CALLSIGN, "LA9XYZ");  // the station's own settings, from the program
  }

  keys({"Escape"});
  expect_gone("<TBLLOG1>");
  keys({"Escape"});
  expect_gone("<MNULOG>");
  keys({"Escape"});
  expect("ENDED");
  expect("No backup at exit: the log is shared on " + place_of(server) + ";");
  EXPECT_EQ(entries(station.root() / "BACKUP"), in_backup);
}

}  // namespace
}  // namespace talvex::testing
