// The entry form's logic without its screen: the UTC time of a new contact, the number a
// callsign begins with, which earlier contact a callsign recalls, and the equipment summary.
#include "logbook/qso.h"

#include <vector>

#include "tests/logbook/fixture.h"

namespace talvex::testing {
namespace {

struct UtcCase {
  const char* name;
  int32_t local;
  int hours;
  int32_t utc;
  int days;  // how far the date moves with the time
};

const UtcCase kUtc[] = {
    {"BackOverMidnight", text::time_value(0, 30), -1, text::time_value(23, 30), -1},
    {"OnOverMidnight", text::time_value(23, 0), 2, text::time_value(1, 0), 1},
    // The one result of exactly 0 ("no time") the plain correction would give.
    {"LastHundredthOfTheHourBack", text::time_value(0, 59, 59, 99), -1, text::kLastTime, -1},
    {"FirstHundredthBack", text::time_value(1, 0), -1, text::time_value(0, 0), 0},
    {"LastHundredthOn", text::kLastTime, 0, text::kLastTime, 0},
    {"WholeDayBack", text::time_value(12, 0), -24, text::time_value(12, 0), -1},
    {"WholeDayOn", text::time_value(0, 0), 24, text::time_value(0, 0), 1},
    {"NoOffset", text::time_value(10, 15), 0, text::time_value(10, 15), 0},
    {"OnWithinTheDay", text::time_value(21, 59), 2, text::time_value(23, 59), 0},
};

class UtcTime : public ::testing::TestWithParam<UtcCase> {};

TEST_P(UtcTime, WrapsIntoTheDayAndMovesTheDateWithIt) {
  const UtcCase& c = GetParam();
  EXPECT_EQ(logbook::utc_time(c.local, c.hours), c.utc);
  const int32_t today = text::day_number({2024, 3, 1});
  logbook::UtcMoment m = logbook::utc_moment(today, c.local, c.hours);
  EXPECT_EQ(m.time, c.utc);
  EXPECT_EQ(m.date, today + c.days);
}

INSTANTIATE_TEST_SUITE_P(Logbook, UtcTime, ::testing::ValuesIn(kUtc),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LeadingNumber, OfCallsigns) {
  struct {
    const char* callsign;
    int64_t number;
  } cases[] = {{"26AB100", 26}, {"AB100", 0}, {"2600", 0}, {"00AB1", 0}, {"1A", 1},
               {"", 0},         {"  ", 0},    {"26 AB", 26}, {"123456789012A", 123456789012}};
  for (const auto& c : cases) EXPECT_EQ(logbook::leading_number(c.callsign), c.number) << c.callsign;
}

TEST(EquipmentSummary, FullAndCleared) {
  data::EquipmentRecord e{
      .ID = 1, .RADIO = "Base", .MICROPHONE = "Desk", .AMPLIFIER = "None", .OUTPUT_WATTS = 4, .ANTENNA = "Vertical"};
  EXPECT_EQ(logbook::equipment_summary(e), "Base, Desk, None 4 Watts, Vertical");
  EXPECT_EQ(logbook::equipment_summary(data::EquipmentRecord{}), ", ,  0 Watts, ");
}

// The callsigns stored, in QSO-number order (1, 2, ...), the one typed and the contact recalled.
struct EarlierCase {
  const char* name;
  std::vector<const char*> stored;
  const char* typed;
  int32_t recalled;  // 0: none
};

const EarlierCase kEarlier[] = {
    {"LatestOfOneSpelling", {"LA1ABC", "DL1AAA", "LA1ABC", "ZZ9ZZ"}, "LA1ABC", 3},
    {"NoneWorked", {"DL1AAA", "ZZ9ZZ"}, "LA1ABC", 0},
    {"EmptyLogbook", {}, "LA1ABC", 0},
    {"LongerCallsignNotTheSame", {"LA1ABC", "LA1ABC/P"}, "LA1ABC", 1},
    {"OnlyTheLongerOne", {"LA1ABC/P"}, "LA1ABC", 0},
    // Letter case aside, as the key compares callsigns: the latest contact of the callsign
    // whatever its spelling, which the new contact then takes over.
    {"OtherSpellingFirst", {"la1abc", "LA1ABC"}, "LA1ABC", 2},
    {"OtherSpellingLast", {"LA1ABC", "LA1ABC", "la1abc"}, "LA1ABC", 3},
    {"SmallLettersTyped", {"LA1ABC", "DL1AAA"}, "la1abc", 1},
    {"SpellingsMixed", {"LA1ABC", "la1abc", "La1Abc", "ZZ9ZZ"}, "LA1ABC", 3},
    {"NextCallsignInKeyOrder", {"LA1ABD", "LA1ABB"}, "LA1ABC", 0},
    {"BlankCallsign", {"", "LA1ABC"}, "", 0},
};

class EarlierContact : public LogbookTest, public ::testing::WithParamInterface<EarlierCase> {};

TEST_P(EarlierContact, Recalled) {
  const EarlierCase& c = GetParam();
  int qso_id = 0;
  for (const char* callsign : c.stored) add_contact({.qso_id = ++qso_id, .callsign = callsign});
  EXPECT_EQ(logbook::latest_contact(p, text::fit(c.typed, 13)), c.recalled);
}

INSTANTIATE_TEST_SUITE_P(Logbook, EarlierContact, ::testing::ValuesIn(kEarlier),
                         [](const auto& info) { return std::string(info.param.name); });

// A text that held letters of two bytes each keeps its size in characters when the form's logic
// sets or clears it; fitted to its size in bytes, as it once was, it grew by a blank a letter.
TEST_F(LogbookTest, TextsKeepTheirSizeInCharactersAfterLettersOfTwoBytes) {
  add_frequency(27'185, 19, "Å", "Kanal 19 – nødkanal");
  p.LOG.FREQUENCY = 27'185;
  logbook::refresh_frequency(p);
  ASSERT_EQ(p.FRQ.REMARK, "Kanal 19 – nødkanal");
  p.LOG.FREQUENCY = 27'555;  // no frequency record: the remark and channel letter go blank
  logbook::refresh_frequency(p);
  EXPECT_EQ(p.FRQ.REMARK.str(), std::string(25, ' '));
  EXPECT_EQ(p.FRQ.A.str(), " ");

  p.LOG.CALLSIGN = "SM5ÅÄÖ";  // the callsign typed before, searched for now in an empty logbook
  EXPECT_EQ(logbook::latest_contact(p, "LA1ABC"), 0);
  EXPECT_EQ(p.LOG.CALLSIGN.str(), "LA1ABC       ");
}

// Beyond a SHORT the number names no division, instead of being cut to one that may exist.
TEST_F(LogbookTest, CallsignNumberBeyondADivisionGivesNoCountry) {
  add_country(1, "Wrapped", 26);  // what 65562 cut to 16 bits gives
  p.LOG.clear();
  p.LOG.CALLSIGN = "65562AB";
  EXPECT_FALSE(logbook::country_from_callsign(p));
  EXPECT_EQ(p.LOG.COU_ID, 0);
}

}  // namespace
}  // namespace talvex::testing
