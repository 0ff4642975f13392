// The output devices: where the bytes of a device text land, the error code of a device that
// cannot be opened, and a write that fails part-way reported as a failure naming the device.
#include "runtime/printer/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <vector>
#include <optional>
#include <string>

#include "runtime/files/error.h"
#include "tests/support/print_system.h"

namespace talvex::testing {
namespace {

namespace fs = std::filesystem;

// Writes bytes through one report's open and close, then ends the printout.
std::optional<printer::Printers::Failure> print(printer::Printers& printers, const std::string& device,
                                                const std::string& bytes, int& error) {
  printer::PrinterOutput& out = printers.open(device, error);
  out.write(bytes);
  printers.close(out);
  printers.finish();
  return printers.failure();
}

class Devices : public ::testing::Test {
 protected:
  TempStation station;
  TempStation devices;  // stands for /dev
  std::string file(const std::string& name) const { return read_bytes((station.root() / name).string()); }
  void put(const fs::path& path, const std::string& bytes) const {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::optional<printer::Printers::Failure> print(const std::string& device, const std::string& bytes,
                                                  int& error) {
    printer::Printers printers({.station = station.root(), .devices = devices.root()});
    return testing::print(printers, device, bytes, error);
  }
};

// Files: replaced, appended, created, in a directory, and the DOS spelling of the path.
TEST_F(Devices, FileNamesAreRelativeToTheStationDirectory) {
  struct Case {
    const char* device;
    const char* before;  // the file's contents before; nullptr: no file
    const char* file;
    const char* after;
  };
  const Case cases[] = {
      {"QSL.TXT", "old card", "QSL.TXT", "new"},
      {"+QSL.TXT", "old card", "QSL.TXT", "old cardnew"},
      {"+NEW.TXT", nullptr, "NEW.TXT", "new"},
      {"+ SPACED.TXT  ", "x", "SPACED.TXT", "xnew"},  // blanks after the prefix and at the end
      {".\\OUT\\QSL.TXT", "old", "OUT/QSL.TXT", "new"},
      {"OUT\\LBL.TXT", nullptr, "OUT/LBL.TXT", "new"},
  };
  fs::create_directory(station.root() / "OUT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    if (c.before) put(station.root() / c.file, c.before);
    NoPrintSystem no_lp;
    int error = -1;
    EXPECT_FALSE(print(c.device, "new", error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(file(c.file), c.after);
    EXPECT_FALSE(fs::exists(station.root() / printer::kNoPrintSystemFile));
  }
}

// Printer names, blank and NUL: the standard printer is the stand-in lp, one raw job per printout.
TEST_F(Devices, PrinterNamesGoToTheStandardPrinter) {
  struct Case {
    const char* device;
    bool to_lp;
  };
  const Case cases[] = {{"PRN", true}, {"prn", true}, {"", true}, {"          ", true}, {"+PRN", true},
                        {"LPT1", true}, {"LPT3", true}, {"NUL", false}, {"nul", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.device + "\"");
    StandInLp lp;
    int error = -1;
    EXPECT_FALSE(print(c.device, "bytes", error));
    EXPECT_EQ(error, 0);  // an LPT without its device is no error: it is the standard printer
    EXPECT_EQ(lp.input(), c.to_lp ? "bytes" : "");
    EXPECT_EQ(lp.args(), c.to_lp ? "-o raw\n" : "");
  }
  // Nothing was written in the station directory: it still holds only DBDATA.
  EXPECT_EQ(std::distance(fs::directory_iterator(station.root()), fs::directory_iterator()), 1);
}

TEST_F(Devices, TheReportsOfOnePrintoutMakeOnePrintJob) {
  StandInLp lp;
  printer::Printers printers({.station = station.root(), .devices = devices.root()});
  int error = 0;
  for (const char* device : {"PRN", "+PRN"}) {
    printer::PrinterOutput& out = printers.open(device, error);
    out.write(device);
    printers.close(out);
  }
  EXPECT_EQ(lp.args(), "");  // the job is still open
  printers.finish();
  EXPECT_EQ(lp.args(), "-o raw\n");
  EXPECT_EQ(lp.input(), "PRN+PRN");
}

// LPTn is the local printer device when the machine has one: the USB device before the parallel.
TEST_F(Devices, LptNamesTheLocalPrinterDeviceWhenThereIsOne) {
  put(devices.root() / "lp0", "");
  put(devices.root() / "usb" / "lp1", "");
  put(devices.root() / "lp1", "");
  StandInLp lp;
  int error = -1;
  EXPECT_FALSE(print("LPT1", "one", error));
  EXPECT_FALSE(print("lpt2", "two", error));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(read_bytes((devices.root() / "lp0").string()), "one");
  EXPECT_EQ(read_bytes((devices.root() / "usb" / "lp1").string()), "two");
  EXPECT_EQ(read_bytes((devices.root() / "lp1").string()), "");
  EXPECT_EQ(lp.input(), "");
}

// A device that cannot be opened: the output goes to the standard printer and the error code says
// why; the printout itself succeeds.
TEST_F(Devices, ADeviceThatCannotBeOpenedGoesToTheStandardPrinter) {
  struct Case {
    std::string device;
    int error;
  };
  fs::create_directory(station.root() / "ADIR");
  put(devices.root() / "lp0", "");
  fs::permissions(devices.root() / "lp0", fs::perms::owner_read);
  // The station's own data files, which the program holds open, are never printed over.
  fs::create_directory(station.root() / "DBDATA");
  put(station.root() / "DBDATA" / "COUNTRY.DAT", "data");
  fs::create_symlink(station.root() / "DBDATA" / "COUNTRY.DAT", station.root() / "LINKED.TXT");
  std::vector<Case> cases = {{"NODIR\\QSL.TXT", files::PATH_NOT_FOUND},
                             {"+NODIR\\QSL.TXT", files::PATH_NOT_FOUND},
                             {"ADIR", files::FILE_ERROR},
                             {"DBDATA\\COUNTRY.DAT", files::ACCESS_DENIED},
                             {"+DBDATA\\COUNTRY.DAT", files::ACCESS_DENIED},
                             {"DBDATA\\NEW.TXT", files::ACCESS_DENIED},
                             {"LINKED.TXT", files::ACCESS_DENIED}};
  put(station.root() / "READONLY.TXT", "old");
  fs::permissions(station.root() / "READONLY.TXT", fs::perms::owner_read);
  if (::geteuid() != 0) {  // root opens them anyway
    cases.push_back({"LPT1", files::ACCESS_DENIED});
    cases.push_back({"READONLY.TXT", files::ACCESS_DENIED});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    StandInLp lp;
    int error = 0;
    EXPECT_FALSE(print(c.device, "card", error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(lp.input(), "card");
  }
  EXPECT_FALSE(fs::exists(station.root() / "NODIR"));
  EXPECT_EQ(file("DBDATA/COUNTRY.DAT"), "data");
  EXPECT_FALSE(fs::exists(station.root() / "DBDATA" / "NEW.TXT"));
}

// Without a print system the standard printer's output is kept, printout after printout.
TEST_F(Devices, WithoutAPrintSystemTheStandardPrinterIsAFile) {
  NoPrintSystem no_lp;
  int error = -1;
  EXPECT_FALSE(print("PRN", "first ", error));
  EXPECT_FALSE(print("", "second", error));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(file(printer::kNoPrintSystemFile), "first second");
}

// A write that fails part-way is a failure of that device, with its cause; the first failure of a
// printout is the one kept.
TEST_F(Devices, AFailedWriteIsReportedWithTheDevice) {
  std::string big(1 << 20, 'x');  // more than the pipe and the buffer hold
  struct Case {
    const char* name;
    std::string device;
    int lp_exit;
    bool lp_reads;
    const char* failed_device;
    const char* cause;
  };
  const Case cases[] = {
      {"disk full", "/dev/full", 0, true, "/dev/full", "DISK FULL"},
      {"disk full, appending", "+/dev/full", 0, true, "/dev/full", "DISK FULL"},
      {"queue refuses after reading", "PRN", 1, true, "PRN", "PRINT QUEUE REFUSED THE JOB"},
      {"queue ends without reading", "", 1, false, "PRN", "PRINT QUEUE REFUSED THE JOB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandInLp lp(c.lp_exit, c.lp_reads);
    int error = -1;
    auto failure = print(c.device, big, error);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->device, c.failed_device);
    EXPECT_EQ(failure->cause, c.cause);
  }
}

// A fifo is written through, opened without waiting: one that no program reads is a device that
// cannot be opened, one whose reader leaves is a failed write, never an end of the program.
TEST_F(Devices, AFifoIsWrittenThroughWhileAProgramReadsIt) {
  const fs::path fifo = station.root() / "CARD.FIFO";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const char* device : {"CARD.FIFO", "+CARD.FIFO"}) {
    SCOPED_TRACE(device);
    StandInLp lp;
    EXPECT_EQ(open_error_in_child([&](int& error) { return print(device, "card", error); }), files::NO_READER)
        << "the printout returned, with the error code";
    EXPECT_EQ(lp.input(), "card");
    FifoReader reader(fifo);
    int error = -1;
    EXPECT_FALSE(print(device, "card", error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(reader.bytes(), "card");
  }
  int read_end = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  printer::Printers printers({.station = station.root(), .devices = devices.root()});
  int error = -1;
  printer::PrinterOutput& out = printers.open("CARD.FIFO", error);
  EXPECT_EQ(error, 0);
  ::close(read_end);
  out.write("card");
  printers.finish();
  ASSERT_TRUE(printers.failure());
  EXPECT_EQ(printers.failure()->device, "CARD.FIFO");
  struct stat st {};
  ::lstat(fifo.c_str(), &st);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A full disk while a file is printed leaves the file as it was: the printout goes into a file
// beside it, which takes its place only when the printout is whole.
TEST_F(Devices, AFullDiskLeavesTheOldFileWhole) {
  const fs::path disk = station.root() / "DISK";
  Tmpfs tmpfs(disk, "size=64k");
  if (!tmpfs.mounted()) GTEST_SKIP() << "a small file system needs root";
  const std::string old(10000, 'o');
  put(disk / "LOG.TXT", old);
  ::chmod((disk / "LOG.TXT").c_str(), 0640);
  printer::Printers printers({.station = disk, .devices = devices.root()});
  int error = -1;
  for (const char* device : {"LOG.TXT", "+LOG.TXT"}) {  // the skeleton's start, then the main report
    printer::PrinterOutput& out = printers.open(device, error);
    EXPECT_EQ(error, 0);
    out.write(std::string(1 << 20, 'n'));
    printers.close(out);
  }
  printers.finish();
  ASSERT_TRUE(printers.failure());
  EXPECT_EQ(printers.failure()->cause, "DISK FULL");
  const std::string after = read_bytes((disk / "LOG.TXT").string());
  EXPECT_TRUE(after == old) << "LOG.TXT is now " << after.size() << " bytes";
  EXPECT_EQ(std::distance(fs::directory_iterator(disk), fs::directory_iterator()), 1) << "no file left beside it";

  printer::Printers again({.station = disk, .devices = devices.root()});
  EXPECT_FALSE(testing::print(again, "LOG.TXT", "new", error));  // one that fits takes its place
  EXPECT_EQ(read_bytes((disk / "LOG.TXT").string()), "new");
  EXPECT_EQ(fs::status(disk / "LOG.TXT").permissions(), fs::perms(0640)) << "with the old file's permissions";
}

TEST_F(Devices, AStandardPrinterFileThatCannotBeWrittenIsAFailure) {
  NoPrintSystem no_lp;
  fs::create_directory(station.root() / printer::kNoPrintSystemFile);  // a directory in its place
  int error = 0;
  auto failure = print("PRN", "card", error);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->device, "PRN");
}

}  // namespace
}  // namespace talvex::testing
