// The closing register: which closing may be deleted and what a deletion leaves, the right it
// needs, the closed-period check, and the browse's rows, scope, colours and keys.
#include <gtest/gtest.h>

#include "app/menu/dispatch.h"
#include "finance/cash_closing/closing.h"
#include "finance/cash_closing/cclose_fixture.h"
#include "platform/rt/task.h"
#include "util/workarea_save.h"

namespace vab::finance::closing::cclose_test {

namespace {

class CcloseRegister : public CcloseTest {
 protected:
  void SetUp() override {
    CcloseTest::SetUp();
    dispatch_detail::reset();
    recordMenuRight("PENZZAR()", Value(1));
    rt::publics::set("nIllKulcs", Value(5));
    rt::registerFunction("NAPDELL", [this](rt::Args a) {
      napdell_.push_back(a[1]);
      return Value(periodOpen_);
    });
    rt::registerFunction("LVOGAP", [this](rt::Args) { return Value(lvogap_); });
    yesTo("Valóban törölni kívánja  ?");
    desks({{1, ""}, {2, "EUR"}, {3, ""}});
    // Desk 1: records 1 and 3; desk 2: record 2 (entered between them).
    closings({{date(2024, 5, 1), date(2024, 5, 10), 0, 100, 40, 60, 1, ""},
              {date(2024, 5, 1), date(2024, 5, 15), 0, 9, 1, 8, 2, "EUR"},
              {date(2024, 5, 11), date(2024, 5, 20), 60, 50, 5, 105, 1, ""}});
  }
  void TearDown() override {
    dispatch_detail::reset();
    CcloseTest::TearDown();
  }
  // PN_TOROL on `record` as the browse calls it: the register current on that record.
  void deleteAt(uint32_t record) {
    table::workAreas().closeAll();
    ASSERT_TRUE(DBSELECT(rt::publics::get("pnaplo"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(record);
    PN_TOROL(rt::publics::get("pnaplo"));
    // The browse's record is current again.
    EXPECT_EQ(table::workAreas().currentArea()->recNo(), record);
    table::workAreas().closeAll();
  }
  bool zeroed(const CcloseClosing& c) {
    return c.deleted && c.opening == 0 && c.receipts == 0 && c.expenses == 0 && c.balance == 0;
  }

  std::vector<Value> napdell_;
  bool periodOpen_ = true;
  bool lvogap_ = false;
};

}  // namespace

TEST_F(CcloseRegister, OnlyTheLastClosingOfADeskGoesAndKeepsItsBounds) {
  struct Step {
    uint32_t record;
    bool deleted;  // the record is deleted afterwards
  } steps[] = {
      {1, false},  // desk 1's second-to-last
      {3, true},   // desk 1's last, though desk 2's came before it
      {3, false},  // already deleted
      {1, true},   // now desk 1's last
      {2, true},   // desk 2's
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.record);
    const std::vector<CcloseClosing> before = stored();
    clearRun();
    deleteAt(s.record);
    const std::vector<CcloseClosing> after = stored();
    ASSERT_EQ(after.size(), 3u);
    const CcloseClosing& b = before[s.record - 1];
    const CcloseClosing& a = after[s.record - 1];
    if (s.deleted) {
      EXPECT_TRUE(!b.deleted && zeroed(a));
      EXPECT_TRUE(rt::valuesEqual(a.from, b.from, true) && rt::valuesEqual(a.to, b.to, true));
      EXPECT_EQ(a.desk, b.desk);
      EXPECT_EQ(a.currency, b.currency);
      EXPECT_EQ(questions_, (std::vector<std::string>{"Valóban törölni kívánja  ?"}));
    } else {
      EXPECT_TRUE(said("Csak az utolsó zárás törölhető !"));
      EXPECT_TRUE(questions_.empty());
    }
    // Every other record as it was.
    for (size_t i = 0; i < 3; ++i)
      if (i != s.record - 1) {
        EXPECT_EQ(after[i].deleted, before[i].deleted);
        EXPECT_DOUBLE_EQ(after[i].balance, before[i].balance);
      }
  }
}

TEST_F(CcloseRegister, RefusalsThatChangeNothing) {
  struct Case {
    const char* what;
    Value userRight;
    bool menuRight;  // the closing's menu row gave a right
    bool periodOpen, lvogap;
    const char* answer;
    bool deleted;
    size_t napdellCalls;
  } cases[] = {
      {"the right of the closing's row missing", Value(0), true, true, false, "I", false, 0},
      {"no right known for the closing: refused", Value(5), false, true, false, "I", false, 0},
      {"the closing's last day in a closed period", Value(5), true, false, false, "I", false, 1},
      {"closed period, deletion in closed periods allowed", Value(5), true, false, true, "I", true, 0},
      {"the question answered no", Value(5), true, true, false, "N", false, 1},
      {"the unrestricted level without a menu right", Value(9), false, true, false, "I", true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    drop("PNAPLO");
    makeTable("PNAPLO", "pnaplo", registerFields('D', 8), {"PNPENZTAR"});
    closings({{date(2024, 5, 1), date(2024, 5, 10), 0, 100, 40, 60, 1, ""}});
    dispatch_detail::reset();
    if (c.menuRight) recordMenuRight("PENZZAR()", Value(1));
    rt::publics::set("nIllKulcs", c.userRight);
    periodOpen_ = c.periodOpen;
    lvogap_ = c.lvogap;
    answers_["Valóban törölni kívánja  ?"] = c.answer;
    napdell_.clear();
    clearRun();
    deleteAt(1);
    EXPECT_EQ(stored()[0].deleted, c.deleted);
    EXPECT_EQ(napdell_.size(), c.napdellCalls);
    if (!napdell_.empty()) {
      EXPECT_TRUE(sameDate(napdell_[0], 2024, 5, 10));
    }
    const bool rightless = c.userRight.numberOr(0) == 0 || (!c.menuRight && c.userRight.numberOr(0) < 9);
    EXPECT_EQ(said("nem illetékes"), rightless);
  }
}

TEST_F(CcloseRegister, AVoucherRangeClosingIsCheckedOnItsLastVouchersDay) {
  drop("PNAPLO");
  makeTable("PNAPLO", "pnaplo", registerFields('N', 10), {"PNPENZTAR"});
  closings({{Value(1), Value(8), 0, 100, 40, 60, 1, "HUF"}});
  vouchers({{Value(6), "B", date(2024, 5, 7), 1, 1},
            {Value(7), "B", date(2024, 5, 9), 1, 1},
            {Value(8), "B", date(2024, 5, 12), 1, 2},
            {Value(9), "B", date(2024, 5, 13), 1, 1}});
  periodOpen_ = false;
  deleteAt(1);
  ASSERT_EQ(napdell_.size(), 1u);
  EXPECT_TRUE(sameDate(napdell_[0], 2024, 5, 9));
  EXPECT_FALSE(stored()[0].deleted);
  periodOpen_ = true;
  deleteAt(1);
  EXPECT_TRUE(zeroed(stored()[0]));
}

TEST_F(CcloseRegister, TheBrowseShowsTheChosenDesksClosings) {
  // Desk 1's first closing deleted (zeroed, as a deletion leaves it).
  deleteAt(3);
  deleteAt(1);
  closings({{date(2024, 5, 1), date(2024, 5, 12), 0, 30, 10, 20, 1, ""}});
  struct Seen {
    bool opened = false;
    bool deletedShown = false;
    std::vector<uint32_t> rows;
    double receipts = 0, expenses = 0;
    std::vector<Value> colours;
    Value sums;
    std::string help;
    bool keysSet = false;
  } seen;
  std::map<int, Value> keys;
  rt::registerFunction("SETKEY_R", [&](rt::Args a) {
    const int k = static_cast<int>(a[1].numberOr(0));
    const Value was = keys[k];
    if (a.count() >= 2) keys[k] = a[2];
    return was;
  });
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    seen.opened = true;
    seen.deletedShown = !rt::currentTask().settings.deleted;
    seen.help = a[3].asArray()->at(2).stringOr("");
    seen.sums = a[5];
    seen.keysSet = keys[-3].isBlock() && keys[-8].isBlock();
    const Value top = a[10], bottom = a[11];
    table::WorkArea& w = *table::workAreas().currentArea();
    // The rows as the browse walks them: from the current record back to the scope's top, then
    // forward to its bottom, past what SET DELETED hides.
    auto outside = [&](const Value& b) { return b.isBlock() && (*b.asBlock())().logicalOr(false); };
    for (;;) {
      w.skip(-1);
      if (w.bof()) {
        w.goTop();
        break;
      }
      if (outside(top)) {
        w.skip(1);
        break;
      }
    }
    for (; !w.eof() && !outside(bottom); w.skip(1)) {
      seen.rows.push_back(w.recNo());
      seen.receipts += w.fieldGet(4).numberOr(0);
      seen.expenses += w.fieldGet(5).numberOr(0);
      seen.colours.push_back((*a[8].asArray()->at(1).asBlock())());
    }
    return Value();
  });
  struct Case {
    const char* what;
    Value desk;
    bool showDeleted;
    std::vector<uint32_t> rows;
    double receipts, expenses;
    const char* message;
  } cases[] = {
      {"one desk, deleted hidden", Value(1), false, {4}, 30, 10, nullptr},
      {"one desk, deleted shown and zero", Value(1), true, {1, 3, 4}, 30, 10, nullptr},
      {"all desks", Value(99), false, {4, 2}, 39, 11, nullptr},
      {"choice left: all desks", Value(0), true, {1, 3, 4, 2}, 39, 11, nullptr},
      {"a desk without closings", Value(3), true, {}, 0, 0, "Nincs zárás adat az adott pénztárban !"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    seen = Seen{};
    keys.clear();
    clearRun();
    answers_["A törölt zárásokat is listázza ?"] = c.showDeleted ? "I" : "N";
    chosenDesk_ = c.desk;
    rt::currentTask().settings.deleted = false;
    PNAPLO_LST();
    EXPECT_FALSE(rt::currentTask().settings.deleted);  // given back
    EXPECT_TRUE(keys[-3].isNil() && keys[-8].isNil());
    if (c.message) {
      EXPECT_FALSE(seen.opened);
      EXPECT_TRUE(said(c.message));
      continue;
    }
    ASSERT_TRUE(seen.opened);
    EXPECT_TRUE(seen.keysSet);
    EXPECT_EQ(seen.deletedShown, c.showDeleted);
    EXPECT_EQ(seen.rows, c.rows);
    EXPECT_DOUBLE_EQ(seen.receipts, c.receipts);
    EXPECT_DOUBLE_EQ(seen.expenses, c.expenses);
    EXPECT_NE(seen.help.find(",Bizonylatok:Enter,F4:Pénztárnapló nyomtatás,F9:Törlés"), std::string::npos);
    // Deleted rows in the highlight pair.
    for (size_t i = 0; i < seen.rows.size(); ++i) {
      const bool deleted = seen.rows[i] == 1 || seen.rows[i] == 3;
      EXPECT_EQ(seen.colours[i].asArray()->at(1).numberOr(0), deleted ? 1 : 3);
    }
  }
  // With only deleted closings of the desk and those not listed: no data.
  deleteAt(4);
  clearRun();
  seen = Seen{};
  answers_["A törölt zárásokat is listázza ?"] = "N";
  chosenDesk_ = Value(1);
  PNAPLO_LST();
  EXPECT_FALSE(seen.opened);
  EXPECT_TRUE(said("Nincs zárás adat az adott pénztárban !"));
}

}  // namespace vab::finance::closing::cclose_test
