#include "ui/browse/headings.h"

#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/strings.h"
#include "ui/browse/browse_fixture.h"
#include "ui/browse/keyhelp.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;

namespace {

class HeadingsTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    browse::keyhelp_detail::reset();
  }
  void TearDown() override {
    browse::keyhelp_detail::reset();
    BrowseTest::TearDown();
  }
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t p = 0;
    for (size_t q; (q = text.find("\r\n", p)) != std::string::npos; p = q + 2) out.push_back(text.substr(p, q - p));
    out.push_back(text.substr(p));
    return out;
  }
};

TEST_F(HeadingsTest, HighlightMovesToTheCurrentOrdersHeading) {
  const int area = makeTable("T", 3, "KOD");
  gui::test::app();
  gui::Browse grid;
  for (const char* key : {"N", "KOD", ""}) {
    gui::BrowseColumn c;
    c.headingCargo = Value(key);
    grid.addColumn(c);
  }
  const long hi = browse::AKTINDEXCOLOR();
  EXPECT_EQ(hi, rt::callFunction("AKTINDEXCOLOR").asNumber());
  EXPECT_EQ(gui::colorFromNumber(hi), QColor(250, 250, 170));
  browse::setHeadingBG(*grid.getColumn(1), hi);
  browse::HEADINGCOLORVALT(grid);
  EXPECT_EQ(browse::headingBG(*grid.getColumn(1)), gui::rgbColor(255, 255, 255)) << "the old heading goes white";
  EXPECT_EQ(browse::headingBG(*grid.getColumn(2)), hi);
  EXPECT_EQ(browse::headingBG(*grid.getColumn(3)), gui::colour::Default);
  // Twice without a change of order: the highlight goes and nobody gets it.
  browse::HEADINGCOLORVALT(grid);
  for (int i = 1; i <= 3; ++i) EXPECT_NE(browse::headingBG(*grid.getColumn(i)), hi) << i;
  // Without a controlling order the highlighted heading is reset and none gets it.
  browse::setHeadingBG(*grid.getColumn(2), hi);
  wa(area).setOrder(0);
  browse::HEADINGCOLORVALT(grid);
  for (int i = 1; i <= 3; ++i) EXPECT_NE(browse::headingBG(*grid.getColumn(i)), hi) << i;
}

TEST_F(HeadingsTest, HeadingSearchesAndTooltip) {
  provide("FEJGEN", [](rt::Args a) { return a[2]; });
  struct Case {
    const char* heading;
    Value text;
    bool found;
  };
  const Case cases[] = {
      {"Cikk-;szám", Value("Cikkszám szerint"), true},
      {"Cikk;név", Value("Cikk név szerint"), true},
      {"Cikk-;szám", Value("Cikk-;szám;x"), true},  // a title with ";" compares unflattened
      {"Cikk;név", Value("Cikk név;x"), false},
      {"Név", arr({Value("Partner Név"), Value(2)}), true},
      {"név", Value("Név"), false},
      {"", Value("Név"), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(browse::R_FEJKERES(Value(), Value(c.heading), c.text), c.found) << c.heading << " in " << rt::debugString(c.text);

  EXPECT_EQ(browse::R_HUPPERVAG("HUpper(NEV)"), "NEV");
  EXPECT_EQ(browse::R_HUPPERVAG("Upper(NEV)"), "Upper(NEV)");
  EXPECT_EQ(browse::R_HUPPERVAG("STR(A)+HUPPER(B)"), "HUPPER(B");
  Value keys = arr({Value("KOD"), Value("HUpper(NEV)"), Value("CIKKSZAM+DTOS(D)")});
  EXPECT_TRUE(browse::R_INDEXKERES(keys, "nev"));
  EXPECT_TRUE(browse::R_INDEXKERES(keys, "CIKKSZAM"));
  EXPECT_FALSE(browse::R_INDEXKERES(keys, "KODOK"));
  EXPECT_FALSE(browse::R_INDEXKERES(arr({}), "KOD"));
  EXPECT_EQ(browse::HEADINGTOOLTIP(3), "- Right mousebutton activates\r\na column related menu");
}

TEST_F(HeadingsTest, KeyHelpLinesByCaller) {
  provide("VANDBFILE", [](rt::Args) { return Value(false); });
  const std::vector<std::string> picker = lines(browse::BRDATAHELP(true));
  EXPECT_EQ(picker.size(), 17u);
  EXPECT_EQ(picker.front(), "Használható funkciós billentyűk:");
  EXPECT_EQ(picker.back(), "- Shift+Ins : Vágólap tartalmának bemásolása szövegszerkesztőbe vagy excelbe");
  EXPECT_FALSE(browse::BRDATAHELP(true).ends_with("\n"));
  const std::vector<std::string> table = lines(browse::BRDATAHELP(false));
  EXPECT_EQ(table.size(), 18u);
  EXPECT_EQ(table[8], "- Ctrl+O : Összegzés képernyőre");

  // A sort work table of 3 fields (its own table is selected) gives both Ctrl+N lines; one of 2
  // fields, or the browse's own area, none.
  const std::string two = (dir_ / "TWO.DBF").string();
  table::createTable(two, {{"RECNO", 'N', 10, 0}, {"K1", 'C', 5, 0}}, table::Engine::DbfNtx);
  table::OpenSpec spec;
  spec.file = two;
  const int twoArea = table::workAreas().use(spec, 0);
  const int three = makeTable("SORT", 1);  // 4 fields
  const int own = makeTable("OWN", 1);
  EXPECT_EQ(lines(browse::BRDATAHELP(false, Value(three))).size(), 20u);
  EXPECT_EQ(lines(browse::BRDATAHELP(false, Value(three)))[8], "legalább két rendezési kulcs esetén");
  EXPECT_EQ(lines(browse::BRDATAHELP(false, Value(twoArea))).size(), 18u);
  EXPECT_EQ(lines(browse::BRDATAHELP(false, Value(own))).size(), 18u);
  EXPECT_EQ(lines(browse::BRDATAHELP(true, Value(three))).size(), 17u);

  // The column chooser's picker gets the move line.
  provide("VOLTFUNC", [](rt::Args a) { return Value(a[1].stringOr("") == "FIELDSEL"); });
  EXPECT_EQ(lines(browse::BRDATAHELP(true))[9], "- Ctrl+Le/Fel : Oszlop áthelyezés");
}

TEST_F(HeadingsTest, SavedListLinesAreDecidedOncePerRun) {
  bool exists = true;
  provide("VANDBFILE", [&](rt::Args a) { return Value(exists && a[1].stringOr("") == "KIMUTVEZ"); });
  provide("VANMENTFLDSEL", [](rt::Args a) { return Value(a[1].isArray()); });
  EXPECT_EQ(lines(browse::BRDATAHELP(false, Value(), arr({}))).size(), 20u);
  EXPECT_EQ(lines(browse::BRDATAHELP(false)).size(), 19u) << "Alt+F only: no saved layout for these columns";
  exists = false;
  EXPECT_EQ(lines(browse::BRDATAHELP(false)).size(), 19u) << "kept for the run";
  provide("R_NYELVM", [](rt::Args) { return Value(3); });
  EXPECT_EQ(lines(browse::BRDATAHELP(false))[0], "Useful function keys and -combinations:");
}

TEST_F(HeadingsTest, ItemLinesOfABrowsedHeaderGetTheStepKeys) {
  provide("VANDBFILE", [](rt::Args) { return Value(false); });
  gui::test::app();
  auto win = gui::Window::createDialog("t", {0, 0}, {100, 100});
  auto kbrowse = gui::makeControl<gui::Static>(win->drawingArea(), {0, 0}, {10, 10});
  kbrowse->cargo = arr({Value(1), Value(1), Value("SZLFEJ")});
  provide("GETKBROWS", [&](rt::Args) { return Value(rt::ObjectPtr(kbrowse)); });
  const int header = makeTable("SZLFEJ", 1);
  const int lines_ = makeTable("SZLTET", 1);
  (void)header;
  auto fromLines = [] {
    rt::ProcFrame lines("TETBROWSE");
    rt::ProcFrame generator("KODBROWGEN");
    return browse::BRDATAHELP(false);
  };
  EXPECT_EQ(lines(fromLines()).size(), 24u);
  EXPECT_EQ(lines(fromLines())[6], "- Shift+felfelé nyíl : Lépés előre");
  EXPECT_EQ(lines(browse::BRDATAHELP(false)).size(), 18u) << "not called from the item-line browse";
  kbrowse->cargo = arr({Value(1), Value(1), Value("PARTNER")});
  EXPECT_EQ(lines(fromLines()).size(), 18u);
  (void)lines_;
}

}  // namespace
