// The supplier order header browse: what it hands the table browse in each mode, its keys and
// their actions through the real header form, and the installations' columns.
#include <gtest/gtest.h>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "purchase/shead/supplier_header_fixture.h"
#include "platform/rt/utf8.h"
#include "purchase/supplier_orders/header_browse.h"
#include "sales/invoices/order_link.h"

namespace vab::testing {
namespace {

using rt::Value;
using purchase::supplier_orders::SRENDFEJLST;
using purchase::supplier_orders::SRENDFEJMOD;

constexpr int kF2 = -1, kF3 = -2, kF9 = -8;

class SheadBrowse : public SheadHeaderTest {
 protected:
  void SetUp() override {
    SheadHeaderTest::SetUp();
    seeds();
    standInBrowse();
  }
  void seeds() {
    seedOrder("srendfej", 2025100001);
    seedOrder("srendfej", 2025100002, 7, true);
    seedOrder("srendfej", 2025100003);
    seedOrder("srendfja", 2025100005);
  }
  // The browse: what it was given, what it saw while it ran, and the clerk's keys.
  void standInBrowse() {
    rt::registerFunction("KBRGOBOTTOM", [this](rt::Args) {
      toBottom = true;
      return Value();
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      args.clear();
      for (size_t i = 1; i <= a.count(); ++i) args.push_back(a[i]);
      hidesDeleted = rt::currentTask().settings.deleted;
      for (int k : {kF2, kF3, kF9}) keys[k] = rt::callFunction("SETKEY_R", {Value(k)});
      toBottom = false;
      const Value caption = a[3];
      if (caption.asArray()->size() >= 3) rt::evalBlock(caption.asArray()->at(3));
      startRecord = table::workAreas().currentArea()->recNo();
      if (const Value h = sales::doc::get(taskView(rt::publics::get("srendfej")), 3); h.isArray()) headingOf11 = h.asArray()->at(11);
      if (during) during();
      return Value();
    });
  }
  // Field 2 of the record the browse stands on, after moving it to `rec`.
  void standOn(uint32_t rec) { table::workAreas().currentArea()->goTo(rec); }
  void press(int key) { rt::evalBlock(keys.at(key)); }
  std::string help() const { return args.at(2).asArray()->at(2).stringOr(""); }
  std::vector<Value> columns() const { return args.at(3).asArray()->items; }
  std::vector<Value> edits() const { return args.at(13).asArray()->items; }

  std::vector<Value> args;
  bool hidesDeleted = true;
  std::map<int, Value> keys;
  uint32_t startRecord = 0;
  bool toBottom = false;
  Value headingOf11;
  std::function<void()> during;
};

TEST_F(SheadBrowse, WithoutArgumentsItViewsTheOrdersWithTheKeysThatChangePrintAndDelete) {
  std::vector<double> modesSeen;
  during = [&] {
    standOn(3);
    press(kF2);   // opens for change
    press(kF3);   // prints
    rt::evalBlock(args.at(11));  // Enter: view
  };
  answers = {"N"};
  SRENDFEJLST(Value(), Value());
  ASSERT_EQ(args.size(), 14u);
  EXPECT_EQ(TableDesc(args[0]).alias(), TableDesc(rt::publics::get("srendfej")).alias());
  EXPECT_EQ(args[2].asArray()->at(1).stringOr(""), "Szállítói rendelésfej");
  EXPECT_EQ(help(), "Kilép:Esc,Áttekintés:Enter,F2:Módosít,F3:Megrendelés nyomtatás,F9:Töröl");
  EXPECT_EQ(args[2].asArray()->size(), 2u);  // no start block: it starts on the first record
  EXPECT_EQ(startRecord, 1u);
  EXPECT_TRUE(hidesDeleted);
  EXPECT_EQ(columns().size(), 11u);
  for (const Value& e : edits()) EXPECT_TRUE(e.isLogical() && !e.asLogical());
  EXPECT_EQ(modes, (std::vector<double>{2, 4}));
  EXPECT_EQ(letters, (std::vector<std::vector<double>>{{2025100003, 1, 0}}));
  EXPECT_EQ(items, (std::vector<std::vector<double>>{{2025100003, 4, 1, 0}}));  // the change was left with Esc
  // F9 opens the delete form on the row; the hot keys are the caller's again afterwards.
  during = [&] {
    standOn(1);
    press(kF9);
  };
  itemMaintenance = [](const Value&, int) { return Value(0); };
  SRENDFEJMOD(Value(4), Value(false));
  EXPECT_EQ(items.back(), (std::vector<double>{2025100001, 3, 1, 0}));
  for (int k : {kF2, kF3, kF9}) EXPECT_TRUE(rt::callFunction("SETKEY_R", {Value(k)}).isNil());
}

TEST_F(SheadBrowse, TheModesGiveTheirKeyHelpStartAndActions) {
  struct Case {
    int mode;
    const char* help;
    bool startsAtEnd, showsDeleted, keys;
    double enterMode, f2Mode;
  } cases[] = {
      {2, "Kilép:Esc,Módosítás:Enter,F2:Megnéz,F3:Megrendelés nyomtatás,F9:Töröl", true, false, true, 2, 4},
      {3, "Kilép:Esc,Törlés:Enter", true, true, false, 3, 0},
      {4, "Kilép:Esc,Áttekintés:Enter,F2:Módosít,F3:Megrendelés nyomtatás,F9:Töröl", false, false, true, 4, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    modes.clear();
    during = [&] {
      standOn(1);
      rt::evalBlock(args.at(11));
      if (c.keys) press(kF2);
    };
    itemMaintenance = [](const Value&, int) { return Value(0); };
    answers = {"N", "N"};
    SRENDFEJMOD(Value(c.mode), Value());
    EXPECT_EQ(help(), c.help);
    EXPECT_EQ(args[2].asArray()->size(), c.startsAtEnd ? 3u : 2u);
    EXPECT_EQ(toBottom, c.startsAtEnd);
    if (!c.startsAtEnd) {
      EXPECT_EQ(startRecord, 1u);
    }
    EXPECT_EQ(hidesDeleted, !c.showsDeleted);
    EXPECT_TRUE(rt::currentTask().settings.deleted);  // hidden again afterwards
    for (int k : {kF2, kF3, kF9}) EXPECT_EQ(keys[k].isBlock(), c.keys);
    std::vector<double> expected{c.enterMode};
    if (c.keys) expected.push_back(c.f2Mode);
    EXPECT_EQ(modes, expected);
  }
}

TEST_F(SheadBrowse, TheOfferBrowseListsPrintsAndOpensOffers) {
  during = [&] {
    standOn(1);
    press(kF3);
    rt::evalBlock(args.at(11));
  };
  SRENDFEJLST(Value(4), Value(true));
  EXPECT_EQ(TableDesc(args[0]).alias(), TableDesc(rt::publics::get("srendfja")).alias());
  EXPECT_EQ(args[2].asArray()->at(1).stringOr(""), "Ajánlatfej");
  EXPECT_EQ(help(), "Kilép:Esc,Áttekintés:Enter,F2:Módosít,F3:Ajánlatkérés nyomtatás,F9:Töröl");
  EXPECT_EQ(letters, (std::vector<std::vector<double>>{{2025100005, 1, 1}}));
  EXPECT_EQ(formTitle.rfind("Ajánlatfej adatok ", 0), 0u) << formTitle;
  EXPECT_EQ(items, (std::vector<std::vector<double>>{{2025100005, 4, 1, 1}}));
}

TEST_F(SheadBrowse, TheStatusTableAndTheInstallationsChangeColumnsAndCellEdits) {
  struct Case {
    const char* firm;
    bool statusTable;
    size_t columns;
    int col6;          // the field of column 6
    bool statusEdited;  // column 11 carries the status check
  } cases[] = {
      {"Demo Kft.", false, 11, 8, false},
      {"Demo Kft.", true, 12, 8, true},
      {"DEGANUZ Kft.", true, 12, 8, false},
      {"RIFOPEZ Kft.", false, 11, 11, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.firm) + (c.statusTable ? " with status table" : ""));
    rt::publics::set("FelhNev", Value(c.firm));
    sales::variants_detail::reset();
    if (c.statusTable) rt::publics::set("srkesz", rt::publics::get("szallmod"));
    else rt::publics::release("srkesz");
    SRENDFEJLST(Value(4), Value());
    const auto cols = columns();
    const auto e = edits();
    ASSERT_EQ(cols.size(), c.columns);
    ASSERT_EQ(e.size(), c.columns);
    EXPECT_EQ(cols[5].numberOr(0), c.col6);
    EXPECT_EQ(e[10].isBlock(), c.statusEdited);
    if (c.statusTable) {
      EXPECT_TRUE(cols[11].isArray());
      EXPECT_EQ(cols[11].asArray()->at(2).numberOr(0), 12);
      EXPECT_TRUE(e[11].isLogical());
    }
    if (std::string(c.firm).starts_with("DEGANUZ")) {
      EXPECT_TRUE(e[10].isNil());
    }
  }
}

TEST_F(SheadBrowse, TheNotesHeadingIsWidenedForThisTaskOnly) {
  rt::publics::set("FelhNev", Value("RIFOPEZ Kft."));
  sales::variants_detail::reset();
  const Value shared = sales::doc::get(rt::publics::get("srendfej"), 3).asArray()->at(11);
  SRENDFEJLST(Value(4), Value());
  EXPECT_EQ(rt::utf8Length(headingOf11.stringOr("")), 15u) << headingOf11.stringOr("");
  EXPECT_EQ(rt::rtrim(headingOf11.stringOr("")), rt::rtrim(shared.stringOr("")));
  // The shared descriptor and this task's view after the browse keep the heading as it was.
  EXPECT_EQ(sales::doc::get(rt::publics::get("srendfej"), 3).asArray()->at(11).stringOr(""), shared.stringOr(""));
  EXPECT_EQ(sales::doc::get(taskView(rt::publics::get("srendfej")), 3).asArray()->at(11).stringOr(""), shared.stringOr(""));
}

TEST_F(SheadBrowse, TheMenuFunctionsAreEntryPointsAndTheFormIsReachedByName) {
  EXPECT_TRUE(rt::isEntryPoint("SRENDFEJMOD"));
  EXPECT_TRUE(rt::isEntryPoint("SRENDFEJFELV"));
  EXPECT_FALSE(rt::isEntryPoint("SRENDFKARB"));
  EXPECT_TRUE(rt::callFunction("SRENDFKARB", {Value::number(2025100001), Value(4)}).logicalOr(false));
  EXPECT_EQ(modes, std::vector<double>{4});
}

}  // namespace
}  // namespace vab::testing
