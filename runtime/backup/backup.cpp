#include "runtime/backup/backup.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <regex>

#include "runtime/backup/connection.h"
#include "runtime/files/schema.h"
#include "runtime/os/io.h"
#include "runtime/os/output_file.h"
#include "runtime/text/datetime.h"

namespace talvex::backup {
namespace fs = std::filesystem;
namespace {

// Pages copied by each step of the backup API: 4 MiB at the files' page size, so that a
// progress is made in pieces rather than in one long call.
constexpr int kStepPages = 1024;
constexpr int kMostSameSecond = 1000;
constexpr const char* kPartialPrefix = ".partial-";

const std::regex& backup_pattern() {
  static const std::regex pattern(R"(\d{4}-\d\d-\d\dT\d\d-\d\d-\d\dZ(-([2-9]|[1-9]\d+))?)");
  return pattern;
}

// A backup's name in time order: its time, then the number after it (none is 1).
std::pair<std::string, long> order_of(const std::string& name) {
  size_t z = name.find('Z');
  return {name.substr(0, z), z + 1 < name.size() ? std::stol(name.substr(z + 2)) : 1};
}

// Whether a folder holds only what a backup puts in it: data files (and, in one cut short, the
// journal of the copy being written); with folders, those of the staging of a backup of a shared
// log (its DBDATA, the copies of the station's own files), which hold only the same.
bool holds_only_copies(const fs::path& folder, bool with_folders = false) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    std::string name = e.path().filename().string();
    if (with_folders && e.is_directory(ec) && !e.is_symlink(ec)) {
      if (!holds_only_copies(e.path(), true)) return false;
    } else if (!e.is_regular_file(ec) || name.find(".DAT") == std::string::npos) {
      return false;
    }
  }
  return !ec;
}

// The process id in the name of a temporary folder, or 0.
pid_t partial_owner(const std::string& name) {
  size_t dash = name.rfind('-');
  if (!name.starts_with(kPartialPrefix) || dash == std::string::npos) return 0;
  try {
    return static_cast<pid_t>(std::stol(name.substr(dash + 1)));
  } catch (const std::exception&) {
    return 0;
  }
}

// Copies the database of src with the backup API into to, in steps; empty, or why not (in_use
// set when the file is held by another connection).
std::string copy_file(sqlite3* src, const fs::path& to, bool& in_use) {
  Connection dst;
  int rc = open_exclusive(to, dst, true);
  if (rc != SQLITE_OK) return sqlite_reason(dst.db, rc);
  sqlite3_backup* b = sqlite3_backup_init(dst.db, "main", src, "main");
  if (!b) return sqlite3_errmsg(dst.db);
  do rc = sqlite3_backup_step(b, kStepPages);
  while (rc == SQLITE_OK);
  sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE) {
    in_use = is_busy(rc);
    // A failure to read is the station file's, a failure to write the copy's.
    int src_rc = sqlite3_errcode(src);
    return sqlite_reason(src_rc != SQLITE_OK && src_rc != SQLITE_DONE ? src : dst.db, rc);
  }
  dst.close();
  return {};
}

// The connection a backup reads file names[i] through, opened into own when it is not given, and
// the file's path as the messages name it; SQLITE_OK or the result (a missing file: SQLITE_NOTFOUND).
using Source = std::function<int(size_t i, Connection& own, sqlite3*& src, fs::path& from)>;

}  // namespace

std::string backup_time_name() { return text::utc_now("%Y-%m-%dT%H-%M-%SZ"); }

bool is_backup_name(std::string_view name) {
  return std::regex_match(name.begin(), name.end(), backup_pattern());
}

namespace {

BackupResult make_backup_from(const std::vector<std::string>& names, const Source& source, const fs::path& parent,
                              const StepHook& step, Check checked) {
  auto say = [&step](std::string_view what) {
    if (step) step(what);
  };
  BackupResult r;
  std::error_code ec;
  const bool made_parent = !fs::exists(parent, ec);
  fs::create_directories(parent, ec);
  if (ec) {
    r.error = parent.string() + ": " + ec.message();
    return r;
  }
  const std::string name = backup_time_name();
  const fs::path partial = parent / (kPartialPrefix + name + "-" + std::to_string(::getpid()));
  fs::create_directory(partial, ec);
  if (ec) {
    r.error = partial.string() + ": " + ec.message();
    return r;
  }
  auto fail = [&](Outcome outcome, std::string why) {
    std::error_code ignored;
    fs::remove_all(partial, ignored);
    if (made_parent) fs::remove(parent, ignored);  // only when empty
    r.outcome = outcome;
    r.error = std::move(why);
    return r;
  };
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& file = names[i];
    const fs::path to = partial / file;
    Connection own;
    sqlite3* src = nullptr;
    fs::path from;
    bool in_use = false;
    int rc = source(i, own, src, from);
    if (rc == SQLITE_NOTFOUND) return fail(Outcome::FAILED, from.string() + " does not exist");
    std::string why;
    if (rc != SQLITE_OK) {
      in_use = is_busy(rc);
      why = sqlite_reason(own.db, rc);
    } else {
      why = copy_file(src, to, in_use);
    }
    if (!why.empty())
      return fail(in_use ? Outcome::IN_USE : Outcome::FAILED, (in_use ? from : to).string() + ": " + why);
    own.close();
    say("copied " + file);
    if (std::string why = check_copy(to, INT32_MAX, checked == Check::whole); !why.empty())
      return fail(Outcome::FAILED, to.string() + ": " + why);
    if (int err = os::sync_path(to)) return fail(Outcome::FAILED, to.string() + ": " + os::error_text(err));
    say("checked " + file);
  }
  if (int err = os::sync_path(partial)) return fail(Outcome::FAILED, partial.string() + ": " + os::error_text(err));
  say("synced");
  for (int n = 1; n <= kMostSameSecond; ++n) {
    fs::path final_name = parent / (n == 1 ? name : name + "-" + std::to_string(n));
    int err = rename_no_replace(partial, final_name);
    if (err == EEXIST || err == ENOTEMPTY) continue;
    if (err) return fail(Outcome::FAILED, final_name.string() + ": " + os::error_text(err));
    say("renamed");
    if (int sync_err = os::sync_path(parent)) {
      // Named already: the backup is whole, though its name may not survive a power cut yet.
      r.error = parent.string() + ": " + os::error_text(sync_err);
    }
    r.outcome = Outcome::DONE;
    r.folder = final_name;
    return r;
  }
  return fail(Outcome::FAILED, parent.string() + ": too many backups in one second");
}

}  // namespace

BackupResult make_backup(const fs::path& dbdata, const std::vector<std::string>& names, const fs::path& parent,
                         const StepHook& step, Check checked) {
  auto source = [&](size_t i, Connection& own, sqlite3*& src, fs::path& from) {
    from = dbdata / names[i];
    std::error_code ec;
    if (!fs::exists(from, ec)) return SQLITE_NOTFOUND;
    int rc = open_exclusive(from, own);
    src = own.db;
    return rc;
  };
  return make_backup_from(names, source, parent, step, checked);
}

BackupResult make_backup(const std::vector<std::string>& names, const std::vector<sqlite3*>& connections,
                         const fs::path& parent, Check checked) {
  auto source = [&](size_t i, Connection&, sqlite3*& src, fs::path& from) {
    src = connections[i];
    from = names[i];
    return src ? SQLITE_OK : SQLITE_NOTFOUND;
  };
  return make_backup_from(names, source, parent, {}, checked);
}

std::string renumber_record(sqlite3* db, const std::string& table, int64_t from, int64_t to) {
  sqlite3_stmt* st = nullptr;
  const std::string sql = "UPDATE " + files::sql_name(table) + " SET RECNO = ?1 WHERE RECNO = ?2";
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_int64(st, 1, to);
    sqlite3_bind_int64(st, 2, from);
    rc = sqlite3_step(st);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return sqlite3_errmsg(db);
  return sqlite3_changes(db) == 1 ? "" : "no record " + std::to_string(from);
}

PruneResult prune_backups(const fs::path& parent, int keep) {
  PruneResult r;
  std::vector<std::string> finished;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(parent, ec)) {
    std::string name = e.path().filename().string();
    if (!e.is_directory(ec) || e.is_symlink(ec)) continue;
    if (is_backup_name(name)) {
      finished.push_back(name);
    } else if (pid_t owner = partial_owner(name); owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH &&
                                                  holds_only_copies(e.path(), true)) {
      fs::remove_all(e.path(), ec);  // the leftover of a backup cut short
    }
  }
  if (static_cast<int>(finished.size()) <= keep) return r;
  std::sort(finished.begin(), finished.end(),
            [](const std::string& a, const std::string& b) { return order_of(a) < order_of(b); });
  finished.resize(finished.size() - static_cast<size_t>(keep));
  for (const std::string& name : finished) {
    fs::path folder = parent / name;
    if (!holds_only_copies(folder)) continue;
    fs::remove_all(folder, ec);
    if (ec) {
      if (r.error.empty()) r.error = folder.string() + ": " + ec.message();
      continue;
    }
    r.removed.push_back(folder);
  }
  return r;
}

}  // namespace talvex::backup
