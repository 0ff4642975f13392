// The backups around the running program in a real terminal: while the entry form is open and
// writing, `talvex backup` finds the files held and says so with its own status, touching
// nothing; the backup made as the program ends holds the contact just logged, and a restore of
// it puts that station back.
#include <gtest/gtest.h>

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
};

TEST_F(BackupInTmux, RefusedWhileTheFormWritesMadeAtTheEndAndRestored) {
  exchange::testing::TalvexCommand talvex(station.root());
  open_table(0);
  expect("<UPDLOG>");
  log_contact("26AB100");
  expect_row({"0000001", "26AB100"});
  keys({"IC"});
  expect("RECORD WILL BE ADDED!");  // a second contact's form open over the first
  exchange::testing::CommandRun held = talvex.run({"backup"});
  EXPECT_EQ(held.status, 3) << held.err;
  EXPECT_NE(held.err.find("TALVEX is running"), std::string::npos) << held.err;
  EXPECT_FALSE(fs::exists(station.root() / "BACKUP"));
  log_contact("DL1XYZ");
  expect_row({"0000002", "DL1XYZ"});
  leave_table_and_end("<TBLLOG1>");

  std::vector<fs::path> made;
  for (const auto& e : fs::directory_iterator(station.root() / "BACKUP")) made.push_back(e.path());
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(backup::is_backup_name(made[0].filename().string())) << made[0];
  files::testing::RawDb copy(made[0] / "LOGBOOK.DAT");
  copy.exec("PRAGMA locking_mode = EXCLUSIVE");
  EXPECT_EQ(copy.rows("SELECT CALLSIGN FROM LOGBOOK ORDER BY QSO_ID"), (std::vector<std::string>{"26AB100", "DL1XYZ"}));

  exchange::testing::CommandRun restored = talvex.run({"restore", made[0].string()});
  EXPECT_EQ(restored.status, 0) << restored.err;
  EXPECT_NE(restored.out.find("Restored 8 data files from "), std::string::npos) << restored.out;
  data::DataFiles f(station.root());
  f.LOG.open();
  EXPECT_EQ(f.LOG.count(), 2);
}

}  // namespace
}  // namespace talvex::testing
