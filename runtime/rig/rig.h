// The station's rig over Hamlib: a worker thread makes every Hamlib call (open, read frequency
// and mode, tune), so that a rig that is slow, unplugged or switched off never holds the
// console's thread. The program reads the last reading the worker published, asks it to read
// again or to tune, and never waits on the rig. A rig that stops answering is closed and opened
// again every reconnect interval until it answers, so a rig switched on again or a rigctld
// restarted is used without a restart of the program.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace talvex::rig {

// Hamlib's model numbers of its dummy rig and its network rig (a rigctld).
inline constexpr int kDummyModel = 1;
inline constexpr int kNetworkModel = 2;

struct RigSettings {
  int model = kDummyModel;
  std::string port{};             // a serial device or host:port of a rigctld; empty: Hamlib's default
  std::optional<int> speed{};     // baud; none: the rig's own
  std::chrono::milliseconds poll{200};       // between two readings
  std::chrono::milliseconds timeout{500};    // of one Hamlib call (Hamlib's "timeout" setting)
  std::chrono::milliseconds reconnect{1000}; // between two tries to open a rig that does not answer
};

// What the rig said last.
struct Reading {
  bool answers = false;
  int64_t hz = 0;         // the rig's frequency in Hz; 0 before the first reading
  std::string mode;       // the logbook's mode (logbook_mode), empty when it has none
  int32_t frequency = 0;  // hz as the logbook holds it (thousandths of a MHz); 0 when refused
  std::string refused;    // why hz was not taken, for the message line; empty when it was
  std::string fault;      // why the rig does not answer (Hamlib's error text)
  uint64_t serial = 0;    // goes up whenever anything above changes
};

// The logbook's mode of a Hamlib mode name (rig_strrmode): AM, FM, USB, LSB, CW, and DIG for the
// data modes; empty for a mode the logbook has no name for.
std::string_view logbook_mode(std::string_view hamlib_mode);

// A frequency in Hz as the logbook holds it: thousandths of a MHz, rounded. The logbook's
// frequency is DECIMAL(2.3), so 100 MHz or more is refused: 0, and why in refused.
int32_t logbook_frequency(int64_t hz, std::string* refused = nullptr);

class Rig {
 public:
  explicit Rig(RigSettings settings);
  ~Rig();  // stops the worker; waits at most for the Hamlib call under way
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  const RigSettings& settings() const { return settings_; }
  Reading reading() const;
  // Asks the worker to read the rig now instead of at the next poll.
  void read_again();
  // Asks the worker to tune the rig to hz, then read it.
  void tune(int64_t hz);
  // Waits until the reading satisfies holds, at most for; for tests and benchmarks.
  template <class Pred>
  bool wait_for(Pred holds, std::chrono::milliseconds at_most) const {
    std::unique_lock lock(mutex_);
    return published_.wait_for(lock, at_most, [&] { return holds(reading_); });
  }

 private:
  void work();
  void publish(const Reading& r);

  RigSettings settings_;
  mutable std::mutex mutex_;
  mutable std::condition_variable published_;  // a new reading
  std::condition_variable wake_;               // the worker: a request or the end
  Reading reading_;
  bool stop_ = false;
  bool read_now_ = false;
  std::optional<int64_t> tune_to_;
  std::thread worker_;
};

}  // namespace talvex::rig
