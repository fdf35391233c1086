// Shared helpers of the line-browse tests: an invoice's line table SZLATET (header key, line
// number, quantity, net price) with its header table SZLAFEJ, both on order 1 by the header
// key (the lines in line-number order), and a grid over the lines of one header (or over the whole table).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/gui/window.h"
#include "ui/browse/browse_fixture.h"

namespace vab::testing {

class LineTableTest : public BrowseTest {
 protected:
  struct Line {
    std::string key;
    int no;
    double qty = 0;
  };
  // The tables; the descriptor of the lines is `desc` (title "Számla 000101 tételei").
  void makeTables(const std::vector<Line>& lines, const std::vector<std::string>& headers) {
    gui::test::app();
    table::createTable((dir_ / "SZLATET.DBF").string(),
                       {{"SZSZAM", 'C', 6, 0}, {"SOR", 'N', 3, 0}, {"MENNY", 'N', 10, 2}, {"BNETTOAR", 'N', 12, 2}},
                       table::Engine::DbfNtx);
    table::createTable((dir_ / "SZLAFEJ.DBF").string(), {{"SZSZAM", 'C', 6, 0}, {"NEV", 'C', 10, 0}},
                       table::Engine::DbfNtx);
    fej = open("SZLAFEJ");
    for (const std::string& h : headers) {
      EXPECT_TRUE(wa(fej).append());
      wa(fej).fieldPut(1, rt::Value(h));
    }
    tet = open("SZLATET");
    for (const Line& l : lines) {
      EXPECT_TRUE(wa(tet).append());
      wa(tet).fieldPut(1, rt::Value(l.key));
      wa(tet).fieldPut(2, rt::Value::number(l.no, 0));
      wa(tet).fieldPut(3, rt::Value::number(l.qty, 2));
    }
    for (int n : {fej, tet}) {
      wa(n).unlockAll();
      table::WorkArea::IndexCreate ic;
      ic.bagPath = (dir_ / (wa(n).alias() + "_1")).string();
      ic.keyText = n == tet ? "SZSZAM+STR(SOR,3)" : "SZSZAM";
      wa(n).createIndex(ic);
    }
    desc = arr({arr({rt::Value("SZLATET"), rt::Value("Számla 000101 tételei"), rt::Value(false)}), arr({}), arr({})});
  }
  // Opens a table (under another alias: a second handle).
  int open(const std::string& name, const std::string& alias = {}) {
    table::OpenSpec spec;
    spec.file = (dir_ / (name + ".DBF")).string();
    spec.alias = alias;
    return table::workAreas().use(spec, 0);
  }

  // A column: its spec (field number or computed) and, for a computed one, its value.
  struct Col {
    rt::Value spec;
    std::function<rt::Value()> value;
  };
  struct Grid {
    std::shared_ptr<gui::Window> win;
    std::shared_ptr<gui::BrowseControl> ctl;
    std::shared_ptr<browse::BrowseData> data;
    rt::Value value() const { return rt::Value(rt::ObjectPtr(ctl)); }
    rt::Value state() const { return rt::Value(rt::ObjectPtr(data)); }
    rt::Value winValue() const { return rt::Value(rt::ObjectPtr(win)); }
  };
  // A grid over `area` in its own window; over the lines of header `key` when given. The
  // columns are the line number and the quantity unless given.
  Grid grid(int area, const std::string& alias, const std::string& key = {}, std::vector<Col> cols = {}) {
    if (cols.empty()) cols = {{rt::Value(2), {}}, {rt::Value(3), {}}};
    Grid g;
    g.win = gui::Window::createDialog("Számla 000101 tételei, 000101", {0, 0}, {400, 300});
    g.ctl = gui::makeControl<gui::BrowseControl>(g.win->drawingArea(), {0, 40}, {400, 250});
    table::workAreas().select(area);
    std::vector<rt::Value> specs;
    for (const Col& c : cols) specs.push_back(c.spec);
    g.data = std::make_shared<browse::BrowseData>();
    g.data->Create(desc, rt::Value(area), rt::Value(), rt::Value::array(specs), rt::Value());
    (*g.data)[browse::BrowseData::oBrowse] = g.value();
    for (const Col& c : cols) {
      auto col = browse::newColumn(false);
      col->column()->heading = c.spec.isArray() ? c.spec.asArray()->items[0].stringOr("") : "F";
      const rt::Value spec = c.spec;
      const auto value = c.value;
      col->column()->dataBlock = rt::CodeBlock::fromFunction([area, spec, value](rt::Args) {
        return value ? value() : wa(area).fieldGet(static_cast<int>(spec.asNumber()));
      });
      col->adopt(g.ctl->browse().addColumn(*col->column()), g.ctl->browse());
    }
    rt::Value lo, hi;
    wa(area).setOrder(1);
    wa(area).goTop();
    if (!key.empty()) {
      wa(area).seek(rt::Value(key), false);
      hi = blk([area, key](rt::Args) { return rt::Value(wa(area).eof() || wa(area).fieldGet(1).asString() != key); });
      lo = blk([area](rt::Args) { return rt::Value(wa(area).bof()); });
    }
    browse::navBuild(*g.data, area, lo, hi);
    g.ctl->cargo = arr({rt::Value(area), rt::Value(1), rt::Value(alias)});
    g.ctl->browse().refreshAll();
    g.ctl->browse().stabilize();
    return g;
  }
  static std::vector<int> listed(const Grid& g) {
    std::vector<int> out;
    const rt::Value list = (*g.data)[browse::BrowseData::cWBFileNev];
    if (list.isArray())
      for (const rt::Value& v : list.asArray()->items) out.push_back(static_cast<int>(v.asInt()));
    return out;
  }

  int fej = 0, tet = 0;
  rt::Value desc;
};

}  // namespace vab::testing
