// The shared log with the built program and one throwaway cluster: a station's files made into a
// shared log by server-init and server-push and read back by export-adif --server at another
// station; a contact saved at one position seen at another; four positions logging at once; and
// every server that cannot be used stopping the program and the commands with its one line.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "runtime/pgstore/server.h"
#include "tests/support/command.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/program_in_tmux.h"
#include "tests/support/shared_log_station.h"

namespace talvex::testing {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The records of an ADI file, without its header (which holds the time of the export).
std::string records_of(const std::string& adi) {
  size_t at = adi.find("<EOH>");
  return at == std::string::npos ? adi : adi.substr(at);
}

// The tables of a database outside the system's schemas.
std::string tables_in(const std::string& conninfo) {
  return PgCluster::value(conninfo,
                          "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                          "WHERE c.relkind = 'r' AND n.nspname NOT IN ('pg_catalog', 'information_schema')");
}

TEST(SharedLogCommands, InitPushAndExportAtAnotherStationGiveTheStationsLog) {
  TALVEX_PG_CLUSTER(cluster);
  const std::string server = cluster->fresh_database(), place = place_of(server);
  TempStation a, b;
  seed_station(a);
  {
    data::DataFiles f(a.root());
    for (files::RecordFile* file : f.files_in_opening_order()) file->open();
    add_contact(f, 1, "SM5ABC");
    add_contact(f, 2, "DL1XYZ");
    add_contact(f, 3, "OH2BBB");
    f.LOG.read(2);
    f.LOG.remove();  // a gap in the record numbers, which the push keeps
    ASSERT_EQ(f.LOG.error_code(), 0) << f.LOG.error_text();
  }
  CommandResult init = talvex_at(a, {"server-init", server});
  ASSERT_EQ(init.status, 0) << init.err;
  EXPECT_EQ(init.out, "Made the shared log on " + place + ": 6 empty files.\n");
  CommandResult push = talvex_at(a, {"server-push", server});
  ASSERT_EQ(push.status, 0) << push.err;
  EXPECT_EQ(push.out, "Copied 6 records to the shared log on " + place +
                          " (LOGBOOK 2, COUNTRY 1, IOTA 0, FREQUENC 1, EQUIPMNT 1, MYCALL 1).\n");
  EXPECT_EQ(PgCluster::value(server, "SELECT string_agg(\"RECNO\" || ':' || \"CALLSIGN\", ' ' ORDER BY \"RECNO\") "
                                     "FROM \"LOGBOOK\""),
            "1:SM5ABC 3:OH2BBB");

  // Neither runs twice: the database holds the shared log, and records.
  CommandResult again = talvex_at(a, {"server-init", server});
  EXPECT_EQ(again.status, 2);
  EXPECT_EQ(again.err, "talvex: the database is not empty (" + place +
                           " holds public.COUNTRY): server-init makes the shared log in an empty database; nothing "
                           "was created\n");
  CommandResult twice = talvex_at(a, {"server-push", server});
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.err, "talvex: the shared log holds records already (LOGBOOK, COUNTRY, FREQUENC, EQUIPMNT, MYCALL on " +
                           place + "); nothing was copied\n");

  ASSERT_EQ(talvex_at(a, {"export-adif", "local.adi"}).status, 0);
  CommandResult shared = talvex_at(b, {"export-adif", "shared.adi", "--server", server});
  ASSERT_EQ(shared.status, 0) << shared.err;
  EXPECT_EQ(shared.out, "Exported 2 contacts to shared.adi.\n");
  EXPECT_EQ(records_of(read_file(b.root() / "shared.adi")), records_of(read_file(a.root() / "local.adi")));

  // A contact imported at B goes into the shared log, where A's export finds it.
  std::ofstream(b.root() / "more.adi") << "<CALL:6>PA3CCC<QSO_DATE:8>20260105<TIME_ON:4>1300<FREQ:6>27.555"
                                          "<MODE:2>FM<EOR>\n";
  CommandResult import = talvex_at(b, {"import-adif", "more.adi", "--server", server});
  ASSERT_EQ(import.status, 0) << import.err;
  CommandResult seen = talvex_at(a, {"export-adif", "-", "--server", server});
  ASSERT_EQ(seen.status, 0) << seen.err;
  EXPECT_NE(seen.out.find("<CALL:6>PA3CCC"), std::string::npos) << seen.out;
  EXPECT_EQ(PgCluster::value(server, "SELECT count(*) FROM \"LOGBOOK\""), "3");
}

TEST(SharedLogCommands, AServerThatCannotBeUsedStopsWithItsLineAndChangesNothing) {
  TALVEX_PG_CLUSTER(cluster);
  const std::string plain = cluster->fresh_database(), newer = cluster->fresh_database(),
                    partial = cluster->fresh_database();
  TempStation station;
  for (const std::string& db : {newer, partial}) ASSERT_EQ(talvex_at(station, {"server-init", db}).status, 0);
  ASSERT_EQ(PgCluster::exec(newer, "COMMENT ON TABLE \"LOGBOOK\" IS 'TALVEX KEYS 99'"), "");
  ASSERT_EQ(PgCluster::exec(partial, "DROP TABLE \"IOTA\""), "");
  ASSERT_EQ(PgCluster::exec(cluster->conninfo(), "CREATE ROLE pwuser LOGIN PASSWORD 'right-one'"), "");
  cluster->require_password("pwuser");
  const std::string as_pwuser = PgCluster::as_user(plain, "pwuser");

  struct Case {
    std::string conninfo, line;
  };
  const Case cases[] = {
      {"host=127.0.0.1 port=1 dbname=log", "the shared log's server cannot be reached (127.0.0.1/log)"},
      {cluster->conninfo("nosuch"), "the shared log's database does not exist (127.0.0.1/nosuch)"},
      {as_pwuser + " password=wrong-one", "the shared log's server refused the password (" + place_of(plain) + ")"},
      {as_pwuser, "the shared log's server wants a password, which was not given (" + place_of(plain) + ")"},
      {plain + " sslmode=require",
       "the shared log's server offers no TLS, which the sslmode given asks for (" + place_of(plain) + ")"},
      {plain, "the database holds no shared log (" + place_of(plain) + "): run talvex server-init"},
      {newer, "the shared log was made by a newer TALVEX (" + place_of(newer) +
                  ": storage version 99, this program's is 4)"},
      {partial, "the shared log lacks IOTA (" + place_of(partial) + "): run talvex server-init on an empty database"},
  };
  for (const Case& c : cases) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--server", c.conninfo}, {"export-adif", "-", "--server", c.conninfo},
          {"import-adif", "-", "--server", c.conninfo}}) {
      CommandResult r = talvex_at(station, args);
      EXPECT_EQ(r.status, 2) << args[0] << " " << c.conninfo;
      EXPECT_EQ(r.err, "talvex: " + c.line + "; server from --server\n") << args[0];
      EXPECT_EQ(r.out, "") << args[0];
      EXPECT_EQ(r.err.find("-one"), std::string::npos) << "a password shown: " << r.err;
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(station.dbdata()));  // no file of the station opened
  EXPECT_EQ(tables_in(plain), "0");
  EXPECT_EQ(tables_in(partial), "5");

  // server-init takes an empty database only.
  ASSERT_EQ(PgCluster::exec(plain, "CREATE TABLE other (a integer)"), "");
  CommandResult init = talvex_at(station, {"server-init", plain});
  EXPECT_EQ(init.status, 2);
  EXPECT_EQ(init.err, "talvex: the database is not empty (" + place_of(plain) +
                          " holds public.other): server-init makes the shared log in an empty database; nothing was "
                          "created\n");
  EXPECT_EQ(tables_in(plain), "1");
  CommandResult usage = talvex_at(station, {"server-push"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err.substr(0, usage.err.find('\n')), "talvex: server-push needs a CONNINFO");
}

TEST(SharedLogCommands, APushThatFailsPartWayLeavesTheSharedLogEmpty) {
  TALVEX_PG_CLUSTER(cluster);
  const std::string server = cluster->fresh_database();
  TempStation station;
  seed_station(station);
  ASSERT_EQ(talvex_at(station, {"server-init", server}).status, 0);
  // A role that may write every shared table but MYCALL, the last one copied.
  ASSERT_EQ(PgCluster::exec(server, "CREATE ROLE pusher LOGIN; GRANT SELECT ON ALL TABLES IN SCHEMA public TO pusher; "
                                    "GRANT INSERT ON \"LOGBOOK\", \"COUNTRY\", \"IOTA\", \"FREQUENC\", "
                                    "\"EQUIPMNT\" TO pusher; GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO pusher"),
            "");
  CommandResult push = talvex_at(station, {"server-push", PgCluster::as_user(server, "pusher")});
  EXPECT_EQ(push.status, 1);
  EXPECT_EQ(push.err, "talvex: cannot copy record 1 of MYCALL: ACCESS DENIED; nothing was copied\n");
  EXPECT_EQ(PgCluster::value(server, "SELECT (SELECT count(*) FROM \"COUNTRY\") + (SELECT count(*) FROM \"FREQUENC\") "
                                     "+ (SELECT count(*) FROM \"EQUIPMNT\")"),
            "0");
  CommandResult again = talvex_at(station, {"server-push", server});  // so the owner's push may follow
  EXPECT_EQ(again.status, 0) << again.err;
}

// Positions of one station's shared log, each a station directory of its own and the program in
// a tmux session; tmux (the fixture's helpers act on it) is the one in turn.
class SharedLogPositions : public ProgramInTmux {
 protected:
  void SetUp() override {
    cluster = PgCluster::shared();
    if (!cluster) GTEST_SKIP() << PgCluster::why();
    ASSERT_NO_FATAL_FAILURE(make_shared_log(cluster->fresh_database()));
  }
  ~SharedLogPositions() override {
    (void)tmux.release();
    sessions.clear();  // the programs end before a cluster of the test's own
  }

  // This station's files made the shared log in the empty database of conninfo (server).
  void make_shared_log(const std::string& conninfo) {
    server = conninfo;
    seed_station(station);
    ASSERT_EQ(talvex_at(station, {"server-init", server}).status, 0);
    CommandResult push = talvex_at(station, {"server-push", server});
    ASSERT_EQ(push.status, 0) << push.err;
  }
  // Starts n positions on the shared log (through conninfo, else server): this station the
  // first, n - 1 more beside it.
  void start_positions(size_t n, const std::string& conninfo = "") {
    others.resize(n - 1);
    std::vector<const TempStation*> dirs = {&station};
    for (auto& other : others) {
      other = std::make_unique<TempStation>();
      seed_station(*other);
      dirs.push_back(other.get());
    }
    for (const TempStation* dir : dirs)
      sessions.push_back(std::make_unique<TmuxSession>(
          std::vector<std::string>{TALVEX_BINARY, "--server", conninfo.empty() ? server : conninfo}, dir->root()));
  }
  void at(size_t position) {
    (void)tmux.release();
    tmux.reset(sessions[position].get());
  }
  // In the entry form of a contact opened for a change (on its QSO number): Enter to field
  // (counted from the QSO number, 6 the address, 7 the province) and typed into it.
  void type_into(int field, const std::string& typed) {
    expect("RECORD WILL BE CHANGED!");
    for (int i = 0; i < field; ++i) keys({"Enter"});
    text(typed);
  }
  // Two positions, each in its logbook table by QSO number, A (0) having saved SM5ABC; B (1) in turn.
  void two_tables_with_one_contact() {
    start_positions(2);
    at(0);
    open_table(0);
    ASSERT_NO_FATAL_FAILURE(log_contact("SM5ABC"));
    at(1);
    open_table(0);
    expect_row({"0000001", "SM5ABC"});
  }
  // The contacts of the shared log as "QSO_ID:CALLSIGN ..." in QSO-number order.
  std::string contacts_on(const std::string& conninfo) {
    return PgCluster::value(conninfo, "SELECT string_agg(\"QSO_ID\" || ':' || \"CALLSIGN\", ' ' ORDER BY \"QSO_ID\") "
                                      "FROM \"LOGBOOK\"");
  }

  PgCluster* cluster = nullptr;
  std::string server;
  std::vector<std::unique_ptr<TempStation>> others;
  std::vector<std::unique_ptr<TmuxSession>> sessions;
};

TEST_F(SharedLogPositions, AContactSavedAtOnePositionIsSeenAtTheOther) {
  start_positions(2);
  at(0);
  expect("Shared log....: " + place_of(server));
  at(1);
  expect("Shared log....: " + place_of(server));

  at(0);
  open_table(0);
  ASSERT_NO_FATAL_FAILURE(log_contact("SM5ABC"));
  expect_row({"0000001", "SM5ABC"});

  at(1);  // B, running all along, finds it in its table by callsign
  open_table(1);
  expect_row({"0000001", "SM5ABC"});
  keys({"IC"});
  log_contact("SM5ABC", true);  // the callsign recalled as worked before
  expect_row({"0000002", "SM5ABC"});
  EXPECT_EQ(contacts_on(server), "1:SM5ABC 2:SM5ABC");
}

TEST_F(SharedLogPositions, FourPositionsLoggingAtOnceLoseNoContactAndRepeatNoQsoNumber) {
  constexpr size_t kPositions = 4, kRounds = 3;
  start_positions(kPositions);
  std::string expected;  // "QSO_ID:CALLSIGN ..." as saved
  for (size_t round = 0; round < kRounds; ++round) {
    // Every position opens its form before any saves, so each reads the same next number.
    for (size_t p = 0; p < kPositions; ++p) {
      at(p);
      if (round == 0) ASSERT_NO_FATAL_FAILURE(open_table(0));
      else keys({"IC"});
      ASSERT_NO_FATAL_FAILURE(expect("RECORD WILL BE ADDED!"));
    }
    // The first saver keeps the number; each later one is given the next free one and told so.
    for (size_t p = 0; p < kPositions; ++p) {
      at(p);
      ASSERT_NO_FATAL_FAILURE(log_contact("26PS" + std::to_string(p) + std::to_string(round)));
      const size_t number = round * kPositions + p + 1;
      EXPECT_EQ(told, p == 0 ? "" : "SAVED AS QSO NUMBER " + std::to_string(number)) << "position " << p;
      expected += (expected.empty() ? "" : " ") + std::to_string(number) + ":26PS" + std::to_string(p) +
                  std::to_string(round);
    }
  }
  EXPECT_EQ(contacts_on(server), expected);
  const size_t logged = kPositions * kRounds;
  EXPECT_EQ(PgCluster::value(server, "SELECT count(*) FROM \"LOGBOOK\""), std::to_string(logged));
  EXPECT_EQ(PgCluster::value(server, "SELECT count(DISTINCT \"QSO_ID\") FROM \"LOGBOOK\""), std::to_string(logged));
  EXPECT_EQ(PgCluster::value(server, "SELECT count(DISTINCT \"CALLSIGN\") FROM \"LOGBOOK\""), std::to_string(logged));
}

// A table that waits for a key shows at once what the other position saved: the program wakes on
// the server's notification, not on a key.
TEST_F(SharedLogPositions, AWaitingTableShowsTheOtherPositionsSaveWithoutAKey) {
  ASSERT_NO_FATAL_FAILURE(two_tables_with_one_contact());

  at(0);
  keys({"IC"});
  ASSERT_NO_FATAL_FAILURE(log_contact("DL1XYZ"));
  at(1);
  expect_row({"0000002", "DL1XYZ"}, std::chrono::seconds(3));
}

// Both positions open one contact for a change; the second to save is refused in the stop dialog
// and keeps what it typed, and sees the first one's change once it opens the contact again. A
// delete over the other position's change is refused the same way.
TEST_F(SharedLogPositions, AChangeOrDeleteOverTheOtherPositionsChangeIsRefused) {
  ASSERT_NO_FATAL_FAILURE(two_tables_with_one_contact());
  keys({"Enter"});
  expect("RECORD WILL BE CHANGED!");
  at(0);
  keys({"Enter"});
  type_into(6, "Storgata 1");
  keys({"C-j"});
  ASSERT_EQ(save_outcome(), "");

  at(1);
  type_into(7, "Viken");
  keys({"C-j"});
  EXPECT_EQ(save_outcome(), "Feil: CHANGED BY ANOTHER POSITION. Ved endring i LOGBOOK");
  keys({"Enter"});
  expect_gone("Feil: ");
  expect("Viken");
  expect("CHANGED BY ANOTHER POSITION");
  keys({"Escape"});
  expect_gone("<UPDLOG>");
  keys({"Enter"});
  expect("Storgata 1");
  EXPECT_EQ(tmux->screen().find("Viken"), std::string::npos) << tmux->screen();
  keys({"Escape"});
  expect_gone("<UPDLOG>");

  // B's delete waits for its Enter while A changes the contact again.
  keys({"DC"});
  expect("PRESS ENTER TO DELETE!");
  at(0);
  keys({"Enter"});
  type_into(7, "Oslo");
  keys({"C-j"});
  ASSERT_EQ(save_outcome(), "");
  at(1);
  keys({"Enter"});
  EXPECT_EQ(save_outcome(), "Feil: CHANGED BY ANOTHER POSITION. Ved sletting fra LOGBOOK");
  keys({"Enter"});
  expect_gone("<UPDLOG>");
  expect_row({"0000001", "SM5ABC"});
  EXPECT_EQ(PgCluster::value(server, "SELECT string_agg(\"CALLSIGN\" || ',' || \"ADDRESS\" || ',' || \"PROVINCE\", ' ') "
                                     "FROM \"LOGBOOK\""),
            "SM5ABC,Storgata 1,Oslo");
}

// Positions on a cluster of the test's own (commits waiting for their WAL), which the test kills.
class SharedLogServerLost : public SharedLogPositions {
 protected:
  void SetUp() override {
    primary = PgCluster::own({.synchronous_commit = true});
    if (!primary) GTEST_SKIP() << PgCluster::why();
  }
  ~SharedLogServerLost() override {
    (void)tmux.release();
    sessions.clear();
  }

  // Ctrl-Enter in the entry form, and again after Enter on a stop dialog that says the server
  // cannot be reached; whether the contact was saved, and how many saves failed (failures).
  bool save_through(int& failures) {
    keys({"C-j"});
    for (std::string failed; !(failed = save_outcome()).empty();) {
      EXPECT_EQ(failed, "Feil: SERVER NOT REACHABLE. Ved oppretting til LOGBOOK");
      if (++failures > 1 || failed.find("SERVER NOT REACHABLE") == std::string::npos) return false;
      keys({"Enter"});
      expect_gone("Feil: ");
      keys({"C-j"});
    }
    return true;
  }

  std::unique_ptr<PgCluster> primary;
};

// The server killed while the entry form's save waits in it for a lock the test holds: the stop
// dialog says so at once, the form keeps the contact, and once the server is back Ctrl-Enter
// saves it, once.
TEST_F(SharedLogServerLost, TheServerKilledDuringASaveIsSaidAndTheSaveMadeOnceItIsBack) {
  ASSERT_NO_FATAL_FAILURE(make_shared_log(primary->fresh_database()));
  start_positions(1, server + " connect_timeout=2");
  at(0);
  open_table(0);
  ASSERT_NO_FATAL_FAILURE(type_contact("SM5ABC"));
  PGconn* holder = PQconnectdb(server.c_str());
  PQclear(PQexec(holder, "BEGIN"));
  PGresult* locked = PQexec(holder, "LOCK TABLE \"LOGBOOK\" IN EXCLUSIVE MODE");
  ASSERT_EQ(PQresultStatus(locked), PGRES_COMMAND_OK) << PQerrorMessage(holder);
  PQclear(locked);
  keys({"C-j"});
  auto deadline = std::chrono::steady_clock::now() + kTmuxTimeout;
  while (PgCluster::value(server, "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                  "AND datname = current_database()") != "1") {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the save did not wait for the lock";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  primary->crash();
  PQfinish(holder);
  auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(save_outcome(), "Feil: SERVER NOT REACHABLE. Ved oppretting til LOGBOOK");
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(6)) << "the save hung";
  keys({"Enter"});
  expect_gone("Feil: ");
  expect("SM5ABC");
  expect("27.555");
  expect("SERVER NOT REACHABLE");  // on the form's message line

  primary->restart();
  keys({"C-j"});
  ASSERT_EQ(save_outcome(), "");
  expect_row({"0000001", "SM5ABC"});
  EXPECT_EQ(contacts_on(server), "1:SM5ABC");
}

// A primary with a synchronous standby, two positions with both in their conninfo: the primary
// killed and the standby promoted, each position goes on without a restart (at most one save
// fails, and Ctrl-Enter again saves it), and the new primary holds every contact whose save
// closed the form.
TEST_F(SharedLogServerLost, ThePositionsGoOnOnThePromotedStandby) {
  std::unique_ptr<PgCluster> standby = primary->standby();
  ASSERT_NO_FATAL_FAILURE(make_shared_log(primary->fresh_database()));
  const std::string dbname = server.substr(server.rfind('=') + 1);
  start_positions(2, "host=127.0.0.1,127.0.0.1 port=" + std::to_string(primary->port()) + "," +
                         std::to_string(standby->port()) + " user=talvex dbname=" + dbname +
                         " target_session_attrs=read-write connect_timeout=2");
  int failures[2] = {0, 0};
  std::vector<std::string> saved;
  for (size_t position = 0; position < 2; ++position) {
    at(position);
    ASSERT_NO_FATAL_FAILURE(open_table(0));  // both forms open on the empty log
  }
  for (int n = 0; n < 4; ++n) {
    if (n == 2) {
      primary->crash();
      standby->promote();
    }
    for (size_t position = 0; position < 2; ++position) {
      at(position);
      const std::string callsign = "26FO" + std::to_string(position) + std::to_string(n);
      if (n > 0) keys({"IC"});
      ASSERT_NO_FATAL_FAILURE(type_contact(callsign));
      if (!save_through(failures[position])) FAIL() << "position " << position << " did not go on";
      saved.push_back(callsign);
    }
  }
  std::sort(saved.begin(), saved.end());
  std::string want;
  for (const std::string& callsign : saved) want += (want.empty() ? "" : " ") + callsign;
  EXPECT_EQ(PgCluster::value(standby->conninfo(dbname),
                             "SELECT string_agg(\"CALLSIGN\", ' ' ORDER BY \"CALLSIGN\") FROM \"LOGBOOK\""),
            want);
  EXPECT_EQ(PgCluster::value(standby->conninfo(dbname), "SELECT count(DISTINCT \"QSO_ID\") FROM \"LOGBOOK\""), "8");
}

}  // namespace
}  // namespace talvex::testing
