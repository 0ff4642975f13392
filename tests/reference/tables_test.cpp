// The reference tables over real files: the numbers proposed for new countries and equipment, the
// search on each table's own key, and the order rows are listed in.
#include "reference/procedures.h"
#include "tests/reference/fixture.h"

namespace talvex::testing {
namespace {

using namespace talvex::keys;

// Each test fills the reference files through the fixture, queues a whole session of keys and
// expected screen texts in script, and only then calls the table procedure, which plays that
// session. The script must therefore be complete before the call, and script.done() afterwards
// shows whether all of it was used. Numbering goes on to read the file back and compare the
// numbers stored, while the search and listing tests rest on the texts expected on screen.
enum class Numbered { Country, Equipment };

struct NumberingCase {
  const char* name;
  Numbered file;
  std::vector<int> ids;  // in the file before
  int removed;           // then deleted (0: none)
  int proposed;
};

// A proposal is the highest number present plus one, so deleting 3 from 1, 2, 3 gives 3 again,
// while deleting 2 still gives 4. Equipment differs once 99 is taken: 1, 2, 99 gives 3, the lowest
// free number.
const NumberingCase kNumbering[] = {
    {"FirstCountryInEmptyFile", Numbered::Country, {}, 0, 1},
    {"CountryAfterHighest", Numbered::Country, {1, 2, 3}, 0, 4},
    {"CountryReusesDeletedHighest", Numbered::Country, {1, 2, 3}, 3, 3},
    {"CountryKeepsGapOfDeleted", Numbered::Country, {1, 2, 3}, 2, 4},
    {"FirstEquipmentInEmptyFile", Numbered::Equipment, {}, 0, 1},
    {"EquipmentAfterHighest", Numbered::Equipment, {1, 2, 3}, 2, 4},
    {"EquipmentPast99TakesLowestFree", Numbered::Equipment, {1, 2, 99}, 0, 3},
};

class Numbering : public ReferenceTest, public ::testing::WithParamInterface<NumberingCase> {
 protected:
  std::vector<int> ids(const NumberingCase& c) {
    if (c.file == Numbered::Country) return each_id(p.COU, p.COU.ID_KY, p.COU.ID);
    return each_id(p.EQU, p.EQU.ID_KY, p.EQU.ID);
  }
  // id refers to the file's own field, so the lambda reads the current value each time it is
  // called. listed works in strings, hence the conversion there and back.
  template <class Id>
  std::vector<int> each_id(files::RecordFile& file, const files::Key& key, const Id& id) {
    std::vector<int> out;
    for (const std::string& s : listed(file, key, [&] { return std::to_string(id); }))
      out.push_back(std::stoi(s));
    return out;
  }
};

TEST_P(Numbering, NewRecordGetsProposedNumber) {
  const NumberingCase& c = GetParam();
  bool country = c.file == Numbered::Country;
  std::vector<int> want;
  for (int id : c.ids) {
    if (country)
      add_country(id, "Country " + std::to_string(id));
    else
      add_equipment(id);
    if (id != c.removed) want.push_back(id);
  }
  if (c.removed) {
    // The cast gives both branches one base type, so file refers to the program's own file object.
    files::RecordFile& file = country ? static_cast<files::RecordFile&>(p.COU) : p.EQU;
    file.set_position();
    // Only finding the number ends this walk, so a case's removed must be one of its ids. It
    // leaves that record current for remove().
    for (file.next(); (country ? p.COU.ID : p.EQU.ID) != c.removed; file.next()) {
    }
    file.remove();
  }
  if (!want.empty()) script.key(kIns).wait(60);  // an empty file opens the form by itself
  if (country) script.type("New");
  script.key(kCtrlEnter).key(kCtrlEsc);
  (country ? TBLCOU1 : TBLEQU)(p);
  EXPECT_TRUE(script.done()) << script.remaining();
  want.push_back(c.proposed);
  // A proposed number can fall inside a gap: 1, 2, 99 and then 3 must compare as 1, 2, 3, 99, the
  // order of ID_KY.
  std::sort(want.begin(), want.end());
  EXPECT_EQ(ids(c), want);
}

INSTANTIATE_TEST_SUITE_P(Reference, Numbering, ::testing::ValuesIn(kNumbering),
                         [](const auto& info) { return std::string(info.param.name); });

// Typing into a table's search field and pressing Enter opens the form on the record found.
struct SearchCase {
  const char* name;
  void (*table)(data::Program&);
  const char* typed;
  int row, col;  // where the form shows the found record's search field
  const char* found;
};

// Divisions run Norway 5, Sweden 10, Denmark 14, Finland 20, so typing 12 lands on Denmark. ZZ
// sorts after both calls and falls back to the last, OZ9XYZ.
const SearchCase kSearches[] = {
    {"CountryByLetterOfAnyCase", TBLCOU1, "s", 10, 36, "Sweden"},
    {"DivisionAtOrAbove", TBLCOU2, "12", 10, 36, "Denmark"},
    {"FrequencyAtOrAbove", TBLFRQ1, "27.2", 11, 34, "27.205"},
    {"NegativeChannel", TBLFRQ2, "-5", 13, 34, "Below"},
    {"IotaReference", TBLIOT1, "eu-1", 12, 11, "EU-100"},
    {"IotaGroupPartOfName", TBLIOT2, "lof", 14, 11, "Lofoten"},
    {"EquipmentNumber", TBLEQU, "7", 9, 38, "07"},
    {"MycallBeyondLastKeyFindsLast", TBLMYC, "ZZ", 13, 40, "OZ9XYZ"},
};

class Search : public ReferenceTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(Search, FindsOnTheTablesOwnKey) {
  add_country(1, "Norway", 5);
  add_country(2, "Denmark", 14);
  add_country(3, "Sweden", 10);
  add_country(4, "Finland", 20);
  add_frequency(26965, 1, "", "Low");
  add_frequency(27205, 20, "", "Mid");
  add_frequency(26915, -5, "", "Below");
  add_iota("EU-011", "Lofoten");
  add_iota("EU-100", "Aland");
  add_iota("NA-001", "Svalbard");
  add_equipment(3);
  add_equipment(7);
  add_equipment(12);
  add_mycall("LA1ABC");
  add_mycall("OZ9XYZ");
  const SearchCase& c = GetParam();
  script.type(c.typed).wait(60).key(kEnter).wait(60).expect_text(c.row, c.col, c.found);
  // One key leaves the form, the other the list behind it.
  script.keys({kCtrlEsc, kCtrlEsc});
  c.table(p);
  EXPECT_TRUE(script.done()) << script.remaining();
}

INSTANTIATE_TEST_SUITE_P(Reference, Search, ::testing::ValuesIn(kSearches),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows of equal or related keys stand next to each other, in key order.
TEST_F(ReferenceTest, ChannelsListInOrderWithSuffixAfter) {
  // Added first but expected last, so insertion order cannot pass for key order.
  add_frequency(27185, 19, "A", "Suffix");
  add_frequency(26915, -5);
  add_frequency(26965, 0);
  add_frequency(27175, 19);
  // The window starts at row 4, column 16: list rows 12 on, the channel at column 29.
  script.expect_text(12, 29, "  -5 ")
      .expect_text(13, 29, "   0 ")
      .expect_text(14, 29, "  19 ")
      .expect_text(15, 29, "  19A")
      .key(kCtrlEsc);
  TBLFRQ2(p);
  EXPECT_TRUE(script.done()) << script.remaining();
}

TEST_F(ReferenceTest, RepeatedNamesAndReferencesAreAllListed) {
  add_country(1, "Norway");
  add_country(2, "Austria");
  // A second Norway must be accepted beside the first, and Austria, added later, must stand above
  // both.
  script.key(kIns)
      .wait(60)
      .type("Norway")
      .key(kCtrlEnter)
      .expect_text(12, 15, "Austria")
      .expect_text(13, 15, "Norway")
      .expect_text(14, 15, "Norway")
      .key(kCtrlEsc);
  TBLCOU1(p);
  EXPECT_TRUE(script.done()) << script.remaining();

  // The same script serves the second table, which is why it had to be used up first.
  add_iota("EU-011", "Lofoten");
  script.key(kIns)
      .wait(60)
      .type("EU-011")
      .key(kTab)
      .type("Second")
      .key(kCtrlEnter)
      .expect_text(9, 4, "EU-011 Lofoten")
      .expect_text(10, 4, "EU-011 Second")
      .key(kCtrlEsc);
  TBLIOT1(p);
  EXPECT_TRUE(script.done()) << script.remaining();
}

}  // namespace
}  // namespace talvex::testing
