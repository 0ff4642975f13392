// The logbook listing RPTLOG over 1,000,000 contacts of ten years in 300 countries, to a file:
// one month (about 8,000 contacts) and the whole log, each beside a plain SQLite loop that reads
// the same contacts along the date index, each with its country, and writes the same bytes
// (checked once before the measurement), and beside the same listing to a PDF device, with the
// pages and the bytes per page of each. The station is made once per run in a temporary
// directory removed at the end; TALVEX_BENCH_RECORDS=n makes a smaller logbook for a quick look.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/contacts.h"
#include "bench/floor.h"
#include "data/program.h"
#include "printing/listing.h"
#include "runtime/console/console.h"
#include "runtime/printer/printer.h"
#include "runtime/text/cp437.h"
#include "runtime/text/datetime.h"
#include "tests/support/script_backend.h"

namespace {

namespace fs = std::filesystem;
using namespace talvex;

constexpr int kCountries = 300;
constexpr int32_t kFirstDay = 80000;  // the first date fill_contact gives, in 2020
constexpr int32_t kMonth = kFirstDay + 1826;  // a month five years on

struct Station {
  fs::path root;
  Station() : root(bench::temp_station()) {
    data::DataFiles f(root);
    bench::create_files(f);
    bench::add_countries(f.COU, kCountries, "Country number", true);
    bench::generate_contacts(f.LOG);
  }
  ~Station() { fs::remove_all(root); }
};

Station& station() {
  static Station s;
  return s;
}

std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A console whose operator never presses a key: the listing checks the keyboard after every
// line, far more often than the scripted console lets a program poll an empty script.
class NoKeys : public console::ScriptBackend {
 public:
  int read_key(int) override { return 0; }
};

// --- The layer: RPTLOG over the program's files, the log device a file of the station.

struct Listing {
  NoKeys keys;
  console::Console con{keys};
  data::Program p{con, station().root};
  Listing(int32_t from, int32_t to, const char* device = "LAYER.TXT") {
    printer::set_pdf_helper(TALVEX_PDF_HELPER);
    p.LOG.open();
    p.COU.open();
    p.SYS.CALLSIGN = "LA1TV";
    p.SYS.OPERATOR = "Kari Nordmann";
    p.SYS.RPT_LOG = device;
    p.MEM.FROM_DATE = from;
    p.MEM.TO_DATE = to;
  }
};

// --- The floor: one statement along the date index, a keyed country read per contact, the
// lines formatted with snprintf into a buffer written by stdio, pages as the listing makes them.

struct FloorOutput {
  std::FILE* out;
  int page = 0, lines = 0;
  std::string header_date;

  void header() {
    char number[24] = "***";  // as a number picture shows a page above 999
    if (++page <= 999) std::snprintf(number, sizeof number, "%3d", page);
    std::fprintf(out,
                 "\r\x0f\n\n\n\n\n\r<TALVEX version 1.0.1>  Logbook for radio station: %-38s                  Date: %s  "
                 "Page: %s\n\n\r%91sRX  TX\n\rQSO-Id  Date       From  To    Freq.  Mod Callsign      Operator         "
                 "Country       Div RST RST QSL TX QSL   RX QSL   Mycall\n\r",
                 "LA1TV, Kari Nordmann.", header_date.c_str(), number, "");
    static const std::string rule = text::utf8_to_cp437(
        "─────── ────────── ───── ───── ────── ─── ───────────── ──────────────── ───────────── ─── ─── ─── ─── "
        "──────── ──────── ─────────────\n");
    std::fputs(rule.c_str(), out);
    lines = 0;
  }
  void footer() {
    std::fputs(("\r" + std::string(static_cast<size_t>(50 - lines), '\n') + "\n\n\n\n\r \x12\n").c_str(), out);
  }
  void line(const char* text) {
    if (lines == 50) {
      footer();
      header();
    }
    std::fputs(text, out);
    ++lines;
  }
};

void date_text(char* out, size_t size, int32_t day, bool short_year) {
  if (day == 0) {
    std::snprintf(out, size, short_year ? "  /  /  " : "    /  /  ");
    return;
  }
  text::CivilDate d = text::civil_date(day);
  std::snprintf(out, size, short_year ? "%02d/%02d/%02d" : "%04d/%02d/%02d", short_year ? d.year % 100 : d.year,
                d.month, d.day);
}

void time_text(char* out, size_t size, int32_t t) {
  if (t == 0) std::snprintf(out, size, "  :  ");
  else std::snprintf(out, size, "%2d:%02d", (t - 1) / 360000, (t - 1) / 6000 % 60);
}

const char* column(sqlite3_stmt* s, int c) { return reinterpret_cast<const char*>(sqlite3_column_text(s, c)); }

// The detail line of the contact in row, with the country in country (none: blank and 0).
void contact_line(char* out, size_t size, sqlite3_stmt* row, sqlite3_stmt* country, bool found) {
  char date[24], from[24], to[24], tx[24], rx[24];
  date_text(date, sizeof date, sqlite3_column_int(row, 3), false);
  time_text(from, sizeof from, sqlite3_column_int(row, 4));
  time_text(to, sizeof to, sqlite3_column_int(row, 5));
  date_text(tx, sizeof tx, sqlite3_column_int(row, 24), true);
  date_text(rx, sizeof rx, sqlite3_column_int(row, 25), true);
  int khz = sqlite3_column_int(row, 6);
  std::snprintf(out, size, "\r%07d %s %s %s %2d.%03d %-3.3s %-13.13s %-16.16s %-13.13s %3d %-3.3s %-3.3s %-3.3s %s %s %-13.13s\n",
                sqlite3_column_int(row, 1), date, from, to, khz / 1000, khz % 1000, column(row, 7), column(row, 14),
                column(row, 15), found ? column(country, 2) : "", found ? sqlite3_column_int(country, 3) : 0,
                column(row, 9), column(row, 8), column(row, 23), tx, rx, column(row, 2));
}

void floor_listing(sqlite3_stmt* range, sqlite3_stmt* country, int32_t from,
                   int32_t to, const fs::path& file, const std::string& header_date) {
  FloorOutput o{std::fopen(file.c_str(), "wb"), 0, 0, header_date};
  std::fputs("\r", o.out);
  o.header();
  sqlite3_bind_int(range, 1, from);
  sqlite3_bind_int(range, 2, to);
  char text[256];
  while (sqlite3_step(range) == SQLITE_ROW) {
    bench::read_row(range);
    sqlite3_bind_int(country, 1, sqlite3_column_int(range, 20));
    bool found = sqlite3_step(country) == SQLITE_ROW;
    if (found) bench::read_row(country);
    contact_line(text, sizeof text, range, country, found);
    sqlite3_reset(country);
    o.line(text);
  }
  sqlite3_reset(range);
  o.line("\r \n");
  o.footer();
  std::fclose(o.out);
}

void run_floor(benchmark::State& state, int32_t from, int32_t to) {
  // The bytes of the layer's listing of the same range, to hold the floor's against; its files
  // are closed again before the floor's connections take their locks.
  int32_t today_day;
  {
    Listing layer(from, to);
    RPTLOG(layer.p);
    today_day = layer.con.today();
  }
  bench::Raw log(station().root / "DBDATA" / "LOGBOOK.DAT"), cou(station().root / "DBDATA" / "COUNTRY.DAT");
  sqlite3_stmt* range = log.prepare("SELECT * FROM LOGBOOK WHERE DATE >= ?1 AND DATE <= ?2 ORDER BY DATE, RECNO");
  sqlite3_stmt* country = cou.prepare("SELECT * FROM COUNTRY WHERE ID = ?1");
  char today[24];
  text::CivilDate d = text::civil_date(today_day);
  std::snprintf(today, sizeof today, "%2d/%02d/%04d", d.day, d.month, d.year);
  const fs::path file = station().root / "FLOOR.TXT";
  floor_listing(range, country, from, to, file, today);
  if (std::string floor = bytes_of(file), layer = bytes_of(station().root / "LAYER.TXT"); floor != layer) {
    size_t at = static_cast<size_t>(std::mismatch(floor.begin(), floor.end(), layer.begin(), layer.end()).first - floor.begin());
    size_t from_line = at < 140 ? 0 : at - 140;
    std::string what = "the floor writes other bytes from byte " + std::to_string(at) + ":\n" + floor.substr(from_line, 280) +
                       "\nthe layer:\n" + layer.substr(from_line, 280);
    state.SkipWithError(what.c_str());
    return;
  }
  for (auto _ : state) floor_listing(range, country, from, to, file, today);
}

void run_layer(benchmark::State& state, int32_t from, int32_t to, const char* device = "LAYER.TXT") {
  Listing l(from, to, device);
  for (auto _ : state) RPTLOG(l.p);
  double pages = l.p.MEM.RPT_PAGE;
  state.counters["pages"] = pages;
  state.counters["bytes_per_page"] = static_cast<double>(fs::file_size(station().root / device)) / pages;
}

void BM_ListMonth_Layer(benchmark::State& state) { run_layer(state, kMonth, kMonth + 30); }
void BM_ListMonth_Floor(benchmark::State& state) { run_floor(state, kMonth, kMonth + 30); }
void BM_ListWholeLog_Layer(benchmark::State& state) { run_layer(state, 0, kFirstDay + 3650); }
void BM_ListWholeLog_Floor(benchmark::State& state) { run_floor(state, 0, kFirstDay + 3650); }
// The same listings drawn into a PDF (the PDF device's cost over the file's).
void BM_ListMonth_Pdf(benchmark::State& state) { run_layer(state, kMonth, kMonth + 30, "LAYER.PDF"); }
void BM_ListWholeLog_Pdf(benchmark::State& state) { run_layer(state, 0, kFirstDay + 3650, "LAYER.PDF"); }
BENCHMARK(BM_ListMonth_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListMonth_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListWholeLog_Layer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListWholeLog_Floor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListMonth_Pdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListWholeLog_Pdf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
