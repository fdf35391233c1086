// The header form's field list: the three base lists, the clerk's field file, the optional
// fields and the rules that differ between the lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rt/registry.h"
#include "sales/invoices/doc_state.h"
#include "sales/invoices/header_editor.h"
#include "sales/lines/header_checks.h"
#include "sales/sales_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;

class HeaderForm : public SalesTest {
 protected:
  void SetUp() override {
    openData("hdrform");
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (rt::upper(e.path().stem().string()) == "UGYNOKOK") std::filesystem::remove(e.path());
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("");
    });
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
    aGet = scope.declare("aGet", headerValues());
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
  }
  void marker(const char* name, const std::string& text) { std::ofstream((data_ / name).string(), std::ios::binary) << text; }
  sales::HeaderForm build(bool kezi = false, bool delivery = false, int mode = 1) {
    sales::HeaderFormCtx c;
    c.nJel = mode;
    c.keziSzam = kezi;
    c.delivery = delivery;
    c.aGet = aGet;
    return sales::buildHeaderForm(c);
  }
  static std::vector<int> fieldsOf(const sales::HeaderForm& f) {
    std::vector<int> out;
    for (const Value& s : f.fields.asArray()->items) out.push_back(static_cast<int>(s.asArray()->at(1).numberOr(0)));
    return out;
  }
  static Value specOf(const sales::HeaderForm& f, int field) {
    for (const Value& s : f.fields.asArray()->items)
      if (s.asArray()->at(1).numberOr(0) == field) return s;
    return {};
  }
  static Value item(const Value& spec, int n) { return n <= static_cast<int>(spec.asArray()->size()) ? spec.asArray()->at(n) : Value(); }

  rt::PrivateScope scope;
  Value aGet;
  std::vector<std::string> boxes;
};

// Header positions: 25 the discount (in place of the bank account 9), 28 the contract number,
// 30 the delivery mode, 19/20 currency and rate.
const std::vector<int> kOrdinary{23, 5, 22, 7, 6, 10, 2, 3, 4, 25, 17, 30, 28, 1};

TEST_F(HeaderForm, TheBaseListsAndTheOptionalFields) {
  EXPECT_EQ(fieldsOf(build()), kOrdinary);
  EXPECT_EQ(fieldsOf(build(true)), (std::vector<int>{1, 5, 22, 7, 6, 10, 2, 3, 4, 17, 25, 30, 28, 1}));
  EXPECT_EQ(fieldsOf(build(false, true)), (std::vector<int>{23, 5, 22, 7, 6, 2, 10, 25, 17, 30, 28, 1}));
  marker("DEVIZAS.TXT", "1");
  EXPECT_EQ(fieldsOf(build()), (std::vector<int>{23, 5, 22, 7, 6, 10, 2, 3, 4, 25, 17, 30, 19, 20, 28, 1}));
  EXPECT_EQ(fieldsOf(build(false, true)), (std::vector<int>{23, 5, 22, 7, 6, 2, 10, 25, 17, 30, 19, 28, 1}));
  const auto form = build();
  EXPECT_EQ(item(specOf(form, 7), 4).stringOr(""), "!" + std::string(19, 'X'));
  EXPECT_TRUE(item(specOf(form, 1), 7).logicalOr(false));
  EXPECT_TRUE(item(specOf(build(), 10), 6).isNil());
  EXPECT_EQ(item(specOf(build(true), 10), 6).stringOr(""), "KP ");
}

TEST_F(HeaderForm, TheClerksFieldFileIsReadAsQuotedNamesOnly) {
  struct Case {
    const char* content;
    std::vector<int> fields;
    bool rendGyujt;
    bool message;
  } cases[] = {{"'VEVOKOD','SZALLDAT'", {5, 2, 25, 30, 28, 1}, false, false},
               {" 'VEVOKOD', \"RENDSZAM\" ,'SZALLDAT'", {5, 22, 2, 25, 30, 28, 1}, true, false},
               {"'VEVOKOD','NINCSILYEN'", {5, 25, 30, 28, 1}, false, false},
               {"FERASE(\"x\")", kOrdinary, true, true},
               {"'VEVOKOD'+'X'", kOrdinary, true, true}};
  marker("x", "keep");
  for (const auto& c : cases) {
    boxes.clear();
    marker("KSZLAPAR.TXT", c.content);
    const auto form = build();
    EXPECT_EQ(fieldsOf(form), c.fields) << c.content;
    EXPECT_EQ(form.rendGyujt, c.rendGyujt) << c.content;
    ASSERT_EQ(boxes.size(), c.message ? 1u : 0u) << c.content;
    if (c.message) {
      EXPECT_NE(boxes[0].find("KSZLAPAR.TXT"), std::string::npos);
    }
  }
  EXPECT_TRUE(std::filesystem::exists(data_ / "x"));
}

TEST_F(HeaderForm, AnEmptyFieldFileIsFilledWithTheFormsFields) {
  marker("KSZLAPAR.TXT", "  ");
  EXPECT_EQ(fieldsOf(build()), kOrdinary);
  std::ifstream in((data_ / "KSZLAPAR.TXT").string());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "'KTELEPKOD','VEVOKOD','RENDSZAM','VRENDSZAM','FIZETOKOD','FIZETMOD','SZALLDAT','SZAMLDAT','FIZHAT','SZBANKSZ','SZMEGJ'");
  EXPECT_EQ(fieldsOf(build()), kOrdinary);
}

TEST_F(HeaderForm, TheDueDateLimitDiffersBetweenTheForms) {
  const rt::Date today = rt::clock::today();
  struct Case {
    bool kezi;
    rt::Date due;
    bool ok;
  } cases[] = {{false, today - 30, true}, {false, today - 31, false}, {true, today - 31, true},
               {true, today - 90, true},  {true, today - 91, false},  {false, rt::Date(), false}, {true, rt::Date(), false}};
  for (const auto& c : cases) {
    aGet.asArray()->items[3] = Value(c.due);
    const Value valid = item(specOf(build(c.kezi), 4), 3);
    EXPECT_EQ(rt::evalBlock(valid).logicalOr(!c.ok), c.ok) << c.kezi << " " << c.due.dtos();
  }
}

// A date the closed period refuses takes back what its rule worked out from it (the number of
// its year's series, the invoice date pulled up to it, the due date), in every form; the clerk
// who types the first date again, which the entry does not count as a change, finds them as
// before. An accepted date keeps them.
TEST_F(HeaderForm, ARefusedDateTakesBackItsNumberAndDueDate) {
  seedTable("fizmod", std::vector<Row>{{{"FIKOD", Value("AT")}, {"FINEV", Value("Átutalás")}, {"FINAP", Value(8)}}});
  rt::registerFunction("NAPDELL", [](rt::Args a) { return Value(a[1].asDate() >= ymd(2025, 2, 1)); });
  rt::registerFunction("DATELL1", [](rt::Args) { return Value(true); });
  const rt::Seam<bool(std::vector<Value>)>::Scope drawn(sales::lines::documentNumber(), [](std::vector<Value> a) {
    a[1].asArray()->items[0] = Value(std::to_string(a[4].asDate().year()) + "000009");
    return true;
  });
  auto active = fakeObj({{"pos", Value(2)}, {"changed", Value(true)}});
  rt::registerFunction("XGETACTIVE", [&](rt::Args) { return val(active); });
  const struct {
    bool kezi, delivery;
    rt::Date date;
    bool ok;
    const char* number;
    rt::Date invoiceDate, due;
  } cases[] = {
      {false, false, ymd(2025, 1, 15), false, "2025000001", ymd(2025, 3, 10), ymd(2025, 3, 18)},
      {false, false, ymd(2024, 12, 31), false, "2025000001", ymd(2025, 3, 10), ymd(2025, 3, 18)},
      {false, false, ymd(2025, 3, 5), true, "2025000009", ymd(2025, 3, 10), ymd(2025, 3, 13)},
      {true, false, ymd(2025, 1, 15), false, "2025000001", ymd(2025, 3, 10), ymd(2025, 3, 18)},
      {false, true, ymd(2024, 12, 31), false, "2025000001", ymd(2025, 3, 10), ymd(2025, 3, 18)},
      {false, true, ymd(2025, 3, 5), true, "2025000009", ymd(2025, 3, 10), ymd(2025, 3, 18)},
  };
  for (const auto& c : cases) {
    auto& a = aGet.asArray()->items;
    a[0] = Value("2025000001");
    a[2] = Value(ymd(2025, 3, 10));
    a[3] = Value(ymd(2025, 3, 18));
    a[9] = Value("AT");
    a[1] = Value(c.date);
    const Value valid = item(specOf(build(c.kezi, c.delivery), 2), 3);
    const std::string what = std::to_string(c.kezi) + std::to_string(c.delivery) + " " + c.date.dtos();
    EXPECT_EQ(rt::evalBlock(valid).logicalOr(!c.ok), c.ok) << what;
    EXPECT_EQ(a[0].stringOr(""), c.number) << what;
    EXPECT_EQ(a[2].asDate(), c.invoiceDate) << what;
    EXPECT_EQ(a[3].asDate(), c.due) << what;
  }
}

TEST_F(HeaderForm, ALongRemarkIsScrolledUnlessTheFirmAllowsSixty) {
  for (const char* firm : {"DEMO KFT.", "NEPO BT."}) {
    rt::publics::set("FelhNev", Value(firm));
    auto form = build();
    sales::finishHeaderFields({}, form);
    EXPECT_EQ(item(specOf(form, 17), 4).stringOr(""), std::string(firm) == "NEPO BT." ? "" : "@S50") << firm;
  }
}

TEST_F(HeaderForm, LayoutPutsTheNumberBesideTheLastRowAndPairsRowsWhenViewing) {
  struct Case {
    const char* what;
    int mode;
    bool delivery, due;
    int rows, column;
    bool paired;
  } cases[] = {
      {"new invoice", 1, false, true, 14, 50, false},
      {"new delivery note", 1, true, false, 12, 48, false},
      {"viewed invoice", 4, false, true, 12, 50, true},
      {"stored document without due date", 4, false, false, 14, 48, false},
      {"changed invoice", 2, false, true, 14, 50, false},
  };
  for (const Case& c : cases) {
    sales::HeaderFormCtx ctx;
    ctx.nJel = c.mode;
    ctx.delivery = c.delivery;
    ctx.hasDueDate = c.due;
    ctx.aGet = aGet;
    auto form = sales::buildHeaderForm(ctx);
    sales::layoutHeaderForm(ctx, form);
    const auto& pos = form.positions.asArray()->items;
    ASSERT_EQ(pos.size(), form.fields.asArray()->size()) << c.what;
    EXPECT_EQ(pos.back().asArray()->at(1).numberOr(-1), 0) << c.what;
    EXPECT_EQ(pos.back().asArray()->at(2).numberOr(0), c.column) << c.what;
    EXPECT_EQ(sales::docState().nFejSor, -c.rows) << c.what;
    EXPECT_EQ(pos[7].isArray(), c.paired) << c.what;
    if (c.paired) {
      EXPECT_EQ(pos[7].asArray()->at(2).numberOr(0), 40) << c.what;
    }
  }
}

}  // namespace
}  // namespace vab::testing
