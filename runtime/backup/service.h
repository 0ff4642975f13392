// A backup the command asks of the running program. The program holds its data files with
// exclusive locks, so no other process can read them; the program itself can, through its own
// connections. The two meet in DBDATA:
//
//   .backup-service            the process id of the program that serves requests, written when
//                              it starts, removed when it ends
//   .backup-request-<id>       a request: the command's process id, the files it wants (all of
//                              them when it names none), and the folder the backup goes under
//                              (the command's own argument, made absolute)
//   .backup-result-<id>        the answer: the outcome, the backup's name, what went wrong
//
// each written aside and renamed into place. The command finds the holder of the locks with
// F_GETLK on a data file and asks only when that is the process the service file names; it then
// waits for the answer, and gives up when the program is gone or when it does not answer in time.
// The program watches DBDATA with inotify and serves a request at a wait for a key, between
// batches; a request of a command that is gone, or a file not of this user, is removed unread.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/backup/backup.h"

namespace talvex::backup {

// The program's side, from its start to its end.
class BackupService {
 public:
  explicit BackupService(std::filesystem::path dbdata);
  ~BackupService();
  BackupService(const BackupService&) = delete;
  BackupService& operator=(const BackupService&) = delete;

  // Whether a request may be waiting (one read of the watch; always true without one).
  bool requested();
  // Serves every request waiting: a backup of the files it wants of names through their
  // connections (make_backup), its result written for the command. A file without a connection
  // (one kept on a server) cannot be copied: a request that wants one is answered with a
  // failure, no_connection.
  void serve(const std::vector<std::string>& names, const std::vector<sqlite3*>& connections,
             const std::string& no_connection = {});

 private:
  template <class Answer>
  void answer_each(const Answer& answer);

  std::filesystem::path dbdata_;
  int watch_ = -1;  // inotify on dbdata, or -1
  bool pending_ = true;  // requests written before the watch began are served too
};

// What came of asking the holder of the files.
enum class Asked {
  NOT_HELD,    // no process holds the files (any more): the command makes the backup itself
  NOT_SERVED,  // they are held by a process that serves no requests (a command, another program)
  ANSWERED,    // the program made the backup, or says why not: result
  GONE,        // the program ended before it answered
  NO_ANSWER,   // no answer within the patience
};
struct Asking {
  Asked asked = Asked::NOT_HELD;
  BackupResult result;  // ANSWERED: folder under the parent as asked
};

// The process holding a lock on file, 0 when none does (or it cannot be told).
pid_t lock_holder(const std::filesystem::path& file);

// Asks the program that holds dbdata's files for a backup of names under parent and waits for its
// answer, up to patience. names: the data files wanted, the first one the file whose lock is
// looked at.
Asking ask_running_program(const std::filesystem::path& dbdata, const std::vector<std::string>& names,
                           const std::filesystem::path& parent, std::chrono::milliseconds patience);

}  // namespace talvex::backup
