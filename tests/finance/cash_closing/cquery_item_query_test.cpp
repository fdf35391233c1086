// The voucher item query over small voucher tables: the criteria window's rows (the desk and
// currency rows, "BJCLIST.TXT"), the forint value of an item as a criterion and in the receipt
// and expense columns, the given-accounts criterion by prefix (a missing, blank or binary file
// marking nothing), the net/VAT/gross columns where the data directory's name holds "CEG" (the
// VAT of an item only from a VAT item of its own voucher), and what a cycle leaves behind: no
// work table, the deleted-record setting, the item table's title and relation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "finance/cash_closing/item_query.h"
#include "finance/tables/ledger_detail.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "print/lists/query_select.h"
#include "sales/helpers/helpers_fixture.h"
#include "util/byname.h"

namespace vab::finance::closing::cquery_item_query_test {

using rt::Value;
namespace fs = std::filesystem;

// One browse as the stand-in saw it: headings and the values of every column per row.
struct CqueryBrowse {
  std::string title, help;
  std::vector<std::string> headings;
  std::vector<std::string> sumHeadings;
  std::vector<std::vector<Value>> rows;
  std::vector<bool> highlighted;
  std::string workFile;
  bool deletedHidden = false;
};

std::string headingOf(const Value& c) {
  if (c.isNumeric()) return "field " + std::to_string(static_cast<int>(c.asNumber()));
  if (c.isArray() && c.asArray()->size() >= 1 && c.asArray()->at(1).isString()) return c.asArray()->at(1).asString();
  if (c.isArray() && c.asArray()->size() >= 3 && c.asArray()->at(3).isNumeric())
    return "header " + std::to_string(static_cast<int>(c.asArray()->at(3).asNumber()));
  return "?";
}

class CqueryItemQuery : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    finance::ledger_detail::resetSettings();
    finance::ledger_detail::resetVatAccounts();
    PTFOKKELL(Value(true));
    rt::publics::set("R_Nyelv", Value(1));
    rt::publics::set("FelhNev", Value("Demo Kft."));
    for (const char* n : {"KODBROWSE", "GENLEV", "SORTBEKER", "TEMPLSTGEN", "ABLAKZAR", "MMG", "RMESSAGEBOX"}) {
      if (const rt::FunctionInfo* f = rt::findFunction(n)) saved_.push_back(*f);
      else missing_.push_back(n);
    }
    rt::registerFunction("ABLAKZAR", [this](rt::Args) { return ++closed, Value(); });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) { return messages.push_back(a[3].stringOr("")), Value(); });
    rt::registerFunction("MMG", [this](rt::Args a) { return noData += a[1].numberOr(0) == 2, Value(); });
    rt::registerFunction("SORTBEKER", [this](rt::Args a) { return a.ref(1) = sortOrder, Value(); });
    // The built query engine, without its progress window.
    rt::registerFunction("TEMPLSTGEN", [](rt::Args a) {
      std::string name = a[3].stringOr("");
      QueryOptions opt;
      opt.silent = Value(true);
      const Value area = TEMPLSTGEN(a[1], a[2], name, a[4], opt);
      a.ref(3) = Value(name);
      return area;
    });
    rt::registerFunction("GENLEV", [this](rt::Args a) {
      ++windows;
      window = a[3];
      rows = a[5];
      specs = a[6];
      if (windows > 1 || !answer) return Value::array();
      a.ref(11) = Value("[feltételek]");
      return answer(rows);
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      CqueryBrowse b;
      b.title = a[3].asArray()->at(1).stringOr("");
      b.help = a[3].asArray()->at(2).stringOr("");
      b.deletedHidden = rt::currentTask().settings.deleted;
      titleSeen = TableDesc(rt::publics::get("ptartet")).title();
      for (const Value& c : a[4].asArray()->items) b.headings.push_back(headingOf(c));
      for (const Value& c : a[5].asArray()->items) b.sumHeadings.push_back(headingOf(c));
      table::WorkArea* items = table::workAreas().currentArea();
      const int itemNo = items->number();
      table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].numberOr(itemNo)));
      if (w->number() != itemNo) b.workFile = w->file().path();
      const Value colour = a[8].asArray()->at(1);
      for (w->goTop(); !w->eof(); w->skip(1)) {
        if (w->number() != itemNo) items->goTo(static_cast<uint32_t>(w->fieldGet(1).numberOr(0)));
        table::workAreas().select(itemNo);
        std::vector<Value> row;
        for (const Value& c : a[4].asArray()->items) {
          if (c.isNumeric()) row.push_back(items->fieldGet(static_cast<int>(c.asNumber())));
          else if (c.isArray() && c.asArray()->at(2).isBlock()) row.push_back(c.asArray()->at(2).asBlock()->call({}));
          else row.emplace_back();
          table::workAreas().select(itemNo);
        }
        b.highlighted.push_back(colour.asBlock()->call({}).asArray()->at(1).numberOr(0) == 1);
        b.rows.push_back(row);
      }
      table::workAreas().select(itemNo);
      browses.push_back(b);
      return Value();
    });
    makeTable("PTARFEJ", "ptarfej",
              {{"PTSZAM", 'N', 10, 0},    {"PTKIBE", 'C', 1, 0},     {"PTDATUM", 'D', 8, 0},    {"PTPARKOD", 'N', 4, 0},
               {"PTPARTNER", 'C', 30, 0}, {"PTOSSZEG", 'N', 13, 2},  {"PTMELL", 'N', 3, 0},     {"PTKIALL", 'N', 3, 0},
               {"PTELLEN", 'N', 3, 0},    {"PTUTAL", 'N', 3, 0},     {"PTPENZTAR", 'N', 3, 0},  {"PTTELJDAT", 'D', 8, 0},
               {"PTROGZDAT", 'D', 8, 0},  {"PTROGZKOD", 'N', 2, 0},  {"PTPENZTKOD", 'N', 1, 0}, {"PTSZLAKOD", 'N', 1, 0},
               {"PTDEVNEM", 'C', 3, 0},   {"PTDSZORZ", 'N', 9, 5}},
              {"PTSZAM", "PTDATUM"});
    makeTable("PTARTET", "ptartet",
              {{"PTTSOR", 'N', 10, 0}, {"PTTTETEL", 'N', 1, 0}, {"PTTKPJOG", 'C', 3, 0}, {"PTTFOKSZ", 'C', 9, 0},
               {"PTTSZOVEG", 'C', 35, 0}, {"PTTOSSZEG", 'N', 13, 2}, {"PTTMFOK", 'C', 9, 0}},
              {"PTTSOR"});
    makeTable("PENZTAR", "penztar", {{"PTKOD", 'N', 1, 0}, {"PTNEV", 'C', 15, 0}, {"PTFOK", 'C', 9, 0}, {"PTDEV", 'C', 3, 0}}, {},
              {{Value(1), Value("Házipénztár"), Value("381"), Value("")}, {Value(2), Value("Euró"), Value("3812"), Value("EUR")}});
    makeTable("FADO", "fado", {{"FAKOD", 'C', 3, 0}, {"FAKULCS", 'N', 5, 2}, {"FABEFOK", 'C', 9, 0}, {"FAKIFOK", 'C', 9, 0}}, {"FAKOD"},
              {{Value("27"), Value(27.0, 2), Value("467"), Value("466")}});
    rt::publics::set("PttLstSp", Value::array({Value(1), Value(2), Value(6)}));
    rt::publics::set("PttSumSp", Value::array({Value(6)}));
    rt::currentTask().settings.deleted = false;
  }
  void TearDown() override {
    for (const auto& n : missing_) rt::unregisterFunction(n);
    for (const auto& f : saved_) rt::registerFunction(f);
    rt::currentTask().settings.deleted = false;
    PTFOKKELL(Value(true));
    finance::ledger_detail::resetVatAccounts();
    finance::ledger_detail::resetSettings();
    HelpersTest::TearDown();
  }

  void voucher(double number, const char* kind, const char* currency = "", double rate = 0, int desk = 1) {
    append(rt::publics::get("ptarfej"), {{Value(number, 0), Value(kind), date(2024, 5, 2), Value(7), Value("Vevő Kft."), Value(0.0, 2),
                                          Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(desk), Value(),
                                          Value(currency), Value(rate, 5)}});
  }
  void item(double number, int n, const char* account, const char* text, double amount) {
    append(rt::publics::get("ptartet"),
           {{Value(number, 0), Value(n), Value("KP1"), Value(account), Value(text), Value(amount, 2), Value("")}});
  }
  void writeFile(const std::string& name, const std::string& content) {
    std::ofstream(root_ + "/" + name, std::ios::binary) << content;
  }

  // A criteria answer: the values given by row heading ("from" only or {from, to}), the other rows empty.
  static std::function<Value(const Value&)> fill(std::map<std::string, std::pair<Value, Value>> given) {
    return [given](const Value& rows) {
      std::vector<Value> out;
      for (const Value& r : rows.asArray()->items) {
        const auto it = given.find(headingOf(r));
        out.push_back(it == given.end() ? Value::array({Value(), Value()}) : Value::array({it->second.first, it->second.second}));
      }
      return Value::array(out);
    };
  }
  std::vector<std::string> rowTitles() const {
    std::vector<std::string> out;
    for (const Value& r : rows.asArray()->items) out.push_back(headingOf(r));
    return out;
  }
  static size_t col(const CqueryBrowse& b, const std::string& heading) {
    for (size_t i = 0; i < b.headings.size(); ++i)
      if (b.headings[i] == heading) return i;
    ADD_FAILURE() << "no column " << heading;
    return 0;
  }

  std::vector<rt::FunctionInfo> saved_;
  std::vector<std::string> missing_;
  std::function<Value(const Value&)> answer;
  Value sortOrder = Value::array();
  Value window, rows, specs;
  std::vector<CqueryBrowse> browses;
  std::vector<std::string> messages;
  std::string titleSeen;
  int windows = 0, closed = 0, noData = 0;
};

TEST_F(CqueryItemQuery, CriteriaRowsFollowDesksCurrenciesAndTheAccountList) {
  struct Case {
    bool several, currencies, list;
    int top;
    std::vector<std::string> present, absent;
  } cases[] = {
      {false, false, false, 3, {}, {"header 15", "header 17", "Érték Ft-ban", "Adott fők.számok"}},
      {true, false, false, 2, {"header 15"}, {"header 17", "Érték Ft-ban"}},
      {true, true, true, 2, {"header 15", "header 17", "Érték Ft-ban", "Adott fők.számok"}, {}},
  };
  for (const Case& c : cases) {
    rt::publics::set("lTobbPenzt", Value(c.several));
    rt::publics::set("DEVIZAS", Value(c.currencies));
    fs::remove(root_ + "/BJCLIST.TXT");
    if (c.list) writeFile("BJCLIST.TXT", "46\n");
    windows = 0;
    const Value r = PTT_LEV2(Value(0));
    ASSERT_TRUE(r.isArray());
    EXPECT_EQ(r.asArray()->at(3).stringOr(""), "Pénztárbizonylat tételek leválogatása");
    EXPECT_EQ(window.asArray()->at(1).numberOr(0), c.top);
    const auto titles = rowTitles();
    EXPECT_EQ(titles.front(), "field 1");
    EXPECT_EQ(titles.back(), "ÁFA tételek (Igen/Nem)") << "the VAT-items row closes the list";
    for (const auto& p : c.present) EXPECT_NE(std::find(titles.begin(), titles.end(), p), titles.end()) << p;
    for (const auto& p : c.absent) EXPECT_EQ(std::find(titles.begin(), titles.end(), p), titles.end()) << p;
  }
}

TEST_F(CqueryItemQuery, ReceiptAndExpenseInForintsAndTheForintCriterion) {
  rt::publics::set("lTobbPenzt", Value(true));
  rt::publics::set("DEVIZAS", Value(true));
  voucher(1, "B");                  // a forint receipt: rate 0
  voucher(2, "K", "EUR", 389.15);   // a currency expense
  item(1, 1, "311", "Befizetés", 1000);
  item(2, 1, "52", "Szállás", 0.30);
  item(2, 2, "52", "Taxi", 10);
  // No criterion: every item, receipt and expense apart, in forints by the voucher's rate.
  answer = fill({});
  PTT_LEV(Value("B"));
  ASSERT_EQ(browses.size(), 1u);
  const CqueryBrowse& b = browses[0];
  const std::vector<std::string> order{"field 1", "field 2", "header 3", "Bevétel", "Kiadás", "header 17", "Bevétel Ft", "Kiadás Ft",
                                       "field 4", "field 3", "field 5"};
  EXPECT_EQ(b.headings, order);
  EXPECT_EQ(b.sumHeadings, (std::vector<std::string>{"Bevétel", "Kiadás", "Kiadás Ft", "Bevétel Ft"}));
  ASSERT_EQ(b.rows.size(), 3u);
  struct Want {
    double in, out, inFt, outFt;
  } want[] = {{1000, 0, 1000, 0}, {0, 0.30, 0, 116.75}, {0, 10, 0, 3891.5}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(b.rows[i][col(b, "Bevétel")].numberOr(-1), want[i].in) << i;
    EXPECT_DOUBLE_EQ(b.rows[i][col(b, "Kiadás")].numberOr(-1), want[i].out) << i;
    EXPECT_DOUBLE_EQ(b.rows[i][col(b, "Bevétel Ft")].numberOr(-1), want[i].inFt) << i;
    EXPECT_DOUBLE_EQ(b.rows[i][col(b, "Kiadás Ft")].numberOr(-1), want[i].outFt) << i;
  }
  // The forint value as a criterion: a forint voucher's items count 0 there.
  browses.clear();
  windows = 0;
  closed = 0;
  answer = fill({{"Érték Ft-ban", {Value(1.0, 2), Value(999999.0, 2)}}});
  PTT_LEV(Value("B"));
  ASSERT_EQ(browses.size(), 1u);
  ASSERT_EQ(browses[0].rows.size(), 2u);
  EXPECT_EQ(browses[0].rows[0][0].numberOr(0), 2);
  EXPECT_EQ(browses[0].rows[1][0].numberOr(0), 2);
  EXPECT_FALSE(browses[0].workFile.empty());
  EXPECT_FALSE(fs::exists(browses[0].workFile)) << "the cycle's work table is erased";
  EXPECT_EQ(browses[0].title, "Pénztárbizonylat tételek leválogatása[feltételek]");
  EXPECT_EQ(titleSeen, browses[0].title) << "the browse's task sees its own title";
  EXPECT_EQ(TableDesc(rt::publics::get("ptartet")).title(), "PTARTET") << "the descriptor's title comes back";
  EXPECT_EQ(closed, 2) << "the criteria window closes after the cycle and after Esc";
}

TEST_F(CqueryItemQuery, GivenAccountsByPrefixAndListsThatMarkNothing) {
  voucher(1, "K");
  item(1, 1, "466", "27% ÁFA, Alap:1000.00", 270);
  item(1, 2, "3811", "Pénz", 5);
  item(1, 3, "311", "Vevő", 7);
  item(1, 4, "52", "Egyéb", 9);
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> marked;  // the accounts marked "I"
  } cases[] = {
      {"group prefix and a padded line", "46\r\n\n   3811  \n", {"466", "3811"}},
      {"blank lines only", "\n  \n\r\n", {}},
      {"binary bytes", std::string("\x01\x02\x00\x7f", 4), {}},
      {"too long", std::string(70000, '4'), {}},
  };
  for (const Case& c : cases) {
    writeFile("BJCLIST.TXT", c.content);
    PTFOKKELL(Value(true));
    ASSERT_TRUE(DBSELECT(rt::publics::get("ptartet"), Value(false), Value(1)));
    table::WorkArea* t = table::workAreas().currentArea();
    std::vector<std::string> marked;
    for (t->goTop(); !t->eof(); t->skip(1)) {
      const Value v = PTFOKKELL();
      if (v.stringOr("") == "I") marked.push_back(std::string(rt::alltrim(t->fieldGet(4).stringOr(""))));
      else EXPECT_EQ(v.stringOr(""), "N") << c.name;
    }
    EXPECT_EQ(marked, c.marked) << c.name;
    table::workAreas().closeAll();
  }
  // Through the query: the criterion "I" lists only the given accounts.
  writeFile("BJCLIST.TXT", "46\n3811\n");
  PTFOKKELL(Value(true));
  answer = fill({{"Adott fők.számok", {Value("I"), Value()}}});
  PTT_LEV();
  ASSERT_EQ(browses.size(), 1u);
  ASSERT_EQ(browses[0].rows.size(), 2u);
  EXPECT_EQ(browses[0].rows[0][1].numberOr(0), 1);
  EXPECT_EQ(browses[0].rows[1][1].numberOr(0), 2);
}

TEST_F(CqueryItemQuery, NetVatGrossWhereTheDirectoryIsCegAndVatOnlyFromTheSameVoucher) {
  voucher(1, "K");
  voucher(2, "K");
  voucher(3, "K");
  item(1, 1, "52", "Anyag", 10000);
  item(1, 2, "466", "27% ÁFA, Alap:10000.00", 2700);
  item(2, 1, "52", "Posta", 500);  // the last item of voucher 2: voucher 3's VAT item is not its VAT
  item(3, 1, "466", "27% ÁFA, Alap:100.00", 27);
  const std::string ceg = root_ + "_CEG";
  fs::create_directory_symlink(root_, ceg);
  struct Case {
    bool cegDir;
    const char* vat;
    bool netColumns;
  } cases[] = {{true, "N", true}, {false, "N", false}, {true, "", false}};
  for (const Case& c : cases) {
    browses.clear();
    windows = 0;
    rt::setTaskDataDir(c.cegDir ? ceg : root_);
    answer = fill({{"ÁFA tételek (Igen/Nem)", {Value(c.vat), Value()}}});
    PTT_LEV();
    ASSERT_EQ(browses.size(), 1u);
    const CqueryBrowse& b = browses[0];
    const bool has = std::find(b.headings.begin(), b.headings.end(), "Bruttó") != b.headings.end();
    EXPECT_EQ(has, c.netColumns) << c.cegDir << c.vat;
    if (!has) continue;
    EXPECT_EQ(b.sumHeadings, (std::vector<std::string>{"Nettó", "Áfa", "Bruttó"}));
    ASSERT_EQ(b.rows.size(), 2u) << "the VAT items themselves are not listed";
    EXPECT_DOUBLE_EQ(b.rows[0][col(b, "Nettó")].numberOr(-1), 10000);
    EXPECT_DOUBLE_EQ(b.rows[0][col(b, "Áfa")].numberOr(-1), 2700);
    EXPECT_DOUBLE_EQ(b.rows[0][col(b, "Bruttó")].numberOr(-1), 12700);
    EXPECT_DOUBLE_EQ(b.rows[1][col(b, "Áfa")].numberOr(-1), 0);
    EXPECT_DOUBLE_EQ(b.rows[1][col(b, "Bruttó")].numberOr(-1), 500);
  }
  rt::setTaskDataDir(root_);
  fs::remove(ceg);
}

TEST_F(CqueryItemQuery, DeletedItemsHighlightedOrHiddenAndTheSettingBack) {
  voucher(1, "B");
  item(1, 1, "311", "Élő", 10);
  item(1, 2, "311", "Törölt", 20);
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptartet"), Value(false), Value(0)));
  table::WorkArea* t = table::workAreas().currentArea();
  t->goTo(2);
  ASSERT_TRUE(t->rlock());
  t->deleteRecord();
  t->commit();
  t->unlockAll();
  table::workAreas().closeAll();
  struct Case {
    const char* firm;
    std::vector<bool> highlighted;
  } cases[] = {{"Demo Kft.", {false, true}}, {"Zeta Bt.", {false}}};
  for (const Case& c : cases) {
    browses.clear();
    windows = 0;
    rt::publics::set("FelhNev", Value(c.firm));
    answer = fill({{"field 6", {Value(1.0, 2), Value(100.0, 2)}}});
    PTT_LEV();
    ASSERT_EQ(browses.size(), 1u) << c.firm;
    EXPECT_EQ(browses[0].highlighted, c.highlighted) << c.firm;
    EXPECT_FALSE(rt::currentTask().settings.deleted) << "the deleted-record setting comes back";
  }
  // No matching item: the no-data message, the window again, nothing left open.
  browses.clear();
  windows = 0;
  answer = fill({{"field 6", {Value(500.0, 2), Value(600.0, 2)}}});
  PTT_LEV();
  EXPECT_TRUE(browses.empty());
  EXPECT_EQ(noData, 1);
  EXPECT_EQ(windows, 2);
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptartet"), Value(false), Value(1)));
  EXPECT_TRUE(table::workAreas().currentArea()->relations().empty()) << "the relation ends with the query";
}

}  // namespace vab::finance::closing::cquery_item_query_test
