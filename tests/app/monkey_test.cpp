// The whole program from start-up under a long pseudo-random run of the keys the screens use,
// from fixed seeds: nothing may throw, stop in a write failure or damage a file. Each run starts
// over a small station; when the keys lead out of the main menu the program starts again with the
// keys that are left, until they run out (the script's normal end).
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "app/shell.h"
#include "runtime/text/strings.h"
#include "tests/app/fixture.h"
#include "tests/support/files_fixture.h"
#include "tests/support/screen_dump.h"

namespace talvex::testing {
namespace {

using namespace talvex::keys;

constexpr int kWait = -1;  // not a key: 60 hundredths pass, so a table's search pause ends

struct Weighted {
  int key;
  int weight;
};

// The keys and how often each comes. Esc and Ctrl-Esc are rare so that the keys reach deep into
// the screens before they lead back out.
std::vector<Weighted> key_weights() {
  std::vector<Weighted> w;
  for (char c = 'A'; c <= 'Z'; ++c) w.push_back({c, 2});
  for (char c = 'a'; c <= 'z'; ++c) w.push_back({c, 1});
  for (char c = '0'; c <= '9'; ++c) w.push_back({c, 3});
  w.insert(w.end(), {{' ', 8}, {'-', 3}, {kEnter, 40}, {kEsc, 10}, {kCtrlEsc, 1}, {kTab, 10},
                     {kShiftTab, 6}, {kUp, 8}, {kDown, 10}, {kLeft, 4}, {kRight, 4}, {kHome, 4},
                     {kEnd, 4}, {kPgUp, 4}, {kPgDn, 4}, {kCtrlPgUp, 3}, {kCtrlPgDn, 3}, {kIns, 12},
                     {kDel, 8}, {kBackspace, 6}, {kCtrlEnter, 10}, {kWait, 8}});
  for (int n = 1; n <= 10; ++n) w.push_back({F(n), n >= 7 && n <= 9 ? 2 : 1});
  return w;
}

bool shows_stop_dialog(const console::ScreenImage& s) {
  for (int row = 1; row <= console::kRows; ++row)
    if (shown(s, row, 1, console::kCols).find("Esc = End the program") != std::string::npos) return true;
  return false;
}

// Hands out the seed's keys one at a time whenever the program asks for one and the script is
// empty, and notes the first screen that shows the stop dialog.
class MonkeyBackend : public console::ScriptBackend {
 public:
  MonkeyBackend(uint32_t seed, int keys) : rng_(seed), left_(keys), weights_(key_weights()) {
    for (const Weighted& k : weights_) total_ += k.weight;
  }

  int read_key(int timeout_hundredths) override {
    calls_since_key_ = 0;
    if (done() && left_ > 0) feed();
    return ScriptBackend::read_key(timeout_hundredths);
  }
  void present(const console::ScreenImage& image) override {
    ScriptBackend::present(image);
    if (stop_screen_.empty() && shows_stop_dialog(image)) stop_screen_ = trail() + "\n" + console::dump_screen(image);
  }

  // The clock is read in every wait; read this often without a key taken, the program is stuck.
  int32_t clock() override {
    if (++calls_since_key_ > kStuckCalls) {
      calls_since_key_ = 0;
      throw std::runtime_error("the program runs on without taking a key");
    }
    return ScriptBackend::clock();
  }

  int left() const { return left_; }
  int given() const { return given_; }
  const std::string& stop_screen() const { return stop_screen_; }
  // The last keys given, for reproducing a finding.
  std::string trail() const {
    std::string out = "after key " + std::to_string(given_) + ", the last ones:";
    for (int k : recent_) out += " " + std::to_string(k);
    return out;
  }

 private:
  void feed() {
    int pick = static_cast<int>(rng_() % static_cast<uint32_t>(total_));
    int key = weights_.back().key;
    for (const Weighted& k : weights_) {
      if (pick < k.weight) {
        key = k.key;
        break;
      }
      pick -= k.weight;
    }
    --left_;
    ++given_;
    recent_.push_back(key);
    if (recent_.size() > 40) recent_.pop_front();
    if (key == kWait)
      wait(60);
    else
      this->key(key);
  }

  static constexpr int kStuckCalls = 1000000;
  std::mt19937 rng_;
  int calls_since_key_ = 0;
  int left_;
  int given_ = 0;
  int total_ = 0;
  std::vector<Weighted> weights_;
  std::deque<int> recent_;
  std::string stop_screen_;
};

// A few records in each reference file and a station record, stored through the record files.
void seed_station(const std::filesystem::path& root) {
  data::DataFiles d(root);
  for (files::RecordFile* f : d.files_in_opening_order()) {
    f->create();
    ASSERT_EQ(f->error_code(), 0) << f->path() << ": " << f->error_text();
  }
  auto store = [](files::RecordFile& f) {
    f.add();
    ASSERT_EQ(f.error_code(), 0) << f.path() << ": " << f.error_text();
  };
  const char* countries[][3] = {{"Norway", "EU", "14"}, {"Sweden", "EU", "14"}, {"Brazil", "SA", "11"}};
  int id = 0;
  for (const auto& c : countries) {
    d.COU.clear();
    d.COU.ID = static_cast<int16_t>(++id);
    d.COU.COUNTRY = c[0];
    d.COU.DIVISION = static_cast<int16_t>(id * 3);
    d.COU.CONTINENT = c[1];
    d.COU.WAZ_ZONE = c[2];
    store(d.COU);
  }
  const int32_t frequencies[] = {26965, 27555, 27605};
  for (int i = 0; i < 3; ++i) {
    d.FRQ.clear();
    d.FRQ.FREQUENCY = frequencies[i];
    d.FRQ.CHANNEL = static_cast<int16_t>(i + 1);
    d.FRQ.A = i == 2 ? "A" : "";
    d.FRQ.REMARK = "calling";
    store(d.FRQ);
  }
  const char* islands[][2] = {{"EU-011", "Lofoten"}, {"EU-033", "Svalbard"}, {"SA-001", "Fernando"}};
  for (const auto& i : islands) {
    d.IOT.clear();
    d.IOT.ID = i[0];
    d.IOT.GROUP = i[1];
    store(d.IOT);
  }
  for (int i = 1; i <= 2; ++i) {
    d.EQU.clear();
    d.EQU.ID = static_cast<uint8_t>(i);
    d.EQU.RADIO = "Base " + std::to_string(i);
    d.EQU.AMPLIFIER = i == 2 ? "Linear" : "";
    d.EQU.OUTPUT_WATTS = static_cast<int16_t>(4 * i);
    store(d.EQU);
  }
  for (const char* call : {"1AT001", "13RC123"}) {
    d.MYC.clear();
    d.MYC.CALLSIGN = call;
    store(d.MYC);
  }
  d.SYS.clear();
  d.SYS.CALLSIGN = "1AT001";
  d.SYS.COUNTRY = "Norway";
  d.SYS.MASTER_SOUND = 1;
  store(d.SYS);
}

// Every data file sound on disk, opening cleanly, with no record the forms would refuse.
void expect_sound_files(const TempStation& station) {
  data::DataFiles d(station.root());
  for (files::RecordFile* f : d.files_in_opening_order()) {
    std::string name = f->definition().name;
    EXPECT_EQ(files::testing::RawDb(station.file(name)).value("PRAGMA integrity_check"), "ok") << name;
    f->open();
    EXPECT_EQ(f->error_code(), 0) << name << ": " << f->error_text();
  }
  auto each = [](files::RecordFile& f, auto test) {
    f.set_position();
    for (f.next(); f.error_code() == 0; f.next()) test();
    EXPECT_EQ(f.error_code(), files::RECORD_NOT_AVAILABLE) << f.path() << ": " << f.error_text();
  };
  each(d.COU, [&] { EXPECT_NE(text::trim(d.COU.COUNTRY), "") << "country " << d.COU.ID << " has no name"; });
  each(d.EQU, [&] { EXPECT_TRUE(d.EQU.ID >= 1 && d.EQU.ID <= 99) << "equipment id " << int{d.EQU.ID}; });
  each(d.FRQ, [&] { EXPECT_TRUE(d.FRQ.A == " " || d.FRQ.A == "A") << "channel variant '" << d.FRQ.A << "'"; });
}

struct MonkeyCase {
  uint32_t seed;
};

class Monkey : public ::testing::TestWithParam<MonkeyCase> {};

// Keys per seed: fewer under AddressSanitizer, which slows every step down; TALVEX_MONKEY_KEYS
// sets another number for a local hunt.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kKeys = 5000;
#else
constexpr int kKeys = 12000;
#endif

int keys_per_seed() {
  if (const char* n = std::getenv("TALVEX_MONKEY_KEYS")) return std::atoi(n);
  return kKeys;
}

TEST_P(Monkey, RandomKeysNeitherFailNorDamageTheFiles) {
  TempStation station;
  ASSERT_NO_FATAL_FAILURE(seed_station(station.root()));
  MonkeyBackend script(GetParam().seed, keys_per_seed());
  for (bool ran_out = false; !ran_out;) {
    int before = script.given();
    {
      console::Console con{script};
      data::Program p{con, station.root()};
      try {
        console::run_program(con, [&] { TALVEX(p); });
      } catch (const console::ScriptFailure& e) {
        ran_out = true;  // the keys ran out while the program waited: the normal end
        if (script.left() > 0 || !script.done())
          ADD_FAILURE() << "the script failed with keys left, " << script.trail() << "\n" << e.what();
      } catch (const std::exception& e) {
        ADD_FAILURE() << "exception: " << e.what() << "\n" << script.trail() << "\n"
                      << console::dump_screen(script.screen());
        break;
      } catch (...) {
        ADD_FAILURE() << "an unknown exception, " << script.trail() << "\n" << console::dump_screen(script.screen());
        break;
      }
    }
    if (!ran_out && script.given() == before) {
      ADD_FAILURE() << "the program ended without taking a key\n" << console::dump_screen(script.screen());
      break;
    }
  }
  EXPECT_TRUE(script.stop_screen().empty()) << "a stop dialog appeared, " << script.stop_screen();
  expect_sound_files(station);
}

std::vector<MonkeyCase> seeds() {
  // A local hunt over many seeds: TALVEX_MONKEY_SEEDS=FIRST:COUNT.
  if (const char* from = std::getenv("TALVEX_MONKEY_SEEDS")) {
    std::string s(from);
    auto colon = s.find(':');
    uint32_t first = static_cast<uint32_t>(std::stoul(s.substr(0, colon)));
    int count = colon == std::string::npos ? 1 : std::stoi(s.substr(colon + 1));
    std::vector<MonkeyCase> out;
    for (int i = 0; i < count; ++i) out.push_back({first + static_cast<uint32_t>(i)});
    return out;
  }
  return {{1}, {7}, {1994}, {27555}, {80808}};
}

INSTANTIATE_TEST_SUITE_P(Seeds, Monkey, ::testing::ValuesIn(seeds()),
                         [](const auto& info) { return "Seed" + std::to_string(info.param.seed); });

}  // namespace
}  // namespace talvex::testing
