// The throwaway cluster itself: a client connects over 127.0.0.1, writes a table and reads it back.
#include <libpq-fe.h>

#include "tests/support/pg_cluster.h"

namespace talvex::testing {
namespace {

TEST(PgCluster, ConnectsCreatesAndReadsBack) {
  TALVEX_PG_CLUSTER(cluster);
  // PQconnectdb hands back an object even when the connection fails, so only the status tells, and
  // the message is read from that same object.
  PGconn* c = PQconnectdb(cluster->fresh_database().c_str());
  ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
  for (const char* sql : {"CREATE TABLE smoke (n integer, t text)", "INSERT INTO smoke VALUES (1, 'LA1ABC'), (2, 'é')"}) {
    PGresult* r = PQexec(c, sql);
    // EXPECT rather than ASSERT lets the loop go on to clear this result.
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
    PQclear(r);
  }
  const char* params[] = {"1"};
  // With no parameter types given, the server infers an integer from "$1 - 1": the text "1" makes
  // the condition n > 0, so both rows return, in text format.
  PGresult* r = PQexecParams(c, "SELECT t FROM smoke WHERE n > $1 - 1 ORDER BY n", 1, nullptr, params, nullptr, nullptr, 0);
  ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(c);
  ASSERT_EQ(PQntuples(r), 2);
  EXPECT_STREQ(PQgetvalue(r, 0, 0), "LA1ABC");
  EXPECT_STREQ(PQgetvalue(r, 1, 0), "é");
  PQclear(r);
  // The server reports this setting while connecting, so no query is sent.
  EXPECT_STREQ(PQparameterStatus(c, "server_encoding"), "UTF8");
  PQfinish(c);
}

// The server listens on the loopback address alone.
TEST(PgCluster, ListensOnLoopbackOnly) {
  TALVEX_PG_CLUSTER(cluster);
  PGconn* c = PQconnectdb(cluster->conninfo().c_str());
  ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
  PGresult* r = PQexec(c, "SHOW listen_addresses");
  ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
  // The whole setting is compared, so a second address in the list would fail too.
  EXPECT_STREQ(PQgetvalue(r, 0, 0), "127.0.0.1");
  PQclear(r);
  PQfinish(c);
}

}  // namespace
}  // namespace talvex::testing
