// The cash voucher query over small voucher tables: no criteria listing the whole table and
// printing from it, the vouchers per page deciding the new PDF pages (a count below one taken as
// three), the last flag on the last printed voucher even when the table's last record is a hidden
// cancelled one; the storno switch showing cancelled vouchers and "S" listing only them (hidden
// again beside the print or remainder switch); the remainder switch's criterion, keys and linked
// amount and remainder columns; the absent hooks keeping their keys off; everything given back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "finance/cash_closing/voucher_query.h"
#include "finance/tables/ledger_detail.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "print/lists/query_select.h"
#include "sales/helpers/helpers_fixture.h"
#include "util/byname.h"

namespace vab::finance::closing::cquery_voucher_query_test {

using rt::Value;
namespace fs = std::filesystem;

struct CqueryList {
  std::string title, help;
  std::vector<std::string> headings, sumHeadings;
  std::vector<double> numbers;
  std::vector<std::vector<Value>> rows;
  std::vector<bool> highlighted;
  std::string workFile;
  bool f11 = false, f12 = false;
};

std::string headingOf(const Value& c) {
  if (c.isNumeric()) return "field " + std::to_string(static_cast<int>(c.asNumber()));
  if (c.isArray() && c.asArray()->size() >= 1 && c.asArray()->at(1).isString()) return c.asArray()->at(1).asString();
  return "?";
}

class CqueryVoucherQuery : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    finance::ledger_detail::resetSettings();
    rt::publics::set("R_Nyelv", Value(1));
    rt::publics::set("FelhNev", Value("Demo Kft."));
    rt::publics::set("SMGrafic", Value(true));
    for (const char* n : {"KODBROWSE", "GENLEV", "SORTBEKER", "TEMPLSTGEN", "ABLAKZAR", "MMG", "RMESSAGEBOX", "MOZIZ", "PRNTJELZ",
                          "RPRINTINIT", "RPAGEINIT", "RSEGMENTINIT", "RPREVIEW", "RPRINTCLOSE", "LPDF"}) {
      if (const rt::FunctionInfo* f = rt::findFunction(n)) saved_.push_back(*f);
      else missing_.push_back(n);
    }
    // The voucher print records what the query hands it (the real one is put back afterwards).
    if (const rt::FunctionInfo* f = rt::findFunction("PTARBNY")) saved_.push_back(*f);
    else missing_.push_back("PTARBNY");
    rt::registerFunction("PTARBNY", [this](rt::Args a) {
      printed.push_back(a[1].numberOr(0));
      lastFlags.push_back(a[2].logicalOr(false));
      if (a.count() >= 3 && !a[3].isNumeric()) a.ref(3) = perPage;
      return Value();
    });
    for (const char* n : {"MOZIZ", "PRNTJELZ", "RPRINTINIT", "RSEGMENTINIT", "RPRINTCLOSE"})
      rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("LPDF", [](rt::Args) { return Value(true); });
    rt::registerFunction("RPAGEINIT", [this](rt::Args a) { return pages.push_back(static_cast<int>(a[1].numberOr(0))), Value(); });
    rt::registerFunction("RPREVIEW", [this](rt::Args) { return ++previews, Value(true); });
    rt::registerFunction("ABLAKZAR", [this](rt::Args) { return ++closed, Value(); });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      questions.push_back(a[3].stringOr(""));
      return Value(printAnswer);
    });
    rt::registerFunction("MMG", [this](rt::Args a) { return noData += a[1].numberOr(0) == 2, Value(); });
    rt::registerFunction("SORTBEKER", [this](rt::Args a) { return a.ref(1) = sortOrder, Value(); });
    rt::registerFunction("TEMPLSTGEN", [](rt::Args a) {
      std::string name = a[3].stringOr("");
      QueryOptions opt;
      opt.silent = Value(true);
      const Value area = TEMPLSTGEN(a[1], a[2], name, a[4], opt);
      a.ref(3) = Value(name);
      return area;
    });
    rt::registerFunction("GENLEV", [this](rt::Args a) {
      window = a[3];
      rows = a[5];
      specs = a[6];
      return answer ? answer(rows) : Value::array();
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      CqueryList l;
      l.title = a[3].asArray()->at(1).stringOr("");
      l.help = a[3].asArray()->at(2).stringOr("");
      l.f11 = util::callIfExists("SETKEY_R", {Value(-40)}).isBlock();
      l.f12 = util::callIfExists("SETKEY_R", {Value(-41)}).isBlock();
      for (const Value& c : a[4].asArray()->items) l.headings.push_back(headingOf(c));
      for (const Value& c : a[5].asArray()->items) l.sumHeadings.push_back(headingOf(c));
      table::WorkArea* h = table::workAreas().currentArea();
      const int headNo = h->number();
      table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].numberOr(headNo)));
      if (w->number() != headNo) l.workFile = w->file().path();
      const Value colour = a[8].asArray()->at(1);
      for (w->goTop(); !w->eof(); w->skip(1)) {
        if (w->number() != headNo) h->goTo(static_cast<uint32_t>(w->fieldGet(1).numberOr(0)));
        table::workAreas().select(headNo);
        l.numbers.push_back(h->fieldGet(1).numberOr(0));
        std::vector<Value> row;
        for (const Value& c : a[4].asArray()->items) {
          row.push_back(c.isNumeric() ? h->fieldGet(static_cast<int>(c.asNumber())) : c.asArray()->at(2).asBlock()->call({}));
          table::workAreas().select(headNo);
        }
        l.rows.push_back(row);
        l.highlighted.push_back(colour.asBlock()->call({}).asArray()->at(1).numberOr(0) == 1);
      }
      table::workAreas().select(headNo);
      lists.push_back(l);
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
               {"PTTSZOVEG", 'C', 35, 0}, {"PTTOSSZEG", 'N', 13, 2}, {"PTTMFOK", 'C', 9, 0}, {"PTTEMASZAM", 'C', 10, 0}},
              {"PTTSOR"});
    makeTable("KSZAMBAN", "kszamban",
              {{"KSZAMSZAM", 'C', 10, 0}, {"KBIZBANK", 'N', 5, 0}, {"KERTEK", 'N', 13, 2}, {"KPENZTSZ", 'N', 10, 0}},
              {"KSZAMSZAM", "KBIZBANK", "KPENZTSZ"});
    makeTable("BSZAMBAN", "bszamban",
              {{"BSZAMSZAM", 'C', 10, 0}, {"BBIZSZAM", 'N', 5, 0}, {"BERTEK", 'N', 13, 2}, {"BPENZTSZ", 'N', 10, 0}},
              {"BSZAMSZAM", "BBIZSZAM", "BPENZTSZ"});
    // The task's list columns: number, kind, date, partner, amount, desk, four signatories.
    std::vector<Value> set{Value(1), Value(2), Value(3), Value(5), Value(6), Value(15), Value(8), Value(9), Value(10), Value(11)};
    rt::publics::set("PtfLstSp", Value::array(set));
    rt::publics::set("PtfSumSp", Value::array({Value(6)}));
    rt::currentTask().settings.deleted = false;
  }
  void TearDown() override {
    for (const auto& n : missing_) rt::unregisterFunction(n);
    for (const auto& f : saved_) rt::registerFunction(f);
    rt::currentTask().settings.deleted = false;
    finance::ledger_detail::resetSettings();
    HelpersTest::TearDown();
  }

  void voucher(double number, double amount = 100, double partner = 7, bool deleted = false) {
    append(rt::publics::get("ptarfej"), {{Value(number, 0), Value("B"), date(2024, 5, 2), Value(partner, 0), Value("Vevő Kft."),
                                          Value(amount, 2), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(1),
                                          Value(), Value(""), Value(0.0, 5)}});
    if (!deleted) return;
    ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goBottom();
    ASSERT_TRUE(w->rlock());
    w->deleteRecord();
    w->commit();
    w->unlockAll();
    table::workAreas().closeAll();
  }
  void item(double number, const char* account, double amount, const char* job = "", bool deleted = false) {
    append(rt::publics::get("ptartet"),
           {{Value(number, 0), Value(1), Value("KP1"), Value(account), Value("Kiegyenlítés"), Value(amount, 2), Value(""), Value(job)}});
    if (!deleted) return;
    ASSERT_TRUE(DBSELECT(rt::publics::get("ptartet"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goBottom();
    ASSERT_TRUE(w->rlock());
    w->deleteRecord();
    w->commit();
    w->unlockAll();
    table::workAreas().closeAll();
  }
  void link(double number, double value) {
    append(rt::publics::get("kszamban"), {{Value("SZ-1"), Value(0), Value(value, 2), Value(number, 0)}});
  }
  static std::function<Value(const Value&)> fill(std::map<std::string, Value> given) {
    return [given](const Value& rows) {
      std::vector<Value> out;
      for (const Value& r : rows.asArray()->items) {
        const auto it = given.find(headingOf(r));
        if (it == given.end()) out.push_back(Value::array({Value(), Value()}));
        else out.push_back(it->second.isArray() ? it->second : Value::array({it->second, Value()}));  // a pair: from and to
      }
      return Value::array(out);
    };
  }
  void run(const Value& print, const Value& storno, const Value& remainder) {
    lists.clear();
    printed.clear();
    lastFlags.clear();
    pages.clear();
    questions.clear();
    noData = closed = previews = 0;
    PTF_LEV(print, storno, remainder);
    EXPECT_FALSE(rt::currentTask().settings.deleted) << "the deleted-record setting comes back";
    EXPECT_EQ(closed - previews, 1) << "the criteria window is closed once";
    EXPECT_EQ(TableDesc(rt::publics::get("ptarfej")).title(), "PTARFEJ");
    EXPECT_FALSE(util::callIfExists("SETKEY_R", {Value(-41)}).isBlock()) << "F12 given back";
    for (const CqueryList& l : lists) {
      if (!l.workFile.empty()) {
        EXPECT_FALSE(fs::exists(l.workFile)) << "the work table is erased";
      }
    }
  }
  static size_t col(const CqueryList& l, const std::string& heading) {
    for (size_t i = 0; i < l.headings.size(); ++i)
      if (l.headings[i] == heading) return i;
    ADD_FAILURE() << "no column " << heading;
    return 0;
  }

  std::vector<rt::FunctionInfo> saved_;
  std::vector<std::string> missing_;
  std::function<Value(const Value&)> answer;
  Value window, rows, specs;
  Value perPage = Value(2);
  Value sortOrder = Value::array();
  std::string printAnswer = "I";
  std::vector<CqueryList> lists;
  std::vector<double> printed;
  std::vector<bool> lastFlags;
  std::vector<int> pages;
  std::vector<std::string> questions;
  int noData = 0, closed = 0, previews = 0;
};

TEST_F(CqueryVoucherQuery, NoCriteriaListsTheTableAndPrintsItPagePerVouchersPerPage) {
  for (double n = 1; n <= 7; ++n) voucher(n);
  voucher(8, 100, 7, true);  // the table's last record is a cancelled voucher
  rt::publics::set("lFelad", Value(true));  // the posting hook is absent: no F12
  fs::create_directory(root_ + "/pdfdirp");  // the PDF viewer hook is absent: no F11
  answer = fill({});
  struct Case {
    Value perPage;
    std::vector<int> pages;
  } cases[] = {{Value(2), {1, 2, 3, 4}}, {Value(1), {1, 2, 3, 4, 5, 6, 7, 8}}, {Value(0), {1, 2, 3}}, {Value(-1), {1, 2, 3}}};
  for (const Case& c : cases) {
    perPage = c.perPage;
    run(Value(true), Value(), Value());
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].numbers, (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(lists[0].workFile.empty()) << "no criterion, no sort: the voucher table itself";
    EXPECT_FALSE(lists[0].f11);
    EXPECT_FALSE(lists[0].f12);
    EXPECT_EQ(lists[0].help.find("F12"), std::string::npos);
    EXPECT_NE(lists[0].help.find(",F5:Számla,Nyomtatás áttekintés után"), std::string::npos) << lists[0].help;
    EXPECT_EQ(questions, (std::vector<std::string>{"A bizonylatok nyomtatása indítható ?"}));
    EXPECT_EQ(printed, (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(lastFlags, (std::vector<bool>{false, false, false, false, false, false, true}));
    EXPECT_EQ(pages, c.pages) << c.perPage.numberOr(0);
    EXPECT_EQ(previews, 1);
  }
  // A no prints nothing.
  printAnswer = "N";
  run(Value(true), Value(), Value());
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(previews, 0);
}

TEST_F(CqueryVoucherQuery, SortedSelectionPrintsInListOrderWithTheLastFlagOnItsLastRow) {
  voucher(1, 300);
  voucher(2, 200);
  voucher(3, 100);
  voucher(4, 50);
  answer = fill({{"field 6", Value::array({Value(100.0, 2), Value(1000.0, 2)})}});  // vouchers 1 to 3
  sortOrder = Value::array({Value(6), Value(), Value()});  // by amount, the sixth criteria row
  run(Value(true), Value(), Value());
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].numbers, (std::vector<double>{3, 2, 1}));
  EXPECT_FALSE(lists[0].workFile.empty());
  EXPECT_EQ(printed, (std::vector<double>{3, 2, 1})) << "the numbers come from the voucher table through the work table";
  EXPECT_EQ(lastFlags, (std::vector<bool>{false, false, true}));
  EXPECT_NE(lists[0].title.find("Rendezettség"), std::string::npos) << lists[0].title;
}

TEST_F(CqueryVoucherQuery, BatchPagesTurnAfterEachFullPage) {
  struct Case {
    int count;
    double perPage;
    int page;
  } cases[] = {{1, 2, 0}, {2, 2, 2}, {4, 2, 3}, {6, 2, 4}, {1, 1, 2}, {3, 0, 2}, {2, 0, 0}, {6, -5, 3}, {0, 2, 0}};
  for (const Case& c : cases) EXPECT_EQ(batchPageAfter(c.count, Value::number(c.perPage)), c.page) << c.count << " " << c.perPage;
  EXPECT_EQ(batchPageAfter(3, Value()), 2) << "no number handed back counts as three";
}

TEST_F(CqueryVoucherQuery, StornoShowsCancelledVouchersAndSListsOnlyThem) {
  voucher(1);
  voucher(2, 100, 7, true);
  voucher(3);
  // The storno switch alone: cancelled vouchers listed and highlighted, six columns.
  answer = fill({});
  run(Value(), Value(true), Value());
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].numbers, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(lists[0].highlighted, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(lists[0].headings, (std::vector<std::string>{"field 1", "field 2", "field 3", "field 5", "field 6", "field 15"}));
  struct Case {
    const char* name;
    Value print, remainder;
    const char* storno;
    std::vector<double> listed;  // empty: the no-data message
  } cases[] = {
      {"S alone", Value(), Value(), "S", {2}},
      {"N alone", Value(), Value(), "N", {1, 3}},
      {"S beside printing", Value(true), Value(), "S", {}},
      {"the remainder offers no storno row", Value(), Value(true), "S", {1, 3}},
  };
  for (const Case& c : cases) {
    answer = fill({{"Stornó/Nem stornó", Value(c.storno)}});
    printAnswer = "N";
    run(c.print, Value(true), c.remainder);
    if (c.listed.empty()) {
      EXPECT_TRUE(lists.empty()) << c.name;
      EXPECT_EQ(noData, 1) << c.name;
      continue;
    }
    ASSERT_EQ(lists.size(), 1u) << c.name;
    EXPECT_EQ(lists[0].numbers, c.listed) << c.name;
    EXPECT_EQ(lists[0].workFile.empty(), c.remainder.isLogical()) << c.name << ": a criterion builds a work table";
  }
}

TEST_F(CqueryVoucherQuery, RemainderCriterionKeysAndColumns) {
  voucher(1, 10000);  // settles a supplier account, 9,990 linked: 10 left
  item(1, "454", 10000);
  link(1, 9990);
  voucher(2, 5000);  // fully linked
  item(2, "311", 5000);
  link(2, 5000);
  voucher(3, 800, 0);  // no partner
  item(3, "454", 800);
  // The remainder switch alone: its criterion last, F3 and F4, no linked columns.
  answer = fill({});
  run(Value(), Value(), Value(true));
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(std::string(rt::alltrim(rows.asArray()->at(rows.asArray()->size()).asArray()->at(1).stringOr(""))), "Maradvány van");
  EXPECT_EQ(window.asArray()->at(1).numberOr(0), 7) << "the window starts three rows lower";
  EXPECT_NE(lists[0].help.find(",F3:Összerendelés,F4:Számla kapcs.törlés"), std::string::npos);
  EXPECT_EQ(std::find(lists[0].headings.begin(), lists[0].headings.end(), "Maradvány;összeg"), lists[0].headings.end());
  for (const Value& r : rows.asArray()->items) EXPECT_NE(headingOf(r), "Stornó/Nem stornó");
  // The window's top row by variant: 4, 3 with the currency rows, 7 and 5 with the remainder.
  struct Top {
    bool currencies, remainder;
    int top;
  } tops[] = {{false, false, 4}, {true, false, 3}, {false, true, 7}, {true, true, 5}};
  rt::publics::set("lTobbPenzt", Value(true));
  for (const Top& t : tops) {
    rt::publics::set("DEVIZAS", Value(t.currencies));
    PTF_LEV2(Value(0), Value(), t.remainder ? Value(true) : Value(), Value());
    EXPECT_EQ(window.asArray()->at(1).numberOr(0), t.top) << t.currencies << t.remainder;
  }
  rt::publics::set("lTobbPenzt", Value(false));
  rt::publics::set("DEVIZAS", Value(false));
  // With the storno switch too: the linked amount and the remainder, also in the totals.
  run(Value(), Value(true), Value(true));
  ASSERT_EQ(lists.size(), 1u);
  const CqueryList& l = lists[0];
  EXPECT_EQ(l.sumHeadings, (std::vector<std::string>{"field 6", "Kapcsolt;összeg", "Maradvány;összeg"}));
  ASSERT_EQ(l.rows.size(), 3u);
  const double linked[] = {9990, 5000, 0}, left[] = {10, 0, 800};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(l.rows[i][col(l, "Kapcsolt;összeg")].numberOr(-1), linked[i]) << i;
    EXPECT_DOUBLE_EQ(l.rows[i][col(l, "Maradvány;összeg")].numberOr(-1), left[i]) << i;
  }
  // "Maradvány van": the yes letter lists the voucher with a partner, settlement items and a rest.
  struct Case {
    const char* answer;
    std::vector<double> listed;
  } cases[] = {{"I", {1}}, {"N", {2, 3}}};
  for (const Case& c : cases) {
    answer = fill({{"Maradvány van", Value(c.answer)}});
    run(Value(), Value(), Value(true));
    ASSERT_EQ(lists.size(), 1u) << c.answer;
    EXPECT_EQ(lists[0].numbers, c.listed) << c.answer;
  }
}

TEST_F(CqueryVoucherQuery, JobNumbersWhereTheHookAsksForThem) {
  voucher(1);
  item(1, "52", 100, "M-1");
  voucher(2);
  item(2, "52", 100, "M-1", true);  // only on a deleted item
  item(2, "52", 100, "M-2");
  voucher(3);
  item(3, "52", 100);
  // Without the hook: no job-number row, no column.
  answer = fill({});
  run(Value(), Value(true), Value());
  for (const Value& r : rows.asArray()->items) EXPECT_NE(headingOf(r), "Munkaszám");
  // With it: the row before the last criterion, the column after number and kind.
  if (!rt::findFunction("MSZMEZOKELL_")) missing_.push_back("MSZMEZOKELL_");
  else saved_.push_back(*rt::findFunction("MSZMEZOKELL_"));
  rt::registerFunction("MSZMEZOKELL_", [](rt::Args) { return Value(true); });
  struct Case {
    const char* job;
    std::vector<double> listed;
  } cases[] = {{"", {1, 2, 3}}, {"M-1", {1}}, {"M-2", {2}}, {"M-9", {}}};
  for (const Case& c : cases) {
    answer = fill({{"Munkaszám", Value(c.job)}});
    run(Value(), Value(true), Value());
    const size_t n = rows.asArray()->size();
    EXPECT_EQ(headingOf(rows.asArray()->at(n - 1)), "Munkaszám");
    EXPECT_EQ(headingOf(rows.asArray()->at(n)), "Stornó/Nem stornó");
    if (c.listed.empty()) {
      EXPECT_EQ(noData, 1) << c.job;
      continue;
    }
    ASSERT_EQ(lists.size(), 1u) << c.job;
    EXPECT_EQ(lists[0].numbers, c.listed) << c.job;
    EXPECT_EQ(lists[0].headings, (std::vector<std::string>{"field 1", "field 2", "Munkaszám"}));
    EXPECT_EQ(std::string(rt::alltrim(lists[0].rows[0][2].stringOr(""))), c.job[0] ? c.job : "M-1");
  }
}

TEST_F(CqueryVoucherQuery, PartnerColumnWithTheInvoiceReferenceOnlyWithItsSwitch) {
  voucher(1);
  append(rt::publics::get("ptartet"),
         {{Value(1.0, 0), Value(1), Value("KP1"), Value("311"), Value("SZ-7 szla kiegyenlitese"), Value(100.0, 2), Value(""), Value("")}});
  struct Case {
    const char* firm;
    bool marker;
    bool reference;
  } cases[] = {{"JOX Kft.", true, true}, {"JOX Kft.", false, false}, {"Demo Kft.", true, false}};
  for (const Case& c : cases) {
    rt::publics::set("FelhNev", Value(c.firm));
    fs::remove(root_ + "/PTSZLASZ.TXT");
    if (c.marker) std::ofstream(root_ + "/PTSZLASZ.TXT") << "";
    answer = fill({});
    run(Value(), Value(), Value());
    ASSERT_EQ(lists.size(), 1u);
    const std::string partner = lists[0].rows[0][3].stringOr("");
    if (c.reference) {
      EXPECT_EQ(std::string(rt::rtrim(partner)), "Vevő Kft. SZ-7 szla kiegyenlit") << c.firm;
    } else {
      EXPECT_EQ(lists[0].headings[3], "field 5") << c.firm << c.marker;
    }
  }
}

TEST_F(CqueryVoucherQuery, EscAndNoDataLeaveNothingBehind) {
  voucher(1);
  answer = nullptr;  // Esc in the criteria window
  run(Value(true), Value(true), Value(true));
  EXPECT_TRUE(lists.empty());
  EXPECT_EQ(noData, 0);
  answer = fill({{"field 6", Value(5000.0, 2)}});
  run(Value(), Value(), Value());
  EXPECT_TRUE(lists.empty());
  EXPECT_EQ(noData, 1);
}

}  // namespace vab::finance::closing::cquery_voucher_query_test
