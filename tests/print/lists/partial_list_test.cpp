#include "print/lists/partial_list.h"

#include "platform/rt/strings.h"
#include "print/report/slist_fixture.h"

namespace vab::test {
namespace {

Value num(double d) { return Value::number(d); }
Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }
const Value kWin = arr({num(4), num(4), num(20), num(60)});

class PartialListTest : public SlistTest {
 protected:
  int makeTable(const std::string& name, const std::vector<table::FieldDef>& fields,
                const std::vector<std::vector<Value>>& rows) {
    const int area = openNewTable(work_, name, fields);
    table::WorkArea& w = *table::workAreas().area(area);
    for (const auto& r : rows) {
      w.append();
      for (size_t i = 0; i < r.size(); ++i) w.fieldPut(static_cast<int>(i + 1), r[i]);
    }
    w.commit();
    w.goTop();
    return area;
  }
  void index(int area, const std::string& file, const std::string& key) {
    table::WorkArea::IndexCreate ic;
    ic.bagPath = (work_ / file).string();
    ic.keyText = key;
    table::AreaScope in(area);
    table::workAreas().area(area)->createIndex(ic);
  }
  // The query's work table of SRC: source record number and the key, in key order.
  int makeQueryWork(int src, const std::string& key) {
    std::vector<std::vector<Value>> rows;
    table::WorkArea& s = *table::workAreas().area(src);
    for (uint32_t r = 1; r <= s.lastRec(); ++r) {
      s.goTo(r);
      rows.push_back({num(r), s.fieldGet(1)});
    }
    const int wk = makeTable("WDQ1", {{"RECNO", 'N', 7, 0}, {"W1", 'C', 6, 0}}, rows);
    index(wk, "WIQ1.NTX", key);
    index(wk, "W1Q1.NTX", "RECNO");
    table::workAreas().area(wk)->setOrder(1);
    return wk;
  }
  // The subtotal table: one row per key, then the total row.
  int makeSubtotals(const std::vector<Value>& keys, char type = 'C', int width = 6) {
    std::vector<std::vector<Value>> rows;
    for (const Value& k : keys) rows.push_back({k, num(1)});
    rows.push_back({type == 'C' ? Value(rt::chr(255) + "Össz:") : Value(), num(9)});
    return makeTable("WS101112", {{"W1", type, type == 'D' ? 8 : width, 0}, {"W2", 'N', 6, 0}}, rows);
  }
  Value call(int nWork, int nTemp, const Value& cim) {
    RESZBROWS(desc, num(nWork), arr({num(1), num(3)}), arr({num(3)}), arr({}), Value(), cim, num(nTemp), kWin, Value());
    return {};
  }
};

TEST_F(PartialListTest, ThroughTheWorkTableOnlyTheGroupsRecordsAndEverythingPutBack) {
  for (const std::string key : {"HUpper(W1)", "W1"}) {
    SCOPED_TRACE(key);
    table::workAreas().closeAll();
    for (auto& e : fs::directory_iterator(work_)) fs::remove(e.path());
    fs::remove(data_ / "SRC.DBF");
    shown = Shown();
    const int src = makeSource(30, 10, false);
    const int wk = makeQueryWork(src, key);
    table::WorkArea& w = *table::workAreas().area(wk);
    w.goTo(7);
    const int ws = makeSubtotals({Value("K01"), Value("K02")});
    table::workAreas().area(ws)->goTo(2);
    std::vector<double> seen;
    std::vector<std::string> filesDuring;
    std::string titleDuring;
    inBrowse = [&] {
      filesDuring = filesIn(work_);
      titleDuring = shown.title.asArray()->at(1).stringOr("");
      table::AreaScope in(wk);
      for (w.goTop(); !w.eof(); w.skip(1)) seen.push_back(w.fieldGet(1).numberOr(0));
    };
    const Value cim = arr({Value("Lista"), Value("Kilép:Esc")});
    call(wk, ws, cim);
    ASSERT_EQ(shown.calls, 1);
    EXPECT_EQ(shown.dbWork.numberOr(0), wk);
    // The records of K02: source records 21 to 30.
    ASSERT_EQ(seen.size(), 10u);
    EXPECT_EQ(seen.front(), 21);
    EXPECT_EQ(seen.back(), 30);
    EXPECT_EQ(titleDuring, "Lista részlista" + rt::chr(255) + "K02");
    EXPECT_EQ(shown.descTitle.stringOr(""), "Forrás részlista" + rt::chr(255) + "K02");
    EXPECT_NE(std::find(filesDuring.begin(), filesDuring.end(), "WXQ1.NTX"), filesDuring.end());
    // Afterwards: titles, the work table's indexes, order and record, the subtotal row.
    EXPECT_EQ(cim.asArray()->at(1).stringOr(""), "Lista");
    EXPECT_EQ(TableDesc(desc).title(), "Forrás");
    EXPECT_EQ(w.orderCount(), 2);
    EXPECT_EQ(w.orderKey(1), key);
    EXPECT_EQ(w.orderKey(2), "RECNO");
    EXPECT_EQ(w.order(), 1);
    EXPECT_EQ(w.recNo(), 7u);
    EXPECT_EQ(table::workAreas().current(), ws);
    EXPECT_EQ(table::workAreas().area(ws)->recNo(), 2u);
    EXPECT_FALSE(fs::exists(work_ / "WXQ1.NTX"));
  }
}

TEST_F(PartialListTest, TheTotalRowAndAValueOfTheWrongTypeOpenNothing) {
  const int src = makeSource(30, 10, false);
  const int wk = makeQueryWork(src, "W1");
  const int ws = makeSubtotals({Value("K01"), Value("K02")});
  table::workAreas().area(ws)->goTo(3);
  call(wk, ws, Value());
  EXPECT_EQ(shown.calls, 0);
  // The screen list's own count of rows decides when it has one.
  rt::PrivateScope scope;
  scope.declare("nSLastRec", num(2));
  table::workAreas().area(ws)->goTo(2);
  call(wk, ws, Value());
  EXPECT_EQ(shown.calls, 0);
  table::workAreas().area(ws)->goTo(1);
  call(wk, ws, Value());
  EXPECT_EQ(shown.calls, 1);

  const int wn = makeTable("WSNUM", {{"W1", 'N', 5, 0}}, {{num(1)}, {num(2)}, {num(3)}});
  table::workAreas().area(wn)->goTo(1);
  call(wk, wn, Value());
  EXPECT_EQ(shown.calls, 1);
  EXPECT_FALSE(fs::exists(work_ / "WXQ1.NTX"));
}

TEST_F(PartialListTest, OnTheListedTableBetweenTheKeyBounds) {
  const int src = makeSource(30, 10, true);
  const int ws = makeSubtotals({Value("K00"), Value("K01"), Value("K02")});
  table::workAreas().area(ws)->goTo(2);
  std::vector<double> seen;
  inBrowse = [&] {
    table::WorkArea& s = *table::workAreas().area(src);
    ASSERT_TRUE(shown.bTop.isBlock() && shown.bBottom.isBlock());
    EXPECT_FALSE(shown.bTop.asBlock()->call({}).logicalOr(true));
    for (; !shown.bBottom.asBlock()->call({}).logicalOr(true); s.skip(1)) seen.push_back(s.fieldGet(3).numberOr(0) / 1.25);
  };
  call(src, ws, Value());
  ASSERT_EQ(shown.calls, 1);
  EXPECT_TRUE(shown.dbWork.isNil());
  ASSERT_EQ(seen.size(), 10u);
  EXPECT_EQ(seen.front(), 11);
  EXPECT_EQ(seen.back(), 20);
  // The listed table stays on the group's first record, where the seek left it.
  EXPECT_EQ(table::workAreas().area(src)->recNo(), 11u);
}

TEST_F(PartialListTest, ADateKeyHeldAsTextIsSoughtAsADate) {
  const int src = makeSource(30, 10, false);
  std::vector<std::vector<Value>> rows;
  table::WorkArea& s = *table::workAreas().area(src);
  for (uint32_t r = 1; r <= 30; ++r) {
    s.goTo(r);
    rows.push_back({num(r), s.fieldGet(4)});
  }
  const int wk = makeTable("WDD", {{"RECNO", 'N', 7, 0}, {"W1", 'D', 8, 0}}, rows);
  index(wk, "WID.NTX", "W1");
  const int ws = makeSubtotals({Value("2026.01.02"), Value("2026.01.03")}, 'C', 10);
  table::workAreas().area(ws)->goTo(1);
  std::vector<double> seen;
  inBrowse = [&] {
    table::WorkArea& w = *table::workAreas().area(wk);
    table::AreaScope in(wk);
    for (w.goTop(); !w.eof(); w.skip(1)) seen.push_back(w.fieldGet(1).numberOr(0));
  };
  call(wk, ws, Value());
  ASSERT_EQ(shown.calls, 1);
  ASSERT_EQ(seen.size(), 10u);
  EXPECT_EQ(seen.front(), 11);
  EXPECT_FALSE(fs::exists(work_ / "WXD.NTX"));
}

TEST_F(PartialListTest, AProgressBarFromTwoHundredWorkRecords) {
  for (int n : {199, 200}) {
    SCOPED_TRACE(n);
    table::workAreas().closeAll();
    for (auto& e : fs::directory_iterator(work_)) fs::remove(e.path());
    fs::remove(data_ / "SRC.DBF");
    progress.clear();
    const int src = makeSource(n, 50, false);
    const int wk = makeQueryWork(src, "W1");
    const int ws = makeSubtotals({Value("K00"), Value("K01")});
    table::workAreas().area(ws)->goTo(1);
    call(wk, ws, Value());
    const std::vector<std::string> want = n >= 200 ? std::vector<std::string>{"E:Ideiglenes", "U"} : std::vector<std::string>();
    EXPECT_EQ(progress, want);
  }
}

TEST_F(PartialListTest, TheConditionHoldsTheValueItselfWhateverItsText) {
  // A value with both quote kinds and a call in it is compared, never run.
  const std::string hostile = "a'\") .OR. FERASE('x') .OR. (\"";
  const Value blk = ORDCONDBLK(1, Value(hostile));
  const int t = makeTable("Q", {{"C", 'C', 40, 0}}, {{Value(hostile)}, {Value("b")}});
  table::WorkArea& w = *table::workAreas().area(t);
  w.goTo(1);
  EXPECT_TRUE(blk.asBlock()->call({}).logicalOr(false));
  w.goTo(2);
  EXPECT_FALSE(blk.asBlock()->call({}).logicalOr(true));
}

}  // namespace
}  // namespace vab::test
