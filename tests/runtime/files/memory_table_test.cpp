// The memory table the browse engine keeps its page in.
#include <gtest/gtest.h>

#include <string>

#include "runtime/files/memory_table.h"

namespace talvex::files {
namespace {

std::string rows(MemoryTable<std::string>& t) {
  std::string out;
  for (int i = 1; i <= t.count(); ++i) out += *t.get(i);
  return out;
}

TEST(MemoryTable, AddInsertGetRemoveFree) {
  Session session;
  MemoryTable<std::string> t(session);
  t.add("b");
  t.add("c");
  t.add("a", 1);
  t.add("d", 4);
  EXPECT_EQ(rows(t), "abcd");
  ASSERT_NE(t.get(2), nullptr);
  t.remove();
  EXPECT_EQ(rows(t), "acd");
  EXPECT_EQ(session.error_code(), 0);
  t.free();
  EXPECT_EQ(t.count(), 0);
}

// The page buffer trims itself with "get (count - N), remove": when nothing is to go, the get
// fails and the remove that follows removes nothing.
TEST(MemoryTable, APositionWithoutAnEntryLeavesNoCurrentEntry) {
  Session session;
  MemoryTable<std::string> t(session);
  t.add("a");
  t.get(1);
  EXPECT_EQ(t.get(0), nullptr);
  EXPECT_EQ(session.error_code(), RECORD_NOT_AVAILABLE);
  t.remove();
  EXPECT_EQ(session.error_code(), RECORD_NOT_AVAILABLE);
  EXPECT_EQ(t.count(), 1);
  t.add("z", 5);
  EXPECT_EQ(session.error_code(), RECORD_NOT_AVAILABLE);
  EXPECT_EQ(rows(t), "a");
}

}  // namespace
}  // namespace talvex::files
