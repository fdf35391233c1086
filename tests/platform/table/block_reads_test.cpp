// Block reads of a shared table: a walk that only reads takes its records a block at a time; it
// sees every record as a plain walk does, and after a lock or a write through its own handle,
// for a record it holds locked and once the walk is over it reads fresh what another handle wrote.
#include <string>
#include <vector>

#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

class BlockReadsTest : public TableTest {
 protected:
  // Wide records: one block holds a few hundred, so the table spans several blocks.
  static constexpr int kRecords = 700;

  void SetUp() override {
    TableTest::SetUp();
    createTable(path("walk.dbf"), {{"N", 'N', 6, 0}, {"T", 'C', 250, 0}});
    WorkArea& a = open("walk.dbf", true, std::nullopt, "FILL");
    for (int i = 1; i <= kRecords; ++i) add(a, {Value(i), Value("r" + std::to_string(i))});
    workAreas().close(a.number());
  }

  static std::string text(WorkArea& a) { return rtrim(a.fieldGet(2).stringOr("")); }
};

TEST_F(BlockReadsTest, AWalkEitherWaySeesEveryRecord) {
  for (const bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "forward" : "backward");
    WorkArea& a = open("walk.dbf", true, std::nullopt, "W");
    std::vector<int> seen;
    {
      BlockReads blocks(a.file(), forward);
      if (forward) a.goTop();
      else a.goBottom();
      for (; !a.eof() && !a.bof(); a.skip(forward ? 1 : -1)) {
        ASSERT_EQ(text(a), "r" + std::to_string(static_cast<int>(a.fieldGet(1).numberOr(0))));
        seen.push_back(static_cast<int>(a.recNo()));
        if (!forward && a.recNo() == 1) break;
      }
    }
    ASSERT_EQ(seen.size(), static_cast<size_t>(kRecords));
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], forward ? static_cast<int>(i) + 1 : kRecords - static_cast<int>(i));
    workAreas().close(a.number());
  }
}

TEST_F(BlockReadsTest, WhatAnotherHandleWroteIsReadFreshAfterALockOrAWrite) {
  // What the walking handle does between reading a block and reading record 12 of it again.
  struct Case {
    const char* name;
    void (*between)(WorkArea& walker);
  };
  const Case cases[] = {
      {"its own lock of the record", [](WorkArea& w) { ASSERT_TRUE(w.dbrlock(12)); }},
      {"its own write of another record",
       [](WorkArea& w) {
         ASSERT_TRUE(w.dbrlock(30));
         w.goTo(30);
         w.fieldPut(2, Value("own"));
         w.unlockAll();
       }},
      {"its own header lock", [](WorkArea& w) {
         ASSERT_TRUE(w.lockHeader());
         w.unlockHeader();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkArea& walker = open("walk.dbf", true, std::nullopt, "W");
    WorkArea& other = open("walk.dbf", true, std::nullopt, "O");
    {
      BlockReads blocks(walker.file(), true);
      walker.goTo(10);  // the block from record 10 on, 12 in it
      ASSERT_EQ(text(walker), "r10");
      ASSERT_TRUE(other.dbrlock(12));
      other.goTo(12);
      other.fieldPut(2, Value(std::string("new ") + c.name));
      other.unlockAll();
      c.between(walker);
      walker.goTo(12);
      EXPECT_EQ(text(walker), std::string("new ") + c.name);
      walker.unlockAll();
    }
    workAreas().close(other.number());
    workAreas().close(walker.number());
  }
}

TEST_F(BlockReadsTest, ARecordHeldLockedAndTheWalkOverReadFresh) {
  WorkArea& walker = open("walk.dbf", true, std::nullopt, "W");
  WorkArea& other = open("walk.dbf", true, std::nullopt, "O");
  ASSERT_TRUE(walker.dbrlock(5));
  {
    BlockReads blocks(walker.file(), false);
    walker.goTo(8);  // the block up to record 8, 5 and 6 in it
    ASSERT_EQ(text(walker), "r8");
    // Record 5 is the walker's: the other handle writes it as a program that ignores locks would.
    std::vector<uint8_t> rec(static_cast<size_t>(other.file().recordLen()));
    other.file().readRecord(5, rec.data());
    other.file().putField(rec.data(), 1, Value("changed 5"));
    other.file().writeRecord(5, rec.data());
    ASSERT_TRUE(other.dbrlock(6));
    other.goTo(6);
    other.fieldPut(2, Value("changed 6"));
    other.unlockAll();
    walker.goTo(5);
    EXPECT_EQ(text(walker), "changed 5");
  }
  walker.goTo(6);
  EXPECT_EQ(text(walker), "changed 6");
  walker.unlockAll();
  workAreas().close(other.number());
  workAreas().close(walker.number());
}

// Look-ups in no order in a small table: the whole table is read at the first read, so a record
// far from the first one shows what it held then; the walker's own lock reads fresh again, and a
// record appended after the read is read, not missed.
TEST_F(BlockReadsTest, AWholeTableReadServesLookUpsInAnyOrderAsTheTableStoodAtTheFirst) {
  WorkArea& walker = open("walk.dbf", true, std::nullopt, "W");
  WorkArea& other = open("walk.dbf", true, std::nullopt, "O");
  auto write = [&](uint32_t recno, const std::string& t) {
    ASSERT_TRUE(other.dbrlock(recno));
    other.goTo(recno);
    other.fieldPut(2, Value(t));
    other.unlockAll();
  };
  {
    BlockReads blocks(walker.file(), BlockReads::Whole{});
    walker.goTo(kRecords);  // the first read: the whole table
    ASSERT_EQ(text(walker), "r" + std::to_string(kRecords));
    write(3, "changed 3");
    write(kRecords - 1, "changed " + std::to_string(kRecords - 1));
    for (const uint32_t r : {3u, 350u, 1u, static_cast<uint32_t>(kRecords - 1), 2u}) {
      SCOPED_TRACE(r);
      walker.goTo(r);
      EXPECT_EQ(text(walker), "r" + std::to_string(r));
    }
    ASSERT_TRUE(walker.lockHeader());
    walker.unlockHeader();
    walker.goTo(3);
    EXPECT_EQ(text(walker), "changed 3");
    add(other, {Value(kRecords + 1), Value("appended")});
    walker.goTo(kRecords + 1);
    EXPECT_EQ(text(walker), "appended");
  }
  walker.goTo(kRecords - 1);
  EXPECT_EQ(text(walker), "changed " + std::to_string(kRecords - 1));
  workAreas().close(other.number());
  workAreas().close(walker.number());
}

}  // namespace
