// The production-number choice: which lots are offered, the quantities typed through the cell
// check, the window shown again until the choice makes up the line, the way out when the stock
// cannot, and the work table that each choice has to itself and leaves nothing of.
#include "stock/lots/production_numbers.h"

#include <filesystem>

#include "lots_fixture.h"
#include "ui/form/entry_state.h"

namespace vab::testing {
namespace {

using stock::lots::TERMSZAMGY;
using stock::lots::TMOSSZELL;

class ProductionNumbersTest : public LotsTest {
 protected:
  struct Shown {
    std::string title, help, table;
    std::vector<std::vector<Value>> rows;  // fields 1 to 4 of the work table
    Value window;
  };
  // Each browse call types the next list of {record, value} and leaves.
  using Typing = std::vector<std::pair<uint32_t, double>>;
  void SetUp() override {
    LotsTest::SetUp();
    seed("beszall", {lotRow(100, 1, "ITV1", 4, 2, "P-100", "20240101"), lotRow(101, 1, "ITV1", 3, 3, "P-101", "20240102"),
                     lotRow(102, 1, "ITV1", 6, 1, "P-102", "20240103"), lotRow(103, 2, "ITV1", 9, 0, "P-103", "20240101"),
                     lotRow(104, 1, "PLAIN", 9, 0, "P-104", "20240101")});
    seed("beszall", {lotRow(105, 1, "ITV1", 9, 0, "P-105", "20230101")}, true);
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      Shown s;
      s.table = TableDesc(a[1]).file();
      s.title = a[3].asArray()->at(1).stringOr("");
      s.help = a[3].asArray()->at(2).stringOr("");
      s.window = a[2];
      table::WorkArea* w = table::workAreas().currentArea();
      const uint32_t here = w->recNo();
      for (w->goTop(); !w->eof(); w->skip(1))
        s.rows.push_back({w->fieldGet(1), w->fieldGet(2), w->fieldGet(3), w->fieldGet(4)});
      w->goTo(here);
      shown.push_back(s);
      browseColumns = a[4];
      edits = a[14];
      if (!typing.empty()) {
        for (const auto& [rec, v] : typing.front()) accepted.push_back(type(a[14], 2, rec, Value::number(v)));
        typing.erase(typing.begin());
      }
      if (inside) inside();
      return Value::array({});
    });
  }
  std::vector<double> chosen(const Value& choice, size_t element) {
    std::vector<double> out;
    for (const Value& r : choice.asArray()->items) out.push_back(r.asArray()->at(element).numberOr(-1));
    return out;
  }
  std::vector<Shown> shown;
  std::vector<Typing> typing;
  std::vector<bool> accepted;
  Value edits;
  std::function<void()> inside;
};

TEST_F(ProductionNumbersTest, OffersTheOpenLotsOfTheArticleInTheWarehouseInLotOrder) {
  Value choice = Value::array({});
  typing = {{{1, 2}, {2, 3}}};
  EXPECT_TRUE(TERMSZAMGY(Value("ITV1"), Value(1), Value(5), choice));
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(shown[0].rows.size(), 2u);  // not the used-up, the other warehouse's, the deleted one
  EXPECT_EQ(shown[0].rows[0][0].numberOr(0), 100);
  EXPECT_EQ(rt::rtrim(shown[0].rows[0][1].stringOr("")), "P-100");
  EXPECT_EQ(shown[0].rows[0][3].numberOr(0), 2);
  EXPECT_EQ(shown[0].rows[1][0].numberOr(0), 102);
  EXPECT_EQ(shown[0].rows[1][3].numberOr(0), 5);
  EXPECT_EQ(shown[0].title, "Termelési szám választás");
  EXPECT_EQ(shown[0].window.asArray()->at(4).numberOr(0), 67);
  EXPECT_EQ(chosen(choice, 1), (std::vector<double>{2, 3}));
  EXPECT_EQ(chosen(choice, 3), (std::vector<double>{100, 102}));
  EXPECT_EQ(rt::rtrim(choice.asArray()->at(1).asArray()->at(2).stringOr("")), "P-100");
}

TEST_F(ProductionNumbersTest, TypedQuantitiesAreCheckedAndTheWindowComesBackUntilTheyMakeUpTheLine) {
  seed("beszall", {lotRow(110, 3, "ITV1", 5, 0, "A", "20240101"), lotRow(111, 3, "ITV1", 5, 0, "B", "20240102")});
  struct Case {
    const char* name;
    std::vector<Typing> typing;
    std::vector<bool> accepted;
    size_t windows;
    std::vector<double> result;
  } cases[] = {
      {"3+2", {{{1, 3}, {2, 2}}}, {true, true}, 1, {3, 2}},
      {"3+3 refused, then 2", {{{1, 3}, {2, 3}}, {{2, 2}}}, {true, false, true}, 2, {3, 2}},
      {"3+1 again", {{{1, 3}, {2, 1}}, {{2, 2}}}, {true, true, true}, 2, {3, 2}},
      {"above the lot's free quantity", {{{1, 6}, {1, 4}, {2, 1}}}, {false, true, true}, 1, {4, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shown.clear();
    accepted.clear();
    typing = c.typing;
    Value choice;
    EXPECT_TRUE(TERMSZAMGY(Value("ITV1"), Value(3), Value(5), choice));
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(shown.size(), c.windows);
    EXPECT_EQ(chosen(choice, 1), c.result);
    EXPECT_TRUE(boxes.empty());
  }
}

TEST_F(ProductionNumbersTest, CtrlCOverAnEarlierChoiceKeepsItWithoutAWindow) {
  const Value earlier = Value::array({Value::array({Value(2), Value("P-100"), Value(100)})});
  Value choice = earlier;
  form::SETGETLASTKEY(Value(3));
  EXPECT_TRUE(TERMSZAMGY(Value("ITV1"), Value(1), Value(5), choice));
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(choice.asArray(), earlier.asArray());
  // Without an earlier choice Ctrl+C does not spare the window.
  Value none = Value::array({});
  typing = {{{1, 2}, {2, 3}}};
  TERMSZAMGY(Value("ITV1"), Value(1), Value(5), none);
  EXPECT_EQ(shown.size(), 1u);
  form::SETGETLASTKEY(Value(0));
}

TEST_F(ProductionNumbersTest, AnEarlierChoicePreFillsItsLotsAndDropsLotsNoLongerFree) {
  Value choice = Value::array({Value::array({Value(2), Value("P-100"), Value(100)}), Value::array({Value(3), Value("P-101"), Value(101)})});
  typing = {{{2, 3}}};
  EXPECT_TRUE(TERMSZAMGY(Value("ITV1"), Value(1), Value(5), choice));
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(shown[0].rows.size(), 2u);
  EXPECT_EQ(shown[0].rows[0][2].numberOr(-1), 2);  // lot 100 pre-filled
  EXPECT_EQ(shown[0].rows[1][2].numberOr(-1), 0);
  EXPECT_EQ(chosen(choice, 3), (std::vector<double>{100, 102}));
}

TEST_F(ProductionNumbersTest, WhenTheStockCannotMakeUpTheLineEscOffersLeavingWithoutAChoice) {
  // Free 2 and 5 against 10: the first question is refused, the second accepted.
  answers = {"N", "I"};
  Value choice = Value::array({Value::array({Value(2), Value("P-100"), Value(100)})});
  typing = {{{2, 5}}};
  EXPECT_FALSE(TERMSZAMGY(Value("ITV1"), Value(1), Value(10), choice));
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Kilép válaszás nélkül ?", "Kilép válaszás nélkül ?"}));
  EXPECT_EQ(choice.asArray()->size(), 0u);
  // A fraction whole quantities cannot meet is the same dead end.
  boxes.clear();
  answers = {"I"};
  Value other;
  EXPECT_FALSE(TERMSZAMGY(Value("ITV1"), Value(1), Value::number(2.5), other));
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ProductionNumbersTest, NothingToChooseNeedsNoWindow) {
  struct Case {
    const char* article;
    int warehouse;
    bool result;
  } cases[] = {{"PLAIN", 1, true},     // outside the lot-tracked groups
               {"ITV1", 7, false},     // no lot in the warehouse
               {"NOTYPE", 1, false}};  // lot-tracked, but no lots at all
  for (const auto& c : cases) {
    SCOPED_TRACE(c.article);
    Value choice = Value::array({});
    EXPECT_EQ(TERMSZAMGY(Value(c.article), Value(c.warehouse), Value(1), choice), c.result);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(boxes.empty());
  }
}

TEST_F(ProductionNumbersTest, TheCallersTableAndRecordStayAndTheWorkTableIsGoneAfterwards) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  table::WorkArea* articles = table::workAreas().currentArea();
  articles->goTo(2);
  const int area = articles->number();
  std::vector<std::string> during;
  inside = [&] { during = workFiles(); };
  typing = {{{1, 2}, {2, 3}}};
  Value choice;
  TERMSZAMGY(Value("ITV1"), Value(1), Value(5), choice);
  EXPECT_EQ(table::workAreas().current(), area);
  EXPECT_EQ(articles->recNo(), 2u);
  ASSERT_EQ(during.size(), 1u);
  EXPECT_TRUE(during[0].starts_with("TMSZWORK"));
  EXPECT_TRUE(workFiles().empty());
  EXPECT_EQ(stock::lots::disposition_tables_detail::heldCount(), 0u);
  // Nothing of the fixed name lands in the shared data directory.
  EXPECT_FALSE(std::filesystem::exists(data_ / "TMSZWORK.DBF"));
}

TEST_F(ProductionNumbersTest, TwoTasksChoosingAtOnceEachKeepTheirOwnRows) {
  std::vector<std::vector<Value>> outerAfter;
  Value innerChoice;
  bool nested = false;
  typing = {{{1, 1}}, {{1, 2}, {2, 3}}};
  inside = [&] {
    if (nested) return;
    nested = true;
    const std::string outerTable = shown.back().table;
    // A second window reaches the choice while the first one is open.
    {
      rt::Task other("second");
      rt::TaskScope in(other);
      rt::setTaskDataDir(data_.string());
      rt::publics::set("lFemir", Value(false));
      EXPECT_TRUE(TERMSZAMGY(Value("ITV1"), Value(1), Value(5), innerChoice));
      table::workAreas().closeAll();
    }
    EXPECT_NE(shown.back().table, outerTable);
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) outerAfter.push_back({w->fieldGet(1), w->fieldGet(3)});
    typing.insert(typing.begin(), Typing{{2, 4}});
  };
  Value choice;
  EXPECT_TRUE(TERMSZAMGY(Value("ITV1"), Value(1), Value(5), choice));
  ASSERT_EQ(outerAfter.size(), 2u);
  EXPECT_EQ(outerAfter[0][1].numberOr(-1), 1);  // what the first window typed is still there
  EXPECT_EQ(chosen(innerChoice, 1), (std::vector<double>{2, 3}));
  EXPECT_EQ(chosen(choice, 1), (std::vector<double>{1, 4}));
}

TEST_F(ProductionNumbersTest, SumCheckWhileTypingAndOnLeaving) {
  const std::string path = (workDir_ / "SUMS.DBF").string();
  table::createTable(path, {{"A", 'N', 8, 0}, {"B", 'C', 2, 0}, {"C", 'N', 5, 1}});
  table::OpenSpec spec;
  spec.file = path;
  spec.shared = false;
  const int area = table::workAreas().use(spec);
  table::WorkArea* w = table::workAreas().area(area);
  for (double v : {3.0, 2.0}) {
    w->append();
    w->fieldPut(3, Value::number(v, 1));
  }
  w->commit();
  w->goTo(1);
  struct Case {
    double quantity;
    bool typing, final;
  } cases[] = {{5, true, true}, {4.95, false, true}, {4.85, false, false}, {5.05, true, true}, {5.2, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quantity);
    EXPECT_EQ(TMOSSZELL(Value::number(c.quantity), Value()), c.typing);
    EXPECT_EQ(TMOSSZELL(Value::number(c.quantity), Value(true)), c.final);
    EXPECT_EQ(w->recNo(), 1u);
  }
  table::workAreas().close(area);
}

}  // namespace
}  // namespace vab::testing
