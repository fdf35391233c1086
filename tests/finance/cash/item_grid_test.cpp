// The item grid as the form builds it: one entry field per column of every row bound to its
// element of aGet, the title of a row opening only below a titled row, and the amount of a row
// shut while the row has no title.
#include "finance/cash/voucher_items.h"
#include "finance/cash/voucher_window.h"
#include <unistd.h>

#include <filesystem>

#include "db/access/access.h"
#include "platform/gui/events.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/table/table.h"
#include "ui/entry/code_check.h"
#include "ui/form/form_values.h"
#include "ui/entry_form_support.h"

namespace vab::testing {
namespace {

using namespace vab::testing::entry_form;
using rt::Value;

class CashgridGrid : public EntryFormTest {};

TEST_F(CashgridGrid, FieldsBoundToTheirElements) {
  finance::cash::ItemLayout l;
  l.rows = finance::cash::P_TET_DB();
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array(std::vector<Value>(static_cast<size_t>(l.size()))));
  Value& getList = scope.declare("GetList", Value::array());
  finance::cash::GETTOR(aGet, l);
  const int next = finance::cash::buildItemGrid(5, 3);
  EXPECT_EQ(next, 5 + 1 + l.rows);
  ASSERT_EQ(getList.asArray()->size(), static_cast<size_t>(l.rows * 5));
  auto field = [&](int n) -> std::shared_ptr<FakeGet> {
    for (const Value& g : getList.asArray()->items) {
      const Value sub = g.asObject()->getMember("Subscript");
      if (sub.isArray() && sub.asArray()->at(1).numberOr(0) == n) return as<FakeGet>(g);
    }
    return nullptr;
  };
  auto when = [&](int n) {
    auto f = field(n);
    if (!f) return false;
    const Value b = f->getMember("bWhen");
    return !b.isBlock() || rt::evalBlock(b).logicalOr(false);
  };
  const int r2 = l.rowStart(2), r3 = l.rowStart(3);
  ASSERT_TRUE(field(r3));
  EXPECT_FALSE(when(r2)) << "row 1 has no title yet";
  aGet.asArray()->items[static_cast<size_t>(l.rowStart(1)) - 1] = Value("101");
  EXPECT_TRUE(when(r2));
  EXPECT_FALSE(when(r3)) << "row 3 shut while row 2 has no title";
  aGet.asArray()->items[static_cast<size_t>(r2) - 1] = Value("101");
  EXPECT_TRUE(when(r3));
  EXPECT_FALSE(when(r2 + 4)) << "the amount waits for a title accepted in its row";
  // The field writes its element.
  auto amount = field(l.rowStart(1) + 4);
  ASSERT_TRUE(amount);
  rt::evalBlock(amount->dataLink, std::span<Value>(std::vector<Value>{Value::number(12.5, 2)}.data(), 1));
  EXPECT_EQ(aGet.asArray()->at(static_cast<size_t>(l.rowStart(1) + 4)).numberOr(0), 12.5);
}

// The F6 pair {65653, block} the form hands the grid reaches the title field of rows 2 .. n as
// one hot key: the key F6 in that field runs the block, as the entry's keyboard finds it. A list
// of pairs is taken pair by pair.
TEST_F(CashgridGrid, HotKeysTakenAsPairs) {
  finance::cash::ItemLayout l;
  l.rows = finance::cash::P_TET_DB();
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array(std::vector<Value>(static_cast<size_t>(l.size()))));
  Value& getList = scope.declare("GetList", Value::array());
  std::vector<int> ran;
  auto counting = [&ran](int id) {
    return Value(rt::CodeBlock::fromFunction([&ran, id](rt::Args) { return ran.push_back(id), Value(true); }));
  };
  // What the entry's keyboard runs for `key` in the field of element n.
  auto press = [&](int n, int key) {
    ran.clear();
    for (const Value& g : getList.asArray()->items) {
      const Value sub = g.asObject()->getMember("Subscript");
      if (!sub.isArray() || sub.asArray()->at(1).numberOr(0) != n) continue;
      const Value hot = g.asObject()->getMember("aHotKeys");
      if (hot.isArray())
        for (const Value& p : hot.asArray()->items)
          if (p.isArray() && p.asArray()->size() >= 2 && p.asArray()->at(1).numberOr(-1) == key) rt::evalBlock(p.asArray()->at(2));
    }
    return ran;
  };
  const int title = l.rowStart(2);
  rt::callFunction("PENZTARSOR", {Value(7), Value(3), Value(title), Value(), Value(), Value(), Value(2), Value(),
                                  Value::array({Value(65653), counting(6)})});
  EXPECT_EQ(press(title, 65653), std::vector<int>{6});
  EXPECT_TRUE(press(title + 4, 65653).empty()) << "the amount carries no F6";
  EXPECT_TRUE(press(title, 65654).empty());
  // A list of pairs given to the text field.
  Value text;
  for (const Value& g : getList.asArray()->items)
    if (const Value sub = g.asObject()->getMember("Subscript"); sub.isArray() && sub.asArray()->at(1).numberOr(0) == title + 3) text = g;
  ASSERT_TRUE(text.isObject());
  rt::callFunction("FHELPGEN", {text, Value(title + 3), Value(""), Value(),
                                Value::array({Value::array({Value(65649), counting(2)}), Value::array({Value(65653), counting(7)})})});
  EXPECT_EQ(press(title + 3, 65653), std::vector<int>{7});
  EXPECT_EQ(press(title + 3, 65649), std::vector<int>{2});
}

// Legal titles with a direction: a receipt takes only "B" titles, the coding screens any.
class CashgridTitles : public EntryFormTest {
 protected:
  void SetUp() override {
    EntryFormTest::SetUp();
    access_detail::resetForTests();
    access_detail::setRetryWait([](int) {});
    dir_ = std::filesystem::temp_directory_path() / ("vab-cashgrid-t-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    rt::setTaskDataDir(dir_.string());
    rt::setDefaultDataDir(dir_.string());
    finance::cash::items_detail::resetCaches();
    entry::code_check_detail::reset();
    stand("GET_ERROR", [this](rt::Args a) {
      errors.push_back(a[2].stringOr(""));
      return Value();
    });
    stand("KODEDIT", [](rt::Args) { return Value(); });
    table::createTable((dir_ / "KPJC.DBF").string(), {{"KPJCKOD", 'C', 3, 0}, {"KPJCNEV", 'C', 25, 0},
                                                      {"KPFOK", 'C', 9, 0}, {"KPIRANY", 'C', 1, 0}});
    const Value titles = Value::array({Value("Kód"), Value("Név"), Value("Főkönyv"), Value("Irány")});
    const Value headings = Value::array(titles.asArray()->items);
    rt::publics::set("kpjc", makeDescriptor(TableHead{"KPJC", "Jogcímek", false, {}}, titles, headings,
                                            {IndexSpec{"KPJC1", "KPJCKOD"}}));
    ASSERT_TRUE(DBSELECT(rt::publics::get("kpjc")));
    table::WorkArea* w = table::workAreas().currentArea();
    for (const auto& [code, dir] : std::vector<std::pair<const char*, const char*>>{{"101", "B"}, {"201", "K"}}) {
      ASSERT_TRUE(w->append());
      w->fieldPut(1, Value(code));
      w->fieldPut(2, Value(std::string("Jogcím ") + code));
      w->fieldPut(4, Value(dir));
      w->commit();
      w->dbrunlock(w->recNo());
    }
  }
  void TearDown() override {
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    access_detail::setRetryWait({});
    access_detail::resetForTests();
    finance::cash::items_detail::resetCaches();
    std::filesystem::remove_all(dir_);
    EntryFormTest::TearDown();
  }
  bool typed(const std::string& code, bool noFilter) {
    entry::code_check_detail::reset();
    auto var = std::make_shared<Value>(Value(code));
    vars.push_back(var);
    auto f = getAt(Value(1), Value(1), var);
    f->setMember("cOriginal", Value(""));
    f->setMember("changed", Value(true));
    form::SETOGETACTIVE(obj(f));
    form::SETGETLASTKEY(Value(gui::key::Enter));
    return finance::cash::V_KPJC(false, noFilter);
  }
  std::filesystem::path dir_;
  std::vector<std::string> errors;
  std::vector<std::shared_ptr<Value>> vars;
};

TEST_F(CashgridTitles, ExpenseTitleRefusedOnAReceipt) {
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array(std::vector<Value>(60)));
  aGet.asArray()->items[1] = Value("B");
  EXPECT_TRUE(typed("101", false));
  EXPECT_FALSE(typed("201", false));
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_TRUE(typed("201", true)) << "the coding screens skip the direction";
  // The filter is gone once the check returns, and the column is headed as a direction.
  ASSERT_TRUE(DBSELECT(rt::publics::get("kpjc")));
  int seen = 0;
  table::WorkArea* w = table::workAreas().currentArea();
  for (w->goTop(); !w->eof(); w->skip(1)) ++seen;
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(elem(elem(rt::publics::get("kpjc"), 2), 4).stringOr(""), "Bevétel/Kiadás");
  aGet.asArray()->items[1] = Value("K");
  EXPECT_TRUE(typed("201", false));
}

}  // namespace
}  // namespace vab::testing
