// The eight files are described with the fields, sizes, memo and keys of their record layouts.
#include <gtest/gtest.h>

#include <numeric>

#include "data/program.h"
#include "runtime/console/console.h"
#include "runtime/text/strings.h"
#include "tests/support/script_backend.h"
#include "tests/support/temp_station.h"

namespace talvex::data {
namespace {

// Compares the program's file definitions with a table written by hand, then shows that files made
// from them work. Sizes are not read from the definitions but added up from their fields, for
// whole records and for each key, so a changed field width shows up in both. The memo is counted
// apart from the record. Later tests cover what sums cannot show: uniqueness, component order,
// blank buffers and a record surviving a reopen.
struct Layout {
  const char* name;
  size_t fields;
  int record_bytes;
  int memo;
  std::vector<int> key_bytes;  // in key order
};

int record_bytes(const files::FileDef& def) {
  return std::accumulate(def.fields.begin(), def.fields.end(), 0,
                         [](int n, const files::FieldDef& f) { return n + f.size; });
}

// Components are positions in def.fields, so a key over a 13-byte and a 4-byte field counts 17.
int key_bytes(const files::FileDef& def, const files::KeyDef& key) {
  int n = 0;
  for (int c : key.components) n += def.fields[c].size;
  return n;
}

// The order of the members matters: the console needs the script, and the program needs the
// console and the station's root.
class Definitions : public ::testing::Test {
 protected:
  testing::TempStation station;
  console::ScriptBackend script;
  console::Console con{script};
  Program p{con, station.root()};
};

TEST_F(Definitions, EightFilesInOpeningOrderWithTheirLayouts) {
  // Rows are matched to files by position, so a new file needs its row at the same place in the
  // opening order.
  const Layout layouts[] = {
      {"VERSION", 1, 5, 0, {}},
      {"SYSTEM", 22, 668, 0, {}},
      {"LOGBOOK", 27, 293 + data::LOG_ADIF_SIZE, 918, {4, 4, 17, 29, 6}},  // the ADIF fields after the 26
      {"COUNTRY", 10, 69, 0, {2, 25, 2}},  // WORKED_QSOS is 4 bytes, not 2
      {"IOTA", 2, 73, 0, {6, 67}},
      {"FREQUENC", 4, 31, 0, {3, 3}},
      {"EQUIPMNT", 6, 83, 0, {1}},
      {"MYCALL", 1, 13, 0, {13}},
  };
  auto files = p.files_in_opening_order();
  for (size_t i = 0; i < files.size(); ++i) {
    const files::FileDef& def = files[i]->definition();
    const Layout& want = layouts[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(def.name, want.name);
    EXPECT_EQ(files[i]->path(), std::string("./DBDATA/") + want.name + ".DAT");
    EXPECT_EQ(def.fields.size(), want.fields);
    EXPECT_EQ(record_bytes(def), want.record_bytes);
    EXPECT_EQ(def.memo_size, want.memo);
    std::vector<int> keys;
    for (const auto& k : def.keys) keys.push_back(key_bytes(def, k));
    EXPECT_EQ(keys, want.key_bytes);
  }
}

TEST_F(Definitions, UniqueKeysAndComponentOrder) {
  const auto& log = p.LOG.definition();
  EXPECT_TRUE(log.keys[p.LOG.QSOID_KY.index()].unique);
  EXPECT_FALSE(log.keys[p.LOG.CALLSIGN_KY.index()].unique);
  // The order is checked by name because swapped components would still add up to the same key
  // size.
  EXPECT_EQ(log.fields[log.keys[p.LOG.CALLSIGN_KY.index()].components[0]].name, "CALLSIGN");
  EXPECT_EQ(log.fields[log.keys[p.LOG.CALLSIGN_KY.index()].components[1]].name, "QSO_ID");
  EXPECT_TRUE(p.COU.definition().keys[p.COU.ID_KY.index()].unique);
  EXPECT_FALSE(p.IOT.definition().keys[p.IOT.ID_KY.index()].unique);
  EXPECT_TRUE(p.FRQ.definition().keys[p.FRQ.FREQUENCY_KY.index()].unique);
  EXPECT_TRUE(p.EQU.definition().keys[p.EQU.ID_KY.index()].unique);
  EXPECT_TRUE(p.MYC.definition().keys[p.MYC.CALLSIGN_KY.index()].unique);
}

TEST_F(Definitions, BuffersStartBlankAndVariablesAsAtStartUp) {
  // Text fields have a fixed width and start as blanks, never as empty strings.
  EXPECT_EQ(p.LOG.CALLSIGN, std::string(13, ' '));
  EXPECT_EQ(p.LOG.MEMO, std::string(918, ' '));
  EXPECT_EQ(p.SYS.RPT_LOG, std::string(63, ' '));
  EXPECT_EQ(p.MEM.VERSION, "1.0.1");
  EXPECT_EQ(p.MEM.MESSAGE, std::string(30, ' '));
  EXPECT_EQ(p.MEM.RPT_DEVICE, std::string(30, ' '));
  EXPECT_EQ(p.ACTION, 0);
}

TEST_F(Definitions, CreatedFilesReopenAndKeepARecord) {
  for (auto* f : p.files_in_opening_order()) {
    // Opening a missing file must report it and not create it; only create() does that, and it
    // leaves the file open for the add below.
    f->open();
    EXPECT_EQ(f->error_code(), files::NO_DATA_FILE) << f->path();
    f->create();
    EXPECT_EQ(f->error_code(), 0) << f->path() << ": " << f->error_text();
  }
  p.LOG.QSO_ID = 1;
  p.LOG.CALLSIGN = "DL1ABC";
  p.LOG.FREQUENCY = 27555;
  p.LOG.MEMO = "Nice chat";
  p.LOG.add();
  ASSERT_EQ(p.LOG.error_code(), 0) << p.LOG.error_text();
  p.LOG.close();
  p.LOG.open();
  ASSERT_EQ(p.LOG.error_code(), 0) << p.LOG.error_text();
  // Without clearing, the values just added could still be in the buffer and pass the checks even
  // if the read brought nothing.
  p.LOG.clear();
  p.LOG.read(1);
  ASSERT_EQ(p.LOG.error_code(), 0) << p.LOG.error_text();
  // Stored text comes back at full width: DL1ABC with 7 blanks after it.
  EXPECT_EQ(p.LOG.CALLSIGN, text::fit("DL1ABC", 13));
  EXPECT_EQ(p.LOG.FREQUENCY, 27555);
  EXPECT_EQ(p.LOG.MEMO, text::fit("Nice chat", 918));
}

}  // namespace
}  // namespace talvex::data
