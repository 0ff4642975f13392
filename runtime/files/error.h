// The error state of the record-file layer: one "last error" for the whole runtime.
// Every operation of every record file and memory table sets it, to 0 and "" on success, so a
// procedure tests it right after the operation it cares about. It lives in the Session that all
// files of one program share (Program::FILES), not in a global, so tests stay independent.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace talvex::files {

class StoreMaker;  // store.h
class Changes;     // changes.h

// The codes callers distinguish. Each has one short capitalised text (error_text_of).
enum ErrorCode : int {
  NO_ERROR = 0,
  NO_DATA_FILE = 2,          // "FILE NOT FOUND"
  PATH_NOT_FOUND = 3,        // "PATH NOT FOUND"
  ACCESS_DENIED = 5,         // "ACCESS DENIED"
  FILE_IN_USE = 32,          // "FILE IS IN USE": another program holds the file
  RECORD_NOT_AVAILABLE = 33, // "RECORD NOT AVAILABLE": no next/previous record, no current record
  RECORD_NOT_FOUND = 35,     // "RECORD NOT FOUND": read by number or key found nothing
  FILE_NOT_OPEN = 37,        // "FILE NOT OPEN"
  DISK_FULL = 39,            // "DISK FULL"
  DUPLICATE_KEY = 40,        // "CREATES DUPLICATE KEY"; the file is unchanged
  KEYS_MUST_BE_REBUILT = 46, // "KEYS MUST BE REBUILT"
  NOT_A_DATA_FILE = 47,      // "NOT A DATA FILE": not a database, or not one of ours
  NO_MEMO_FILE = 73,         // "MEMO FILE MISSING"
  FILE_EXISTS = 80,          // "FILE ALREADY EXISTS": create never overwrites
  LINKED_FILE_MISSING = 81,  // "LINKED FILE NOT FOUND": the data file is a symlink that leads nowhere
  LINKED_FILE_EMPTY = 82,    // "LINKED FILE IS EMPTY": a symlink to an empty file, not ours to build in
  FOREIGN_SIDE_FILE = 83,    // "JOURNAL IS NOT A PLAIN FILE": a -wal, -journal or -shm beside it is not a regular file
  FOREIGN_SCHEMA = 84,       // "FILE ALTERED BY ANOTHER PROGRAM": a trigger, view or table definition not ours
  FILE_DAMAGED = 90,         // "FILE IS DAMAGED": damage that rebuilding the keys cannot mend
  FILE_ERROR = 91,           // "FILE ERROR": any other failure (the text adds the cause)
  NOT_A_REGULAR_FILE = 92,   // "NOT A REGULAR FILE": a device, fifo or socket where only a file may be written
  NO_READER = 93,            // "PIPE HAS NO READER": a fifo that no program has open for reading
  SERVER_NOT_REACHABLE = 94, // "SERVER NOT REACHABLE": the shared files' server cannot be reached, or the connection was lost
  CHANGED_ELSEWHERE = 95,    // "CHANGED BY ANOTHER POSITION": the record was changed on the server since it was read
  OTHERS_CONNECTED = 96,     // "OTHER POSITIONS CONNECTED": work that needs the shared file alone (a pack) refused
};

// The text of a code; "" for 0.
std::string_view error_text_of(int code);

// Whether a read's code says it failed, not only that there was no such record (33, 35).
inline bool read_failed(int code) {
  return code != NO_ERROR && code != RECORD_NOT_FOUND && code != RECORD_NOT_AVAILABLE;
}

// What the files of one program share: the directory DBDATA lies in and the last error.
class Session {
 public:
  explicit Session(std::filesystem::path root = ".") : root_(std::move(root)) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The directory whose DBDATA holds the data files (the current directory by default).
  const std::filesystem::path& root() const { return root_; }

  // Where the files opened or created from now on keep their records: the maker's store for
  // each file it takes (a server's, runtime/pgstore), the local SQLite database for the others
  // and for all when none is set (nullptr, the default).
  void use_stores(std::shared_ptr<const StoreMaker> maker) { stores_ = std::move(maker); }
  const StoreMaker* stores() const { return stores_.get(); }
  // What the session hears of other positions' writes to its shared files (a server's store
  // sets it with the stores); null with the local store alone.
  void hear_changes(std::shared_ptr<Changes> changes) { changes_ = std::move(changes); }
  Changes* changes() const { return changes_.get(); }

  int error_code() const { return code_; }
  const std::string& error_text() const { return text_; }

  void set_error(int code) { set_error(code, std::string(error_text_of(code))); }
  void set_error(int code, std::string text) {
    code_ = code;
    text_ = std::move(text);
  }
  void clear_error() { set_error(NO_ERROR, {}); }

 private:
  std::filesystem::path root_;
  std::shared_ptr<const StoreMaker> stores_;
  std::shared_ptr<Changes> changes_;
  int code_ = 0;
  std::string text_;
};

}  // namespace talvex::files
