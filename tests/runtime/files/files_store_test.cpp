// What the layer stores and how writes behave: the stored form, duplicates, memo, clear, pack.
#include "runtime/text/cp437.h"
#include "tests/runtime/files/each_store.h"

namespace talvex::files::testing {
namespace {

using text::fit;

// What every store keeps alike.
class Store : public EachStore<FilesTest> {};
TALVEX_ON_EACH_STORE(Store);

// What the SQLite databases hold, as an outside reader sees and writes them.
class StoredForm : public FilesTest {};

TEST_F(StoredForm, StoredFormIsReadableWithPlainSql) {
  auto& log = files.LOG;
  log.clear();
  log.QSO_ID = 7;
  log.CALLSIGN = "DLÄABC";
  log.FREQUENCY = 27555;
  log.COU_ID = -3;
  log.EQU_ID = 200;
  log.MEMO = "Line one";
  log.add();
  ASSERT_EQ(log.error_code(), 0);
  log.close();
  RawDb raw(station.file("LOGBOOK"));
  EXPECT_EQ(raw.value("SELECT CALLSIGN || '|' FROM LOGBOOK"), "DL\xC3\x84" "ABC|");  // UTF-8, clipped
  EXPECT_EQ(raw.value("SELECT typeof(FREQUENCY) || FREQUENCY FROM LOGBOOK"), "integer27555");
  EXPECT_EQ(raw.value("SELECT COU_ID || ' ' || EQU_ID || ' ' || RECNO FROM LOGBOOK"), "-3 200 1");
  EXPECT_EQ(raw.value("SELECT MEMO || '|' FROM LOGBOOK"), "Line one|");
}

TEST_F(StoredForm, ReadGivesFixedLengthFieldsCountedInCharacters) {
  auto& log = files.LOG;
  log.close();
  {
    RawDb raw(station.file("LOGBOOK"));
    // Values written from outside: longer than the field, beyond code page 437, invalid UTF-8.
    ASSERT_EQ(raw.exec("INSERT INTO LOGBOOK (QSO_ID, CALLSIGN, MODE, OPERATOR) VALUES "
                       "(1, 'ABCDEFGHIJKLMNOP', 'F€', CAST(X'4AC3B8FF' AS TEXT))"), "");
    ASSERT_EQ(raw.exec("INSERT INTO LOGBOOK (QSO_ID, CALLSIGN) VALUES (2, 'ØØØØØØØØØØØØØØØ')"), "");
  }
  log.open();
  log.read(1);
  ASSERT_EQ(log.error_code(), 0);
  EXPECT_EQ(log.CALLSIGN, "ABCDEFGHIJKLM");
  EXPECT_EQ(log.MODE, "F€ ");
  EXPECT_EQ(log.OPERATOR, fit("Jø?", 25));
  log.read(2);
  EXPECT_EQ(log.CALLSIGN, "ØØØØØØØØØØØØØ");  // 13 characters, 26 bytes
  EXPECT_EQ(log.MEMO, std::string(918, ' '));
}

TEST_P(Store, MemoTravelsWithItsRecordWhole) {
  std::string memo;
  for (int i = 0; i < 918; ++i) memo += static_cast<char>('A' + i % 26);
  add_qso(1, "A", 0, memo);
  add_qso(2, "B", 0, "");
  auto& log = files.LOG;
  log.read(1);
  EXPECT_EQ(log.MEMO, memo);
  log.read(2);
  EXPECT_EQ(log.MEMO, std::string(918, ' '));
  log.MEMO = "changed";
  log.put();
  log.read(1);
  log.read(2);
  EXPECT_EQ(log.MEMO, fit("changed", 918));
}

TEST_P(Store, UniqueKeyRefusesADuplicateAndChangesNothing) {
  add_qso(1, "FIRST");
  add_qso(2, "SECOND");
  auto& log = files.LOG;
  log.clear();
  log.QSO_ID = 1;
  EXPECT_TRUE(log.duplicate(log.QSOID_KY));
  EXPECT_FALSE(log.duplicate(log.CALLSIGN_KY));  // allows duplicates
  log.CALLSIGN = "THIRD";
  log.add();
  EXPECT_EQ(log.error_code(), DUPLICATE_KEY);
  EXPECT_EQ(log.error_text(), "CREATES DUPLICATE KEY");
  EXPECT_EQ(log.count(), 2);

  // A change that would repeat QSO 1 is refused too; record 2 stays as it was.
  log.read(2);
  EXPECT_FALSE(log.duplicate(log.QSOID_KY));  // its own entry is no repeat
  log.QSO_ID = 1;
  EXPECT_TRUE(log.duplicate(log.QSOID_KY));
  log.CALLSIGN = "CHANGED";
  log.put();
  EXPECT_EQ(log.error_code(), DUPLICATE_KEY);
  log.read(2);
  EXPECT_EQ(log.QSO_ID, 2);
  EXPECT_EQ(log.CALLSIGN, fit("SECOND", 13));
  // Letter case does not make a different entry of a unique string key.
  auto& myc = files.MYC;
  myc.CALLSIGN = "LA1K";
  myc.add();
  myc.CALLSIGN = "la1k";
  myc.add();
  EXPECT_EQ(myc.error_code(), DUPLICATE_KEY);
}

TEST_P(Store, WritesNeedACurrentRecord) {
  auto& log = files.LOG;
  log.read(0);
  log.put();
  EXPECT_EQ(log.error_code(), RECORD_NOT_AVAILABLE);
  log.remove();
  EXPECT_EQ(log.error_code(), RECORD_NOT_AVAILABLE);
}

TEST_P(Store, ClearFillsBlankHighOrLow) {
  auto& c = files.COU;
  c.clear(HIGH_VALUES);
  EXPECT_EQ(c.ID, INT16_MAX);
  EXPECT_EQ(c.CONFIRMED_QSOS, INT32_MAX);
  EXPECT_EQ(c.WORKED, 255);
  std::string highest;
  text::append_utf8(highest, HIGHEST_KEY_CHAR);
  std::string high_country;
  for (int i = 0; i < 25; ++i) high_country += highest;
  EXPECT_EQ(c.COUNTRY, high_country);
  c.clear(LOW_VALUES);
  EXPECT_EQ(c.ID, INT16_MIN);
  EXPECT_EQ(c.WORKED, 0);
  EXPECT_EQ(c.COUNTRY, std::string(25, '\0'));
  files.FRQ.clear(HIGH_VALUES);
  EXPECT_EQ(files.FRQ.FREQUENCY, 99999);
  c.clear();
  EXPECT_EQ(c.ID, 0);
  EXPECT_EQ(c.COUNTRY, std::string(25, ' '));
}

// The numbering of the browse tables: high values, position, previous gives the highest.
TEST_P(Store, HighestNumberThroughTheKey) {
  auto& log = files.LOG;
  log.clear(HIGH_VALUES);
  log.set_position_from_buffer(log.QSOID_KY);
  log.previous();
  EXPECT_EQ(log.error_code(), RECORD_NOT_AVAILABLE);  // empty: the first number is 1
  add_qso(5, "A");
  add_qso(3, "B");
  log.clear(HIGH_VALUES);
  log.set_position_from_buffer(log.QSOID_KY);
  log.previous();
  EXPECT_EQ(log.QSO_ID, 5);
}

TEST_P(Store, PackKeepsLiveRecordsMemosAndKeyOrderAndRemovesGaps) {
  for (int i = 1; i <= 8; ++i) add_qso(i, "CALL" + std::to_string(9 - i), 100 + i % 3, "memo " + std::to_string(i));
  auto& log = files.LOG;
  for (int32_t gone : {1, 4, 8}) {
    log.read(gone);
    log.remove();
  }
  auto key_walk = [&](const Key& key) {
    std::vector<int32_t> ids;
    log.set_position(key);
    for (log.next(); log.error_code() == 0; log.next()) ids.push_back(log.QSO_ID);
    return ids;
  };
  const Key* keys[] = {&log.QSOID_KY, &log.DATE_KY, &log.CALLSIGN_KY, &log.OPERATOR_KY, &log.COUID_KY};
  std::vector<std::vector<int32_t>> before;
  for (const Key* k : keys) before.push_back(key_walk(*k));

  log.pack();
  ASSERT_EQ(log.error_code(), 0) << log.error_text();
  EXPECT_EQ(log.count(), 5);
  for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(key_walk(*keys[i]), before[i]) << "key " << i;
  // Records 1..5 in the old record order, each with its memo.
  const int32_t live[] = {2, 3, 5, 6, 7};
  for (int32_t n = 1; n <= 5; ++n) {
    log.read(n);
    ASSERT_EQ(log.error_code(), 0);
    EXPECT_EQ(log.QSO_ID, live[n - 1]);
    EXPECT_EQ(log.MEMO, fit("memo " + std::to_string(live[n - 1]), 918));
  }
  log.read(6);
  EXPECT_EQ(log.error_code(), RECORD_NOT_FOUND);
  log.close();
  log.open();
  EXPECT_EQ(log.error_code(), 0) << log.error_text();
}

// The pack gives the pages of deleted records back to the file system when they are a large
// part of the file, and otherwise leaves them free for later writes; the file never grows.
TEST_F(StoredForm, PackShrinksTheFileOnlyWhenMuchOfItWasDeleted) {
  struct Case {
    int deleted_every;  // every n-th record deleted
    bool shrinks;
  };
  for (const Case c : {Case{20, false}, Case{2, true}}) {
    SCOPED_TRACE(c.deleted_every);
    auto& log = files.LOG;
    log.begin();
    for (int i = 1; i <= 400; ++i) add_qso(1000 * c.deleted_every + i, "CALL" + std::to_string(i), 100, std::string(600, 'm'));
    int seen = 0;
    log.set_position(log.QSOID_KY);
    for (log.next(); log.error_code() == 0; log.next())
      if (seen++ % c.deleted_every == 0) log.remove();
    log.commit();
    ASSERT_EQ(log.error_code(), 0) << log.error_text();
    log.close();
    auto size = std::filesystem::file_size(station.file("LOGBOOK"));
    log.open();
    log.pack();
    ASSERT_EQ(log.error_code(), 0) << log.error_text();
    log.close();
    auto after = std::filesystem::file_size(station.file("LOGBOOK"));
    EXPECT_LE(after, size);
    EXPECT_EQ(after < size * 3 / 4, c.shrinks) << size << " bytes before, " << after << " after";
    log.open();
    log.begin();
    log.set_position(log.QSOID_KY);
    for (log.next(); log.error_code() == 0; log.next()) log.remove();
    log.commit();
  }
}

// A walk of chosen fields fills only those (and keeps the order of its key); a read by number
// still fills the whole record, and read_fields({}) makes walks read whole records again.
TEST_P(Store, AWalkOfChosenFieldsFillsOnlyThose) {
  add_qso(3, "CCC", 300, "memo 3");
  add_qso(1, "AAA", 100, "memo 1");
  add_qso(2, "BBB", 200, "memo 2");
  auto& log = files.LOG;
  log.read_fields({&log.DATE});
  log.clear();
  log.CALLSIGN = fit("untouched", 13);
  std::vector<int32_t> dates;
  log.set_position(log.QSOID_KY);
  for (log.next(); log.error_code() == 0; log.next()) dates.push_back(log.DATE);
  EXPECT_EQ(dates, (std::vector<int32_t>{100, 200, 300}));
  EXPECT_EQ(log.CALLSIGN, fit("untouched", 13));
  EXPECT_EQ(log.MEMO, fit("", 918));
  log.read(1);
  EXPECT_EQ(log.CALLSIGN, fit("CCC", 13));
  EXPECT_EQ(log.MEMO, fit("memo 3", 918));
  log.read_fields({});
  log.set_position(log.CALLSIGN_KY);
  log.next();
  EXPECT_EQ(log.QSO_ID, 1);
  EXPECT_EQ(log.MEMO, fit("memo 1", 918));
}

TEST_P(Store, ABatchIsWrittenAtCommitOrNotAtAll) {
  auto& log = files.LOG;
  log.begin();
  add_qso(1, "A");
  add_qso(2, "B");
  log.rollback();
  EXPECT_EQ(log.count(), 0);
  log.begin();
  add_qso(1, "A");
  log.begin();  // nested: only the outer commit writes
  add_qso(2, "B");
  log.commit();
  log.commit();
  ASSERT_EQ(log.error_code(), 0);
  log.close();
  log.open();
  EXPECT_EQ(log.count(), 2);
}

// A write a unique key refuses inside a batch fails alone: the batch goes on and commits the rest.
TEST_P(Store, ARefusedWriteLeavesItsBatchGoing) {
  auto& log = files.LOG;
  add_qso(1, "A");
  log.begin();
  add_qso(2, "B");
  log.clear();
  log.QSO_ID = 1;
  log.add();
  EXPECT_EQ(log.error_code(), DUPLICATE_KEY);
  log.read(2);
  log.QSO_ID = 1;
  log.put();
  EXPECT_EQ(log.error_code(), DUPLICATE_KEY);
  add_qso(3, "C");
  log.commit();
  ASSERT_EQ(log.error_code(), 0) << log.error_text();
  log.close();
  log.open();
  EXPECT_EQ(log.count(), 3);
  log.clear();
  log.QSO_ID = 1;
  log.read(log.QSOID_KY);  // QSO 1 is still the first record's
  EXPECT_EQ(log.CALLSIGN, fit("A", 13));
}

}  // namespace
}  // namespace talvex::files::testing
