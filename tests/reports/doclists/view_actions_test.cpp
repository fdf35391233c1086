// The actions of the selective lists' result browses: Enter on a row views its document in its
// own form (the number from field 1 or field 2 of the row, mode 4) in every list, and F4 of the
// customer-order item list shows the linked supplier-order items only in the week installation
// and only for orders, with the message of an empty link.
#include <gtest/gtest.h>

#include <functional>

#include "reports/doclists/header_criteria.h"
#include "reports/doclists/header_lists.h"
#include "reports/doclists/item_lists.h"
#include "reports/doclists/item_lists_fixture.h"
#include "reports/doclists/order_lists.h"
#include "ui/lookup/lookup_common.h"

namespace vab::testing {
namespace {

constexpr int F4 = -3;

class ViewActions : public ItemListTest {
 protected:
  void SetUp() override {
    ItemListTest::SetUp();
    // The column chooser keeps the offered columns.
    rt::registerFunction("FIELDSEL", [](rt::Args) { return Value(); });
    for (const char* form : {"SZAMLAKARB", "RENDFKARB", "BSZKARB", "SRENDFKARB"})
      rt::registerFunction(form, [this, form](rt::Args a) {
        std::string s = std::string(form) + "(" + text(a[1]) + "," + text(a[2]);
        if (a.count() >= 3 && a[3].isLogical()) s += a[3].asLogical() ? ",.T." : ",.F.";
        views.push_back(s + ")");
        return Value();
      }, 0, 3);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return Value();
    }, 0, 5);
    rt::registerFunction("LW_C", [this](rt::Args) { return Value(week); }, 0, 0);
  }
  void TearDown() override {
    rt::callFunction("SETKEY_R", {Value(F4), Value()});
    ItemListTest::TearDown();
  }

  static std::string text(const Value& v) {
    if (v.isString()) return std::string(rt::rtrim(v.asString()));
    if (v.isNumeric()) return std::to_string(v.asInt());
    return v.isNil() ? "NIL" : "?";
  }

  // Enter on the second row of the list's table (the browse stands on it).
  void enterOnSecond(const char* alias) {
    inBrowse = [this, alias] {
      table::WorkArea* w = table::workAreas().area(table::workAreas().areaOf(alias));
      ASSERT_TRUE(w) << alias;
      w->goTo(2);
      table::workAreas().select(w->number());
      ASSERT_TRUE(browses.back().enter.isBlock());
      rt::evalBlock(browses.back().enter);
    };
  }

  std::vector<std::string> views, messages;
  bool week = false;
};

TEST_F(ViewActions, EnterViewsTheRowsDocumentInEveryList) {
  seed("szlafej", {{{"SZAMLSZAM", Value("S1")}, {"KTELEPKOD", Value(1)}}, {{"SZAMLSZAM", Value("S2")}, {"KTELEPKOD", Value(1)}}});
  seed("szlatet", {{{"SZAMLSZM", Value("S1")}, {"TETSZ", Value(1)}}, {{"SZAMLSZM", Value("S2")}, {"TETSZ", Value(1)}}});
  // Headers keep the site in field 1 and the number in field 2.
  seed("rendfej", {{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value(11)}}, {{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value(12)}}});
  seed("rendtet", {{{"RTRENDSZAM", Value(11)}, {"RTTETSZ", Value(1)}}, {{"RTRENDSZAM", Value(12)}, {"RTTETSZ", Value(1)}}});
  seed("bszfej", {{{"BTELEPKOD", Value(1)}, {"BSZLSZAM", Value(21)}}, {{"BTELEPKOD", Value(1)}, {"BSZLSZAM", Value(22)}}});
  seed("bsztet", {{{"BSZLSZM", Value(21)}, {"BTETSZ", Value(1)}}, {{"BSZLSZM", Value(22)}, {"BTETSZ", Value(1)}}});
  seed("srendfej", {{{"STELEPKOD", Value(1)}, {"SRENDSZAM", Value(31)}}, {{"STELEPKOD", Value(1)}, {"SRENDSZAM", Value(32)}}});
  seed("srendtet", {{{"STRENDSZAM", Value(31)}, {"STTETSZ", Value(1)}}, {{"STRENDSZAM", Value(32)}, {"STTETSZ", Value(1)}}});
  struct Case {
    const char* list;
    const char* alias;
    std::function<void()> run;
    const char* view;
  } cases[] = {
      {"SZLAF_LEV", "SZLAFEJ", [] { doclists::headerList(doclists::HeaderKind::Invoices); }, "SZAMLAKARB(S2,4)"},
      {"SZLAT_LEV", "SZLATET", [] { doclists::SZLAT_LEV(Value(0)); }, "SZAMLAKARB(S2,4)"},
      {"RENDF_LEV", "RENDFEJ", [] { doclists::headerList(doclists::HeaderKind::Orders); }, "RENDFKARB(12,4)"},
      {"RENDT_LEV", "RENDTET", [] { doclists::RENDT_LEV(); }, "RENDFKARB(12,4)"},
      {"RENDLEV", "RENDTET", [] { doclists::RENDLEV(Value(), Value(false)); }, "RENDFKARB(12,4,.F.)"},
      {"BSZF_L", "BSZFEJ", [] { doclists::headerList(doclists::HeaderKind::Supplies); }, "BSZKARB(22,4)"},
      {"BSZT_L", "BSZTET", [] { doclists::BSZT_L(); }, "BSZKARB(22,4)"},
      {"SRENDF_L", "SRENDFEJ", [] { doclists::headerList(doclists::HeaderKind::OwnOrders); }, "SRENDFKARB(32,4)"},
      {"SRENDT_L", "SRENDTET", [] { doclists::SRENDT_L(); }, "SRENDFKARB(32,4)"},
      {"SRENDLEV", "SRENDTET", [] { doclists::SRENDLEV(Value()); }, "SRENDFKARB(32,4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    views.clear();
    browses.clear();
    answers = {rowsWith({})};
    enterOnSecond(c.alias);
    c.run();
    ASSERT_EQ(browses.size(), 1u);
    EXPECT_EQ(views, std::vector<std::string>{c.view});
  }
}

// F4 of the customer-order item list: bound for its browse only with the week installation and
// for orders; on an item without a link it says so and the browse goes on.
TEST_F(ViewActions, LinkedItemsKeyOnlyForOrdersOfTheWeekInstallation) {
  seed("rendtet", {{{"RTRENDSZAM", Value(11)}, {"RTTETSZ", Value(1)}}, {{"RTRENDSZAM", Value(12)}, {"RTTETSZ", Value(1)}}});
  seed("rendteta", {{{"RTRENDSZAM", Value(11)}, {"RTTETSZ", Value(1)}}, {{"RTRENDSZAM", Value(12)}, {"RTTETSZ", Value(1)}}});
  const Value caller = lookup::common::block([] { return Value(); }, "{||caller}");
  struct Case {
    bool week, offers, bound;
  } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.week ? "week" : "plain") + (c.offers ? " offers" : " orders"));
    week = c.week;
    messages.clear();
    browses.clear();
    rt::callFunction("SETKEY_R", {Value(F4), caller});
    answers = {rowsWith({})};
    Value inside;
    inBrowse = [&] {
      inside = rt::callFunction("SETKEY_R", {Value(F4)});
      if (c.bound && inside.isBlock()) {
        table::WorkArea* w = table::workAreas().area(table::workAreas().areaOf(c.offers ? "RENDTETA" : "RENDTET"));
        w->goTo(1);
        table::workAreas().select(w->number());
        rt::evalBlock(inside);
      }
    };
    doclists::RENDLEV(Value(), Value(c.offers));
    ASSERT_EQ(browses.size(), 1u);
    EXPECT_EQ(inside.isBlock() && inside.asBlock()->source() != "{||caller}", c.bound);
    EXPECT_EQ(browses[0].help.find(",F4:") != std::string::npos, c.bound) << browses[0].help;
    EXPECT_EQ(messages, c.bound ? std::vector<std::string>{"A tételhez nem tartoznak vevői megrendelések !"} : std::vector<std::string>{});
    EXPECT_EQ(rt::callFunction("SETKEY_R", {Value(F4)}).asBlock()->source(), "{||caller}") << "F4 given back";
  }
}

}  // namespace
}  // namespace vab::testing
