// Hostile files for import-adif, through the built program under a limit on its memory: a value
// of 100 MB, two million tiny fields, nesting without end, a device and a pipe that never end.
// The program reads each in pieces and ends with its exit status and message, never out of
// memory, and changes nothing where it refuses the file.
//
// AddressSanitizer reserves terabytes of address space, which no limit on it lets through, so a
// sanitizer build runs the same files without the limit and checks the statuses and messages.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "tests/exchange/talvex_command.h"
#include "tests/support/files_fixture.h"
#include "tests/support/temp_station.h"

namespace talvex::exchange {
namespace {

using testing::CommandRun;
using testing::TalvexCommand;

#if defined(__SANITIZE_ADDRESS__)
constexpr rlim_t kAddressSpace = 0;
#else
// About twice what the program takes for an import of one contact: far below what any of the
// files would take if it were held whole.
constexpr rlim_t kAddressSpace = 64 << 20;
#endif

// Generated data: head, then body again and again (without end when repeats is 0), then tail.
struct Generated {
  std::string head, body;
  uint64_t repeats = 0;
  std::string tail;

  // Writes it to fd with nothing but write(2), as a forked process may; false when fd is closed
  // first.
  bool write_to(int fd) const {
    if (!write_all(fd, head)) return false;
    for (uint64_t i = 0; repeats == 0 || i < repeats; ++i)
      if (!write_all(fd, body)) return false;
    return write_all(fd, tail);
  }

 private:
  static bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = write(fd, bytes.data(), bytes.size());
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
};

// A pipe that a process of its own writes the data into; the pipe's other end closed ends it.
class Feeder {
 public:
  explicit Feeder(const Generated& data) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);  // fewer turns between the two: 4 GiB in a second or two
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      _exit(data.write_to(fds[1]) ? 0 : 1);
    }
    close(fds[1]);
    read_end_ = fds[0];
  }
  ~Feeder() {
    close(read_end_);
    waitpid(pid_, nullptr, 0);
  }
  int read_end() const { return read_end_; }

 private:
  pid_t pid_;
  int read_end_;
};

std::string contact(const std::string& call) {
  return "<CALL:" + std::to_string(call.size()) + ">" + call + "<QSO_DATE:8>20260301<TIME_ON:4>1200<EOR>\n";
}

const std::string kMiB(1 << 20, 'x');

TEST(ImportMemory, HostileFilesEndWithTheirStatusWithinALimitOnMemory) {
  talvex::testing::TempStation station;
  TalvexCommand talvex(station.root());
  ASSERT_EQ(talvex.run({"import-adif", "-"}, contact("LA1ABC")).status, 0);
  talvex.limit_address_space(kAddressSpace);
  auto logged = [&station] {
    return files::testing::RawDb(station.file("LOGBOOK")).value("SELECT COUNT(*) FROM LOGBOOK");
  };
  auto summary = [](const std::string& reason) {
    return "Imported: 1\nSkipped as duplicates: 0\nRejected: 1\n  record 1: " + reason + "\n";
  };
  const std::string endless = "the data goes on beyond 4 GiB, more than any log holds; nothing was changed\n";
  struct Case {
    const char* what;
    std::string file;  // "-": the data through a pipe; else a file it is written to, or a device
    Generated data;
    int status;
    std::string out, err;
  };
  const Case cases[] = {
      {"a value of 100 MB",
       "-",
       {"<NOTES:104857600>", kMiB, 100, "<EOR>" + contact("SM5XY")},
       0,
       summary("NOTES is over 32768 bytes"),
       ""},
      {"two million tiny fields in 12 MB",
       "fields.adi",
       {"", "<A:1>x", 2'000'000, "<EOR>" + contact("OZ1AB")},
       0,
       summary("over 500 fields"),
       ""},
      {"an ADX value of 100 MB",
       "-",
       {"<ADX><RECORDS><RECORD><NOTES>", kMiB, 100,
        "</NOTES></RECORD><RECORD><CALL>DL1AB</CALL><QSO_DATE>20260301</QSO_DATE></RECORD></RECORDS></ADX>"},
       0,
       summary("NOTES is over 32768 bytes"),
       ""},
      {"ADX nested without end",
       "nested.adx",
       {"<ADX><RECORDS>", "<a>", 5'000'000, ""},
       1,
       "",
       "talvex: nested.adx: XML error at line 1: over 16 MiB of markup held at once (a tag, comment, nesting or "
       "names without end); nothing was changed\n"},
      {"a device that never ends", "/dev/zero", {}, 1, "", "talvex: /dev/zero: " + endless},
      {"a pipe that never ends",
       "-",
       {"<CALL:6>PA1ABC<NOTES:999999999>", kMiB, 0, ""},
       1,
       "",
       "talvex: standard input: " + endless},
  };
  for (const Case& c : cases) {
    const std::string before = logged();
    CommandRun r;
    if (c.file == "-") {
      Feeder feeder(c.data);
      r = talvex.finish(talvex.start({"import-adif", "-"}, "", -1, feeder.read_end()));
    } else {
      if (!c.file.starts_with("/dev/")) {
        int fd = open((station.root() / c.file).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_TRUE(c.data.write_to(fd)) << c.what;
        close(fd);
      }
      r = talvex.run({"import-adif", c.file});
    }
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(logged(), std::to_string(std::stoi(before) + (c.status == 0 ? 1 : 0))) << c.what;
  }
}

}  // namespace
}  // namespace talvex::exchange
