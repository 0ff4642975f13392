// The floor of the benchmarks: a plain SQLite connection set up as the record-file layer sets up
// its own (exclusive locking, WAL, every commit synced, the key collation, the same memory map),
// and a read of a row's columns as a program using SQLite directly would make it.
#pragma once
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/files/database.h"
#include "runtime/files/key_order.h"

namespace talvex::bench {

struct Raw {
  sqlite3* db = nullptr;
  std::vector<sqlite3_stmt*> stmts;

  // journal: another journal mode, for comparison.
  explicit Raw(const std::filesystem::path& file, const char* journal = "WAL") {
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    files::register_key_order(db);
    exec("PRAGMA locking_mode = EXCLUSIVE");
    exec(std::string("PRAGMA journal_mode = ") + journal);
    exec("PRAGMA synchronous = FULL");
    exec("PRAGMA mmap_size = " + std::to_string(files::MMAP_BYTES));
  }
  ~Raw() {
    for (auto* s : stmts) sqlite3_finalize(s);
    sqlite3_close(db);
  }
  Raw(const Raw&) = delete;
  Raw& operator=(const Raw&) = delete;

  void exec(const std::string& sql) { sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }
  // A statement kept until the connection closes; a statement that does not prepare ends the run.
  sqlite3_stmt* prepare(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) std::abort();
    stmts.push_back(s);
    return s;
  }
};

// Reads every column of the row.
inline void read_row(sqlite3_stmt* s) {
  for (int c = 0, n = sqlite3_column_count(s); c < n; ++c) {
    if (sqlite3_column_type(s, c) == SQLITE_INTEGER) benchmark::DoNotOptimize(sqlite3_column_int64(s, c));
    else benchmark::DoNotOptimize(sqlite3_column_text(s, c));
  }
}

}  // namespace talvex::bench
