// The envelope RPTENV: the address block under nine empty lines, the postal line with one blank,
// the country of the contact, and the form feed at the end.
#include <string>

#include "printing/procedures.h"
#include "tests/printing/printouts_fixture.h"

namespace talvex::testing {
namespace {

class Envelope : public PrintoutTest {
 protected:
  // The address lines of the envelope as printed, without CR and LF.
  std::string address_line(int n) {
    std::string bytes = printed("ENVELOPE.TXT");
    size_t at = bytes.find("\r          ");
    for (int i = 1; i < n; ++i) at = bytes.find('\r', at + 1);
    return bytes.substr(at + 1, bytes.find('\n', at) - at - 1);
  }
};

TEST_F(Envelope, TheFixtureContactPrintsItsGoldenBytes) {
  load_contact();
  RPTENV(p);
  expect_golden("envelope.bin", printed("ENVELOPE.TXT"));
}

TEST_F(Envelope, EndsWithAFormFeedSoEachStartsASheet) {
  load_contact();
  RPTENV(p);
  std::string bytes = printed("ENVELOPE.TXT");
  EXPECT_EQ(bytes.substr(bytes.size() - 4), "\n\f\r\r");
}

struct PostalCase {
  const char* code;
  const char* town;
  const char* line;
};

// Trailing blanks of the code go; exactly one blank stands between code and town.
TEST_F(Envelope, PostalLineHasOneBlankBetweenCodeAndTown) {
  load_contact();
  for (const PostalCase& c : {PostalCase{"80331", "Muenchen", "80331 Muenchen"},
                              PostalCase{"N-0155", "Oslo", "N-0155 Oslo"},
                              PostalCase{"1234567890", "Town", "1234567890 Town"},
                              PostalCase{"", "Oslo", " Oslo"}}) {
    p.LOG.POSTAL_CODE = c.code;
    p.LOG.POSTAL_NAME = c.town;
    RPTENV(p);
    EXPECT_EQ(address_line(3), "          " + text::fit(c.line, 36)) << c.code;
  }
}

TEST_F(Envelope, AContactWithoutCountryLeavesTheCountryLineBlank) {
  load_contact();
  p.LOG.COU_ID = 99;
  RPTENV(p);
  EXPECT_EQ(address_line(5), std::string(10 + 25 + 1, ' '));
  EXPECT_EQ(p.COU.ID, 0) << "the country buffer is cleared";
}

}  // namespace
}  // namespace talvex::testing
