// TALVEX.CFG: the lines it takes and what each fault says, the file read from disk, the
// server's precedence, and the passwords masked wherever a setting is shown.
#include "runtime/config/station_config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace talvex::config {
namespace {

StationConfig with(void (*set)(StationConfig&)) {
  StationConfig c;
  set(c);
  return c;
}

TEST(StationConfigParse, TakesSettingsCommentsAndBlanks) {
  struct Case {
    const char* text;
    StationConfig expected;
  };
  const Case cases[] = {
      {"", {}},
      {"\n\n   \n\t\n", {}},
      {"# a comment\n   # an indented one\n#rig_model = x\n", {}},
      {"server = host=db.example port=5432 dbname=log",
       with([](StationConfig& c) {
         c.server = "host=db.example port=5432 dbname=log";
         c.server_from = "TALVEX.CFG line 1";
       })},
      // Blanks and tabs around name and value go; the value's own blanks and '#' stay.
      {"\n \t server\t=  postgresql://log@db/talvex?sslmode=require#x  \n",
       with([](StationConfig& c) {
         c.server = "postgresql://log@db/talvex?sslmode=require#x";
         c.server_from = "TALVEX.CFG line 2";
       })},
      {"backup_dir = /home/op/talvex backups # weekly",
       with([](StationConfig& c) { c.backup_dir = "/home/op/talvex backups # weekly"; })},
      {"rig_model=1\nrig_port=/dev/ttyUSB0\nrig_speed=9600\nbackup_dir=bak\nbackup_keep=0\n",
       with([](StationConfig& c) {
         c.rig_model = 1, c.rig_port = "/dev/ttyUSB0", c.rig_speed = 9600, c.backup_dir = "bak", c.backup_keep = 0;
       })},
      {"rig_model = 3073\nrig_port = localhost:4532\nrig_speed = 115200\n",
       with([](StationConfig& c) { c.rig_model = 3073, c.rig_port = "localhost:4532", c.rig_speed = 115200; })},
      {"rig_port = [::1]:65535", with([](StationConfig& c) { c.rig_port = "[::1]:65535"; })},
      // A colon with a slash is a device path, not host:port.
      {"rig_port = /dev/serial/by-id/usb-FTDI:port0", with([](StationConfig& c) {
         c.rig_port = "/dev/serial/by-id/usb-FTDI:port0";
       })},
      {"rig_speed = 300\nbackup_keep = 365", with([](StationConfig& c) { c.rig_speed = 300, c.backup_keep = 365; })},
      // A byte order mark and CR LF line ends, as an editor elsewhere writes them.
      {"\xEF\xBB\xBFrig_model = 2\r\n# note\r\nbackup_keep = 4\r\n",
       with([](StationConfig& c) { c.rig_model = 2, c.backup_keep = 4; })},
  };
  for (const Case& c : cases) {
    ConfigResult r = parse_config(c.text);
    EXPECT_TRUE(r.ok()) << c.text << ": " << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_EQ(r.config, c.expected) << c.text;
  }
}

TEST(StationConfigParse, DefaultsWhatIsLeftOut) {
  StationConfig none = parse_config("").config;
  EXPECT_FALSE(none.server || none.rig_model || none.rig_port || none.rig_speed || none.backup_dir || none.backup_keep);
  EXPECT_EQ(none.backups_kept(), 10);
  EXPECT_EQ(parse_config("backup_keep = 0").config.backups_kept(), 0);
}

TEST(StationConfigParse, SaysWhichLineIsWrongAndWhy) {
  const std::string model = "rig_model must be a Hamlib model number, a whole number from 1 up";
  const std::string port = "rig_port must be a serial device or host:port, the port from 1 to 65535";
  const std::string speed =
      "rig_speed must be one of 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200 (baud)";
  const std::string keep = "backup_keep must be a whole number from 0 up (0: no backup at exit)";
  const std::string names = "(the names are server, rig_model, rig_port, rig_speed, backup_dir, backup_keep)";
  struct Case {
    const char* text;
    std::string error;
  };
  const Case cases[] = {
      {"rig_model 2", "line 1 (rig_model 2): no '=': a setting is name = value"},
      {"\n  = 5", "line 2 (= 5): no name before '='"},
      {"Server = host=db", "line 1 (Server = host=db): unknown name Server " + names},
      {"rig_model = 1\n# again\nrig_model = 2", "line 3 (rig_model = 2): rig_model is set already on line 1"},
      {"server =", "line 1 (server =): server needs a connection string (leave the setting out for none)"},
      {"server = host=db\tport=5", "line 1 (server = host=db\\x09port=5): server holds a control character"},
      {"rig_model = 0", "line 1 (rig_model = 0): " + model},
      {"rig_model = -3", "line 1 (rig_model = -3): " + model},
      {"rig_model = 99999999999", "line 1 (rig_model = 99999999999): " + model},
      {"rig_model = 1 # FT-817",
       "line 1 (rig_model = 1 # FT-817): " + model + " (a # starts a comment only at the start of a line)"},
      {"rig_port =", "line 1 (rig_port =): rig_port needs a serial device (/dev/ttyUSB0) or host:port of a rigctld"},
      {"rig_port = localhost:0", "line 1 (rig_port = localhost:0): " + port},
      {"rig_port = localhost:65536", "line 1 (rig_port = localhost:65536): " + port},
      {"rig_port = :4532", "line 1 (rig_port = :4532): " + port},
      {"rig_port = COM1:", "line 1 (rig_port = COM1:): " + port},
      {"rig_speed = 9800", "line 1 (rig_speed = 9800): " + speed},
      {"rig_speed = fast", "line 1 (rig_speed = fast): " + speed},
      {"backup_dir = ", "line 1 (backup_dir =): backup_dir needs a directory"},
      {"backup_keep = -1", "line 1 (backup_keep = -1): " + keep},
      {"backup_keep = 1O", "line 1 (backup_keep = 1O): " + keep},
      // A line shown in a fault never shows a password.
      {"host=db password=s3cret", "line 1 (host=db password=***): unknown name host " + names},
  };
  for (const Case& c : cases) {
    ConfigResult r = parse_config(c.text);
    ASSERT_EQ(r.errors.size(), 1u) << c.text;
    EXPECT_EQ(r.errors[0], "TALVEX.CFG " + c.error);
  }
}

TEST(StationConfigParse, ReportsEveryFaultInFileOrder) {
  ConfigResult r = parse_config("rig_model = x\nbackup_keep = 3\nbogus\nbackup_keep = 4\n", "/st/TALVEX.CFG");
  ASSERT_EQ(r.errors.size(), 3u);
  EXPECT_EQ(r.errors[0].substr(0, 22), "/st/TALVEX.CFG line 1 ");
  EXPECT_EQ(r.errors[1].substr(0, 22), "/st/TALVEX.CFG line 3 ");
  EXPECT_EQ(r.errors[2], "/st/TALVEX.CFG line 4 (backup_keep = 4): backup_keep is set already on line 2");
}

class StationConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "talvex-cfg-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(StationConfigFile, MissingIsEveryDefaultAndADirectoryIsAFault) {
  ConfigResult none = read_config(dir_ / "TALVEX.CFG");
  EXPECT_TRUE(none.ok());
  EXPECT_EQ(none.config, StationConfig{});

  std::filesystem::create_directory(dir_ / "TALVEX.CFG");
  ConfigResult directory = read_config(dir_ / "TALVEX.CFG");
  ASSERT_EQ(directory.errors.size(), 1u);
  EXPECT_EQ(directory.errors[0], (dir_ / "TALVEX.CFG").string() + ": is a directory");
}

TEST_F(StationConfigFile, ReadsTheFileAndNamesItInFaults) {
  std::ofstream(dir_ / "TALVEX.CFG") << "# station\nrig_model = 1\nrig_speed = 4801\n";
  ConfigResult r = read_config(dir_ / "TALVEX.CFG");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].substr(0, (dir_ / "TALVEX.CFG line 3 (rig_speed = 4801)").string().size()),
            (dir_ / "TALVEX.CFG line 3 (rig_speed = 4801)").string());
  EXPECT_EQ(r.config.rig_model, 1);
}

TEST(StationConfigServer, OptionOverEnvironmentOverFile) {
  const ConfigResult file = parse_config("\nserver = host=file");
  const ConfigResult empty = parse_config("");
  struct Case {
    const ConfigResult& read;
    std::optional<std::string> option;
    const char* environment;
    std::optional<std::string> server;
    std::string from;
  };
  const Case cases[] = {
      {file, "host=option", "host=env", "host=option", "--server"},
      {file, {}, "host=env", "host=env", "TALVEX_SERVER"},
      {file, {}, nullptr, "host=file", "TALVEX.CFG line 2"},
      {file, {}, "", "host=file", "TALVEX.CFG line 2"},  // an empty variable is none
      {empty, {}, "host=env", "host=env", "TALVEX_SERVER"},
      {empty, "host=option", nullptr, "host=option", "--server"},
      {empty, {}, nullptr, {}, ""},
  };
  for (const Case& c : cases) {
    ConfigResult r = with_server(c.read, c.option, c.environment);
    EXPECT_TRUE(r.ok()) << c.from;
    EXPECT_EQ(r.config.server, c.server) << c.from;
    EXPECT_EQ(r.config.server_from, c.from);
  }
}

TEST(StationConfigServer, BadOptionOrEnvironmentAndTheFileFaultsAllStop) {
  EXPECT_EQ(with_server({}, "", nullptr).errors,
            std::vector<std::string>{"--server needs a connection string (leave the setting out for none)"});
  EXPECT_EQ(with_server({}, {}, "host=a\nport=1").errors,
            std::vector<std::string>{"TALVEX_SERVER holds a control character"});
  // An option does not excuse a fault in the file.
  ConfigResult r = with_server(parse_config("rig_model = none"), "host=db", nullptr);
  EXPECT_EQ(r.errors.size(), 1u);
}

TEST(StationConfigServer, MasksEveryPassword) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"host=db dbname=log", "host=db dbname=log"},
      {"host=db password=s3cret dbname=log", "host=db password=*** dbname=log"},
      {"password = 'a b\\' c' host=db", "password = *** host=db"},
      {"host=db PASSWORD=x&y", "host=db PASSWORD=***"},
      {"server = password=x", "server = password=***"},
      {"server=password=x", "server=password=***"},
      {"postgresql://op:s3cret@db.example:5432/log", "postgresql://op:***@db.example:5432/log"},
      {"postgresql://op@db.example/log", "postgresql://op@db.example/log"},
      {"postgres://op:se/cr?et@db/log?sslmode=require", "postgres://op:***@db/log?sslmode=require"},
      {"postgresql://db/log?user=op&password=s3cret&sslmode=require",
       "postgresql://db/log?user=op&password=***&sslmode=require"},
      {"the passwords file", "the passwords file"},
  };
  for (const Case& c : cases) EXPECT_EQ(masked_conninfo(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace talvex::config
