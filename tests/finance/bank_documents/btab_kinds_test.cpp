// The bank document kinds: the kind code tests, the kind picker over the kind table (box menu
// below 15 kinds, the table browse from 15) and the two kind menus that start new documents,
// driven with the box menu, the invoice selections and the document window standing in.
#include "finance/bank_documents/kinds.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "finance/bank_posting/bank_switches.h"
#include "finance/bank_posting/bank_tables.h"
#include "../bank_posting/btab_stand_in.h"
#include "master/master_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace bank = finance::bank;
namespace pub = rt::publics;
using BtabKindRow = std::vector<std::pair<const char*, Value>>;

std::string text(const Value& v) {
  if (v.isNil()) return "NIL";
  if (v.isLogical()) return v.asLogical() ? ".T." : ".F.";
  if (v.isNumeric()) return std::to_string(static_cast<long>(v.asNumber()));
  if (v.isArray()) {
    std::string s = "{";
    for (size_t i = 0; i < v.asArray()->items.size(); ++i) s += (i ? "," : "") + text(v.asArray()->items[i]);
    return s + "}";
  }
  return v.stringOr("?");
}

std::string call(rt::Args a) {
  std::string s;
  for (size_t i = 1; i <= a.count(); ++i) s += (i > 1 ? "|" : "") + text(a[i]);
  return s;
}

class BtabKindsTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("btabkind");
    rt::setTaskDataDir(data_.string());
    rt::setDefaultDataDir(data_.string());
    ASSERT_TRUE(bank::createBankTables());
    openDataDir();
    bank::resetBankSwitches();
    menus_.emplace_back("BOXMENU", [this](rt::Args a) {
      boxes.push_back({a[1], a[2], a[3].stringOr(""), a[5], a[6]});
      if (choices.empty()) return Value(0);
      const int c = choices.front();
      choices.pop_front();
      return Value(c);
    });
    menus_.emplace_back("MENUZAR", [](rt::Args) { return Value(); });
    menus_.emplace_back("KODBROWSE", [this](rt::Args) {
      ++browses;
      return Value::array({Value("+K15"), Value("Kind 15")});
    });
    menus_.emplace_back("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return Value("");
    });
  }
  void TearDown() override {
    menus_.clear();
    bank::resetBankSwitches();
    closeDataDir();
  }
  void kinds(int n, int nonBank = 0) {
    for (int i = 1; i <= n; ++i)
      appendRecord("bbiztip", BtabKindRow{{"BTKOD", Value(i == 1 ? "-AT " : "+K" + std::to_string(i))},
                                          {"BTNEV", Value("Kind " + std::to_string(i) + "  ")}});
    for (int i = 1; i <= nonBank; ++i)
      appendRecord("bbiztip", BtabKindRow{{"BTKOD", Value(i == 1 ? "+NBM" : "-NBM")}, {"BTNEV", Value("Nem banki")}});
    table::workAreas().closeAll();
  }

  struct Box {
    Value items, tips;
    std::string title;
    Value window, mode;
  };
  std::vector<Box> boxes;
  std::deque<int> choices;
  std::vector<std::string> messages;
  int browses = 0;
  std::deque<BtabStandIn> menus_;
};

TEST(BtabKindCodes, Classification) {
  const struct {
    const char* code;
    const char* padded;
    const char* proper;
    bool receipt, nonBank, bankCost;
  } cases[] = {{"-AT", "-AT ", "AT", false, false, false},   {"+NBM", "+NBM", "NBM", true, true, false},
               {"-NBM", "-NBM", "NBM", false, true, false},  {"+ABK", "+ABK", "ABK", true, false, true},
               {"-EBK", "-EBK", "EBK", false, false, true},  {"+ATNBM", "+ATN", "ATN", true, true, false},
               {"", "    ", "", false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(bank::kindCode(c.code), c.padded);
    EXPECT_EQ(bank::kindProper(c.code), c.proper);
    EXPECT_EQ(bank::isReceipt(c.code), c.receipt);
    EXPECT_EQ(bank::isNonBank(c.code), c.nonBank);
    EXPECT_EQ(bank::isBankCost(c.code), c.bankCost);
  }
}

TEST(BtabKindCodes, PickerWindowBySize) {
  const struct {
    int rows, top, mode;
  } cases[] = {{1, 6, 2}, {5, 6, 2}, {6, 6, 1}, {9, 6, 1}, {10, 5, 1}, {12, 4, 1}, {14, 3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    const Value w = bank::kindMenuWindow(c.rows);
    ASSERT_EQ(w.asArray()->size(), 10u);
    EXPECT_EQ(w.asArray()->at(1).numberOr(0), c.top);
    EXPECT_EQ(text(w), "{" + std::to_string(c.top) + ",20,16,57,NIL,.T.,9,1,-1,-1}");
    EXPECT_EQ(bank::kindMenuMode(c.rows), c.mode);
  }
}

TEST_F(BtabKindsTest, PickerOffersTheKindsInABoxBelowFifteen) {
  kinds(14, 2);
  choices = {1};
  const Value got = bank::BANKBIZT();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(browses, 0);
  EXPECT_EQ(boxes[0].title, "Bizonylattípus");
  EXPECT_EQ(boxes[0].items.asArray()->size(), 14u);  // the non-bank kinds left out
  EXPECT_EQ(rt::alltrim(boxes[0].items.asArray()->at(2).asArray()->at(1).stringOr("")), "Kind 2");
  // Only the own transfer has its own tooltip; the others show their trimmed description.
  EXPECT_EQ(boxes[0].tips.asArray()->at(1).stringOr(""), "Saját utalás, HA előzetesen berögzítettük !");
  EXPECT_EQ(boxes[0].tips.asArray()->at(2).stringOr(""), "Kind 2");
  EXPECT_EQ(boxes[0].window.asArray()->at(1).numberOr(0), 3);
  EXPECT_EQ(boxes[0].mode.numberOr(0), 1);
  ASSERT_EQ(got.asArray()->size(), 2u);
  EXPECT_EQ(got.asArray()->at(1).stringOr(""), "-AT ");
  EXPECT_EQ(rt::alltrim(got.asArray()->at(2).stringOr("")), "Kind 1");
  // Esc gives an empty array.
  EXPECT_EQ(text(bank::BANKBIZT()), "{}");
}

TEST_F(BtabKindsTest, PickerBrowsesFromFifteenAndLeavesTheTableAsItWas) {
  kinds(15);
  ASSERT_TRUE(DBSELECT(bank::bbiztip(), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->setFilter(rt::CodeBlock::fromFunction([](rt::Args) { return Value(true); }), "!Deleted()");
  w->goTo(3);
  const int area = w->number();
  table::workAreas().select(0);
  const int caller = table::workAreas().current();
  EXPECT_EQ(text(bank::BANKBIZT()), "{+K15,Kind 15}");
  EXPECT_EQ(browses, 1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(table::workAreas().current(), caller);
  table::WorkArea* after = table::workAreas().area(area);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->filterText(), "!Deleted()");
  EXPECT_EQ(after->recNo(), 3u);
}

TEST_F(BtabKindsTest, NonBankPickerOffersOnlyNonBankKinds) {
  kinds(3, 2);
  choices = {2};
  const Value got = bank::BANKBIZT(Value("Nem banki"));
  EXPECT_EQ(got.asArray()->at(1).stringOr(""), "-NBM");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].items.asArray()->size(), 2u);
  EXPECT_EQ(boxes[0].mode.numberOr(0), 2);
}

TEST_F(BtabKindsTest, OwnTransferMenu) {
  std::vector<std::string> calls;
  int saves = 2;
  BtabStandIn window("BBIZ_KARB", [&](rt::Args a) {
    calls.push_back("BBIZ_KARB|" + call(a));
    return Value(saves-- > 0);
  });
  BtabStandIn supplier("BSZLASEL", [&](rt::Args a) {
    calls.push_back("BSZLASEL|" + call(a));
    return Value();
  });
  BtabStandIn sales("SZLASEL", [&](rt::Args a) {
    calls.push_back("SZLASEL|" + call(a));
    return Value();
  });
  choices = {2, 1, 3, 0};
  rt::callFunction("BANKBIZK");
  EXPECT_EQ(calls, (std::vector<std::string>{
                       // Opened again while a document was saved.
                       "BBIZ_KARB|0|1|{-AT }|S|.F.", "BBIZ_KARB|0|1|{-AT }|S|.F.", "BBIZ_KARB|0|1|{-AT }|S|.F.",
                       "BSZLASEL|{0,2,3,5}|-AT ", "SZLASEL|{0,2,3,5}|-AT |NIL|NIL|.T."}));
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].title, "Saját átutalás");
  EXPECT_EQ(text(boxes[0].window), "{6,20,16,60,NIL,.T.,9,1,-1}");
  EXPECT_EQ(boxes[0].mode.numberOr(0), 2);
  EXPECT_EQ(text(boxes[0].items), "{{Szállítói számla teljesítése},{Nem kapcsolódik számlához},{Vevői jóváírás teljesítése}}");
  EXPECT_EQ(boxes[0].tips.asArray()->at(3).stringOr(""), "Vevői jóváíró számla  kiegyenlítése");
  // The check switch leaves invoices in state 0 out of the supplier selection.
  std::ofstream(data_ / "BBELLENO.TXT") << "";
  bank::resetBankSwitches();
  calls.clear();
  choices = {1, 0};
  rt::callFunction("BANKBIZK");
  EXPECT_EQ(calls, (std::vector<std::string>{"BSZLASEL|{2,3,5}|-AT "}));
}

TEST_F(BtabKindsTest, OwnTransferMenuWithoutTheWindowSaysSoAndGoesOn) {
  std::optional<BtabStandIn> gone;
  if (rt::findFunction("BBIZ_KARB")) gone.emplace("BBIZ_KARB", rt::NativeFn());
  if (gone) rt::unregisterFunction("BBIZ_KARB");
  choices = {2, 0};
  rt::callFunction("BANKBIZK");
  EXPECT_EQ(boxes.size(), 2u);  // back on the menu after the message
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("nem érhető el"), std::string::npos) << messages[0];
}

TEST_F(BtabKindsTest, NonBankMenu) {
  kinds(2, 2);
  std::vector<std::string> calls;
  BtabStandIn supplier("BSZLASEL", [&](rt::Args a) {
    calls.push_back("BSZLASEL|" + call(a));
    return Value();
  });
  BtabStandIn sales("SZLASEL", [&](rt::Args a) {
    calls.push_back("SZLASEL|" + call(a));
    return Value();
  });
  // "+NBM" then its invoice entry; "-NBM" then its credit-note entry; Esc on the kind ends it.
  choices = {1, 1, 2, 2, 0};
  rt::callFunction("BANKBIZNB");
  EXPECT_EQ(calls, (std::vector<std::string>{"SZLASEL|{0,2,3,5}|+NBM", "SZLASEL|{0,2,3,5}|-NBM|NIL|NIL|.T."}));
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[1].title, "Bevétel jellegű bizonylat");
  EXPECT_EQ(text(boxes[1].items), "{{Értékesítési számlához kapcsolódik},{Beérkező jóváíráshoz kapcsolódik}}");
  EXPECT_EQ(boxes[3].title, "Kiadás jellegű bizonylat");
  EXPECT_EQ(text(boxes[3].items), "{{Beérkező számlához kapcsolódik},{Értékesítési jóváíráshoz kapcsolódik}}");
  EXPECT_EQ(text(boxes[3].window), "{6,20,16,57,NIL,.T.,9,1,-1}");
}

TEST_F(BtabKindsTest, NonBankMenuWithoutNonBankKindsEndsAtOnce) {
  kinds(3);
  rt::callFunction("BANKBIZNB");
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(browses, 0);
}

}  // namespace
}  // namespace vab::testing
