// Tones: on the sound card when there is one, else the terminal bell. Below 100 Hz a tone is a
// silent pause; every tone, heard or not, lasts its length.
#pragma once
#include <functional>
#include <memory>

#include "runtime/console/sound_card.h"

namespace talvex::console {

class Sound {
 public:
  // card may be null (no sound card); bell rings the terminal bell.
  Sound(std::unique_ptr<SoundCard> card, std::function<void()> bell)
      : card_(std::move(card)), bell_(std::move(bell)) {}

  // Sounds hz for hundredths and returns when the time is up.
  void tone(int hz, int hundredths);

 private:
  std::unique_ptr<SoundCard> card_;
  std::function<void()> bell_;
};

}  // namespace talvex::console
