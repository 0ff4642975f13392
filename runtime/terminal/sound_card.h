// The sound card, through ALSA's default PCM device: square-wave tones. Kept apart from the rest
// of the console so that nothing else depends on ALSA.
#pragma once
#include <memory>

struct _snd_pcm;  // ALSA's PCM handle (snd_pcm_t)

namespace talvex::terminal {

// What sounds a tone: the sound card, or a test's stand-in for it.
class ToneDevice {
 public:
  virtual ~ToneDevice() = default;
  // Plays hz for hundredths and returns when it has been heard; false on a device error.
  virtual bool play(int hz, int hundredths) = 0;
};

class SoundCard final : public ToneDevice {
 public:
  // The default PCM device, or nullptr when there is no sound card. Opening never blocks and
  // never prints: ALSA's own error messages are silenced.
  static std::unique_ptr<SoundCard> open();
  ~SoundCard() override;
  SoundCard(const SoundCard&) = delete;
  SoundCard& operator=(const SoundCard&) = delete;

  bool play(int hz, int hundredths) override;

 private:
  explicit SoundCard(_snd_pcm* pcm) : pcm_(pcm) {}
  _snd_pcm* pcm_;
};

}  // namespace talvex::terminal
