// An analysis killed with SIGKILL: a child process analyses a logbook of 50,000 contacts in
// 3,000 countries and is killed at a chosen moment; the files then pass integrity_check and the
// counters are all as they were before the run, or all as a complete run leaves them.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "maintenance/procedures.h"
#include "tests/maintenance/analysis_fixture.h"

namespace talvex::testing {
namespace {

constexpr int kContacts = 50000, kCountries = 3000, kConfirmedEvery = 7;

// The child's console: a clock that moves a second at every reading, so that the progress is
// shown every time it is looked at, and a screen that tells the parent when the nth picture of
// a phase is presented, then waits there to be killed.
class KillPoint : public console::ScriptBackend {
 public:
  KillPoint(const char* phase, int nth, int ack_fd) : phase_(phase), nth_(nth), ack_fd_(ack_fd) {}
  int32_t clock() override { return ticks_ += 100; }
  void present(const console::ScreenImage& image) override {
    std::string field = image.text(12, 16, 50);
    if (phase_ && text::trim(field).starts_with(phase_) && ++seen_ == nth_) acknowledge_and_wait(ack_fd_);
  }
  static void acknowledge_and_wait(int fd) {
    char ack = 1;
    if (::write(fd, &ack, 1) == 1)
      for (;;) ::pause();
    ::_exit(2);
  }

 private:
  const char* phase_;
  int nth_, ack_fd_;
  int seen_ = 0;
  int32_t ticks_ = 100;
};

struct KillCase {
  const char* name;
  const char* phase;  // none: once the analysis has returned
  int nth;
  bool complete;  // the counters a complete run leaves, else those of before
};

const KillCase kKills[] = {
    {"WhileCountingTheLogbook", "ANALYZING LOGBOOK DATABASE: ", 5, false},
    {"InTheMiddleOfTheRewrite", "ANALYZING COUNTRY DATABASE: ", 4, false},
    {"AfterTheRun", nullptr, 0, true},
};

class AnalysisKilled : public AnalysisTest, public ::testing::WithParamInterface<KillCase> {
 protected:
  // 3,000 countries with counters no run would give (1 contact, confirmed), and the logbook.
  void seed() {
    close_files();
    files::testing::RawDb cou(station.file("COUNTRY"));
    ASSERT_EQ(cou.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                       std::to_string(kCountries) +
                       ") INSERT INTO COUNTRY (ID, COUNTRY, WORKED_QSOS, WORKED, CONFIRMED_QSOS, CONFIRMED) "
                       "SELECT i, 'Country ' || i, 1, 1, 1, 1 FROM n"),
              "");
    ASSERT_EQ(files::testing::RawDb(station.file("LOGBOOK")).exec(seeded_contacts_sql(kContacts, kCountries, kConfirmedEvery)), "");
  }

  // The counters of every country, as RawDb::rows gives them.
  static std::vector<std::string> counters(bool complete) {
    std::vector<std::array<int, 2>> n(kCountries + 1, {0, 0});
    for (int i = 1; i <= kContacts; ++i) {
      auto& c = n[static_cast<size_t>(1 + i % kCountries)];
      ++c[0];
      c[1] += i % kConfirmedEvery == 0;
    }
    std::vector<std::string> rows;
    for (int id = 1; id <= kCountries; ++id) {
      auto [worked, confirmed] = complete ? n[static_cast<size_t>(id)] : std::array<int, 2>{1, 1};
      rows.push_back(std::to_string(id) + "|" + std::to_string(worked) + "|" + std::to_string(worked > 0) + "|" +
                     std::to_string(confirmed) + "|" + std::to_string(confirmed > 0));
    }
    return rows;
  }
};

TEST_P(AnalysisKilled, LeavesTheCountersAsBeforeOrAsAfter) {
  const KillCase& c = GetParam();
  seed();
  int acks[2];
  ASSERT_EQ(::pipe(acks), 0);
  pid_t child = ::fork();
  if (child == 0) {
    KillPoint backend(c.phase, c.nth, acks[1]);
    console::Console own_con(backend);
    data::Program own(own_con, station.root());
    for (files::RecordFile* f : own.files_in_opening_order()) f->open();
    ANALYZE(own);
    if (!c.phase) KillPoint::acknowledge_and_wait(acks[1]);
    ::_exit(1);  // the kill point was never reached
  }
  ::close(acks[1]);
  char ack = 0;
  bool reached = ::read(acks[0], &ack, 1) == 1;
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(acks[0]);
  ASSERT_TRUE(reached) << "the child ended before its kill point";
  ASSERT_TRUE(WIFSIGNALED(status));

  open_files();  // as start-up would: the cut-off transaction is rolled back here
  close_files();
  for (const char* file : {"COUNTRY", "LOGBOOK"})
    EXPECT_EQ(files::testing::RawDb(station.file(file)).value("PRAGMA integrity_check"), "ok") << file;
  EXPECT_EQ(files::testing::RawDb(station.file("COUNTRY"))
                .rows("SELECT ID, WORKED_QSOS, WORKED, CONFIRMED_QSOS, CONFIRMED FROM COUNTRY ORDER BY ID"),
            counters(c.complete));
}

INSTANTIATE_TEST_SUITE_P(Analysis, AnalysisKilled, ::testing::ValuesIn(kKills),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talvex::testing
