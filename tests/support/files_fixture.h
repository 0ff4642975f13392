// The eight data files, created empty in a station directory of their own, and a raw SQLite
// connection for looking at (or damaging) what the layer stored.
#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/program.h"
#include "runtime/files/key_order.h"
#include "runtime/text/strings.h"
#include "tests/support/temp_station.h"

namespace talvex::files::testing {

// A connection beside the layer's, with the key collation, for files the layer has closed.
class RawDb {
 public:
  // create: make the file when it is missing (a foreign database for a test).
  explicit RawDb(const std::filesystem::path& file, bool create = false) {
    sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), nullptr);
    register_key_order(db_);
  }
  ~RawDb() { sqlite3_close(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  // Runs statements; "" on success, else SQLite's message.
  std::string exec(const std::string& sql) {
    char* err = nullptr;
    sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    std::string msg = err ? err : "";
    sqlite3_free(err);
    return msg;
  }
  // The first column of the first row as text ("" when there is none).
  std::string value(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
        sqlite3_column_text(st, 0))
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
  }
  // Every row, its columns as text joined by '|' (NULL as empty).
  std::vector<std::string> rows(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    std::vector<std::string> out;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
          const unsigned char* t = sqlite3_column_text(st, c);
          row += (c ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "");
        }
        out.push_back(std::move(row));
      }
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    choose_store();
    if (IsSkipped()) return;
    for (RecordFile* f : files.files_in_opening_order()) {
      f->create();
      ASSERT_EQ(f->error_code(), 0) << f->path() << ": " << f->error_text();
    }
  }

  // Adds a contact; the other fields stay as the last clear left them.
  void add_qso(int32_t id, std::string_view call, int32_t date = 0, std::string_view memo = "") {
    auto& log = files.LOG;
    log.clear();
    log.QSO_ID = id;
    log.CALLSIGN = call;
    log.DATE = date;
    log.MEMO = memo;
    log.add();
    ASSERT_EQ(log.error_code(), 0) << log.error_text();
  }

  // Where the files live: their SQLite databases in the station's DBDATA unless a fixture that
  // runs on each store says otherwise (tests/runtime/files/each_store.h).
  virtual void choose_store() {}
  // A closed file taken away altogether, so that it is missing to open and new to create.
  virtual void remove_file(RecordFile& f) {
    f.close();
    std::filesystem::remove(station.file(f.definition().name));
  }

  talvex::testing::TempStation station;
  data::DataFiles files{station.root()};
};

}  // namespace talvex::files::testing
