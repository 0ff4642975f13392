// What export-adif FILE does to what FILE names: the station's own data files refused however
// they are named, a device or fifo written through (one no program reads refused at once), a
// link followed to the file it names, a file replaced keeping its mode, a directory or a place
// that cannot be written refused with nothing written, and the temporary files a killed export
// left removed while files that only look like them are kept.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/exchange/talvex_command.h"
#include "tests/support/os_fixtures.h"
#include "tests/support/temp_station.h"

namespace talvex::exchange {
namespace {

namespace fs = std::filesystem;
using talvex::testing::read_bytes;
using testing::CommandRun;
using testing::TalvexCommand;

const std::string kContact = "<CALL:6>LA1ABC<QSO_DATE:8>20260301<TIME_ON:4>1200<FREQ:6>27.555<EOR>\n";
const std::string kExported = "<CALL:6>LA1ABC ";  // the contact as the export writes it

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode;
}

mode_t new_file_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void put(const fs::path& p, const std::string& bytes, mode_t mode = 0644) {
  std::ofstream(p, std::ios::binary) << bytes;
  ::chmod(p.c_str(), mode);
}

// Every file in dir by name, with its size and a hash of its bytes.
std::map<std::string, std::string> contents(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    std::string bytes = read_bytes(e.path());
    out[e.path().filename()] = std::to_string(bytes.size()) + " bytes, hash " +
                               std::to_string(std::hash<std::string>{}(bytes));
  }
  return out;
}

// Files below dir named as the export names its temporary files.
std::vector<std::string> temporary_files(const fs::path& dir) {
  static const std::regex temp(R"(.*\.[A-Za-z0-9]{6})");
  std::vector<std::string> out;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
    if (std::regex_match(e.path().filename().string(), temp)) out.push_back(e.path().string());
  return out;
}

// A station holding one contact, and the export run there so that a hang fails rather than waits.
class ExportTargets : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(talvex.run({"import-adif", "-"}, kContact).status, 0); }
  CommandRun export_to(const std::string& file) {
    pid_t pid = talvex.start({"export-adif", file});
    bool ended = talvex::testing::ends_within(pid);
    CommandRun r = talvex.finish(pid);
    EXPECT_TRUE(ended) << "export-adif " << file << " hung";
    return r;
  }
  fs::path at(const std::string& name) const { return station.root() / name; }

  talvex::testing::TempStation station;
  TalvexCommand talvex{station.root()};
};

TEST_F(ExportTargets, WritesWhatTheNameLeadsToOrRefusesIt) {
  const fs::path root = station.root();
  fs::create_directories(root / "files");
  const std::string refused = ": a file of the station's data directory; nothing was written\n";

  // A place that cannot be written: a read-only file system for root, whom permissions do not
  // stop, else a directory without write permission.
  std::string unwritable_err;
  std::unique_ptr<talvex::testing::Tmpfs> read_only;
  if (::geteuid() == 0) {
    read_only = std::make_unique<talvex::testing::Tmpfs>(root / "locked", "ro");
    if (read_only->mounted()) unwritable_err = "talvex: locked/out.adi: Read-only file system\n";
  } else {
    fs::create_directory(root / "locked");
    ::chmod((root / "locked").c_str(), 0555);
    unwritable_err = "talvex: locked/out.adi: Permission denied\n";
  }
  auto reader = std::make_shared<std::unique_ptr<talvex::testing::FifoReader>>();

  struct Case {
    const char* name;
    std::string file;
    std::function<void()> before;
    int status;
    std::string err;
    std::function<void(const CommandRun&)> after;
  };
  auto nothing = [] {};
  auto no_check = [](const CommandRun&) {};
  std::vector<Case> cases = {
      {"the station's own file", "DBDATA/COUNTRY.DAT", nothing, 1, "talvex: DBDATA/COUNTRY.DAT" + refused, no_check},
      {"another spelling of one", "./DBDATA/../DBDATA/LOGBOOK.DAT", nothing, 1,
       "talvex: ./DBDATA/../DBDATA/LOGBOOK.DAT" + refused, no_check},
      {"a link to one", "country.link", [&] { fs::create_symlink("DBDATA/COUNTRY.DAT", root / "country.link"); }, 1,
       "talvex: country.link" + refused,
       [&](const CommandRun&) { EXPECT_TRUE(fs::is_symlink(root / "country.link")); }},
      {"a hard link to one", "country.hard", [&] { fs::create_hard_link(station.file("COUNTRY"), root / "country.hard"); },
       1, "talvex: country.hard" + refused, no_check},
      {"a new file among them", "DBDATA/log.adi", nothing, 1, "talvex: DBDATA/log.adi" + refused, no_check},
      {"a device that fails part-way", "/dev/full", nothing, 1,
       "talvex: /dev/full: could not write the file; the export stopped part-way\n", no_check},
      {"a character device", "/dev/null", nothing, 0, "",
       [](const CommandRun& r) {
         EXPECT_EQ(r.out, "Exported 1 contacts to /dev/null.\n");
         EXPECT_TRUE(S_ISCHR(mode_of("/dev/null")));
       }},
      {"standard output", "/dev/stdout", nothing, 0, "",
       [](const CommandRun& r) {  // the file, then the line after it
         EXPECT_NE(r.out.find(kExported), std::string::npos) << r.out;
         EXPECT_TRUE(r.out.ends_with("<EOR>\nExported 1 contacts to /dev/stdout.\n")) << r.out;
       }},
      {"a fifo with a reader", "reader.fifo",
       [&] {
         ::mkfifo((root / "reader.fifo").c_str(), 0644);
         *reader = std::make_unique<talvex::testing::FifoReader>(root / "reader.fifo");
       },
       0, "",
       [&](const CommandRun&) {
         EXPECT_NE((*reader)->bytes().find(kExported), std::string::npos);
         EXPECT_TRUE(S_ISFIFO(mode_of(root / "reader.fifo")));
       }},
      {"a fifo no program reads", "lonely.fifo", [&] { ::mkfifo((root / "lonely.fifo").c_str(), 0644); }, 1,
       "talvex: lonely.fifo: No program reads the fifo\n",
       [&](const CommandRun&) { EXPECT_TRUE(S_ISFIFO(mode_of(root / "lonely.fifo"))); }},
      {"links to a file", "link.adi",
       [&] {
         put(root / "files/real.adi", "old");
         fs::create_symlink("real.adi", root / "files/hop.adi");  // relative to its own directory
         fs::create_symlink("files/hop.adi", root / "link.adi");
       },
       0, "",
       [&](const CommandRun&) {
         EXPECT_EQ(fs::read_symlink(root / "link.adi"), "files/hop.adi");
         EXPECT_EQ(fs::read_symlink(root / "files/hop.adi"), "real.adi");
         EXPECT_NE(read_bytes(root / "files/real.adi").find(kExported), std::string::npos);
       }},
      {"a directory", "adir", [&] { fs::create_directory(root / "adir"); }, 1, "talvex: adir: Is a directory\n",
       [&](const CommandRun&) { EXPECT_TRUE(fs::is_empty(root / "adir")); }},
      {"a file only its owner reads", "private.adi", [&] { put(root / "private.adi", "old", 0600); }, 0, "",
       [&](const CommandRun&) {
         EXPECT_EQ(mode_of(root / "private.adi") & 07777, 0600u);
         EXPECT_NE(read_bytes(root / "private.adi").find(kExported), std::string::npos);
       }},
      {"a new file", "new.adi", nothing, 0, "",
       [&](const CommandRun&) { EXPECT_EQ(mode_of(root / "new.adi") & 07777, new_file_mode()); }},
  };
  if (::geteuid() != 0)  // root writes it anyway
    cases.push_back({"a file without write permission", "readonly.adi", [&] { put(root / "readonly.adi", "old", 0444); },
                     1, "talvex: readonly.adi: Permission denied\n",
                     [&](const CommandRun&) { EXPECT_EQ(read_bytes(root / "readonly.adi"), "old"); }});
  const std::map<std::string, std::string> data_files = contents(station.dbdata());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    CommandRun r = export_to(c.file);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err, c.err);
    c.after(r);
    EXPECT_EQ(contents(station.dbdata()), data_files);
    EXPECT_EQ(temporary_files(root), std::vector<std::string>{});
  }
  if (unwritable_err.empty()) GTEST_SKIP() << "no place that cannot be written (root without mount)";
  CommandRun r = export_to("locked/out.adi");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, unwritable_err);
  EXPECT_TRUE(fs::is_empty(root / "locked"));
}

// A killed export leaves its temporary file "out.adi.XXXXXX" (owner-only, unlocked); the next
// export to out.adi removes it, and nothing that is not certainly one of those.
TEST_F(ExportTargets, RemoveOnlyTheirOwnStaleTemporaryFiles) {
  const fs::path root = station.root();
  int held = -1;  // a running writer's lock
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"out.adi.Ab3xYz", [](const fs::path& p) { put(p, "half an export", 0600); }, false},
      {"out.adi.bak", [](const fs::path& p) { put(p, "a backup"); }, true},
      {"out.adi.Ab3xYz7", [](const fs::path& p) { put(p, "seven letters"); }, true},
      {"out.adi.Held01",
       [&](const fs::path& p) {
         put(p, "being written", 0600);
         held = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
         ::flock(held, LOCK_EX);
       },
       true},
      {"out.adi.Link01",
       [&](const fs::path& p) {
         put(root / "linked.txt", "another file");
         fs::create_symlink("linked.txt", p);
       },
       true},
      {"out.adi.Two001",
       [&](const fs::path& p) {
         put(p, "a file of two names", 0600);
         fs::create_hard_link(p, root / "other.name");
       },
       true},
      {"out.adi.Fifo01", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, true},
      {"xout.adi.Ab3xYz", [](const fs::path& p) { put(p, "another file's", 0600); }, true},
  };
  for (const Case& c : cases) c.make(at(c.name));
  bool foreign_owner = ::geteuid() == 0;
  if (foreign_owner) {
    put(at("out.adi.Them01"), "another user's", 0600);
    EXPECT_EQ(::chown(at("out.adi.Them01").c_str(), 65534, 65534), 0);
  }

  CommandRun r = export_to("out.adi");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_bytes(at("out.adi")).find(kExported), std::string::npos);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(fs::symlink_status(at(c.name))), c.kept) << c.name;
  EXPECT_TRUE(!foreign_owner || fs::exists(at("out.adi.Them01"))) << "another user's file";
  ::close(held);
}

}  // namespace
}  // namespace talvex::exchange
