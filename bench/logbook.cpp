// The logbook's screens over 1,000,000 contacts, one callsign holding 10,000 of them: each
// keystroke's work and the durable add of a contact, beside the bare SQLite work it needs on the
// same databases with the layer's settings (the floor). A page's floor is one statement stepped
// over its 11 rows, each row with the country read its Country column needs. The station is made
// once per run in a temporary directory removed at the end. TALVEX_BENCH_RECORDS=n makes a
// smaller logbook for a quick look.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/contacts.h"
#include "bench/floor.h"
#include "bench/page_driver.h"
#include "bench/pty.h"
#include "data/program.h"
#include "engines/browse.h"
#include "engines/browse_page.h"
#include "logbook/qso.h"
#include "logbook/tables.h"
#include "runtime/terminal/terminal_backend.h"
#include "runtime/text/strings.h"
#include "tests/support/script_backend.h"

namespace {

namespace fs = std::filesystem;
using namespace talvex;

constexpr int kRows = 11;
constexpr int kCountries = 300;
// The callsign worked 10,000 times (every hundredth contact of 1,000,000) and one never worked;
// both begin with a division number, so completing them reads a country by division.
const char* const kBusyCall = "26AT100";
const char* const kNewCall = "26XY999";

using bench::callsign;
using bench::read_row;
using bench::record_count;

int32_t busy_every() { return std::max(2, record_count() / 10000); }

void fill_reference(data::DataFiles& f) {
  bench::add_countries(f.COU, kCountries, "Country", true);
  for (int32_t khz = 26965; khz <= 27405; khz += 10) {
    f.FRQ.clear();
    f.FRQ.FREQUENCY = khz;
    f.FRQ.CHANNEL = static_cast<int16_t>((khz - 26955) / 10);
    f.FRQ.add();
  }
  for (int id = 1; id <= 5; ++id) {
    f.EQU.clear();
    f.EQU.ID = static_cast<uint8_t>(id);
    f.EQU.RADIO = "Radio " + std::to_string(id);
    f.EQU.add();
  }
}

struct Station {
  fs::path root;
  Station() : root(bench::temp_station()) {
    data::DataFiles f(root);
    bench::create_files(f);
    fill_reference(f);
    auto start = std::chrono::steady_clock::now();
    std::mt19937 rng(42);
    f.LOG.begin();
    for (int32_t id = 1; id <= record_count(); ++id) {
      bench::fill_contact(f.LOG, id, rng);
      if (id % busy_every() == 0) f.LOG.CALLSIGN = kBusyCall;
      f.LOG.EQU_ID = static_cast<uint8_t>(1 + id % 5);
      f.LOG.add();
    }
    f.LOG.commit();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "generated %d contacts, %d of %s, in %.1f s (%s)\n", record_count(),
                 record_count() / busy_every(), kBusyCall, took.count(),
                 f.LOG.error_code() ? f.LOG.error_text().c_str() : "ok");
  }
  ~Station() { fs::remove_all(root); }
};

Station& station() {
  static Station s;
  return s;
}

// --- The floor.

// A plain connection to one of the station's files.
struct StationRaw : bench::Raw {
  explicit StationRaw(const char* file) : Raw(station().root / "DBDATA" / file) {}
};

// The country file attached to the logbook's connection as "cou", for the one-statement floors.
void attach_countries(StationRaw& log) {
  log.exec("ATTACH '" + (station().root / "DBDATA" / "COUNTRY.DAT").string() + "' AS cou");
}

// One keyed read of a row by its first parameter; false when there is none.
bool read_by(sqlite3_stmt* s, int64_t value) {
  sqlite3_bind_int64(s, 1, value);
  bool found = sqlite3_step(s) == SQLITE_ROW;
  if (found) read_row(s);
  sqlite3_reset(s);
  return found;
}

// The logbook and country connections and the statements of the table pages.
struct RawTables {
  StationRaw log{"LOGBOOK.DAT"}, cou{"COUNTRY.DAT"};
  sqlite3_stmt* country = cou.prepare("SELECT * FROM COUNTRY WHERE ID = ?1");
  sqlite3_stmt* by_id_from = log.prepare("SELECT * FROM LOGBOOK WHERE QSO_ID > ?1 ORDER BY QSO_ID");
  int64_t last_id = 0;  // of the last row stepped in QSO_ID order

  // Steps s over up to n rows, each read with its country; the statement is reset after.
  int step_rows(sqlite3_stmt* s, int n) {
    int got = 0;
    while (got < n && sqlite3_step(s) == SQLITE_ROW) {
      read_row(s);
      read_by(country, sqlite3_column_int64(s, 20));
      last_id = sqlite3_column_int64(s, 1);
      ++got;
    }
    sqlite3_reset(s);
    return got;
  }
  // The n rows after last_id in QSO_ID order, from the start again near the end of the file.
  void rows_on(int n) {
    sqlite3_bind_int64(by_id_from, 1, last_id);
    step_rows(by_id_from, n);
    if (last_id >= record_count() - 2 * kRows) last_id = 0;
  }
};

// --- The layer: the logbook tables over a scripted console, their page driven directly.

using logbook::LogOrder;

// Runs op on the page of a table opened on its first page, once per iteration.
void run_engine(benchmark::State& state, LogOrder order, const std::function<void(engines::Page&)>& op) {
  bench::PageDriver e(station().root, [order](data::Program& p) { return logbook::logbook_table(p, order); });
  e.page->first();
  for (auto _ : state) op(*e.page);
}

// --- A search keystroke (after its wait) in TBLLOG2 and TBLLOG3: the page at the typed text.
// Floor: one seek for the first entry at the text, one statement stepped over the page from it.

std::string operator_text(std::mt19937& rng) { return "Operator " + std::to_string(rng() % 5000); }

void BM_SearchCallsign_Layer(benchmark::State& state) {
  std::mt19937 rng(7);
  run_engine(state, LogOrder::ByCallsign, [&rng](engines::Page& p) { p.search(callsign(rng).substr(0, 4)); });
}
void BM_SearchOperator_Layer(benchmark::State& state) {
  std::mt19937 rng(7);
  run_engine(state, LogOrder::ByOperator, [&rng](engines::Page& p) { p.search(operator_text(rng)); });
}
void search_floor(benchmark::State& state, const char* column, std::string (*typed)(std::mt19937&)) {
  RawTables r;
  std::string where = std::string("WHERE (") + column + ", QSO_ID) >= (?1, ?2) ORDER BY " + column + ", QSO_ID";
  sqlite3_stmt* find = r.log.prepare("SELECT * FROM LOGBOOK " + where + " LIMIT 1");
  sqlite3_stmt* page = r.log.prepare("SELECT * FROM LOGBOOK " + where);
  std::mt19937 rng(7);
  for (auto _ : state) {
    std::string text = typed(rng);
    sqlite3_bind_text(find, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    sqlite3_bind_int64(find, 2, 0);
    if (sqlite3_step(find) == SQLITE_ROW) {
      read_row(find);
      sqlite3_bind_value(page, 1, sqlite3_column_value(find, column[0] == 'C' ? 14 : 15));
      sqlite3_bind_int64(page, 2, sqlite3_column_int64(find, 1));
      r.step_rows(page, kRows);
    }
    sqlite3_reset(find);
  }
}
void BM_SearchCallsign_Floor(benchmark::State& state) {
  search_floor(state, "CALLSIGN", [](std::mt19937& rng) { return callsign(rng).substr(0, 4); });
}
void BM_SearchOperator_Floor(benchmark::State& state) { search_floor(state, "OPERATOR", operator_text); }
// The one-statement floor of a search: the page at the typed text read by a single statement
// joining the country file.
void search_one_statement(benchmark::State& state, const char* column, std::string (*typed)(std::mt19937&)) {
  StationRaw log{"LOGBOOK.DAT"};
  attach_countries(log);
  sqlite3_stmt* page = log.prepare(std::string("SELECT l.*, c.COUNTRY FROM LOGBOOK l LEFT JOIN cou.COUNTRY c ON c.ID = l.COU_ID WHERE (l.") +
                                   column + ", l.QSO_ID) >= (?1, 0) ORDER BY l." + column + ", l.QSO_ID LIMIT 11");
  std::mt19937 rng(7);
  for (auto _ : state) {
    std::string text = typed(rng);
    sqlite3_bind_text(page, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    while (sqlite3_step(page) == SQLITE_ROW) read_row(page);
    sqlite3_reset(page);
  }
}
void BM_SearchCallsign_OneStatement(benchmark::State& state) {
  search_one_statement(state, "CALLSIGN", [](std::mt19937& rng) { return callsign(rng).substr(0, 4); });
}
void BM_SearchOperator_OneStatement(benchmark::State& state) { search_one_statement(state, "OPERATOR", operator_text); }
BENCHMARK(BM_SearchCallsign_Layer);
BENCHMARK(BM_SearchCallsign_Floor);
BENCHMARK(BM_SearchCallsign_OneStatement);
BENCHMARK(BM_SearchOperator_Layer);
BENCHMARK(BM_SearchOperator_Floor);
BENCHMARK(BM_SearchOperator_OneStatement);

// --- First page, PgDn and Down in TBLLOG1 (QSO number) order. Floor: one statement stepped
// over the rows the keystroke shows, from the start or from the last row shown.

void BM_FirstPage_Layer(benchmark::State& state) {
  run_engine(state, LogOrder::ByQsoId, [](engines::Page& p) { p.first(); });
}
void BM_FirstPage_Floor(benchmark::State& state) {
  RawTables r;
  sqlite3_stmt* s = r.log.prepare("SELECT * FROM LOGBOOK ORDER BY QSO_ID");
  for (auto _ : state) r.step_rows(s, kRows);
}
// The pages that PgDn can go on to before the end of the file, after which it starts again.
int pages_on() { return record_count() / kRows - 2; }

void BM_PgDn_Layer(benchmark::State& state) {
  int pages = 0;
  run_engine(state, LogOrder::ByQsoId, [&pages](engines::Page& p) {
    if (++pages == pages_on()) {
      p.first();
      pages = 0;
      return;
    }
    p.set_next();
    p.next_page();
  });
}
void BM_PgDn_Floor(benchmark::State& state) {
  RawTables r;
  for (auto _ : state) r.rows_on(kRows);
}
void BM_Down_Layer(benchmark::State& state) {
  int steps = 0;
  run_engine(state, LogOrder::ByQsoId, [&steps](engines::Page& p) {
    if (++steps == pages_on() * kRows) {
      p.first();
      steps = 0;
      return;
    }
    p.step(true);
  });
}
void BM_Down_Floor(benchmark::State& state) {
  RawTables r;
  for (auto _ : state) r.rows_on(1);
}
// The one-statement floor: the page read by a single prepared statement that joins the country
// file (attached to the logbook's connection), in key order from the last row shown, LIMIT 11.
struct JoinedPage {
  StationRaw log{"LOGBOOK.DAT"};
  sqlite3_stmt* page = nullptr;
  int64_t last_id = 0;
  JoinedPage() {
    attach_countries(log);
    page = log.prepare("SELECT l.*, c.COUNTRY FROM LOGBOOK l LEFT JOIN cou.COUNTRY c ON c.ID = l.COU_ID "
                       "WHERE l.QSO_ID > ?1 ORDER BY l.QSO_ID LIMIT 11");
  }
  void rows_on() {
    sqlite3_bind_int64(page, 1, last_id);
    while (sqlite3_step(page) == SQLITE_ROW) {
      read_row(page);
      last_id = sqlite3_column_int64(page, 1);
    }
    sqlite3_reset(page);
    if (last_id >= record_count() - 2 * kRows) last_id = 0;
  }
};
void BM_FirstPage_OneStatement(benchmark::State& state) {
  JoinedPage j;
  for (auto _ : state) {
    j.last_id = 0;
    j.rows_on();
  }
}
void BM_PgDn_OneStatement(benchmark::State& state) {
  JoinedPage j;
  for (auto _ : state) j.rows_on();
}
// PgUp from the last page back to the first, then Ctrl-PgDn to the end again; Ctrl-PgDn alone.
void BM_PgUp_Layer(benchmark::State& state) {
  int pages = 0;
  run_engine(state, LogOrder::ByQsoId, [&pages](engines::Page& p) {
    if (pages-- == 0) {
      p.last();
      pages = pages_on();
      return;
    }
    p.set_previous();
    p.previous_page();
  });
}
void BM_PgUp_OneStatement(benchmark::State& state) {
  StationRaw log{"LOGBOOK.DAT"};
  attach_countries(log);
  sqlite3_stmt* page = log.prepare("SELECT l.*, c.COUNTRY FROM LOGBOOK l LEFT JOIN cou.COUNTRY c ON c.ID = l.COU_ID "
                                   "WHERE l.QSO_ID < ?1 ORDER BY l.QSO_ID DESC LIMIT 11");
  int64_t first_id = record_count() + 1;
  for (auto _ : state) {
    sqlite3_bind_int64(page, 1, first_id);
    while (sqlite3_step(page) == SQLITE_ROW) {
      read_row(page);
      first_id = sqlite3_column_int64(page, 1);
    }
    sqlite3_reset(page);
    if (first_id <= 2 * kRows) first_id = record_count() + 1;
  }
}
void BM_LastPage_Layer(benchmark::State& state) {
  run_engine(state, LogOrder::ByQsoId, [](engines::Page& p) { p.last(); });
}
void BM_LastPage_OneStatement(benchmark::State& state) {
  StationRaw log{"LOGBOOK.DAT"};
  attach_countries(log);
  sqlite3_stmt* page = log.prepare("SELECT l.*, c.COUNTRY FROM LOGBOOK l LEFT JOIN cou.COUNTRY c ON c.ID = l.COU_ID "
                                   "ORDER BY l.QSO_ID DESC LIMIT 11");
  for (auto _ : state) {
    while (sqlite3_step(page) == SQLITE_ROW) read_row(page);
    sqlite3_reset(page);
  }
}
// --- End to end: the keystroke's page presented by the terminal backend on a pseudo-terminal
// that a thread drains. Floor: the one statement, each row's columns formatted as the row shows
// them and written to the terminal at its place, in one write.

// A row of the joined statement as the table shows it, at its place on the screen.
std::string page_row(sqlite3_stmt* s, int row) {
  char line[128];
  auto text = [&](int c) { return reinterpret_cast<const char*>(sqlite3_column_text(s, c)); };
  int n = std::snprintf(line, sizeof line, "\x1b[%d;3H%07lld %06d%04d %6.3f %-3.3s %-13.13s %-8.8s %-13.13s", row,
                        static_cast<long long>(sqlite3_column_int64(s, 1)), sqlite3_column_int(s, 3) % 1000000,
                        sqlite3_column_int(s, 4) / 6000, sqlite3_column_int(s, 6) / 1000.0, text(7), text(14), text(15),
                        text(28) ? text(28) : "");
  return {line, static_cast<size_t>(std::min<int>(n, sizeof line - 1))};
}

void BM_PgDn_EndToEnd(benchmark::State& state) {
  bench::Pty pty;
  terminal::TerminalBackend terminal(pty.slave(), pty.slave());
  bench::PageDriver e(station().root, [](data::Program& p) { return logbook::logbook_table(p, LogOrder::ByQsoId); },
                      &terminal);
  e.page->first();
  e.con.present();
  int pages = 0;
  for (auto _ : state) {
    if (++pages == pages_on()) {
      e.page->first();
      pages = 0;
    } else {
      e.page->set_next();
      e.page->next_page();
    }
    e.con.present();
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(pty.bytes()), benchmark::Counter::kAvgIterations);
}
void BM_PgDn_EndToEndOneStatement(benchmark::State& state) {
  bench::Pty pty;
  JoinedPage j;
  std::string out;
  for (auto _ : state) {
    out.clear();
    sqlite3_bind_int64(j.page, 1, j.last_id);
    for (int row = 9; sqlite3_step(j.page) == SQLITE_ROW; ++row) {
      out += page_row(j.page, row);
      j.last_id = sqlite3_column_int64(j.page, 1);
    }
    sqlite3_reset(j.page);
    if (j.last_id >= record_count() - 2 * kRows) j.last_id = 0;
    if (write(pty.slave(), out.data(), out.size()) < 0) std::abort();
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(pty.bytes()), benchmark::Counter::kAvgIterations);
}
void BM_SearchCallsign_EndToEnd(benchmark::State& state) {
  bench::Pty pty;
  terminal::TerminalBackend terminal(pty.slave(), pty.slave());
  bench::PageDriver e(station().root, [](data::Program& p) { return logbook::logbook_table(p, LogOrder::ByCallsign); },
                      &terminal);
  e.page->first();
  e.con.present();
  std::mt19937 rng(7);
  std::chrono::duration<double, std::micro> presenting{};
  for (auto _ : state) {
    e.page->search(callsign(rng).substr(0, 4));
    auto start = std::chrono::steady_clock::now();
    e.con.present();
    presenting += std::chrono::steady_clock::now() - start;
  }
  state.counters["present_us"] = benchmark::Counter(presenting.count(), benchmark::Counter::kAvgIterations);
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(pty.bytes()), benchmark::Counter::kAvgIterations);
}
void BM_SearchCallsign_EndToEndOneStatement(benchmark::State& state) {
  bench::Pty pty;
  StationRaw log{"LOGBOOK.DAT"};
  attach_countries(log);
  sqlite3_stmt* page = log.prepare(
      "SELECT l.*, c.COUNTRY FROM LOGBOOK l LEFT JOIN cou.COUNTRY c ON c.ID = l.COU_ID WHERE (l.CALLSIGN, l.QSO_ID) >= (?1, 0) "
      "ORDER BY l.CALLSIGN, l.QSO_ID LIMIT 11");
  std::mt19937 rng(7);
  std::string out;
  for (auto _ : state) {
    std::string text = callsign(rng).substr(0, 4);
    sqlite3_bind_text(page, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    out = "\x1b[6;23H" + text;
    for (int row = 9; sqlite3_step(page) == SQLITE_ROW; ++row) out += page_row(page, row);
    sqlite3_reset(page);
    if (write(pty.slave(), out.data(), out.size()) < 0) std::abort();
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(pty.bytes()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PgDn_EndToEnd);
BENCHMARK(BM_PgDn_EndToEndOneStatement);
BENCHMARK(BM_SearchCallsign_EndToEnd);
BENCHMARK(BM_SearchCallsign_EndToEndOneStatement);
BENCHMARK(BM_PgUp_Layer);
BENCHMARK(BM_PgUp_OneStatement);
BENCHMARK(BM_LastPage_Layer);
BENCHMARK(BM_LastPage_OneStatement);
BENCHMARK(BM_FirstPage_Layer);
BENCHMARK(BM_FirstPage_Floor);
BENCHMARK(BM_FirstPage_OneStatement);
BENCHMARK(BM_PgDn_Layer);
BENCHMARK(BM_PgDn_Floor);
BENCHMARK(BM_PgDn_OneStatement);
BENCHMARK(BM_Down_Layer);
BENCHMARK(BM_Down_Floor);

// --- Completing the callsign field of a new contact (logbook/qso.h): the country from the
// leading number, the latest earlier contact with the callsign and the records of the displays,
// for the callsign with 10,000 contacts and for one never worked. Floor: a country read by
// division, one seek back from the end of the callsign's run along CALLSIGN_KY, and the
// frequency and equipment reads of the displays.

void completion_layer(benchmark::State& state, const char* call) {
  console::ScriptBackend script;
  console::Console con(script);
  data::Program p(con, station().root);
  for (files::RecordFile* f : p.files_in_opening_order()) f->open();
  p.ACTION = data::ADD;
  p.LOG.clear();
  p.LOG.CALLSIGN = call;
  p.LOG.FREQUENCY = 27005;
  p.LOG.EQU_ID = 1;
  bool found = false;
  logbook::Recalled recalled;
  for (auto _ : state) found = logbook::complete_callsign(p, recalled);
  if (found != (call == kBusyCall)) state.SkipWithError("the earlier contact was not found as expected");
}

void completion_floor(benchmark::State& state, const char* call) {
  StationRaw log("LOGBOOK.DAT"), cou("COUNTRY.DAT"), frq("FREQUENC.DAT"), equ("EQUIPMNT.DAT");
  sqlite3_stmt* by_division = cou.prepare("SELECT * FROM COUNTRY WHERE DIVISION = ?1 ORDER BY DIVISION, RECNO LIMIT 1");
  sqlite3_stmt* back = log.prepare(
      "SELECT * FROM LOGBOOK WHERE (CALLSIGN, QSO_ID) <= (?1, 2147483647) ORDER BY CALLSIGN DESC, QSO_ID DESC LIMIT 1");
  sqlite3_stmt* frequency = frq.prepare("SELECT * FROM FREQUENC WHERE FREQUENCY = ?1");
  sqlite3_stmt* equipment = equ.prepare("SELECT * FROM EQUIPMNT WHERE ID = ?1");
  int64_t division = logbook::leading_number(call);
  for (auto _ : state) {
    read_by(by_division, division);
    int64_t khz = 27005, equ_id = 1;
    sqlite3_bind_text(back, 1, call, -1, SQLITE_STATIC);
    if (sqlite3_step(back) == SQLITE_ROW) {
      read_row(back);
      khz = sqlite3_column_int64(back, 6);
      equ_id = sqlite3_column_int64(back, 26);
    }
    sqlite3_reset(back);
    read_by(frequency, khz);
    read_by(equipment, equ_id);
  }
}

void BM_CompleteWorkedCallsign_Layer(benchmark::State& state) { completion_layer(state, kBusyCall); }
void BM_CompleteWorkedCallsign_Floor(benchmark::State& state) { completion_floor(state, kBusyCall); }
void BM_CompleteNewCallsign_Layer(benchmark::State& state) { completion_layer(state, kNewCall); }
void BM_CompleteNewCallsign_Floor(benchmark::State& state) { completion_floor(state, kNewCall); }
BENCHMARK(BM_CompleteWorkedCallsign_Layer);
BENCHMARK(BM_CompleteWorkedCallsign_Floor);
BENCHMARK(BM_CompleteNewCallsign_Layer);
BENCHMARK(BM_CompleteNewCallsign_Floor);

// --- The durable add of a new contact (one fsync each). Floor: a prepared INSERT of the same
// row, every column bound, on the same indexes and settings.

int32_t next_id = 0;

int32_t new_id() {
  if (next_id == 0) next_id = record_count() + 1;
  return next_id++;
}

void BM_Add_Layer(benchmark::State& state) {
  data::DataFiles f(station().root);
  f.LOG.open();
  std::mt19937 rng(3);
  for (auto _ : state) {
    state.PauseTiming();
    bench::fill_contact(f.LOG, new_id(), rng);
    state.ResumeTiming();
    f.LOG.add();
  }
  if (f.LOG.error_code() != 0) state.SkipWithError(f.LOG.error_text().c_str());
}

// Binds the columns of the contact in the buffer to the INSERT, text without trailing blanks.
void bind_contact(sqlite3_stmt* s, const data::LogRecord& c) {
  int param = 1;
  auto num = [&](int64_t v) { sqlite3_bind_int64(s, param++, v); };
  auto str = [&](const std::string& v) {
    std::string_view t = text::clip(v);
    sqlite3_bind_text(s, param++, t.empty() ? "" : t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
  };
  num(c.QSO_ID), str(c.MYCALL), num(c.DATE), num(c.START_TIME), num(c.END_TIME), num(c.FREQUENCY);
  str(c.MODE), str(c.TX_RST), str(c.RX_RST), str(c.QSB), str(c.QRM), str(c.QRN), str(c.CONDS);
  str(c.CALLSIGN), str(c.OPERATOR), str(c.ADDRESS), str(c.PROVINCE), str(c.POSTAL_CODE), str(c.POSTAL_NAME);
  num(c.COU_ID), str(c.IOT_ID), str(c.QSL_TEXT), str(c.QSL), num(c.TX_QSL), num(c.RX_QSL), num(c.EQU_ID);
  str(c.MEMO);
}

void BM_Add_Floor(benchmark::State& state) {
  StationRaw raw("LOGBOOK.DAT");
  sqlite3_stmt* s = raw.prepare(
      "INSERT INTO LOGBOOK (QSO_ID, MYCALL, DATE, START_TIME, END_TIME, FREQUENCY, MODE, TX_RST, RX_RST, QSB, "
      "QRM, QRN, CONDS, CALLSIGN, OPERATOR, ADDRESS, PROVINCE, POSTAL_CODE, POSTAL_NAME, COU_ID, IOT_ID, "
      "QSL_TEXT, QSL, TX_QSL, RX_QSL, EQU_ID, MEMO) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
      "?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27)");
  data::DataFiles unopened(station().root);  // its logbook buffer holds the contact
  std::mt19937 rng(3);
  for (auto _ : state) {
    state.PauseTiming();
    bench::fill_contact(unopened.LOG, new_id(), rng);
    state.ResumeTiming();
    bind_contact(s, unopened.LOG);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) {
      state.SkipWithError(sqlite3_errmsg(raw.db));
      break;
    }
  }
}
BENCHMARK(BM_Add_Layer)->Iterations(2000);
BENCHMARK(BM_Add_Floor)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
