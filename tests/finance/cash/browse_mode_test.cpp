// The cash voucher window's view mode: stepping through the voucher browse it was opened from
// (last record by Ctrl+PgDn, the header table left there), nothing moved when it was opened from
// anything else, typing searching it, F1 inert while other hot keys run, Esc and the quit event ending the view.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/cash/voucher_window.h"
#include "master/master_fixture.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "print/lists/list_fields.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/columns.h"
#include "ui/browse/navigation.h"
#include "util/byname.h"

namespace vab::testing {
namespace {

using rt::Value;
using namespace vab::finance::cash;

class CashmoreView : public MasterTest {
 protected:
  void SetUp() override {
    gui::test::app();
    makeDataDir("cashmore");
    std::ofstream(data_ / "PENZUGY.TXT") << "1";
    openDataDir();
    for (const char* t : {"PTARFEJ", "PTARTET", "PENZTAR", "SZEMELY"})
      makeCatalogueTable(t, (data_ / (std::string(t) + ".DBF")).string());
    std::vector<Value> titles;
    for (int i = 1; i <= 18; ++i) titles.emplace_back(Value("Mező " + std::to_string(i)));
    if (!rt::findFunction("PTIND"))
      rt::registerFunction("PTIND", [](rt::Args a) { return Value(rt::str(a[1].numberOr(0), 12)); }, 1, 1, true);
    rt::publics::set("ptarfej", makeDescriptor({"PTARFEJ", "Pénztárbizonylatok"}, Value::array(titles), Value(),
                                               {{"PTF_SZ", "PTSZAM"}, {"PTF_KB", "PTKIBE"}}));
    rt::publics::set("ptartet", makeDescriptor({"PTARTET", "Tételek"}, Value::array(std::vector<Value>(7, Value("T"))), Value(),
                                               {{"PTT_S", "PTTSOR"}}));
    rt::publics::set("penztar", makeDescriptor({"PENZTAR", "Pénztárak"}, Value::array(std::vector<Value>(7, Value("P")))));
    rt::publics::set("szemely", makeDescriptor({"SZEMELY", "Személyek"}, Value::array(std::vector<Value>(3, Value("S")))));
    switches_detail::resetRowCount();
    switches_detail::resetCachedSwitches();
    list_fields_detail::resetMoves();
    P_ST_FELTOLT(Value(18), Value(7));
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("N");
    });
    const rt::Date day = rt::Date::fromYmd(2024, 4, 2);
    for (double n : {5.0, 6.0, 7.0}) {
      appendRecord("ptarfej", std::vector<std::pair<const char*, Value>>{
                                  {"PTSZAM", Value(n, 0)}, {"PTKIBE", Value(n == 6.0 ? "K" : "B")}, {"PTDATUM", Value(day)},
                                  {"PTOSSZEG", Value(100.0 * n, 2)}, {"PTPENZTKOD", Value(1)}, {"PTROGZDAT", Value(day)},
                                  {"PTTELJDAT", Value(day)}});
    }
  }
  void TearDown() override {
    gui::clearEvents();
    for (int k : {28, -5}) util::callIfExists("SETKEY_R", {Value(k), Value()});
    list_fields_detail::resetMoves();
    switches_detail::resetRowCount();
    switches_detail::resetCachedSwitches();
    grid.reset();
    if (browseWin) browseWin->destroy();
    browseWin.reset();
    closeDataDir();
  }

  // A browse of the voucher headers in its own window, its cargo naming `file`; it takes the focus.
  void browseOver(const std::string& file) {
    const Value desc = rt::publics::get("ptarfej");
    ASSERT_TRUE(DBSELECT(desc));
    const int area = table::workAreas().current();
    browseWin = gui::Window::createDialog("Pénztárbizonylatok", {0, 0}, {400, 300});
    grid = gui::makeControl<gui::BrowseControl>(browseWin->drawingArea(), {0, 40}, {400, 250});
    data = std::make_shared<browse::BrowseData>();
    data->Create(desc, Value(area), Value(), Value::array({Value(1)}), Value());
    (*data)[browse::BrowseData::oBrowse] = Value(rt::ObjectPtr(grid));
    auto col = browse::newColumn(false);
    col->column()->heading = "Szám";
    col->column()->dataBlock = rt::CodeBlock::fromFunction([area](rt::Args) { return table::workAreas().area(area)->fieldGet(1); });
    col->adopt(grid->browse().addColumn(*col->column()), grid->browse());
    table::workAreas().area(area)->setOrder(1);
    table::workAreas().area(area)->goTop();
    browse::navBuild(*data, area, Value(), Value());
    grid->cargo = Value::array({Value(area), Value(1), Value(file)});
    data->setMember("nOrdNr", Value(2));  // typing searches by kind
    browseWin->cargo = Value(rt::ObjectPtr(data));
    grid->browse().refreshAll();
    grid->browse().stabilize();
    browseWin->show();
    grid->setFocus();
  }
  // The keys the view will read, then Esc.
  static void keys(std::vector<int> codes) {
    for (int k : codes) gui::postAppEvent(gui::ev::Keyboard, Value(k));
    gui::postAppEvent(gui::ev::Keyboard, Value(27));
  }
  double headerNumber() {
    table::WorkArea* h = table::workAreas().area(table::workAreas().areaOf("PTARFEJ"));
    return h ? h->fieldGet(1).numberOr(-1) : -1;
  }

  std::vector<std::string> boxes;
  std::shared_ptr<gui::Window> browseWin;
  std::shared_ptr<gui::BrowseControl> grid;
  std::shared_ptr<browse::BrowseData> data;
};

TEST_F(CashmoreView, StepsThroughTheVoucherBrowseItWasOpenedFrom) {
  struct Case {
    const char* what;
    std::string cargoFile;  // the browse's table as its cargo names it ("" no browse at all)
    std::vector<int> keys;
    double after;           // the header record the caller is left on
  };
  const Case cases[] = {
      {"Ctrl+PgDn (GUI) to the last voucher", "PTARFEJ", {gui::key::ctrl(gui::key::PgDn)}, 7},
      {"Ctrl+PgDn (form key) to the last voucher", "PTARFEJ", {30}, 7},
      {"last, then one up", "PTARFEJ", {30, gui::key::Up}, 6},
      {"a browse of another table moves nothing", "PTARTET", {30, gui::key::Down}, 5},
      {"no browse: the keys do nothing", "", {30, 24}, 5},
      {"typing searches the browse", "PTARFEJ", {'K'}, 6},
      {"another key starts the search again", "PTARFEJ", {'K', gui::key::Down, 'B'}, 5},
      {"typing outside a voucher browse searches nothing", "PTARTET", {'K'}, 5},
  };
  for (const Case& c : cases) {
    if (!c.cargoFile.empty()) browseOver(c.cargoFile);
    table::workAreas().select(table::workAreas().areaOf("PTARFEJ"));
    table::workAreas().currentArea()->goTop();
    keys(c.keys);
    EXPECT_FALSE(PTAR_KARB(Value(5.0, 0), 4)) << c.what;
    EXPECT_DOUBLE_EQ(headerNumber(), c.after) << c.what;
    EXPECT_EQ(gui::pendingEvents(), 0u) << c.what << ": Esc ends the view";
    EXPECT_TRUE(boxes.empty()) << c.what << ": " << (boxes.empty() ? "" : boxes.front());
    list_fields_detail::resetMoves();
    grid.reset();
    if (browseWin) browseWin->destroy();
    browseWin.reset();
  }
}

TEST_F(CashmoreView, HotKeysRunButF1StaysInert) {
  browseOver("PTARFEJ");
  int f1 = 0, f6 = 0;
  util::callIfExists("SETKEY_R", {Value(28), Value(rt::CodeBlock::fromFunction([&](rt::Args) { return ++f1, Value(); }))});
  util::callIfExists("SETKEY_R", {Value(-5), Value(rt::CodeBlock::fromFunction([&](rt::Args) { return ++f6, Value(); }))});
  keys({28, -5});
  PTAR_KARB(Value(5.0, 0), 4);
  EXPECT_EQ(f1, 0);
  EXPECT_EQ(f6, 1);
}

TEST_F(CashmoreView, TheQuitEventEndsTheViewWhereTheBrowseStands) {
  browseOver("PTARFEJ");
  gui::postAppEvent(gui::ev::Keyboard, Value(gui::key::Down));
  gui::postAppEvent(gui::ev::Quit);
  gui::postAppEvent(gui::ev::Keyboard, Value(27));  // left for whoever reads next
  PTAR_KARB(Value(5.0, 0), 4);
  EXPECT_DOUBLE_EQ(headerNumber(), 6);
  EXPECT_EQ(gui::pendingEvents(), 1u);
}

}  // namespace
}  // namespace vab::testing
