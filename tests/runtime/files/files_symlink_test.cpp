// Data files behind symlinks, and side files (-wal, -journal, -shm) that are not regular files:
// what the layer uses, what it refuses, and that it leaves what it refuses as it found it.
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "tests/support/files_fixture.h"

namespace talvex::files::testing {
namespace {

namespace fs = std::filesystem;

// What lies at a path, without following a link: its kind and, for a regular file, its size.
std::string kind_of(const fs::path& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return "missing";
  if (S_ISLNK(st.st_mode)) return "link";
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISDIR(st.st_mode)) return "directory";
  return "file of " + std::to_string(st.st_size) + " bytes";
}

class Symlinks : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    files.COU.close();
    fs::remove(station.file("COUNTRY"));
  }
  fs::path country() const { return station.file("COUNTRY"); }
  fs::path elsewhere(const char* name) const { return station.root() / name; }
};

struct LinkCase {
  const char* what;
  std::function<void(const fs::path& link, const fs::path& outside)> make;
  int code;
};

// A link the layer does not use: open and create both refuse it with its cause, and neither
// the link nor what it leads to changes, nor does a side file appear.
TEST_F(Symlinks, ALinkToNoDataFileIsRefusedAndLeftAlone) {
  const LinkCase cases[] = {
      {"to an empty file", [](const fs::path& link, const fs::path& out) {
         std::ofstream(out).flush();
         fs::create_symlink(out, link);
       }, LINKED_FILE_EMPTY},
      {"to nothing", [](const fs::path& link, const fs::path& out) { fs::create_symlink(out, link); },
       LINKED_FILE_MISSING},
      {"to itself", [](const fs::path& link, const fs::path&) { fs::create_symlink(link, link); },
       LINKED_FILE_MISSING},
      {"to a directory", [](const fs::path& link, const fs::path& out) {
         fs::create_directory(out);
         fs::create_symlink(out, link);
       }, NOT_A_DATA_FILE},
      {"to a fifo", [](const fs::path& link, const fs::path& out) {
         ASSERT_EQ(::mkfifo(out.c_str(), 0644), 0);
         fs::create_symlink(out, link);
       }, NOT_A_DATA_FILE},
  };
  auto& cou = files.COU;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path outside = elsewhere("TARGET");
    c.make(country(), outside);
    std::string before = kind_of(outside);
    for (auto operation : {&RecordFile::open, &RecordFile::create}) {
      (cou.*operation)();
      EXPECT_EQ(cou.error_code(), c.code) << cou.error_text();
      EXPECT_EQ(cou.error_text(), error_text_of(c.code));
      EXPECT_FALSE(cou.is_open());
    }
    EXPECT_EQ(kind_of(country()), "link");
    EXPECT_EQ(kind_of(outside), before);
    for (const char* side : {"-wal", "-journal"}) {
      EXPECT_EQ(kind_of(outside.string() + side), "missing");
      EXPECT_EQ(kind_of(country().string() + side), "missing");
    }
    fs::remove(country());
    fs::remove_all(outside);
  }
}

// Links that lead to what the layer may use keep working: DBDATA itself a link to another
// directory, and in it a link to a data file elsewhere.
TEST_F(Symlinks, ALinkedDbdataAndALinkToADataFileWork) {
  for (RecordFile* f : files.files_in_opening_order()) f->close();
  fs::path disk = elsewhere("DISK");
  fs::rename(station.dbdata(), disk);
  fs::create_symlink(disk, station.dbdata());
  fs::path moved = elsewhere("LOG.DAT");
  fs::rename(disk / "LOGBOOK.DAT", moved);
  fs::create_symlink(moved, disk / "LOGBOOK.DAT");
  auto& log = files.LOG;
  log.open();
  ASSERT_EQ(log.error_code(), 0) << log.error_text();
  add_qso(1, "DL1ABC");
  log.close();
  EXPECT_EQ(kind_of(disk / "LOGBOOK.DAT"), "link");
  EXPECT_EQ(kind_of(moved.string() + "-wal"), "missing");
  EXPECT_EQ(RawDb(moved).value("SELECT count(*) FROM LOGBOOK"), "1");
}

struct SideCase {
  const char* what;
  const char* suffix;
  std::function<void(const fs::path&)> make;
  const char* kind;
};

// A side file that is not a regular file is not SQLite's: the data file is refused before
// SQLite sees it (a fifo as the journal would block the open, one as the WAL would be written
// into), and the side file stays. Once it is gone, the file opens as before.
TEST_F(Symlinks, ASideFileThatIsNoRegularFileIsRefusedAndKept) {
  const SideCase cases[] = {
      {"fifo as WAL", "-wal", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "fifo"},
      {"fifo as journal", "-journal", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "fifo"},
      {"directory as shared memory", "-shm", [](const fs::path& p) { fs::create_directory(p); }, "directory"},
      {"link as WAL", "-wal", [&](const fs::path& p) { fs::create_symlink(elsewhere("OTHER"), p); }, "link"},
  };
  auto& cou = files.COU;
  cou.create();
  ASSERT_EQ(cou.error_code(), 0);
  cou.close();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path side = country().string() + c.suffix;
    c.make(side);
    cou.open();
    EXPECT_EQ(cou.error_code(), FOREIGN_SIDE_FILE) << cou.error_text();
    EXPECT_EQ(cou.error_text(), "JOURNAL IS NOT A PLAIN FILE");
    cou.create();
    EXPECT_EQ(cou.error_code(), FOREIGN_SIDE_FILE) << cou.error_text();
    cou.close();
    EXPECT_EQ(kind_of(side), c.kind);
    fs::remove(side);
    cou.open();
    EXPECT_EQ(cou.error_code(), 0) << cou.error_text();
    cou.close();
  }
}

// A fifo put in the WAL's place while the file is open is not removed at close, and the
// records written before are in the data file.
TEST_F(Symlinks, AFifoPutAsTheWalWhileOpenIsKeptAtClose) {
  auto& cou = files.COU;
  cou.create();
  cou.clear();
  cou.COUNTRY = "GERMANY";
  cou.add();
  ASSERT_EQ(cou.error_code(), 0) << cou.error_text();
  fs::path wal = country().string() + "-wal";
  ASSERT_EQ(kind_of(wal).rfind("file", 0), 0u);
  fs::path fifo = elsewhere("FIFO");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::rename(fifo, wal);
  cou.close();
  EXPECT_EQ(kind_of(wal), "fifo");
  fs::remove(wal);
  EXPECT_EQ(RawDb(country()).value("SELECT count(*) FROM COUNTRY"), "1");
}

}  // namespace
}  // namespace talvex::files::testing
