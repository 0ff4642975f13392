// Names in every alphabet through a form and a table: typed, stored, read back, found by the
// table's search in either letter case; composed where the terminal sends a combining mark;
// characters of other than one cell refused with the beep.
#include <sqlite3.h>

#include "reference/procedures.h"
#include "tests/reference/fixture.h"

namespace talvex::testing {
namespace {

using namespace talvex::keys;

// The stored name of country id, as another program reads it.
std::string stored_country(const std::filesystem::path& file, int id) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT COUNTRY FROM COUNTRY WHERE ID = ?1", -1, &st, nullptr);
  sqlite3_bind_int(st, 1, id);
  std::string out = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

struct NameCase {
  const char* language;
  const char* name;    // as typed
  const char* search;  // typed into the table's search field, in the other letter case
};

const NameCase kNames[] = {
    {"Norwegian", "Bjørnøya Ærø", "BJØR"},
    {"Polish", "Łódź Gdańsk", "łódź"},
    {"Czech", "Šumava Dvořák", "šUMA"},
    {"Greek", "Ελλάδα Αθήνα", "ελλά"},
    {"Russian", "Москва Щукино", "моск"},
};

class Names : public ReferenceTest, public ::testing::WithParamInterface<NameCase> {};

// The country form's name field is at row 10, column 36 of the screen; the table lists from row 12.
TEST_P(Names, TypedStoredReadBackAndFoundInEitherCase) {
  const NameCase& c = GetParam();
  add_country(1, "Austria");
  add_country(2, "Zambia");
  script.key(kIns).wait(60).type(c.name).key(kCtrlEnter);  // the new country, number 3
  script.wait(60).type(c.search).wait(60).key(kEnter).wait(60)
      .expect_text(10, 36, text::fit(c.name, 25));
  script.keys({kCtrlEsc, kCtrlEsc});
  TBLCOU1(p);
  EXPECT_TRUE(script.done()) << script.remaining();
  EXPECT_TRUE(script.tones().empty()) << "every character kept";

  p.COU.close();
  EXPECT_EQ(stored_country(station.file("COUNTRY"), 3), c.name);
  p.COU.open();
  p.COU.clear();
  p.COU.ID = 3;
  p.COU.read(p.COU.ID_KY);
  ASSERT_EQ(p.COU.error_code(), 0) << p.COU.error_text();
  EXPECT_EQ(p.COU.COUNTRY, text::fit(c.name, 25));
  EXPECT_EQ(text::utf8_length(p.COU.COUNTRY), 25u) << "25 characters, whatever their bytes";
}

INSTANTIATE_TEST_SUITE_P(Reference, Names, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.language); });

struct TypedCase {
  const char* what;
  const char* typed;
  const char* stored;
  size_t beeps;
};

const TypedCase kTyped[] = {
    {"e and a combining acute accent are one é", "Jose\xCC\x81 Gala\xCC\x81n", "José Galán", 0},
    {"a combining mark with nothing to compose with", "\xCC\x81" "A\xE2\x83\x9D", "A", 2},
    {"wide characters", "A漢字B", "AB", 2},
    {"a full field keeps its 25 characters", "ØØØØØØØØØØØØØØØØØØØØØØØØØØ", "ØØØØØØØØØØØØØØØØØØØØØØØØØ", 1},
};

class TypedName : public ReferenceTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedName, FieldKeepsCharactersOfOneCell) {
  const TypedCase& c = GetParam();
  add_country(1, "Austria");
  script.key(kIns).wait(60).type(c.typed).key(kCtrlEnter).key(kCtrlEsc);
  TBLCOU1(p);
  EXPECT_TRUE(script.done()) << script.remaining();
  EXPECT_EQ(script.tones().size(), c.beeps);
  p.COU.close();
  EXPECT_EQ(stored_country(station.file("COUNTRY"), 2), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Reference, TypedName, ::testing::ValuesIn(kTyped), [](const auto& info) {
  return "Case" + std::to_string(info.index);
});

}  // namespace
}  // namespace talvex::testing
