/*
 * Sounds a tone on the card or bell, or waits silently.
 */
#include "runtime/console/sound.h"

#include <chrono>
#include <thread>

namespace talvex::console {

constexpr int kLowestAudibleHz = 100;

void Sound::tone(int hz, int hundredths) {
  if (hundredths <= 0) return;
  if (hz >= kLowestAudibleHz) {
    if (card_ && card_->play(hz, hundredths)) return;
    bell_();
  }
  // Reached after the bell or for silence; 25 hundredths wait 250 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(10 * hundredths));
}

}  // namespace talvex::console
