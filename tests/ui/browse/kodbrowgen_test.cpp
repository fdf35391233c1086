#include "ui/browse/kodbrowgen.h"

#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "ui/browse/browse_fixture.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/columns.h"
#include "ui/browse/headings.h"
#include "ui/browse/menus.h"

using namespace vab;
using namespace vab::testing;
using browse::BrowseData;
using rt::Value;

namespace {

Value elemOf(const Value& a, size_t i) { return a.asArray()->items[i - 1]; }

class GeneratorTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    gui::test::app();
    browse::menus_detail::reset();
    provide("ABLAKNYIT", [this](rt::Args a) {
      win = gui::Window::createDialog(a[2].asArray()->items[0].stringOr(""), {0, 0}, {640, 400});
      winSpec = rt::debugString(a[1]);
      return Value(rt::ObjectPtr(win));
    });
    provide("FEJGEN", [](rt::Args a) {
      const Value& titles = a[1].asArray()->items[2];
      const int n = static_cast<int>(a[2].numberOr(0));
      return n >= 1 && n <= static_cast<int>(titles.asArray()->size()) ? titles.asArray()->items[static_cast<size_t>(n - 1)]
                                                                      : Value("");
    });
    provide("CADATGEN", [](rt::Args a) {
      Value v = table::workAreas().currentArea()->fieldGet(static_cast<int>(a[1].numberOr(0)));
      if (a.count() >= 2) a.ref(2) = Value(std::string(1, rt::typeLetter(v.type())));
      return Value(v.isString() ? v.asString() : rt::debugString(v));
    });
    provide("RMAXROW", [](rt::Args) { return Value(30); });
    provide("APPDESKTOPY", [](rt::Args) { return Value(800); });
  }
  // A descriptor of T with the short headings and `indexes` index entries.
  Value descriptor(std::vector<const char*> headings, int indexes) {
    std::vector<Value> h;
    for (const char* s : headings) h.emplace_back(s);
    std::vector<Value> d{arr({Value("T.DBF")}), arr({}), Value::array(std::move(h))};
    for (int i = 0; i < indexes; ++i) d.push_back(arr({Value("idx")}));
    return Value::array(std::move(d));
  }
  browse::BrowGenCall call(Value desc, Value* specs, Value* fit) {
    browse::BrowGenCall c;
    c.oBrowse = &oBrowse;
    c.aDataBase = std::move(desc);
    c.aWin = arr({Value(2), Value(5), Value(20), Value(70), Value()});
    c.title = Value("Cikkek");
    c.fldSpecs = specs;
    c.fit = fit;
    c.oWin = &oWin;
    c.oBrowseData = &oState;
    c.dbWork = Value(table::workAreas().current());
    return c;
  }
  gui::Browse& grid() { return std::dynamic_pointer_cast<gui::BrowseControl>(oBrowse.asObject())->browse(); }
  std::string winSpec;
  Value oBrowse, oWin, oState;
};

TEST_F(GeneratorTest, NilSpecsTakeTheFieldsThatHaveHeadingsAndTheWindowFitsTheRecords) {
  const std::string file = (dir_ / "T.DBF").string();
  std::vector<table::FieldDef> fields;
  for (int i = 1; i <= 12; ++i) fields.push_back({"F" + std::to_string(i), 'C', 4, 0});
  table::createTable(file, fields, table::Engine::DbfNtx);
  table::OpenSpec spec;
  spec.file = file;
  const int area = table::workAreas().use(spec, 0);
  for (int i = 0; i < 5; ++i) wa(area).append();
  wa(area).unlockAll();
  wa(area).goTop();
  Value specs, fit;
  auto c = call(descriptor({"A", "B", "C", "D", "E", "F", "G", "H", "I"}, 0), &specs, &fit);
  EXPECT_TRUE(browse::KODBROWGEN(c));
  EXPECT_EQ(rt::debugString(specs), "{1, 2, 3, 4, 5, 6, 7, 8, 9}");
  EXPECT_TRUE(fit.asLogical());
  EXPECT_EQ(grid().colCount(), 9);
  EXPECT_EQ(rt::debugString(elemOf(c.aWin, 1)) + "-" + rt::debugString(elemOf(c.aWin, 3)), "2-14");
  EXPECT_EQ(win->title(), "Cikkek");
  auto state = browse::asBrowseData(oState);
  ASSERT_TRUE(state);
  EXPECT_EQ((*state)[BrowseData::oBrowse].asObject(), oBrowse.asObject());
  EXPECT_EQ((*state)[BrowseData::aColumn].asArray()->size(), 9u);
  EXPECT_EQ(rt::debugString(std::dynamic_pointer_cast<gui::Control>(oBrowse.asObject())->cargo), "{" + std::to_string(area) + ", 0, \"T.DBF\"}");
}

TEST_F(GeneratorTest, AListsTitleKeepsItsCriteriaAndSortParts) {
  const std::string file = (dir_ / "T.DBF").string();
  table::createTable(file, {{"F1", 'C', 4, 0}}, table::Engine::DbfNtx);
  table::OpenSpec spec;
  spec.file = file;
  table::workAreas().use(spec, 0);
  const std::string sep = rt::chr(255);
  const std::string full = "Számlatételek" + sep + "Dátum : 2026.01.01 - 2026.01.31" + sep + "Vevő : 12" + sep +
                           "Rendezettség : Cikkszám";
  // The title alone and the pair of the title and its key-help line.
  for (const Value& title : {Value(full), arr({Value(full), Value("Esc:Kilép")})}) {
    Value specs, fit(false);
    auto c = call(descriptor({"A"}, 0), &specs, &fit);
    c.title = title;
    ASSERT_TRUE(browse::KODBROWGEN(c));
    EXPECT_EQ(win->title(), full);
  }
}

TEST_F(GeneratorTest, ColumnColourBlocksPaintTheRowsTheyMark) {
  // Record 2 answers the case's pair, every other record {1, 4}, which keeps the defaults; the
  // second column's block answers NIL throughout.
  const int area = makeTable("T", 3);
  const QColor black(0, 0, 0), white(255, 255, 255);
  struct Case {
    Value answer;
    QColor fg, bg;  // invalid: the default entry
  } cases[] = {
      {arr({Value(1), Value(2)}), gui::colorFromNumber(gui::colour::Neutral), gui::colorFromNumber(gui::colour::PaleGray)},
      {arr({Value(), Value(2)}), black, gui::colorFromNumber(gui::colour::PaleGray)},
      {arr({Value(3), Value(6)}), gui::colorFromNumber(gui::colour::Brown), gui::colorFromNumber(gui::colour::PaleGray)},
      {arr({Value(4), Value(8)}), gui::colorFromNumber(gui::colour::Green), gui::colorFromNumber(gui::colour::DarkGray)},
      {arr({Value(1), Value(4)}), {}, {}},
      {Value(), {}, {}},
  };
  for (const Case& k : cases) {
    const Value answer = k.answer;
    const Value marks = blk([answer](rt::Args) {
      return table::workAreas().currentArea()->fieldGet(1).asNumber() == 2 ? answer : arr({Value(1), Value(4)});
    });
    Value specs = arr({Value(1), Value(2)}), fit(false);
    auto c = call(descriptor({"Szám", "Kód"}, 0), &specs, &fit);
    c.colorBlocks = arr({marks, blk([](rt::Args) { return Value(); })});
    wa(area).goTop();
    ASSERT_TRUE(browse::KODBROWGEN(c));
    gui::Browse& g = grid();
    g.forceStable();
    const std::string what = rt::debugString(k.answer);
    ASSERT_EQ(g.cellColorIndex(3, 1), 1) << what;
    EXPECT_EQ(g.cellColorIndex(1, 1), 2) << "the cursor keeps its colours " << what;
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(g.cellColorIndex(row, 2), 1) << what;
    const gui::BrowseColor& painted = g.colors()[static_cast<size_t>(g.cellColorIndex(2, 1) - 1)];
    if (!k.fg.isValid()) {
      EXPECT_EQ(g.cellColorIndex(2, 1), 1) << what;
    } else {
      EXPECT_GT(g.cellColorIndex(2, 1), 1) << what;
      EXPECT_EQ(painted.fg, k.fg) << what;
      EXPECT_EQ(painted.bg, k.bg) << what;
    }
    EXPECT_EQ(g.colors()[0].fg, black);
    EXPECT_EQ(g.colors()[0].bg, white);
  }
}

TEST_F(GeneratorTest, FittingRows) {
  struct Case {
    double records, top, bottom;
  };
  for (const Case& k : {Case{5, 2, 14}, Case{100, 1.5, 29}, Case{1, 2, 12}}) {
    Value win = arr({Value(2), Value(5), Value(20), Value(70)});
    browse::fitRows(*win.asArray(), k.records, 30, true);
    EXPECT_DOUBLE_EQ(elemOf(win, 1).asNumber(), k.top) << k.records;
    EXPECT_DOUBLE_EQ(elemOf(win, 3).asNumber(), k.bottom) << k.records;
  }
}

TEST_F(GeneratorTest, WidthsColumnModeFootingsAndOrders) {
  EXPECT_EQ(browse::dataAreaWidth(10), 6);
  EXPECT_EQ(browse::dataAreaWidth(20), 12);
  EXPECT_EQ(browse::dataAreaWidth(40), 23);
  EXPECT_EQ(browse::dataAreaWidth(10, Value(1.5, 1)), 9);

  const int area = makeTable("T", 3, "KOD");
  rt::PrivateScope scope;
  scope.declare("BRCOLMOD", arr({Value(1.5, 1)}));
  scope.declare("aTetSumBlock", arr({arr({Value(2), blk([](rt::Args) { return Value(0); })})}));
  for (int lang : {1, 2, 3}) {
    provide("R_NYELVM", [lang](rt::Args) { return Value(lang); });
    Value specs = arr({Value(1), Value(2), Value(3)});
    Value fit(false);
    auto c = call(descriptor({"Szám", "Kód", "Log"}, 1), &specs, &fit);
    c.footing = Value(true);
    c.mezoEdit = arr({Value(), Value("{|| 7}"), Value()});
    wa(area).goTop();
    browse::KODBROWGEN(c);
    const char* total[] = {"Össz.", "Summe", "Total"};
    EXPECT_EQ(grid().getColumn(1)->footing, total[lang - 1]);
    EXPECT_EQ(grid().getColumn(2)->footing, "");
    auto col = [&](int i) { return browse::asColumn(browse::asBrowseData(oState)->operator[](BrowseData::aColumn).asArray()->items[static_cast<size_t>(i - 1)]); };
    EXPECT_EQ(col(1)->footingColour, -31);
    EXPECT_EQ(col(2)->footingColour, 2);
    if (lang == 1) {
      EXPECT_EQ(col(1)->dataAreaWidth, browse::dataAreaWidth(4, Value(1.5, 1))) << "BRCOLMOD acts on the first build";
      Value mod;
      EXPECT_TRUE(rt::findVar("BRCOLMOD", mod) && mod.isNil()) << "consumed";
    } else {
      EXPECT_EQ(col(1)->dataAreaWidth, browse::dataAreaWidth(4));
    }
    // KOD has the active order: its heading is highlighted and can be double-clicked.
    EXPECT_EQ(browse::headingBG(*grid().getColumn(2)), browse::AKTINDEXCOLOR());
    EXPECT_EQ(grid().getColumn(2)->headingCargo.stringOr(""), "KOD");
    EXPECT_NE(grid().getColumn(2)->headingTooltip.find("\r\n"), grid().getColumn(2)->headingTooltip.rfind("\r\n"));
    EXPECT_EQ(browse::headingBG(*grid().getColumn(1)), browse::headingBG(*grid().getColumn(3)));
    EXPECT_NE(browse::headingBG(*grid().getColumn(1)), browse::AKTINDEXCOLOR());
    // Cargo by the cell-edit settings: NIL gives false, a block text its block; a logical
    // field without a setting gets the logical entry check.
    EXPECT_FALSE(grid().getColumn(1)->cargo.logicalOr(true));
    EXPECT_EQ(rt::evalBlock(grid().getColumn(2)->cargo).asNumber(), 7);
    EXPECT_TRUE(grid().getColumn(3)->cargo.isBlock());
    EXPECT_EQ(col(3)->cDataType.asString(), "L");
  }
}

}  // namespace
