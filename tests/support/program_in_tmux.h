// The built program in a tmux session over a station directory of the test's own, with the waits
// an operator's keys need: before the next key the test waits for a text that only the screen
// after this key shows, and after an Esc for the screen it closed.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/program.h"
#include "runtime/text/strings.h"
#include "tests/support/temp_station.h"
#include "tests/support/tmux_session.h"

namespace talvex::testing {

inline constexpr std::chrono::seconds kTmuxTimeout{30};  // generous: CI is slow under the sanitizers

// What the entry form's lookups look for, in files already created: the own callsign LA9XYZ,
// equipment set 1, 27.555 MHz (channel 9) and Norway (country 1, division 26).
inline void seed_reference(data::DataFiles& f) {
  f.MYC.clear();
  f.MYC.CALLSIGN = "LA9XYZ";
  f.MYC.add();
  f.EQU.clear();
  f.EQU.ID = 1;
  f.EQU.RADIO = "Base";
  f.EQU.add();
  f.FRQ.clear();
  f.FRQ.FREQUENCY = 27555;
  f.FRQ.CHANNEL = 9;
  f.FRQ.REMARK = "Calling";
  f.FRQ.add();
  f.COU.clear();
  f.COU.ID = 1;
  f.COU.COUNTRY = "Norway";
  f.COU.DIVISION = 26;
  f.COU.add();
}

// A station set up as an operator does first: every file created, the settings (own callsign,
// real-time entry, default mode FM and equipment 1) and the reference records above.
inline void seed_station(const TempStation& station) {
  data::DataFiles f(station.root());
  for (files::RecordFile* file : f.files_in_opening_order()) {
    file->create();
    ASSERT_EQ(file->error_code(), 0) << file->path() << ": " << file->error_text();
  }
  f.SYS.clear();
  f.SYS.CALLSIGN = "LA9XYZ";
  f.SYS.CREATE_MODE = "RealTime";
  f.SYS.DEF_MODE = "FM";
  f.SYS.DEF_EQUIPMENT = 1;
  f.SYS.DEF_QSL_TEXT = "Tnx QSO";
  f.SYS.add();
  seed_reference(f);
  for (files::RecordFile* file : f.files_in_opening_order()) {
    ASSERT_EQ(file->error_code(), 0) << file->path() << ": " << file->error_text();
    file->close();
  }
}

class ProgramInTmux : public ::testing::Test {
 protected:
  TempStation station;
  std::unique_ptr<TmuxSession> tmux;
  std::string told;  // the last save's renumbering message (save_outcome)

  std::unique_ptr<TmuxSession> start() {
    return std::make_unique<TmuxSession>(std::vector<std::string>{TALVEX_BINARY}, station.root());
  }
  void keys(const std::vector<std::string>& names) { tmux->send_keys(names); }
  void text(const std::string& t) { tmux->send_text(t); }
  void expect(const std::string& shown) {
    ASSERT_TRUE(tmux->wait_for(shown, kTmuxTimeout)) << shown << "\n" << tmux->screen();
  }
  void expect_gone(const std::string& shown) {
    ASSERT_TRUE(tmux->wait_gone(shown, kTmuxTimeout)) << shown << "\n" << tmux->screen();
  }
  // Waits until one screen line holds every one of parts (a table row with its columns).
  void expect_row(const std::vector<std::string>& parts, std::chrono::milliseconds timeout = kTmuxTimeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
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
  // In the entry form of a new contact, which opens on the callsign: the callsign, then on
  // through the fields to the frequency and Ctrl-Enter (Ctrl-J works in every terminal), and the
  // form closed by the save (save_outcome).
  // while_told: run while the worked-before message waits for its key.
  void log_contact(const std::string& callsign, bool worked_before = false,
                   const std::function<void()>& while_told = {}) {
    ASSERT_NO_FATAL_FAILURE(type_contact(callsign, worked_before, while_told));
    keys({"C-j"});
    std::string failed;
    ASSERT_NO_FATAL_FAILURE(failed = save_outcome());
    ASSERT_EQ(failed, "") << tmux->screen();
  }
  // log_contact up to the Ctrl-Enter: the new contact's fields typed, the form waiting on the
  // frequency.
  void type_contact(const std::string& callsign, bool worked_before = false,
                    const std::function<void()>& while_told = {}) {
    expect("RECORD WILL BE ADDED!");
    text(callsign);
    keys({"Tab"});
    if (worked_before) {
      expect("This callsign has been worked before");
      if (while_told) while_told();
      keys({"Enter"});
      expect_gone("This callsign has been worked before");
    }
    for (int i = 0; i < 9; ++i) keys({"Tab"});  // operator .. own callsign, onto the frequency
    text("27.555");
  }
  // After the entry form's Ctrl-Enter: waits until the form has closed (""), or until the stop
  // dialog shows a failed write ("Feil: SERVER NOT REACHABLE. Ved oppretting til LOGBOOK"), which
  // is left up. On the way it answers the question of a callsign logged before in the same
  // minute of the clock (Enter: save it again) and the message of a new contact saved under
  // another QSO number than the form showed (a key ends it at once), whose text it keeps in
  // told ("SAVED AS QSO NUMBER 6"; "" when there was none).
  std::string save_outcome() {
    told.clear();
    auto deadline = std::chrono::steady_clock::now() + kTmuxTimeout;
    for (std::string screen; (screen = tmux->screen()).find("<UPDLOG>") != std::string::npos;) {
      if (size_t at = screen.find("Feil: "); at != std::string::npos) {
        std::string line = screen.substr(at, screen.find('\n', at) - at);
        return line.substr(0, std::min(line.find("  "), line.find("\u2551")));  // up to the frame
      }
      if (screen.find("worked this minute") != std::string::npos) {
        keys({"Enter"});
        expect_gone("worked this minute");
        continue;
      }
      if (size_t at = screen.find("INFO: SAVED AS QSO NUMBER"); at != std::string::npos) {
        told = screen.substr(at + 6, screen.find_first_of(" \n", at + 26) - at - 6);
        keys({"Enter"});
        expect_gone("INFO: SAVED AS QSO NUMBER");
        continue;
      }
      EXPECT_LT(std::chrono::steady_clock::now(), deadline) << screen;
      if (std::chrono::steady_clock::now() >= deadline) return "the form did not close";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
  }
  // From the main menu into a logbook table: item 0 by QSO Id, 1 by Callsign, 2 by Operator.
  void open_table(int item) {
    expect("TALVEX MAIN MENU");
    keys({"Right", "Enter"});
    expect("<MNULOG>");
    for (int i = 0; i < item; ++i) keys({"Down"});
    keys({"Enter"});
  }
  // From a logbook table back through the logbook menu and out of the program.
  void leave_table_and_end(const std::string& table) {
    keys({"Escape"});
    expect_gone(table);
    keys({"Escape"});
    expect_gone("<MNULOG>");
    keys({"Escape"});
    ASSERT_TRUE(ends());
  }
  // Whether the program has ended (its tmux session with it).
  bool ends() {
    for (int i = 0; i < 500 && tmux->running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return !tmux->running();
  }
};

}  // namespace talvex::testing
