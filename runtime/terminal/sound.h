// Tones: on the sound card when there is one, else the terminal bell. Below 100 Hz a tone is a
// silent pause; every tone, heard or not, lasts its length.
//
// A player thread of its own sounds them, one at a time. A beep (a refused key) is handed to it
// and never holds the program: a beep asked for while a tone sounds is dropped, so that a flood
// of refused keys is worked off at once with one beep at a time. A tone of a signal (Morse) waits
// for the one sounding and returns when it is over itself, so that a signal keeps its timing.
#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "runtime/terminal/sound_card.h"

namespace talvex::terminal {

class Sound {
 public:
  // card may be null (no sound card); bell rings the terminal bell, from the player thread.
  Sound(std::unique_ptr<ToneDevice> card, std::function<void()> bell);
  // The card opened by the player thread when the first tone is asked for (reading the sound
  // system's configuration takes about a millisecond, which start-up need not wait for).
  struct OpenCard {
    std::function<std::unique_ptr<ToneDevice>()> open;
  };
  Sound(OpenCard open_card, std::function<void()> bell);
  // Lets the tone sounding end first.
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // Starts hz for hundredths and returns at once; nothing when a tone is sounding.
  void beep(int hz, int hundredths);
  // Sounds hz for hundredths after the tone sounding, and returns when the time is up.
  void tone(int hz, int hundredths);

 private:
  struct Request {
    int hz;
    int hundredths;
  };
  bool idle() const { return !next_ && !playing_; }
  void run_player();
  void play(const Request& r);

  std::unique_ptr<ToneDevice> card_;
  std::function<std::unique_ptr<ToneDevice>()> open_card_;  // until the first tone opens it
  std::function<void()> bell_;
  std::mutex mutex_;
  std::condition_variable wake_;  // the player: a request, or the end
  std::condition_variable done_;  // the program: the player is idle again
  std::optional<Request> next_;
  bool playing_ = false;
  bool ending_ = false;
  std::thread player_;
};

}  // namespace talvex::terminal
