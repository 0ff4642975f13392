// Power loss: the power-loss VFS cuts the power at every sync point of each operation and of the
// first creation of the eight files, the sync landing first or not at all, and with each file's
// writes since its last sync lost, all on the disk, halved or torn. Then the machine reboots:
// the files are opened again through the layer, and each must be whole (integrity check ok,
// every order readable), hold all that the layer reported done, of the rest either all or none,
// and take a new durable write.
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/runtime/files/logbook_operations.h"
#include "tests/runtime/files/power_loss_vfs.h"

namespace talvex::files::testing {
namespace {

struct Cut {
  const char* name;
  bool sync_lands;
  Loss loss;
};

const Cut CUTS[] = {
    {"the sync lands, then the power goes", true, Loss::NONE},
    {"every unsynced write lost", false, Loss::NONE},
    {"every unsynced write on the disk, the sync unanswered", false, Loss::ALL},
    {"the earlier half of each file's unsynced writes", false, Loss::FIRST_HALF},
    {"the later half of them without the earlier", false, Loss::SECOND_HALF},
    {"the even sectors of every unsynced write", false, Loss::EVEN_SECTORS},
    {"the odd sectors of every unsynced write", false, Loss::ODD_SECTORS},
};

std::string trace(const char* what, const Cut& cut, int nth) {
  return std::string(what) + ", " + cut.name + ", at sync " + std::to_string(nth);
}

// A file opened through the default VFS, which is the power-loss VFS while one exists.
class VfsFile {
 public:
  VfsFile(const std::filesystem::path& path, int type = SQLITE_OPEN_MAIN_DB)
      : path_(path.string()), space_(vfs()->szOsFile / 8 + 1) {
    int out = 0;
    int rc = vfs()->xOpen(vfs(), path_.c_str(), file(), type | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &out);
    EXPECT_EQ(rc, SQLITE_OK) << path_;
  }
  ~VfsFile() {
    if (file()->pMethods) file()->pMethods->xClose(file());
  }
  VfsFile(const VfsFile&) = delete;
  VfsFile& operator=(const VfsFile&) = delete;

  int write(const std::string& bytes, int64_t offset) {
    return file()->pMethods->xWrite(file(), bytes.data(), static_cast<int>(bytes.size()), offset);
  }
  int sync() { return file()->pMethods->xSync(file(), SQLITE_SYNC_FULL); }
  int truncate(int64_t size) { return file()->pMethods->xTruncate(file(), size); }

  static int remove(const std::filesystem::path& path, bool sync_directory) {
    return vfs()->xDelete(vfs(), path.c_str(), sync_directory);
  }

 private:
  static sqlite3_vfs* vfs() { return sqlite3_vfs_find(nullptr); }
  sqlite3_file* file() { return reinterpret_cast<sqlite3_file*>(space_.data()); }
  std::string path_;            // SQLite keeps the name's address while the file is open
  std::vector<int64_t> space_;  // the file, aligned
};

std::string bytes(size_t n, char c) { return std::string(n, c); }

// The model's own cases, on a directory holding F, 1,024 'a's taken as durable: the steps, then
// the power cut, then the reboot, and what the disk holds at the path looked at.
struct ModelCase {
  const char* name;
  Loss loss;
  void (*steps)(const std::filesystem::path& dir);
  const char* looked_at;
  std::optional<std::string> left;  // nullopt: no file
};

void write_b(const std::filesystem::path& dir) { VfsFile(dir / "F").write(bytes(512, 'b'), 0); }
void write_b_synced(const std::filesystem::path& dir) {
  VfsFile f(dir / "F");
  f.write(bytes(512, 'b'), 0);
  f.sync();
}
void write_two_sectors(const std::filesystem::path& dir) { VfsFile(dir / "F").write(bytes(1024, 'b'), 0); }
void write_b_then_c(const std::filesystem::path& dir) {
  VfsFile f(dir / "F");
  f.write(bytes(512, 'b'), 0);
  f.write(bytes(512, 'c'), 512);
}
void write_journal(const std::filesystem::path& dir) { VfsFile(dir / "F-journal", SQLITE_OPEN_MAIN_JOURNAL).write("j1", 0); }
void write_journal_synced_once(const std::filesystem::path& dir) {
  VfsFile j(dir / "F-journal", SQLITE_OPEN_MAIN_JOURNAL);
  j.write("j1", 0);
  j.sync();
  j.write("j2", 0);
}

const ModelCase MODEL_CASES[] = {
    {"a synced write stays", Loss::NONE, write_b_synced, "F", bytes(512, 'b') + bytes(512, 'a')},
    {"an unsynced write is lost", Loss::NONE, write_b, "F", bytes(1024, 'a')},
    {"an unsynced write is there when all land", Loss::ALL, write_b, "F", bytes(512, 'b') + bytes(512, 'a')},
    {"a write of two sectors keeps its even one", Loss::EVEN_SECTORS, write_two_sectors, "F",
     bytes(512, 'b') + bytes(512, 'a')},
    {"a write of two sectors keeps its odd one", Loss::ODD_SECTORS, write_two_sectors, "F",
     bytes(512, 'a') + bytes(512, 'b')},
    {"the earlier of two writes without the later", Loss::FIRST_HALF, write_b_then_c, "F",
     bytes(512, 'b') + bytes(512, 'a')},
    {"the later of two writes without the earlier", Loss::SECOND_HALF, write_b_then_c, "F",
     bytes(512, 'a') + bytes(512, 'c')},
    {"an unsynced truncation is lost", Loss::NONE,
     [](const std::filesystem::path& dir) { VfsFile(dir / "F").truncate(0); }, "F", bytes(1024, 'a')},
    {"a torn write past the end leaves zeros before its odd sector", Loss::ODD_SECTORS,
     [](const std::filesystem::path& dir) { VfsFile(dir / "F").write(bytes(1024, 'b'), 1024); }, "F",
     bytes(1024, 'a') + bytes(512, '\0') + bytes(512, 'b')},
    {"a new journal never synced is lost with its directory entry", Loss::NONE, write_journal, "F-journal",
     std::nullopt},
    {"a new journal synced once keeps its entry and what was synced", Loss::NONE, write_journal_synced_once,
     "F-journal", "j1"},
    {"a file removed without a directory sync comes back", Loss::NONE,
     [](const std::filesystem::path& dir) { VfsFile::remove(dir / "F", false); }, "F", bytes(1024, 'a')},
    {"a file removed with a directory sync stays removed", Loss::NONE,
     [](const std::filesystem::path& dir) { VfsFile::remove(dir / "F", true); }, "F", std::nullopt},
    {"a removal reaches the disk when all land", Loss::ALL,
     [](const std::filesystem::path& dir) { VfsFile::remove(dir / "F", false); }, "F", std::nullopt},
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

std::optional<std::string> on_disk(const std::filesystem::path& path) {
  if (!std::filesystem::exists(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class DiskModel : public ::testing::TestWithParam<ModelCase> {
 protected:
  void SetUp() override {
    std::ofstream(dir() / "F", std::ios::binary) << bytes(1024, 'a');
    vfs.reset(dir());
  }
  // As SQLite names files: the full path with links resolved.
  std::filesystem::path dir() const { return std::filesystem::canonical(station.dbdata()); }

  talvex::testing::TempStation station;
  PowerLossVfs vfs;
};

TEST_P(DiskModel, KeepsWhatTheCutLeaves) {
  const ModelCase& c = GetParam();
  c.steps(dir());
  vfs.cut(c.loss);
  vfs.reboot();
  EXPECT_EQ(on_disk(dir() / c.looked_at), c.left);
}

INSTANTIATE_TEST_SUITE_P(Cases, DiskModel, ::testing::ValuesIn(MODEL_CASES),
                         [](const ::testing::TestParamInfo<ModelCase>& info) { return std::to_string(info.index); });

// Once the power is off, nothing reaches the disk and every call says so.
TEST(DiskModelOff, RefusesEveryCall) {
  talvex::testing::TempStation station;
  PowerLossVfs vfs;
  std::filesystem::path f = std::filesystem::canonical(station.dbdata()) / "F";
  std::ofstream(f, std::ios::binary) << "durable";
  vfs.reset(f.parent_path());
  {
    VfsFile file(f);
    vfs.cut(Loss::ALL);
    EXPECT_EQ(file.write("lost", 0), SQLITE_IOERR_WRITE);
    EXPECT_EQ(file.sync(), SQLITE_IOERR_FSYNC);
    EXPECT_EQ(file.truncate(0), SQLITE_IOERR_TRUNCATE);
    EXPECT_EQ(VfsFile::remove(f, true), SQLITE_IOERR_DELETE);
  }
  vfs.reboot();
  EXPECT_EQ(on_disk(f), "durable");
}

// The logbook as the layer reads it after a reboot, with a marker written then.
struct State {
  Orders orders;
  Stored stored;
  bool operator==(const State&) const = default;
};

std::ostream& operator<<(std::ostream& os, const State& s) {
  os << s.stored << "\norders:";
  for (const auto& along : s.orders) {
    os << "\n ";
    for (const auto& entry : along) os << " " << entry;
  }
  return os;
}

class PowerLoss : public SeededLogbook {
 protected:
  // The seed placed and taken as durable, then the file opened and prepared.
  void start_durable(LogFile& log) {
    place_seed();
    vfs.reset(station.dbdata());
    open_prepared(log);
  }

  // Opens the file as the program starts up, reads it along every order and writes a marker.
  State reopened() {
    data::DataFiles files(station.root());
    auto& log = files.LOG;
    log.open();
    EXPECT_EQ(log.error_code(), 0) << log.error_text();
    State state{orders(log), {}};
    set_qso(log, FIRST_MARKER, "MARKER", 20240101, 1, "after the reboot");
    log.add();
    EXPECT_EQ(log.error_code(), 0) << log.error_text();
    state.stored = look(log);
    return state;
  }

  PowerLossVfs vfs;  // after the station, before any file: connections close before it goes
};

TEST_P(PowerLoss, WhatWasReportedDoneSurvivesAndNothingIsHalfThere) {
  const Operation& op = GetParam();
  // The logbook without the operation and after it without a cut, and the operation's syncs.
  State before, after;
  int syncs = 0;
  {
    data::DataFiles files(station.root());
    start_durable(files.LOG);
  }
  before = reopened();
  {
    data::DataFiles files(station.root());
    start_durable(files.LOG);
    int from = vfs.syncs();
    op.run(files.LOG);
    ASSERT_EQ(files.LOG.error_code(), 0) << files.LOG.error_text();
    syncs = vfs.syncs() - from;
  }
  after = reopened();
  ASSERT_EQ(before.stored.integrity, "ok");
  ASSERT_EQ(after.stored.integrity, "ok");
  ASSERT_GT(syncs, 0) << "the power-loss VFS sees no sync";

  // The sync after the last is the next one after the operation returned: the power goes
  // before it.
  for (const Cut& cut : CUTS) {
    for (int nth = 1; nth <= syncs + 1; ++nth) {
      SCOPED_TRACE(trace(op.name, cut, nth));
      bool done;
      {
        data::DataFiles files(station.root());
        start_durable(files.LOG);
        vfs.arm(nth, cut.sync_lands, cut.loss);
        op.run(files.LOG);
        done = files.LOG.error_code() == 0;
        EXPECT_EQ(vfs.power_off(), nth <= syncs) << "the operation made other syncs than without the cut";
        if (!vfs.power_off()) vfs.cut(cut.loss);
      }
      vfs.reboot();
      State state = reopened();
      if (done)
        EXPECT_EQ(state, after) << "reported done";
      else
        EXPECT_TRUE(state == before || state == after) << state;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, PowerLoss, ::testing::ValuesIn(OPERATIONS), operation_name);

// The first start-up: the eight files created in opening order in an empty DBDATA. Each is
// cut in its own creation, with those before it in place: the layer syncs the directory before
// create returns (outside the VFS, which sees only SQLite's directory syncs), so they count as
// durable.
class PowerLossAtCreation : public ::testing::Test {
 protected:
  std::filesystem::path on_disk(const RecordFile& f) const {
    return station.dbdata() / std::filesystem::path(f.path()).filename();
  }
  // The file and its side files gone; the files created before it stay.
  void remove_with_side_files(const RecordFile& f) const {
    for (const char* side : {"", "-journal", "-wal"}) std::filesystem::remove(on_disk(f).string() + side);
  }

  // The creation of f cut as armed, with everything before taken as durable; whether create
  // reported the file created. After the last sync the power goes once create has returned.
  bool create_cut(RecordFile& f, int nth, int syncs, const Cut& cut) {
    remove_with_side_files(f);
    vfs.reset(station.dbdata());
    vfs.arm(nth, cut.sync_lands, cut.loss);
    f.create();
    bool created = f.error_code() == 0;
    EXPECT_EQ(vfs.power_off(), nth <= syncs) << "the creation made other syncs than without the cut";
    if (!vfs.power_off()) vfs.cut(cut.loss);
    f.close();
    return created;
  }

  // As start-up opens it after the reboot: a file reported created opens; any other opens, or
  // is missing and then created. It is empty and ours, takes a record and stays whole.
  void check_after_reboot(RecordFile& f, bool created) {
    f.open();
    int code = f.error_code();
    if (created)
      EXPECT_EQ(code, 0) << f.error_text();
    else
      EXPECT_TRUE(code == 0 || code == NO_DATA_FILE) << code << " " << f.error_text();
    if (code == NO_DATA_FILE) f.create();
    ASSERT_EQ(f.error_code(), 0) << f.error_text();
    EXPECT_EQ(f.count(), 0);
    f.clear();
    f.add();
    EXPECT_EQ(f.error_code(), 0) << f.error_text();
    f.close();
    EXPECT_EQ(RawDb(on_disk(f)).value("PRAGMA integrity_check"), "ok");
  }

  talvex::testing::TempStation station;
  PowerLossVfs vfs;
};

TEST_F(PowerLossAtCreation, EachFileIsWholeOrNoneAndStartUpBuildsTheMissing) {
  data::DataFiles files(station.root());
  for (RecordFile* f : files.files_in_opening_order()) {
    SCOPED_TRACE(f->path());
    remove_with_side_files(*f);
    vfs.reset(station.dbdata());
    f->create();
    ASSERT_EQ(f->error_code(), 0) << f->error_text();
    f->close();
    int syncs = vfs.syncs();
    ASSERT_GT(syncs, 0) << "the power-loss VFS sees no sync";

    for (const Cut& cut : CUTS)
      for (int nth = 1; nth <= syncs + 1; ++nth) {
        SCOPED_TRACE(trace("creation", cut, nth));
        bool created = create_cut(*f, nth, syncs, cut);
        vfs.reboot();
        check_after_reboot(*f, created);
      }
  }
}

}  // namespace
}  // namespace talvex::files::testing
