// The record-file layer on a generated logbook of 1,000,000 contacts, each operation beside the
// same work done with plain SQLite calls on the same database (the floor). The logbook is made
// once per run, in one transaction, in a temporary directory that is removed at the end.
// TALVEX_BENCH_RECORDS=n makes a smaller logbook for a quick look.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "bench/contacts.h"
#include "bench/floor.h"
#include "data/program.h"
#include "runtime/text/strings.h"

namespace {

namespace fs = std::filesystem;
using namespace talvex;

using bench::callsign;
using bench::Raw;
using bench::read_row;
using bench::fill_contact;
using bench::record_count;

// The station directories: one with the big logbook, one with an empty one.
struct Stations {
  fs::path root, big, empty;
  Stations() {
    std::string tmpl = (fs::temp_directory_path() / "talvex-bench-XXXXXX").string();
    root = mkdtemp(tmpl.data());
    big = root / "big";
    empty = root / "empty";
    // Only the logbook is created in each, since the benchmarks here open no other data file of a
    // station.
    for (const auto& s : {big, empty}) fs::create_directories(s / "DBDATA");
    data::DataFiles e(empty);
    e.LOG.create();
    data::DataFiles b(big);
    b.LOG.create();
    auto start = std::chrono::steady_clock::now();
    // The fixed seed makes every run generate the same contacts, so figures from two runs can be
    // compared.
    std::mt19937 rng(42);
    b.LOG.begin();
    for (int32_t id = 1; id <= record_count(); ++id) {
      fill_contact(b.LOG, id, rng);
      b.LOG.add();
    }
    b.LOG.commit();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "generated %d contacts in %.1f s (%s)\n", record_count(), took.count(),
                 b.LOG.error_code() ? b.LOG.error_text().c_str() : "ok");
  }
  ~Stations() { fs::remove_all(root); }
};

// Built on the first call, which each benchmark makes before its timed loop or while the timing is
// paused, so the generation counts in no figure. The directories go when the program exits.
Stations& stations() {
  static Stations s;
  return s;
}

fs::path logbook(const fs::path& station) { return station / "DBDATA" / "LOGBOOK.DAT"; }

// The order matters to the plain SQLite side. walk_sqlite reads QSO_ID as column 1 and CALLSIGN as
// column 14, BM_Put_Sqlite binds columns 1 to 27 to parameters of the same number, and
// BM_Pack_Sqlite cuts RECNO off the front.
const char* kColumns =
    "RECNO, QSO_ID, MYCALL, DATE, START_TIME, END_TIME, FREQUENCY, MODE, TX_RST, RX_RST, QSB, QRM, QRN, "
    "CONDS, CALLSIGN, OPERATOR, ADDRESS, PROVINCE, POSTAL_CODE, POSTAL_NAME, COU_ID, IOT_ID, QSL_TEXT, QSL, "
    "TX_QSL, RX_QSL, EQU_ID, MEMO";

std::string select(const std::string& rest) { return std::string("SELECT ") + kColumns + " FROM LOGBOOK " + rest; }

// --- open

void BM_Open_Layer(benchmark::State& state) {
  // Argument 1 opens the big logbook and 0 the empty one, which shows whether the cost of opening
  // grows with the number of contacts.
  data::DataFiles f(state.range(0) ? stations().big : stations().empty);
  for (auto _ : state) {
    f.LOG.open();
    f.LOG.close();
  }
}
void BM_Open_Sqlite(benchmark::State& state) {
  fs::path file = logbook(state.range(0) ? stations().big : stations().empty);
  for (auto _ : state) {
    Raw raw(file);
    // sqlite3_open_v2 does not read the file yet; the count has the schema read, so the time
    // covers a connection ready for queries. Raw's destructor runs inside the iteration too,
    // matching the close() of the layer.
    raw.exec("SELECT count(*) FROM sqlite_schema");
  }
}
BENCHMARK(BM_Open_Layer)->Arg(0)->Arg(1);
BENCHMARK(BM_Open_Sqlite)->Arg(0)->Arg(1);

// --- read by key

void BM_ReadByKey_Layer(benchmark::State& state) {
  data::DataFiles f(stations().big);
  f.LOG.open();
  std::mt19937 rng(1);
  for (auto _ : state) {
    // The remainder plus 1 gives 1 to record_count(), the numbers of the generated contacts. With
    // 1,000,000 contacts a remainder of 0 reads number 1 and 999,999 reads number 1,000,000.
    // BM_ReadByKey_Sqlite uses the same seed and so asks for the same sequence.
    f.LOG.QSO_ID = 1 + static_cast<int32_t>(rng() % record_count());
    f.LOG.read(f.LOG.QSOID_KY);
  }
}
void BM_ReadByKey_Sqlite(benchmark::State& state) {
  Raw raw(logbook(stations().big));
  sqlite3_stmt* s = raw.prepare(select("WHERE QSO_ID = ?1"));
  std::mt19937 rng(1);
  for (auto _ : state) {
    sqlite3_bind_int(s, 1, 1 + static_cast<int>(rng() % record_count()));
    if (sqlite3_step(s) == SQLITE_ROW) read_row(s);
    sqlite3_reset(s);
  }
}
BENCHMARK(BM_ReadByKey_Layer);
BENCHMARK(BM_ReadByKey_Sqlite);

// --- next and previous along the callsign key

void walk_layer(benchmark::State& state, bool forward) {
  data::DataFiles f(stations().big);
  f.LOG.open();
  f.LOG.CALLSIGN = "LA5";
  f.LOG.set_position_from_buffer(f.LOG.CALLSIGN_KY);
  for (auto _ : state) {
    forward ? f.LOG.next() : f.LOG.previous();
    // An error ends the walk in this direction; the position is set anew on the key so that later
    // iterations have records to read.
    if (f.LOG.error_code()) f.LOG.set_position(f.LOG.CALLSIGN_KY);
  }
}
// Each step is a fresh seek from the pair (call, id) of the row read last. QSO_ID in the pair
// separates contacts with the same callsign; with the callsign alone, the comparison would skip
// the rest of them.
void walk_sqlite(benchmark::State& state, bool forward) {
  Raw raw(logbook(stations().big));
  sqlite3_stmt* s = raw.prepare(
      select(forward ? "WHERE (CALLSIGN, QSO_ID) > (?1, ?2) ORDER BY CALLSIGN, QSO_ID LIMIT 1"
                     : "WHERE (CALLSIGN, QSO_ID) < (?1, ?2) ORDER BY CALLSIGN DESC, QSO_ID DESC LIMIT 1"));
  std::string call = "LA5";
  // Contacts are numbered from 1, so 0 lies below every number and INT32_MAX is the highest an
  // int32_t can hold.
  int64_t id = forward ? 0 : INT32_MAX;
  for (auto _ : state) {
    sqlite3_bind_text(s, 1, call.data(), static_cast<int>(call.size()), SQLITE_STATIC);
    sqlite3_bind_int64(s, 2, id);
    if (sqlite3_step(s) == SQLITE_ROW) {
      read_row(s);
      // The pair must be copied before the reset, which ends the life of the column text. The
      // statement is still bound to the buffer of call, but it is bound again before its next
      // step.
      call = reinterpret_cast<const char*>(sqlite3_column_text(s, 14));
      id = sqlite3_column_int64(s, 1);
    } else {
      // No row lies beyond the pair, so the walk gets a new starting pair for its direction, as
      // walk_layer does with set_position.
      call = forward ? "" : "\xC2\xA0";
      id = forward ? 0 : INT32_MAX;
    }
    sqlite3_reset(s);
  }
}
void BM_Next_Layer(benchmark::State& state) { walk_layer(state, true); }
void BM_Next_Sqlite(benchmark::State& state) { walk_sqlite(state, true); }
void BM_Previous_Layer(benchmark::State& state) { walk_layer(state, false); }
void BM_Previous_Sqlite(benchmark::State& state) { walk_sqlite(state, false); }
BENCHMARK(BM_Next_Layer);
BENCHMARK(BM_Next_Sqlite);
BENCHMARK(BM_Previous_Layer);
BENCHMARK(BM_Previous_Sqlite);

// --- position at a key value and read the first entry there

void BM_PositionAtValue_Layer(benchmark::State& state) {
  data::DataFiles f(stations().big);
  f.LOG.open();
  std::mt19937 rng(2);
  for (auto _ : state) {
    // There are 12 * 10 * 26 * 26 * 26 = 2,109,120 possible callsigns, so 1,000,000 generated
    // contacts leave at least 1,109,120 of them unused. Many lookups therefore find no exact match
    // and read the next entry of the key.
    f.LOG.CALLSIGN = callsign(rng);
    f.LOG.set_position_from_buffer(f.LOG.CALLSIGN_KY);
    f.LOG.next();
  }
}
void BM_PositionAtValue_Sqlite(benchmark::State& state) {
  Raw raw(logbook(stations().big));
  sqlite3_stmt* s = raw.prepare(select("WHERE CALLSIGN >= ?1 ORDER BY CALLSIGN, QSO_ID LIMIT 1"));
  std::mt19937 rng(2);
  for (auto _ : state) {
    std::string call = callsign(rng);
    sqlite3_bind_text(s, 1, call.data(), static_cast<int>(call.size()), SQLITE_STATIC);
    if (sqlite3_step(s) == SQLITE_ROW) read_row(s);
    sqlite3_reset(s);
  }
}
BENCHMARK(BM_PositionAtValue_Layer);
BENCHMARK(BM_PositionAtValue_Sqlite);

// --- add, each durable on return

int32_t next_id = 0;

void BM_Add_Layer(benchmark::State& state) {
  data::DataFiles f(stations().big);
  f.LOG.open();
  std::mt19937 rng(3);
  // QSO_ID has a unique index, and the library may call a benchmark several times to settle its
  // iteration count. The counter is therefore shared by all the add benchmarks and never set back:
  // with 1,000,000 contacts the first new number is 1,000,001.
  if (next_id == 0) next_id = record_count() + 1;
  for (auto _ : state) {
    fill_contact(f.LOG, next_id++, rng);
    f.LOG.add();
  }
}
void add_sqlite(benchmark::State& state, const fs::path& file, const char* journal) {
  Raw raw(file, journal);
  sqlite3_stmt* s = raw.prepare(
      "INSERT INTO LOGBOOK (QSO_ID, MYCALL, DATE, START_TIME, FREQUENCY, MODE, CALLSIGN, OPERATOR, "
      "POSTAL_NAME, COU_ID, QSL, MEMO) VALUES (?1, 'LA1TV', ?2, ?3, ?4, 'FM', ?5, ?6, ?7, ?8, 'Yes', ?9)");
  std::mt19937 rng(3);
  if (next_id == 0) next_id = record_count() + 1;
  for (auto _ : state) {
    // Bound with SQLITE_STATIC, these strings are not copied by SQLite and must live until the
    // step below has run.
    std::string call = callsign(rng), op = "Operator " + std::to_string(rng() % 50000),
                town = "Town " + std::to_string(rng() % 5000);
    sqlite3_bind_int(s, 1, next_id++);
    sqlite3_bind_int(s, 2, 80000 + static_cast<int>(rng() % 3650));
    sqlite3_bind_int(s, 3, 1 + static_cast<int>(rng() % 8640000));
    sqlite3_bind_int(s, 4, 26965 + static_cast<int>(rng() % 440));
    sqlite3_bind_text(s, 5, call.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 6, op.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 7, town.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int(s, 8, 1 + static_cast<int>(rng() % 300));
    sqlite3_bind_text(s, 9, "", -1, SQLITE_STATIC);
    // With no BEGIN around it, each insert is a transaction of its own, committed within this step
    // under Raw's synchronous = FULL.
    sqlite3_step(s);
    sqlite3_reset(s);
  }
}
void BM_Add_Sqlite(benchmark::State& state) { add_sqlite(state, logbook(stations().big), "WAL"); }
// The rollback journal for comparison, on the small logbook (the layer uses WAL).
void BM_Add_SqliteRollbackJournal(benchmark::State& state) {
  add_sqlite(state, logbook(stations().empty), "TRUNCATE");
  // Emptied so that the next call starts on a small logbook again. add_sqlite has closed its
  // connection by now; its exclusive lock would otherwise keep this one out.
  Raw(logbook(stations().empty)).exec("DELETE FROM LOGBOOK");
}
void BM_Add_SqliteWalSmall(benchmark::State& state) {
  // Beside BM_Add_Sqlite this differs in the size of the logbook, and beside
  // BM_Add_SqliteRollbackJournal in the journal mode alone.
  add_sqlite(state, logbook(stations().empty), "WAL");
  Raw(logbook(stations().empty)).exec("DELETE FROM LOGBOOK");
}
BENCHMARK(BM_Add_Layer);
BENCHMARK(BM_Add_Sqlite);
BENCHMARK(BM_Add_SqliteWalSmall);
BENCHMARK(BM_Add_SqliteRollbackJournal);

// --- put: read a record by number and change it, durable on return

void BM_Put_Layer(benchmark::State& state) {
  data::DataFiles f(stations().big);
  f.LOG.open();
  std::mt19937 rng(4);
  for (auto _ : state) {
    f.LOG.read(1 + static_cast<int32_t>(rng() % record_count()));
    f.LOG.RX_QSL = 90000;
    f.LOG.put();
  }
}
void BM_Put_Sqlite(benchmark::State& state) {
  Raw raw(logbook(stations().big));
  sqlite3_stmt* get = raw.prepare(select("WHERE RECNO = ?1"));
  sqlite3_stmt* put = raw.prepare(
      "UPDATE LOGBOOK SET QSO_ID=?1, MYCALL=?2, DATE=?3, START_TIME=?4, END_TIME=?5, FREQUENCY=?6, MODE=?7, "
      "TX_RST=?8, RX_RST=?9, QSB=?10, QRM=?11, QRN=?12, CONDS=?13, CALLSIGN=?14, OPERATOR=?15, ADDRESS=?16, "
      "PROVINCE=?17, POSTAL_CODE=?18, POSTAL_NAME=?19, COU_ID=?20, IOT_ID=?21, QSL_TEXT=?22, QSL=?23, "
      "TX_QSL=?24, RX_QSL=90000, EQU_ID=?26, MEMO=?27 WHERE RECNO=?28");
  std::mt19937 rng(4);
  for (auto _ : state) {
    sqlite3_bind_int(get, 1, 1 + static_cast<int>(rng() % record_count()));
    if (sqlite3_step(get) == SQLITE_ROW) {
      // Column c goes to parameter c. Column 25 is RX_QSL, which the statement sets to a constant,
      // so the value bound there is not used; ?28 makes every number up to 28 valid to bind.
      for (int c = 1; c <= 27; ++c) sqlite3_bind_value(put, c, sqlite3_column_value(get, c));
      sqlite3_bind_int64(put, 28, sqlite3_column_int64(get, 0));
      sqlite3_step(put);
      sqlite3_reset(put);
    }
    // Ends the read of this row; SQLite refuses to bind to a statement that is still on a row.
    sqlite3_reset(get);
  }
}
BENCHMARK(BM_Put_Layer);
BENCHMARK(BM_Put_Sqlite);

// --- pack a copy of the logbook with every tenth record deleted

fs::path pack_copy() {
  // Made afresh for each iteration, because a pack leaves nothing more to remove.
  fs::path dir = stations().root / "pack";
  fs::remove_all(dir);
  fs::create_directories(dir / "DBDATA");
  // Only the database file is copied. In WAL mode, commits can still sit in a separate file until
  // a checkpoint, which SQLite makes when the last connection closes, so the big logbook must not
  // be open here.
  fs::copy_file(logbook(stations().big), logbook(dir));
  // The temporary connection closes at the end of this statement, before the caller opens the
  // copy.
  Raw(logbook(dir)).exec("DELETE FROM LOGBOOK WHERE RECNO % 10 = 0");
  return dir;
}
void BM_Pack_Layer(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    data::DataFiles f(pack_copy());
    f.LOG.open();
    state.ResumeTiming();
    f.LOG.pack();
    if (f.LOG.error_code()) state.SkipWithError(f.LOG.error_text().c_str());
  }
}
void BM_Pack_Sqlite(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Raw raw(logbook(pack_copy()));
    // "RECNO, " takes seven characters, so the list starts at QSO_ID.
    std::string cols(kColumns + 7);  // without RECNO
    state.ResumeTiming();
    raw.exec("BEGIN");
    // WHERE 0 matches no row: the new table takes the columns and stays empty.
    raw.exec("CREATE TABLE P AS SELECT * FROM LOGBOOK WHERE 0");
    // Rows go in by their old record number, so the gaps close and the order stays: after record
    // 10 is deleted, record 11 goes in as the tenth row.
    raw.exec("INSERT INTO P (" + cols + ") SELECT " + cols + " FROM LOGBOOK ORDER BY RECNO");
    // Dropping the table drops its indexes as well, which frees their names for the new ones
    // below.
    raw.exec("DROP TABLE LOGBOOK");
    raw.exec("ALTER TABLE P RENAME TO LOGBOOK");
    raw.exec("CREATE UNIQUE INDEX QSOID_KY ON LOGBOOK (QSO_ID)");
    raw.exec("CREATE INDEX DATE_KY ON LOGBOOK (DATE)");
    raw.exec("CREATE INDEX CALLSIGN_KY ON LOGBOOK (CALLSIGN COLLATE KEYORDER, QSO_ID)");
    raw.exec("CREATE INDEX OPERATOR_KY ON LOGBOOK (OPERATOR COLLATE KEYORDER, QSO_ID)");
    raw.exec("CREATE INDEX COUID_KY ON LOGBOOK (COU_ID, QSO_ID)");
    raw.exec("COMMIT");
    // Gives the freed pages back to the file system. VACUUM cannot run inside a transaction, so it
    // has to follow the COMMIT.
    raw.exec("VACUUM");
  }
}
BENCHMARK(BM_Pack_Layer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pack_Sqlite)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
