// The item-level sales evaluation over real queries: the three modes by their arguments, the
// values of forint and currency lines, the settlement discount file, the site row of the LKIBAV
// installation, the in-place article check, F5 handing the work table to the VAT-rate report, and
// every pass giving back the title, the F5 key and no work table.
#include <fstream>
#include <set>

#include "db/dict/dictionary.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/settings_scope.h"
#include "reports/doclists/item_lists_fixture.h"
#include "reports/evaluations/item_evaluation.h"

namespace vab::testing {
namespace {

Value date(int y, int m, int d) { return Value(rt::Date::fromYmd(y, m, d)); }
size_t sizeOf(const Value& a) { return a.isArray() ? a.asArray()->size() : 0; }
std::string sharedTitle(const char* desc) { return rt::publics::get(desc).asArray()->at(1).asArray()->at(2).stringOr(""); }

// The value a column shows on the current row: a computed column's block, else NIL.
Value cell(const Value& column) {
  if (!column.isArray() || column.asArray()->size() < 2 || !column.asArray()->at(2).isBlock()) return {};
  return column.asArray()->at(2).asBlock()->call(rt::Args{});
}
std::string heading(const Value& column) { return column.isArray() ? column.asArray()->at(1).stringOr("") : ""; }

class ItemEvaluation : public ItemListTest {
 protected:
  void SetUp() override {
    ItemListTest::SetUp();
    seed("agtor", {{{"ASZAM", Value("A1")}, {"ANEV", Value("Alma")}, {"AAFA", Value("27")}, {"AAR1", Value::number(100, 2)},
                    {"AAR2", Value::number(200, 2)}, {"AKESZLKEZ", Value("")}},
                   {{"ASZAM", Value("S1")}, {"ANEV", Value("Szerviz")}, {"AAFA", Value("27")}, {"AAR2", Value::number(50, 2)},
                    {"AKESZLKEZ", Value("1")}}});
    seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Abc Kft")}, {"PRNEV", Value("Abc")}}});
    seed("szlafej", {{{"SZAMLSZAM", Value("S0001")}, {"SZALLDAT", date(2019, 2, 1)}, {"VEVOKOD", Value(1)}, {"FIZETOKOD", Value(1)},
                      {"KTELEPKOD", Value(1)}},
                     {{"SZAMLSZAM", Value("E0001")}, {"SZALLDAT", date(2019, 2, 2)}, {"VEVOKOD", Value(1)}, {"FIZETOKOD", Value(1)},
                      {"KTELEPKOD", Value(2)}, {"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value::number(400, 5)}},
                     {{"SZAMLSZAM", Value("N000000001")}, {"SZALLDAT", date(2019, 2, 3)}, {"VEVOKOD", Value(1)},
                      {"FIZETOKOD", Value(1)}, {"KTELEPKOD", Value(0)}}});
    seed("szlatet", {{{"SZAMLSZM", Value("S0001")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A1")}, {"ELMENNY", Value::number(2, 2)},
                      {"ELEGYSAR", Value::number(1000, 2)}, {"SZTAFA", Value("27")}},
                     {{"SZAMLSZM", Value("S0001")}, {"TETSZ", Value(2)}, {"CIKKSZAM", Value("S1")}, {"ELMENNY", Value::number(1, 2)},
                      {"ELEGYSAR", Value::number(333.3, 2)}, {"SZTAFA", Value("27")}},
                     {{"SZAMLSZM", Value("E0001")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A1")}, {"ELMENNY", Value::number(3, 2)},
                      {"ELEGYSAR", Value::number(10, 2)}, {"SZTAFA", Value("27")}},
                     {{"SZAMLSZM", Value("N000000001")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A1")},
                      {"ELMENNY", Value::number(1, 2)}, {"ELEGYSAR", Value::number(10, 2)}, {"SZTAFA", Value("27")}}});
    rt::registerFunction("BOXMENU", [this](rt::Args a) {
      EXPECT_EQ(a[3].stringOr(""), "Kimutatandó árkategória");
      boxStarts.push_back(static_cast<int>(a[4].numberOr(0)));
      return Value(category);
    }, 0, 6);
    // Each row of the browse: its invoice number and the computed columns by heading.
    inBrowse = [this] {
      table::WorkArea* lines = table::workAreas().currentArea();
      const Browse& b = browses.back();
      std::vector<std::map<std::string, Value>> shownRows;
      for (uint32_t rec : b.records) {
        lines->goTo(rec);
        std::map<std::string, Value> row{{"#", Value(std::string(rt::rtrim(lines->fieldGet(1).stringOr(""))))},
                                         {"line", Value(std::string(rt::rtrim(lines->fieldGet(1).stringOr(""))) + "/" +
                                                        std::to_string(lines->fieldGet(2).asInt()))}};
        for (const Value& c : b.columns.asArray()->items)
          if (const Value v = cell(c); !v.isNil()) row[heading(c)] = v;
        shownRows.push_back(std::move(row));
      }
      rows.push_back(std::move(shownRows));
      f5 = rt::callFunction("SETKEY_R", {Value(-4)});
      if (inside) inside();
    };
  }

  // One pass with no criteria, then Esc.
  void runOnce(std::vector<Value> args) {
    answers = {rowsWith({})};
    rt::callFunction("ERT_KIM", std::move(args));
  }
  const std::vector<std::map<std::string, Value>>& lastRows() { return rows.back(); }
  // The last browse's row of invoice line "number/line".
  std::map<std::string, Value> rowOf(const std::string& line) {
    for (const auto& r : rows.back())
      if (r.at("line").stringOr("") == line) return r;
    ADD_FAILURE() << "no row " << line;
    return {};
  }
  static double num(const std::map<std::string, Value>& row, const std::string& h) {
    auto it = row.find(h);
    return it == row.end() ? -99999 : it->second.numberOr(-99999);
  }

  int category = 2;
  std::vector<int> boxStarts;
  std::vector<std::vector<std::map<std::string, Value>>> rows;
  Value f5;
  std::function<void()> inside;
};

TEST_F(ItemEvaluation, ArgumentsChooseTheModeItsRowsAndColumns) {
  struct Case {
    std::vector<Value> args;
    const char* title;
    size_t firstRows;       // rows before the always-present product/service row
    const char* valueHead;  // a column of the mode
    double firstLineValue;  // that column on the first line (2 × A1)
  };
  const Case cases[] = {
      {{}, "Tételes kimutatás az értékesítésről", 8, "Bruttó Ft", 2540},
      {{Value(), Value(true)}, "Tételes kimutatás az értékesítésről", 8, "ÁFA Ft", 540},
      {{Value(true)}, "Adójegyes forgalom-kimutatás", 5, "Adójegyes;érték", 400},
      {{Value(true), Value(true)}, "Terítőjárat forgalom-kimutatás", 5, "Elszám.;érték", 390},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + std::string(" args ") + std::to_string(c.args.size()));
    windows.clear();
    browses.clear();
    rows.clear();
    runOnce(c.args);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].title.stringOr(""), c.title);
    EXPECT_EQ(sizeOf(windows[0].fields), c.firstRows + 1);
    EXPECT_EQ(heading(windows[0].fields.asArray()->at(c.firstRows + 1)), "Termék/Szolg (T/S)");
    ASSERT_EQ(browses.size(), 1u);
    EXPECT_TRUE(browses[0].title.starts_with(c.title)) << browses[0].title;
    EXPECT_EQ(lastRows().size(), 4u);
    EXPECT_DOUBLE_EQ(num(rowOf("S0001/1"), c.valueHead), c.firstLineValue);
    EXPECT_EQ(sharedTitle("szlatet"), TableDesc(rt::publics::get("szlatet")).title());
    EXPECT_TRUE(workFiles().empty()) << ::testing::PrintToString(workFiles());
  }
  // The totals of the standard mode: quantity, forint value, VAT and gross.
  runOnce({});
  std::vector<std::string> totals;
  for (const Value& s : browses.back().sums.asArray()->items) totals.push_back(s.isArray() ? heading(s) : "field");
  ASSERT_EQ(totals.size(), 4u);
  EXPECT_EQ(totals[2], "ÁFA Ft");
  EXPECT_EQ(totals[3], "Bruttó Ft");
}

TEST_F(ItemEvaluation, ForintAndCurrencyLinesValued) {
  runOnce({});
  struct Case {
    const char* line;
    double value, vat, gross;
  };
  // 2 × 1000 at 27 %; 333.3 at 27 % (89.991 of VAT, whole forints); the currency line: no VAT,
  // 3 × 10 EUR at 400 as its forint value and gross.
  const Case cases[] = {{"S0001/1", 2000, 540, 2540}, {"S0001/2", 333.3, 90, 423.3}, {"E0001/1", 12000, 0, 12000}};
  const std::string valueHeading = heading(rt::publics::get("SzlaFoSp").asArray()->at(10));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto r = rowOf(c.line);
    EXPECT_DOUBLE_EQ(num(r, valueHeading), c.value);
    EXPECT_DOUBLE_EQ(num(r, "ÁFA Ft"), c.vat);
    EXPECT_DOUBLE_EQ(num(r, "Bruttó Ft"), c.gross);
  }
}

TEST_F(ItemEvaluation, SettlementDiscountFromItsFile) {
  const std::filesystem::path file = data_ / "UKEDVEZM.TXT";
  struct Case {
    const char* content;  // nullptr: no file
    double discount;
  };
  const Case cases[] = {{nullptr, 2.5}, {"10", 10}, {"x", 2.5}, {"", 2.5}, {"0", 2.5}, {"7.5\r\n", 7.5}, {"\x01\x02" "5", 2.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content ? c.content : "(none)");
    std::filesystem::remove(file);
    if (c.content) std::ofstream(file, std::ios::binary) << c.content;
    EXPECT_DOUBLE_EQ(evaluations::settlementDiscount(), c.discount);
  }
  // The delivery-round columns on 2 × A1 at category 2 (200) with 10 %.
  std::ofstream(file, std::ios::binary) << "10";
  runOnce({Value(true), Value(true)});
  const auto first = rowOf("S0001/1");
  EXPECT_DOUBLE_EQ(num(first, "Nagyker;egys.ár"), 200);
  EXPECT_DOUBLE_EQ(num(first, "Nagyker;érték"), 400);
  EXPECT_DOUBLE_EQ(num(first, "Elszám.;egys.ár"), 180);
  EXPECT_DOUBLE_EQ(num(first, "Elszám.;érték"), 360);
  EXPECT_DOUBLE_EQ(num(first, "Számlázott;érték"), 2000);
  std::filesystem::remove(file);
}

TEST_F(ItemEvaluation, CategoryChoiceRemembersItsRoundAndEscKeepsTheStandardColumns) {
  answers = {rowsWith({}), rowsWith({}), rowsWith({})};
  category = 3;
  inside = [this] { category = browses.size() == 1 ? 0 : 3; };
  rt::callFunction("ERT_KIM", {Value(true)});
  ASSERT_EQ(browses.size(), 3u);
  EXPECT_EQ(boxStarts, (std::vector<int>{1, 3, 3}));
  EXPECT_DOUBLE_EQ(num(rows[0][0], "Adójegyes;egys.ár"), 0);  // no article has a third category price
  EXPECT_EQ(rows[1][0].count("Adójegyes;egys.ár"), 0u);       // Esc in the box: the standard columns
  EXPECT_EQ(rows[1][0].count("Bruttó Ft"), 1u);
  EXPECT_EQ(rows[2][0].count("Adójegyes;egys.ár"), 1u);
}

TEST_F(ItemEvaluation, ProductOrServiceByStockKeeping) {
  seed("szlatet", {{{"SZAMLSZM", Value("S0001")}, {"TETSZ", Value(3)}, {"CIKKSZAM", Value("NINCS")}}});
  DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1));
  table::WorkArea* lines = table::workAreas().currentArea();
  std::vector<std::string> kinds;
  // Records 1-4: A1 (kept in stock), S1 (not), A1, A1; record 5 an article the table lacks.
  for (uint32_t rec = 1; rec <= 5; ++rec) {
    lines->goTo(rec);
    kinds.push_back(evaluations::ARUSZOLG());
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"T", "S", "T", "T", "S"}));
}

TEST_F(ItemEvaluation, SiteRowAppliesEmptyWhereTheInstallationAsks) {
  std::set<std::string> listed[2];
  for (int on = 0; on < 2; ++on) {
    rt::registerFunction("LKIBAV", [on](rt::Args) { return Value(on == 1); }, 0, 0);
    runOnce({});
    for (const auto& r : lastRows()) listed[on].insert(r.at("#").stringOr(""));
  }
  rt::unregisterFunction("LKIBAV");
  EXPECT_EQ(listed[0], (std::set<std::string>{"S0001", "E0001", "N000000001"}));
  // An empty site criterion that applies lists the lines of invoices without a site only.
  EXPECT_EQ(listed[1], (std::set<std::string>{"N000000001"}));
}

TEST_F(ItemEvaluation, ArticleCellCheck) {
  std::vector<std::string> said;
  rt::registerFunction("RMESSAGEBOX", [&](rt::Args a) { said.push_back(a[3].stringOr("")); return Value(); }, 0, 6);
  int checks = 0;
  bool answer = false;
  rt::registerFunction("KODELL", [&](rt::Args a) {
    ++checks;
    EXPECT_EQ(TableDesc(a[1]).alias(), TableDesc(rt::publics::get("agtor")).alias());
    EXPECT_FALSE(a[3].logicalOr(true)) << "an empty code is not accepted";
    table::workAreas().currentArea()->goTo(1);  // the check's picker moved the pointer
    return Value(answer);
  }, 0, 13);
  DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1));
  table::WorkArea* lines = table::workAreas().currentArea();
  lines->goTo(4);  // a line of an invoice with a ten-character number
  EXPECT_TRUE(evaluations::RCIKKELL());
  EXPECT_EQ(said, (std::vector<std::string>{"Új számlában a mező nem módosítható !"}));
  EXPECT_EQ(checks, 0);
  lines->goTo(3);
  EXPECT_FALSE(evaluations::RCIKKELL());
  EXPECT_EQ(lines->recNo(), 3u);
  answer = true;
  EXPECT_TRUE(evaluations::RCIKKELL());
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(said.size(), 1u);
}

TEST_F(ItemEvaluation, F5HandsTheWorkTableToTheVatRateReport) {
  const Value before = rt::CodeBlock::fromFunction([](rt::Args) { return Value("elotte"); }, "{||'elotte'}");
  rt::callFunction("SETKEY_R", {Value(-4), before});
  Value handed;
  rt::registerFunction("DUVKimutat", [&](rt::Args a) { handed = a[1]; return Value(); }, 0, 1);
  // Without the marker file F5 stays the caller's.
  runOnce({});
  EXPECT_TRUE(f5.isBlock() && f5.asBlock()->call(rt::Args{}).stringOr("") == "elotte");
  EXPECT_EQ(browses.back().help.find("F5"), std::string::npos);
  std::ofstream(data_ / "DMERLEG.TXT") << "";
  runOnce({});
  ASSERT_TRUE(f5.isBlock());
  f5.asBlock()->call(rt::Args{});
  EXPECT_TRUE(handed.isNumeric());
  EXPECT_EQ(handed.numberOr(-1), browses.back().area.numberOr(-2));
  EXPECT_TRUE(browses.back().help.ends_with(",F5:Áfa szerinti kimutatás")) << browses.back().help;
  const Value after = rt::callFunction("SETKEY_R", {Value(-4)});
  EXPECT_TRUE(after.isBlock() && after.asBlock()->call(rt::Args{}).stringOr("") == "elotte");
  rt::callFunction("SETKEY_R", {Value(-4), Value()});
  std::filesystem::remove(data_ / "DMERLEG.TXT");
  rt::unregisterFunction("DUVKimutat");
}

// The cashier titles of the VOZOV installation: this run's own, the shared descriptor untouched.
TEST_F(ItemEvaluation, CashierTitlesAreTheRunsOwn) {
  rt::registerFunction("FELHNEV", [](rt::Args) { return Value("VOZOV Kft"); }, 0, 0);
  const std::string before = rt::publics::get("szlafej").asArray()->at(2).asArray()->at(24).stringOr("");
  std::vector<std::string> seen;
  inCriteria = [&] { seen.push_back(db::titlesOf(rt::publics::get("szlafej")).at(24).stringOr("")); };
  answers = {rowsWith({}), rowsWith({})};
  rt::callFunction("ERT_KIM", std::vector<Value>{});
  rt::unregisterFunction("FELHNEV");
  EXPECT_EQ(seen, (std::vector<std::string>{"Pénztár", "Pénztár", "Pénztár"}));
  EXPECT_NE(before, "Pénztár");
  EXPECT_EQ(rt::publics::get("szlafej").asArray()->at(2).asArray()->at(24).stringOr(""), before);
  EXPECT_EQ(db::titlesOf(rt::publics::get("szlafej")).at(24).stringOr(""), before);
  ASSERT_FALSE(windows.empty());
  EXPECT_EQ(sizeOf(windows[0].fields), 10u) << "the cash-desk row joins";
}

TEST_F(ItemEvaluation, NoMatchSaysSoAndComesBack) {
  answers = {rowsWith({{4, Value::array({Value("X"), Value("X")})}}), rowsWith({})};
  rt::callFunction("ERT_KIM", std::vector<Value>{});
  EXPECT_EQ(noData, 1);
  EXPECT_EQ(browses.size(), 1u) << "the second pass lists";
  EXPECT_EQ(windows.size(), 3u);
  EXPECT_TRUE(workFiles().empty());
  EXPECT_EQ(sharedTitle("szlatet"), TableDesc(rt::publics::get("szlatet")).title());
}

// The computed criteria of the item evaluation, as its criteria window gets them, evaluated on
// invoice lines: the payment mode with a transfer reduced to its marker, the currency marker of
// the line's field 20, and the shop and branch-office characters of a number with a leading blank
// (the branch office counts after it).
// An installation whose invoice lines were widened past 20 fields.
class ItemEvaluationWideLines : public ItemEvaluation {
 protected:
  void replaceTables() override {
    std::vector<table::FieldDef> fields = itemLayout("SZLATET", 99);
    for (int n = static_cast<int>(fields.size()) + 1; n <= 20; ++n) fields.push_back({"TPLUS" + std::to_string(n), 'C', 3, 0});
    replaceTable("SZLATET", fields);
  }
};

TEST_F(ItemEvaluationWideLines, ComputedCriteriaValuesOnTheLines) {
  for (const char* name : {"LMEPOV", "LKIBAV"}) rt::registerFunction(name, [](rt::Args) { return Value(true); }, 0, 0);
  std::ofstream(data_ / "VANEXP.TXT") << "1";
  rt::callFunction("DBSELECT", {rt::publics::get("szlatet"), Value(false), Value(1)});
  table::WorkArea* lines = table::workAreas().currentArea();
  ASSERT_TRUE(lines && lines->fieldCount() >= 20);
  const std::string field20 = lines->structure()[19].name;
  const Value filled = lines->structure()[19].type == 'N' ? Value::number(1, 0) : Value("X");
  ASSERT_NE(lines->structure()[19].type, 'M');
  seed("szlafej", {{{"SZAMLSZAM", Value("T0001")}, {"FIZETMOD", Value("ÁT")}},
                   {{"SZAMLSZAM", Value("T0002")}, {"FIZETMOD", Value("AT")}},
                   {{"SZAMLSZAM", Value("T0003")}, {"FIZETMOD", Value("KP")}},
                   {{"SZAMLSZAM", Value(" 12345678")}, {"FIZETMOD", Value("KP")}}});
  seed("szlatet", {{{"SZAMLSZM", Value("T0001")}, {"CIKKSZAM", Value("A1")}},
                   {{"SZAMLSZM", Value("T0002")}, {"CIKKSZAM", Value("A1")}, {field20.c_str(), filled}},
                   {{"SZAMLSZM", Value("T0003")}, {"CIKKSZAM", Value("A1")}},
                   {{"SZAMLSZM", Value(" 12345678")}, {"CIKKSZAM", Value("A1")}},
                   {{"SZAMLSZM", Value("X000000009")}, {"CIKKSZAM", Value("A1")}}});
  answers = {};
  rt::callFunction("DBSELECT", {rt::publics::get("szlatet"), Value(false), Value(1)});
  evaluations::ERT_KIM2(Value(), Value());
  ASSERT_FALSE(windows.empty());
  const Value fields = windows.back().fields;
  auto valueOf = [&](const std::string& title) {
    for (const Value& f : fields.asArray()->items)
      if (f.isArray() && f.asArray()->size() >= 3 && f.asArray()->at(1).stringOr("") == title && f.asArray()->at(2).isBlock())
        return rt::evalBlock(f.asArray()->at(2)).stringOr("?");
    return std::string("(no row)");
  };
  struct Case {
    const char* number;
    const char* row;
    const char* value;
  };
  const Case cases[] = {
      {"T0001", "Fizetési mód", "ÁT "},   {"T0002", "Fizetési mód", "AT "},    {"T0003", "Fizetési mód", "KP"},
      {"X000000009", "Fizetési mód", "  "},  // no header: the empty payment mode
      {"T0001", "Forint/Deviza", "F"},    {"T0002", "Forint/Deviza", "D"},
      {" 12345678", "Bolt kód", "4"},     {" 12345678", "Kirendeltség", "5"}, {"T0003", "Bolt kód", "3"},
  };
  rt::callFunction("DBSELECT", {rt::publics::get("szlatet"), Value(false), Value(1)});
  lines = table::workAreas().currentArea();
  for (const Case& c : cases) {
    bool found = false;
    for (lines->goTop(); !lines->eof() && !found; lines->skip(1))
      if (rt::rtrim(lines->fieldGet(1).stringOr("")) == c.number) {
        found = true;
        EXPECT_EQ(valueOf(c.row), c.value) << c.number << " " << c.row;
      }
    EXPECT_TRUE(found) << c.number;
  }
}

}  // namespace
}  // namespace vab::testing
