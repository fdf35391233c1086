// The record list of a browse over chosen records, a header's lines read into it, the cursor
// put on a listed record; headings split in two and footers refreshed at their columns.
#include "ui/browse/record_list.h"

#include "db/data_dir_fixture.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "ui/browse/footers.h"
#include "ui/browse/kbrowse_registry.h"

namespace vab::testing {
namespace {

using namespace browse;
using rt::Value;

std::vector<int> items(const Value& list) {
  std::vector<int> out;
  for (const Value& v : list.asArray()->items) out.push_back(static_cast<int>(v.asInt()));
  return out;
}

rt::BlockPtr block(std::function<Value(rt::Args)> f) { return rt::CodeBlock::fromFunction(std::move(f)); }

// A state object with the record list only.
class ListState : public rt::Object {
 public:
  std::string className() const override { return "BrowseData"; }
  Value getMember(std::string_view) override { return list; }
  void setMember(std::string_view, const Value& v) override { list = v; }
  Value list = Value::array();
};

class RecordListTest : public DataDirTest {
 protected:
  RecordListTest() : DataDirTest("recordlist", "N", [](int) {}) {}
};

TEST_F(RecordListTest, AddAndRemove) {
  Value list = Value::array();
  EXPECT_TRUE(WBADD(list, Value(4)));
  EXPECT_TRUE(WBADD(list, Value(9)));
  EXPECT_FALSE(WBADD(list, Value(4)));           // listed already: nothing changes
  EXPECT_TRUE(WBADD(list, Value(7), {}, Value(9)));  // before 9
  EXPECT_TRUE(WBADD(list, Value(2), {}, Value(5)));  // 5 is not listed: at the end
  EXPECT_EQ(items(list), (std::vector<int>{4, 7, 9, 2}));
  EXPECT_FALSE(WBADD(list, Value(7), Value(true)));
  EXPECT_TRUE(WBADD(list, Value(8), Value(true)));  // not listed: nothing to remove
  EXPECT_EQ(items(list), (std::vector<int>{4, 9, 2}));
}

TEST_F(RecordListTest, HeaderLinesAndCursor) {
  table::setDefaultEngine(table::Engine::DbfNtx);
  table::createTable(root_ + "/SZLATET.DBF", {{"SZSZAM", 'C', 4, 0}, {"SOR", 'N', 3, 0}});
  const int area = table::workAreas().use(openSpec(root_ + "/SZLATET.DBF"), 0);
  table::WorkArea& w = *table::workAreas().area(area);
  for (auto [key, line] : {std::pair{"A1", 1}, {"B2", 1}, {"A1", 2}, {"B2", 2}, {"A1", 3}, {"A1", 4}, {"A1", 5}}) {
    ASSERT_TRUE(w.append());
    w.fieldPut(1, Value(key));
    w.fieldPut(2, Value(line));
    w.unlockAll();
  }
  table::WorkArea::IndexCreate ic;
  ic.bagPath = root_ + "/SZLATET1";
  ic.keyText = "SZSZAM+STR(SOR,3)";
  w.createIndex(ic);
  auto state = std::make_shared<ListState>();
  const Value st{rt::ObjectPtr(state)};
  EXPECT_TRUE(TETBRUPDATE(Value("B2"), st));
  EXPECT_EQ(items(state->list), (std::vector<int>{2, 4}));
  EXPECT_EQ(w.recNo(), 2u);
  EXPECT_TRUE(TETBRUPDATE(Value("C3"), st));  // no lines: the list stays
  EXPECT_EQ(items(state->list), (std::vector<int>{2, 4}));
  EXPECT_TRUE(TETBRUPDATE(Value("A1"), st));
  EXPECT_EQ(items(state->list), (std::vector<int>{1, 3, 5, 6, 7}));

  // A grid of two rows over the list; the cursor goes from row 1 to record 6 (the fourth).
  gui::test::app();
  auto win = gui::Window::createDialog("Tételek", {100, 100}, {300, 200});
  auto grid = gui::makeControl<gui::BrowseControl>(win->drawingArea(), {0, 0}, {300, 200});
  int row = 1;
  gui::BrowseSource s;
  s.skipBlock = block([&](rt::Args a) {
    const int to = std::clamp<int>(row + static_cast<int>(a[1].asInt()), 1, 5);
    const int moved = to - row;
    row = to;
    return Value(moved);
  });
  s.goTopBlock = block([&](rt::Args) { row = 1; return Value(); });
  s.goBottomBlock = block([&](rt::Args) { row = 5; return Value(); });
  grid->browse().setSource(s);
  grid->browse().setRowCount(2);
  gui::BrowseColumn c;
  c.heading = "Sor";
  c.dataBlock = block([&](rt::Args) { return Value(row); });
  grid->browse().addColumn(c);
  grid->browse().goTop();
  grid->browse().stabilize();
  const KBrowseSlots kept = saveKBrowse();
  registerKBrowse(Value(rt::ObjectPtr(grid)), st);
  WBSEEK(Value(1));  // the first: no move
  EXPECT_EQ(row, 1);
  WBSEEK(Value(99));  // not listed: no move
  EXPECT_EQ(row, 1);
  WBSEEK(Value(6));
  EXPECT_EQ(row, 4);
  EXPECT_EQ(grid->browse().cellValue(grid->browse().rowPos(), 1).asNumber(), 4);

  // Footers: an entry for column 1 is shown there, one at 0 is passed over.
  Value sums = Value::array({Value::array({Value(1), Value(block([](rt::Args) { return Value(27); }))}),
                             Value::array({Value(0), Value(block([](rt::Args) { return Value(9); }))})});
  TFOOTINGFRISS(Value(rt::ObjectPtr(grid)), sums);
  EXPECT_EQ(grid->browse().getColumn(1)->footing, "        27");
  restoreKBrowse(kept);
  win->destroy();
}

TEST(HeadingSplit, AtTheSeparator) {
  std::string second;
  int width = 0;
  EXPECT_EQ(BRFEJSPLIT("Össze;Ért", 6, &second, &width), "Össze");
  EXPECT_EQ(second, "Ért");
  EXPECT_EQ(width, 5);
  EXPECT_EQ(BRFEJSPLIT("Név", 0, &second, &width), "Név");
  EXPECT_EQ(second, "");
  EXPECT_EQ(width, 3);
}

}  // namespace
}  // namespace vab::testing
