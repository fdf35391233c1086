// Change-trace marks: changed records marked, new-record entries not, a document header marked
// through its lines, headers keyed by their second field, and the marking switched on in a grid.
#include "ui/browse/trace_marks.h"

#include "db/data_dir_fixture.h"
#include "db/trace/trace.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"

namespace vab::testing {
namespace {

using namespace browse;
using rt::Value;

// A state object with the descriptor and the grid.
class State : public rt::Object {
 public:
  std::string className() const override { return "BrowseData"; }
  Value getMember(std::string_view n) override { return rt::upperName(n) == "ADATABASE" ? dataBase : grid; }
  Value dataBase, grid;
};

class TraceMarksTest : public DataDirTest {
 protected:
  TraceMarksTest() : DataDirTest("tracemarks", "N", [](int) {}) {}
  void SetUp() override {
    DataDirTest::SetUp();
    table::setDefaultEngine(table::Engine::DbfNtx);
    table::createTable(root_ + "/TRANZF.DBF", {{"TRAZON", 'N', 10, 0}, {"TRFILE", 'C', 8, 0}, {"TRREKORD", 'N', 8, 0},
                                               {"TRKULCS", 'C', 20, 0}, {"TRJELL", 'C', 1, 0}, {"TRSZEMELY", 'N', 4, 0},
                                               {"TRDATUM", 'D', 8, 0}, {"TRIDO", 'C', 5, 0}});
    const int t = table::workAreas().use(openSpec(root_ + "/TRANZF.DBF", "TRSETUP"), 0);
    table::WorkArea& w = *table::workAreas().area(t);
    struct Entry {
      const char* file;
      const char* key;
      const char* kind;
    } entries[] = {
        {"SZLAFEJ", "A1", "F"},    {"SZLAFEJ", "A2", "F"},    {"SZLAFEJ", "A2", "M"},
        {"SZLATET", "A1/1", "F"},  {"SZLATET", "A1/1", "M"},  {"SZLAFEJ", "A3", "M"},
        {"SZLAFEJ", "A3", "F"},    {"RENDFEJA", "R1", "F"},   {"RENDTETA", "R1/1", "M"},
        {"BSZFEJ", "B9", "M"},
    };
    int id = 0;
    for (const auto& e : entries) {
      ASSERT_TRUE(w.append());
      w.fieldPut(1, Value(++id));
      w.fieldPut(2, Value(e.file));
      w.fieldPut(4, Value(e.key));
      w.fieldPut(5, Value(e.kind));
      w.unlockAll();
    }
    w.commit();
    table::workAreas().close(t);
    TRACEFGEN();
  }
  // A header table under `alias` with codes in field 1 (and field 2), current.
  Value header(const std::string& alias, std::vector<std::pair<const char*, const char*>> rows) {
    table::createTable(root_ + "/" + alias + ".DBF", {{"KOD", 'C', 8, 0}, {"KOD2", 'C', 8, 0}});
    const int n = table::workAreas().use(openSpec(root_ + "/" + alias + ".DBF"), 0);
    table::WorkArea& w = *table::workAreas().area(n);
    for (auto [a, b] : rows) {
      EXPECT_TRUE(w.append());
      w.fieldPut(1, Value(a));
      w.fieldPut(2, Value(b));
      w.unlockAll();
    }
    state->dataBase = makeDescriptor({alias, alias, false, {}});
    return Value(rt::ObjectPtr(state));
  }
  bool markedAt(uint32_t rec, const Value& st) {
    table::WorkArea& w = *table::workAreas().currentArea();
    w.goTo(rec);
    const bool m = TRVOLT(st);
    EXPECT_EQ(table::workAreas().currentArea(), &w);
    EXPECT_EQ(w.recNo(), rec);
    return m;
  }
  std::shared_ptr<State> state = std::make_shared<State>();
};

TEST_F(TraceMarksTest, RecordsAndHeaders) {
  const Value st = header("SZLAFEJ", {{"A1", ""}, {"A2", ""}, {"A3", ""}, {"A4", ""}});
  EXPECT_TRUE(markedAt(1, st));   // only entered, but a line was changed
  EXPECT_TRUE(markedAt(2, st));   // changed after it was entered
  EXPECT_FALSE(markedAt(3, st));  // the last entry is a new-record entry
  EXPECT_FALSE(markedAt(4, st));  // never traced
  Value entry = Value::array(std::vector<Value>(8));
  table::workAreas().currentArea()->goTo(2);
  EXPECT_TRUE(TRVOLT(st, entry));
  EXPECT_EQ(entry.asArray()->at(5).asString(), "M");
  table::workAreas().currentArea()->goTo(4);
  EXPECT_FALSE(TRVOLT(st, entry));
  EXPECT_EQ(entry.asArray()->at(4).asString(), std::string(20, ' '));

  const Value rend = header("RENDFEJA", {{"R1", "x"}});
  EXPECT_FALSE(markedAt(1, rend));  // keyed by field 2, and not a "...FEJ" alias: no lines
  const Value bsz = header("BSZFEJ", {{"X", "B9"}});
  EXPECT_TRUE(markedAt(1, bsz));  // keyed by its second field
}

TEST_F(TraceMarksTest, SwitchedOnInTheGrid) {
  gui::test::app();
  const Value st = header("SZLAFEJ", {{"A1", ""}, {"A4", ""}});
  auto win = gui::Window::createDialog("Számlák", {100, 100}, {400, 300});
  auto grid = gui::makeControl<gui::BrowseControl>(win->drawingArea(), {0, 0}, {400, 300});
  const int area = table::workAreas().current();
  gui::BrowseSource s;
  s.skipBlock = rt::CodeBlock::fromFunction([area](rt::Args a) {
    table::WorkArea& w = *table::workAreas().area(area);
    const uint32_t from = w.recNo();
    w.skip(a[1].asInt());
    if (w.eof()) w.goBottom();
    return Value(static_cast<long long>(w.recNo()) - from);
  });
  s.goTopBlock = rt::CodeBlock::fromFunction([area](rt::Args) { table::workAreas().area(area)->goTop(); return Value(); });
  s.goBottomBlock = rt::CodeBlock::fromFunction([area](rt::Args) { table::workAreas().area(area)->goBottom(); return Value(); });
  grid->browse().setSource(s);
  for (int i = 1; i <= 2; ++i) {
    gui::BrowseColumn c;
    c.heading = "K" + std::to_string(i);
    c.dataBlock = rt::CodeBlock::fromFunction([area, i](rt::Args) { return table::workAreas().area(area)->fieldGet(i); });
    grid->browse().addColumn(c);
  }
  grid->browse().setColors({{Qt::black, Qt::yellow}, {Qt::white, Qt::blue}, {Qt::black, Qt::white}, {Qt::white, Qt::black}});
  grid->browse().goTop();
  state->grid = Value(rt::ObjectPtr(grid));
  TRATKIV(st);
  grid->browse().stabilize();
  EXPECT_EQ(grid->browse().cellColorIndex(2, 2), 3);  // A4: normal
  EXPECT_EQ(grid->browse().cellColorIndex(1, 2), 1);  // A1: marked
  win->destroy();
}

}  // namespace
}  // namespace vab::testing
