// The discount report over real queries: the header discount and the line discounts between the
// nominal and the discounted net value, invoices whose lines are all empty or deleted, the nominal
// value where the nominal-value routine gives none, one read of a document's lines per row while
// the browse stays on it, a fresh read in the next run, and the caller's place kept.
#include "db/data_dir_fixture.h"
#include "platform/rt/memvar.h"
#include "reports/doclists/item_lists_fixture.h"
#include "reports/evaluations/discount_report.h"

namespace vab::testing {
namespace {

Value date(int y, int m, int d) { return Value(rt::Date::fromYmd(y, m, d)); }
std::string sharedTitle(const char* desc) { return rt::publics::get(desc).asArray()->at(1).asArray()->at(2).stringOr(""); }

ItemFields line(const char* no, double qty, double price, double discount = 0) {
  return {{"SZAMLSZM", Value(no)}, {"CIKKSZAM", Value("A1")}, {"ELMENNY", Value::number(qty, 2)},
          {"ELEGYSAR", Value::number(price, 2)}, {"ARENGEDM", Value::number(discount, 1)}, {"SZTAFA", Value("27")}};
}

class DiscountReport : public ItemListTest {
 protected:
  void SetUp() override {
    ItemListTest::SetUp();
    seed("agtor", {{{"ASZAM", Value("A1")}, {"ANEV", Value("Alma")}, {"AAFA", Value("27")}}});
    seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Abc Kft")}, {"PRNEV", Value("Abc")}}});
    auto head = [](const char* no, double discount) {
      return ItemFields{{"SZAMLSZAM", Value(no)}, {"SZALLDAT", date(2019, 2, 1)}, {"VEVOKOD", Value(1)}, {"KTELEPKOD", Value(1)},
                        {"SZFENG", Value::number(discount, 1)}};
    };
    seed("szlafej", {head("D1", 10), head("D2", 0), head("D3", 0), head("D4", 0)});
    // D1: 2 × 500 with 10 % off the invoice; D2: quantities 0; D3: its line deleted; D4: 10 % off a line.
    seed("szlatet", {line("D1", 2, 500), line("D2", 0, 700)});
    seedTable("szlatet", std::vector<ItemFields>{line("D3", 1, 800)}, true);
    seed("szlatet", {line("D4", 1, 1000, 10)});
    inBrowse = [this] {
      table::WorkArea* heads = table::workAreas().currentArea();
      const Browse& b = browses.back();
      for (uint32_t rec : b.records) {
        heads->goTo(rec);
        std::vector<double> v;
        for (size_t c = 4; c <= 6; ++c) v.push_back(b.columns.asArray()->at(c).asArray()->at(2).asBlock()->call(rt::Args{}).numberOr(-1));
        shown[std::string(rt::rtrim(heads->fieldGet(1).stringOr("")))] = v;
      }
      if (inside) inside();
    };
  }
  // The invoice-line table's file, as the data directory has it.
  std::string szlatetFile() const {
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (rt::upper(e.path().filename().string()) == "SZLATET.DBF") return e.path().string();
    return (data_ / "SZLATET.DBF").string();
  }
  std::map<std::string, std::vector<double>> shown;
  std::function<void()> inside;
};

TEST_F(DiscountReport, NominalDiscountedAndDiscountPerInvoice) {
  answers = {rowsWith({})};
  rt::callFunction("ELADKIM");
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(windows.size(), 1u) << "one criteria window, one browse";
  using V = std::vector<double>;
  EXPECT_EQ(shown["D1"], (V{1000, 900, 100}));
  EXPECT_EQ(shown["D2"], (V{0, 0, 0}));
  EXPECT_EQ(shown["D3"], (V{0, 0, 0}));
  EXPECT_EQ(shown["D4"], (V{1000, 900, 100}));
  EXPECT_EQ(browses[0].title.rfind("Árengedmény-kimutatás", 0), 0u) << browses[0].title;
  EXPECT_EQ(browses[0].sums.asArray()->size(), 3u);
  EXPECT_EQ(sharedTitle("szlafej"), TableDesc(rt::publics::get("szlafej")).title());
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(DiscountReport, NominalValueFromItsRoutineWhereItGivesOne) {
  struct Case {
    Value answer;
    double nominal;  // of D1
  };
  const Case cases[] = {{Value(), 1000}, {Value("x"), 1000}, {Value::number(600, 2), 600}};
  for (const Case& c : cases) {
    rt::registerFunction("NETAR_K", [a = c.answer](rt::Args) { return a; }, 0, 0);
    shown.clear();
    answers = {rowsWith({{3, Value::array({Value("D1"), Value("D1")})}})};
    rt::callFunction("ELADKIM");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown["D1"], (std::vector<double>{c.nominal, 900, c.nominal - 900}));
  }
}

TEST_F(DiscountReport, ARowReadsItsLinesOnceAndTheNextRunAfresh) {
  // A line of D1 changed while the browse stands on D1: the row keeps its sums until another
  // document is asked for; after that D1 is read again.
  std::vector<double> again, afterOther;
  inside = [&] {
    table::WorkArea* heads = table::workAreas().currentArea();
    const Value col = browses.back().columns.asArray()->at(5);
    auto discounted = [&](uint32_t rec) {
      heads->goTo(rec);
      return col.asArray()->at(2).asBlock()->call(rt::Args{}).numberOr(-1);
    };
    const double first = discounted(1);
    {
      table::OpenSpec s = openSpec(szlatetFile(), "OTHER");
      const int a = table::workAreas().use(s);
      table::workAreas().area(a)->goTo(1);
      ASSERT_TRUE(table::workAreas().area(a)->rlock());
      table::workAreas().area(a)->fieldPut(5, Value::number(600, 2));
      table::workAreas().area(a)->commit();
      table::workAreas().close(a);
    }
    table::workAreas().select(heads->number());
    again = {first, discounted(1)};
    discounted(2);
    afterOther = {discounted(1)};
  };
  answers = {rowsWith({})};
  rt::callFunction("ELADKIM");
  EXPECT_EQ(again, (std::vector<double>{900, 900}));
  EXPECT_EQ(afterOther, (std::vector<double>{1080}));
  inside = nullptr;
  // Another run starts with no kept sums, though D1 was the last asked for.
  shown.clear();
  answers = {rowsWith({{3, Value::array({Value("D1"), Value("D1")})}})};
  rt::callFunction("ELADKIM");
  EXPECT_EQ(shown["D1"], (std::vector<double>{1200, 1080, 120}));
}

TEST_F(DiscountReport, NoMatchEndsTheReport) {
  answers = {rowsWith({{3, Value::array({Value("X9"), Value("X9")})}}), rowsWith({})};
  rt::callFunction("ELADKIM");
  EXPECT_EQ(noData, 1);
  EXPECT_TRUE(browses.empty());
  EXPECT_EQ(windows.size(), 1u) << "the report ends after the message";
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(DiscountReport, SumsLeaveTheCallersPlace) {
  DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1));
  table::WorkArea* heads = table::workAreas().currentArea();
  heads->setOrder(2);
  heads->goTo(3);
  evaluations::forgetDocumentSums();
  EXPECT_DOUBLE_EQ(evaluations::SZLAOSSZSP("D1", 1), 900);
  EXPECT_DOUBLE_EQ(evaluations::SZLAOSSZSP("X1", 2), 0);
  EXPECT_EQ(table::workAreas().currentArea(), heads);
  EXPECT_EQ(heads->recNo(), 3u);
  EXPECT_EQ(heads->order(), 2);
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// The footer of each value column: the whole numbers shown, added over the listed invoices.
TEST_F(DiscountReport, FooterTotalsAddTheShownValues) {
  std::vector<std::pair<int, double>> footers;
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    for (const Value& e : a[19].asArray()->items)
      footers.emplace_back(e.asArray()->at(1).asInt(), e.asArray()->at(2).asBlock()->call(rt::Args{}).numberOr(-1));
    return Value();
  });
  // D4's line at 999.5 less 10 %: 899.6 (900 shown); the nominal 999.5 (1000 shown).
  DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1));
  table::WorkArea* lines = table::workAreas().currentArea();
  lines->goTo(4);
  ASSERT_TRUE(lines->rlock());
  lines->fieldPut(5, Value::number(999.5, 2));
  lines->commit();
  lines->unlockAll();
  answers = {rowsWith({})};
  rt::callFunction("ELADKIM");
  EXPECT_EQ(footers, (std::vector<std::pair<int, double>>{{4, 2000}, {5, 1800}, {6, 200}}));
}

}  // namespace
}  // namespace vab::testing
