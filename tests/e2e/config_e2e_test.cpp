// The built program with the station's TALVEX.CFG: a fault in it stops the screens and the
// commands before anything is opened, a server that cannot be reached stops them with where it
// was set, and a station without the file, or with one of comments and settings not used yet, runs as
// before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/command.h"
#include "tests/support/temp_station.h"
#include "tests/support/tmux_session.h"

namespace talvex::testing {
namespace {

// Runs talvex in the station directory with args; TALVEX_SERVER is server, or unset.
CommandResult talvex_in(const TempStation& station, const std::vector<std::string>& args,
                        const char* server = nullptr) {
  std::vector<std::string> argv = {"env", "-u", "TALVEX_SERVER", "-C", station.root().string()};
  if (server) argv.push_back(std::string("TALVEX_SERVER=") + server);
  argv.push_back(TALVEX_BINARY);
  argv.insert(argv.end(), args.begin(), args.end());
  return run_command(argv);
}

void write_config(const TempStation& station, const std::string& text) {
  std::ofstream(station.root() / "TALVEX.CFG") << text;
}

TEST(StationConfigE2e, AFaultStopsTheScreensAndTheCommandsWithItsLine) {
  TempStation station;
  write_config(station, "# the rig\nrig_model = 1\nrig_speed = 9800\n");
  const std::vector<std::vector<std::string>> runs = {
      {}, {"--server", "host=db"}, {"export-adif", "log.adi"}, {"import-adif", "-", "--dry-run"}};
  for (const auto& args : runs) {
    CommandResult r = talvex_in(station, args);
    const std::string what = args.empty() ? "talvex" : args[0];
    EXPECT_EQ(r.status, 2) << what;
    EXPECT_EQ(r.err,
              "talvex: TALVEX.CFG line 3 (rig_speed = 9800): rig_speed must be one of 300, 600, 1200, 2400, "
              "4800, 9600, 19200, 38400, 57600, 115200 (baud)\n")
        << what;
    EXPECT_EQ(r.out, "") << what;
  }
  EXPECT_TRUE(std::filesystem::is_empty(station.dbdata()));  // no data file opened or made
  EXPECT_FALSE(std::filesystem::exists(station.root() / "log.adi"));
}

TEST(StationConfigE2e, AServerThatCannotBeReachedStopsAndSaysWhereFromWithoutItsPassword) {
  TempStation station;
  write_config(station, "server = postgresql://op:s3cret@db.example/log\n");
  struct Case {
    std::vector<std::string> args;
    const char* environment;
    const char* said;
  };
  const Case cases[] = {
      {{}, nullptr, "db.example/log); server from TALVEX.CFG line 1"},
      {{"export-adif", "-"}, "host=127.0.0.1 port=1 dbname=env password=pw", "127.0.0.1/env); server from TALVEX_SERVER"},
      {{"--server", "host=127.0.0.1 port=1 dbname=opt password=pw"}, "host=env", "127.0.0.1/opt); server from --server"},
      {{"import-adif", "-", "--server", "host=127.0.0.1 port=1 dbname=opt"}, "host=env",
       "127.0.0.1/opt); server from --server"},
  };
  for (const Case& c : cases) {
    CommandResult r = talvex_in(station, c.args, c.environment);
    EXPECT_EQ(r.status, 2) << c.said;
    EXPECT_EQ(r.err, std::string("talvex: the shared log's server cannot be reached (") + c.said + "\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_TRUE(std::filesystem::is_empty(station.dbdata()));
}

TEST(StationConfigE2e, NoFileOrOneWithoutAServerRunsAsBefore) {
  TempStation station;
  CommandResult bare = talvex_in(station, {"export-adif", "log.adi"});
  EXPECT_EQ(bare.status, 0) << bare.err;
  EXPECT_EQ(bare.out, "Exported 0 contacts to log.adi.\n");
  EXPECT_EQ(bare.err, "");

  write_config(station, "# station settings\n\nrig_model = 1\nrig_port = localhost:4532\nbackup_keep = 0\n");
  CommandResult set = talvex_in(station, {"export-adif", "log.adi"});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, bare.out);
  EXPECT_EQ(set.err, "");

  TmuxSession tmux({TALVEX_BINARY}, station.root());
  ASSERT_TRUE(tmux.wait_for("TALVEX MAIN MENU")) << tmux.screen();
  tmux.send_keys({"Home", "Enter"});  // Exit
  for (int i = 0; i < 500 && tmux.running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(tmux.running()) << tmux.screen();
}

}  // namespace
}  // namespace talvex::testing
