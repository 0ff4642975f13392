// The logbook listing on a shared log prints one state of the logbook while the other position
// writes.
#include <cctype>
#include <map>
#include <string>

#include "printing/listing.h"
#include "printing/procedures.h"
#include "tests/shared_log/fixture.h"
#include "tests/support/golden.h"

namespace talvex::testing {
namespace {

// Contact 1, printed first, is moved to the last date of the range by the other position once
// the listing has begun: a listing read from more than one state would print it twice.
TEST_F(SharedLogTest, TheListingPrintsOneStateOfTheLog) {
  constexpr int kContacts = 100;
  const int32_t first_day = text::day_number({2024, 1, 1});
  {
    files::Transaction batch(b->p.LOG);
    for (int i = 1; i <= kContacts; ++i) {
      b->add_contact(i, "LA1ABC");
      b->p.LOG.DATE = first_day + i / 2;
      b->p.LOG.put();
    }
    ASSERT_TRUE(batch.commit()) << b->p.LOG.error_text();
  }
  data::Program& p = a->p;
  p.SYS.RPT_LOG = "LOGBOOK.TXT";
  p.MEM.FROM_DATE = first_day;
  p.MEM.TO_DATE = first_day + 365;
  a->script.check("the other position moves contact 1 to the end", [&](const console::ScreenImage&) {
    if (!b->read_contact(1)) return false;
    b->p.LOG.DATE = first_day + 300;
    b->p.LOG.put();
    return b->p.LOG.error_code() == 0;
  });
  RPTLOG(p);
  EXPECT_TRUE(a->script.done()) << a->script.remaining();

  std::map<int, int> times_listed;
  std::string bytes = read_bytes((a->station.root() / "LOGBOOK.TXT").string());
  for (size_t at = 0, end; (end = bytes.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = bytes.substr(at, end - at);
    line.erase(0, line.find_first_not_of('\r'));
    if (line.size() == 134 && std::isdigit(static_cast<unsigned char>(line[0]))) ++times_listed[std::stoi(line.substr(0, 7))];
  }
  EXPECT_EQ(times_listed.size(), static_cast<size_t>(kContacts));
  for (const auto& [qso, times] : times_listed) EXPECT_EQ(times, 1) << "QSO " << qso;
}

}  // namespace
}  // namespace talvex::testing
