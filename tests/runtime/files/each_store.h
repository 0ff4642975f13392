// A record-file fixture run once on each store: the station's SQLite databases, and the shared
// files on a fresh database of the test cluster (skipped where PostgreSQL is not installed).
#pragma once
#include <string>

#include "runtime/pgstore/server.h"
#include "tests/support/files_fixture.h"
#include "tests/support/pg_cluster.h"

namespace talvex::files::testing {

enum class StoreKind { LOCAL, SERVER };

template <class Fixture>
class EachStore : public Fixture, public ::testing::WithParamInterface<StoreKind> {
 protected:
  bool on_server() const { return GetParam() == StoreKind::SERVER; }
  void choose_store() override {
    if (!on_server()) return;
    TALVEX_PG_CLUSTER(cluster);
    conninfo_ = cluster->fresh_database();
    pgstore::use_server(this->files.FILES, conninfo_);
  }
  // Runs statements on the closed file's database, as another program would; "" on success.
  std::string exec_outside(RecordFile& f, const std::string& sql) {
    if (!on_server() || !pgstore::is_shared_file(f.definition().name))
      return RawDb(this->station.file(f.definition().name)).exec(sql);
    return talvex::testing::PgCluster::exec(conninfo_, sql);
  }
  void remove_file(RecordFile& f) override {
    if (!on_server() || !pgstore::is_shared_file(f.definition().name)) return Fixture::remove_file(f);
    f.close();
    ASSERT_EQ(talvex::testing::PgCluster::exec(conninfo_, "DROP TABLE \"" + f.definition().name + "\""), "");
  }

 private:
  std::string conninfo_;
};

inline std::string store_name(const ::testing::TestParamInfo<StoreKind>& info) {
  return info.param == StoreKind::LOCAL ? "Local" : "Server";
}

// Runs the TEST_Ps of a fixture on both stores.
#define TALVEX_ON_EACH_STORE(fixture)                                                                 \
  INSTANTIATE_TEST_SUITE_P(Stores, fixture,                                                           \
                           ::testing::Values(::talvex::files::testing::StoreKind::LOCAL,              \
                                             ::talvex::files::testing::StoreKind::SERVER),            \
                           ::talvex::files::testing::store_name)

}  // namespace talvex::files::testing
