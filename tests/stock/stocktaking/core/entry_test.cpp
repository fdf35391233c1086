// Count entry: one line per form into the chosen count with a proposed serial number, a
// quantity of zero or more, the article check the installation wants, nothing without a count,
// and no form over a line another workstation holds.
#include <gtest/gtest.h>

#include "other_workstation.h"
#include "stock/stocktaking/core/count_fixture.h"
#include "stock/stocktaking/entry.h"

namespace vab::testing {
namespace {

using namespace stock::count;
using Rows = std::vector<std::vector<std::pair<const char*, Value>>>;

class CountEntry : public CountTest {
 protected:
  void SetUp() override {
    CountTest::SetUp();
    plantTable("LEL40315.DBF", "LELTAR", 2024);
    plantTable("RAK40315.DBF", "RAKTAR", 2024);
    plant("LRK40315.TXT", 2024, 3, 15, "2");
    rt::registerFunction("AGETINP", [this](rt::Args a) {
      Form seen;
      seen.title = a[3].stringOr("");
      seen.mode = static_cast<int>(a[5].numberOr(0));
      seen.fields = a[4];
      Value get;
      rt::findVar("aGet", get);
      if (get.isArray()) seen.values = get.asArray()->items;
      rt::findVar("nRaktar", seen.warehouse);
      forms.push_back(seen);
      if (typing.empty()) return Value(27);
      auto typed = typing.front();
      typing.pop_front();
      for (const auto& [i, v] : typed.second) get.asArray()->at(i) = v;
      return Value(typed.first);
    });
    for (const char* name : {"KODELLEDIT", "AGKODELL", "VCIKKSZAML"})
      rt::registerFunction(name, [this, name](rt::Args) {
        checks.push_back(name);
        return Value(true);
      });
  }
  struct Form {
    std::string title;
    int mode = 0;
    Value fields, warehouse;
    std::vector<Value> values;
  };
  // The count's lines: serial number, article, quantity, deleted.
  std::vector<std::tuple<int, std::string, double, bool>> lines() {
    std::vector<std::tuple<int, std::string, double, bool>> rows;
    table::OpenSpec spec;
    spec.file = (data_ / "LEL40315.DBF").string();
    spec.alias = "LINESCHK";
    const int area = table::workAreas().use(spec, 0);
    EXPECT_GT(area, 0);
    if (area == 0) return rows;
    rt::ShowDeletedScope all(true);
    table::WorkArea* w = table::workAreas().area(area);
    for (w->goTop(); !w->eof(); w->skip(1))
      rows.emplace_back(static_cast<int>(w->fieldGet(1).numberOr(0)), std::string(rt::rtrim(w->fieldGet(2).stringOr(""))),
                        w->fieldGet(3).numberOr(0), w->deleted());
    table::workAreas().close(area);
    return rows;
  }
  // The VALID of form row `row` with aGet as the form left it.
  static bool valid(const Value& fields, size_t row, std::vector<Value> get) {
    rt::PrivateScope scope;
    scope.declare("aGet", Value::array(std::move(get)));
    const Value b = fields.asArray()->at(row).asArray()->at(3);
    return !b.isBlock() || rt::evalBlock(b).logicalOr(false);
  }
  std::vector<Form> forms;
  std::deque<std::pair<int, std::vector<std::pair<size_t, Value>>>> typing;
  std::vector<std::string> checks;
};

TEST_F(CountEntry, LinesOneAfterAnotherUntilAFormIsLeft) {
  typing = {{3, {{2, Value("A-100")}, {3, Value::number(4)}}},
            {3, {{2, Value("A-100")}, {3, Value::number(0)}}},  // the same article again, and 0
            {27, {}}};
  LELTAR();
  ASSERT_EQ(forms.size(), 3u);
  EXPECT_EQ(forms[0].title, "Leltár adatok felvitele");
  EXPECT_EQ(forms[0].mode, 1);
  EXPECT_EQ(forms[0].values[0].numberOr(0), 1) << "the first serial number";
  EXPECT_EQ(forms[2].values[0].numberOr(0), 3);
  EXPECT_EQ(forms[0].warehouse.numberOr(0), 2) << "the count's warehouse for the picker";
  EXPECT_EQ(lines(), (std::vector<std::tuple<int, std::string, double, bool>>{{1, "A-100", 4, false}, {2, "A-100", 0, false}}));
  EXPECT_EQ(names(countLines())[0], "LELTAR") << "the selection ends with the entry";
  // The serial number is shown only; the article and the quantity are the clerk's entries.
  for (size_t row = 1; row <= 3; ++row) {
    const Value marker = forms[0].fields.asArray()->at(row).asArray()->at(7);
    EXPECT_EQ(rt::isEmpty(marker), row != 1) << "display-only marker of form row " << row;
  }
  // The quantity: zero and more.
  const struct {
    double q;
    bool ok;
  } quantities[] = {{0, true}, {2.5, true}, {-1, false}};
  for (const auto& c : quantities)
    EXPECT_EQ(valid(forms[0].fields, 3, {Value(1), Value("A-100"), Value::number(c.q)}), c.ok) << c.q;
}

TEST_F(CountEntry, DeletedLinesStillCountForTheSerialNumber) {
  stock::count::selectCount("40315", true);
  seedTable("leltar", Rows{{{"LSORSZAM", Value(1)}, {"LCIKKSZAM", Value("A-100")}},
                           {{"LSORSZAM", Value(2)}, {"LCIKKSZAM", Value("B-200")}}},
            true);
  LELTARRESET();
  LELTAR();
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].values[0].numberOr(0), 3);
  EXPECT_EQ(lines().size(), 2u) << "Esc writes nothing";
}

TEST_F(CountEntry, NoCountNoForm) {
  std::filesystem::remove(data_ / "LEL40315.DBF");
  typing = {{3, {{2, Value("A-100")}, {3, Value::number(4)}}}};
  LELTAR();
  EXPECT_TRUE(forms.empty());
  EXPECT_EQ(boxes, std::vector<std::string>{"Nincs leltár kijelölve !"});
  ASSERT_TRUE(DBSELECT(rt::publics::get("leltar"), Value(false), Value(1)));
  EXPECT_EQ(table::workAreas().currentArea()->lastRec(), 0u) << "never into the base table";
}

TEST_F(CountEntry, TheArticleCheckTheInstallationWants) {
  const auto articleCheck = [&] {
    forms.clear();
    checks.clear();
    LELTAR();
    EXPECT_EQ(forms.size(), 1u);
    if (forms.empty()) return std::string();
    valid(forms[0].fields, 2, {Value(1), Value("A-100"), Value(1)});
    return checks.empty() ? std::string() : checks[0];
  };
  EXPECT_EQ(articleCheck(), "KODELLEDIT");
  rt::publics::set("cVKodGetPic", Value("9999999999999"));
  EXPECT_EQ(articleCheck(), "AGKODELL");
  EXPECT_EQ(forms[0].fields.asArray()->at(2).asArray()->at(10).stringOr(""), "9999999999999") << "the barcode-wide mask";
  rt::registerFunction("LMEPOV", [](rt::Args) { return Value(true); });
  EXPECT_EQ(articleCheck(), "VCIKKSZAML");
}

TEST_F(CountEntry, ALineHeldByAnotherWorkstationOpensNoForm) {
  stock::count::selectCount("40315", true);
  seedTable("leltar", Rows{{{"LSORSZAM", Value(1)}, {"LCIKKSZAM", Value("A-100")}, {"LMENNY", Value::number(4)}}});
  OtherWorkstation other(data_ / "LEL40315.DBF", OtherWorkstation::Holds::Record, 1);
  ASSERT_TRUE(other.took());
  rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("N"); });  // the retry question: no
  ASSERT_TRUE(DBSELECT(countLines(), Value(false), Value(1)));
  table::workAreas().currentArea()->goTop();
  typing = {{3, {{3, Value::number(9)}}}};
  EXPECT_FALSE(LELTFELV(Value(2)));
  EXPECT_TRUE(forms.empty());
  other.release();
  // Free again: the line changes in place.
  ASSERT_TRUE(DBSELECT(countLines(), Value(false), Value(1)));
  table::workAreas().currentArea()->goTop();
  EXPECT_TRUE(LELTFELV(Value(2)));
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].title, "Leltár adatok módosítása");
  LELTARRESET();
  table::workAreas().closeAll();
  EXPECT_EQ(lines(), (std::vector<std::tuple<int, std::string, double, bool>>{{1, "A-100", 9, false}}));
}

TEST_F(CountEntry, TwoWorkstationsIntoOneCount) {
  // While this form is open another workstation appends its line: both lines stand, with the
  // same proposed serial number (it is not reserved).
  rt::registerFunction("AGETINP", [this](rt::Args) {
    forms.push_back({});
    if (forms.size() > 1) return Value(27);
    const std::filesystem::path file = data_ / "LEL40315.DBF";
    OtherWorkstation other([file] {
      table::OpenSpec spec;
      spec.file = file.string();
      spec.alias = "OTHER";
      if (!table::workAreas().use(spec)) return false;
      table::WorkArea* wa = table::workAreas().currentArea();
      if (!wa->append()) return false;
      wa->fieldPut(1, Value(1));
      wa->fieldPut(2, Value("B-200"));
      wa->fieldPut(3, Value::number(2));
      wa->commit();
      wa->unlockAll();
      return true;
    });
    EXPECT_TRUE(other.took());
    other.release();
    Value get;
    rt::findVar("aGet", get);
    get.asArray()->at(2) = Value("A-100");
    get.asArray()->at(3) = Value::number(4);
    return Value(3);
  });
  LELTAR();
  EXPECT_EQ(lines(), (std::vector<std::tuple<int, std::string, double, bool>>{{1, "B-200", 2, false}, {1, "A-100", 4, false}}));
}

}  // namespace
}  // namespace vab::testing
