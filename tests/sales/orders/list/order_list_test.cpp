// The order and offer list: per mode its table, start, key-help line, keys and Enter; deleted
// headers and their colour; the installation variants of columns and keys; the record numbers
// of the order intake; what comes back when the list ends; and new orders one after another.
#include <gtest/gtest.h>

#include "sales/orders/list/order_list_fixture.h"
#include "sales/orders/order_state.h"
#include "platform/rt/error.h"
#include "platform/rt/utf8.h"
#include "ui/texts/keyhelp.h"

namespace vab::testing {
namespace {

using rt::Value;

class OrderList : public OrderListTest {
 protected:
  void SetUp() override { openWith("ordlist"); }
  std::vector<std::string> said() const {
    std::vector<std::string> out;
    for (const std::string& b : boxes) out.push_back(b);
    return out;
  }
};

TEST_F(OrderList, EachModeGetsItsStartKeysKeyHelpAndEnter) {
  const Value sentinel = lookup::common::block([] { return Value(); }, "{||NIL}");
  struct Case {
    Value nKod, lAj;
    const char* alias;
    bool start;  // the list begins at the last record
    const char* help;
    std::vector<int> keys;
    const char* enter;                           // the header form Enter opens on the first record
    std::map<int, std::string> keyForms;         // the header form each key opens
    std::vector<uint32_t> marked;                // records in the pair 1,2
    bool deletedShown;
  } cases[] = {
      {Value(), Value(), "RENDFEJ", false,
       "Kilép:Esc,Áttekintés:Enter,F2:Módosít,F3:Rendelés-visszaigazolás nyomtatás,F9:Töröl", {kF2, kF3, kF9}, "50/4/F",
       {{kF2, "50/2/F"}, {kF9, "50/3/F"}}, {}, false},
      {Value(2), Value(false), "RENDFEJ", true,
       "Kilép:Esc,Módosítás:Enter,F2:Megnéz,F3:Rendelés-visszaigazolás nyomtatás,F9:Töröl", {kF2, kF3, kF9}, "50/2/F",
       {{kF2, "50/4/F"}, {kF9, "50/3/F"}}, {}, false},
      {Value(3), Value(false), "RENDFEJ", true, "Kilép:Esc,Törlés:Enter", {}, "50/3/F", {}, {3}, true},
      {Value(4), Value(true), "RENDFEJA", false, "Kilép:Esc,Áttekintés:Enter,F2:Módosít,F3:Ajánlat nyomtatás,F9:Töröl",
       {kF2, kF3, kF9}, "70/4/T", {{kF2, "70/2/T"}}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.alias) + " mode " + trimmed(c.nKod));
    seen.clear();
    forms.clear();
    lookup::common::setKey(kF2, sentinel);
    during = [&](BrowseSeen& s) {
      forms.clear();
      runOn(1, arg(s, 12));
      EXPECT_EQ(forms, std::vector<std::string>{c.enter});
      for (const auto& [k, form] : c.keyForms) {
        forms.clear();
        runOn(1, s.keys.at(k));
        EXPECT_EQ(forms, std::vector<std::string>{form}) << k;
      }
    };
    sales::orders::RENDFEJLST(c.nKod, c.lAj);
    ASSERT_EQ(seen.size(), 1u);
    const BrowseSeen& s = seen[0];
    EXPECT_EQ(s.alias, c.alias);
    EXPECT_EQ(s.order, 1);
    EXPECT_EQ(s.startBlock, c.start);
    if (!c.start) {
      EXPECT_EQ(s.startRec, 1u);
    }
    EXPECT_EQ(s.help, c.help);
    std::vector<int> keys;
    for (const auto& [k, b] : s.keys) keys.push_back(k);
    std::sort(keys.begin(), keys.end(), std::greater<int>());
    EXPECT_EQ(keys, c.keys);
    std::vector<uint32_t> marked;
    for (const auto& [rec, m] : s.marked)
      if (m) marked.push_back(rec);
    EXPECT_EQ(marked, c.marked);
    EXPECT_EQ(s.marked.count(3) == 1, c.deletedShown);  // the deleted header is walked over only when shown
    EXPECT_EQ(s.deletedShown, c.deletedShown);
    EXPECT_EQ(s.columns, (std::vector<std::string>{"2", "1", "L3", "3", "8", "9", "4", "5", "10", "L2", "14", "L3"}));
    EXPECT_EQ(arg(s, 2).asArray()->at(2).asInt(), 2);  // window from column 2
    // After the list: deleted headers hidden again, the clerk's hot keys as they were.
    EXPECT_TRUE(rt::currentTask().settings.deleted);
    EXPECT_TRUE(lookup::common::keyOf(kF2).isBlock());
    EXPECT_EQ(lookup::common::keyOf(kF2).asBlock().get(), sentinel.asBlock().get());
    EXPECT_TRUE(lookup::common::keyOf(kF3).isNil());
    EXPECT_TRUE(lookup::common::keyOf(kF9).isNil());
  }
}

// The print keys name the printing module, which is not there yet: a key says so, never a
// silent nothing; the installation with its own letter print passes the number and the kind.
TEST_F(OrderList, PrintKeysSayWhatIsMissingOrReachTheInstallationsPrint) {
  during = [](BrowseSeen& s) { runOn(1, s.keys.at(kF3)); };
  rt::unregisterFunction("LEVELP");  // an edition without the order letter
  sales::orders::RENDFEJLST(Value(4), Value(false));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nem érhető el ebben a változatban"), std::string::npos) << boxes[0];

  std::vector<std::string> printed;
  NamedStandIn letter("LEVELP2", [&](rt::Args a) { printed.push_back(trimmed(a[1]) + (a[2].logicalOr(false) ? "/T" : "/F")); return Value(); });
  firm("KAKU NEZI KFT");
  sales::orders::RENDFEJLST(Value(2), Value(true));
  EXPECT_EQ(printed, std::vector<std::string>{"70/T"});
}

TEST_F(OrderList, InstallationVariantsOfColumnsAndKeys) {
  std::vector<std::string> hooks;
  NamedStandIn split("RENDFELOSZT", [&](rt::Args a) { hooks.push_back("split " + trimmed(a[1])); return Value(); });
  NamedStandIn mail("ESEM_LST", [&](rt::Args a) {
    hooks.push_back("mail " + trimmed(a[1]) + (a[2].isNil() && a[3].isNil() ? " - -" : "") + " '" + trimmed(a[4]) + "'");
    return Value();
  });
  std::vector<std::string> promos;
  NamedStandIn promo("PROMOSZAM", [&](rt::Args a) {
    promos.push_back(trimmed(a[1]) + " " + table::workAreas().area(static_cast<int>(a[2].numberOr(0)))->alias() + " " + DATATOSTR(a[3]));
    return Value();
  });
  // Deleted orders listed in every mode; in delete mode F4 views and F9 recalls.
  firm("NOPAN KFT");
  during = [&](BrowseSeen& s) {
    forms.clear();
    runOn(1, s.keys.at(kF4));
    EXPECT_EQ(forms, std::vector<std::string>{"50/4/F"});
  };
  sales::orders::RENDFEJLST(Value(3));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].help, "Kilép:Esc,Törlés:Enter,F4:Megnéz,F9:Törlés visszavonás");
  EXPECT_TRUE(seen[0].keys.count(kF9));
  EXPECT_EQ(arg(seen[0], 8).asArray()->size(), 3u);
  during = nullptr;
  sales::orders::RENDFEJLST(Value(4));
  EXPECT_TRUE(seen[1].deletedShown);
  EXPECT_FALSE(seen[1].keys.count(kF4));

  // The offer number and completion date columns, the filled offer number in the pair 1,2, and
  // F4 for the promotion, which an offer works out on the offer items.
  firm("VOZOVE-KU KFT");
  seen.clear();
  during = [](BrowseSeen& s) { runOn(1, s.keys.at(kF4)); };
  sales::orders::RENDFEJLST(Value(4), Value(true));
  sales::orders::RENDFEJLST(Value(4), Value(false));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].columns, (std::vector<std::string>{"2", "1", "L3", "3", "8", "9", "19", "20", "4", "5", "10", "L2", "14", "L3"}));
  EXPECT_NE(seen[0].help.find(",F4:Promóció"), std::string::npos);
  EXPECT_EQ(promos, (std::vector<std::string>{"70 RENDTETA 2025.04.01", "50 RENDTET 2025.03.20"}));

  // Splitting and the correspondence: the hooks get what they are given by name.
  firm("ZAFAT KFT");
  std::ofstream(data_ / "JOVLIMIT.DBF") << "";
  seen.clear();
  during = [](BrowseSeen& s) {
    runOn(1, s.keys.at(kF5));
    runOn(1, s.keys.at(kF6));
  };
  sales::orders::RENDFEJLST(Value(4));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].columns.size(), 28u);
  EXPECT_EQ(seen[0].columns[3], "Vevő adatai");
  EXPECT_EQ(arg(seen[0], 5).asArray()->size(), 5u);  // the totalled fields
  EXPECT_EQ(hooks, (std::vector<std::string>{"split 50", "mail 4 - - ''"}));
  EXPECT_NE(seen[0].help.find(",F6:Levelezés"), std::string::npos);
  EXPECT_NE(seen[0].help.find(",F5:Rendelés felosztás"), std::string::npos);
}

// The widened partner heading is this list's own: the task sees it while the list is open,
// every other task and the list's next opening the shared one.
TEST_F(OrderList, TheWidenedHeadingStaysInTheListAndTheCurrencyColumnsAreCut) {
  const std::string shared = TableDesc(rt::publics::get("partner")).array().at(3).asArray()->at(3).stringOr("");
  ASSERT_LT(rt::utf8Length(shared), 13u);
  firm("FEZOFUZ KFT");
  rt::publics::set("lAgExport", Value(true));
  std::string sharedMeanwhile;
  during = [&](BrowseSeen&) { sharedMeanwhile = rt::publics::get("partner").asArray()->at(3).asArray()->at(3).stringOr(""); };
  sales::orders::RENDFEJLST(Value(4));
  EXPECT_EQ(sharedMeanwhile, shared);  // what every other window reads
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].columns, (std::vector<std::string>{"2", "1", "6", "L3", "3", "8", "9", "7", "L3", "5", "14"}));
  EXPECT_EQ(seen[0].partnerHeading, rt::padr(shared, 13));
  EXPECT_EQ(TableDesc(rt::publics::get("partner")).array().at(3).asArray()->at(3).stringOr(""), shared);
  // Without the installation the currency columns stay.
  firm("DEMO KFT");
  sales::orders::RENDFEJLST(Value(4));
  EXPECT_EQ(seen[1].columns.size(), 14u);
  EXPECT_EQ(seen[1].partnerHeading, shared);
}

// The order intake's call: only the records it names, starting at the last; an empty list
// shows the whole table.
TEST_F(OrderList, RecordNumbersLimitTheList) {
  std::vector<double> limited;
  NamedStandIn limit("SETLIMITED", [&](rt::Args a) {
    for (const Value& r : a[1].asArray()->items) limited.push_back(r.numberOr(0));
    return Value();
  });
  during = [](BrowseSeen& s) { arg(s, 3).asArray()->at(4).asBlock()->call(rt::Args()); };
  sales::orders::RENDFEJLST(Value(2), Value(false), Value::array({Value(1), Value(2), Value(4)}));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(limited, (std::vector<double>{1, 2, 4}));
  EXPECT_EQ(seen[0].startRec, 1u);
  EXPECT_TRUE(seen[0].startBlock);  // then to the last of them
  during = nullptr;
  sales::orders::RENDFEJLST(Value(2), Value(false), Value::array());
  EXPECT_EQ(arg(seen[1], 3).asArray()->size(), 3u);
}

// The browse failing on the way: the deleted setting and the hot keys come back all the same.
TEST_F(OrderList, AnErrorInTheListGivesTheSettingsBack) {
  const Value partner = rt::publics::get("partner");
  const std::string shared = partner.asArray()->at(3).asArray()->at(3).stringOr("");
  firm("FEZOFUZ KFT");
  during = [](BrowseSeen&) { throw rt::RuntimeError(rt::ErrorInfo{}); };
  EXPECT_ANY_THROW(sales::orders::RENDFEJLST(Value(3)));
  EXPECT_TRUE(rt::currentTask().settings.deleted);
  EXPECT_TRUE(lookup::common::keyOf(kF9).isNil());
  // The widened heading went with the list.
  EXPECT_EQ(TableDesc(taskView(partner)).array().at(3).asArray()->at(3).stringOr(""), shared);
}

// New orders one after another: every saved one opens the next form, an order chosen in the
// customer check opens for change, a form left unsaved ends the entry.
TEST_F(OrderList, NewOrdersOneAfterAnother) {
  int calls = 0;
  formAnswer = [&](rt::Args) {
    ++calls;
    if (calls == 2) {
      sales::orders::orderFormState().sValasztottRend = Value(51);
      return Value(false);
    }
    return Value(calls != 4);
  };
  sales::orders::RFFELV();
  EXPECT_EQ(forms, (std::vector<std::string>{"0/1/F", "0/1/F", "51/2/F", "0/1/F"}));
  EXPECT_TRUE(rt::isEmpty(sales::orders::orderFormState().sValasztottRend));
  forms.clear();
  formAnswer = [](rt::Args) { return Value(false); };
  rt::callFunction("RFFELV", {Value(true)});
  EXPECT_EQ(forms, std::vector<std::string>{"0/1/T"});
  EXPECT_TRUE(rt::isEntryPoint("RFFELV"));
  EXPECT_TRUE(rt::isEntryPoint("RFMOD"));
  forms.clear();
  rt::callFunction("RFMOD", {Value(2), Value(true)});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].alias, "RENDFEJA");
  EXPECT_TRUE(seen[0].startBlock);
}

}  // namespace
}  // namespace vab::testing
