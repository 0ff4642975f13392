// The reindex menu and REINDEX on real files: each choice packs its own file under its message,
// what a pack keeps (contents, key orders, memos, the country statistics), a failed pack, and a
// process killed during the pack of a big logbook.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "maintenance/procedures.h"
#include "tests/logbook/fixture.h"
#include "tests/support/fault_vfs.h"
#include "tests/support/files_fixture.h"

namespace talvex::testing {
namespace {

namespace fs = std::filesystem;
using files::testing::RawDb;

constexpr int kMorseSignalTones = 7;  // "R" and "K": a pause, three elements between pauses

class Reindex : public LogbookTest {
 protected:
  void SetUp() override {
    LogbookTest::SetUp();
    p.SYS.MASTER_SOUND = 1;
  }

  // Chooses the item of the reindex menu by its first letter, then leaves the menu; steps that
  // then queues are met before the menu waits again.
  void reindex(char item, const std::function<void()>& then = {}) {
    script.type(std::string(1, item)).key(keys::kEnter);
    if (then) then();
    script.expect_text(11, 49, "<MNUREIDX>").key(keys::kCtrlEsc);  // the menu is still open
    MNUREIDX(p);
    EXPECT_TRUE(script.done()) << script.remaining();
  }

  // The one screen presented with the window up, checked to come after the "R" and to be
  // followed straight away by the screen the "K" sounds over, with the window closed: so it is
  // what the operator sees for the whole pack. Null when that does not hold.
  const console::ScreenImage* window_through_the_pack() {
    auto up = [](const console::ScreenImage& s) { return s.text(12, 25, 32).find("REINDEXING") != std::string::npos; };
    const auto& tones = script.seen_at_tone;
    if (tones.size() != 2 * kMorseSignalTones || std::any_of(tones.begin(), tones.end(), up)) return nullptr;
    const auto& shown = script.presented;
    auto first = std::find_if(shown.begin(), shown.end(), up);
    if (first == shown.end() || std::find_if(first + 1, shown.end(), up) != shown.end() || first + 1 == shown.end() ||
        first[1].cells != tones[kMorseSignalTones].cells)
      return nullptr;
    return &*first;
  }

  // The record numbers and records of a file in the order of each of the keys.
  std::vector<std::string> orders(files::RecordFile& file, const std::vector<files::Key>& keys,
                                  const std::function<std::string()>& record) {
    std::vector<std::string> out;
    for (const files::Key& key : keys)
      for (const std::string& r : listed(file, key, record)) out.push_back(std::to_string(key.index()) + "|" + r);
    return out;
  }
  std::vector<std::string> log_orders() {
    return orders(p.LOG, {p.LOG.QSOID_KY, p.LOG.DATE_KY, p.LOG.CALLSIGN_KY, p.LOG.OPERATOR_KY, p.LOG.COUID_KY},
                  [&] { return contact(); });
  }
  std::vector<std::string> country_orders() {
    return orders(p.COU, {p.COU.ID_KY, p.COU.COUNTRY_KY, p.COU.DIVISION_KY}, [&] { return country(); });
  }
  std::string contact() {
    return std::to_string(p.LOG.record_number()) + "|" + std::to_string(p.LOG.QSO_ID) + "|" + p.LOG.CALLSIGN + "|" +
           p.LOG.OPERATOR + "|" + std::to_string(p.LOG.COU_ID) + "|" + std::to_string(p.LOG.DATE) + "|" +
           std::string(text::clip(p.LOG.MEMO));
  }
  std::string country() {
    return std::to_string(p.COU.record_number()) + "|" + std::to_string(p.COU.ID) + "|" + p.COU.COUNTRY + "|" +
           std::to_string(p.COU.DIVISION) + "|" + std::to_string(p.COU.WORKED_QSOS) + "|" +
           std::to_string(p.COU.WORKED) + "|" + std::to_string(p.COU.CONFIRMED_QSOS) + "|" +
           std::to_string(p.COU.CONFIRMED);
  }
  // Drops the record numbers (after the key's index), which a pack renumbers 1..n.
  static std::vector<std::string> without_numbers(std::vector<std::string> rows) {
    for (std::string& r : rows) {
      size_t first = r.find('|'), second = r.find('|', first + 1);
      r.erase(first, second - first);
    }
    return rows;
  }
  void remove_record(files::RecordFile& file, int32_t number) {
    file.read(number);
    file.remove();
    ASSERT_EQ(file.error_code(), 0) << file.error_text();
  }
};

TEST_F(Reindex, EachChoicePacksItsFileWithItsMessageShownThroughThePack) {
  struct Case {
    char item;
    const char* message;
    files::RecordFile& file;
    std::function<void(int)> add;  // adds record n (1..3)
  };
  const Case cases[] = {
      {'L', "REINDEXING LOGBOOK DATABASE...", p.LOG, [&](int n) { add_contact({n, "LA" + std::to_string(n) + "X"}); }},
      {'C', "REINDEXING COUNTRY DATABASE...", p.COU, [&](int n) { add_country(n, "Land " + std::to_string(n)); }},
      {'F', "REINDEXING FREQUENCY DATABASE...", p.FRQ, [&](int n) { add_frequency(27000 + n * 10, n); }},
      {'I', "REINDEXING IOTA DATABASE...", p.IOT, [&](int n) { add_iota("EU-00" + std::to_string(n), "Isle"); }},
      {'E', "REINDEXING EQUIPMNT DATABASE...", p.EQU, [&](int n) { add_equipment(n, "Radio"); }},
      {'M', "REINDEXING MYCALL DATABASE...", p.MYC, [&](int n) { add_mycall("LA" + std::to_string(n) + "MY"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    for (int n = 1; n <= 3; ++n) c.add(n);
    remove_record(c.file, 1);
    script.clear_tones();
    script.seen_at_tone.clear();
    script.presented.clear();
    reindex(c.item);

    // The chosen file was packed: its two records renumbered 1 and 2.
    EXPECT_EQ(c.file.count(), 2);
    c.file.read(2);
    EXPECT_EQ(c.file.error_code(), 0);
    c.file.read(3);
    EXPECT_EQ(c.file.error_code(), files::RECORD_NOT_FOUND);

    const console::ScreenImage* window = window_through_the_pack();
    ASSERT_TRUE(window);
    const console::ScreenImage& s = *window;
    EXPECT_EQ(s.text(12, 25, 32), text::centre(c.message, 32));
    EXPECT_EQ(s.at(12, 25).attr, 0x4E);
    EXPECT_EQ(s.at(11, 23).ch, U'┌');  // the frame's corners, 3 rows by 36 columns
    EXPECT_EQ(s.at(13, 58).ch, U'┘');
    EXPECT_EQ(s.at(14, 59).attr, 0x4C);  // the window's last row and column beyond the frame
    EXPECT_FALSE(s.cursor_visible);

    std::vector<console::Tone> r_then_k = {{0, 10}, {1000, 10}, {0, 10}, {1000, 20}, {0, 10}, {1000, 10}, {0, 10},
                                           {0, 10}, {1000, 20}, {0, 10}, {1000, 10}, {0, 10}, {1000, 20}, {0, 10}};
    EXPECT_EQ(script.tones(), r_then_k);
  }
}

TEST_F(Reindex, AFileWithoutDeletedRecordsKeepsItsContentsAndOrders) {
  add_contact({3, "OZ1AB", "Zeta", 7, "Yes", 0, 0, "", text::day_number({2024, 1, 2})});
  add_contact({1, "dl2cd", "alpha", 2, "Yes", 0, 0, "a memo", text::day_number({2023, 5, 6})});
  add_contact({2, "DL2CD", "Alpha", 2, "Yes", 0, 0, "", text::day_number({2023, 5, 6})});
  auto before = log_orders();
  reindex('L');
  EXPECT_EQ(log_orders(), before);
}

TEST_F(Reindex, TheLogbookKeepsEveryMemoWithItsContact) {
  for (int n = 1; n <= 12; ++n)
    add_contact({n, "SM" + std::to_string(n % 4) + "QQ", "Op " + std::to_string(12 - n), n % 3, "Yes", 0, 0,
                 n % 2 ? std::string(918, static_cast<char>('a' + n)) : "", text::day_number({2024, 1, 13 - n})});
  for (int32_t number : {1, 4, 5, 12}) remove_record(p.LOG, number);
  auto before = log_orders();
  reindex('L');
  EXPECT_EQ(p.LOG.count(), 8);
  EXPECT_EQ(without_numbers(log_orders()), without_numbers(before));
  ASSERT_TRUE(read_contact(7));
  EXPECT_EQ(p.LOG.MEMO, std::string(918, 'a' + 7));
  EXPECT_EQ(p.LOG.record_number(), 4);  // 2, 3, 6 before it
}

TEST_F(Reindex, TheCountryFileKeepsItsStatistics) {
  for (int id = 1; id <= 5; ++id) {
    p.COU.clear();
    p.COU.ID = static_cast<int16_t>(id * 10);
    p.COU.COUNTRY = "Country " + std::to_string(6 - id);
    p.COU.DIVISION = static_cast<int16_t>(id % 2);
    p.COU.WORKED_QSOS = static_cast<int16_t>(1000 * id + 7);
    p.COU.WORKED = 1;
    p.COU.CONFIRMED_QSOS = 100 * id;
    p.COU.CONFIRMED = id % 2;
    store(p.COU);
  }
  remove_record(p.COU, 2);
  auto before = country_orders();
  reindex('C');
  EXPECT_EQ(without_numbers(country_orders()), without_numbers(before));
}

TEST_F(Reindex, AnyOtherNumberOnlyOpensAndClosesTheWindow) {
  add_contact({1, "LA1A"});
  add_contact({2, "LA2B"});
  remove_record(p.LOG, 1);
  con.write(12, 20, std::string(40, '#'), 0x07);
  console::ScreenImage beneath = con.image();
  ASSERT_EQ(con.chosen(), 0);  // no menu choice made
  REINDEX(p);
  p.LOG.read(2);
  EXPECT_EQ(p.LOG.error_code(), 0) << "not packed: the record kept its number";
  EXPECT_EQ(con.image().text(12, 1, 80), beneath.text(12, 1, 80));
  EXPECT_EQ(con.image().at(12, 25).attr, 0x07);
}

TEST_F(Reindex, AFailedPackIsShownAndLeavesTheFileAsItWas) {
  close_files();
  {
    files::testing::FaultVfs vfs;
    open_files();
    for (int n = 1; n <= 4; ++n) add_contact({n, "LA" + std::to_string(n) + "X", "", 0, "Yes", 0, 0, "memo"});
    remove_record(p.LOG, 2);
    auto before = log_orders();
    script.clear_tones();
    vfs.arm(files::testing::FaultCall::WRITE, 1, SQLITE_FULL, true);
    reindex('L', [&] {
      script.expect_text(10, 3, "Feil: DISK FULL. Ved reindeksering av LOGBOOK").key(keys::kEnter);
    });
    EXPECT_TRUE(vfs.fired());
    vfs.disarm();
    EXPECT_EQ(script.tones().size(), size_t{kMorseSignalTones}) << "\"R\" only: no \"K\" for a failed pack";
    EXPECT_EQ(log_orders(), before);
    close_files();
  }
}

// --- kill -9 during the pack of a big logbook

// One int32_t per message from a child process; the parent closes its writing end.
struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(fd), 0); }
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) ::close(f);
  }
  void send(int32_t v) { (void)!::write(fd[1], &v, sizeof v); }
  bool receive(int32_t& v) { return ::read(fd[0], &v, sizeof v) == ssize_t(sizeof v); }
  void close_writer() { ::close(fd[1]), fd[1] = -1; }
  int fd[2];
};

class ReindexKilled : public Reindex {
 protected:
  static constexpr int32_t kContacts = 25'000;

  // The big logbook, with a memo on every third contact and every seventh record deleted.
  void make_logbook() {
    std::mt19937 rng(7);
    p.LOG.begin();
    for (int32_t id = 1; id <= kContacts; ++id) {
      p.LOG.clear();
      p.LOG.QSO_ID = id;
      p.LOG.CALLSIGN = "DL" + std::to_string(rng() % 10) + "X" + std::to_string(rng() % 1000);
      p.LOG.OPERATOR = "Operator " + std::to_string(rng() % 5000);
      p.LOG.DATE = 80000 + static_cast<int32_t>(rng() % 3650);
      p.LOG.COU_ID = static_cast<int16_t>(1 + rng() % 300);
      if (id % 3 == 0) p.LOG.MEMO = "Memo of contact " + std::to_string(id);
      p.LOG.add();
    }
    p.LOG.commit();
    ASSERT_EQ(p.LOG.error_code(), 0) << p.LOG.error_text();
    close_files();
    RawDb(station.file("LOGBOOK")).exec("DELETE FROM LOGBOOK WHERE RECNO % 7 = 0");
  }

  // Every record with its number, in record order, folded into one value.
  size_t contents() {
    size_t h = 0;
    for (const std::string& row : RawDb(station.file("LOGBOOK")).rows("SELECT * FROM LOGBOOK ORDER BY RECNO"))
      h = h * 1'000'003 ^ std::hash<std::string>{}(row);
    return h;
  }

  void restore(const fs::path& copy) {
    fs::remove(fs::path(station.file("LOGBOOK")) += "-wal");
    fs::copy_file(copy, station.file("LOGBOOK"), fs::copy_options::overwrite_existing);
  }

  // Runs REINDEX of the logbook in a child process through the menu; kills it after delay.
  // True when it was killed before the pack had finished.
  bool reindex_killed_after(std::chrono::microseconds delay) {
    Pipe started, finished;
    pid_t child = ::fork();
    if (child == 0) {
      console::ScriptBackend own_script;
      console::Console own_con{own_script};
      data::Program own{own_con, station.root()};
      own.LOG.open();
      own_script.type("L").key(keys::kEnter).key(keys::kCtrlEsc);
      started.send(own.LOG.error_code());
      MNUREIDX(own);
      finished.send(own.LOG.error_code());
      ::_exit(0);
    }
    finished.close_writer();
    int32_t opened = -1, packed = -1;
    EXPECT_TRUE(started.receive(opened));
    EXPECT_EQ(opened, 0);
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return !finished.receive(packed);
  }
};

TEST_F(ReindexKilled, LeavesTheLogbookAllAsBeforeOrAllAsAfter) {
  make_logbook();
  const fs::path unpacked = station.root() / "LOGBOOK.unpacked";
  fs::copy_file(station.file("LOGBOOK"), unpacked);
  const size_t before = contents();

  p.LOG.open();
  auto start = std::chrono::steady_clock::now();
  p.LOG.pack();
  auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_EQ(p.LOG.error_code(), 0) << p.LOG.error_text();
  p.LOG.close();
  const size_t after = contents();
  ASSERT_NE(before, after);

  int cut_off = 0;
  for (int tenths : {1, 3, 5, 7, 9, 12}) {
    SCOPED_TRACE("killed after " + std::to_string(tenths) + " tenths of a pack");
    restore(unpacked);
    if (reindex_killed_after(took * tenths / 10)) ++cut_off;
    p.LOG.open();
    EXPECT_EQ(p.LOG.error_code(), 0) << p.LOG.error_text();
    EXPECT_EQ(p.LOG.count(), kContacts - kContacts / 7);
    p.LOG.close();
    EXPECT_EQ(RawDb(station.file("LOGBOOK")).value("PRAGMA integrity_check"), "ok");
    size_t now = contents();
    EXPECT_TRUE(now == before || now == after) << "a half-packed logbook";
  }
  EXPECT_GT(cut_off, 0) << "no kill came during a pack";
}

}  // namespace
}  // namespace talvex::testing
