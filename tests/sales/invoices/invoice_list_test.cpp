// The document list: which table, order, columns, totals, row colours, Enter action and hot keys
// each mode gets, the installation and module variants of the columns, and the hot keys, the
// deleted setting and the order given back when the list closes. The browse stands in and
// records what it was given.
#include "sales/invoices/invoice_list.h"

#include <map>

#include "sales/invoices/entry_points.h"
#include "sales/invoices/invoice_fixture.h"
#include "platform/rt/task.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/stdmsg.h"

namespace vab::testing {
namespace {

constexpr int F2 = -1, F3 = -2, F5 = -4, F6 = -5, F7 = -6, CtrlU = 21;

struct Seen {
  std::string alias;
  int order = 0;
  bool deletedShown = false;
  std::vector<std::string> columns;  // a field number, or a computed column's heading
  size_t sums = 0;
  std::string help;
  bool start = false;
  std::map<std::string, bool> marked;  // per document number (trimmed)
  std::map<int, bool> keys;
  Value enter;
};

class InvoiceListTest : public InvoiceTest {
 protected:
  void SetUp() override {
    InvoiceTest::SetUp();
    invoice("2025000001");
    add("szlafej", {{"SZAMLSZAM", Value("2025000002")}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 10))}}, true);
    invoice("2025000003", {{"SZLAPLD", Value(1)}});
    add("szallfej", {{"SZAMLSZAM", Value("S1")}, {"LKESZ", Value(9)}});
    add("szallfej", {{"SZAMLSZAM", Value("S2")}, {"LKESZ", Value(1)}}, true);
    rt::publics::set("lSzallVan", Value(true));
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      Seen s;
      table::WorkArea* w = table::workAreas().currentArea();
      s.alias = w->alias();
      s.order = w->order();
      s.deletedShown = !rt::currentTask().settings.deleted;
      for (const Value& c : a[4].asArray()->items)
        s.columns.push_back(c.isNumeric() ? std::to_string(c.asInt()) : c.asArray()->at(1).isString() ? c.asArray()->at(1).asString() : "lookup");
      s.sums = a[5].asArray()->size();
      s.help = a[3].asArray()->at(2).stringOr("");
      s.start = a[3].asArray()->at(3).isBlock();
      for (w->goTop(); !w->eof(); w->skip(1)) {
        const Value pair = a[8].asBlock()->call(rt::Args());
        s.marked[std::string(rt::rtrim(w->fieldGet(1).stringOr("")))] = pair.asArray()->at(1).numberOr(0) == 1;
      }
      for (int k : {F2, F3, F5, F6, F7, CtrlU}) s.keys[k] = rt::callFunction("SETKEY_R", {Value(k)}).isBlock();
      w->goTop();
      s.enter = a[12];
      if (a[12].isBlock()) a[12].asBlock()->call(rt::Args());
      seen.push_back(s);
      return Value::array();
    });
    for (const char* n : {"SZAMLAKARB", "SZAMLANYOM", "SZBORITPR", "OSSZLALSTKULD"})
      rt::registerFunction(n, [this, n](rt::Args a) {
        calls.push_back(std::string(n) + "(" + std::string(rt::rtrim(a[1].stringOr(""))) + ")");
        return Value();
      });
  }
  std::vector<Seen> seen;
  std::vector<std::string> calls;
};

TEST_F(InvoiceListTest, EachModeGetsItsTableOrderColumnsColoursAndKeys) {
  const std::vector<std::string> base{"1", "23", "2", "3", "lookup", "7", "Számla;összege", "Kerekítve",
                                      "4", "10", "lookup", "13", "22", "17"};
  std::vector<std::string> withCopies = base;
  withCopies.insert(withCopies.begin() + 1, "29");
  struct Case {
    Value nyom, szall;
    const char* alias;
    int order;
    std::vector<std::string> columns;
    std::vector<std::string> marked;  // rows in the marked colour
    const char* call;                 // what Enter started
    std::vector<int> keys;            // keys bound during the browse
  } cases[] = {
      {Value(), Value(), "SZLAFEJ", 2, base, {"2025000002"}, "SZBORITPR(2025000001)", {F2, F5}},
      {Value(true), Value(), "SZLAFEJ", 1, withCopies, {"2025000002", "2025000003"}, "SZAMLANYOM(2025000001)", {F2, F5, F6, F7, CtrlU}},
      {Value(2), Value(), "SZLAFEJ", 1, base, {"2025000002"}, "SZAMLAKARB(2025000001)", {}},
      {Value(3), Value(true), "SZALLFEJ", 1, base, {"S2"}, "SZAMLAKARB(S1)", {}},
      {Value(4), Value(true), "SZALLFEJ", 1, base, {"S1", "S2"}, "SZAMLAKARB(S1)", {}},
      {Value(), Value(true), "SZALLFEJ", 2, base, {"S1", "S2"}, "SZBORITPR(S1)", {F2}},
      {Value(), Value("x"), "SZLAFEJ", 2, base, {"2025000002"}, "SZBORITPR(2025000001)", {F2, F5}},
  };
  for (const Case& c : cases) {
    seen.clear();
    calls.clear();
    sales::SZAMLALST(c.nyom, c.szall);
    ASSERT_EQ(seen.size(), 1u);
    const Seen& s = seen[0];
    const std::string what = "mode " + std::string(c.nyom.isNil() ? "none" : c.nyom.isLogical() ? "print" : std::to_string(c.nyom.asInt())) +
                             (c.szall.logicalOr(false) ? " delivery" : "");
    EXPECT_EQ(s.alias, c.alias) << what;
    EXPECT_EQ(s.order, c.order) << what;
    EXPECT_TRUE(s.deletedShown) << what;
    EXPECT_EQ(s.columns, c.columns) << what;
    EXPECT_EQ(s.sums, 2u) << what;
    std::vector<std::string> marked;
    for (const auto& [n, m] : s.marked)
      if (m) marked.push_back(n);
    EXPECT_EQ(marked, c.marked) << what;
    EXPECT_EQ(calls, std::vector<std::string>{c.call}) << what;
    for (const auto& [k, bound] : s.keys)
      EXPECT_EQ(bound, std::find(c.keys.begin(), c.keys.end(), k) != c.keys.end()) << what << " key " << k;
    EXPECT_TRUE(rt::currentTask().settings.deleted) << what;
  }
}

TEST_F(InvoiceListTest, KeyHelpLinesAndTheKeysGivenBack) {
  const std::string title = TableDesc(rt::publics::get("szlafej")).title();
  const Value mine = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||.T.}"));
  rt::callFunction("SETKEY_R", {Value(F2), mine});
  sales::SZAMLALST();
  sales::SZAMLALST(Value(true));
  sales::SZAMLALST(Value(2));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].help, WMG("Kn") + ",F2:Megnéz,F5:Szállító nyomtatás");
  EXPECT_EQ(seen[1].help, WMG("Kn") + ",F2:Megnéz,F5:Szállító nyomtatás,F6:Boríték,F7:Nyomtatás beállítása");
  EXPECT_EQ(seen[2].help, WMG("K") + "," + LMG(1));
  EXPECT_TRUE(seen[0].start);
  EXPECT_TRUE(seen[2].start);
  EXPECT_EQ(rt::callFunction("SETKEY_R", {Value(F2)}).asBlock(), mine.asBlock());
  EXPECT_TRUE(rt::callFunction("SETKEY_R", {Value(CtrlU)}).isNil());
  EXPECT_EQ(TableDesc(rt::publics::get("szlafej")).title(), title);
}

TEST_F(InvoiceListTest, BankColumnsInstallationVariantsAndTheOnlineReportKey) {
  // The bank part present: its own test where it is linked in (bankbiz described), else a stand-in.
  const bool bankStandIn = !rt::functionExists("VANBANKBIZ");
  if (bankStandIn) rt::registerFunction("VANBANKBIZ", [](rt::Args) { return Value(true); }, 0, 0);
  else rt::publics::create("bankbiz", Value::array());
  // The settlement part's column routines, where it is not linked in.
  std::vector<const char*> settlementStandIns;
  for (const char* name : {"TELJ", "FIZET"})
    if (!rt::functionExists(name)) {
      rt::registerFunction(name, [](rt::Args) { return Value("0"); }, 0, 1);
      settlementStandIns.push_back(name);
    }
  rt::registerFunction("ONLSZELES", [](rt::Args) { return Value(true); }, 0, 0);
  rt::publics::set("FelhNev", Value("Muroka Bt."));
  sales::SZAMLALST(Value(true));
  sales::SZAMLALST();
  sales::SZAMLALST(Value(4));
  sales::SZAMLALST(Value(2));
  ASSERT_EQ(seen.size(), 4u);
  const std::string ref = TableDesc(rt::publics::get("szlafej")).array().at(2).asArray()->at(7).asString();
  EXPECT_EQ(seen[0].columns, (std::vector<std::string>{"1", "29", "23", "2", "3", "lookup", ref, "Számla;összege", "Teljesített",
                                                       "Hátralék", "Kerekítve", "4", "10", "lookup", "13", "22", "24"}));
  EXPECT_EQ(seen[1].columns, (std::vector<std::string>{"1", "23", "2", "3", "lookup", ref, "Számla;összege", "Teljesített",
                                                       "Hátralék", "Kerekítve", "4", "10", "lookup", "13", "22", "24"}));
  EXPECT_EQ(seen[0].sums, 4u);
  EXPECT_TRUE(seen[2].keys[F2]);
  EXPECT_TRUE(seen[2].keys[F3]);
  EXPECT_FALSE(seen[3].keys[F2]);
  if (bankStandIn) rt::unregisterFunction("VANBANKBIZ");
  for (const char* name : settlementStandIns) rt::unregisterFunction(name);
}

TEST_F(InvoiceListTest, MenuEntriesOpenTheEditorAndTheList) {
  Value jovair;
  std::vector<Value> args;
  rt::registerFunction("SZAMLAKARB", [&](rt::Args a) {
    rt::findVar("lJovair", jovair);
    args.assign(a.span().begin(), a.span().end());
    return Value();
  });
  rt::macroEval("SZFFELV(.T., .F., .F.)");
  EXPECT_TRUE(jovair.logicalOr(false));
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[0].numberOr(-1), 0);
  EXPECT_EQ(args[1].numberOr(-1), 1);
  EXPECT_FALSE(rt::varExists("lJovair"));
  // The menu's .F. for the hand-numbered form is no hand-numbered form; .T. is one.
  const struct {
    const char* call;
    bool handNumbered;
  } calls[] = {{"SZFFELV(.F., .F., .F.)", false}, {"SZFFELV(.F.)", false}, {"SZFFELV(.F., .T., .F.)", true}};
  for (const auto& c : calls) {
    args.clear();
    rt::macroEval(c.call);
    ASSERT_EQ(args.size(), 4u) << c.call;
    EXPECT_EQ(!args[2].isNil(), c.handNumbered) << c.call;
  }
  // Maintenance of delivery notes where the installation has none lists invoices.
  rt::publics::set("lSzallVan", Value(false));
  sales::SZLAFMOD(Value(2), Value(true));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].alias, "SZLAFEJ");
  rt::publics::set("lSzallVan", Value(true));
  sales::SZLAFMOD(Value(2), Value(true));
  EXPECT_EQ(seen[1].alias, "SZALLFEJ");
  EXPECT_TRUE(rt::isEntryPoint("SZFFELV"));
  EXPECT_TRUE(rt::isEntryPoint("SZLAFMOD"));
}

}  // namespace
}  // namespace vab::testing
