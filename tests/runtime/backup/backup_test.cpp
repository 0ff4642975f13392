// Backups and restores of a station's eight data files: a backup is whole and checked, leaves
// the station's files byte for byte as they were and is refused while they are held; a full
// disk, a folder that cannot be written and kill -9 at every step leave no half backup; a
// restore puts a backup in place and keeps the files it replaced, refuses a damaged, foreign,
// newer or partial backup, and after kill -9 at any step is carried through or undone whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <optional>

#include "runtime/backup/backup.h"
#include "runtime/backup/service.h"
#include "runtime/files/schema.h"
#include "tests/support/fault_vfs.h"
#include "tests/support/files_fixture.h"

namespace talvex::backup {
namespace {

namespace fs = std::filesystem;
using files::testing::RawDb;

class Backups : public files::testing::FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    for (int i = 1; i <= 50; ++i) add_qso(i, "LA" + std::to_string(i) + "ABC", 0, "memo " + std::to_string(i));
    close_all();
    for (files::RecordFile* f : files.files_in_opening_order()) names.push_back(fs::path(f->path()).filename());
    sorted = names;
    std::sort(sorted.begin(), sorted.end());
    parent = station.root() / "BACKUP";
  }
  void close_all() {
    for (files::RecordFile* f : files.files_in_opening_order()) f->close();
  }
  void open_all() {
    for (files::RecordFile* f : files.files_in_opening_order()) f->open();
  }

  static std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Every byte of every data file in dir.
  std::map<std::string, std::string> bytes_of(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const std::string& n : names) out[n] = fs::exists(dir / n) ? read_bytes(dir / n) : "-";
    return out;
  }
  // The contacts of the logbook in dir, as rows.
  static std::vector<std::string> contacts(const fs::path& dir) {
    RawDb db(dir / "LOGBOOK.DAT");
    db.exec("PRAGMA locking_mode = EXCLUSIVE");  // no -shm beside a copy
    return db.rows("SELECT QSO_ID, CALLSIGN, MEMO FROM LOGBOOK ORDER BY RECNO");
  }
  // The folders under dir, by name.
  static std::vector<std::string> folders(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
  BackupResult backup(const StepHook& step = {}) { return make_backup(station.dbdata(), names, parent, step); }
  RestoreResult restore(const fs::path& folder, const StepHook& step = {}) {
    return restore_backup(station.dbdata(), names, folder, files::STORAGE_VERSION, step);
  }
  // Runs work in a child process that kills itself with SIGKILL at its nth step; whether it
  // reached that step.
  static bool killed_at(int nth, const std::function<void(const StepHook&)>& work) {
    pid_t child = ::fork();
    if (child == 0) {
      int n = 0;
      work([&](std::string_view) {
        if (++n == nth) ::raise(SIGKILL);
      });
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  std::vector<std::string> names, sorted;
  fs::path parent;
};

TEST_F(Backups, CopiesEveryFileCheckedAndTouchesNothingOfTheStation) {
  auto before = bytes_of(station.dbdata());
  BackupResult first = backup(), second = backup();
  ASSERT_EQ(first.outcome, Outcome::DONE) << first.error;
  ASSERT_EQ(second.outcome, Outcome::DONE) << second.error;
  EXPECT_NE(first.folder, second.folder);  // two in one second get names of their own
  EXPECT_TRUE(is_backup_name(first.folder.filename().string())) << first.folder;
  EXPECT_TRUE(is_backup_name(second.folder.filename().string())) << second.folder;
  EXPECT_EQ(folders(parent).size(), 2u);  // no temporary folder left
  EXPECT_EQ(bytes_of(station.dbdata()), before);
  EXPECT_EQ(folders(station.dbdata()), sorted);  // no side file made beside the station's files
  EXPECT_EQ(folders(first.folder), sorted);
  EXPECT_EQ(contacts(first.folder), contacts(station.dbdata()));
  EXPECT_EQ(contacts(first.folder).size(), 50u);
}

TEST_F(Backups, FilesHeldByARunningProgramAreRefusedAndNothingIsLeft) {
  open_all();  // as the screens hold them: exclusive locks
  BackupResult r = backup();
  EXPECT_EQ(r.outcome, Outcome::IN_USE) << r.error;
  EXPECT_TRUE(folders(parent).empty());
  fs::path some = parent / "2020-01-01T00-00-00Z";
  fs::create_directories(some);
  for (const std::string& n : names) fs::copy_file(station.file(fs::path(n).stem()), some / n);
  RestoreResult rr = restore(some);
  EXPECT_EQ(rr.outcome, Outcome::IN_USE) << rr.error;
  EXPECT_FALSE(fs::exists(station.dbdata() / ".restore"));
}

TEST_F(Backups, AFolderThatCannotBeWrittenOrAFullDiskLeavesNoBackup) {
  std::ofstream(station.root() / "plain") << "a file, not a folder";
  BackupResult r = make_backup(station.dbdata(), names, station.root() / "plain" / "BACKUP");
  EXPECT_EQ(r.outcome, Outcome::FAILED);
  EXPECT_NE(r.error.find("Not a directory"), std::string::npos) << r.error;

  auto before = bytes_of(station.dbdata());
  int writes = 0;
  {
    files::testing::FaultVfs vfs;
    ASSERT_EQ(backup().outcome, Outcome::DONE);
    writes = vfs.calls(files::testing::FaultCall::WRITE);
  }
  fs::remove_all(parent);
  ASSERT_GT(writes, 8);
  for (int nth = 1; nth <= writes; ++nth) {
    files::testing::FaultVfs vfs;
    vfs.arm(files::testing::FaultCall::WRITE, nth, SQLITE_FULL, true);
    BackupResult full = backup();
    ASSERT_EQ(full.outcome, Outcome::FAILED) << nth;
    EXPECT_NE(full.error.find("the disk is full"), std::string::npos) << nth << ": " << full.error;
    EXPECT_TRUE(folders(parent).empty()) << nth;
    EXPECT_EQ(bytes_of(station.dbdata()), before) << nth;
  }
}

TEST_F(Backups, KilledAtAnyStepLeavesNoHalfBackupAndItsLeftoverIsPruned) {
  auto before = bytes_of(station.dbdata());
  for (int nth = 1;; ++nth) {
    bool killed = killed_at(nth, [&](const StepHook& step) { backup(step); });
    EXPECT_EQ(bytes_of(station.dbdata()), before) << nth;
    for (const std::string& name : folders(parent)) {
      if (!is_backup_name(name)) continue;
      for (const std::string& n : names) EXPECT_TRUE(fs::exists(parent / name / n)) << nth << " " << name;
      EXPECT_EQ(contacts(parent / name).size(), 50u);
    }
    PruneResult pruned = prune_backups(parent, 0);
    EXPECT_TRUE(folders(parent).empty()) << nth;  // finished or the leftover of a dead program
    if (!killed) break;
  }
}

TEST_F(Backups, PruningRemovesTheOldestOfItsOwnNamesOnly) {
  fs::create_directories(parent);
  for (const char* name : {"2026-01-01T10-00-00Z", "2026-01-01T10-00-00Z-2", "2026-01-01T10-00-00Z-10",
                           "2026-02-01T00-00-00Z", "2025-12-31T23-59-59Z", "photos", "2026-13"}) {
    fs::create_directory(parent / name);
    std::ofstream(parent / name / "LOGBOOK.DAT") << "x";
  }
  std::ofstream(parent / "2024-01-01T00-00-00Z" ) << "a file of that name";
  fs::create_directory(parent / "2023-01-01T00-00-00Z");  // a folder of someone else's
  std::ofstream(parent / "2023-01-01T00-00-00Z" / "notes.txt") << "mine";
  fs::create_directory(parent / (".partial-2026-03-01T00-00-00Z-" + std::to_string(::getpid())));  // alive
  PruneResult r = prune_backups(parent, 2);
  EXPECT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(folders(parent), (std::vector<std::string>{".partial-2026-03-01T00-00-00Z-" + std::to_string(::getpid()),
                                                       "2023-01-01T00-00-00Z", "2024-01-01T00-00-00Z",
                                                       "2026-01-01T10-00-00Z-10", "2026-02-01T00-00-00Z", "2026-13",
                                                       "photos"}));
}

TEST_F(Backups, RestorePutsTheBackupInPlaceAndKeepsWhatItReplaced) {
  BackupResult b = backup();
  ASSERT_EQ(b.outcome, Outcome::DONE) << b.error;
  auto backed_up = bytes_of(b.folder);
  open_all();
  add_qso(51, "SM5XYZ");
  close_all();
  auto later = contacts(station.dbdata());
  RestoreResult r = restore(b.folder);
  ASSERT_EQ(r.outcome, Outcome::DONE) << r.error;
  EXPECT_EQ(bytes_of(station.dbdata()), backed_up);
  EXPECT_EQ(contacts(r.aside), later);
  EXPECT_TRUE(r.aside.filename().string().starts_with("BEFORE-RESTORE-")) << r.aside;
  EXPECT_EQ(bytes_of(b.folder), backed_up);  // the backup itself as it was
  EXPECT_FALSE(fs::exists(station.dbdata() / ".restore"));
  open_all();  // the program takes the restored files
  for (files::RecordFile* f : files.files_in_opening_order()) EXPECT_EQ(f->error_code(), 0) << f->path();
  EXPECT_EQ(files.LOG.count(), 50);
}

TEST_F(Backups, RestoreRefusesWhatIsNoWholeSoundBackupAndChangesNothing) {
  BackupResult b = backup();
  ASSERT_EQ(b.outcome, Outcome::DONE) << b.error;
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> spoil;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"damaged", [](const fs::path& f) {
         std::fstream out(f / "LOGBOOK.DAT", std::ios::in | std::ios::out | std::ios::binary);
         out.seekp(4096 + 100);
         out << std::string(3000, '\x5a');
       }, "damaged"},
      {"newer", [](const fs::path& f) {
         RawDb(f / "COUNTRY.DAT").exec("PRAGMA user_version = " + std::to_string(files::STORAGE_VERSION + 1));
       }, "newer version"},
      {"foreign", [](const fs::path& f) { RawDb(f / "IOTA.DAT").exec("PRAGMA application_id = 7"); },
       "not a data file"},
      {"partial", [](const fs::path& f) { fs::remove(f / "MYCALL.DAT"); }, "not a whole backup"},
  };
  auto before = bytes_of(station.dbdata());
  for (const Case& c : cases) {
    const fs::path copy = parent / "2030-01-01T00-00-00Z";
    fs::remove_all(copy);
    fs::copy(b.folder, copy);
    c.spoil(copy);
    RestoreResult r = restore(copy);
    EXPECT_EQ(r.outcome, Outcome::REFUSED) << c.what << ": " << r.error;
    EXPECT_NE(r.error.find(c.said), std::string::npos) << c.what << ": " << r.error;
    EXPECT_EQ(bytes_of(station.dbdata()), before) << c.what;
    EXPECT_EQ(folders(station.dbdata()), sorted) << c.what;
  }
  fs::path partial = parent / ".partial-2026-01-01T00-00-00Z-1";
  fs::copy(b.folder, partial);
  EXPECT_EQ(restore(partial).outcome, Outcome::REFUSED);
}

// A station file that is damaged: the checked backup refuses it; the backup at exit, which
// checks only what each copy is, keeps it all the same, and a restore of that refuses it.
TEST_F(Backups, ADamagedFileFailsTheCheckedBackupAndTheRestoreOfAnUncheckedOne) {
  {
    std::fstream out(station.dbdata() / "LOGBOOK.DAT", std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(4096 + 100);
    out << std::string(3000, '\x5a');
  }
  BackupResult checked = backup();
  EXPECT_EQ(checked.outcome, Outcome::FAILED);
  EXPECT_NE(checked.error.find("damaged"), std::string::npos) << checked.error;
  BackupResult at_exit = make_backup(station.dbdata(), names, parent, {}, Check::identity);
  ASSERT_EQ(at_exit.outcome, Outcome::DONE) << at_exit.error;
  RestoreResult r = restore(at_exit.folder);
  EXPECT_EQ(r.outcome, Outcome::REFUSED);
  EXPECT_NE(r.error.find("damaged"), std::string::npos) << r.error;
}

TEST_F(Backups, RestoreKilledAtAnyStepIsFinishedOrUndoneWholeAtTheNextStart) {
  BackupResult b = backup();
  ASSERT_EQ(b.outcome, Outcome::DONE) << b.error;
  const auto backed_up = bytes_of(b.folder);
  open_all();
  add_qso(51, "SM5XYZ");
  close_all();
  const auto old = bytes_of(station.dbdata());
  for (int nth = 1;; ++nth) {
    bool killed = killed_at(nth, [&](const StepHook& step) { restore(b.folder, step); });
    Recovery rec = finish_interrupted_restore(station.dbdata());
    EXPECT_TRUE(rec.error.empty()) << nth << ": " << rec.error;
    auto now = bytes_of(station.dbdata());
    ASSERT_TRUE(now == old || now == backed_up) << nth;
    EXPECT_FALSE(fs::exists(station.dbdata() / ".restore")) << nth;
    if (now == backed_up) {  // put the station back as it was for the next cut
      std::vector<std::string> aside;
      for (const std::string& name : folders(station.dbdata()))
        if (name.starts_with("BEFORE-RESTORE-")) aside.push_back(name);
      ASSERT_EQ(aside.size(), 1u) << nth;
      EXPECT_EQ(bytes_of(station.dbdata() / aside[0]), old) << nth;
      for (const std::string& n : names) fs::rename(station.dbdata() / aside[0] / n, station.dbdata() / n);
      fs::remove_all(station.dbdata() / aside[0]);
    }
    // A restore killed while it held the station's locks leaves their empty WAL files, as a
    // killed program does; the program's next open takes them.
    std::vector<std::string> left;
    for (const std::string& name : folders(station.dbdata()))
      if (!name.ends_with("-wal")) left.push_back(name);
      else EXPECT_EQ(fs::file_size(station.dbdata() / name), 0u) << nth << " " << name;
    EXPECT_EQ(left, sorted) << nth;
    if (!killed) break;
  }
}


// What the command gets from the holder of the files, a child process here (a process's own
// locks never stand in its way): nothing holds them; a holder that serves no requests; one that
// serves none in time; one that serves, whose backup is the files' committed state, with a
// batch left open at its first waits.
TEST_F(Backups, TheHolderOfTheFilesIsAskedOnlyWhenItServesAndAnswersInTime) {
  enum class Holder { none, plain, silent, serving };
  struct Case {
    Holder holder;
    Asked asked;
  };
  for (Case c : {Case{Holder::none, Asked::NOT_HELD}, Case{Holder::plain, Asked::NOT_SERVED},
                 Case{Holder::silent, Asked::NO_ANSWER}, Case{Holder::serving, Asked::ANSWERED}}) {
    SCOPED_TRACE(static_cast<int>(c.holder));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = c.holder == Holder::none ? 0 : ::fork();
    if (child == 0 && c.holder != Holder::none) {
      open_all();
      std::optional<BackupService> service;
      if (c.holder != Holder::plain) service.emplace(station.dbdata());
      files.LOG.begin();  // an open batch: nothing is served until it is over
      add_qso(51, "UNCOMMITTED");
      (void)!::write(ready[1], "r", 1);
      for (int tick = 0;; ++tick) {
        if (tick == 20) files.LOG.rollback();
        std::vector<sqlite3*> connections;
        bool batch = false;
        for (files::RecordFile* f : files.files_in_opening_order()) {
          connections.push_back(f->local_connection().db);
          batch = batch || f->local_connection().in_batch;
        }
        if (c.holder == Holder::serving && !batch && service->requested()) service->serve(names, connections);
        ::usleep(10000);
      }
    }
    char r;
    if (child > 0) {
      ASSERT_EQ(::read(ready[0], &r, 1), 1);
    }
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(lock_holder(station.file("LOGBOOK")), child);
    Asking a = ask_running_program(station.dbdata(), names, parent, std::chrono::milliseconds(1500));
    if (child > 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
    EXPECT_EQ(a.asked, c.asked);
    std::vector<std::string> left;
    for (const std::string& f : folders(station.dbdata()))
      if (f.starts_with(".backup-request-") || f.starts_with(".backup-result-")) left.push_back(f);
    EXPECT_EQ(left, std::vector<std::string>{});
    if (c.asked != Asked::ANSWERED) {
      EXPECT_TRUE(folders(parent).empty());
      continue;
    }
    ASSERT_EQ(a.result.outcome, Outcome::DONE) << a.result.error;
    EXPECT_EQ(a.result.folder.parent_path(), parent);
    EXPECT_TRUE(is_backup_name(a.result.folder.filename().string())) << a.result.folder;
    EXPECT_EQ(folders(a.result.folder), sorted);
    EXPECT_EQ(contacts(a.result.folder), contacts(station.dbdata()));
    EXPECT_EQ(contacts(a.result.folder).size(), 50u);
  }
}

// A holder whose log is not local (on a server, as the shared log's is): a request for every
// file is refused, saying so; one for the files it has locally is served with those alone.
TEST_F(Backups, AHolderServesTheFilesAskedForThatItHasLocally) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  if (child == 0) {
    open_all();
    BackupService service(station.dbdata());
    (void)!::write(ready[1], "r", 1);  // held and serving
    for (;;) {
      std::vector<sqlite3*> connections;
      for (files::RecordFile* f : files.files_in_opening_order())
        connections.push_back(f == &files.LOG ? nullptr : f->local_connection().db);
      if (service.requested()) service.serve(names, connections, "its log is on a server");
      ::usleep(10000);
    }
  }
  ASSERT_GT(child, 0);
  char r;
  ASSERT_EQ(::read(ready[0], &r, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  const std::vector<std::string> own = {"VERSION.DAT", "SYSTEM.DAT"};
  Asking all = ask_running_program(station.dbdata(), names, parent, std::chrono::seconds(5));
  Asking some = ask_running_program(station.dbdata(), own, parent, std::chrono::seconds(5));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ASSERT_EQ(all.asked, Asked::ANSWERED);
  EXPECT_EQ(all.result.outcome, Outcome::FAILED);
  EXPECT_EQ(all.result.error, "its log is on a server");
  ASSERT_EQ(some.asked, Asked::ANSWERED);
  ASSERT_EQ(some.result.outcome, Outcome::DONE) << some.result.error;
  EXPECT_EQ(folders(parent), std::vector<std::string>{some.result.folder.filename().string()});
  EXPECT_EQ(folders(some.result.folder), (std::vector<std::string>{"SYSTEM.DAT", "VERSION.DAT"}));
}

}  // namespace
}  // namespace talvex::backup
