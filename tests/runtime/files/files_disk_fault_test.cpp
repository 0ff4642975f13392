// Faults from the disk: every write (and sync, and truncation) an operation makes is failed in
// turn through the fault VFS, once or from then on, and after each the operation must have
// reported the right error without throwing, and the file must be whole: integrity check ok,
// exactly the records of before the operation (or of after it, when it reported success), every
// key order intact, and the same open file still taking durable writes.
#include "tests/runtime/files/logbook_operations.h"
#include "tests/support/fault_vfs.h"

namespace talvex::files::testing {
namespace {

struct Fault {
  const char* name;
  FaultCall call;
  int rc;
  bool persistent;
  int code;  // what the operation must report
  const char* text;
};

const Fault FAULTS[] = {
    {"write, disk full", FaultCall::WRITE, SQLITE_FULL, false, DISK_FULL, "DISK FULL"},
    {"write, disk stays full", FaultCall::WRITE, SQLITE_FULL, true, DISK_FULL, "DISK FULL"},
    {"write, I/O error", FaultCall::WRITE, SQLITE_IOERR_WRITE, false, FILE_ERROR, "FILE ERROR: DISK I/O ERROR"},
    {"write, device gone", FaultCall::WRITE, SQLITE_IOERR_WRITE, true, FILE_ERROR, "FILE ERROR: DISK I/O ERROR"},
    {"sync, I/O error", FaultCall::SYNC, SQLITE_IOERR_FSYNC, false, FILE_ERROR, "FILE ERROR: DISK I/O ERROR"},
    {"truncate, I/O error", FaultCall::TRUNCATE, SQLITE_IOERR_TRUNCATE, false, FILE_ERROR,
     "FILE ERROR: DISK I/O ERROR"},
};

class DiskFaults : public SeededLogbook {
 protected:
  FaultVfs vfs;  // after the station, before any file: connections close before it goes
};

TEST_P(DiskFaults, EachFailedWriteIsReportedAndDamagesNothing) {
  const Operation& op = GetParam();
  // Before and after the operation without a fault: the orders as the open file reads them,
  // the file as it is stored, and how many calls of each kind the operation makes.
  Orders before_orders, after_orders;
  Stored before, after;
  int calls[3] = {};
  {
    data::DataFiles files(station.root());
    start(files.LOG);
    before_orders = orders(files.LOG);
    before = look(files.LOG);
  }
  {
    data::DataFiles files(station.root());
    auto& log = files.LOG;
    start(log);
    vfs.reset();
    op.run(log);
    ASSERT_EQ(log.error_code(), 0) << log.error_text();
    for (FaultCall c : {FaultCall::WRITE, FaultCall::SYNC, FaultCall::TRUNCATE}) calls[static_cast<int>(c)] = vfs.calls(c);
    if (op.closes) log.open();
    after_orders = orders(log);
    after = look(log);
  }
  ASSERT_EQ(before.integrity, "ok");
  ASSERT_EQ(after.integrity, "ok");
  ASSERT_GT(calls[static_cast<int>(FaultCall::WRITE)], 0) << "the fault VFS sees no write";

  for (const Fault& fault : FAULTS) {
    for (int nth = 1; nth <= calls[static_cast<int>(fault.call)]; ++nth) {
      SCOPED_TRACE(std::string(op.name) + ", " + fault.name + ", call " + std::to_string(nth));
      data::DataFiles files(station.root());
      auto& log = files.LOG;
      start(log);
      vfs.arm(fault.call, nth, fault.rc, fault.persistent);
      EXPECT_NO_THROW(op.run(log));
      Outcome out{log.error_code(), log.error_text()};
      bool fired = vfs.fired();
      vfs.disarm();
      EXPECT_TRUE(fired) << "the operation made fewer calls than without the fault";
      if (out.code != 0) {
        EXPECT_EQ(out.code, fault.code) << out.text;
        EXPECT_EQ(out.text, fault.text);
      }
      bool done = out.code == 0;

      // The same open file reads the expected records along every order and takes a write
      // that is still there after closing: no transaction was left open, no lock held.
      if (op.closes) {
        log.open();
        ASSERT_EQ(log.error_code(), 0) << log.error_text();
      }
      ASSERT_TRUE(log.is_open());
      EXPECT_EQ(orders(log), done ? after_orders : before_orders);
      set_qso(log, FIRST_MARKER, "MARKER", 20240101, 1, "after the fault");
      log.add();
      EXPECT_EQ(log.error_code(), 0) << log.error_text();
      Stored expected = done ? after : before;
      expected.markers = "1";
      EXPECT_EQ(look(log), expected);
      log.open();
      EXPECT_EQ(log.error_code(), 0) << log.error_text();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, DiskFaults, ::testing::ValuesIn(OPERATIONS), operation_name);

}  // namespace
}  // namespace talvex::files::testing
