/*
 * Callers leave a request in a single slot, and the player thread empties it and sounds it with
 * the mutex released. The slot and the playing flag together decide whether the player is idle:
 * beep gives up if not, tone waits before and after its own request.
 */
#include "runtime/terminal/sound.h"

#include <signal.h>

#include <chrono>

namespace talvex::terminal {

constexpr int kLowestAudibleHz = 100;

// The player starts with every signal blocked, so that signals (a resize, a stop, the end) always
// reach the program's own thread, whose handlers and signal mask are made for them.
Sound::Sound(OpenCard open_card, std::function<void()> bell) : Sound(std::unique_ptr<ToneDevice>{}, std::move(bell)) {
  // The delegated constructor has already started the player, so the mutex is needed here.
  std::lock_guard lock(mutex_);
  open_card_ = std::move(open_card.open);
}

Sound::Sound(std::unique_ptr<ToneDevice> card, std::function<void()> bell)
    : card_(std::move(card)), bell_(std::move(bell)) {
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  player_ = std::thread([this] { run_player(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

Sound::~Sound() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_one();
  player_.join();
}

void Sound::beep(int hz, int hundredths) {
  if (hundredths <= 0) return;
  {
    std::lock_guard lock(mutex_);
    if (!idle()) return;
    next_ = Request{hz, hundredths};
  }
  wake_.notify_one();
}

void Sound::tone(int hz, int hundredths) {
  if (hundredths <= 0) return;
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return idle(); });
  next_ = Request{hz, hundredths};
  wake_.notify_one();
  done_.wait(lock, [this] { return idle(); });
}

void Sound::run_player() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return next_ || ending_; });
    // A request still in the slot when the end is set is played first.
    if (!next_) return;
    Request r = *next_;
    next_.reset();
    // Set before unlocking, so that idle() stays false once the slot is empty.
    playing_ = true;
    lock.unlock();
    play(r);
    lock.lock();
    playing_ = false;
    done_.notify_all();
  }
}

void Sound::play(const Request& r) {
  if (open_card_) {
    card_ = open_card_();
    // Cleared even if no card was opened, so opening is tried only once.
    open_card_ = nullptr;
  }
  if (r.hz >= kLowestAudibleHz) {
    if (card_ && card_->play(r.hz, r.hundredths)) return;
    bell_();
  }
  // The bell returns without lasting: 25 hundredths sleep 250 ms here.
  std::this_thread::sleep_for(std::chrono::milliseconds(10 * r.hundredths));
}

}  // namespace talvex::terminal
