// The backups around the running program in a real terminal: while the entry form is open and
// writing, `talvex backup` is made by the program itself through its own connections, holds the
// contacts saved before it was asked and restores to that state; a request that comes while the
// program waits on a message is served at its next wait for a key; a program killed while a
// request waits leaves the command to make the backup itself; the request of a command that is
// gone is removed unserved; and the backup made as the program ends holds every contact.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <map>

#include "runtime/backup/backup.h"
#include "tests/exchange/talvex_command.h"
#include "tests/support/files_fixture.h"
#include "tests/support/program_in_tmux.h"

namespace talvex::testing {
namespace {

namespace fs = std::filesystem;

class BackupInTmux : public ProgramInTmux {
 protected:
  BackupInTmux() {
    data::DataFiles f(station.root());
    for (files::RecordFile* file : f.files_in_opening_order()) file->create();
    f.SYS.clear();
    f.SYS.CALLSIGN = "LA9XYZ";
    f.SYS.CREATE_MODE = "RealTime";
    f.SYS.DEF_MODE = "FM";
    f.SYS.DEF_EQUIPMENT = 1;
    f.SYS.add();
    seed_reference(f);
    for (files::RecordFile* file : f.files_in_opening_order()) file->close();
    tmux = start();
  }

  // From the main menu: 26AB100 logged in the entry form, and the form of a second contact opened.
  void first_contact_then_a_second_form() {
    open_table(0);
    expect("<UPDLOG>");
    log_contact("26AB100");
    expect_row({"0000001", "26AB100"});
    keys({"IC"});
  }
  // Every row of every data file in dir, by file.
  std::map<std::string, std::vector<std::string>> state_of(const fs::path& dir) {
    std::map<std::string, std::vector<std::string>> state;
    data::DataFiles f(station.root());
    for (files::RecordFile* file : f.files_in_opening_order()) {
      std::string name = fs::path(file->path()).filename();
      files::testing::RawDb db(dir / name);
      db.exec("PRAGMA locking_mode = EXCLUSIVE");  // no -shm beside a copy
      state[name] = db.rows("SELECT * FROM \"" + file->definition().name + "\" ORDER BY RECNO");
    }
    return state;
  }
  // The one folder under dir.
  static fs::path only_folder(const fs::path& dir) {
    std::vector<fs::path> made;
    for (const auto& e : fs::directory_iterator(dir)) made.push_back(e.path());
    EXPECT_EQ(made.size(), 1u) << dir;
    return made.empty() ? fs::path() : made[0];
  }
  // The requests in DBDATA, by name.
  std::vector<std::string> requests() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(station.dbdata()))
      if (e.path().filename().string().starts_with(".backup-request-")) out.push_back(e.path().filename());
    return out;
  }
  // Polls until done() holds; false when the deadline passes first.
  static bool eventually(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + kTmuxTimeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  // The running program's process id, as its service file gives it.
  pid_t program_pid() {
    std::ifstream in(station.dbdata() / ".backup-service");
    pid_t pid = 0;
    in >> pid;
    return pid;
  }
  // Whether the command started as pid is still waiting.
  static bool still_running(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }
  static void expect_made(const exchange::testing::CommandRun& run, const std::string& under) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.starts_with("Backed up 8 data files to " + under + "/")) << run.out;
    EXPECT_TRUE(run.out.ends_with("Z.\n")) << run.out;
  }
};

TEST_F(BackupInTmux, MadeByTheProgramWhileTheFormWritesAndRestoredToThatState) {
  exchange::testing::TalvexCommand talvex(station.root());
  first_contact_then_a_second_form();
  expect("RECORD WILL BE ADDED!");  // a second contact's form open over the first
  exchange::testing::CommandRun served = talvex.run({"backup", "SERVED"});
  expect_made(served, "SERVED");
  const fs::path folder = only_folder(station.root() / "SERVED");
  EXPECT_TRUE(backup::is_backup_name(folder.filename().string())) << folder;
  EXPECT_EQ(requests(), std::vector<std::string>{});
  expect_gone("Making a backup");
  expect("RECORD WILL BE ADDED!");  // the form as it was
  log_contact("DL1XYZ");
  expect_row({"0000002", "DL1XYZ"});
  leave_table_and_end("<TBLLOG1>");

  // The backup at the end differs from the one made while the program ran by the contact logged
  // after it, and by nothing else.
  const fs::path at_end = only_folder(station.root() / "BACKUP");
  EXPECT_TRUE(backup::is_backup_name(at_end.filename().string())) << at_end;
  auto then = state_of(folder), now = state_of(at_end);
  ASSERT_EQ(now["LOGBOOK.DAT"].size(), 2u);
  EXPECT_NE(now["LOGBOOK.DAT"][1].find("DL1XYZ"), std::string::npos);
  now["LOGBOOK.DAT"].pop_back();
  EXPECT_EQ(then, now);

  exchange::testing::CommandRun restored = talvex.run({"restore", folder.string()});
  EXPECT_EQ(restored.status, 0) << restored.err;
  EXPECT_NE(restored.out.find("Restored 8 data files from "), std::string::npos) << restored.out;
  EXPECT_EQ(state_of(station.dbdata()), then);
}

TEST_F(BackupInTmux, AskedWhileAMessageWaitsMadeAtTheNextWaitForAKey) {
  exchange::testing::TalvexCommand talvex(station.root());
  first_contact_then_a_second_form();
  pid_t asking = -1;
  log_contact("26AB100", true, [&] {
    // The message waits for its key, not an edit: the request waits with it.
    asking = talvex.start({"backup", "SERVED"});
    ASSERT_TRUE(eventually([&] { return requests().size() == 1; }));
    expect("This callsign has been worked before");
    EXPECT_TRUE(still_running(asking));
    EXPECT_FALSE(fs::exists(station.root() / "SERVED"));
  });
  ASSERT_GT(asking, 0);
  expect_made(talvex.finish(asking), "SERVED");
  expect_row({"0000002", "26AB100"});
  leave_table_and_end("<TBLLOG1>");
  EXPECT_EQ(state_of(only_folder(station.root() / "SERVED"))["LOGBOOK.DAT"].size(), 1u);
}

TEST_F(BackupInTmux, AProgramKilledWhileTheRequestWaitsLeavesTheBackupToTheCommand) {
  exchange::testing::TalvexCommand talvex(station.root());
  first_contact_then_a_second_form();
  expect("RECORD WILL BE ADDED!");
  text("26AB100");
  keys({"Tab"});
  expect("This callsign has been worked before");
  pid_t asking = talvex.start({"backup", "SERVED"});
  ASSERT_TRUE(eventually([&] { return requests().size() == 1; }));
  pid_t program = program_pid();
  ASSERT_GT(program, 0);
  ASSERT_EQ(::kill(program, SIGKILL), 0);
  expect_made(talvex.finish(asking), "SERVED");
  EXPECT_EQ(requests(), std::vector<std::string>{});
  ASSERT_TRUE(ends());
  std::vector<std::string> log = state_of(only_folder(station.root() / "SERVED"))["LOGBOOK.DAT"];
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("26AB100"), std::string::npos);
}

TEST_F(BackupInTmux, TheRequestOfACommandThatIsGoneIsRemovedUnserved) {
  exchange::testing::TalvexCommand talvex(station.root());
  expect("TALVEX MAIN MENU");
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string id = std::to_string(gone) + "-1";
  const fs::path aside = station.dbdata() / "written-aside";
  std::ofstream(aside) << "TALVEX BACKUP REQUEST\n" << gone << "\n" << (station.root() / "STALE").string();
  fs::rename(aside, station.dbdata() / (".backup-request-" + id));  // as a command puts it in place
  ASSERT_TRUE(eventually([&] { return requests().empty(); }));
  EXPECT_FALSE(fs::exists(station.root() / "STALE"));
  expect_made(talvex.run({"backup", "SERVED"}), "SERVED");
  EXPECT_FALSE(fs::exists(station.root() / "STALE"));
  keys({"Escape"});
  ASSERT_TRUE(ends());
}

}  // namespace
}  // namespace talvex::testing
