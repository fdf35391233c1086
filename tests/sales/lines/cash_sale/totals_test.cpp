// The cash sale's totals and screens: VAT once per VAT code, the payable window with and without
// the buyer's name, the name field's width and the invoice header form.
#include "sales/lines/cash_sale/totals.h"

#include <gtest/gtest.h>

#include "platform/rt/clock.h"
#include "platform/rt/picture.h"
#include "sales/lines/cash_sale/cash_sale_fixture.h"

namespace vab::testing {
namespace {

using namespace sales::cash_sale;

class CashTotals : public CashSaleTest {};

TEST_F(CashTotals, VatIsRoundedOncePerCode) {
  const struct {
    const char* name;
    std::vector<WorkLine> lines;
    const char* kerekit;
    const char* net;
    const char* gross;
  } cases[] = {
      // 28 + 28 per line, 57 on the code.
      {"two lines of one code", {{"A27", 1, 105, 0}, {"A27", 1, 105, 0}}, nullptr, "210.00", "267.00"},
      {"discounted unit price", {{"A27", 3, 99.99, 10}}, nullptr, "270.00", "343.00"},
      {"codes apart", {{"A27", 1, 105, 0}, {"A18", 1, 105, 0}, {"A27", 1, 105, 0}}, nullptr, "315.00", "391.00"},
      {"a code without digits adds nothing", {{"AM", 2, 100, 0}, {"A27", 1, 10, 0}}, nullptr, "210.00", "213.00"},
      {"quantity 0 is left out", {{"A27", 0, 500, 0}, {"A27", 1, 10, 0}}, nullptr, "10.00", "13.00"},
      {"empty", {}, nullptr, "0.00", "0.00"},
      {"totals to KEREKIT.TXT's decimals", {{"A27", 1, 10.4, 0}}, "0", "10.00", "13.00"},
      {"one decimal without it", {{"A27", 1, 10.4, 0}}, nullptr, "10.40", "13.40"},
  };
  for (const auto& c : cases) {
    setKerekit(c.kerekit);
    workTable(c.lines);
    table::WorkArea* w = table::workAreas().currentArea();
    if (w->lastRec() > 0) w->goTo(w->lastRec());
    const uint32_t here = w->recNo();
    EXPECT_EQ(fill(Value::number(SZSZLAOSSZ(Value(true)))), c.net) << c.name;
    EXPECT_EQ(fill(Value::number(SZSZLAOSSZ())), c.gross) << c.name;
    EXPECT_EQ(fill(rt::callFunction("SZSZLAOSSZ", {Value(false)})), c.gross) << c.name;
    EXPECT_EQ(w->recNo(), here) << c.name;
  }
}

TEST_F(CashTotals, DeletedLinesCountNothing) {
  workTable({{"A27", 1, 105, 0}, {"A27", 2, 500, 0}});
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTo(2);
  w->deleteRecord();
  EXPECT_EQ(fill(Value::number(SZSZLAOSSZ())), "133.00");
}

// The payable window: what it shows, how it reads the name and what it returns.
class PayableWindow : public CashSaleTest {
 protected:
  struct Entry {
    Value valid, data;
  };
  void SetUp() override {
    CashSaleTest::SetUp();
    rt::registerFunction("ABLAKNYIT", [this](rt::Args a) {
      windows.push_back(a[1]);
      titles.push_back(a[2].stringOr(""));
      return Value("WIN");
    });
    rt::registerFunction("ABLAKZAR", [this](rt::Args) { return ++closed, Value(); });
    rt::registerFunction("SAYGEN", [this](rt::Args a) { return labels.push_back(a[6].stringOr("")), Value(); });
    rt::registerFunction("GETGEN", [this](rt::Args a) { return entries.push_back({a[7], a[8]}), Value(static_cast<int>(entries.size())); });
    rt::registerFunction("STATGEN", [this](rt::Args a) {
      texts.push_back(a[4].stringOr(""));
      fonts.push_back(a[5].stringOr(""));
      return Value();
    });
    rt::registerFunction("INKEY", [this](rt::Args) { return ++keysWaited, Value(13); });
    // Each read: the clerk types the next name (NIL: leaves it) and ends with the next key.
    rt::registerFunction("READMODALR", [this](rt::Args) {
      const auto& [typed, remark, key] = script.at(reads++);
      if (typed) {
        Value v{std::string(typed)};
        rt::evalBlock(entries.at(0).data, std::span<Value>(&v, 1));
        Value r{std::string(remark)};
        rt::evalBlock(entries.at(1).data, std::span<Value>(&r, 1));
      }
      validAnswers.push_back(rt::evalBlock(entries.at(0).valid).logicalOr(true));
      return Value(key);
    });
  }
  std::vector<Value> windows;
  std::vector<std::string> titles, labels, texts, fonts;
  std::vector<Entry> entries;
  std::vector<std::tuple<const char*, const char*, int>> script;
  std::vector<bool> validAnswers;
  size_t reads = 0;
  int closed = 0, keysWaited = 0;
};

TEST_F(PayableWindow, AmountsOnlyWithoutAName) {
  workTable({{"A27", 1, 105, 0}, {"A27", 1, 105, 0}});
  Value remark;
  EXPECT_TRUE(KPSZOSSZDISP(Value(), &remark).isNil());
  EXPECT_EQ(remark.stringOr("?"), std::string(50, ' '));
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].asArray()->at(3).numberOr(0), 15);  // the base size
  EXPECT_EQ(titles[0], "Fizetendő összesen");
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(keysWaited, 1);
  EXPECT_EQ(closed, 1);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "Fizetendő :          267 Ft");
  EXPECT_EQ(texts[1], "Netto érték :          210 Ft");
  EXPECT_EQ(texts[2], "ÁFA érték :           57 Ft");
  EXPECT_EQ(fonts[0], "20.Times New Roman CE Bold");
  EXPECT_EQ(fonts[1], "13.Times New Roman CE Bold");
}

TEST_F(PayableWindow, AnEmptyNameIsNotTakenAndEscGivesNothing) {
  workTable({{"A27", 2, 1000, 0}});
  // PgDn on the empty name reads again; then the name and PgDn.
  script = {{nullptr, nullptr, 3}, {"Kiss Péter", "számla kérve", 3}};
  Value remark;
  const Value name = KPSZOSSZDISP(Value(std::string(30, ' ')), &remark);
  EXPECT_EQ(rt::rtrim(name.stringOr("")), "Kiss Péter");
  EXPECT_EQ(rt::rtrim(remark.stringOr("")), "számla kérve");
  EXPECT_EQ(reads, 2u);
  EXPECT_EQ(validAnswers, (std::vector<bool>{false, true}));
  EXPECT_EQ(windows.at(0).asArray()->at(3).numberOr(0), 19);  // four rows taller
  EXPECT_EQ(labels, (std::vector<std::string>{"Vásárló neve", "Megjegyzés  "}));
  EXPECT_EQ(texts.at(0), "Fizetendő :        2,540 Ft");

  entries.clear();
  script = {{"Nagy Anna", "", 27}};
  reads = 0;
  EXPECT_EQ(KPSZOSSZDISP(Value(std::string(30, ' ')), &remark).stringOr("?"), "");
  // By name the remark comes back through its reference.
  entries.clear();
  script = {{"Nagy Anna", "x", 3}};
  reads = 0;
  std::vector<Value> args{Value(std::string(30, ' ')), Value()};
  EXPECT_EQ(rt::rtrim(rt::callFunction("KPSZOSSZDISP", rt::Args(std::span<Value>(args))).stringOr("")), "Nagy Anna");
  EXPECT_EQ(rt::rtrim(args[1].stringOr("")), "x");
}

TEST_F(CashTotals, NameWidthOfTheHeaderTable) {
  workTable({});
  const int area = table::workAreas().current();
  EXPECT_EQ(KPVNEVLEN(), 30);  // SZKPVEVO C 30
  EXPECT_EQ(table::workAreas().current(), area);
  // A header table without the field.
  table::createTable((data_ / "FEJ2.DBF").string(), {{"SZAMLSZAM", 'C', 10, 0}, {"SZALLDAT", 'D', 8, 0}});
  rt::publics::set("szlafej", makeDescriptor(TableHead{"FEJ2", "Számlák", false, {}}, Value::array({Value("a"), Value("b")})));
  EXPECT_EQ(KPVNEVLEN(), 30);
  table::createTable((data_ / "FEJ3.DBF").string(), {{"SZAMLSZAM", 'C', 10, 0}, {"SZKPVEVO", 'C', 24, 0}});
  rt::publics::set("szlafej", makeDescriptor(TableHead{"FEJ3", "Számlák", false, {}}, Value::array({Value("a"), Value("b")})));
  EXPECT_EQ(KPVNEVLEN(), 24);
}

// The header form: its fields, what it adds by installation and its checks.
class CashHeaderForm : public CashSaleTest {
 protected:
  void SetUp() override {
    CashSaleTest::SetUp();
    scope_ = std::make_unique<rt::PrivateScope>();
    scope_->declare("aGet", Value::array(std::vector<Value>(34)));
    rt::registerFunction("AGETINP", [this](rt::Args a) {
      window = a[2];
      title = a[3].stringOr("");
      fields = a[4];
      caption = a[10];
      currentAtForm = table::workAreas().currentArea() ? table::workAreas().currentArea()->alias() : "";
      if (onForm) onForm();
      return Value(key);
    });
    for (const char* n : {"ABLAKZAR", "AGETMEGJR"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
  }
  void TearDown() override {
    scope_.reset();
    CashSaleTest::TearDown();
  }
  std::vector<int> fieldNumbers() const {
    std::vector<int> n;
    for (const Value& f : fields.asArray()->items) n.push_back(static_cast<int>(f.asArray()->at(1).numberOr(0)));
    return n;
  }
  Value entryOf(int field) const {
    for (const Value& f : fields.asArray()->items)
      if (f.asArray()->at(1).numberOr(0) == field) return f;
    return {};
  }
  Value aGet() const { return util::varValue("aGet"); }
  void setGet(int n, const Value& v) { aGet().asArray()->items[static_cast<size_t>(n - 1)] = v; }

  Value window, fields, caption;
  std::string title, currentAtForm;
  int key = 3;
  std::function<void()> onForm;
  std::unique_ptr<rt::PrivateScope> scope_;
};

TEST_F(CashHeaderForm, FieldsAndTheShownNumber) {
  const int area = workTable({{"A27", 1, 10, 0}});
  EXPECT_TRUE(SZOSSZDISP());
  EXPECT_EQ(currentAtForm, "SZLAFEJ");
  EXPECT_EQ(table::workAreas().current(), area);
  // The discount field of this header table takes the cheque account's place.
  table::WorkArea* h = nullptr;
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej")));
  h = table::workAreas().currentArea();
  const int disc = h->fieldPos("SZFENG");
  EXPECT_EQ(fieldNumbers(), (std::vector<int>{23, 5, 22, 7, 6, 10, 2, 3, 4, disc, 17}));
  EXPECT_EQ(title, TableDesc(rt::publics::get("szlafej")).title() + " adatok");
  EXPECT_EQ(window.asArray()->at(3).numberOr(0), 13);
  EXPECT_EQ(caption.stringOr(""), "Számla megjegyzések");
  // Defaults of a new invoice, and the next number shown, not taken.
  EXPECT_EQ(aGet().asArray()->at(2).asDate(), rt::clock::today());
  EXPECT_EQ(aGet().asArray()->at(23).numberOr(-1), 1);
  const Value shown = aGet().asArray()->at(1);
  EXPECT_FALSE(rt::isEmpty(shown));
  EXPECT_TRUE(SZOSSZDISP());
  EXPECT_EQ(aGet().asArray()->at(1).stringOr(""), shown.stringOr(""));
  key = 27;
  EXPECT_FALSE(SZOSSZDISP());
}

TEST_F(CashHeaderForm, DueDateNoMoreThanThirtyDaysBack) {
  workTable({});
  onForm = [this] {
    const Value valid = entryOf(4).asArray()->at(3);
    for (const auto& [days, ok] : std::vector<std::pair<int, bool>>{{30, true}, {31, false}, {0, true}, {-5, true}}) {
      setGet(4, Value(rt::clock::today() - days));
      EXPECT_EQ(rt::evalBlock(valid).logicalOr(!ok), ok) << days;
    }
  };
  SZOSSZDISP();
}

TEST_F(CashHeaderForm, CurrencyOnlyForAForeignCustomer) {
  workTable({});
  SZOSSZDISP();
  EXPECT_TRUE(entryOf(19).isNil());
  marker("DEVIZAS.TXT", "1");
  onForm = [this] {
    const Value when19 = entryOf(19).asArray()->at(2), when20 = entryOf(20).asArray()->at(2);
    setGet(5, Value(1));  // domestic
    EXPECT_FALSE(rt::evalBlock(when19).logicalOr(true));
    EXPECT_FALSE(rt::evalBlock(when20).logicalOr(true));
    setGet(5, Value(2));  // German
    EXPECT_TRUE(rt::evalBlock(when19).logicalOr(false));
    EXPECT_TRUE(rt::evalBlock(when20).logicalOr(false));
    setGet(20, Value(0));
    EXPECT_FALSE(rt::evalBlock(entryOf(20).asArray()->at(3)).logicalOr(true));
  };
  SZOSSZDISP();
  EXPECT_FALSE(entryOf(19).isNil());
  marker("DEVIZAS.TXT", nullptr);
}

TEST_F(CashHeaderForm, NoHeaderTableNoForm) {
  workTable({});
  const int area = table::workAreas().current();
  rt::publics::set("szlafej", makeDescriptor(TableHead{"NINCSILYEN", "Számlák", false, {}}));
  bool formRan = false;
  onForm = [&] { formRan = true; };
  EXPECT_FALSE(SZOSSZDISP());
  EXPECT_FALSE(formRan);
  EXPECT_EQ(table::workAreas().current(), area);
}

}  // namespace
}  // namespace vab::testing
