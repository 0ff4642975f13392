// The shared log on a server: the logbook table's keystrokes and the entry form's save over
// 1,000,000 contacts, each on the SQLite store, on the server store (a throwaway cluster on
// 127.0.0.1, commits synced) and against the floor, a plain libpq prepared statement reading the
// same rows by the same keyset SQL without the record-file layer. Then 8 and 32 positions
// logging at contest pace (a contact a second each) while one browses.
//
// The server's logbook is loaded by COPY, its rows made by the record-file layer's own add()
// through a store that writes COPY lines with pgstore's sort keys, so the table holds what the
// server store would have written. Figures per operation: median and p99 in ms, round trips
// (pgstore::round_trips()), the server's median over the floor's.
//
//   TALVEX_BENCH_RECORDS=n   contacts (1,000,000)
//   TALVEX_BENCH_KEYS=n      timed repetitions of each keystroke (1000; a save a quarter of it)
//   TALVEX_BENCH_SECONDS=n   length of each load run (20)
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/contacts.h"
#include "bench/page_driver.h"
#include "data/program.h"
#include "engines/browse_page.h"
#include "logbook/tables.h"
#include "runtime/files/store.h"
#include "runtime/pgstore/connection.h"
#include "runtime/pgstore/server.h"
#include "runtime/pgstore/sort_key.h"
#include "tests/support/pg_cluster.h"

namespace {

namespace fs = std::filesystem;
using namespace talvex;
using Clock = std::chrono::steady_clock;
using logbook::LogOrder;

constexpr int kRows = 11;
constexpr int kCountries = 300;  // the contacts' countries are 1 to 300 (contacts.h)

int setting(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v ? std::atoi(v) : fallback;
}
int keys() { return setting("TALVEX_BENCH_KEYS", 1000); }

void fill_reference(data::DataFiles& f) { bench::add_countries(f.COU, kCountries, "Country", true); }

// --- Loading the server's logbook.

// A store that turns each added record into a COPY line of the server's table: the fields, the
// memo, then each key's sort key (the record number appended for a key with duplicates), as
// PgStore's insert computes them.
class CopyLines final : public files::Store {
 public:
  explicit CopyLines(const files::FileDef& def) : def_(def) {}
  std::string lines;

  bool insert(const std::vector<files::Value>& values, int64_t& recno) override {
    recno = ++last_;
    lines += std::to_string(recno);
    for (const auto& v : values) {
      lines += '\t';
      if (const auto* n = std::get_if<int64_t>(&v)) lines += std::to_string(*n);
      else escape(std::get<std::string>(v));
    }
    for (const auto& key : def_.keys) {
      std::vector<files::Value> components;
      for (int c : key.components) components.push_back(values[static_cast<size_t>(c)]);
      std::string bytes = pgstore::key_bytes(components);
      if (!key.unique) pgstore::append_record_number(bytes, recno);
      lines += "\t\\\\x";
      static const char* hex = "0123456789abcdef";
      for (unsigned char b : bytes) lines += hex[b >> 4], lines += hex[b & 15];
    }
    lines += '\n';
    return true;
  }
  bool open() override { return true; }
  bool create() override { return true; }
  bool rebuild_keys() override { return true; }
  bool pack() override { return true; }
  void close() override {}
  bool is_open() const override { return true; }
  bool needs_rebuild() const override { return false; }
  bool begin(files::Batch) override { return true; }
  bool commit() override { return true; }
  bool rollback() override { return true; }
  bool batch_lost() override { return false; }
  files::Cursor* seek(int, files::Seek, bool, const std::vector<files::Value>&, int64_t) override { return nullptr; }
  files::Cursor* by_number(int64_t) override { return nullptr; }
  files::Found duplicate(int, const std::vector<files::Value>&, int64_t) override { return files::Found::NONE; }
  void choose_walk_fields(std::vector<bool>) override {}
  files::Found update(const std::vector<files::Value>&, int64_t) override { return files::Found::NONE; }
  bool remove(int64_t) override { return false; }
  std::optional<int64_t> count() override { return last_; }

 private:
  void escape(const std::string& s) {
    for (char c : s) {
      if (c == '\\') lines += "\\\\";
      else if (c == '\t') lines += "\\t";
      else if (c == '\n') lines += "\\n";
      else if (c == '\r') lines += "\\r";
      else lines += c;
    }
  }
  const files::FileDef& def_;
  int64_t last_ = 0;
};

class CopyMaker final : public files::StoreMaker {
 public:
  mutable CopyLines* store = nullptr;
  std::unique_ptr<files::Store> make(const files::FileDef& def, files::Session&) const override {
    auto s = std::make_unique<CopyLines>(def);
    store = s.get();
    return s;
  }
};

PGconn* connect(const std::string& conninfo) {
  PGconn* c = PQconnectdb(conninfo.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    std::fprintf(stderr, "%s", PQerrorMessage(c));
    std::abort();
  }
  return c;
}

void exec(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
    std::fprintf(stderr, "%s: %s", sql.c_str(), PQerrorMessage(c));
    std::abort();
  }
  PQclear(r);
}

std::vector<std::string> column(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  std::vector<std::string> out;
  for (int i = 0; i < PQntuples(r); ++i) out.emplace_back(PQgetvalue(r, i, 0));
  PQclear(r);
  return out;
}

// Everything the benchmark runs on: the SQLite station, the cluster and its database (the shared
// files created by the server store, the logbook loaded by COPY).
struct World {
  std::unique_ptr<talvex::testing::PgCluster> cluster;
  std::string conninfo;
  fs::path local, remote;

  World() : local(bench::temp_station()), remote(bench::temp_station()) {
    {
      data::DataFiles f(local);
      bench::create_files(f);
      fill_reference(f);
      bench::generate_contacts(f.LOG);
    }
    cluster = talvex::testing::PgCluster::own({.fsync = true, .synchronous_commit = true});
    if (!cluster) {
      std::fprintf(stderr, "%s\n", talvex::testing::PgCluster::why().c_str());
      std::exit(1);
    }
    conninfo = cluster->fresh_database();
    {
      data::DataFiles f(remote);
      pgstore::use_server(f.FILES, conninfo);
      bench::create_files(f);
      fill_reference(f);
    }
    load_logbook();
  }
  ~World() {
    fs::remove_all(local);
    fs::remove_all(remote);
  }

  void load_logbook() {
    auto start = Clock::now();
    data::DataFiles f(remote);
    auto maker = std::make_shared<CopyMaker>();
    f.FILES.use_stores(maker);
    f.LOG.open();
    const files::FileDef& def = f.LOG.definition();
    std::string columns = "\"RECNO\"";
    for (const auto& field : def.fields) columns += ", " + pgstore::quoted(field.name);
    if (def.memo_size) columns += ", " + pgstore::quoted(def.memo_name);
    for (const auto& key : def.keys) columns += ", " + pgstore::quoted("SORT_" + key.name);

    PGconn* c = connect(conninfo);
    std::vector<std::string> indexes =
        column(c, "SELECT indexdef FROM pg_indexes WHERE tablename = 'LOGBOOK' AND indexname <> 'LOGBOOK_pkey'");
    for (const auto& name : column(c, "SELECT indexname FROM pg_indexes WHERE tablename = 'LOGBOOK' AND indexname <> 'LOGBOOK_pkey'"))
      exec(c, "DROP INDEX " + pgstore::quoted(name));
    exec(c, "BEGIN");
    PGresult* r = PQexec(c, ("COPY \"LOGBOOK\" (" + columns + ") FROM STDIN").c_str());
    if (PQresultStatus(r) != PGRES_COPY_IN) std::abort();
    PQclear(r);
    std::mt19937 rng(42);
    for (int32_t id = 1; id <= bench::record_count(); ++id) {
      bench::fill_contact(f.LOG, id, rng);
      f.LOG.add();
      if (id % 10000 == 0 || id == bench::record_count()) {
        std::string& lines = maker->store->lines;
        if (PQputCopyData(c, lines.data(), static_cast<int>(lines.size())) != 1) std::abort();
        lines.clear();
      }
    }
    if (PQputCopyEnd(c, nullptr) != 1) std::abort();
    r = PQgetResult(c);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
      std::fprintf(stderr, "COPY: %s", PQerrorMessage(c));
      std::abort();
    }
    PQclear(r);
    for (const auto& sql : indexes) exec(c, sql);
    exec(c, "SELECT setval(pg_get_serial_sequence('\"LOGBOOK\"', 'RECNO'), (SELECT max(\"RECNO\") FROM \"LOGBOOK\"))");
    exec(c, "COMMIT");
    exec(c, "VACUUM ANALYZE \"LOGBOOK\"");
    PQfinish(c);
    std::chrono::duration<double> took = Clock::now() - start;
    std::fprintf(stderr, "loaded %d contacts on the server in %.1f s\n", bench::record_count(), took.count());
  }
};

World& world() {
  static World w;
  return w;
}

// --- Timing.

struct Figures {
  double median = 0, p99 = 0, trips = 0;
};

// A floor's statements count their own round trips.
uint64_t floor_trips = 0;

// op timed n times (after a few untimed), its round trips counted (the layer's, or the floor's).
Figures measure(int n, const std::function<void()>& op, bool floor = false) {
  auto trips = [floor] { return floor ? floor_trips : pgstore::round_trips(); };
  for (int i = 0; i < 5; ++i) op();
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(n));
  uint64_t before = trips();
  for (int i = 0; i < n; ++i) {
    auto start = Clock::now();
    op();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  Figures f;
  f.trips = static_cast<double>(trips() - before) / n;
  std::sort(ms.begin(), ms.end());
  f.median = ms[ms.size() / 2];
  f.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  return f;
}

void report(const char* what, const Figures& local, const Figures& server, const Figures& floor) {
  std::printf("| %s | %.3f / %.3f | %.3f / %.3f | %.1f | %.3f / %.3f | %.1f | %.2f |\n", what, local.median, local.p99,
              server.median, server.p99, server.trips, floor.median, floor.p99, floor.trips, server.median / floor.median);
  std::fflush(stdout);
}

// --- The layer: the logbook tables over a scripted console, their page driven directly.

struct Table : bench::PageDriver {
  Table(const fs::path& root, LogOrder order, const std::string& conninfo)
      : PageDriver(
            root, [order](data::Program& p) { return logbook::logbook_table(p, order); }, nullptr,
            [&conninfo](data::Program& p) { pgstore::use_server(p.FILES, conninfo); }) {
    // Every country's name read once, as a table in use has them (its rows keep the names while
    // the country file does not change): the keystrokes timed read the logbook alone, as the
    // floor does.
    for (int16_t id = 1; id <= kCountries; ++id) p.LOG.COU_ID = id, t.row();
    page->first();
  }
};

// The pages PgDn goes on to before the end, after which it starts again.
int pages_on() { return bench::record_count() / kRows - 2; }

// The keystrokes, each as an operation on a table's page; state kept per table.
struct Keystrokes {
  int pages = 0, steps = 0;
  std::mt19937 rng{7};
  std::string typed;

  void pgdn(engines::Page& p) {
    if (++pages == pages_on()) return p.first(), void(pages = 0);
    p.set_next();
    p.next_page();
  }
  void pgup(engines::Page& p) {
    if (pages-- <= 0) return p.last(), void(pages = pages_on());
    p.set_previous();
    p.previous_page();
  }
  void down(engines::Page& p) {
    if (++steps == pages_on() * kRows) return p.first(), void(steps = 0);
    p.step(true);
  }
  void up(engines::Page& p) {
    if (steps-- <= 0) return p.last(), void(steps = pages_on() * kRows);
    p.step(false);
  }
  // The next letter of a callsign typed into the search field: 1 to 4 letters, then another.
  void letter(engines::Page& p) {
    if (typed.empty() || typed.size() == 4) typed = bench::callsign(rng).substr(0, 1);
    else typed = bench::callsign(rng).substr(0, typed.size() + 1).replace(0, typed.size(), typed);
    p.search(typed);
  }
};

// --- The floor: one prepared statement per keystroke, the layer's keyset SQL and columns.

struct Floor {
  PGconn* c;
  std::string select;
  std::string last_key, first_key;  // sort keys of the last and first rows read
  int prepared = 0;

  explicit Floor(const data::DataFiles& f) : c(connect(world().conninfo)) {
    const files::FileDef& def = f.LOG.definition();
    select = "SELECT \"RECNO\"";
    for (const auto& field : def.fields) select += ", " + pgstore::quoted(field.name);
    if (def.memo_size) select += ", " + pgstore::quoted(def.memo_name);
  }
  ~Floor() { PQfinish(c); }

  // A statement prepared once by its text.
  std::string prepare(const std::string& sql, int params) {
    std::string name = "f" + std::to_string(++prepared);
    std::vector<Oid> types(static_cast<size_t>(params), 17);
    PGresult* r = PQprepare(c, name.c_str(), sql.c_str(), params, types.data());
    if (PQresultStatus(r) != PGRES_COMMAND_OK) std::abort();
    PQclear(r);
    return name;
  }
  std::string page_sql(const char* key, const char* where, bool forward, int limit) const {
    std::string k = std::string("\"SORT_") + key + "\"";
    return select + ", " + k + " FROM \"LOGBOOK\"" + (where[0] ? std::string(" WHERE ") + k + where : "") + " ORDER BY " +
           k + (forward ? "" : " DESC") + " LIMIT " + std::to_string(limit);
  }
  // Runs a statement with a bytea parameter (or none), reads every column of every row; keeps
  // the sort keys of its first and last rows. The rows read.
  int rows(const std::string& name, const std::string* key) {
    const char* values[] = {key ? key->data() : nullptr};
    int lengths[] = {key ? static_cast<int>(key->size()) : 0}, formats[] = {1};
    ++floor_trips;
    PGresult* r = PQexecPrepared(c, name.c_str(), key ? 1 : 0, values, lengths, formats, 1);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) std::abort();
    int n = PQntuples(r), cols = PQnfields(r);
    for (int row = 0; row < n; ++row)
      for (int col = 0; col < cols; ++col) {
        benchmark::DoNotOptimize(PQgetvalue(r, row, col));
        benchmark::DoNotOptimize(PQgetlength(r, row, col));
      }
    if (n > 0) {
      first_key.assign(PQgetvalue(r, 0, cols - 1), static_cast<size_t>(PQgetlength(r, 0, cols - 1)));
      last_key.assign(PQgetvalue(r, n - 1, cols - 1), static_cast<size_t>(PQgetlength(r, n - 1, cols - 1)));
    }
    PQclear(r);
    return n;
  }
};

Figures floor_measure(int n, const std::function<void()>& op) { return measure(n, op, true); }

void keystrokes() {
  World& w = world();
  std::printf("\n%d contacts; median / p99 in ms; round trips per keystroke\n\n", bench::record_count());
  std::printf("| Keystroke | SQLite | Server | Round trips | Floor | Floor trips | Server / floor |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  int n = keys();
  struct Op {
    const char* what;
    LogOrder order;
    void (*key)(Keystrokes&, engines::Page&);
  };
  const Op ops[] = {
      {"first page, TBLLOG1 (Home)", LogOrder::ByQsoId, [](Keystrokes&, engines::Page& p) { p.first(); }},
      {"PgDn, TBLLOG1", LogOrder::ByQsoId, [](Keystrokes& k, engines::Page& p) { k.pgdn(p); }},
      {"PgUp, TBLLOG1", LogOrder::ByQsoId, [](Keystrokes& k, engines::Page& p) { k.pgup(p); }},
      {"Down, TBLLOG1", LogOrder::ByQsoId, [](Keystrokes& k, engines::Page& p) { k.down(p); }},
      {"Up, TBLLOG1", LogOrder::ByQsoId, [](Keystrokes& k, engines::Page& p) { k.up(p); }},
      {"Ctrl-PgDn (End), TBLLOG1", LogOrder::ByQsoId, [](Keystrokes&, engines::Page& p) { p.last(); }},
      {"search letter, TBLLOG2", LogOrder::ByCallsign, [](Keystrokes& k, engines::Page& p) { k.letter(p); }},
  };
  data::DataFiles defs(w.remote);
  for (const Op& op : ops) {
    Figures local, server, floor;
    {
      Table t(w.local, op.order, "");
      Keystrokes k;
      if (op.key == ops[2].key || op.key == ops[4].key) t.page->last();
      local = measure(n, [&] { op.key(k, *t.page); });
    }
    {
      Table t(w.remote, op.order, w.conninfo);
      Keystrokes k;
      if (op.key == ops[2].key || op.key == ops[4].key) t.page->last();
      server = measure(n, [&] { op.key(k, *t.page); });
    }
    Floor f(defs);
    const char* id = "QSOID_KY";
    int pages = 0;
    std::mt19937 rng(7);
    std::string typed;
    if (op.key == ops[0].key) {
      std::string s = f.prepare(f.page_sql(id, "", true, kRows + 1), 0);
      floor = floor_measure(n, [&] { f.rows(s, nullptr); });
    } else if (op.key == ops[1].key || op.key == ops[3].key) {  // from the last row shown
      int limit = op.key == ops[1].key ? kRows + 1 : 2;
      std::string start = f.prepare(f.page_sql(id, "", true, kRows), 0), on = f.prepare(f.page_sql(id, " > $1", true, limit), 1);
      f.rows(start, nullptr);
      floor = floor_measure(n, [&] {
        if (++pages == pages_on()) return f.rows(start, nullptr), void(pages = 0);
        std::string from = f.last_key;
        f.rows(on, &from);
        if (limit == 2) f.last_key = f.first_key;  // one row on, and the look-ahead past it
      });
    } else if (op.key == ops[2].key || op.key == ops[4].key) {  // back from the first row shown
      int limit = op.key == ops[2].key ? kRows + 1 : 2;
      std::string end = f.prepare(f.page_sql(id, "", false, kRows), 0), back = f.prepare(f.page_sql(id, " < $1", false, limit), 1);
      f.rows(end, nullptr);
      std::string top = f.last_key;
      floor = floor_measure(n, [&] {
        if (++pages == pages_on()) return f.rows(end, nullptr), top = f.last_key, void(pages = 0);
        f.rows(back, &top);
        top = limit == 2 ? f.first_key : f.last_key;
      });
    } else if (op.key == ops[5].key) {
      std::string s = f.prepare(f.page_sql(id, "", false, kRows), 0);
      floor = floor_measure(n, [&] { f.rows(s, nullptr); });
    } else {  // the page at the typed text along CALLSIGN_KY
      std::string s = f.prepare(f.page_sql("CALLSIGN_KY", " >= $1", true, kRows + 1), 1);
      floor = floor_measure(n, [&] {
        if (typed.empty() || typed.size() == 4) typed = bench::callsign(rng).substr(0, 1);
        else typed = bench::callsign(rng).substr(0, typed.size() + 1).replace(0, typed.size(), typed);
        std::string key = pgstore::key_bytes({typed, int64_t{0}});
        key.append(pgstore::RECORD_NUMBER_BYTES, '\0');
        f.rows(s, &key);
      });
    }
    report(op.what, local, server, floor);
  }
}

// --- The save: a new contact added, durable.

std::atomic<int32_t> next_id{0};
int32_t new_id() {
  int32_t expected = 0;
  next_id.compare_exchange_strong(expected, bench::record_count() + 1);
  return next_id++;
}

void saves() {
  World& w = world();
  int n = std::max(50, keys() / 4);
  auto layer = [&](const fs::path& root, const std::string& conninfo) {
    data::DataFiles f(root);
    if (!conninfo.empty()) pgstore::use_server(f.FILES, conninfo);
    f.LOG.open();
    std::mt19937 rng(3);
    Figures fig = measure(n, [&] {
      bench::fill_contact(f.LOG, new_id(), rng);
      f.LOG.add();
      if (f.LOG.error_code()) std::fprintf(stderr, "add: %s\n", f.LOG.error_text().c_str()), std::abort();
    });
    return fig;
  };
  Figures local = layer(w.local, ""), server = layer(w.remote, w.conninfo);
  // Floor: one prepared INSERT of the same columns, the number from the sequence, the sort keys
  // computed here.
  data::DataFiles f(w.remote);
  const files::FileDef& def = f.LOG.definition();
  Floor fl(f);
  std::string names, terms;
  int param = 1;
  std::vector<Oid> types;
  for (const auto& field : def.fields) {
    names += (names.empty() ? "" : ", ") + pgstore::quoted(field.name);
    terms += (terms.empty() ? "$" : ", $") + std::to_string(param++);
    types.push_back(field.type == files::FieldType::STRING ? 25 : 20);
  }
  names += ", " + pgstore::quoted(def.memo_name), terms += ", $" + std::to_string(param++), types.push_back(25);
  for (const auto& key : def.keys) {
    names += ", " + pgstore::quoted("SORT_" + key.name);
    terms += ", $" + std::to_string(param++) + (key.unique ? "" : " || int8send(n.r)");
    types.push_back(17);
  }
  std::string sql = "WITH n AS (SELECT nextval(pg_get_serial_sequence('\"LOGBOOK\"', 'RECNO')) AS r) INSERT INTO \"LOGBOOK\" (\"RECNO\", " +
                    names + ") SELECT n.r, " + terms + " FROM n";
  PGresult* r = PQprepare(fl.c, "insert", sql.c_str(), static_cast<int>(types.size()), types.data());
  if (PQresultStatus(r) != PGRES_COMMAND_OK) std::fprintf(stderr, "%s", PQerrorMessage(fl.c)), std::abort();
  PQclear(r);
  // The contact's values as the layer encodes them, through a CopyLines store's insert.
  auto maker = std::make_shared<CopyMaker>();
  f.FILES.use_stores(maker);
  f.LOG.open();
  std::mt19937 rng(3);
  Figures floor = floor_measure(n, [&] {
    bench::fill_contact(f.LOG, new_id(), rng);
    f.LOG.add();
    std::string line = std::move(maker->store->lines);
    maker->store->lines.clear();
    line.pop_back();
    std::vector<std::string> cols;
    for (size_t at = line.find('\t') + 1, tab; at <= line.size(); at = tab + 1) {  // past the record number
      tab = std::min(line.find('\t', at), line.size());
      cols.push_back(line.substr(at, tab - at));
    }
    std::vector<std::string> values;
    for (size_t i = 0; i < cols.size(); ++i) {
      if (types[i] == 20) {
        int64_t v = std::stoll(cols[i]);
        std::string b;
        for (int s = 7; s >= 0; --s) b += static_cast<char>((static_cast<uint64_t>(v) >> (8 * s)) & 0xFF);
        values.push_back(b);
      } else if (types[i] == 17) {
        std::string b, hex = cols[i].substr(3);  // past \\x
        if (!def.keys[i - def.fields.size() - 1].unique) hex.resize(hex.size() - 16);  // the server appends the number
        for (size_t h = 0; h < hex.size(); h += 2) b += static_cast<char>(std::stoi(hex.substr(h, 2), nullptr, 16));
        values.push_back(b);
      } else {
        values.push_back(cols[i]);  // no escapes in generated contacts
      }
    }
    std::vector<const char*> v;
    std::vector<int> lengths, formats(values.size(), 1);
    for (const auto& s : values) v.push_back(s.data()), lengths.push_back(static_cast<int>(s.size()));
    ++floor_trips;
    PGresult* res = PQexecPrepared(fl.c, "insert", static_cast<int>(v.size()), v.data(), lengths.data(), formats.data(), 1);
    if (PQresultStatus(res) != PGRES_COMMAND_OK) std::fprintf(stderr, "%s", PQerrorMessage(fl.c)), std::abort();
    PQclear(res);
  });
  report("save a contact (durable)", local, server, floor);
}

// --- Positions logging while one browses.

void load(int positions) {
  World& w = world();
  int seconds = setting("TALVEX_BENCH_SECONDS", 20);
  std::atomic<bool> stop{false};
  std::atomic<int> saved{0}, failed{0};
  std::mutex m;
  std::vector<double> save_ms;
  std::vector<std::thread> threads;
  for (int i = 0; i < positions; ++i)
    threads.emplace_back([&, i] {
      data::DataFiles f(w.remote);
      pgstore::use_server(f.FILES, w.conninfo);
      f.LOG.open();
      std::mt19937 rng(static_cast<unsigned>(100 + i));
      auto next = Clock::now() + std::chrono::milliseconds(1000 * i / positions);
      std::vector<double> mine;
      while (!stop) {
        std::this_thread::sleep_until(next);
        next += std::chrono::seconds(1);
        bench::fill_contact(f.LOG, new_id(), rng);
        auto start = Clock::now();
        f.LOG.add();
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        (f.LOG.error_code() ? failed : saved)++;
      }
      std::lock_guard<std::mutex> lock(m);
      save_ms.insert(save_ms.end(), mine.begin(), mine.end());
    });
  Table pgdn(w.remote, LogOrder::ByQsoId, w.conninfo), search(w.remote, LogOrder::ByCallsign, w.conninfo);
  Keystrokes k;
  std::vector<double> ms;
  auto start = Clock::now(), end = start + std::chrono::seconds(seconds);
  for (int i = 0; Clock::now() < end; ++i) {
    auto t = Clock::now();
    if (i % 2) k.pgdn(*pgdn.page);
    else k.letter(*search.page);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
  }
  stop = true;
  for (auto& t : threads) t.join();
  std::chrono::duration<double> took = Clock::now() - start;
  std::sort(ms.begin(), ms.end());
  std::sort(save_ms.begin(), save_ms.end());
  auto p = [](const std::vector<double>& v, int pct) { return v.empty() ? 0.0 : v[std::min(v.size() - 1, v.size() * pct / 100)]; };
  std::printf("| %d | %.1f | %d | %.3f / %.3f | %.3f / %.3f | %zu |\n", positions, saved / took.count(), failed.load(),
              p(save_ms, 50), p(save_ms, 99), p(ms, 50), p(ms, 99), ms.size());
  std::fflush(stdout);
}

}  // namespace

int main() {
  world();
  keystrokes();
  saves();
  std::printf("\nPositions logging a contact a second each while one browses (PgDn and search letters by turns)\n\n");
  std::printf("| Positions | Saved / s | Failed | Save median / p99 ms | Keystroke median / p99 ms | Keystrokes |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (int positions : {8, 32}) load(positions);
  return 0;
}
