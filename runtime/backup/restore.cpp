#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>
#include <sstream>

#include "runtime/backup/backup.h"
#include "runtime/backup/connection.h"
#include "runtime/os/io.h"
#include "runtime/os/output_file.h"

namespace talvex::backup {
namespace fs = std::filesystem;
namespace {

// The staging folder in DBDATA: the copies to be put in place (new/) and, once they are all
// there and checked, the plan (the name of the folder the station's files go to). The plan's
// rename is the point from which the restore is carried through, at the next start if need be.
constexpr const char* kStaging = ".restore";
constexpr const char* kPlan = "PLAN";
constexpr const char* kAsidePrefix = "BEFORE-RESTORE-";
constexpr const char* kSideFiles[] = {"-wal", "-journal", "-shm"};

bool present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Moves from to to, never over an existing file; empty or why not.
std::string move(const fs::path& from, const fs::path& to) {
  int err = rename_no_replace(from, to);
  return err ? from.string() + " -> " + to.string() + ": " + os::error_text(err) : std::string();
}

// Copies the bytes of a file into a new one, synced; empty or why not.
std::string copy_bytes(const fs::path& from, const fs::path& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return from.string() + ": " + os::error_text(errno);
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    int err = errno;
    ::close(in);
    return to.string() + ": " + os::error_text(err);
  }
  std::string why;
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) why = from.string() + ": " + os::error_text(errno);
    if (n <= 0) break;
    if (int err = os::write_all(out, {buffer, static_cast<size_t>(n)})) {
      why = to.string() + ": " + (err == ENOSPC ? std::string("the disk is full") : os::error_text(err));
      break;
    }
  }
  if (why.empty() && ::fsync(out) != 0) why = to.string() + ": " + os::error_text(errno);
  ::close(in);
  ::close(out);
  return why;
}

std::vector<std::string> staged_names(const fs::path& staged) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(staged, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Puts every staged copy in place, the station's file of that name (and its side files) moved
// into aside first. Each step can be taken again after a cut: a copy still staged means its
// file has not been replaced yet. Then the staging is removed; empty or why it stopped.
std::string carry_out(const fs::path& dbdata, const fs::path& aside, const StepHook& step) {
  const fs::path staging = dbdata / kStaging, staged = staging / "new";
  std::error_code ec;
  fs::create_directory(aside, ec);
  if (ec) return aside.string() + ": " + ec.message();
  for (const std::string& name : staged_names(staged)) {
    for (const char* side : kSideFiles)
      if (present(dbdata / (name + side)))
        if (std::string why = move(dbdata / (name + side), aside / (name + side)); !why.empty()) return why;
    if (present(dbdata / name))
      if (std::string why = move(dbdata / name, aside / name); !why.empty()) return why;
    if (step) step("aside " + name);
    if (std::string why = move(staged / name, dbdata / name); !why.empty()) return why;
    if (step) step("placed " + name);
  }
  for (const fs::path& dir : {dbdata, aside})
    if (int err = os::sync_path(dir)) return dir.string() + ": " + os::error_text(err);
  fs::remove(staging / kPlan, ec);
  if (!ec) fs::remove_all(staging, ec);
  if (ec) return staging.string() + ": " + ec.message();
  os::sync_directory(dbdata);
  if (step) step("done");
  return {};
}

// Undoes the part of a plan carried out so far: every file placed goes back to the staging,
// the station's own back in its place; then the staging and the plan are removed.
void roll_back(const fs::path& dbdata, const fs::path& aside, const std::vector<std::string>& names) {
  const fs::path staging = dbdata / kStaging, staged = staging / "new";
  for (const std::string& name : names) {
    if (!present(staged / name) && present(dbdata / name)) move(dbdata / name, staged / name);
    if (present(aside / name)) move(aside / name, dbdata / name);
    for (const char* side : kSideFiles)
      if (present(aside / (name + side))) move(aside / (name + side), dbdata / (name + side));
  }
  os::sync_directory(dbdata);
  std::error_code ec;
  fs::remove(staging / kPlan, ec);
  fs::remove_all(staging, ec);
  fs::remove(aside, ec);  // only when empty
  os::sync_directory(dbdata);
}

// Writes the plan: the aside folder's name, in a file synced and renamed into place.
std::string write_plan(const fs::path& staging, const std::string& aside) {
  const fs::path plan = staging / kPlan;
  os::OutputFile out(plan, os::Write::replace_regular);
  int err = out.error();
  if (!err) err = os::write_all(out.fd(), aside + "\n");
  if (!err) err = out.finish();
  return err ? plan.string() + ": " + os::error_text(err) : std::string();
}

// A name for the folder of the station's files before the restore, none of that name there yet.
std::string aside_name(const fs::path& dbdata) {
  const std::string base = kAsidePrefix + backup_time_name();
  std::string name = base;
  for (int n = 2; present(dbdata / name); ++n) name = base + "-" + std::to_string(n);
  return name;
}

}  // namespace

Recovery finish_interrupted_restore(const fs::path& dbdata) {
  Recovery r;
  const fs::path staging = dbdata / kStaging;
  if (!present(staging)) return r;
  std::error_code ec;
  std::ifstream plan(staging / kPlan);
  std::string aside;
  if (plan && std::getline(plan, aside) && !aside.empty() && aside.find('/') == std::string::npos) {
    r.error = carry_out(dbdata, dbdata / aside, {});
    if (r.error.empty())
      r.said = "finished the restore that was cut short; the files before it are in " + (dbdata / aside).string();
    return r;
  }
  fs::remove_all(staging, ec);  // cut short before its plan: nothing of the station was touched
  if (ec) r.error = staging.string() + ": " + ec.message();
  return r;
}

RestoreResult restore_backup(const fs::path& dbdata, const std::vector<std::string>& names, const fs::path& folder,
                             int storage_version, const StepHook& step) {
  RestoreResult r;
  auto refuse = [&r](Outcome outcome, std::string why) {
    r.outcome = outcome;
    r.error = std::move(why);
    return r;
  };
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return refuse(Outcome::REFUSED, folder.string() + ": no such backup folder");
  if (fs::path name = fs::absolute(folder, ec).lexically_normal().filename(); name.string().starts_with("."))
    return refuse(Outcome::REFUSED, folder.string() + ": the temporary folder of a backup cut short, not a backup");
  for (const std::string& name : names)
    if (!fs::is_regular_file(folder / name, ec))
      return refuse(Outcome::REFUSED, folder.string() + ": " + name + " is missing, not a whole backup");
  if (Recovery rec = finish_interrupted_restore(dbdata); !rec.error.empty())
    return refuse(Outcome::FAILED, "an earlier restore could not be finished: " + rec.error);

  // The station's files, each locked until the copies are checked: a running program is found
  // before anything is done, and none can start meanwhile.
  std::vector<std::unique_ptr<Connection>> locks;
  for (const std::string& name : names) {
    if (!present(dbdata / name)) continue;
    auto c = std::make_unique<Connection>();
    int rc = open_exclusive(dbdata / name, *c);
    if (rc == SQLITE_OK) rc = sqlite3_exec(c->db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    if (is_busy(rc)) return refuse(Outcome::IN_USE, (dbdata / name).string() + ": the file is in use");
    locks.push_back(std::move(c));  // a file that is no database is replaced as it stands
  }

  const fs::path staging = dbdata / kStaging, staged = staging / "new";
  auto fail = [&](Outcome outcome, std::string why) {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    return refuse(outcome, std::move(why));
  };
  fs::create_directories(staged, ec);
  if (ec) return fail(Outcome::FAILED, staged.string() + ": " + ec.message());
  for (const std::string& name : names) {
    if (std::string why = copy_bytes(folder / name, staged / name); !why.empty()) return fail(Outcome::FAILED, why);
    if (step) step("copied " + name);
    // Checked in the staging, not in the backup: a check opens the file for writing (its lock),
    // which would leave side files in the backup's folder.
    if (std::string why = check_copy(staged / name, storage_version); !why.empty())
      return fail(Outcome::REFUSED, (folder / name).string() + ": " + why);
    if (step) step("checked " + name);
  }
  if (int err = os::sync_path(staged); err) return fail(Outcome::FAILED, staged.string() + ": " + os::error_text(err));
  const std::string aside = aside_name(dbdata);
  if (std::string why = write_plan(staging, aside); !why.empty()) return fail(Outcome::FAILED, why);
  if (step) step("planned");
  locks.clear();
  r.aside = dbdata / aside;
  if (std::string why = carry_out(dbdata, r.aside, step); !why.empty()) {
    roll_back(dbdata, r.aside, names);
    r.aside.clear();
    return refuse(Outcome::FAILED, why + "; the station's files are as they were");
  }
  r.outcome = Outcome::DONE;
  return r;
}

}  // namespace talvex::backup
