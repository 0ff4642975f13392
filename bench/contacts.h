// What the logbook benchmarks share: the size of the generated logbook, its callsigns, the
// contents of a generated contact and the generation of the whole logbook.
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>

#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "data/logbook.h"
#include "data/program.h"
#include "runtime/text/strings.h"

namespace talvex::bench {

// A fresh temporary station directory with its DBDATA; the caller removes it.
inline std::filesystem::path temp_station() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "talvex-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  std::filesystem::path root = tmpl;
  std::filesystem::create_directories(root / "DBDATA");
  return root;
}

// Every data file of the station created empty and left open.
inline void create_files(data::DataFiles& f) {
  for (files::RecordFile* file : f.files_in_opening_order()) file->create();
}

// Countries 1..n named "<prefix> <number>", each its number as division when divisions is set.
inline void add_countries(data::CountryFile& cou, int n, std::string_view prefix, bool divisions = false) {
  for (int id = 1; id <= n; ++id) {
    cou.clear();
    cou.ID = static_cast<int16_t>(id);
    cou.COUNTRY = std::string(prefix) + " " + std::to_string(id);
    if (divisions) cou.DIVISION = static_cast<int16_t>(id);
    cou.add();
  }
}

// 1,000,000 contacts, or TALVEX_BENCH_RECORDS for a quick look.
inline int32_t record_count() {
  const char* n = std::getenv("TALVEX_BENCH_RECORDS");
  return n ? std::atoi(n) : 1'000'000;
}

inline std::string callsign(std::mt19937& rng) {
  static const char* prefixes[] = {"DL", "LA", "SM", "OH", "G", "F", "I", "EA", "PA", "ON", "OZ", "SP"};
  std::string c = prefixes[rng() % std::size(prefixes)];
  c += std::to_string(rng() % 10);
  for (int i = 0; i < 3; ++i) c += static_cast<char>('A' + rng() % 26);
  return c;
}

// A contact as a station logs it: the fields of the tables and forms filled, a memo on every tenth.
inline void fill_contact(data::LogFile& log, int32_t id, std::mt19937& rng) {
  log.clear();
  log.QSO_ID = id;
  log.MYCALL = "LA1TV";
  log.DATE = 80000 + static_cast<int32_t>(rng() % 3650);
  log.START_TIME = 1 + static_cast<int32_t>(rng() % 8640000);
  log.FREQUENCY = 26965 + static_cast<int32_t>(rng() % 440);
  log.MODE = "FM";
  log.CALLSIGN = callsign(rng);
  log.OPERATOR = "Operator " + std::to_string(rng() % 50000);
  log.POSTAL_NAME = "Town " + std::to_string(rng() % 5000);
  log.COU_ID = static_cast<int16_t>(1 + rng() % 300);
  log.QSL = "Yes";
  if (rng() % 10 == 0) log.MEMO = "Worked him on a good opening; promised a card.";
}

// Adds record_count() generated contacts to an open logbook, numbered from 1, in one transaction;
// says on stderr how long it took.
inline void generate_contacts(data::LogFile& log) {
  auto start = std::chrono::steady_clock::now();
  std::mt19937 rng(42);
  log.begin();
  for (int32_t id = 1; id <= record_count(); ++id) {
    fill_contact(log, id, rng);
    log.add();
  }
  log.commit();
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::fprintf(stderr, "generated %d contacts in %.1f s (%s)\n", record_count(), took.count(),
               log.error_code() ? log.error_text().c_str() : "ok");
}

}  // namespace talvex::bench
