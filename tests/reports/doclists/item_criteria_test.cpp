// The item and report criteria of the four item lists: which criteria each offers by the fields
// its tables have, the window, title and widths of the call, the group criterion's exact marker,
// the item-type column and its entry check, the further-table questions and the item type.
#include <fstream>

#include "reports/doclists/item_lists_fixture.h"
#include "reports/doclists/item_criteria.h"

namespace vab::testing {
namespace {

enum class Layout { Plain, Narrow, Wide };

struct CriteriaCase {
  const char* fn;
  Layout layout;
  bool egzakt;       // lEgzaktAr
  bool headerOpen;   // the supply header table open in the task
  std::vector<int> fields;
};

std::string caseName(const ::testing::TestParamInfo<CriteriaCase>& i) {
  const char* l[] = {"Plain", "Narrow", "Wide"};
  return std::string(i.param.fn) + l[static_cast<int>(i.param.layout)] + (i.param.egzakt ? "Egzakt" : "") +
         (i.param.headerOpen ? "" : "HeaderClosed") + std::to_string(i.index);
}

class ItemCriteriaCounts : public ItemListTest, public ::testing::WithParamInterface<CriteriaCase> {
 protected:
  void replaceTables() override {
    const Layout l = GetParam().layout;
    if (l == Layout::Narrow) {
      replaceTable("SZLATET", itemLayout("SZLATET", 10));
      replaceTable("BSZFEJ", itemLayout("BSZFEJ", 13));
      replaceTable("BSZTET", itemLayout("BSZTET", 7));
    } else if (l == Layout::Wide) {
      replaceTable("SZLATET", itemLayout("SZLATET", 10, {{"TMEGJ", 'M', 10, 0}, {"STRAKTAR", 'N', 3, 0},
                                                       {"TNETTO", 'N', 12, 2}, {"TAFA", 'N', 12, 2}}));
    }
  }
};

TEST_P(ItemCriteriaCounts, OfferTheFieldsTheTablesHave) {
  const CriteriaCase& c = GetParam();
  rt::publics::set("lEgzaktAr", c.egzakt);
  if (c.headerOpen) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("Bszfej"), Value(false), Value(1)));
  }
  // The caller stands in the partner table; it is current again after the window.
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  const int callerArea = table::workAreas().current();
  answers.push_back(rowsWith({}));
  const Value result = rt::callFunction(c.fn, {Value(3)});
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(itemFieldNumbers(windows[0].fields), c.fields);
  ASSERT_EQ(windows[0].specs.asArray()->size(), c.fields.size()) << "one spec per criterion";
  for (const Value& f : windows[0].fields.asArray()->items) EXPECT_FALSE(f.isNil()) << "a column the dictionary lacks";
  EXPECT_EQ(table::workAreas().current(), callerArea);
  // The result: rows, the offered fields, the title, the criteria text.
  ASSERT_EQ(result.asArray()->size(), 4u);
  EXPECT_EQ(itemFieldNumbers(result.asArray()->at(2)), c.fields);
  EXPECT_EQ(result.asArray()->at(3).stringOr(""), windows[0].title.stringOr(""));
  EXPECT_EQ(result.asArray()->at(4).stringOr(""), " (1)");
}

constexpr int C = -1;  // a computed column
INSTANTIATE_TEST_SUITE_P(
    Tables, ItemCriteriaCounts,
    ::testing::Values(
        // Invoice items: eight fixed criteria, the optional ones, the item type last.
        CriteriaCase{"SZLAT_LEV2", Layout::Narrow, false, false, {1, 2, 3, 4, 5, 6, C, C, C}},
        CriteriaCase{"SZLAT_LEV2", Layout::Wide, true, false, {1, 2, 3, 4, 5, 6, C, C, 11, 12, 8, 13, 14, C}},
        CriteriaCase{"SZLAT_LEV2", Layout::Plain, false, false, {1, 2, 3, 4, 5, 6, C, C, 11, 12, C}},
        CriteriaCase{"RENDT_LEV2", Layout::Plain, false, false, {1, 2, 3, 4, 5, 6, C, C, 7, C, C}},
        CriteriaCase{"BSZT_LEV2", Layout::Plain, false, false, {1, 2, 3, 4, 5, C, C, 6, 8}},
        CriteriaCase{"BSZT_LEV2", Layout::Narrow, false, false, {1, 2, 3, 4, 5, C, C, 6}},
        CriteriaCase{"SRENDT_LEV2", Layout::Plain, false, false, {1, 2, 3, 4, 5, C, 6}},
        // Sales report: the header's site, or the line's own warehouse where the table has one.
        CriteriaCase{"SZLAT_KIM2", Layout::Narrow, false, false,
                     {123, 102, 103, 104, 105, 10503, 10504, 10505, 10514, 106, 110, 3, 302, 308, 303, 4, 5, 6, C, C, C, 119}},
        CriteriaCase{"SZLAT_KIM2", Layout::Plain, false, false,
                     {12, 102, 103, 104, 105, 10503, 10504, 10505, 10514, 106, 110, 3, 302, 308, 303, 4, 5, 6, C, C, C, 119}},
        CriteriaCase{"RENDT_KIM2", Layout::Plain, false, false,
                     {101, 103, 108, 106, 10603, 10604, 10605, 10614, 107, 109, 3, 302, 308, 303, 4, 5, C, 7, C, C, C, C, 115}},
        // Supply report: order and contract numbers only where the open header table has them.
        CriteriaCase{"BSZT_KIM2", Layout::Plain, false, true,
                     {8, 104, 108, 106, 105, 10503, 10504, 10505, 3, 302, 308, 303, 4, 5, C, C, C, 114, 115}},
        CriteriaCase{"BSZT_KIM2", Layout::Narrow, false, true,
                     {101, 104, 108, 106, 105, 10503, 10504, 10505, 3, 302, 308, 303, 4, 5, C, C, C}},
        CriteriaCase{"BSZT_KIM2", Layout::Plain, false, false,
                     {8, 104, 108, 106, 105, 10503, 10504, 10505, 3, 302, 308, 303, 4, 5, C, C, C}},
        CriteriaCase{"SRENDT_KIM2", Layout::Plain, false, false,
                     {103, 107, 106, 10603, 10604, 10605, 108, 3, 302, 308, 303, 4, 5, C, 6, C}}),
    caseName);

class ItemCriteria : public ItemListTest {};

TEST_F(ItemCriteria, WindowTitleAndWidthsOfTheCalls) {
  struct Expect {
    const char* fn;
    std::vector<int> window;  // top, left, bottom, right
    const char* title;
    int width;
  };
  const Expect cases[] = {
      {"SZLAT_LEV2", {2, 0, 12, 50}, "Számlatételek leválogatása", 26},
      {"RENDT_LEV2", {1, 0, 10, 55}, "Rendeléstételek leválogatása", 35},
      {"BSZT_LEV2", {1, 0, 9, 55}, "Beszállító tételek leválogatása", 35},
      {"SRENDT_LEV2", {1, 0, 9, 55}, "Saját rendeléstételek leválogatása", 35},
      {"SZLAT_KIM2", {0, 9, 12, 69}, "Kimutatás az értékesítésről", 35},
      {"RENDT_KIM2", {0, 7, 12, 70}, "Kimutatás a megrendelésekről", 35},
      {"BSZT_KIM2", {2, 7, 12, 70}, "Kimutatás a beszállításokról", 35},
      {"SRENDT_KIM2", {3, 7, 12, 70}, "Kimutatás a saját megrendelésekről", 35},
  };
  std::vector<Value> placements;
  rt::registerFunction("GENLEV", [&](rt::Args a) {
    placements.push_back(a[1]);
    windows.push_back({a[2], a[3], a[4], a[5], a[6], a[8]});
    EXPECT_EQ(a[7].numberOr(0), 15) << "from-to distance";
    return Value::array({});
  });
  for (const Expect& e : cases) {
    windows.clear();
    rt::callFunction(e.fn, {Value(7)});
    ASSERT_EQ(windows.size(), 1u) << e.fn;
    std::vector<int> win;
    for (size_t i = 1; i <= 4; ++i) win.push_back(windows[0].window.asArray()->at(i).asInt());
    EXPECT_EQ(win, e.window) << e.fn;
    EXPECT_EQ(windows[0].title.stringOr(""), e.title);
    EXPECT_EQ(windows[0].width.numberOr(0), e.width) << e.fn;
    EXPECT_EQ(placements.back().numberOr(-1), 0) << e.fn << ": the item window is always the first";
  }
  // German titles by the language.
  rt::publics::set("R_Nyelv", 2);
  windows.clear();
  rt::callFunction("BSZT_KIM2");
  EXPECT_EQ(windows[0].title.stringOr(""), "Einlieferungsbericht");
  rt::publics::set("R_Nyelv", 1);
}

// An entry field the checks read through XGETACTIVE and GETBUFFER.
class ItemEntry : public rt::Object {
 public:
  std::string className() const override { return "ITEMENTRY"; }
  Value getMember(std::string_view) override { return {}; }
  Value callMethod(std::string_view, rt::Args) override { return {}; }
};

TEST_F(ItemCriteria, ReportsCloseTheCodeTablesOfTheirChecks) {
  // Only the supply report closes the currency table.
  for (const char* fn : {"SZLAT_KIM2", "BSZT_KIM2"}) {
    for (const char* t : {"orszag", "megye", "fizmod", "meegys", "deviza"}) {
      ASSERT_TRUE(DBSELECT(rt::publics::get(t), Value(false), Value(1))) << t;
    }
    answers.push_back(rowsWith({}));
    rt::callFunction(fn);
    for (const char* t : {"orszag", "megye", "fizmod", "meegys"})
      EXPECT_EQ(table::workAreas().areaOf(TableDesc(rt::publics::get(t)).alias()), 0) << fn << " " << t;
    const bool currencyOpen = table::workAreas().areaOf(TableDesc(rt::publics::get("deviza")).alias()) > 0;
    EXPECT_EQ(currencyOpen, std::string(fn) == "SZLAT_KIM2") << fn;
  }
}

TEST_F(ItemCriteria, ItemTypeColumnAndItsEntryCheck) {
  std::string typed;
  const Value entry(std::make_shared<ItemEntry>());
  rt::registerFunction("XGETACTIVE", [entry](rt::Args) { return entry; });
  rt::registerFunction("GETBUFFER", [&typed](rt::Args) { return Value(typed); });
  answers.push_back(rowsWith({}));
  doclists::SZLAT_LEV2();
  const Value fields = windows.at(0).fields;
  const Value last = fields.asArray()->items.back();
  const Value spec = windows.at(0).specs.asArray()->items.back();
  EXPECT_EQ(last.asArray()->at(1).stringOr(""), "Szla/Me./Ért.j.");
  EXPECT_EQ(last.asArray()->at(3).stringOr(""), "C");
  EXPECT_EQ(spec.asArray()->at(3).stringOr(""), "!");
  EXPECT_TRUE(spec.asArray()->at(1).isNil()) << "one value, no range";
  for (const auto& [text, ok] : std::vector<std::pair<std::string, bool>>{{"M", true}, {"S", true}, {"J", true}, {"", true}, {"X", false}, {"É", false}}) {
    typed = text;
    EXPECT_EQ(rt::evalBlock(spec.asArray()->at(2)).logicalOr(true), ok) << "'" << text << "'";
  }
  // The column's block gives the current line's type.
  seed("szlatet", {{{"SZAMLSZM", Value("A1")}, {"ELMENNY", Value::number(-2, 2)}, {"ELEGYSAR", Value::number(100, 2)}}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(0)));
  table::workAreas().currentArea()->goTop();
  EXPECT_EQ(rt::evalBlock(last.asArray()->at(2)).stringOr(""), "MJ");
}

TEST_F(ItemCriteria, ItemTypeOfInvoiceLines) {
  struct Line {
    double qty, price;
    const char* type;
  };
  const Line lines[] = {{2, -100, "ÉJ"}, {-2, 100, "MJ"}, {-2, -100, "MJ"}, {0, 0, "SZ"}, {3, 10, "SZ"}};
  std::vector<ItemFields> rows;
  for (const Line& l : lines)
    rows.push_back({{"SZAMLSZM", Value("A1")}, {"ELMENNY", Value::number(l.qty, 2)}, {"ELEGYSAR", Value::number(l.price, 2)}});
  seed("szlatet", rows);
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(0)));
  table::WorkArea* wa = table::workAreas().currentArea();
  wa->goTop();
  // The invoice-line column set compiles the type by name.
  const Value column = rt::publics::get("SzlaTLstSp").asArray()->items.back();
  for (const Line& l : lines) {
    EXPECT_EQ(doclists::SZLATTIP(), l.type) << l.qty << " x " << l.price;
    EXPECT_EQ(rt::evalBlock(column.asArray()->at(2)).stringOr(""), l.type);
    wa->skip(1);
  }
}

TEST_F(ItemCriteria, FurtherTableQuestions) {
  struct Q {
    int language;
    Value code;
    const char* text;
    const char* table;  // nullptr: the variable stays as it was
  };
  const Q cases[] = {
      {1, Value(3), "Partnertörzs szempontokat is meg akar adni ?", "PARTNER"},
      {1, Value(1), "Árutörzs szempontokat is meg akar adni ?", "AGTOR"},
      {1, Value(6), "Saját rendelésfej szempontokat is meg akar adni ?", "SRENDFEJ"},
      {2, Value(5), "Wollen Sie auch laut Lieferantendaten wählen ?", "BSZFEJ"},
      {3, Value(9), "Select SUTU customer aspects as well ?", "PARTNER"},
      {1, Value(10), nullptr, nullptr},
      {1, Value(0), nullptr, nullptr},
      {1, Value::number(2.5), nullptr, nullptr},
      {1, Value("3"), nullptr, nullptr},
  };
  for (const Q& q : cases) {
    rt::publics::set("R_Nyelv", q.language);
    std::vector<Value> args{q.code, Value("before")};
    const Value text = rt::callFunction("LEKMMG2", rt::Args(std::span<Value>(args)));
    if (q.text) {
      EXPECT_EQ(text.stringOr(""), q.text);
      EXPECT_EQ(args[1].stringOr(""), q.table);
    } else {
      EXPECT_TRUE(text.isNil()) << text.stringOr("");
      EXPECT_EQ(args[1].stringOr(""), "before");
    }
  }
  rt::publics::set("R_Nyelv", 1);
}

TEST_F(ItemCriteria, GroupCriteriaExactByMarkerFileOrFirm) {
  struct Case {
    const char* firm;
    bool marker;
    bool exact;
  };
  // The marker file makes every firm's group criteria exact; without it "K…" firms match
  // exactly and the others by prefix. The answer is true or empty, never false.
  const Case cases[] = {{"KFT", false, true}, {"HOLDING", false, false}, {"DEMO", false, false},
                        {"KFT", true, true},  {"HOLDING", true, true},   {"DEMO", true, true},
                        {"kft", false, false}};
  const std::filesystem::path marker = data_ / "ACSOPEX.TXT";
  for (const Case& c : cases) {
    rt::publics::set("FelhNev", Value(c.firm));
    if (c.marker) std::ofstream(marker) << "";
    else std::filesystem::remove(marker);
    const Value v = doclists::CSOPEXACT();
    if (c.exact) EXPECT_TRUE(v.logicalOr(false)) << c.firm << " marker " << c.marker;
    else EXPECT_TRUE(v.isNil()) << c.firm << " marker " << c.marker;
    // Each report puts the answer of the moment as the group criterion's exact marker.
    windows.clear();
    answers.push_back(rowsWith({}));
    doclists::SRENDT_KIM2();
    const Value spec = windows.at(0).specs.asArray()->at(10);
    ASSERT_EQ(spec.asArray()->size(), 7u);
    EXPECT_EQ(!rt::isEmpty(spec.asArray()->at(7)), c.exact) << c.firm << " marker " << c.marker;
    EXPECT_EQ(spec.asArray()->at(3).stringOr(""), "@!");
  }
}

}  // namespace
}  // namespace vab::testing
