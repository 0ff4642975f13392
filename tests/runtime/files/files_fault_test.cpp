// Faults from outside: a second process wanting the same file, and a process killed while it
// writes. Both use real processes (fork), since file locks and crashes are per process.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "tests/support/files_fixture.h"

namespace talvex::files::testing {
namespace {

// A pipe for acknowledgements from a child: one int32_t per message.
struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(fd), 0); }
  ~Pipe() {
    ::close(fd[0]);
    ::close(fd[1]);
  }
  void send(int32_t v) { EXPECT_EQ(::write(fd[1], &v, sizeof v), ssize_t(sizeof v)); }
  bool receive(int32_t& v) { return ::read(fd[0], &v, sizeof v) == ssize_t(sizeof v); }
  int fd[2];
};

class Faults : public FilesTest {
 protected:
  // The logbook is closed here, so the child is its only user until the parent opens it again.
  void SetUp() override {
    FilesTest::SetUp();
    files.LOG.close();
  }
  int wait_for(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
  }
};

TEST_F(Faults, ASecondProcessGetsFileInUseAndDamagesNothing) {
  Pipe ready, go;
  pid_t child = ::fork();
  if (child == 0) {
    data::DataFiles own(station.root());
    own.LOG.open();
    ready.send(own.LOG.error_code());
    int32_t v;
    go.receive(v);
    own.LOG.QSO_ID = 1;
    own.LOG.add();
    ::_exit(own.LOG.error_code() == 0 ? 0 : 1);
  }
  int32_t child_open = -1;
  ASSERT_TRUE(ready.receive(child_open));
  ASSERT_EQ(child_open, 0);

  auto& log = files.LOG;
  log.open();
  EXPECT_EQ(log.error_code(), FILE_IN_USE);
  EXPECT_EQ(log.error_text(), "FILE IS IN USE");
  EXPECT_FALSE(log.is_open());
  go.send(1);
  int status = wait_for(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  log.open();
  ASSERT_EQ(log.error_code(), 0) << log.error_text();
  EXPECT_EQ(log.count(), 1);
}

TEST_F(Faults, KilledInTheMiddleOfWritesLosesNoAcknowledgedRecord) {
  Pipe acks;
  pid_t child = ::fork();
  if (child == 0) {
    data::DataFiles own(station.root());
    own.LOG.open();
    for (int32_t id = 1; own.LOG.error_code() == 0; ++id) {
      own.LOG.clear();
      own.LOG.QSO_ID = id;
      own.LOG.CALLSIGN = "CALL" + std::to_string(id);
      own.LOG.MEMO = std::string(900, 'm');
      own.LOG.add();
      if (own.LOG.error_code() == 0) acks.send(id);
    }
    ::_exit(1);
  }
  ::close(acks.fd[1]);
  acks.fd[1] = -1;
  std::mt19937 rng(std::random_device{}());
  const int32_t kill_after = std::uniform_int_distribution<int32_t>(20, 200)(rng);
  int32_t last = 0, v = 0;
  while (last < kill_after && acks.receive(v)) last = v;
  ::kill(child, SIGKILL);
  wait_for(child);
  while (acks.receive(v)) last = v;  // acknowledged before the kill
  ASSERT_GE(last, kill_after);

  auto& log = files.LOG;
  log.open();
  ASSERT_EQ(log.error_code(), 0) << log.error_text();
  EXPECT_GE(log.count(), last);
  for (int32_t id = 1; id <= last; ++id) {
    log.QSO_ID = id;
    log.read(log.QSOID_KY);
    ASSERT_EQ(log.error_code(), 0) << "QSO " << id << " was acknowledged";
    EXPECT_EQ(log.CALLSIGN, text::fit("CALL" + std::to_string(id), 13));
  }
  log.close();
  EXPECT_EQ(RawDb(station.file("LOGBOOK")).value("PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace talvex::files::testing
