// The commands: their arguments, the station's configuration, the station's files opened as
// start-up opens them, the file read or written, the progress line, the exit status.
#include "exchange/command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/program.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "exchange/mapping.h"
#include "runtime/backup/backup.h"
#include "runtime/backup/service.h"
#include "runtime/files/schema.h"
#include "runtime/os/io.h"
#include "runtime/os/output_file.h"
#include "runtime/pgstore/server.h"
#include "runtime/pgstore/shared_log.h"
#include "runtime/text/datetime.h"
#include "runtime/text/picture.h"
#include "runtime/text/strings.h"
#include "runtime/text/unicode.h"

namespace talvex::exchange {
namespace {

constexpr size_t kProgressFrom = 5000, kProgressEvery = 1000;

int usage_error(const std::string& why) {
  std::fprintf(stderr, "talvex: %s\nUsage: talvex [--help | --version]\n%s", why.c_str(), kCommandUsage);
  return 2;
}

int failure(const std::string& why) {
  std::fprintf(stderr, "talvex: %s\n", why.c_str());
  return 1;
}

// Takes --server CONNINFO at args[i] into server, i moved to its value; false when args[i] is
// no --server. A usage fault goes into fault.
bool server_option(std::span<const char* const> args, size_t& i, std::optional<std::string>& server,
                   std::string& fault) {
  if (std::string_view(args[i]) != "--server") return false;
  if (i + 1 == args.size()) fault = "--server needs a connection string";
  else if (server) fault = "--server is given twice";
  else server = args[++i];
  return true;
}

// A yyyy/mm/dd date as a day number; nothing when it is no date. The form's parse takes blanks
// as no date, which an argument may not be.
std::optional<int32_t> date_argument(std::string_view s) {
  std::optional<int32_t> d = text::parse_date(s);
  if (d == 0 || s != text::trim(s)) return {};
  return d;
}

// The eight files opened in start-up's order: a missing one created, damaged keys rebuilt,
// unless the command is to write nothing (a dry run), which takes the files as they are.
std::string open_station(data::DataFiles& f, bool may_write = true) {
  if (!settle_restore()) return "the data files are not in place";
  for (files::RecordFile* file : f.files_in_opening_order()) {
    file->open();
    if (may_write && file->error_code() == files::KEYS_MUST_BE_REBUILT) file->rebuild_keys();
    else if (may_write && file->error_code() == files::NO_DATA_FILE) file->create();
    if (file->error_code() == files::FILE_IN_USE) return "TALVEX is running (its data files are in use)";
    if (file->error_code() != files::NO_ERROR) return "cannot open " + file->path() + ": " + file->error_text();
  }
  return {};
}

// Counts on standard error, when that is a terminal and the work is large.
class Progress {
 public:
  explicit Progress(const char* what) : what_(what), shown_(isatty(STDERR_FILENO) == 1) {}
  ~Progress() { end(); }
  // Ends the count's line, before anything else is said.
  void end() {
    if (printed_) std::fputc('\n', stderr);
    printed_ = false;
  }
  void operator()(size_t n) {
    if (!shown_ || n < kProgressFrom || n % kProgressEvery != 0) return;
    std::fprintf(stderr, "\rtalvex: %zu %s", n, what_);
    printed_ = true;
  }

 private:
  const char* what_;
  bool shown_, printed_ = false;
};

// The file to import ("-" is standard input), read a piece at a time as the import asks for it.
class FileInput : public Input {
 public:
  // is_open() is false, errno set, when the file cannot be opened or read at all: a directory,
  // which only its first read would tell, is said before anything else is done.
  explicit FileInput(const std::string& name)
      : file_(name == "-" ? stdin : std::fopen(name.c_str(), "rb")), owned_(name != "-") {
    struct stat st {};
    if (file_ && fstat(fileno(file_), &st) != 0) give_up(errno);
    else if (file_ && S_ISDIR(st.st_mode)) give_up(EISDIR);
  }
  ~FileInput() override {
    if (file_ && owned_) std::fclose(file_);
  }
  bool is_open() const { return file_ != nullptr; }
  size_t read(char* to, size_t size) override {
    size_t n = std::fread(to, 1, size, file_);
    if (n < size && std::ferror(file_) && error_.empty()) error_ = std::strerror(errno);
    return n;
  }
  std::string error() const override { return error_; }

 private:
  void give_up(int err) {
    if (owned_) std::fclose(file_);
    file_ = nullptr;
    errno = err;
  }

  std::FILE* file_;
  bool owned_;
  std::string error_;
};

std::string utc_timestamp() { return text::utc_now("%Y%m%d %H%M%S"); }

int export_command(std::span<const char* const> args) {
  std::string file, fault;
  std::optional<std::string> server;
  ExportOptions options;
  for (size_t i = 1; i < args.size(); ++i) {
    std::string_view a = args[i];
    if (server_option(args, i, server, fault)) {
      if (!fault.empty()) return usage_error(fault);
    } else if (a == "--from" || a == "--to") {
      if (i + 1 == args.size()) return usage_error(std::string(a) + " needs a date");
      std::optional<int32_t> d = date_argument(args[++i]);
      if (!d) return usage_error(std::string(a) + ": " + args[i] + " is no yyyy/mm/dd date");
      (a == "--from" ? options.from : options.to) = *d;
    } else if (a == "--dig-mode") {
      if (i + 1 == args.size()) return usage_error("--dig-mode needs a mode");
      std::string mode = text::upper(args[++i]);
      if (!digital_mode(mode)) return usage_error("--dig-mode: " + std::string(args[i]) + " is no digital mode of ADIF");
      if (!options.dig_mode.empty()) return usage_error("--dig-mode is given twice");
      options.dig_mode = mode;
    } else if (a.starts_with("--") || !file.empty()) {
      return usage_error("export-adif: unexpected " + std::string(a));
    } else {
      file = a;
    }
  }
  if (file.empty()) return usage_error("export-adif needs a FILE");
  if (options.from && options.to && options.from > options.to) return usage_error("--from is after --to");
  config::StationConfig station;
  if (int status = settle_config(server, station)) return status;
  options.format = format_of_name(file);
  options.timestamp = utc_timestamp();
  Progress progress("contacts written");
  options.progress = std::ref(progress);

  std::string place;
  if (int status = settle_server(station, place)) return status;
  data::DataFiles f(".");
  use_shared_log(station, f);
  if (std::string why = open_station(f); !why.empty()) return failure(why + "; nothing was written");
  if (file == "-") {
    ExportResult r = export_adif(
        f, options, [](std::string_view b) { return std::fwrite(b.data(), 1, b.size(), stdout) == b.size(); });
    progress.end();
    if (r.error.empty() && std::fflush(stdout) != 0) r.error = "could not write the file";
    return r.error.empty() ? 0 : failure("standard output: " + r.error);
  }
  if (os::leads_into(file, std::filesystem::path(f.LOG.path()).parent_path()))
    return failure(file + ": a file of the station's data directory; nothing was written");
  // A file replaced whole or not at all (kept as it was on any failure); a device or fifo
  // written through.
  os::OutputFile out(file, os::Write::replace);
  if (out.error()) return failure(file + ": " + os::error_text(out.error()));
  ExportResult r = export_adif(f, options, [&out](std::string_view b) { return os::write_all(out.fd(), b) == 0; });
  progress.end();
  // A replaced file stays as it was on failure; a device or fifo written through has had what
  // went before.
  const bool replacing = !out.temp().empty();
  if (int err = r.error.empty() ? out.finish() : 0) r.error = std::strerror(err);
  if (!r.error.empty())
    return failure(file + ": " + r.error + (replacing ? "; nothing was written" : "; the export stopped part-way"));
  std::printf("Exported %zu contacts to %s.\n", r.exported, file.c_str());
  if (r.without_date)
    std::printf("Without a date (no QSO_DATE, which ADIF wants): %zu contacts.\n", r.without_date);
  if (r.without_mode)
    std::printf("DIG without a mode (no MODE; --dig-mode names one): %zu contacts.\n", r.without_mode);
  return 0;
}

int import_command(std::span<const char* const> args) {
  std::string file, fault;
  std::optional<std::string> server;
  ImportOptions options;
  bool verbose = false;
  for (size_t i = 1; i < args.size(); ++i) {
    std::string_view a = args[i];
    if (server_option(args, i, server, fault)) {
      if (!fault.empty()) return usage_error(fault);
    } else if (a == "--dry-run") options.dry_run = true;
    else if (a == "--update") options.update = true;
    else if (a == "--verbose") verbose = true;
    else if ((a.starts_with("--") && a != "-") || !file.empty())
      return usage_error("import-adif: unexpected " + std::string(a));
    else file = a;
  }
  if (file.empty()) return usage_error("import-adif needs a FILE");
  config::StationConfig station;
  if (int status = settle_config(server, station)) return status;
  FileInput input(file);
  if (!input.is_open()) return failure((file == "-" ? "standard input" : file) + ": " + std::strerror(errno));
  Progress progress("records read");
  options.progress = std::ref(progress);

  std::string place;
  if (int status = settle_server(station, place)) return status;
  data::DataFiles f(".");
  use_shared_log(station, f);
  if (std::string why = open_station(f, !options.dry_run); !why.empty()) return failure(why + "; nothing was changed");
  ImportResult r = import_adif(f, input, options);
  progress.end();
  if (!r.error.empty())
    return failure((file == "-" ? "standard input" : file) + ": " + r.error + "; nothing was changed");
  std::fputs(summary_text(r.summary, options.dry_run, verbose).c_str(), stdout);
  return 0;
}

// The station's data directory and the names of its data files, in start-up's order; own: those
// that stay in DBDATA when the log is shared (SYSTEM, VERSION).
struct StationFiles {
  std::filesystem::path dbdata;
  std::vector<std::string> names, own;
};
// Relative to the current directory, and the same for every call: made once.
const StationFiles& station_files() {
  static const StationFiles once = [] {
    data::DataFiles f(".");
    StationFiles s;
    for (const files::RecordFile* file : f.files_in_opening_order()) {
      std::filesystem::path path = file->path();
      s.dbdata = path.parent_path().lexically_normal();
      s.names.push_back(path.filename().string());
      if (!pgstore::is_shared_file(file->definition().name)) s.own.push_back(s.names.back());
    }
    return s;
  }();
  return once;
}

// The folder the backups go under: DIR given, else backup_dir of TALVEX.CFG, else BACKUP.
std::filesystem::path backup_parent(const std::optional<std::string>& dir, const config::StationConfig& config) {
  return dir ? *dir : config.backup_dir.value_or("BACKUP");
}

// A backup of the station's files (names, else every one) made now under parent.
backup::BackupResult backup_now(const std::filesystem::path& parent, backup::Check checked = backup::Check::whole,
                                const std::vector<std::string>& names = {}) {
  const StationFiles& s = station_files();
  return backup::make_backup(s.dbdata, names.empty() ? s.names : names, parent, {}, checked);
}

// How long the command waits for the running program's backup: it comes at the program's next
// wait for a key.
constexpr std::chrono::seconds kServedPatience{60};

// A backup of names the program holding the files makes at the command's request, or made here
// when they are let go meanwhile; IN_USE, with refusal saying why, when none is made.
backup::BackupResult backup_by_holder(const std::vector<std::string>& names, const std::filesystem::path& parent,
                                      std::string& refusal) {
  const StationFiles& s = station_files();
  backup::Asking a = backup::ask_running_program(s.dbdata, names, parent, kServedPatience);
  if (a.asked == backup::Asked::ANSWERED) return a.result;
  if (a.asked == backup::Asked::NOT_HELD || a.asked == backup::Asked::GONE) {
    backup::BackupResult r = backup_now(parent, backup::Check::whole, names);
    if (r.outcome == backup::Outcome::IN_USE && a.asked == backup::Asked::GONE)
      refusal = "TALVEX ended before it made the backup, and its data files are in use again; no backup was made";
    return r;
  }
  if (a.asked == backup::Asked::NO_ANSWER)
    refusal = "TALVEX is running and made no backup within " + std::to_string(kServedPatience.count()) +
              " s (it makes one when it waits for a key); no backup was made";
  backup::BackupResult r;
  r.outcome = backup::Outcome::IN_USE;
  return r;
}

// A backup of names made now under parent, by the running program when it holds them.
backup::BackupResult backup_of(const std::vector<std::string>& names, const std::filesystem::path& parent,
                               std::string& refusal) {
  backup::BackupResult r = backup_now(parent, backup::Check::whole, names);
  if (r.outcome == backup::Outcome::IN_USE) r = backup_by_holder(names, parent, refusal);
  return r;
}

std::string backed_up_line(const backup::BackupResult& r) {
  return "Backed up " + std::to_string(station_files().names.size()) + " data files to " + r.folder.string();
}

backup::BackupResult shared_backup(const config::StationConfig& config, const std::filesystem::path& parent,
                                   std::string& refusal, size_t& records);

// The station's backup; with a server set, the shared log in its local form (shared_backup).
int backup_command(std::span<const char* const> args) {
  std::optional<std::string> dir, server;
  std::string fault;
  for (size_t i = 1; i < args.size(); ++i) {
    std::string_view a = args[i];
    if (server_option(args, i, server, fault)) {
      if (!fault.empty()) return usage_error(fault);
      continue;
    }
    if (a.starts_with("--") || dir) return usage_error("backup: unexpected " + std::string(a));
    dir = a;
  }
  config::StationConfig station;
  if (int status = settle_config(server, station)) return status;
  std::string place;
  if (int status = settle_server(station, place)) return status;
  if (!settle_restore()) return 1;
  const std::filesystem::path parent = backup_parent(dir, station);
  std::string refusal = "TALVEX is running (its data files are in use); no backup was made";
  if (place.empty()) refusal += ": the backup at the end of its run covers it";
  size_t records = 0;
  backup::BackupResult r =
      place.empty() ? backup_of(station_files().names, parent, refusal) : shared_backup(station, parent, refusal, records);
  if (r.outcome == backup::Outcome::IN_USE) {
    std::fprintf(stderr, "talvex: %s\n", refusal.c_str());
    return kStatusInUse;
  }
  if (r.outcome != backup::Outcome::DONE) return failure(r.error + "; no backup was made");
  std::string line = backed_up_line(r);
  if (!place.empty())
    line += " (" + std::to_string(station_files().names.size() - station_files().own.size()) +
            " of them from the shared log on " + place + ", " + std::to_string(records) + " records)";
  std::printf("%s.\n", line.c_str());
  if (!r.error.empty()) std::fprintf(stderr, "talvex: %s\n", r.error.c_str());
  return 0;
}

int restore_command(std::span<const char* const> args) {
  std::optional<std::string> dir;
  for (size_t i = 1; i < args.size(); ++i) {
    std::string_view a = args[i];
    if (a.starts_with("--") || dir) return usage_error("restore: unexpected " + std::string(a));
    dir = a;
  }
  if (!dir) return usage_error("restore needs a DIR");
  config::StationConfig station;
  if (int status = settle_config({}, station)) return status;
  const StationFiles& s = station_files();
  backup::RestoreResult r = backup::restore_backup(s.dbdata, s.names, *dir, files::STORAGE_VERSION);
  switch (r.outcome) {
    case backup::Outcome::DONE:
      std::printf("Restored %zu data files from %s; the files they replaced are in %s.\n", s.names.size(),
                  dir->c_str(), r.aside.c_str());
      return 0;
    case backup::Outcome::IN_USE:
      std::fputs("talvex: TALVEX is running (its data files are in use); nothing was changed\n", stderr);
      return kStatusInUse;
    case backup::Outcome::REFUSED:
      return failure(r.error + "; nothing was changed");
    case backup::Outcome::FAILED:
      break;
  }
  return failure(r.error);
}

// The CONNINFO argument of server-init and server-push; a usage fault into fault.
std::optional<std::string> conninfo_argument(std::span<const char* const> args, std::string& fault) {
  if (args.size() == 2 && !std::string_view(args[1]).starts_with("--")) return std::string(args[1]);
  fault = args.size() < 2 ? std::string(args[0]) + " needs a CONNINFO" : std::string(args[0]) + ": unexpected " + args[args.size() > 2 ? 2 : 1];
  return std::nullopt;
}

// The start of server-init and server-push: the CONNINFO argument, the configuration, and the
// database checked as check says; 0, or the exit status after the line why not ("nothing was
// <done>").
int open_shared_log(std::span<const char* const> args, std::string (pgstore::SharedLog::*check)(), const char* done,
                    std::string& conninfo, std::unique_ptr<pgstore::SharedLog>& log) {
  std::string fault;
  std::optional<std::string> given = conninfo_argument(args, fault);
  if (!given) return usage_error(fault);
  config::StationConfig station;
  if (int status = settle_config({}, station)) return status;
  conninfo = *given;
  log = std::make_unique<pgstore::SharedLog>(conninfo);
  if (std::string why = ((*log).*check)(); !why.empty()) {
    std::fprintf(stderr, "talvex: %s; nothing was %s\n", why.c_str(), done);
    return 2;
  }
  return 0;
}

// The station's shared files of f (the files of the shared log), in start-up's order.
std::vector<files::RecordFile*> shared_files(data::DataFiles& f) {
  std::vector<files::RecordFile*> out;
  for (files::RecordFile* file : f.files_in_opening_order())
    if (pgstore::is_shared_file(file->definition().name)) out.push_back(file);
  return out;
}

// The shared log's tables made in an empty database, through the record files' own create, so
// that the schema is the one the files open; those made are dropped again when one fails.
int server_init_command(std::span<const char* const> args) {
  std::string conninfo;
  std::unique_ptr<pgstore::SharedLog> server;
  if (int status = open_shared_log(args, &pgstore::SharedLog::check_empty_database, "created", conninfo, server))
    return status;
  pgstore::SharedLog& log = *server;
  data::DataFiles f(".");
  pgstore::use_server(f.FILES, conninfo);
  std::vector<std::string> made;
  for (files::RecordFile* file : shared_files(f)) {
    file->create();
    if (file->error_code() == files::NO_ERROR) {
      made.push_back(file->definition().name);
      continue;
    }
    std::string why = "cannot create the shared log's " + file->definition().name + ": " + file->error_text();
    for (files::RecordFile* done : shared_files(f)) done->close();
    for (const std::string& name : made) log.drop(name);
    return failure(why + "; nothing was created");
  }
  std::printf("Made the shared log on %s: %zu empty files.\n", log.place().c_str(), made.size());
  return 0;
}

// One shared file's records copied between the station's file and the shared log's, either way,
// record numbers kept (Numbering).
struct FileCopy {
  files::RecordFile& from;
  files::RecordFile& to;
  void (*copy)(files::RecordFile& from, files::RecordFile& to);
  size_t copied = 0;
};

template <class Record, class File>
void copy_buffer(files::RecordFile& from, files::RecordFile& to) {
  static_cast<Record&>(dynamic_cast<File&>(to)) = static_cast<const Record&>(dynamic_cast<File&>(from));
}

// The copies of the six shared files from one set of files to the other, in start-up's order.
std::array<FileCopy, 6> shared_copies(data::DataFiles& from, data::DataFiles& to) {
  return {{
      {from.LOG, to.LOG, copy_buffer<data::LogRecord, data::LogFile>},
      {from.COU, to.COU, copy_buffer<data::CountryRecord, data::CountryFile>},
      {from.IOT, to.IOT, copy_buffer<data::IotaRecord, data::IotaFile>},
      {from.FRQ, to.FRQ, copy_buffer<data::FrequencyRecord, data::FrequencyFile>},
      {from.EQU, to.EQU, copy_buffer<data::EquipmentRecord, data::EquipmentFile>},
      {from.MYC, to.MYC, copy_buffer<data::MycallRecord, data::MycallFile>},
  }};
}

// How a copy makes each add take the number of the record it copies. Into the shared log: the
// table's sequence is set at the first record and past a gap, before the add. Into a local file
// (whose next number is one past its highest): the record an add numbered one past the last is
// given its own number after it.
class Numbering {
 public:
  virtual ~Numbering() = default;
  // Before the add that is to take recno, at the first record and past a gap; false when refused.
  virtual bool next_is(const std::string& file, int32_t recno) = 0;
  // After the add, which took got; false when the record cannot have recno.
  virtual bool took(files::RecordFile& to, int32_t got, int32_t recno) = 0;
};

class ServerNumbering : public Numbering {
 public:
  explicit ServerNumbering(pgstore::SharedLog& log) : log_(log) {}
  bool next_is(const std::string& file, int32_t recno) override { return log_.number_next(file, recno); }
  bool took(files::RecordFile&, int32_t got, int32_t recno) override { return got == recno; }

 private:
  pgstore::SharedLog& log_;
};

class LocalNumbering : public Numbering {
 public:
  bool next_is(const std::string&, int32_t) override { return true; }
  bool took(files::RecordFile& to, int32_t got, int32_t recno) override {
    return got == recno ||
           (got < recno && backup::renumber_record(to.local_connection().db, to.definition().name, got, recno).empty());
  }
};

// A file as the messages name it: its path, or the shared log's table.
std::string where(const files::RecordFile& file) {
  return file.shared() ? "the shared log's " + file.definition().name : file.path();
}

// Copies every record of one file inside its open batch; "" or why not.
std::string copy_file(FileCopy& c, Numbering& numbering, Progress& progress, size_t& total) {
  const std::string& name = c.to.definition().name;
  int64_t next = 0;  // the first is numbered too: a push rolled back has moved the sequence on
  c.from.set_position();
  for (c.from.next(); c.from.error_code() == files::NO_ERROR; c.from.next()) {
    int32_t recno = c.from.record_number();
    if (recno != next && !numbering.next_is(name, recno))
      return "the shared log's server refused the numbering of " + name;
    c.copy(c.from, c.to);
    c.to.add();
    if (c.to.error_code() != files::NO_ERROR) return "cannot copy record " + std::to_string(recno) + " of " + name + ": " + c.to.error_text();
    if (!numbering.took(c.to, c.to.record_number(), recno))
      return "record " + std::to_string(recno) + " of " + name + " took the number " + std::to_string(c.to.record_number());
    next = int64_t{recno} + 1;
    ++c.copied;
    progress(++total);
  }
  if (c.from.error_code() != files::RECORD_NOT_AVAILABLE) return "cannot read " + where(c.from) + ": " + c.from.error_text();
  return {};
}

// The shared files of f opened on the server; "" or why not.
std::string open_shared(data::DataFiles& f) {
  for (files::RecordFile* file : shared_files(f)) {
    file->open();
    if (file->error_code() != files::NO_ERROR)
      return "cannot open the shared log's " + file->definition().name + ": " + file->error_text();
  }
  return {};
}

// The station's log and reference files copied into an empty shared log. Each shared file has
// its own connection, so each is one batch (one server transaction): every batch is begun, every
// copy made, and only then are they committed; any failure before rolls them all back. Should a
// commit fail after others went through, the records those committed are removed again.
int server_push_command(std::span<const char* const> args) {
  std::string conninfo;
  std::unique_ptr<pgstore::SharedLog> server;
  if (int status = open_shared_log(args, &pgstore::SharedLog::check_log_empty, "copied", conninfo, server))
    return status;
  pgstore::SharedLog& log = *server;
  data::DataFiles local(".");
  if (std::string why = open_station(local); !why.empty()) return failure(why + "; nothing was copied");
  data::DataFiles shared(".");
  pgstore::use_server(shared.FILES, conninfo);
  if (std::string why = open_shared(shared); !why.empty()) return failure(why + "; nothing was copied");
  std::array<FileCopy, 6> copies = shared_copies(local, shared);
  Progress progress("records copied");
  ServerNumbering numbering(log);
  size_t total = 0;
  std::string why;
  for (FileCopy& c : copies) c.to.begin();
  for (FileCopy& c : copies)
    if (why.empty()) why = copy_file(c, numbering, progress, total);
  progress.end();
  if (!why.empty()) {
    for (FileCopy& c : copies) c.to.rollback();
    return failure(why + "; nothing was copied");
  }
  std::vector<FileCopy*> committed;
  for (FileCopy& c : copies) {
    c.to.commit();
    if (c.to.error_code() == files::NO_ERROR) {
      committed.push_back(&c);
      continue;
    }
    why = "cannot commit the copy of " + c.to.definition().name + ": " + c.to.error_text();
    for (FileCopy& rest : copies)
      if (&rest != &c && std::find(committed.begin(), committed.end(), &rest) == committed.end()) rest.to.rollback();
    for (FileCopy* done : committed)
      for (done->to.set_position(), done->to.next(); done->to.error_code() == files::NO_ERROR; done->to.next())
        done->to.remove();
    return failure(why + "; nothing was copied");
  }
  std::string counts;
  for (const FileCopy& c : copies) counts += (counts.empty() ? "" : ", ") + c.to.definition().name + " " + std::to_string(c.copied);
  std::printf("Copied %zu records to the shared log on %s (%s).\n", total, log.place().c_str(), counts.c_str());
  return 0;
}

// A backup of a station whose log is shared, in the form of a local station's: its own files and
// the shared log's made into data files, record numbers kept, so that a restore takes it as any
// backup. It is staged under parent in a temporary folder as a station directory
// (.partial-shared-<time>-<pid>/DBDATA): the station's own files are backed up into the folder
// (by the running program when it holds them) and moved into its DBDATA; each shared file is
// created there and filled from the server inside one snapshot of its table, so that each is
// the table at one moment (the files are read one after another, not in one snapshot across
// them); then the backup is made of that DBDATA as of a local station's, and the folder removed,
// whatever came of it. records: how many were copied from the server.
backup::BackupResult shared_backup(const config::StationConfig& config, const std::filesystem::path& parent,
                                   std::string& refusal, size_t& records) {
  namespace fs = std::filesystem;
  backup::BackupResult r;
  std::error_code ec;
  const bool made_parent = !fs::exists(parent, ec);
  const fs::path staging = parent / (".partial-shared-" + backup::backup_time_name() + "-" + std::to_string(::getpid()));
  struct Cleanup {
    const fs::path &staging, &parent;
    bool made_parent;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(staging, ignored);
      if (made_parent) fs::remove(parent, ignored);  // only when no backup was made in it
    }
  } cleanup{staging, parent, made_parent};
  const fs::path dbdata = staging / "DBDATA";
  fs::create_directories(dbdata, ec);  // parent too, when missing
  if (ec) {
    r.error = dbdata.string() + ": " + ec.message();
    return r;
  }
  const StationFiles& s = station_files();
  backup::BackupResult own = backup_of(s.own, staging, refusal);
  if (own.outcome != backup::Outcome::DONE) return own;
  for (const std::string& name : s.own) {
    fs::rename(own.folder / name, dbdata / name, ec);
    if (ec) {
      r.error = (dbdata / name).string() + ": " + ec.message();
      return r;
    }
  }
  {
    data::DataFiles shared("."), local(staging);
    use_shared_log(config, shared);
    if (r.error = open_shared(shared); !r.error.empty()) return r;
    for (files::RecordFile* file : shared_files(local)) {
      file->create();
      if (file->error_code() != files::NO_ERROR) {
        r.error = "cannot create " + file->path() + ": " + file->error_text();
        return r;
      }
    }
    Progress progress("records copied");
    LocalNumbering numbering;
    for (FileCopy& c : shared_copies(shared, local)) {
      files::Snapshot snapshot(c.from);
      files::Transaction batch(c.to);
      if (!snapshot.begun()) r.error = "cannot read " + where(c.from) + ": " + c.from.error_text();
      else if (!batch.begun()) r.error = "cannot write " + c.to.path() + ": " + c.to.error_text();
      if (r.error.empty()) r.error = copy_file(c, numbering, progress, records);
      if (r.error.empty() && !batch.commit()) r.error = "cannot write " + c.to.path() + ": " + c.to.error_text();
      if (!r.error.empty()) return r;
    }
  }
  return backup::make_backup(dbdata, s.names, parent);
}

}  // namespace

bool is_command(std::string_view arg) {
  return arg == "export-adif" || arg == "import-adif" || arg == "backup" || arg == "restore" ||
         arg == "server-init" || arg == "server-push";
}

bool settle_restore() {
  backup::Recovery rec = backup::finish_interrupted_restore(station_files().dbdata);
  if (!rec.said.empty()) std::fprintf(stderr, "talvex: %s\n", rec.said.c_str());
  if (rec.error.empty()) return true;
  std::fprintf(stderr, "talvex: a restore cut short could not be finished: %s\n", rec.error.c_str());
  return false;
}

void backup_at_exit(const config::StationConfig& config, const std::string& shared_log) {
  if (config.backups_kept() == 0) return;
  if (config.server) {
    std::printf("No backup at exit: the log is shared on %s; talvex backup copies it, the server's own backups "
                "keep it.\n",
                shared_log.c_str());
    return;
  }
  const std::filesystem::path parent = backup_parent({}, config);
  backup::BackupResult r = backup_now(parent, backup::Check::identity);
  if (r.outcome != backup::Outcome::DONE) {
    std::fprintf(stderr, "talvex: no backup was made at exit: %s\n", r.error.c_str());
    return;
  }
  backup::PruneResult pruned = backup::prune_backups(parent, config.backups_kept());
  std::string line = backed_up_line(r);
  if (!pruned.removed.empty())
    line += " (" + std::to_string(pruned.removed.size()) + " older " + (pruned.removed.size() == 1 ? "backup" : "backups") +
            " removed)";
  std::printf("%s.\n", line.c_str());
  for (const std::string& why : {r.error, pruned.error})
    if (!why.empty()) std::fprintf(stderr, "talvex: %s\n", why.c_str());
}

int settle_config(const std::optional<std::string>& server, config::StationConfig& config) {
  config::ConfigResult r = config::station_config(server);
  for (const std::string& fault : r.errors) std::fprintf(stderr, "talvex: %s\n", fault.c_str());
  if (!r.ok()) return 2;
  config = std::move(r.config);
  return 0;
}

int settle_server(const config::StationConfig& config, std::string& place) {
  place.clear();
  if (!config.server) return 0;
  pgstore::SharedLogCheck check = pgstore::check_shared_log(*config.server);
  if (!check.fault.empty()) {
    std::fprintf(stderr, "talvex: %s; server from %s\n", check.fault.c_str(), config.server_from.c_str());
    return 2;
  }
  place = check.place;
  return 0;
}

void use_shared_log(const config::StationConfig& config, data::DataFiles& f) {
  if (config.server) pgstore::use_server(f.FILES, *config.server);
}

int run_command(std::span<const char* const> args) {
  std::string_view name = args[0];
  if (name == "backup") return backup_command(args);
  if (name == "restore") return restore_command(args);
  if (name == "server-init") return server_init_command(args);
  if (name == "server-push") return server_push_command(args);
  return name == "export-adif" ? export_command(args) : import_command(args);
}

}  // namespace talvex::exchange
