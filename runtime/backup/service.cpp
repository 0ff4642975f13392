#include "runtime/backup/service.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>
#include <thread>

#include "runtime/os/io.h"
#include "runtime/os/output_file.h"

namespace talvex::backup {
namespace fs = std::filesystem;
namespace {

constexpr const char* kServiceFile = ".backup-service";
constexpr std::string_view kRequestPrefix = ".backup-request-", kResultPrefix = ".backup-result-";
constexpr std::string_view kRequestHead = "TALVEX BACKUP REQUEST\n", kFilesHead = "FILES";
constexpr size_t kMostBytes = 16384;  // a request or an answer: a folder name and a message
constexpr std::chrono::milliseconds kPoll{20};
constexpr const char* kOutcomes[] = {"DONE", "IN_USE", "REFUSED", "FAILED"};

// Writes bytes into dir/name by a file written aside and renamed, so that a reader sees all of
// it or nothing; errno or 0.
int write_aside(const fs::path& dir, const std::string& name, std::string_view bytes) {
  const fs::path tmp = dir / (name + ".tmp-" + std::to_string(::getpid()));
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int err = os::write_all(fd, bytes);
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(tmp.c_str(), (dir / name).c_str()) != 0) err = errno;
  if (err) ::unlink(tmp.c_str());
  return err;
}

// The bytes of a regular file of this user (never through a link), up to kMostBytes; nothing for
// anything else.
std::optional<std::string> read_own(const fs::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st {};
  std::optional<std::string> bytes;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
      static_cast<size_t>(st.st_size) <= kMostBytes) {
    std::string got(static_cast<size_t>(st.st_size), '\0');
    ssize_t n = ::read(fd, got.data(), got.size());
    if (n == st.st_size) bytes = std::move(got);
  }
  ::close(fd);
  return bytes;
}

// Splits off the text up to the next line end; false when there is none.
bool take_line(std::string_view& rest, std::string_view& line) {
  size_t end = rest.find('\n');
  if (end == std::string_view::npos) return false;
  line = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  return true;
}

// A process id written as digits, or 0.
pid_t pid_of(std::string_view digits) {
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
  return static_cast<pid_t>(std::stol(std::string(digits)));
}

bool alive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// The command's process id in the id of its request ("<pid>-<n>"), or 0 for an id of another form.
pid_t asker_of(std::string_view id) {
  size_t dash = id.find('-');
  if (dash == std::string_view::npos || id.find_first_not_of("0123456789abcdef-") != std::string_view::npos) return 0;
  return pid_of(id.substr(0, dash));
}

// Removes the requests and answers of commands that are gone, and files of those names that are
// none of this user's.
void remove_stale(const fs::path& dbdata) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dbdata, ec)) {
    const std::string name = e.path().filename().string();
    std::string_view id = name;
    if (id.starts_with(kResultPrefix)) id.remove_prefix(kResultPrefix.size());
    else if (id.starts_with(kRequestPrefix)) id.remove_prefix(kRequestPrefix.size());
    else continue;
    // One being written aside is its writer's, named after the ".tmp-".
    size_t tmp = id.find(".tmp-");
    pid_t owner = tmp == std::string_view::npos ? asker_of(id) : pid_of(id.substr(tmp + 5));
    struct stat st {};
    bool foreign = ::lstat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid();
    if (foreign || !alive(owner)) fs::remove(e.path(), ec);
  }
}

std::string result_text(const BackupResult& r) {
  return std::string(kOutcomes[static_cast<int>(r.outcome)]) + "\n" + r.folder.filename().string() + "\n" + r.error;
}

// An answer read back; folder the backup's name alone.
std::optional<BackupResult> parse_result(std::string_view text) {
  std::string_view outcome, name;
  if (!take_line(text, outcome) || !take_line(text, name)) return {};
  BackupResult r;
  r.error = text;
  r.folder = name;
  for (int i = 0; i < 4; ++i)
    if (outcome == kOutcomes[i]) {
      r.outcome = static_cast<Outcome>(i);
      return r;
    }
  return {};
}

}  // namespace

BackupService::BackupService(fs::path dbdata) : dbdata_(std::move(dbdata)) {
  watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch_ >= 0 && ::inotify_add_watch(watch_, dbdata_.c_str(), IN_MOVED_TO) < 0) {
    ::close(watch_);
    watch_ = -1;
  }
  write_aside(dbdata_, kServiceFile, std::to_string(::getpid()) + "\n");
}

BackupService::~BackupService() {
  // Only the program's own: a program started since over the same files has written its own.
  if (read_own(dbdata_ / kServiceFile) == std::to_string(::getpid()) + "\n") ::unlink((dbdata_ / kServiceFile).c_str());
  if (watch_ >= 0) ::close(watch_);
}

bool BackupService::requested() {
  if (watch_ < 0) return true;
  alignas(inotify_event) char events[4096];
  for (ssize_t n; (n = ::read(watch_, events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(events + at);
      if ((e->mask & IN_Q_OVERFLOW) || (e->len > 0 && std::string_view(e->name).starts_with(kRequestPrefix)))
        pending_ = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  return pending_;
}

template <class Answer>
void BackupService::answer_each(const Answer& answer) {
  pending_ = false;
  remove_stale(dbdata_);
  std::error_code ec;
  std::vector<fs::path> requests;
  for (const fs::directory_entry& e : fs::directory_iterator(dbdata_, ec)) {
    std::string name = e.path().filename().string();
    if (name.starts_with(kRequestPrefix) && name.find(".tmp-") == std::string::npos) requests.push_back(e.path());
  }
  for (const fs::path& request : requests) {
    const std::string id = request.filename().string().substr(kRequestPrefix.size());
    std::optional<std::string> bytes = read_own(request);
    ::unlink(request.c_str());  // taken: the command waits for the answer from here on
    std::string_view text = bytes ? std::string_view(*bytes) : std::string_view();
    std::string_view asker, files;
    if (!text.starts_with(kRequestHead)) continue;
    text.remove_prefix(kRequestHead.size());
    if (!take_line(text, asker) || pid_of(asker) != asker_of(id) || !alive(pid_of(asker))) continue;
    // The files wanted, a line of names after FILES (the folder, made absolute, starts with a
    // slash); without it, every one.
    std::vector<std::string> wanted;
    if (text.starts_with(kFilesHead) && take_line(text, files)) {
      files.remove_prefix(kFilesHead.size());
      for (std::string_view name; !files.empty(); files.remove_prefix(name.size())) {
        files.remove_prefix(std::min(files.find_first_not_of(' '), files.size()));
        name = files.substr(0, files.find(' '));
        if (!name.empty()) wanted.emplace_back(name);
      }
    }
    // The folder is the rest of the request, used as a path and nothing else.
    if (text.empty()) continue;
    write_aside(dbdata_, std::string(kResultPrefix) + id, result_text(answer(wanted, fs::path(text))));
  }
}

void BackupService::serve(const std::vector<std::string>& names, const std::vector<sqlite3*>& connections,
                          const std::string& no_connection) {
  answer_each([&](const std::vector<std::string>& wanted, const fs::path& parent) {
    std::vector<std::string> these;
    std::vector<sqlite3*> through;
    BackupResult refused;
    for (const std::string& name : wanted.empty() ? names : wanted) {
      auto at = std::find(names.begin(), names.end(), name);
      if (at == names.end()) {
        refused.error = name + " is no data file of the running TALVEX";
        return refused;
      }
      sqlite3* db = connections[static_cast<size_t>(at - names.begin())];
      if (!db) {
        refused.error = no_connection;
        return refused;
      }
      these.push_back(name);
      through.push_back(db);
    }
    return make_backup(these, through, parent);
  });
}

pid_t lock_holder(const fs::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  struct flock lock {};
  lock.l_type = F_WRLCK;  // any lock of another process stands in its way
  lock.l_whence = SEEK_SET;
  int rc = ::fcntl(fd, F_GETLK, &lock);
  ::close(fd);
  return rc == 0 && lock.l_type != F_UNLCK ? lock.l_pid : 0;
}

Asking ask_running_program(const fs::path& dbdata, const std::vector<std::string>& names, const fs::path& parent,
                           std::chrono::milliseconds patience) {
  Asking a;
  const fs::path locked = dbdata / names.front();
  const pid_t holder = lock_holder(locked);
  if (holder <= 0) return a;
  a.asked = Asked::NOT_SERVED;
  if (read_own(dbdata / kServiceFile) != std::to_string(holder) + "\n") return a;
  remove_stale(dbdata);
  timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  char nonce[32];
  std::snprintf(nonce, sizeof nonce, "%lx%lx", static_cast<unsigned long>(now.tv_sec),
                static_cast<unsigned long>(now.tv_nsec));
  const std::string id = std::to_string(::getpid()) + "-" + nonce;
  const fs::path request = dbdata / (std::string(kRequestPrefix) + id), result = dbdata / (std::string(kResultPrefix) + id);
  std::error_code ec;
  const std::string folder = fs::absolute(parent, ec).string();
  std::string files(kFilesHead);
  for (const std::string& name : names) files += " " + name;
  if (int err = write_aside(dbdata, request.filename().string(),
                            std::string(kRequestHead) + std::to_string(::getpid()) + "\n" + files + "\n" + folder)) {
    a.asked = Asked::ANSWERED;
    a.result.error = request.string() + ": " + os::error_text(err);
    return a;
  }
  auto answer = [&]() {
    std::optional<std::string> bytes = read_own(result);
    if (!bytes) return false;
    ::unlink(result.c_str());
    std::optional<BackupResult> r = parse_result(*bytes);
    a.asked = Asked::ANSWERED;
    if (r) {
      a.result = std::move(*r);
      if (a.result.outcome == Outcome::DONE) a.result.folder = parent / a.result.folder;
    } else {
      a.result.error = result.string() + ": not an answer to a backup request";
    }
    return true;
  };
  const auto deadline = std::chrono::steady_clock::now() + patience;
  bool taken = false;  // the program has taken the request and is making the backup
  for (;;) {
    if (answer()) return a;
    if (!alive(holder) || lock_holder(locked) != holder) {
      if (answer()) return a;  // answered just before it ended
      ::unlink(request.c_str());
      a.asked = Asked::GONE;
      return a;
    }
    if (!taken && std::chrono::steady_clock::now() >= deadline) {
      // A request still there was never taken; one gone is being served, and its answer comes.
      if (::unlink(request.c_str()) == 0) {
        a.asked = Asked::NO_ANSWER;
        return a;
      }
      taken = true;
    }
    std::this_thread::sleep_for(kPoll);
  }
}

}  // namespace talvex::backup
