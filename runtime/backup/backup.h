// Backups of a station's data files and their restore. A backup is a folder named by its UTC
// time (2026-12-31T08-30-00Z, "-2" and on when that name is taken) holding a copy of every data
// file, each made with SQLite's online backup API and checked before the folder gets its name:
// it is written as a temporary folder beside (".partial-<name>-<pid>"), synced, and renamed, so
// that a folder with a backup's name is always a whole one. A restore copies a backup into a
// staging folder in DBDATA, checks every copy, then swaps the files by renames under a plan
// file, which a restore cut short leaves for finish_interrupted_restore to carry through.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace talvex::backup {

// What a backup or a restore says it is at ("copied LOGBOOK.DAT", "planned", ...), for the
// tests that cut a run off at each step; empty in the program.
using StepHook = std::function<void(std::string_view step)>;

// The outcome of a backup or a restore: done, the station's files held by a running program
// (nothing done), a backup refused as it stands (restore), or a failure (nothing done).
enum class Outcome { DONE, IN_USE, REFUSED, FAILED };

struct BackupResult {
  Outcome outcome = Outcome::FAILED;
  std::filesystem::path folder;  // the finished backup
  std::string error;             // what went wrong, when not DONE
};

// Copies the files names (VERSION.DAT, ...) of dbdata into a new backup under parent, which is
// created when missing. The station's files are only read, each under its exclusive lock. Each
// copy is checked with integrity_check unless checked is Check::identity (the backup at exit,
// which must not hold the exit longer than the copy: a restore checks every copy in full).
enum class Check { whole, identity };
BackupResult make_backup(const std::filesystem::path& dbdata, const std::vector<std::string>& names,
                         const std::filesystem::path& parent, const StepHook& step = {}, Check checked = Check::whole);

// The same backup made through connections open already, connections[i] on names[i], none of
// them inside a batch: those of the program that holds the files (service.h), which reads them
// without letting their locks go.
BackupResult make_backup(const std::vector<std::string>& names, const std::vector<sqlite3*>& connections,
                         const std::filesystem::path& parent, Check checked = Check::whole);

// Whether name is that of a finished backup.
bool is_backup_name(std::string_view name);

struct PruneResult {
  std::vector<std::filesystem::path> removed;
  std::string error;  // the first folder that could not be removed
};

// Removes the oldest backups under parent beyond keep (by their names, the only folders it ever
// removes), and the temporary folders of backups whose program is gone.
PruneResult prune_backups(const std::filesystem::path& parent, int keep);

struct RestoreResult {
  Outcome outcome = Outcome::FAILED;
  std::filesystem::path aside;  // where the station's files before the restore were put
  std::string error;
};

// Puts the backup folder's copies of names in place of dbdata's, the files there before moved
// into a folder BEFORE-RESTORE-<time> in dbdata. Refuses a folder that is no whole backup, a
// copy that fails integrity_check or is not a data file, one of a newer storage version than
// storage_version, and a station whose files are in use. All or nothing.
RestoreResult restore_backup(const std::filesystem::path& dbdata, const std::vector<std::string>& names,
                             const std::filesystem::path& folder, int storage_version,
                             const StepHook& step = {});

// Carries through a restore that was cut short after its plan was written, or removes the
// staging of one cut short before; a line saying what it did ("" for nothing), or the error.
struct Recovery {
  std::string said;
  std::string error;
};
Recovery finish_interrupted_restore(const std::filesystem::path& dbdata);

// Gives record from of table in the local database db the number to, one that no record has: a
// shared file copied into its local form keeps the server's record numbers, gaps and all. Empty,
// or why not.
std::string renumber_record(sqlite3* db, const std::string& table, int64_t from, int64_t to);

// The UTC time as a backup's name: 2026-12-31T08-30-00Z.
std::string backup_time_name();

}  // namespace talvex::backup
