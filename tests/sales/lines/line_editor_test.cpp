// The line editor: the columns and the line form for each shape of line table and document, the
// work table of a new document with the order lines taken over, and leaving: what is written,
// numbered and posted on each way out, and how a save that stopped part way is finished.
#include "sales/lines/line_editor.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "platform/rt/dates.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/dbf.h"
#include "platform/table/python_reader.h"
#include "sales/conversions/conversion_sources.h"
#include "sales/conversions/credit_invoice.h"
#include "sales/conversions/note_invoice.h"
#include "sales/conversions/order_convert.h"
#include "sales/invoices/doc_state.h"
#include "docstore/write_unit.h"
#include "sales/invoices/header_editor.h"
#include "sales/lines/cash_sale/sale_save.h"
#include "sales/lines/line_helpers.h"
#include "sales/lines/line_values.h"
#include "sales/lines/lines_fixture.h"
#include "stock/movements/movement_transfer.h"
#include "stock/movements/movement_unit.h"
#include "stock/movements/turnover_lists.h"
#include "stock/posting/line_posting.h"
#include "stock/posting/stock_query.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::testing {
namespace {

using sales::lines::LineEditor;
using sales::lines::SZTETKARB;

std::vector<table::FieldDef> baseLineFields() {
  return {{"SZAMLSZM", 'C', 10, 0}, {"TETSZ", 'N', 2, 0},    {"CIKKSZAM", 'C', 14, 0}, {"ELMENNY", 'N', 9, 2},
          {"ELEGYSAR", 'N', 10, 2}, {"ARENGEDM", 'N', 4, 1}, {"CFAJTA", 'C', 1, 0},   {"ELSZAMAR", 'N', 10, 2},
          {"RENDSZM", 'N', 10, 0},  {"RENDTETSZ", 'N', 2, 0}};
}

// The invoice lines in a table of the shape a test needs.
class ShapedLines : public LineEditorTest {
 protected:
  // The invoice-line table with only the base fields and `extra`.
  void lineTable(std::vector<table::FieldDef> extra) {
    table::workAreas().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(data_)) {
      const std::string n = rt::upper(e.path().filename().string());
      if (n.rfind("SZLATET.", 0) == 0 || n.rfind("SZLAT_", 0) == 0) std::filesystem::remove(e.path());
    }
    auto fields = baseLineFields();
    fields.insert(fields.end(), extra.begin(), extra.end());
    table::createTable((data_ / "SZLATET.DBF").string(), fields);
  }
};

class LineEditorColumns : public ShapedLines {
 protected:
  Value list(const char* name) { return util::varValue(name); }
  static std::string headingOf(const Value& entry) {
    const Value spec = entry.asArray()->at(1);
    return spec.isArray() ? spec.asArray()->at(1).stringOr("") : "";
  }
};

std::vector<table::FieldDef> sizeGroup() {
  return {{"SZMERET", 'C', 10, 0},   {"SZMOTOR", 'C', 20, 0},  {"SZRENDSZ", 'C', 10, 0}, {"SZEGYSULY", 'N', 10, 3},
          {"SZSULYSZ", 'N', 10, 3},  {"SZMEGJ", 'C', 60, 0},   {"SZCSOPORT", 'C', 10, 0}, {"SZRAJZSZ", 'C', 20, 0}};
}

std::vector<table::FieldDef> withWarehouse(std::vector<table::FieldDef> f) {
  f.insert(f.begin(), {"STRAKTAR", 'N', 3, 0});
  return f;
}

TEST_F(LineEditorColumns, ShapesOfTheLineTableAndTheDocument) {
  struct Case {
    const char* name;
    std::vector<table::FieldDef> extra;
    const char* currency;
    double rate;
    size_t columns, entries;
    std::vector<int> sums;
    int besideAt;  // the column of the document totals
    int warehouseColumn;
  };
  const std::vector<Case> cases = {
      {"forints, no optional field", {}, "", 0, 11, 14, {7, 10, 11}, 36, 0},
      {"remark field", {{"SZTMEGJ", 'C', 40, 0}}, "", 0, 12, 15, {7, 10, 11}, 36, 0},
      {"line warehouse", {{"STRAKTAR", 'N', 3, 0}}, "", 0, 12, 15, {8, 11, 12}, 36, 3},
      {"currency with VAT", {}, "EUR", 310.5, 11, 20, {7, 10}, 33, 0},
      {"multiplier without a code", {}, "", 310.5, 11, 14, {7, 10, 11}, 36, 0},
      {"size group in forints", sizeGroup(), "", 0, 11, 14, {7, 10, 11}, 36, 0},
      {"size group in a currency", sizeGroup(), "EUR", 310.5, 18, 27, {7, 10}, 33, 0},
      // The sums stay under the columns they total: the forint value moves by seven with the group.
      {"warehouse and size group in a currency", withWarehouse(sizeGroup()), "EUR", 310.5, 19, 28, {8, 18}, 33, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lineTable(c.extra);
    const std::string number = std::string("K") + std::to_string(&c - cases.data());
    invoice(number.c_str(), {{"DEVNEM", Value(c.currency)}, {"DEVSZORZ", Value(c.rate, 5)}});
    onHeader(number.c_str());
    LineEditor ed(args(number.c_str(), 4));
    ASSERT_TRUE(ed.setUp());
    EXPECT_EQ(ed.columns.asArray()->size(), c.columns);
    const Value form = list("TBFldVez");
    ASSERT_EQ(form.asArray()->size(), c.entries);
    EXPECT_EQ(list("TBFldPos").asArray()->size(), c.entries);
    std::vector<int> sums;
    for (const Value& s : list("aTetSumBlock").asArray()->items) sums.push_back(static_cast<int>(s.asArray()->at(1).numberOr(0)));
    EXPECT_EQ(sums, c.sums);
    int beside = 0;
    for (const Value& p : list("TBFldPos").asArray()->items)
      if (p.isArray()) beside = static_cast<int>(p.asArray()->at(2).numberOr(0));
    EXPECT_EQ(beside, c.besideAt);
    if (c.warehouseColumn) {
      EXPECT_EQ(ed.columns.asArray()->at(3).numberOr(0), 11);  // STRAKTAR's position
      EXPECT_EQ(form.asArray()->at(3).asArray()->at(1).numberOr(0), 11);
    }
    // A deleted line is drawn in the first colour pair.
    EXPECT_EQ(rt::evalBlock(ed.colorRule.asArray()->at(1)).asArray()->at(1).numberOr(0), 3);
  }
}

TEST_F(LineEditorColumns, CurrencyHeadingsCarryTheCodeAndTheForintEntriesFollow) {
  lineTable({});
  invoice("E", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(310.5, 5)}});
  onHeader("E");
  LineEditor ed(args("E", 4));
  ASSERT_TRUE(ed.setUp());
  const Value form = list("TBFldVez");
  ASSERT_EQ(form.asArray()->size(), 20u);
  EXPECT_EQ(ed.nErtekPos, 9);
  std::vector<std::string> h;
  for (size_t i = 9; i <= 20; ++i) h.push_back(headingOf(form.asArray()->at(i)));
  EXPECT_EQ(h, (std::vector<std::string>{"Nettó EUR", "Számla netto  EUR", "ÁFA EUR", "Számla ÁFA    EUR", "Bruttó EUR",
                                         "Számla brutto EUR", "Nettó érték Ft", "Számla netto  Ft", "ÁFA érték Ft",
                                         "Számla ÁFA    Ft", "Bruttó érték Ft", "Számla brutto Ft"}));
}

TEST_F(LineEditorColumns, CorrectiveInvoiceTakesAnyQuantityUnlessLinesCarryAWarehouse) {
  for (bool warehouse : {false, true}) {
    SCOPED_TRACE(warehouse);
    lineTable(warehouse ? std::vector<table::FieldDef>{{"STRAKTAR", 'N', 3, 0}} : std::vector<table::FieldDef>{});
    const char* number = warehouse ? "H2" : "H1";
    invoice(number, {{"SZMEGJ", Value("Helyesbítő")}});
    onHeader(number);
    LineEditor ed(args(number, 4));
    ASSERT_TRUE(ed.setUp());
    const Value valid = list("TBFldVez").asArray()->at(warehouse ? 4 : 3).asArray()->at(3);
    ASSERT_TRUE(valid.isBlock());
    EXPECT_EQ(valid.asBlock()->source() == "{||.T.}", !warehouse);
  }
}

// A new document's work table and the order lines taken over.
class LineWorkTest : public ShapedLines {
 protected:
  void SetUp() override {
    ShapedLines::SetUp();
    lineTable({{"SZTAFA", 'C', 2, 0}});
    sales::lines::line_helpers_detail::forgetSwitches();
    rt::registerFunction("BVALASZT", [this](rt::Args) {
      ++pickers;
      if (mark) mark();
      return Value(true);
    });
    rt::registerFunction("LASTKEY", [this](rt::Args) { return Value(lastKey); });
  }
  void TearDown() override {
    sales::lines::line_helpers_detail::forgetSwitches();
    ShapedLines::TearDown();
  }
  // Opens the editor on a new invoice up to its browse: the work table's lines.
  std::vector<std::string> openNew(std::unique_ptr<LineEditor>& ed) {
    const int work = newInvoice();
    ed = std::make_unique<LineEditor>(args("", 1, work));
    EXPECT_TRUE(ed->setUp());
    EXPECT_TRUE(ed->makeWorkTable());
    ed->takeOverOrders();
    std::vector<std::string> out;
    table::WorkArea* w = table::workAreas().area(ed->nSzlaTetFile);
    for (w->goTop(); !w->eof(); w->skip(1)) {
      std::string s = std::to_string(static_cast<int>(w->fieldGet(2).numberOr(0))) + " " +
                      std::string(rt::rtrim(w->fieldGet(3).stringOr(""))) + " " + rt::fixedText(w->fieldGet(4).numberOr(0), 0);
      if (const int p = w->fieldPos("STRAKTAR"); p > 0 && !rt::isEmpty(w->fieldGet(p))) s += " @" + rt::fixedText(w->fieldGet(p).numberOr(0), 0);
      out.push_back(s);
    }
    return out;
  }
  // A single-order row: article name/code, ordered, open, stock, price, discount, the other, item, mark.
  static Value singleRow(const char* article, double open, double stock, bool marked = true) {
    return Value::array({Value("Áru"), Value(open, 2), Value(rt::str(open, 10, 2)), Value(rt::str(stock, 10, 2)), Value(1000.0, 2),
                         Value(0.0, 1), Value(article), Value(1), Value(marked)});
  }
  static Value combinedRow(int order, const char* article, double open, double stock, bool marked = true) {
    return Value::array({Value(order), Value(article), Value("Áru"), Value(open, 2), Value(rt::str(open, 10, 2)),
                         Value(rt::str(stock, 10, 2)), Value(1000.0, 2), Value(0.0, 1), Value(""), Value(1), Value(marked)});
  }
  void orders(std::vector<Value> rows) { sales::docState().aRendTet = Value::array(std::move(rows)); }

  int pickers = 0;
  int lastKey = 13;
  std::function<void()> mark;
};

TEST_F(LineWorkTest, WithoutOrderLinesOneEmptyLine) {
  std::unique_ptr<LineEditor> ed;
  EXPECT_EQ(openNew(ed), (std::vector<std::string>{"1  0"}));
  EXPECT_EQ(pickers, 0);
  EXPECT_GT(ed->firstLine, 0);
  // The work table is this workstation's, beside the line table.
  EXPECT_NE(ed->nSzlaTetFile, ed->lineTableArea);
  EXPECT_EQ(rt::upper(table::workAreas().area(ed->nSzlaTetFile)->alias()), "SZLATETA");
}

TEST_F(LineWorkTest, ANewInvoiceShowsItsOwnLinesAndTotalsNotThoseTheLineTableStandsOn) {
  // A stored invoice whose header keeps its net, and the line table left on its line.
  invoice("K", {{"SZFNETTO", Value(600000.0, 2)}, {"SZOSSZEG", Value(762000.0, 2)}});
  add("szlatet", {{"SZAMLSZM", Value("K")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A27")}, {"ELMENNY", Value(1.0, 2)},
                  {"ELEGYSAR", Value(600000.0, 2)}, {"SZTAFA", Value("27")}});
  // A new invoice N1 without lines, entered in its work tables.
  const int work = newInvoice({{"SZAMLSZAM", Value("N1")}});
  LineEditor ed(args("N1", 1, work));
  ASSERT_TRUE(ed.setUp());
  ASSERT_TRUE(ed.makeWorkTable());
  ed.takeOverOrders();
  table::WorkArea* shared = table::workAreas().area(ed.lineTableArea);
  table::WorkArea* lines = table::workAreas().area(ed.nSzlaTetFile);
  ASSERT_TRUE(shared && lines && shared != lines);
  shared->goTo(1);
  ASSERT_EQ(rt::rtrim(shared->fieldGet(1).stringOr("")), "K");
  lines->goTop();
  ASSERT_FALSE(lines->eof());
  table::workAreas().select(ed.nSzlaTetFile);

  // The line form as it shows the line: its values, the entries' display blocks in their order.
  const Value form = util::varValue("TBFldVez");
  auto lineFormShows = [&] {
    rt::PrivateScope formScope;
    std::vector<Value> line;
    for (int f = 1; f <= lines->fieldCount(); ++f) line.push_back(lines->fieldGet(f));
    line.resize(line.size() + 25);
    formScope.declare("aGet", Value::array(std::move(line)));
    // The value entries: the line's net, the document's, the line's VAT, the document's, gross.
    std::vector<std::string> values;
    for (const Value& e : form.asArray()->items) {
      const Value display = e.asArray()->at(5);
      if (!display.isBlock()) continue;
      const Value v = rt::evalBlock(display);
      if (display.asBlock()->source().rfind("{||TESzam(", 0) == 0) values.push_back(rt::fixedText(v.numberOr(-1), 2));
    }
    if (values.size() != 6) return "value entries: " + std::to_string(values.size());
    return values[1] + " " + values[3] + " " + values[5];
  };
  // The browse's net value of the line under it.
  auto browseNet = [&] {
    const Value net = rt::evalBlock(ed.columns.asArray()->at(7).asArray()->at(2));
    return rt::fixedText(net.numberOr(-1), 2);
  };

  sales::lines::TESZAM(Value(0));
  EXPECT_EQ(lineFormShows(), "0.00 0.00 0.00");
  EXPECT_EQ(table::workAreas().current(), ed.nSzlaTetFile);
  EXPECT_EQ(browseNet(), "0.00");
  EXPECT_EQ(table::workAreas().current(), ed.nSzlaTetFile);

  // One line of 2 x 1000 at 27 %: the document is that line alone.
  lines->dbrlock(lines->recNo());
  lines->fieldPut("SZTAFA", Value("27"));
  fill(*lines, "A27", 2, 1000);
  EXPECT_EQ(lineFormShows(), "2000.00 540.00 2540.00");
  EXPECT_EQ(browseNet(), "2000.00");
  EXPECT_EQ(table::workAreas().current(), ed.nSzlaTetFile);
  ed.discardNew();
  ed.restore();
}

TEST_F(LineWorkTest, SingleOrderIntake) {
  struct Case {
    const char* name;
    bool takeOverMarker;
    int key;
    std::vector<Value> rows;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"limited by stock", false, 13, {singleRow("A27", 5, 3), singleRow("A18", 2, 9)}, {"1 A27 3", "2 A18 2"}},
      {"no stock, not taken", false, 13, {singleRow("A27", 5, 0), singleRow("A18", 2, 9, false)}, {"1  0"}},
      {"no stock, taken whole with the marker", true, 13, {singleRow("A27", 5, 0)}, {"1 A27 5"}},
      {"two rows of one article share its stock", false, 13, {singleRow("A27", 6, 10), singleRow("A27", 7, 10)},
       {"1 A27 6", "2 A27 4"}},
      {"left with Esc", false, 27, {singleRow("A27", 5, 3)}, {"1  0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.takeOverMarker) std::ofstream(data_ / "RT_SZT.TXT") << "";
    else std::filesystem::remove(data_ / "RT_SZT.TXT");
    lastKey = c.key;
    orders(c.rows);
    std::unique_ptr<LineEditor> ed;
    EXPECT_EQ(openNew(ed), c.lines);
    if (c.key == 27) {
      EXPECT_EQ(util::varValue("OsszFt").numberOr(-1), 0);
    }
    ed.reset();
    sales::work_files_detail::reset();
    table::workAreas().closeAll();
  }
}

TEST_F(LineWorkTest, OpenQuantitySpreadOverTheWarehousesInTheirOrder) {
  lineTable({{"STRAKTAR", 'N', 3, 0}});
  // The warehouses holding the article come in warehouse order: 3 then 5, or 5 then 3.
  for (bool smallFirst : {true, false}) {
    SCOPED_TRACE(smallFirst);
    const char* article = smallFirst ? "A27" : "A18";
    add("raktar", {{"RAKSZAM", Value(1)}, {"RASZAM", Value(article)}, {"RNYITOKM", Value(smallFirst ? 3.0 : 5.0, 3)}});
    add("raktar", {{"RAKSZAM", Value(2)}, {"RASZAM", Value(article)}, {"RNYITOKM", Value(smallFirst ? 5.0 : 3.0, 3)}});
    orders({singleRow(article, 4, 8)});
    std::unique_ptr<LineEditor> ed;
    const auto lines = openNew(ed);
    const std::vector<std::string> want = smallFirst ? std::vector<std::string>{"1 A27 3 @1", "2 A27 1 @2"}
                                                     : std::vector<std::string>{"1 A18 4 @1", "2 A18 0 @2"};
    EXPECT_EQ(lines, want);
    ed.reset();
    sales::work_files_detail::reset();
    table::workAreas().closeAll();
  }
}

TEST_F(LineWorkTest, CombinedIntake) {
  std::ofstream(data_ / "OSSZREND.TXT") << "";
  sales::lines::line_helpers_detail::forgetSwitches();
  // Nothing marked, and no return to the marking: nothing taken, every order number 0.
  orders({combinedRow(11, "A27", 5, 10, false), combinedRow(12, "A18", 2, 10, false)});
  answers = {"N"};
  std::unique_ptr<LineEditor> ed;
  EXPECT_EQ(openNew(ed), (std::vector<std::string>{"1  0"}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Nincs kijelölt rendelés !|Visszatér a kijelöléshez ?");
  for (const Value& r : sales::docState().aRendTet.asArray()->items) EXPECT_EQ(r.asArray()->at(1).numberOr(-1), 0);
  ed.reset();
  sales::work_files_detail::reset();
  table::workAreas().closeAll();

  // Two rows of one article with stock 10: the second row's stock is lowered by the first's.
  const Value rows = Value::array({combinedRow(11, "A27", 6, 10), combinedRow(12, "A27", 7, 10)});
  sales::docState().aRendTet = rows;
  boxes.clear();
  EXPECT_EQ(openNew(ed), (std::vector<std::string>{"1 A27 6", "2 A27 4"}));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(rows.asArray()->at(1).asArray()->at(11).numberOr(0), 1);  // the line made from it
  EXPECT_EQ(rows.asArray()->at(2).asArray()->at(11).numberOr(0), 2);
  EXPECT_EQ(util::varValue("OsszFt").numberOr(0), 10000);
}

TEST_F(LineWorkTest, CombinedIntakeOverLotsOfEachWarehouse) {
  std::ofstream(data_ / "OSSZREND.TXT") << "";
  sales::lines::line_helpers_detail::forgetSwitches();
  lineTable({{"STRAKTAR", 'N', 3, 0}});
  int lists = 0;
  rt::registerFunction("RAKKESZLGY", [&](rt::Args) {
    ++lists;
    return Value::array({Value::array({Value("A27"), Value(1), Value(2.0, 2), Value(0), Value(""), Value(false)}),
                         Value::array({Value("A27"), Value(2), Value(5.0, 2), Value(0), Value(""), Value(false)})});
  });
  orders({combinedRow(11, "A27", 3, 7), combinedRow(12, "A27", 3, 7)});
  std::unique_ptr<LineEditor> ed;
  // 3 from lots 2 + 1, then 3 more from the second lot's 4 left: each lot used once, in order.
  EXPECT_EQ(openNew(ed), (std::vector<std::string>{"1 A27 2 @1", "2 A27 1 @2", "3 A27 3 @2"}));
  EXPECT_EQ(lists, 2);
}

// Leaving the editor: what is written, numbered and posted.
class LineClosingTest : public LineEditorTest {
 protected:
  void SetUp() override {
    LineEditorTest::SetUp();
    stock("A27", 10);
    stock("A18", 10);
  }
  int runNew(Fields more = {}) {
    const int work = newInvoice(more);
    return SZTETKARB(args("", 1, work));
  }
  void stored(const char* number, int item, const char* article, double qty, double price) {
    add("szlatet", {{"SZAMLSZM", Value(number)}, {"TETSZ", Value(item)}, {"CIKKSZAM", Value(article)}, {"ELMENNY", Value(qty, 2)},
                    {"ELEGYSAR", Value(price, 2)}, {"SZTAFA", Value("27")}, {"STRAKTAR", Value(1)}});
  }
  // The header of a stored invoice carries what the header editor writes back after its lines:
  // its state and its gross as its lines give it.
  void writtenBack(const std::string& number) {
    const double gross = std::abs(rt::callFunction("SZLAOSSZ", {Value(number), Value(false), Value(), Value(true), Value(false)}).numberOr(0));
    EXPECT_GT(gross, 0);
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    bool found = false;
    for (w->goTop(); !w->eof(); w->skip(1)) {
      if (w->deleted() || rt::rtrim(w->fieldGet(1).stringOr("")) != number) continue;
      found = true;
      EXPECT_EQ(w->fieldGet(13).numberOr(0), 2) << number;
      EXPECT_NEAR(w->fieldGet(12).numberOr(0), gross, 0.005) << number;
    }
    EXPECT_TRUE(found) << number;
  }
  std::string counter() {
    const Value aGet = Value::array({Value(""), Value()});
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlafej")));
    rt::callFunction("SZLASZGEN", {Value(1), aGet, Value(1), Value(1), Value(rt::Date::fromYmd(2025, 3, 10)), Value(2), Value(1)});
    return std::string(rt::rtrim(aGet.asArray()->at(1).stringOr("")));
  }
};

TEST_F(LineClosingTest, NewDocumentSavedNumberedAndPosted) {
  const std::string next = counter();
  browse({leave([](table::WorkArea& w) {
    fill(w, "A27", 2, 1000);
    appendLine(w, Value(""), 2, "A18", 0, 500);  // no quantity: not kept
    appendLine(w, Value(""), 5, "A18", 3, 500);
  })});
  const int first = runNew();
  EXPECT_GT(first, 0);
  EXPECT_EQ(headers(), 1);
  EXPECT_EQ(storedLines(next.c_str()), (std::vector<std::string>{"1 A27 2", "2 A18 3"}));
  EXPECT_EQ(stockOf("A27"), 8);
  EXPECT_EQ(stockOf("A18"), 7);
  EXPECT_NE(counter(), next);  // the number is taken
  EXPECT_EQ(rt::rtrim(aGet_->asArray()->at(1).stringOr("")), next);
  writtenBack(next);
  // Nothing of the save is left behind: no journal, no work table.
  for (const auto& e : std::filesystem::directory_iterator(data_)) {
    const std::string n = rt::upper(e.path().filename().string());
    EXPECT_FALSE(n.rfind("WU", 0) == 0) << n;
    EXPECT_FALSE(n.rfind("SZLATETA", 0) == 0) << n;
  }
}

TEST_F(LineClosingTest, NoLineToKeepDrawsNoNumberAndWritesNoHeader) {
  const std::string next = counter();
  browse({leave([](table::WorkArea& w) { fill(w, "A27", 0, 1000); })});
  // The total check passed (an installation may count such lines): still nothing to keep.
  rt::registerFunction("OSSZELL", [](rt::Args a) {
    if (a.count() >= 1) a.ref(1) = Value(100);
    return Value(false);
  });
  EXPECT_EQ(runNew(), 0);
  EXPECT_EQ(headers(), 0);
  EXPECT_EQ(counter(), next);
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), "A tételek hiányoznak,|vagy nem elérhetők !"), boxes.end());
  EXPECT_EQ(stockOf("A27"), 10);
}

TEST_F(LineClosingTest, CorrectiveInvoiceKeepsALineWithoutQuantity) {
  browse({leave([](table::WorkArea& w) { fill(w, "A27", 0, 1000); })});
  rt::registerFunction("OSSZELL", [](rt::Args a) {
    if (a.count() >= 1) a.ref(1) = Value(100);
    return Value(false);
  });
  EXPECT_GT(runNew({{"SZMEGJ", Value("helyesbítő")}}), 0);
  EXPECT_EQ(headers(), 1);
}

TEST_F(LineClosingTest, EscapeOnANewDocument) {
  const std::string next = counter();
  // "I": back to the lines; then "N": nothing kept.
  answers = {"I", "N"};
  browse({escape([](table::WorkArea& w) { fill(w, "A27", 2, 1000); }), escape()});
  EXPECT_EQ(runNew(), 0);
  EXPECT_EQ(browses, 2);
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0], "Kilépés stornozással");
  EXPECT_EQ(letters[0], "IN");  // no total checked: no accept
  EXPECT_EQ(headers(), 0);
  EXPECT_EQ(counter(), next);
  EXPECT_EQ(stockOf("A27"), 10);
  for (const auto& e : std::filesystem::directory_iterator(data_))
    EXPECT_FALSE(rt::upper(e.path().filename().string()).rfind("SZLATETA", 0) == 0);
}

TEST_F(LineClosingTest, ZeroTotalOffersAcceptance) {
  // A line at price 0: the total check says wrong, with total 0; "E" accepts it.
  answers = {"E"};
  browse({leave([](table::WorkArea& w) { fill(w, "A27", 1, 0); })});
  EXPECT_GT(runNew(), 0);
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles[0], "Érték hiba !");
  EXPECT_EQ(boxes[0], "Negatív vagy 0 érték !|Javítja ?");
  EXPECT_EQ(letters[0], "INE");
  EXPECT_EQ(headers(), 1);
  EXPECT_EQ(stockOf("A27"), 9);
}

TEST_F(LineClosingTest, ModificationPostsEachLinesDifferenceOnEveryWayOut) {
  struct Case {
    const char* name;
    std::function<void(table::WorkArea&)> edit;
    bool escape;
    double a27, a18;  // stock after
  };
  const std::vector<Case> cases = {
      {"5 to 7", [](table::WorkArea& w) { fill(w, "A27", 7, 1000); }, false, 3, 7},
      {"line of 3 deleted", [](table::WorkArea& w) {
         w.skip(1);
         w.dbrlock(w.recNo());
         w.deleteRecord();
         w.commit();
         w.unlockAll();
       }, false, 5, 10},
      {"left with Esc, unchanged", {}, true, 5, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string number = std::string("M") + std::to_string(&c - cases.data());
    invoice(number.c_str());
    stored(number.c_str(), 1, "A27", 5, 1000);
    stored(number.c_str(), 2, "A18", 3, 500);
    // Posted as stored.
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::WorkArea* lw = table::workAreas().currentArea();
    ASSERT_TRUE(lw->seek(Value(rt::padr(number, 10)), false));
    util::callIfExists("KESZLETMOD", {Value(number), Value(1), Value(static_cast<int>(lw->recNo())), Value(), Value(1)});
    const double a27 = stockOf("A27"), a18 = stockOf("A18");
    onHeader(number.c_str());
    double seenWhileOpen = -1;
    browse({[&](rt::Args a, int& key) {
      seenWhileOpen = stockOf("A27");
      if (c.edit) c.edit(*table::workAreas().currentArea());
      if (c.escape) return Value();
      key = 10;
      return rt::evalBlock(a[6]);
    }});
    EXPECT_GT(SZTETKARB(args(number.c_str(), 2)), 0);
    EXPECT_EQ(seenWhileOpen, a27);  // nothing taken back while open
    EXPECT_EQ(stockOf("A27") - a27 + 5, c.a27);
    EXPECT_EQ(stockOf("A18") - a18 + 7, c.a18);
  }
}

TEST_F(LineClosingTest, ViewAndCancelPostNothing) {
  invoice("V");
  line("V", "A27", 2, 1000, "27");
  int postings = 0;
  const rt::Seam<std::vector<int>(stock::LinePosting)>::Scope counted(stock::editorLinePosting(), [&](stock::LinePosting) {
    return ++postings, std::vector<int>{};
  });
  struct Case {
    int nJel;
    Value answer;
    bool kept;
  };
  for (const Case& c : {Case{4, Value(), false}, Case{3, Value("I"), true}, Case{3, Value("N"), false}}) {
    SCOPED_TRACE(c.nJel);
    onHeader("V");
    const Value answer = c.answer;
    browse({[answer](rt::Args, int& key) {
      key = 10;
      return answer;
    }});
    const int r = SZTETKARB(args("V", c.nJel));
    EXPECT_EQ(r > 0, c.kept);
  }
  EXPECT_EQ(postings, 0);
}

// The counter standing on the number of a cancelled invoice: the save passes over it.
TEST_F(LineClosingTest, CounterOnACancelledNumberPassesOverIt) {
  const std::string next = counter();
  invoice(next.c_str());
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
  table::WorkArea* h = table::workAreas().currentArea();
  ASSERT_TRUE(h->seek(Value(rt::padr(next, 10)), false));
  h->dbrlock(h->recNo());
  h->deleteRecord();
  h->commit();
  h->unlockAll();
  browse({leave([](table::WorkArea& w) { fill(w, "A27", 2, 1000); })});
  EXPECT_GT(runNew(), 0);
  const std::string taken(rt::rtrim(aGet_->asArray()->at(1).stringOr("")));
  EXPECT_NE(taken, next);
  EXPECT_EQ(std::stoll(taken), std::stoll(next) + 1);
  EXPECT_EQ(storedLines(taken.c_str()), (std::vector<std::string>{"1 A27 2"}));
  EXPECT_TRUE(storedLines(next.c_str()).empty());
}

// The stock table cannot be opened when the clerk saves: nothing is stored, the number stays
// free, and the clerk is told why.
TEST_F(LineClosingTest, StockTableThatCannotBeOpenedStoresNothing) {
  const std::string next = counter();
  const std::filesystem::path stockFile = data_ / "RAKTAR.DBF";
  ASSERT_TRUE(std::filesystem::exists(stockFile));
  browse({leave([stockFile](table::WorkArea& w) {
            fill(w, "A27", 2, 1000);
            // Gone from under the editor: closed here, unreadable on disk.
            auto& areas = table::workAreas();
            if (const int a = areas.areaOf("RAKTAR"); a > 0) areas.close(a);
            std::ofstream(stockFile, std::ios::binary | std::ios::trunc) << "not a table";
            areas.select(areas.areaOf(w.alias()));
          }),
          escape()});
  EXPECT_EQ(runNew(), 0);
  EXPECT_EQ(headers(), 0);
  EXPECT_TRUE(storedLines(next.c_str()).empty());
  EXPECT_EQ(counter(), next);
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), "A készlet állomány nem nyitható meg !|A bizonylat nem került mentésre."), boxes.end());
}

// A save killed before each of its writes, then the next start: `check` sees each run's outcome
// (whether the child was killed, the number the document would take). The sweep goes on until a
// run is not killed.
class KilledSaveTest : public LineClosingTest {
 protected:

  void sweep(const std::function<void(bool killed, const std::string& next)>& check) {
    const std::string next = counter();
    table::workAreas().closeAll();
    const std::filesystem::path pristine = dir_ / "PRISTINE";
    std::filesystem::create_directories(pristine);
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (e.is_regular_file()) std::filesystem::copy_file(e.path(), pristine / e.path().filename());
    int killAt = 1;
    int finishedLater = 0;
    for (;; ++killAt) {
      SCOPED_TRACE(killAt);
      table::workAreas().closeAll();
      for (const auto& e : std::filesystem::directory_iterator(data_))
        if (e.is_regular_file()) std::filesystem::remove(e.path());
      for (const auto& e : std::filesystem::directory_iterator(pristine)) std::filesystem::copy_file(e.path(), data_ / e.path().filename());
      const pid_t child = ::fork();
      if (child == 0) {
        auto writes = std::make_shared<int>(0);
        table::DbfFile::setWriteHook([writes, killAt] {
          if (++*writes == killAt) ::kill(::getpid(), SIGKILL);
        });
        browse({leave([](table::WorkArea& w) {
          fill(w, "A27", 2, 1000);
          appendLine(w, Value(""), 2, "A18", 3, 500);
        })});
        runNew();
        ::_exit(0);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      const bool killed = WIFSIGNALED(status);
      sales::work_files_detail::reset();
      table::workAreas().closeAll();
      const bool journal = std::any_of(std::filesystem::directory_iterator(data_), std::filesystem::directory_iterator(),
                                       [](const auto& e) { return rt::upper(e.path().filename().string()).rfind("WU", 0) == 0 &&
                                                                  rt::upper(e.path().extension().string()) == ".JRN"; });
      if (sales::lines::SZTETBEFEJ() > 0) ++finishedLater;
      if (!killed) {
        EXPECT_FALSE(journal);
      }
      check(killed, next);
      if (HasFatalFailure() || !killed || killAt > 600) break;
    }
    EXPECT_GT(killAt, 5);
    EXPECT_LE(killAt, 600);  // the sweep reached a run that was not killed
    EXPECT_GT(finishedLater, 0);
  }
};

// The next start finishes the document, every line once.
TEST_F(KilledSaveTest, SaveKilledAtEachWriteIsFinishedOnTheNextStart) {
  sweep([this](bool, const std::string& next) {
    const int hs = headers();
    const auto lines = storedLines(next.c_str());
    if (hs == 0) {
      // Killed before the journal named the document: nothing stored or posted, no number taken.
      EXPECT_TRUE(lines.empty());
      EXPECT_EQ(stockOf("A27"), 10);
      EXPECT_EQ(counter(), next);
    } else {
      EXPECT_EQ(hs, 1);
      EXPECT_EQ(lines, (std::vector<std::string>{"1 A27 2", "2 A18 3"}));
      EXPECT_EQ(stockOf("A27"), 8);
      EXPECT_EQ(stockOf("A18"), 7);
      EXPECT_NE(counter(), next);
      writtenBack(next);
    }
  });
}

// With lot tracking a line step finished again by the next start draws on its lots once: each
// line's links make up its quantity, never twice, and no lot gives less than its links or more
// than it received (a kill between a lot's write and its link's leaves the lot's count to the
// stock rebuild).
TEST_F(KilledSaveTest, LinesFinishedAgainDrawOnTheirLotsOnce) {
  table::workAreas().closeAll();
  std::ofstream(data_ / "EGZAKTAR.TXT") << "";
  makeCatalogueTable("BESZALL", (data_ / "BESZALL.DBF").string());
  makeCatalogueTable("KGYKSZL", (data_ / "KGYKSZL.DBF").string());
  rt::publics::set("lEgzaktAr", Value(true));
  rt::callFunction("BSZFILES", {Value(), Value(10)});
  const auto lot = [](int number, const char* article, double received, double price) {
    appendRecord("beszall", std::vector<std::pair<const char*, Value>>{
                                {"BSZSORSZ", Value(number)}, {"BSZRAKTAR", Value(1)}, {"BSZCIKK", Value(article)},
                                {"BSZMENNY", Value::number(received)}, {"BSZBESZAR", Value::number(price)}, {"BSZDESIGN", Value("20240101")}});
  };
  lot(1, "A27", 1, 600);  // A27's 2 span two lots
  lot(2, "A27", 5, 700);
  lot(3, "A18", 10, 300);
  table::workAreas().closeAll();
  struct ExactOff {
    ~ExactOff() { rt::publics::set("lEgzaktAr", Value(false)); }
  } exactOff;
  sweep([this](bool, const std::string& next) {
    const bool stored = headers() == 1;
    std::map<double, double> linked;
    std::map<int, double> perLine;
    ASSERT_TRUE(DBSELECT(rt::publics::get("kgykszl"), Value(), Value(0)));
    table::WorkArea* l = table::workAreas().currentArea();
    for (l->goTop(); !l->eof(); l->skip(1)) {
      if (l->deleted()) continue;
      EXPECT_EQ(rt::rtrim(l->fieldGet(1).stringOr("")), next);
      linked[l->fieldGet(3).numberOr(0)] += l->fieldGet(4).numberOr(0);
      perLine[static_cast<int>(l->fieldGet(2).numberOr(0))] += l->fieldGet(4).numberOr(0);
    }
    const std::map<int, double> expected = stored ? std::map<int, double>{{1, 2}, {2, 3}} : std::map<int, double>{};
    EXPECT_EQ(perLine, expected);
    ASSERT_TRUE(DBSELECT(rt::publics::get("beszall"), Value(), Value(0)));
    table::WorkArea* b = table::workAreas().currentArea();
    for (b->goTop(); !b->eof(); b->skip(1))
      if (!b->deleted()) {
        const double used = b->fieldGet("BSZKMENNY").numberOr(0);
        EXPECT_GE(used, linked[b->fieldGet(1).numberOr(0)]) << "lot " << b->fieldGet(1).numberOr(0);
        EXPECT_LE(used, b->fieldGet("BSZMENNY").numberOr(0)) << "lot " << b->fieldGet(1).numberOr(0);
      }
  });
}

// What a save writes into other tables' records beside its own lines, killed before every
// single write: an invoice delivering on two order lines, and a returns credit note whose lines
// move into the returns warehouse (one onto the day's movement already there, one a new one).
// Right after the kill a second station writes on the same order line (the header editor's
// posting of another invoice) or the same movement (another return moved), before a third
// station finishes the stopped save: the delivered quantities and the day's movements are what
// the stored documents give, never twice and never lost, and so is the stock.
class LinkKillTest : public LineClosingTest {
 protected:
  // A new delivery note as the header editor leaves it: its header's work copy current.
  int newNote() {
    EXPECT_TRUE(DBSELECT(rt::publics::get("szallfej"), Value(false), Value(1)));
    table::WorkArea* h = table::workAreas().currentArea();
    const auto structure = h->structure();
    const std::string name = sales::SZWNEVGEN("SZALLFEJ", true);
    const std::string path = rt::resolveTaskPath(name);
    table::createTable(path + ".DBF", structure);
    table::OpenSpec spec;
    spec.file = path + ".DBF";
    spec.alias = name;
    const int area = table::workAreas().use(spec, 0);
    table::WorkArea* w = table::workAreas().area(area);
    w->append();
    for (const auto& [n, v] : Fields{{"SZAMLSZAM", Value("")}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 10))},
                                     {"VEVOKOD", Value(1)}, {"KTELEPKOD", Value(1)}})
      if (w->fieldPos(n) > 0) w->fieldPut(n, v);
    w->commit();
    std::vector<Value> values;
    for (int n = 1; n <= w->fieldCount(); ++n) values.push_back(w->fieldGet(n));
    *aGet_ = Value::array(std::move(values));
    table::workAreas().select(area);
    return area;
  }
  // The line of order 77 picked for the document's line `line`, as the combined intake keeps it:
  // the order at 1, the article at 2, the order item at 10, the document's line last.
  static Value pickRow(const char* article, int item, int line) {
    return Value::array({Value(77), Value(article), Value("Áru"), Value(5.0, 2), Value(rt::str(5.0, 10, 2)), Value(rt::str(100.0, 10, 2)),
                         Value(1000.0, 2), Value(0.0, 1), Value(""), Value(item), Value(line)});
  }
  // Quantity of a stock key, any warehouse.
  double stockAt(int warehouse, const char* article) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(1)));
    table::WorkArea* r = table::workAreas().currentArea();
    double s = 0;
    for (r->goTop(); !r->eof(); r->skip(1))
      if (!r->deleted() && rt::rtrim(r->fieldGet("RASZAM").stringOr("")) == article && r->fieldGet("RAKSZAM").numberOr(0) == warehouse)
        s += r->fieldGet("RNYITOKM").numberOr(0) + r->fieldGet("RNOVEKM").numberOr(0) - r->fieldGet("RCSOKKM").numberOr(0);
    return s;
  }
  // The field of the order line of an item, summed over the live records.
  double ordered(int item, const char* field) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
    table::WorkArea* o = table::workAreas().currentArea();
    double s = 0;
    for (o->goTop(); !o->eof(); o->skip(1))
      if (!o->deleted() && o->fieldGet("RTTETSZ").numberOr(0) == item) s += o->fieldGet(field).numberOr(0);
    return s;
  }
  // What the stored lines of a table deliver on an order item.
  double deliveredBy(const char* lines, int item) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(lines), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    double s = 0;
    for (w->goTop(); !w->eof(); w->skip(1))
      if (!w->deleted() && w->fieldGet("RENDTETSZ").numberOr(0) == item) s += w->fieldGet("ELMENNY").numberOr(0);
    return s;
  }
  // The live movements out of warehouse 1 into 3 of an article: their count and quantity.
  std::pair<int, double> moved(const char* article) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
    table::WorkArea* f = table::workAreas().currentArea();
    std::pair<int, double> out{0, 0};
    for (f->goTop(); !f->eof(); f->skip(1))
      if (!f->deleted() && rt::rtrim(f->fieldGet(6).stringOr("")) == article && f->fieldGet(3).numberOr(0) == 1 &&
          f->fieldGet(4).numberOr(0) == 3) {
        ++out.first;
        out.second += f->fieldGet(7).numberOr(0);
      }
    return out;
  }
  // The returned quantity of an article on the live credit-note lines.
  double returned(const char* article) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("szalltet"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    double s = 0;
    for (w->goTop(); !w->eof(); w->skip(1))
      if (!w->deleted() && rt::rtrim(w->fieldGet(3).stringOr("")) == article) s += std::fabs(w->fieldGet(4).numberOr(0));
    return s;
  }
  // Runs `station` in a process of its own; whether it ended normally.
  static bool inProcess(const std::function<void()>& station) {
    const pid_t child = ::fork();
    if (child == 0) {
      access_detail::setRetryWait({});
      rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("I"); });
      sales::work_files_detail::reset();
      station();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

TEST_F(LinkKillTest, SaveKilledAtEachWriteDeliversAndMovesOnce) {
  struct Case {
    const char* name;
    bool returns;
  };
  const Case cases[] = {{"invoice delivering two order lines", false}, {"returns credit note moved into warehouse 3", true}};
  const auto copyFiles = [](const std::filesystem::path& from, const std::filesystem::path& to) {
    table::workAreas().closeAll();
    std::filesystem::create_directories(to);
    for (const auto& e : std::filesystem::directory_iterator(to))
      if (e.is_regular_file()) std::filesystem::remove(e.path());
    for (const auto& e : std::filesystem::directory_iterator(from))
      if (e.is_regular_file()) std::filesystem::copy_file(e.path(), to / e.path().filename());
  };
  const std::filesystem::path base = dir_ / "BASE";
  copyFiles(data_, base);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    copyFiles(base, data_);
    sources::order(1, 77, {{"A27", 5}, {"A18", 5}});
    if (!c.returns) {
      // Another invoice of A27, stored unposted: the second station posts it onto order line 1.
      invoice("B1");
      stored("B1", 1, "A27", 1, 1000);
    } else {
      // The day's movement of A27 into the returns warehouse, posted.
      std::string day = rt::dtoc(rt::clock::today());
      std::erase(day, '.');
      add("forg", {{"FSZAM", Value(1)}, {"FMOZGAS", Value(1)}, {"FKIRAKTAR", Value(1)}, {"FBERAKTAR", Value(3)},
                   {"FDATUM", Value(rt::clock::today())}, {"FCIKK", Value("A27")}, {"FMENNY", Value(1.0, 2)},
                   {"FBIZSZAM", Value("N3" + day)}});
      add("raktar", {{"RAKSZAM", Value(3)}, {"RASZAM", Value("A27")}, {"RNOVEKM", Value(1.0, 3)}});
      ASSERT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(1)));
      table::WorkArea* r = table::workAreas().currentArea();
      for (r->goTop(); !r->eof(); r->skip(1))
        if (rt::rtrim(r->fieldGet("RASZAM").stringOr("")) == "A27" && r->fieldGet("RAKSZAM").numberOr(0) == 1) {
          r->rlock();
          r->fieldPut("RCSOKKM", Value(1.0, 3));
          r->commit();
          r->unlockAll();
        }
      ASSERT_EQ(moved("A27"), (std::pair<int, double>{1, 1}));
    }
    const double w1a27 = stockAt(1, "A27"), w1a18 = stockAt(1, "A18");
    const std::filesystem::path pristine = dir_ / "PRISTINE";
    copyFiles(data_, pristine);
    int killAt = 1, stored = 0;
    for (;; ++killAt) {
      SCOPED_TRACE(killAt);
      copyFiles(pristine, data_);
      const pid_t child = ::fork();
      if (child == 0) {
        auto writes = std::make_shared<int>(0);
        const auto count = [writes, killAt] {
          if (++*writes == killAt) ::kill(::getpid(), SIGKILL);
        };
        table::DbfFile::setWriteHook(count);
        docstore::write_unit_detail::setWriteHook([count](const std::string&, int) { count(); });
        rt::PrivateScope scope;
        if (c.returns) {
          rt::publics::set("lSzallVan", Value(true));
          rt::registerFunction("FOLITPEK", [](rt::Args) { return Value(true); });
          rt::assignVar("lJovair", Value(true));
          browse({leave([](table::WorkArea& w) {
            fill(w, "A27", 2, 1000);
            appendLine(w, Value(""), 2, "A18", 3, 500);
          })});
          const int work = newNote();
          auto a = args("", 1, work);
          a.lSzall = true;
          SZTETKARB(a);
        } else {
          scope.declare("aRendTet", Value::array());
          scope.declare("aRendRec", Value::array({Value(1), Value(2)}));
          scope.declare("nCikkSzPos", Value(2));
          browse({leave([](table::WorkArea& w) {
            // The order lines the clerk took the lines from.
            rt::assignVar("aRendTet", Value::array({pickRow("A27", 1, 1), pickRow("A18", 2, 2)}));
            fill(w, "A27", 2, 1000);
            appendLine(w, Value(""), 2, "A18", 3, 500);
          })});
          runNew();
        }
        ::_exit(0);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      const bool killed = WIFSIGNALED(status);
      // Right after the kill, the second station writes on the same order line or movement.
      EXPECT_TRUE(inProcess([&] {
        if (c.returns) {
          stock::BIZATMOZG(Value(3), Value(1), Value("A27"), 1, Value(1000.0, 2));
          return;
        }
        ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
        table::WorkArea* lw = table::workAreas().currentArea();
        ASSERT_TRUE(lw->seek(Value(rt::padr("B1", 10)), false));
        rt::PrivateScope scope;
        scope.declare("aRendTet", Value::array({pickRow("A27", 1, 1)}));
        scope.declare("aRendRec", Value::array({Value(1)}));
        scope.declare("nCikkSzPos", Value(2));
        util::callIfExists("KESZLETMOD", {Value("B1"), Value(1), Value(static_cast<int>(lw->recNo())), Value(), Value(1)});
      }));
      // The third station's start finishes the stopped save.
      EXPECT_TRUE(inProcess([&] {
        if (c.returns) {
          rt::publics::set("lSzallVan", Value(true));
          rt::registerFunction("FOLITPEK", [](rt::Args) { return Value(true); });
        }
        sales::lines::SZTETBEFEJ();
      }));
      sales::work_files_detail::reset();
      table::workAreas().closeAll();
      EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
      if (c.returns) {
        const double a27 = returned("A27"), a18 = returned("A18");
        EXPECT_TRUE((a27 == 0 && a18 == 0) || (a27 == 2 && a18 == 3)) << a27 << " " << a18;
        stored += a27 > 0;
        EXPECT_EQ(moved("A27"), (std::pair<int, double>{1, 1 + a27 + 1}));
        EXPECT_EQ(moved("A18"), (std::pair<int, double>{a18 > 0 ? 1 : 0, a18}));
        EXPECT_EQ(stockAt(1, "A27"), w1a27 - 1);
        EXPECT_EQ(stockAt(1, "A18"), w1a18);
        EXPECT_EQ(stockAt(3, "A27"), 1 + a27 + 1);
        EXPECT_EQ(stockAt(3, "A18"), a18);
      } else {
        const double first = deliveredBy("szlatet", 1), second = deliveredBy("szlatet", 2);
        const bool whole = second > 0;
        stored += whole;
        EXPECT_EQ(first, whole ? 3 : 1);
        EXPECT_EQ(ordered(1, "RTSZME"), first);
        EXPECT_EQ(ordered(2, "RTSZME"), second);
        EXPECT_EQ(stockOf("A27"), w1a27 - first);
        EXPECT_EQ(stockOf("A18"), w1a18 - second);
      }
      if (!killed || killAt > 800) break;
    }
    EXPECT_GT(killAt, 10);
    EXPECT_LE(killAt, 800);  // the sweep reached a run that was not killed
    EXPECT_GT(stored, 1);
  }
}

// One workstation makes a stock key again from the documents over and over (as a save's repair
// or the one-key rebuild does) while another saves invoices posting to that key: a save is
// either counted by a recompute from its lines or adds to it afterwards, never both or neither,
// so at the end the stock is what the stored invoices give.
TEST_F(LineClosingTest, KeyRebuiltInALoopBesideSavesPostingToIt) {
  constexpr int kSaves = 15;
  const double opening = stockOf("A27");
  table::workAreas().closeAll();
  int done[2], rounds[2];
  ASSERT_EQ(::pipe(done), 0);
  ASSERT_EQ(::pipe(rounds), 0);
  const pid_t rebuilder = ::fork();
  if (rebuilder == 0) {
    ::close(done[1]);
    ::close(rounds[0]);
    access_detail::setRetryWait({});
    rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("I"); });
    ::fcntl(done[0], F_SETFL, O_NONBLOCK);
    int n = 0;
    char x;
    while (::read(done[0], &x, 1) != 1) {
      if (!util::callIfExists("KESZLKULCSREG", {Value(1), Value("A27")}).logicalOr(false)) ::_exit(2);
      ++n;
      table::workAreas().closeAll();
    }
    (void)!::write(rounds[1], &n, sizeof n);
    ::_exit(0);
  }
  const pid_t saver = ::fork();
  if (saver == 0) {
    access_detail::setRetryWait({});
    rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("I"); });
    for (int i = 0; i < kSaves; ++i) {
      sales::work_files_detail::reset();
      table::workAreas().closeAll();
      browse({leave([](table::WorkArea& w) { fill(w, "A27", 1, 1000); })});
      if (runNew() <= 0) ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(saver, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(done[0]);
  (void)!::write(done[1], "x", 1);
  ::close(done[1]);
  ::close(rounds[1]);
  int n = 0;
  EXPECT_EQ(::read(rounds[0], &n, sizeof n), static_cast<ssize_t>(sizeof n));
  ::close(rounds[0]);
  ::waitpid(rebuilder, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GT(n, 0);
  EXPECT_EQ(headers(), kSaves);
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
  table::WorkArea* l = table::workAreas().currentArea();
  double sold = 0;
  for (l->goTop(); !l->eof(); l->skip(1))
    if (!l->deleted() && rt::rtrim(l->fieldGet(3).stringOr("")) == "A27") sold += l->fieldGet(4).numberOr(0);
  EXPECT_EQ(sold, kSaves);
  EXPECT_EQ(stockOf("A27"), opening - sold);
}

// Two workstations changing two invoices of one article at once: each posts its difference,
// and meanwhile a reader sees the stock as stored.
TEST_F(LineClosingTest, TwoWorkstationsChangingInvoicesOfOneArticle) {
  struct Change {
    const char* number;
    double from, to;
  };
  const Change changes[] = {{"W1", 5, 7}, {"W2", 3, 2}};
  for (const Change& c : changes) {
    invoice(c.number);
    stored(c.number, 1, "A27", c.from, 1000);
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::WorkArea* lw = table::workAreas().currentArea();
    ASSERT_TRUE(lw->seek(Value(rt::padr(c.number, 10)), false));
    util::callIfExists("KESZLETMOD", {Value(c.number), Value(1), Value(static_cast<int>(lw->recNo())), Value(), Value(1)});
  }
  const double posted = stockOf("A27");
  ASSERT_EQ(posted, 2);
  table::workAreas().closeAll();
  int inside[2], go[2];
  ASSERT_EQ(::pipe(inside), 0);
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> children;
  for (const Change& c : changes) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(inside[0]);
      ::close(go[1]);
      // Workstations wait for each other's locks as they do at work: the access layer asks after
      // about a second, and the clerk answers retry (a loaded machine can hold a lock that long).
      access_detail::setRetryWait({});
      rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("I"); });
      sales::work_files_detail::reset();
      onHeader(c.number);
      const double to = c.to;
      browse({[&, to](rt::Args a, int& key) {
        (void)!::write(inside[1], "i", 1);
        char x;
        (void)!::read(go[0], &x, 1);
        fill(*table::workAreas().currentArea(), "A27", to, 1000);
        key = 10;
        return rt::evalBlock(a[6]);
      }});
      const int r = SZTETKARB(args(c.number, 2));
      if (r <= 0) std::fprintf(stderr, "%s: result %d, boxes %zu %s\n", c.number, r, boxes.size(), boxes.empty() ? "" : boxes.back().c_str());
      ::_exit(r > 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  // Only the children write "inside" and read "go": a child that ends early ends the wait.
  ::close(inside[1]);
  ::close(go[0]);
  char x;
  int arrived = 0;
  while (arrived < 2 && ::read(inside[0], &x, 1) == 1) ++arrived;
  EXPECT_EQ(arrived, 2);
  EXPECT_EQ(stockOf("A27"), posted);
  table::workAreas().closeAll();
  (void)!::write(go[1], "gg", 2);
  for (pid_t ch : children) {
    int status = 0;
    ::waitpid(ch, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ::close(inside[0]);
  ::close(go[1]);
  EXPECT_EQ(stockOf("A27"), posted - 2 + 1);
  EXPECT_EQ(storedLines("W1"), (std::vector<std::string>{"1 A27 7"}));
  EXPECT_EQ(storedLines("W2"), (std::vector<std::string>{"1 A27 2"}));
}

// Two workstations saving at once never store one number twice.
TEST_F(LineClosingTest, TwoWorkstationsSavingTakeTwoNumbers) {
  table::workAreas().closeAll();
  std::vector<pid_t> children;
  for (int i = 0; i < 2; ++i) {
    const pid_t child = ::fork();
    if (child == 0) {
      access_detail::setRetryWait({});
      rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("I"); });  // retry, as above
      sales::work_files_detail::reset();
      browse({leave([](table::WorkArea& w) { fill(w, "A27", 1, 1000); })});
      const int r = runNew();
      ::_exit(r > 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  for (pid_t c : children) {
    int status = 0;
    ::waitpid(c, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(headers(), 2);
  std::vector<std::string> numbers;
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
  table::WorkArea* h = table::workAreas().currentArea();
  for (h->goTop(); !h->eof(); h->skip(1)) numbers.emplace_back(rt::rtrim(h->fieldGet(1).stringOr("")));
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_NE(numbers[0], numbers[1]);
  for (const std::string& n : numbers) EXPECT_EQ(storedLines(n.c_str()).size(), 1u);
  EXPECT_EQ(stockOf("A27"), 8);
}

// Two, four and eight workstations mixing the line editor, the quick cash sale, the order, note
// and credit invoices, goods movements and transfer vouchers on one counter each and one
// article, and a reader walking the invoice list, the movements, a turnover and the stock beside
// them: every number once and none left out, every reported save stored whole, nothing stored
// that was not reported, the stock and the orders' deliveries what the documents give, the
// reader never sees an invoice with fewer lines than it ends with nor a blank or half-written
// movement, and python3-dbf reads every table.
TEST_F(LineClosingTest, FourWorkstationsMixingWritersAndAReaderBesideThem) {
  constexpr int kSaves = 4;
  stock("A27", 1000);
  stock("A18", 1000);
  const double a27 = stockOf("A27"), a18 = stockOf("A18");
  int reported = 0, movements = 0, transfers = 0, turnoversListed = 0;
  int fromNotes = 0, credits = 0, orders = 0, creditables = 0;
  std::set<std::string> vouchers, seeded;
  // What each station saves in turn: every kind on two stations already.
  const auto kindOf = [](int station, int save) { return (3 * station + save) % 7; };
  const auto sourceName = [](int stations, int station, int save) {
    return std::to_string(stations) + std::to_string(station) + std::to_string(save);
  };
  const auto orderNumber = [](int stations, int station, int save) { return 1000 * stations + 10 * station + save; };
  seedTable("fizmod", std::vector<sources::SourceRow>{{{"FIKOD", Value("KP")}, {"FISZOVEG", Value("Készpénz")}, {"FINAP", Value(0)}}});
  for (const int stations : {2, 4, 8}) {
    SCOPED_TRACE(std::to_string(stations) + " stations");
    // The documents the conversions start from, one for each save that needs one: an order of
    // A27 and A18, a delivery note of them, an invoice of them to credit.
    for (int i = 0; i < stations; ++i)
      for (int j = 0; j < kSaves; ++j) {
        const std::string n = sourceName(stations, i, j);
        if (kindOf(i, j) == 4) sources::order(1, orderNumber(stations, i, j), {{"A27", 1}, {"A18", 1}});
        if (kindOf(i, j) == 5) {
          sources::note(("N" + n).c_str(), 1, "KP", "", 0, rt::Date::fromYmd(2025, 3, 7));
          sources::noteLine(("N" + n).c_str(), 1, "A27", 1, 1000);
          sources::noteLine(("N" + n).c_str(), 2, "A18", 1, 500);
        }
        if (kindOf(i, j) == 6) {
          const std::string number = "CR1" + n;  // the third character names the site, as a credit reads it
          sources::creditable(number.c_str(), 1, "KP", rt::Date::fromYmd(2025, 3, 7), 0);
          sources::creditableLine(number.c_str(), 1, "A27", 1, 1000, "27", 600);
          sources::creditableLine(number.c_str(), 2, "A18", 1, 500, "18", 300);
          seeded.insert(number);
          ++creditables;
        }
      }
    table::workAreas().closeAll();
    int reports[2];
    ASSERT_EQ(::pipe(reports), 0);
    std::vector<pid_t> writers;
    for (int i = 0; i < stations; ++i) {
      const pid_t child = ::fork();
      if (child == 0) {
        ::close(reports[0]);
        access_detail::setRetryWait({});
        rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("I"); });  // a clerk retries a held lock
        sales::work_files_detail::reset();
        rt::registerFunction("SZAMLAKARB", [](rt::Args) { return Value(true); });
        for (const char* n : {"SZAMLANYOM", "SZSZLAKESZ"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
        rt::publics::set("FelhNev", Value("TESZT KFT"));
        rt::publics::set("SMPBizKell", Value(""));
        // A conversion tells the clerk its document is stored by offering its print.
        const auto printOffered = [this] {
          return std::any_of(boxes.begin(), boxes.end(), [](const std::string& b) { return b.starts_with("A számla nyomtat"); });
        };
        for (int j = 0; j < kSaves; ++j) {
          char c = 'f';
          const std::string n = sourceName(stations, i, j);
          switch (kindOf(i, j)) {
            case 0:
              browse({leave([](table::WorkArea& w) {
                fill(w, "A27", 1, 1000);
                appendLine(w, Value(""), 2, "A18", 1, 500);
              })});
              if (runNew() > 0) c = 's';
              break;
            case 1: {
              sales::cash_sale::SaleDocument d;
              d.warehouse = Value(1);
              const Value day(rt::Date::fromYmd(2025, 3, 10));
              d.header = {{2, day}, {3, day}, {10, Value("KP ")}, {13, Value(6)}, {23, Value(1)}};
              d.lines = {{1, Value("A27"), Value(1.0, 2), Value(1000.0, 2), Value(), Value("27"), 600, true},
                         {2, Value("A18"), Value(1.0, 2), Value(500.0, 2), Value(), Value("27"), 300, true}};
              if (sales::cash_sale::storeSale(d) == docstore::WriteOutcome::Written) c = 's';
              break;
            }
            case 2: {
              // A movement as the entry stores it: an issue of A18 from warehouse 1.
              stock::MovementUnit u;
              u.kind = "FORG_KARB";
              stock::MovementOp op;
              op.values = Value::array({Value(), Value(1), Value(1), Value(0), Value(rt::Date::fromYmd(2025, 3, 10)), Value("A18"),
                                        Value(1.0, 2), Value(500.0, 2)});
              u.ops.push_back(std::move(op));
              if (stock::writeMovementUnit(u) == stock::MovementOutcome::Written) c = 'm';
              break;
            }
            case 4: {
              // The order turned into an invoice from the order list.
              answers = {"I"};
              boxes.clear();
              table::workAreas().closeAll();
              if (!DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1))) break;
              table::WorkArea* o = table::workAreas().currentArea();
              for (o->goTop(); !o->eof() && o->fieldGet("RRENDSZAM").numberOr(0) != orderNumber(stations, i, j); o->skip(1)) {
              }
              if (o->eof()) break;
              sales::AJTOSZALL(Value(orderNumber(stations, i, j), 0), true, false);
              if (printOffered()) c = 'o';
              break;
            }
            case 5: {
              // The note invoiced from the marked list of the notes.
              answers = {"I"};
              boxes.clear();
              table::workAreas().closeAll();
              if (!DBSELECT(rt::publics::get("szallfej"), Value(false), Value(1))) break;
              table::WorkArea* d = table::workAreas().currentArea();
              const Value note(rt::padr("N" + n, 10));
              for (d->goTop(); !d->eof() && d->fieldGet(1).stringOr("") != note.stringOr(""); d->skip(1)) {
              }
              if (d->eof()) break;
              Value marked = Value::array({Value::array({note, Value(static_cast<int>(d->recNo()))})});
              sales::SZSZAMLAGEN(marked);
              if (printOffered()) c = 'n';
              break;
            }
            case 6: {
              // The invoice credited from the invoice list, dated today.
              answers = {"I", "M"};
              boxes.clear();
              table::workAreas().closeAll();
              if (!DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1))) break;
              if (!table::workAreas().currentArea()->seek(Value(rt::padr("CR1" + n, 10)), false)) break;
              rt::currentTask().settings.deleted = false;  // as the list shows them
              sales::SZAMLASTORNO();
              rt::currentTask().settings.deleted = true;
              if (printOffered()) c = 'c';
              break;
            }
            default: {
              // A transfer voucher of A27 from warehouse 1 to 2.
              const std::string path = (dir_ / ("WD" + std::to_string(::getpid()) + "_" + std::to_string(j) + ".DBF")).string();
              table::createTable(path, {{"ARSPRSZ0", 'N', 3, 0}, {"ARSPRSZ", 'N', 3, 0}, {"ARCIKK", 'C', 14, 0}, {"ARMENNY", 'N', 10, 2}});
              const int area = table::workAreas().use({path, "", false, false, {}});
              table::WorkArea* w = table::workAreas().area(area);
              w->append();
              w->fieldPut(3, Value("A27"));
              w->fieldPut(4, Value::number(1, 2));
              w->commit();
              std::vector<Value> head(15);
              head[2] = Value(1);
              head[3] = Value(2);
              head[4] = Value(rt::Date::fromYmd(2025, 3, 10));
              const std::string v = stock::postTransferLines(Value::array(std::move(head)), Value("H"), {}, {}, Value(3), {}, area);
              table::workAreas().close(area);
              if (!v.empty()) {
                // One write of the mark and the voucher: stations share the pipe, and a write of
                // up to PIPE_BUF bytes is never interleaved with another station's.
                const std::string report = "t" + v.substr(0, 15) + std::string(15 - std::min<size_t>(15, v.size()), ' ');
                (void)!::write(reports[1], report.data(), report.size());
                continue;
              }
            }
          }
          // A failed save names itself and what the clerk was told, so that a failure shows why.
          if (c == 'f')
            std::fprintf(stderr, "station %d save %d (kind %d) failed; last box: %s\n", i, j, kindOf(i, j),
                         boxes.empty() ? "-" : boxes.back().c_str());
          (void)!::write(reports[1], &c, 1);
        }
        ::_exit(0);
      }
      writers.push_back(child);
    }
    // The reader: walks the headers and counts each one's lines, and the movements, while the
    // writers go on.
    int seen[2];
    ASSERT_EQ(::pipe(seen), 0);
    const pid_t reader = ::fork();
    if (reader == 0) {
      ::close(seen[0]);
      int scans = 0, bad = 0;
      // The turnover of A27 leaving warehouse 1 as its list shows it: every listed movement
      // whole, the total only growing; the stock of warehouse 2, which only the transfers feed,
      // only growing too.
      double leftBefore = 0, inSecond = -1;
      int listed = 0;
      rt::registerFunction("TETBROWSE", [&](rt::Args a) {
        table::WorkArea* work = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
        table::WorkArea* forg = table::workAreas().currentArea();
        for (work->goTop(); !work->eof(); work->skip(1)) {
          forg->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
          bad += forg->fieldGet(1).numberOr(0) <= 0 || forg->fieldGet(7).numberOr(0) <= 0;
        }
        const double left = util::varValue("nOMenny").numberOr(-1);
        bad += left < leftBefore;
        leftBefore = left;
        ++listed;
        return Value();
      });
      for (int round = 0; round < 60; ++round) {
        table::workAreas().closeAll();
        if (!DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1))) continue;
        table::WorkArea* h = table::workAreas().currentArea();
        std::vector<std::string> numbers;
        for (h->goTop(); !h->eof(); h->skip(1))
          if (!h->deleted()) numbers.emplace_back(rt::rtrim(h->fieldGet(1).stringOr("")));
        for (const std::string& n : numbers) bad += storedLines(n.c_str()).size() < 2;
        if (DBSELECT(rt::publics::get("forg"), Value(false), Value(1))) {
          table::WorkArea* m = table::workAreas().currentArea();
          for (m->goTop(); !m->eof(); m->skip(1))
            bad += !m->deleted() && (rt::isEmpty(m->fieldGet(6)) || m->fieldGet(1).numberOr(0) <= 0 || m->fieldGet(7).numberOr(0) <= 0);
        }
        stock::FORGCR_LST(Value(1), Value("A27"), {}, Value("-"));
        const double second = stock::AKTKESZC(Value(2), Value("A27"), true);
        bad += second < inSecond;
        inSecond = second;
        ++scans;
      }
      const int counts[2] = {bad, listed};
      (void)!::write(seen[1], counts, sizeof counts);
      ::_exit(scans > 0 ? 0 : 1);
    }
    ::close(reports[1]);
    ::close(seen[1]);
    int failed = 0;
    for (char c; ::read(reports[0], &c, 1) == 1;) {
      if (c == 's') ++reported;
      else if (c == 'o') ++reported, ++orders;
      else if (c == 'n') ++fromNotes;
      else if (c == 'c') ++credits;
      else if (c == 'm') ++movements;
      else if (c == 't') {
        ++transfers;
        char v[15];
        if (::read(reports[0], v, 15) == 15) vouchers.insert(std::string(rt::rtrim(std::string(v, 15))));
      } else ++failed;
    }
    for (pid_t w : writers) {
      int status = 0;
      ::waitpid(w, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    int counts[2] = {-1, 0};
    EXPECT_EQ(::read(seen[0], counts, sizeof counts), static_cast<ssize_t>(sizeof counts));
    const int badSeen = counts[0];
    turnoversListed += counts[1];
    int readerStatus = 0;
    ::waitpid(reader, &readerStatus, 0);
    EXPECT_TRUE(WIFEXITED(readerStatus) && WEXITSTATUS(readerStatus) == 0);
    ::close(reports[0]);
    ::close(seen[0]);
    EXPECT_EQ(badSeen, 0);
    EXPECT_EQ(failed, 0);
    // Every header of a reported save, whole, numbered one after the other from the first.
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
    table::WorkArea* h = table::workAreas().currentArea();
    std::vector<long long> numbers;
    for (h->goTop(); !h->eof(); h->skip(1)) {
      if (h->deleted()) continue;
      const std::string n(rt::rtrim(h->fieldGet(1).stringOr("")));
      EXPECT_EQ(storedLines(n.c_str()).size(), 2u) << n;
      if (!seeded.contains(n)) numbers.push_back(std::stoll(n));
    }
    ASSERT_EQ(static_cast<int>(numbers.size()), reported + fromNotes + credits);
    std::sort(numbers.begin(), numbers.end());
    for (size_t k = 1; k < numbers.size(); ++k) EXPECT_EQ(numbers[k], numbers[k - 1] + 1) << k;
    // The movements: one record per movement and per voucher line, numbered from 1 on.
    ASSERT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
    table::WorkArea* m = table::workAreas().currentArea();
    std::vector<int> moved;
    std::set<std::string> storedVouchers;
    double out27 = 0, out18 = 0;
    for (m->goTop(); !m->eof(); m->skip(1)) {
      if (m->deleted()) continue;
      moved.push_back(static_cast<int>(m->fieldGet(1).numberOr(0)));
      const std::string article(rt::rtrim(m->fieldGet(6).stringOr("")));
      const double q = m->fieldGet(7).numberOr(0);
      if (article == "A27") {
        storedVouchers.insert(std::string(rt::rtrim(m->fieldGet(9).stringOr(""))));
        if (m->fieldGet(3).numberOr(0) == 1 && m->fieldGet(4).numberOr(0) == 2) out27 += q;
      } else {
        out18 += q;
      }
    }
    ASSERT_EQ(static_cast<int>(moved.size()), movements + transfers);
    std::sort(moved.begin(), moved.end());
    for (size_t k = 0; k < moved.size(); ++k) EXPECT_EQ(moved[k], static_cast<int>(k + 1));
    EXPECT_EQ(storedVouchers, vouchers);
    EXPECT_EQ(static_cast<int>(vouchers.size()), transfers);
    EXPECT_EQ(out27, transfers);
    EXPECT_EQ(out18, movements);
    EXPECT_EQ(stockOf("A27"), a27 - reported - transfers + credits);
    EXPECT_EQ(stock::AKTKESZC(Value(2), Value("A27"), true), transfers);
    EXPECT_EQ(stockOf("A18"), a18 - reported - movements + credits);
    // Every order converted delivered whole, none delivered twice.
    int ordersConverted = 0;
    ASSERT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
    table::WorkArea* o = table::workAreas().currentArea();
    double delivered = 0;
    for (o->goTop(); !o->eof(); o->skip(1)) {
      if (o->deleted()) continue;
      delivered += o->fieldGet("RTSZME").numberOr(0);
      ordersConverted += o->fieldGet("RTTETSZ").numberOr(0) == 1 && o->fieldGet("RTSZME").numberOr(0) == 1;
    }
    EXPECT_EQ(ordersConverted, orders);
    EXPECT_EQ(delivered, 2 * orders);
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
  }
  EXPECT_GT(movements, 0);
  EXPECT_GT(transfers, 0);
  EXPECT_GT(turnoversListed, 0);
  EXPECT_GT(fromNotes, 0);
  EXPECT_GT(credits, 0);
  EXPECT_GT(orders, 0);
  // python3-dbf reads every table the stations wrote, record for record.
  table::workAreas().closeAll();
  int tables = 0;
  std::vector<std::string> paths;
  for (const auto& e : std::filesystem::directory_iterator(data_))
    if (rt::upper(e.path().extension().string()) == ".DBF") paths.push_back(e.path().string());
  const std::string out = (dir_ / "PYREAD.TXT").string();
  std::vector<std::string> argv{out};
  argv.insert(argv.end(), paths.begin(), paths.end());
  ASSERT_EQ(table::testing::runPython((dir_ / "read.py").string(), R"PY(
import sys, dbf
out = open(sys.argv[1], 'w')
for path in sys.argv[2:]:
    t = dbf.Table(path, codepage='cp852')
    t.open(dbf.READ_ONLY)
    n = sum(1 for r in t if not dbf.is_deleted(r))
    out.write('%s %d\n' % (path.rsplit('/', 1)[-1].upper(), n))
    t.close()
)PY", argv), 0);
  std::ifstream read(out);
  std::map<std::string, int> live;
  for (std::string name; read >> name >> tables;) live[name] = tables;
  EXPECT_EQ(live.size(), paths.size());
  const int invoices = reported + fromNotes + credits + creditables;
  EXPECT_EQ(live["SZLAFEJ.DBF"], invoices);
  EXPECT_EQ(live["SZLATET.DBF"], 2 * invoices);
  EXPECT_EQ(live["FORG.DBF"], movements + transfers);
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// A modification killed before each single write of it (a line changed 5 -> 7, a line deleted
// with F9), then the next start on another process: the stock of every key is what the stored
// lines give, the header's totals are its lines', no record stands outside its index and no
// journal is left.
class LineChangeKillTest : public LineClosingTest {
 protected:
  // The data directory as it stands, to start every run from.
  void snapshot() {
    table::workAreas().closeAll();
    pristine_ = dir_ / "PRISTINE";
    std::filesystem::create_directories(pristine_);
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (e.is_regular_file()) std::filesystem::copy_file(e.path(), pristine_ / e.path().filename());
  }
  void restoreSnapshot() {
    table::workAreas().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (e.is_regular_file()) std::filesystem::remove(e.path());
    for (const auto& e : std::filesystem::directory_iterator(pristine_)) std::filesystem::copy_file(e.path(), data_ / e.path().filename());
  }
  // Live records of a table read by its index, and by record number.
  std::pair<int, int> liveRecords(const char* table) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(table), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    int byIndex = 0, byRecord = 0;
    for (w->goTop(); !w->eof(); w->skip(1)) byIndex += !w->deleted();
    for (uint32_t r = 1; r <= w->lastRec(); ++r) {
      w->goTo(r);
      if (w->deleted()) continue;
      ++byRecord;
      EXPECT_FALSE(rt::isEmpty(w->fieldGet(1))) << table << " record " << r << " is blank";
    }
    return {byIndex, byRecord};
  }
  // The quantity of an article on every stored invoice line, and the net value of one
  // document's lines.
  double quantityOnLines(const char* article) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    double qty = 0;
    for (w->goTop(); !w->eof(); w->skip(1))
      if (!w->deleted() && rt::rtrim(w->fieldGet("CIKKSZAM").stringOr("")) == article) qty += w->fieldGet("ELMENNY").numberOr(0);
    return qty;
  }
  double netOf(const std::string& number) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    double net = 0;
    for (w->goTop(); !w->eof(); w->skip(1))
      if (!w->deleted() && rt::rtrim(w->fieldGet(1).stringOr("")) == number)
        net += w->fieldGet("ELMENNY").numberOr(0) * w->fieldGet("ELEGYSAR").numberOr(0);
    return net;
  }

  std::filesystem::path pristine_;
};

TEST_F(LineChangeKillTest, ChangeKilledAtEachWriteLeavesStockAndTotalsAsTheLines) {
  struct Case {
    const char* name;
    std::function<void(table::WorkArea&)> edit;
    std::vector<std::string> whole;  // the document's lines once the change is whole
  };
  const auto deleteCurrent = [](table::WorkArea& w) {
    w.dbrlock(w.recNo());
    w.deleteRecord();
    w.commit();
    w.unlockAll();
  };
  const std::vector<Case> cases = {
      {"line changed 5 to 7", [](table::WorkArea& w) { fill(w, "A27", 7, 1000); }, {"1 A27 7", "2 A18 3"}},
      {"line deleted with F9", [&](table::WorkArea& w) {
         w.skip(1);
         deleteCurrent(w);
       }, {"1 A27 5"}},
      {"every line deleted with F9", [&](table::WorkArea& w) {
         const uint32_t first = w.recNo();
         w.skip(1);
         deleteCurrent(w);
         w.goTo(first);
         deleteCurrent(w);
       }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string number = "K" + std::to_string(&c - cases.data());
    const char* const k = number.c_str();
    table::workAreas().closeAll();
    std::filesystem::remove_all(dir_ / "PRISTINE");
    invoice(k, {{"SZFNETTO", Value(6500.0, 2)}, {"SZOSSZEG", Value(8255.0, 2)}});
    stored(k, 1, "A27", 5, 1000);
    stored(k, 2, "A18", 3, 500);
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::WorkArea* lw = table::workAreas().currentArea();
    ASSERT_TRUE(lw->seek(Value(rt::padr(number, 10)), false));
    util::callIfExists("KESZLETMOD", {Value(number), Value(1), Value(static_cast<int>(lw->recNo())), Value(), Value(1)});
    ASSERT_EQ(stockOf("A27"), 10 - quantityOnLines("A27"));
    ASSERT_EQ(stockOf("A18"), 10 - quantityOnLines("A18"));
    snapshot();
    int killAt = 1, repaired = 0;
    bool changedSeen = false;
    for (;; ++killAt) {
      SCOPED_TRACE(killAt);
      restoreSnapshot();
      const pid_t child = ::fork();
      if (child == 0) {
        auto writes = std::make_shared<int>(0);
        table::DbfFile::setWriteHook([writes, killAt] {
          if (++*writes == killAt) ::kill(::getpid(), SIGKILL);
        });
        sales::work_files_detail::reset();
        onHeader(k);
        const auto edit = c.edit;
        browse({leave([edit](table::WorkArea& w) { edit(w); })});
        ::_exit(SZTETKARB(args(k, 2)) > 0 ? 0 : 1);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      const bool killed = WIFSIGNALED(status);
      if (!killed) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      }
      // The next start, in this process.
      sales::work_files_detail::reset();
      table::workAreas().closeAll();
      sales::totals_detail::forgetCaches();
      repaired += sales::lines::SZTETBEFEJ();
      EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 0);
      const double net = netOf(number);
      changedSeen = changedSeen || net != 6500;
      EXPECT_EQ(stockOf("A27"), 10 - quantityOnLines("A27"));
      EXPECT_EQ(stockOf("A18"), 10 - quantityOnLines("A18"));
      EXPECT_EQ(headerField(k, "SZFNETTO").numberOr(-1), net);
      EXPECT_DOUBLE_EQ(headerField(k, "SZOSSZEG").numberOr(-1), net * 1.27);
      for (const char* t : {"szlafej", "szlatet", "raktar"}) {
        const auto [byIndex, byRecord] = liveRecords(t);
        EXPECT_EQ(byIndex, byRecord) << t;
      }
      if (!killed) {
        EXPECT_EQ(storedLines(k), c.whole);
      }
      if (!killed || killAt > 400) break;
    }
    EXPECT_GT(killAt, 5);
    EXPECT_LE(killAt, 400);  // the sweep reached a run that was not killed
    EXPECT_GT(repaired, 0);  // some kills fell inside the change
    EXPECT_TRUE(changedSeen);
  }
}

// The header's total after a change comes from the totals themselves, not from a registered
// name: without the name in the registry the lines' gross is stored all the same, never a 0.
TEST_F(LineChangeKillTest, AChangedInvoiceStoresItsLinesTotalWithoutTheTotalsName) {
  invoice("T", {{"SZFNETTO", Value(6500.0, 2)}, {"SZOSSZEG", Value(8255.0, 2)}});
  stored("T", 1, "A27", 5, 1000);
  stored("T", 2, "A18", 3, 500);
  rt::unregisterFunction("SZLAOSSZ");
  onHeader("T");
  browse({leave([](table::WorkArea& w) { fill(w, "A27", 7, 1000); })});
  ASSERT_GT(SZTETKARB(args("T", 2)), 0);
  EXPECT_EQ(headerField("T", "SZFNETTO").numberOr(-1), 8500);
  EXPECT_DOUBLE_EQ(headerField("T", "SZOSSZEG").numberOr(-1), 10795);
}

// A changed invoice whose lines delivered the lines of its customer order, killed before each
// single write of the change, then the next start: each order line's delivered quantity is what
// the invoice's stored lines deliver on it, whether the change ended whole or was taken back, and
// an uninterrupted change leaves the changed quantities delivered.
TEST_F(LineChangeKillTest, ChangeOfLinesDeliveringAnOrderKilledAtEachWrite) {
  struct Case {
    const char* name;
    bool deleteSecond;
    double first, second;  // delivered on order lines 1 and 2 once the change is whole
  };
  const Case cases[] = {{"line delivering order line 1 changed 5 to 7", false, 7, 3}, {"line delivering order line 2 deleted", true, 5, 0}};
  const auto delivered = [this](int item) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
    table::WorkArea* o = table::workAreas().currentArea();
    double s = 0;
    for (o->goTop(); !o->eof(); o->skip(1))
      if (!o->deleted() && o->fieldGet("RTTETSZ").numberOr(0) == item) s += o->fieldGet("RTSZME").numberOr(0);
    return s;
  };
  const auto onLines = [this](const std::string& number, int item) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    double s = 0;
    for (w->goTop(); !w->eof(); w->skip(1))
      if (!w->deleted() && rt::rtrim(w->fieldGet(1).stringOr("")) == number && w->fieldGet("RENDTETSZ").numberOr(0) == item)
        s += w->fieldGet("ELMENNY").numberOr(0);
    return s;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string number = "R" + std::to_string(&c - cases);
    const char* const k = number.c_str();
    table::workAreas().closeAll();
    std::filesystem::remove_all(dir_ / "PRISTINE");
    const int orderNo = 770 + static_cast<int>(&c - cases);
    sources::order(1, orderNo, {{"A27", 10}, {"A18", 10}});
    invoice(k, {{"RENDSZAM", Value(orderNo)}, {"SZFNETTO", Value(6500.0, 2)}, {"SZOSSZEG", Value(8255.0, 2)}});
    add("szlatet", {{"SZAMLSZM", Value(number)}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A27")}, {"ELMENNY", Value(5.0, 2)},
                    {"ELEGYSAR", Value(1000.0, 2)}, {"SZTAFA", Value("27")}, {"STRAKTAR", Value(1)}, {"RENDSZM", Value(orderNo)}, {"RENDTETSZ", Value(1)}});
    add("szlatet", {{"SZAMLSZM", Value(number)}, {"TETSZ", Value(2)}, {"CIKKSZAM", Value("A18")}, {"ELMENNY", Value(3.0, 2)},
                    {"ELEGYSAR", Value(500.0, 2)}, {"SZTAFA", Value("27")}, {"STRAKTAR", Value(1)}, {"RENDSZM", Value(orderNo)}, {"RENDTETSZ", Value(2)}});
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::WorkArea* lw = table::workAreas().currentArea();
    ASSERT_TRUE(lw->seek(Value(rt::padr(number, 10)), false));
    util::callIfExists("KESZLETMOD", {Value(number), Value(1), Value(static_cast<int>(lw->recNo())), Value(), Value(1)});
    // The order lines as the invoice delivered them.
    ASSERT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
    table::WorkArea* o = table::workAreas().currentArea();
    for (o->goTop(); !o->eof(); o->skip(1))
      if (o->fieldGet(1).numberOr(0) == orderNo) {
        o->rlock();
        o->fieldPut("RTSZME", Value(o->fieldGet("RTTETSZ").numberOr(0) == 1 ? 5.0 : 3.0, 2));
        o->commit();
        o->unlockAll();
      }
    const double before1 = delivered(1) - 5, before2 = delivered(2) - 3;  // earlier cases' orders
    snapshot();
    int killAt = 1, repaired = 0;
    for (;; ++killAt) {
      SCOPED_TRACE(killAt);
      restoreSnapshot();
      const pid_t child = ::fork();
      if (child == 0) {
        auto writes = std::make_shared<int>(0);
        table::DbfFile::setWriteHook([writes, killAt] {
          if (++*writes == killAt) ::kill(::getpid(), SIGKILL);
        });
        sales::work_files_detail::reset();
        onHeader(k);
        const bool deleteSecond = c.deleteSecond;
        browse({leave([deleteSecond](table::WorkArea& w) {
          if (!deleteSecond) {
            fill(w, "A27", 7, 1000);
            return;
          }
          w.skip(1);
          w.dbrlock(w.recNo());
          w.deleteRecord();
          w.commit();
          w.unlockAll();
        })});
        ::_exit(SZTETKARB(args(k, 2)) > 0 ? 0 : 1);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      const bool killed = WIFSIGNALED(status);
      if (!killed) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      }
      sales::work_files_detail::reset();
      table::workAreas().closeAll();
      sales::totals_detail::forgetCaches();
      repaired += sales::lines::SZTETBEFEJ();
      EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 0);
      EXPECT_EQ(delivered(1) - before1, onLines(number, 1));
      EXPECT_EQ(delivered(2) - before2, onLines(number, 2));
      EXPECT_EQ(stockOf("A27") + quantityOnLines("A27"), 10);
      if (!killed) {
        EXPECT_EQ(delivered(1) - before1, c.first);
        EXPECT_EQ(delivered(2) - before2, c.second);
      }
      if (!killed || killAt > 400) break;
    }
    EXPECT_LE(killAt, 400);  // the sweep reached a run that was not killed
    EXPECT_GT(repaired, 0);  // some kills fell inside the change
  }
}

// A whole document cancelled from the header editor, killed before each single write of it,
// then the next start on another process: the document is cancelled whole (its header and every
// line deleted), another document's lines on the same article stay, the stock of every key is
// what the stored lines give, no journal is left and no record stands outside its index.
TEST_F(LineChangeKillTest, CancellationKilledAtEachWriteEndsWhollyCancelled) {
  struct Line {
    const char* article;
    double qty;
  };
  struct Case {
    const char* name;
    std::vector<Line> lines;
    bool beside;  // another invoice with a line of A27, posted too
    bool ordered = false;  // the lines deliver on the items of order 77, one line each
  };
  const std::vector<Case> cases = {
      {"two articles", {{"A27", 5}, {"A18", 3}}, false},
      {"one article on two lines beside another invoice", {{"A27", 2}, {"A27", 4}}, true},
      {"delivering two order lines", {{"A27", 2}, {"A18", 3}}, false, true},
  };
  // The delivered quantity of an order item, and what the live lines deliver on it.
  const auto delivered = [](int item) {
    std::pair<double, double> out{0, 0};
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
    table::WorkArea* o = table::workAreas().currentArea();
    for (o->goTop(); !o->eof(); o->skip(1))
      if (!o->deleted() && o->fieldGet("RTTETSZ").numberOr(0) == item) out.first += o->fieldGet("RTSZME").numberOr(0);
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      if (!w->deleted() && w->fieldGet("RENDTETSZ").numberOr(0) == item) out.second += w->fieldGet("ELMENNY").numberOr(0);
    return out;
  };
  const auto post = [](const std::string& number) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::WorkArea* lw = table::workAreas().currentArea();
    ASSERT_TRUE(lw->seek(Value(rt::padr(number, 10)), false));
    util::callIfExists("KESZLETMOD", {Value(number), Value(1), Value(static_cast<int>(lw->recNo())), Value(), Value(1)});
  };
  const auto headerLive = [](const std::string& number) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    int live = 0;
    for (uint32_t r = 1; r <= w->lastRec(); ++r) {
      w->goTo(r);
      live += !w->deleted() && rt::rtrim(w->fieldGet(1).stringOr("")) == number;
    }
    return live;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string number = "C" + std::to_string(&c - cases.data());
    const std::string other = "M" + std::to_string(&c - cases.data());
    const char* const k = number.c_str();
    table::workAreas().closeAll();
    std::filesystem::remove_all(dir_ / "PRISTINE");
    invoice(k);
    for (size_t i = 0; i < c.lines.size(); ++i) stored(k, static_cast<int>(i + 1), c.lines[i].article, c.lines[i].qty, 1000);
    if (c.ordered) {
      // Delivered by this invoice's lines: its order and item on each, the order lines' delivered
      // quantities as its posting left them.
      sources::order(1, 77, {{"A27", 5}, {"A18", 5}});
      for (const char* t : {"szlatet", "rendtet"}) {
        ASSERT_TRUE(DBSELECT(rt::publics::get(t), Value(false), Value(1)));
        table::WorkArea* w = table::workAreas().currentArea();
        for (w->goTop(); !w->eof(); w->skip(1)) {
          w->rlock();
          if (std::string(t) == "rendtet") {
            w->fieldPut("RTSZME", Value(c.lines[static_cast<size_t>(w->fieldGet("RTTETSZ").numberOr(1)) - 1].qty, 2));
          } else if (rt::rtrim(w->fieldGet(1).stringOr("")) == number) {
            w->fieldPut("RENDSZM", Value(77));
            w->fieldPut("RENDTETSZ", w->fieldGet("TETSZ"));
          }
          w->commit();
          w->unlockAll();
        }
      }
    }
    post(number);
    if (c.ordered) {
      ASSERT_EQ(delivered(1), (std::pair<double, double>{2, 2}));
      ASSERT_EQ(delivered(2), (std::pair<double, double>{3, 3}));
    }
    if (c.beside) {
      invoice(other.c_str());
      stored(other.c_str(), 1, "A27", 1, 1000);
      post(other);
    }
    ASSERT_EQ(stockOf("A27"), 10 - quantityOnLines("A27"));
    ASSERT_EQ(stockOf("A18"), 10 - quantityOnLines("A18"));
    snapshot();
    int killAt = 1, repaired = 0;
    for (;; ++killAt) {
      SCOPED_TRACE(killAt);
      restoreSnapshot();
      const pid_t child = ::fork();
      if (child == 0) {
        auto writes = std::make_shared<int>(0);
        table::DbfFile::setWriteHook([writes, killAt] {
          if (++*writes == killAt) ::kill(::getpid(), SIGKILL);
        });
        sales::work_files_detail::reset();
        // The form is left with its save key; the line editor's mode 3 writes nothing.
        rt::registerFunction("AGETINP", [](rt::Args) { return Value(3); });
        const rt::Seam<int(const sales::lines::LineEditorArgs&)>::Scope lines(sales::lines::lineEditor(), [](const sales::lines::LineEditorArgs&) { return 1; });
        ::_exit(sales::SZAMLAKARB(Value(number), 3, Value(), Value(), Value()) ? 0 : 1);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      const bool killed = WIFSIGNALED(status);
      if (!killed) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      }
      // The next start, in this process.
      sales::work_files_detail::reset();
      table::workAreas().closeAll();
      repaired += sales::lines::SZTETBEFEJ();
      EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 0);
      // Killed before the first write the document stands whole; after it, it is cancelled whole.
      const bool untouched = headerLive(number) == 1;
      EXPECT_EQ(storedLines(k).size(), untouched ? c.lines.size() : 0u);
      if (!killed) {
        EXPECT_FALSE(untouched);
      }
      if (c.beside) {
        EXPECT_EQ(storedLines(other.c_str()), std::vector<std::string>{"1 A27 1"});
        EXPECT_EQ(headerLive(other), 1);
      }
      EXPECT_EQ(stockOf("A27"), 10 - quantityOnLines("A27"));
      EXPECT_EQ(stockOf("A18"), 10 - quantityOnLines("A18"));
      // Each order line's delivered quantity taken back once: what the stored lines deliver.
      if (c.ordered)
        for (const int item : {1, 2}) {
          const auto [onOrder, onLines] = delivered(item);
          EXPECT_EQ(onOrder, onLines) << "item " << item;
        }
      for (const char* t : {"szlafej", "szlatet", "raktar"}) {
        const auto [byIndex, byRecord] = liveRecords(t);
        EXPECT_EQ(byIndex, byRecord) << t;
      }
      if (!killed || killAt > 400) break;
    }
    EXPECT_GT(killAt, 3);
    EXPECT_LE(killAt, 400);  // the sweep reached a run that was not killed
    EXPECT_GT(repaired, 0);  // some kills fell inside the cancellation
  }
}

}  // namespace
}  // namespace vab::testing
