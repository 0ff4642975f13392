// The logbook in a real terminal, through the menus: three contacts logged into an empty logbook
// (the third with a callsign worked before), seen in the three tables, one stamped, one changed,
// one deleted; and a contact that survives the program being killed right after it shows.
//
// The station is seeded before the program starts with what an operator sets up first: the
// settings (own callsign, real-time entry, default mode and equipment), an own callsign, an
// equipment set, a frequency and a country, so that the form's lookups find what they look for.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "data/program.h"
#include "runtime/text/strings.h"
#include "tests/e2e/tmux_session.h"
#include "tests/runtime/files_fixture.h"
#include "tests/support/temp_station.h"

namespace talvex::testing {
namespace {

constexpr std::chrono::seconds kTimeout{30};  // generous: CI is slow under the sanitizers

void seed(const TempStation& station) {
  data::DataFiles f(station.root());
  for (files::RecordFile* file : f.files_in_opening_order()) {
    file->create();
    ASSERT_EQ(file->error_code(), 0) << file->path() << ": " << file->error_text();
  }
  f.SYS.clear();
  f.SYS.CALLSIGN = text::fit("LA9XYZ", 13);
  f.SYS.CREATE_MODE = text::fit("RealTime", f.SYS.CREATE_MODE.size());
  f.SYS.DEF_MODE = text::fit("FM", 3);
  f.SYS.DEF_EQUIPMENT = 1;
  f.SYS.DEF_QSL_TEXT = text::fit("Tnx QSO", f.SYS.DEF_QSL_TEXT.size());
  f.SYS.add();
  f.MYC.clear();
  f.MYC.CALLSIGN = text::fit("LA9XYZ", 13);
  f.MYC.add();
  f.EQU.clear();
  f.EQU.ID = 1;
  f.EQU.RADIO = text::fit("Base", 20);
  f.EQU.add();
  f.FRQ.clear();
  f.FRQ.FREQUENCY = 27555;
  f.FRQ.CHANNEL = 9;
  f.FRQ.REMARK = text::fit("Calling", 25);
  f.FRQ.add();
  f.COU.clear();
  f.COU.ID = 1;
  f.COU.COUNTRY = text::fit("Norway", 25);
  f.COU.DIVISION = 26;
  f.COU.add();
  for (files::RecordFile* file : f.files_in_opening_order()) {
    ASSERT_EQ(file->error_code(), 0) << file->path() << ": " << file->error_text();
    file->close();
  }
}

class LogbookInTmux : public ::testing::Test {
 protected:
  LogbookInTmux() {
    seed(station);
    tmux = start();
  }

  TempStation station;
  std::unique_ptr<TmuxSession> tmux;

  std::unique_ptr<TmuxSession> start() { return std::make_unique<TmuxSession>(std::vector<std::string>{TALVEX_BINARY}, station.root()); }
  void keys(const std::vector<std::string>& names) { tmux->send_keys(names); }
  void text(const std::string& t) { tmux->send_text(t); }
  void expect(const std::string& shown) {
    ASSERT_TRUE(tmux->wait_for(shown, kTimeout)) << shown << "\n" << tmux->screen();
  }
  void expect_gone(const std::string& shown) {
    ASSERT_TRUE(tmux->wait_gone(shown, kTimeout)) << shown << "\n" << tmux->screen();
  }
  // Waits until one screen line holds every one of parts (a table row with its columns).
  void expect_row(const std::vector<std::string>& parts) {
    auto deadline = std::chrono::steady_clock::now() + kTimeout;
    for (;;) {
      std::string screen = tmux->screen();
      std::istringstream lines(screen);
      for (std::string line; std::getline(lines, line);) {
        bool all = true;
        for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
        if (all) return;
      }
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << parts.front() << "\n" << screen;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // From the main menu into a logbook table: item 0 by QSO Id, 1 by Callsign, 2 by Operator.
  void open_table(int item) {
    expect("TALVEX MAIN MENU");
    keys({"Right", "Enter"});
    expect("<MNULOG>");
    for (int i = 0; i < item; ++i) keys({"Down"});
    keys({"Enter"});
  }
  // In the entry form of a new contact, which opens on the callsign: the callsign, then on
  // through the fields to the frequency and Ctrl-Enter (Ctrl-J works in every terminal).
  void log_contact(const std::string& callsign, bool worked_before = false) {
    expect("RECORD WILL BE ADDED!");
    text(callsign);
    keys({"Tab"});
    if (worked_before) {
      expect("This callsign has been worked before");
      keys({"Enter"});
      expect_gone("This callsign has been worked before");
    }
    for (int i = 0; i < 9; ++i) keys({"Tab"});  // operator .. own callsign, onto the frequency
    text("27.555");
    keys({"C-j"});
    expect_gone("<UPDLOG>");
  }
  // Whether the program has ended (its tmux session with it).
  bool ends() {
    for (int i = 0; i < 500 && tmux->running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return !tmux->running();
  }
  void back_to_logbook_menu(const std::string& table) {
    keys({"Escape"});
    expect_gone(table);
    expect("<MNULOG>");
  }
};

TEST_F(LogbookInTmux, ThreeContactsSeenInEveryOrderStampedChangedDeleted) {
  open_table(0);  // by QSO Id: the logbook is empty, so the form opens for the first contact
  expect("<UPDLOG>");
  log_contact("26AB100");
  expect_row({"0000001", "26AB100", "Norway"});
  keys({"IC"});
  log_contact("DL1XYZ");
  expect_row({"0000002", "DL1XYZ"});
  keys({"IC"});
  log_contact("26AB100", true);  // takes the name, address and country of contact 1
  expect_row({"0000003", "26AB100", "Norway"});

  back_to_logbook_menu("<TBLLOG1>");
  keys({"Down", "Enter"});
  expect("<TBLLOG2>");
  expect_row({"0000001", "26AB100"});
  expect_row({"0000003", "26AB100"});
  expect_row({"0000002", "DL1XYZ"});
  back_to_logbook_menu("<TBLLOG2>");
  keys({"Down", "Enter"});
  expect("<TBLLOG3>");
  expect_row({"0000002", "DL1XYZ"});
  back_to_logbook_menu("<TBLLOG3>");

  keys({"Up", "Up", "Enter"});
  expect("<TBLLOG1>");
  expect_row({"0000003", "Yes \u221A   \u2551"});  // sent when logged (Ack-QSL Yes), not received
  keys({"Home"});
  keys({"F3"});  // QSL received today, on contact 1 under the bar
  expect_row({"0000001", "Yes \u221A \u221A"});

  keys({"Down", "Enter"});  // change contact 2: on to the operator's name
  expect("RECORD WILL BE CHANGED!");
  for (int i = 0; i < 5; ++i) keys({"Tab"});
  text("Hans");
  keys({"C-j"});
  expect_row({"0000002", "DL1XYZ", "Hans"});

  keys({"DC"});  // delete contact 2, still under the bar
  expect("PRESS ENTER TO DELETE!");
  keys({"Enter"});
  expect_gone("DL1XYZ");
  expect_row({"0000003", "26AB100"});
}

TEST_F(LogbookInTmux, ContactShownInTheTableSurvivesAKill) {
  open_table(0);
  log_contact("SM5ABC");
  expect_row({"0000001", "SM5ABC"});
  pid_t pid = std::stoi(tmux->display("#{pane_pid}"));
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  ASSERT_TRUE(ends());

  tmux = start();
  open_table(0);
  expect_row({"0000001", "SM5ABC"});
  keys({"Escape"});
  expect_gone("<TBLLOG1>");
  keys({"Escape"});
  expect_gone("<MNULOG>");
  keys({"Escape"});
  ASSERT_TRUE(ends());
  for (const char* name : {"VERSION", "SYSTEM", "LOGBOOK", "COUNTRY", "IOTA", "FREQUENC", "EQUIPMNT", "MYCALL"})
    EXPECT_EQ(files::testing::RawDb(station.file(name)).value("PRAGMA integrity_check"), "ok") << name;
}

}  // namespace
}  // namespace talvex::testing
