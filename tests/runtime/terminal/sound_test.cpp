// Sound: the bell for audible tones without a sound card, silence below 100 Hz, and every tone
// taking its length either way; beeps that never hold the program and are dropped while a tone
// sounds; the tones of a signal in their order, each in turn. Opening the card must stay quiet
// when there is none.
#include "runtime/terminal/sound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace talvex::terminal {
namespace {

using namespace std::chrono_literals;

struct Played {
  int hz;
  int hundredths;
  bool operator==(const Played&) const = default;
};

// A sound card that holds every tone until the test lets it go, and records what it played. A
// call that waited for a held tone would hang; the card lets go by itself after ten seconds and
// says so, which the test then reports.
class HeldCard : public ToneDevice {
 public:
  bool play(int hz, int hundredths) override {
    std::unique_lock lock(mutex_);
    played_.push_back({hz, hundredths});
    sounding_ = true;
    changed_.notify_all();
    if (!changed_.wait_for(lock, 10s, [this] { return released_; })) timed_out_ = true;
    sounding_ = false;
    return true;
  }
  // Waits until a tone sounds; whether one does.
  bool wait_sounding() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [this] { return sounding_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  bool sounding() {
    std::lock_guard lock(mutex_);
    return sounding_;
  }
  std::vector<Played> played() {
    std::lock_guard lock(mutex_);
    return played_;
  }
  bool timed_out() {
    std::lock_guard lock(mutex_);
    return timed_out_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Played> played_;
  bool sounding_ = false;
  bool released_ = false;
  bool timed_out_ = false;
};

// A Sound over a HeldCard that the test keeps a hand on.
struct HeldSound {
  HeldCard* card = new HeldCard;
  std::atomic<int> bells = 0;
  Sound sound{std::unique_ptr<ToneDevice>(card), [this] { ++bells; }};
};

TEST(Sound, WithoutCardRingsTheBellAndKeepsTheLength) {
  struct ToneCase {
    int hz;
    int hundredths;
    int bells;
  };
  const ToneCase cases[] = {{150, 3, 1}, {100, 2, 1}, {99, 3, 0}, {0, 2, 0}, {800, 0, 0}};
  for (const ToneCase& c : cases) {
    SCOPED_TRACE(c.hz);
    std::atomic<int> bells = 0;
    Sound sound(nullptr, [&bells] { ++bells; });
    auto start = std::chrono::steady_clock::now();
    sound.tone(c.hz, c.hundredths);
    auto lasted = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(bells, c.bells);
    EXPECT_GE(lasted, std::chrono::milliseconds(10 * c.hundredths));
  }
}

// A hundred refused keys: the first beep sounds, the others come while it sounds and are dropped;
// none of them waits. Once it is over, the next beep sounds again.
TEST(Sound, BeepsNeverWaitAndThoseWhileOneSoundsAreDropped) {
  HeldSound s;
  for (int i = 0; i < 100; ++i) s.sound.beep(150, 16);
  ASSERT_TRUE(s.card->wait_sounding());
  for (int i = 0; i < 100; ++i) s.sound.beep(150, 16);
  EXPECT_TRUE(s.card->sounding()) << "the beeps returned only after the first had sounded";
  s.card->release();
  s.sound.tone(0, 1);  // a silent pause in turn: the beep is over when it returns
  EXPECT_EQ(s.card->played(), (std::vector<Played>{{150, 16}}));

  s.sound.beep(150, 16);
  s.sound.tone(0, 1);
  EXPECT_EQ(s.card->played().size(), 2u);
  EXPECT_FALSE(s.card->timed_out());
  EXPECT_EQ(s.bells, 0);
}

// A signal that starts while a beep sounds waits for it, then sounds every one of its tones in
// order, its silent pauses between them, and returns only when the last is over.
TEST(Sound, SignalTonesWaitForTheBeepAndKeepTheirOrder) {
  HeldSound s;
  s.sound.beep(150, 16);
  ASSERT_TRUE(s.card->wait_sounding());
  std::atomic<bool> signal_done = false;
  std::thread signal([&] {
    for (Played t : {Played{0, 1}, Played{1000, 1}, Played{0, 1}, Played{1000, 2}, Played{0, 1}})
      s.sound.tone(t.hz, t.hundredths);
    signal_done = true;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(signal_done) << "the signal did not wait for the beep sounding";
  EXPECT_EQ(s.card->played().size(), 1u);
  s.card->release();
  signal.join();
  EXPECT_EQ(s.card->played(), (std::vector<Played>{{150, 16}, {1000, 1}, {1000, 2}}));
  EXPECT_FALSE(s.card->timed_out());
}

// Without a card the bell rings for the one beep that sounds; the rest of the flood is dropped.
TEST(Sound, WithoutCardAFloodOfBeepsRingsTheBellOnce) {
  std::atomic<int> bells = 0;
  Sound sound(nullptr, [&bells] { ++bells; });
  for (int i = 0; i < 100; ++i) sound.beep(150, 16);
  sound.tone(0, 1);
  EXPECT_EQ(bells, 1);
}

// The card is opened when the first tone is asked for, by the player, and once: start-up does
// not wait for the sound system.
TEST(Sound, TheCardIsOpenedAtTheFirstToneOnly) {
  struct Card : ToneDevice {
    bool play(int, int) override { return true; }
  };
  std::atomic<int> opened{0};
  std::thread::id opener;
  Sound sound(Sound::OpenCard{[&]() -> std::unique_ptr<ToneDevice> {
                opener = std::this_thread::get_id();
                ++opened;
                return std::make_unique<Card>();
              }},
              [] {});
  EXPECT_EQ(opened, 0);
  sound.tone(440, 1);
  sound.tone(440, 1);
  EXPECT_EQ(opened, 1);
  EXPECT_NE(opener, std::this_thread::get_id());
}

TEST(Sound, OpeningTheCardPrintsNothing) {
  ::testing::internal::CaptureStderr();
  { auto card = SoundCard::open(); }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace talvex::terminal
