// Two ways for the SQLite store to order a key, on a table of 1,000,000 callsigns: the index as
// it is (the text column under the KEYORDER collation, then the record number), and the server
// store's way (a BLOB column of the program's sort key, sort_key.h, in plain byte order, which
// the sqlite3 shell could order by without the collation). Measured: adding the rows, a keyset
// page (the 11 entries after a callsign), a seek to a single entry, and the file's size.
// TALVEX_BENCH_RECORDS=n makes a smaller table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/contacts.h"
#include "runtime/files/key_order.h"
#include "runtime/pgstore/sort_key.h"

namespace {

namespace fs = std::filesystem;
using namespace talvex;

enum Way { COLLATION = 0, SORT_KEY = 1 };
constexpr const char* kWayName[] = {"collation", "sort key"};

std::string sort_key(const std::string& callsign, int64_t recno) {
  std::string key = pgstore::key_bytes({files::Value{callsign}});
  pgstore::append_record_number(key, recno);
  return key;
}

void exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
    std::abort();
  }
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
    std::abort();
  }
  return s;
}

// One database per way, filled with the same callsigns; the time to add them is reported.
struct Table {
  fs::path dir;
  sqlite3* db[2] = {nullptr, nullptr};
  std::vector<std::string> calls;

  Table() {
    std::string tmpl = (fs::temp_directory_path() / "talvex-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    std::mt19937 rng(42);
    for (int i = 0; i < bench::record_count(); ++i) calls.push_back(bench::callsign(rng));
    for (Way way : {COLLATION, SORT_KEY}) {
      sqlite3_open((dir / (std::to_string(way) + ".db")).c_str(), &db[way]);
      files::register_key_order(db[way]);
      exec(db[way], "PRAGMA journal_mode = WAL");
      exec(db[way], way == COLLATION
                        ? "CREATE TABLE t (RECNO INTEGER PRIMARY KEY, CALLSIGN TEXT, NAME TEXT)"
                        : "CREATE TABLE t (RECNO INTEGER PRIMARY KEY, CALLSIGN TEXT, NAME TEXT, SORT_CALLSIGN BLOB NOT NULL)");
      exec(db[way], way == COLLATION ? "CREATE INDEX k ON t (CALLSIGN COLLATE KEYORDER, RECNO)"
                                     : "CREATE INDEX k ON t (SORT_CALLSIGN)");
      auto start = std::chrono::steady_clock::now();
      exec(db[way], "BEGIN");
      sqlite3_stmt* add = prepare(db[way], way == COLLATION ? "INSERT INTO t VALUES (?1, ?2, ?4)" : "INSERT INTO t VALUES (?1, ?2, ?4, ?3)");
      for (size_t i = 0; i < calls.size(); ++i) {
        int64_t recno = static_cast<int64_t>(i) + 1;
        sqlite3_bind_int64(add, 1, recno);
        sqlite3_bind_text(add, 2, calls[i].data(), static_cast<int>(calls[i].size()), SQLITE_STATIC);
        const std::string name = "Operator " + std::to_string(recno);
        sqlite3_bind_text(add, 4, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        std::string key;
        if (way == SORT_KEY) {
          key = sort_key(calls[i], recno);
          sqlite3_bind_blob(add, 3, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        }
        if (sqlite3_step(add) != SQLITE_DONE) std::abort();
        sqlite3_reset(add);
      }
      sqlite3_finalize(add);
      exec(db[way], "COMMIT");
      exec(db[way], "PRAGMA wal_checkpoint(TRUNCATE)");
      std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      std::fprintf(stderr, "%s: added %zu rows in %.2f s (%.2f us a row), file %.1f MB\n", kWayName[way], calls.size(),
                   took.count(), took.count() * 1e6 / static_cast<double>(calls.size()),
                   static_cast<double>(fs::file_size(dir / (std::to_string(way) + ".db"))) / 1e6);
    }
  }
  ~Table() {
    for (sqlite3* d : db) sqlite3_close(d);
    fs::remove_all(dir);
  }
};

Table& table() {
  static Table t;
  return t;
}

// The entries from a callsign on, as a table's page reads them (a column beyond the key's, as
// the store reads whole rows): `rows` of them.
void page(benchmark::State& state, Way way, int rows) {
  Table& t = table();
  sqlite3_stmt* s = prepare(t.db[way], way == COLLATION ? "SELECT RECNO, CALLSIGN, NAME FROM t WHERE CALLSIGN COLLATE KEYORDER >= ?1 "
                                                          "ORDER BY CALLSIGN COLLATE KEYORDER, RECNO LIMIT ?2"
                                                        : "SELECT RECNO, CALLSIGN, NAME FROM t WHERE SORT_CALLSIGN >= ?1 "
                                                          "ORDER BY SORT_CALLSIGN LIMIT ?2");
  std::mt19937 rng(7);
  for (auto _ : state) {
    const std::string& from = t.calls[rng() % t.calls.size()];
    std::string key = pgstore::key_bytes({files::Value{from}});
    if (way == COLLATION) sqlite3_bind_text(s, 1, from.data(), static_cast<int>(from.size()), SQLITE_STATIC);
    else sqlite3_bind_blob(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 2, rows);
    int n = 0;
    while (sqlite3_step(s) == SQLITE_ROW) n += sqlite3_column_bytes(s, 2) > 0;
    benchmark::DoNotOptimize(n);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
}

void BM_Page11(benchmark::State& state) { page(state, static_cast<Way>(state.range(0)), 11); }
void BM_Seek1(benchmark::State& state) { page(state, static_cast<Way>(state.range(0)), 1); }
BENCHMARK(BM_Page11)->Arg(COLLATION)->Arg(SORT_KEY)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Seek1)->Arg(COLLATION)->Arg(SORT_KEY)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
