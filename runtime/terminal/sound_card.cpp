// ALSA playback: the default device opened non-blocking (a busy or missing device must not hang
// the start), then switched to blocking writes so that a tone lasts as long as it sounds.
#include "runtime/terminal/sound_card.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <vector>

namespace talvex::terminal {
namespace {

constexpr unsigned kRate = 22050;
constexpr int16_t kAmplitude = 6000;  // about a fifth of full scale: a beep, not a blast
constexpr unsigned kLatencyUs = 100000;

void quiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::unique_ptr<SoundCard> SoundCard::open() {
  snd_lib_error_set_handler(quiet);
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    snd_config_update_free_global();
    return nullptr;
  }
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                         kLatencyUs) < 0 ||
      snd_pcm_nonblock(pcm, 0) < 0) {
    snd_pcm_close(pcm);
    snd_config_update_free_global();
    return nullptr;
  }
  return std::unique_ptr<SoundCard>(new SoundCard(pcm));
}

SoundCard::~SoundCard() {
  snd_pcm_close(pcm_);
  snd_config_update_free_global();
}

bool SoundCard::play(int hz, int hundredths) {
  size_t frames = static_cast<size_t>(kRate) * hundredths / 100;
  std::vector<int16_t> wave(frames);
  for (size_t i = 0; i < frames; ++i)  // the sign flips every half period
    wave[i] = (i * 2 * hz / kRate) % 2 ? -kAmplitude : kAmplitude;
  size_t done = 0;
  while (done < frames) {
    snd_pcm_sframes_t n = snd_pcm_writei(pcm_, wave.data() + done, frames - done);
    if (n < 0) n = snd_pcm_recover(pcm_, static_cast<int>(n), 1);
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  // Waits until the tone has been played, then readies the device for the next one.
  return snd_pcm_drain(pcm_) >= 0 && snd_pcm_prepare(pcm_) >= 0;
}

}  // namespace talvex::terminal
