// A line under entry as the line editor holds it: the invoice data directory of the invoice
// tests, the line form's values (aGet, by field of the line table), the header's (aFejGet) and
// the header-discount position, with the line table current.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/table/table.h"
#include "sales/helpers/work_files.h"
#include "sales/invoices/doc_state.h"
#include "sales/lines/editor_setup.h"

#include "platform/rt/memvar.h"
#include "sales/invoices/invoice_fixture.h"

namespace vab::testing {

class LineFormTest : public InvoiceTest {
 protected:
  void SetUp() override {
    InvoiceTest::SetUp();
    scope_ = std::make_unique<rt::PrivateScope>();
    aGet_ = &scope_->declare("aGet", Value::array(std::vector<Value>(14 + 25)));
    aFejGet_ = &scope_->declare("aFejGet", Value::array(std::vector<Value>(31)));
    scope_->declare("nFejEngPos", Value(0));
  }
  void TearDown() override {
    scope_.reset();
    InvoiceTest::TearDown();
  }

  // The line table of `desc` current, as in the line editor.
  void onLines(const char* desc = "szlatet") {
    ASSERT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(1)));
  }
  // A stored line with its item number.
  void storedLine(const char* number, int item, const char* article, double qty, double price, double discount,
                  const char* vat, const char* table = "szlatet") {
    add(table, {{"SZAMLSZM", Value(number)}, {"TETSZ", Value(item)}, {"CIKKSZAM", Value(article)},
                {"ELMENNY", Value(qty, 2)}, {"ELEGYSAR", Value(price, 2)}, {"ARENGEDM", Value(discount, 1)},
                {"SZTAFA", Value(vat)}});
  }
  // The line form's values: document, item, article, quantity, unit price, discount.
  void entry(const char* number, int item, const char* article, double qty = 0, double price = 0, double discount = 0) {
    set(1, Value(number));
    set(2, Value(item));
    set(3, Value(article));
    set(4, Value(qty, 2));
    set(5, Value(price, 2));
    set(6, Value(discount, 1));
  }
  void set(size_t n, const Value& v) { aGet_->asArray()->items[n - 1] = v; }
  void header(size_t n, const Value& v) { aFejGet_->asArray()->items[n - 1] = v; }
  void headerDiscount(double percent) {
    header(25, Value(percent, 1));
    rt::assignVar("nFejEngPos", Value(25));
  }

 private:
  std::unique_ptr<rt::PrivateScope> scope_;
  Value* aGet_ = nullptr;
  Value* aFejGet_ = nullptr;
};

}  // namespace vab::testing

namespace vab::testing {

// The line editor as the header editor calls it: the header's values in aGet, its table (or, for
// a new document, its work copy) current; the browse played by a stand-in that does what the
// clerk would and leaves as the clerk would; stock read from the stock table.
class LineEditorTest : public InvoiceTest {
 protected:
  void SetUp() override {
    InvoiceTest::SetUp();
    rt::clock::setFixedLocal(2025, 3, 10, 12);
    rt::publics::set("nTphKod", Value(1));
    for (const char* n : {"MOZIZ", "KIVDBIR", "MEDIT"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("NETWORK", [](rt::Args) { return Value(false); });
    rt::registerFunction("MMGKER", [](rt::Args) { return Value("I"); });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      titles.push_back(a[2].stringOr(""));
      letters.push_back(a[5].stringOr(""));
      if (answers.empty()) return Value("N");
      const std::string next = answers.front();
      answers.erase(answers.begin());
      return Value(next);
    });
    scope_ = std::make_unique<rt::PrivateScope>();
    aGet_ = &scope_->declare("aGet");
    scope_->declare("OsszFt", Value(0));
    scope_->declare("OsszAfa", Value(0));
    scope_->declare("lJovair", Value(false));
    sales::docState().aRendTet = Value::array();
  }
  void TearDown() override {
    sales::docState().aRendTet = Value::array();
    scope_.reset();
    sales::work_files_detail::reset();
    rt::clock::setFixed(std::nullopt);
    InvoiceTest::TearDown();
  }

  // An existing document's header current, its values in aGet.
  void onHeader(const char* number, const char* table = "szlafej") {
    ASSERT_TRUE(DBSELECT(rt::publics::get(table), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->seek(Value(rt::padr(number, 10)), false)) << number;
    std::vector<Value> values;
    for (int n = 1; n <= w->fieldCount(); ++n) values.push_back(w->fieldGet(n));
    *aGet_ = Value::array(std::move(values));
  }
  // A new invoice as the header editor leaves it: the header in its work copy (record 1), that
  // copy current, the values in aGet. The work copy's area.
  int newInvoice(Fields more = {}) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
    table::WorkArea* h = table::workAreas().currentArea();
    const auto structure = h->structure();
    const std::string name = sales::SZWNEVGEN("SZLAFEJ", true);
    const std::string path = rt::resolveTaskPath(name);
    table::createTable(path + ".DBF", structure);
    table::OpenSpec spec;
    spec.file = path + ".DBF";
    spec.alias = name;
    const int area = table::workAreas().use(spec, 0);
    table::WorkArea* w = table::workAreas().area(area);
    w->append();
    Fields f{{"SZAMLSZAM", Value("")}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 10))}, {"VEVOKOD", Value(1)},
             {"FIZETOKOD", Value(1)}, {"KTELEPKOD", Value(1)}};
    f.insert(f.end(), more.begin(), more.end());
    for (const auto& [n, v] : f) w->fieldPut(n, v);
    w->commit();
    std::vector<Value> values;
    for (int n = 1; n <= w->fieldCount(); ++n) values.push_back(w->fieldGet(n));
    *aGet_ = Value::array(std::move(values));
    table::workAreas().select(area);
    return area;
  }
  sales::lines::LineEditorArgs args(const char* number, int nJel, int workArea = 0) {
    sales::lines::LineEditorArgs a;
    a.nSzlSzam = Value(number);
    a.nJel = nJel;
    a.nJellAr = Value(1);
    a.nTelepKod = Value(1);
    a.nFejDBWork = workArea ? Value(workArea) : Value();
    return a;
  }
  // The browse: each call runs the next step; a step returns what the browse answers and may
  // set the key that ended it (27 by default).
  using Step = std::function<Value(rt::Args, int& key)>;
  void browse(std::vector<Step> steps) {
    steps_ = std::move(steps);
    rt::registerFunction("TETBROWSE", [this](rt::Args a) {
      ++browses;
      int key = 27;
      Value r;
      if (!steps_.empty()) {
        Step s = steps_.front();
        steps_.erase(steps_.begin());
        r = s(a, key);
      }
      if (a.count() >= 17) a.ref(17) = Value(key);
      return r;
    });
  }
  // A step that leaves through the leave block (Ctrl+Enter), after `edit` ran on the lines.
  static Step leave(std::function<void(table::WorkArea&)> edit = {}) {
    return [edit](rt::Args a, int& key) {
      if (edit) edit(*table::workAreas().currentArea());
      key = 10;
      return rt::evalBlock(a[6]);
    };
  }
  static Step escape(std::function<void(table::WorkArea&)> edit = {}) {
    return [edit](rt::Args, int&) {
      if (edit) edit(*table::workAreas().currentArea());
      return Value();
    };
  }
  // Fills the current line as the line form would.
  static void fill(table::WorkArea& w, const char* article, double qty, double price, double discount = 0) {
    w.dbrlock(w.recNo());
    w.fieldPut(3, Value(article));
    w.fieldPut(4, Value(qty, 2));
    w.fieldPut(5, Value(price, 2));
    w.fieldPut(6, Value(discount, 1));
    // The warehouse entry of a line table that has one, as the form fills it.
    if (const int p = w.fieldPos("STRAKTAR"); p > 0 && w.fieldGet(p).numberOr(0) == 0) w.fieldPut(p, Value(1));
    w.commit();
    w.unlockAll();
  }
  static void appendLine(table::WorkArea& w, const Value& number, int item, const char* article, double qty, double price) {
    w.append();
    w.fieldPut(1, number);
    w.fieldPut(2, Value(item));
    fill(w, article, qty, price);
    w.unlockAll();
  }

  // Stock of the article in warehouse 1 (opening + in - out).
  double stockOf(const char* article) {
    const int back = table::workAreas().current();
    EXPECT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(1)));
    table::WorkArea* r = table::workAreas().currentArea();
    double s = 0;
    for (r->goTop(); !r->eof(); r->skip(1))
      if (rt::rtrim(r->fieldGet("RASZAM").stringOr("")) == article && r->fieldGet("RAKSZAM").numberOr(0) == 1)
        s += r->fieldGet("RNYITOKM").numberOr(0) + r->fieldGet("RNOVEKM").numberOr(0) - r->fieldGet("RCSOKKM").numberOr(0);
    table::workAreas().select(back);
    return s;
  }
  void stock(const char* article, double opening) {
    add("raktar", {{"RAKSZAM", Value(1)}, {"RASZAM", Value(article)}, {"RNYITOKM", Value(opening, 3)}});
  }
  // The stored lines of a document: "article qty" per line in TETSZ order, with TETSZ.
  std::vector<std::string> storedLines(const char* number, const char* table = "szlatet") {
    std::vector<std::string> out;
    const int back = table::workAreas().current();
    EXPECT_TRUE(DBSELECT(rt::publics::get(table), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      if (!w->deleted() && rt::rtrim(w->fieldGet(1).stringOr("")) == number)
        out.push_back(std::to_string(static_cast<int>(w->fieldGet(2).numberOr(0))) + " " +
                      std::string(rt::rtrim(w->fieldGet(3).stringOr(""))) + " " + rt::fixedText(w->fieldGet(4).numberOr(0), 0));
    table::workAreas().select(back);
    return out;
  }
  int headers() {
    const int back = table::workAreas().current();
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    int n = 0;
    for (w->goTop(); !w->eof(); w->skip(1)) n += w->deleted() ? 0 : 1;
    table::workAreas().select(back);
    return n;
  }

  std::vector<std::string> answers, titles, letters;
  int browses = 0;
  Value* aGet_ = nullptr;

 private:
  std::vector<Step> steps_;
  std::unique_ptr<rt::PrivateScope> scope_;
};

}  // namespace vab::testing
