// The main menu's panel with a shared log: the row below the station's lines names its server by
// host and database; without one that row stays blank.
#include "app/shell.h"
#include "tests/app/fixture.h"

namespace talvex::testing {
namespace {

class MainMenuShared : public ShellTest {
 protected:
  void SetUp() override { open_files(); }
};

TEST_F(MainMenuShared, PanelNamesTheSharedLogOnlyWhenThereIsOne) {
  struct Case {
    std::string shared_log, row;
  };
  const Case cases[] = {
      {"", std::string(72, ' ')},
      {"db.example/talvex", "Shared log....: db.example/talvex" + std::string(39, ' ')},
  };
  for (const Case& c : cases) {
    p.shared_log = c.shared_log;
    script.expect_text(22, 7, c.row).expect_text(23, 18, "Press F1 for Help.").key(keys::kEsc);
    MNUMAIN(p);
  }
  EXPECT_TRUE(script.done()) << script.remaining();
}

}  // namespace
}  // namespace talvex::testing
