// The rig's worker: one Hamlib rig handle, opened, read every poll, closed when a call fails and
// opened again after the reconnect interval. Every signal is blocked in the worker, so that the
// terminal's signals (resize, stop) reach the console's thread, and a rigctld that went away
// shows as EPIPE on the socket instead of a SIGPIPE that would end the program.
#include "runtime/rig/rig.h"

#include <dlfcn.h>
#include <hamlib/rig.h>
#include <pthread.h>

#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <type_traits>
#include <utility>

namespace talvex::rig {
namespace {

struct ModeName {
  std::string_view hamlib, logbook;
};

// Hamlib's mode names (rig_strrmode) by the logbook's mode they are logged as. The AM family
// (synchronous, narrow, double sideband) is AM; narrow and wide FM are FM; the ECSS sidebands are
// their sideband; reverse CW is CW; teletype, packet, PSK, fax and digital voice are DIG.
constexpr ModeName kModes[] = {
    {"AM", "AM"},         {"AMS", "AM"},       {"AMN", "AM"},      {"SAM", "AM"},      {"SAL", "AM"},
    {"SAH", "AM"},        {"DSB", "AM"},       {"FM", "FM"},       {"FMN", "FM"},      {"WFM", "FM"},
    {"USB", "USB"},       {"ECSSUSB", "USB"},  {"LSB", "LSB"},     {"ECSSLSB", "LSB"}, {"CW", "CW"},
    {"CWR", "CW"},        {"CWN", "CW"},       {"RTTY", "DIG"},    {"RTTYR", "DIG"},   {"PKTUSB", "DIG"},
    {"PKTLSB", "DIG"},    {"PKTFM", "DIG"},    {"PKTFMN", "DIG"},  {"PKTAM", "DIG"},   {"PSK", "DIG"},
    {"PSKR", "DIG"},      {"FAX", "DIG"},      {"C4FM", "DIG"},    {"DD", "DIG"},
};

constexpr int64_t kHighestHz = 99'999'499;  // rounds to 99.999 MHz, the most DECIMAL(2.3) holds

// Hamlib, loaded when the first rig is made, so that a station without a rig starts without it
// and the libraries it brings (USB, udev, INDI). Its functions; missing says why it could not be
// loaded, empty when it was.
struct Hamlib {
  decltype(&::rig_cleanup) rig_cleanup = nullptr;
  decltype(&::rig_close) rig_close = nullptr;
  decltype(&::rig_get_freq) rig_get_freq = nullptr;
  decltype(&::rig_get_mode) rig_get_mode = nullptr;
  decltype(&::rig_init) rig_init = nullptr;
  decltype(&::rig_open) rig_open = nullptr;
  decltype(&::rig_set_cache_timeout_ms) rig_set_cache_timeout_ms = nullptr;
  decltype(&::rig_set_conf) rig_set_conf = nullptr;
  decltype(&::rig_set_debug) rig_set_debug = nullptr;
  decltype(&::rig_set_debug_callback) rig_set_debug_callback = nullptr;
  decltype(&::rig_set_freq) rig_set_freq = nullptr;
  decltype(&::rig_strrmode) rig_strrmode = nullptr;
  decltype(&::rig_token_lookup) rig_token_lookup = nullptr;
  decltype(&::rigerror) rigerror = nullptr;
  std::string missing;
};

constexpr const char* kHamlibLibrary = "libhamlib.so.4";

const Hamlib& hamlib() {
  static const Hamlib loaded = [] {
    Hamlib h;
    void* library = ::dlopen(kHamlibLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = ::dlerror();
      h.missing = std::string("Hamlib could not be loaded: ") + (why ? why : kHamlibLibrary);
      return h;
    }
    auto find = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, name));
      if (!function && h.missing.empty()) h.missing = std::string("Hamlib has no ") + name;
    };
    find(h.rig_cleanup, "rig_cleanup");
    find(h.rig_close, "rig_close");
    find(h.rig_get_freq, "rig_get_freq");
    find(h.rig_get_mode, "rig_get_mode");
    find(h.rig_init, "rig_init");
    find(h.rig_open, "rig_open");
    find(h.rig_set_cache_timeout_ms, "rig_set_cache_timeout_ms");
    find(h.rig_set_conf, "rig_set_conf");
    find(h.rig_set_debug, "rig_set_debug");
    find(h.rig_set_debug_callback, "rig_set_debug_callback");
    find(h.rig_set_freq, "rig_set_freq");
    find(h.rig_strrmode, "rig_strrmode");
    find(h.rig_token_lookup, "rig_token_lookup");
    find(h.rigerror, "rigerror");
    return h;
  }();
  return loaded;
}

// Hamlib's own messages would write over the screen.
int quiet(enum rig_debug_level_e, rig_ptr_t, const char*, va_list) { return 0; }

void block_signals() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, nullptr);
}

std::string error_text(int code) {
  if (!hamlib().missing.empty()) return hamlib().missing;
  const char* text = hamlib().rigerror(code);
  std::string s = text ? text : "error";
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// One Hamlib rig handle: made, configured and opened, closed and freed with the object.
class Handle {
 public:
  explicit Handle(const RigSettings& s) {
    if (!hamlib().missing.empty()) {
      fault_ = hamlib().missing;
      return;
    }
    rig_ = hamlib().rig_init(static_cast<rig_model_t>(s.model));
    if (!rig_) {
      fault_ = "unknown rig model " + std::to_string(s.model);
      return;
    }
    set("timeout", std::to_string(s.timeout.count()));
    set("retry", "0");
    if (!s.port.empty()) set("rig_pathname", s.port);
    if (s.speed) set("serial_speed", std::to_string(*s.speed));
    // Hamlib keeps a frequency it read for half a second; each poll asks the rig itself.
    hamlib().rig_set_cache_timeout_ms(rig_, HAMLIB_CACHE_ALL, 0);
    if (int rc = hamlib().rig_open(rig_); rc != RIG_OK) fault_ = error_text(rc);
    else open_ = true;
  }
  ~Handle() {
    if (!rig_) return;
    if (open_) hamlib().rig_close(rig_);
    hamlib().rig_cleanup(rig_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  bool open() const { return open_; }
  const std::string& fault() const { return fault_; }

  // Frequency and mode into r; false with r.fault set when the rig does not answer.
  bool read(Reading& r) {
    freq_t hz = 0;
    rmode_t mode = RIG_MODE_NONE;
    pbwidth_t width = 0;
    int rc = hamlib().rig_get_freq(rig_, RIG_VFO_CURR, &hz);
    if (rc == RIG_OK) rc = hamlib().rig_get_mode(rig_, RIG_VFO_CURR, &mode, &width);
    if (rc != RIG_OK) {
      r.fault = error_text(rc);
      return false;
    }
    r.hz = std::llround(hz);
    const char* name = hamlib().rig_strrmode(mode);
    r.mode = std::string(logbook_mode(name ? name : ""));
    r.frequency = logbook_frequency(r.hz, &r.refused);
    r.fault.clear();
    return true;
  }
  bool tune(int64_t hz, std::string& fault) {
    int rc = hamlib().rig_set_freq(rig_, RIG_VFO_CURR, static_cast<freq_t>(hz));
    if (rc != RIG_OK) fault = error_text(rc);
    return rc == RIG_OK;
  }

 private:
  void set(const char* name, const std::string& value) {
    token_t token = hamlib().rig_token_lookup(rig_, name);
    if (token != RIG_CONF_END) hamlib().rig_set_conf(rig_, token, value.c_str());
  }
  RIG* rig_ = nullptr;
  bool open_ = false;
  std::string fault_;
};

}  // namespace

std::string_view logbook_mode(std::string_view hamlib_mode) {
  for (const ModeName& m : kModes)
    if (m.hamlib == hamlib_mode) return m.logbook;
  return {};
}

int32_t logbook_frequency(int64_t hz, std::string* refused) {
  if (refused) refused->clear();
  if (hz <= 0) return 0;
  if (hz > kHighestHz) {
    if (refused) {
      char text[40];
      long long khz = (hz + 500) / 1000;  // as shown, rounded as a taken frequency is
      if (khz < 1'000'000) std::snprintf(text, sizeof text, "RIG %lld.%03lld MHZ: LOG TO 99.999", khz / 1000, khz % 1000);
      else std::snprintf(text, sizeof text, "RIG OVER 99.999 MHZ: NOT TAKEN");
      *refused = text;
    }
    return 0;
  }
  return static_cast<int32_t>((hz + 500) / 1000);
}

Rig::Rig(RigSettings settings) : settings_(std::move(settings)) {
  static std::once_flag quieted;
  std::call_once(quieted, [] {
    if (!hamlib().missing.empty()) return;
    hamlib().rig_set_debug(RIG_DEBUG_NONE);
    hamlib().rig_set_debug_callback(quiet, nullptr);
  });
  worker_ = std::thread([this] { work(); });
}

Rig::~Rig() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

Reading Rig::reading() const {
  std::lock_guard lock(mutex_);
  return reading_;
}

void Rig::read_again() {
  {
    std::lock_guard lock(mutex_);
    read_now_ = true;
  }
  wake_.notify_all();
}

void Rig::tune(int64_t hz) {
  {
    std::lock_guard lock(mutex_);
    tune_to_ = hz;
  }
  wake_.notify_all();
}

void Rig::publish(const Reading& r) {
  {
    std::lock_guard lock(mutex_);
    Reading next = r;
    next.serial = reading_.serial;
    if (next.answers == reading_.answers && next.hz == reading_.hz && next.mode == reading_.mode &&
        next.fault == reading_.fault)
      return;
    next.serial = reading_.serial + 1;
    reading_ = std::move(next);
  }
  published_.notify_all();
}

void Rig::work() {
  block_signals();
  std::unique_ptr<Handle> handle;
  Reading r;
  for (;;) {
    if (!handle || !handle->open()) {
      handle = std::make_unique<Handle>(settings_);
      if (!handle->open()) {
        r.answers = false;
        r.fault = handle->fault();
        publish(r);
      }
    }
    if (handle->open()) {
      std::optional<int64_t> tune;
      {
        std::lock_guard lock(mutex_);
        tune = std::exchange(tune_to_, std::nullopt);
        read_now_ = false;
      }
      std::string fault;
      bool ok = !tune || handle->tune(*tune, fault);
      ok = ok && handle->read(r);
      if (!ok && !fault.empty()) r.fault = fault;
      r.answers = ok;
      publish(r);
      if (!ok) handle.reset();  // closed now, opened again after the reconnect interval
    }
    std::unique_lock lock(mutex_);
    auto pause = handle && handle->open() ? settings_.poll : settings_.reconnect;
    // A tune or a read asked for cuts the pause short; so does the end. A rig that does not
    // answer is tried again only after its pause.
    bool answering = handle && handle->open();
    wake_.wait_for(lock, pause, [&] { return stop_ || (answering && (read_now_ || tune_to_)); });
    if (stop_) return;
  }
}

}  // namespace talvex::rig
