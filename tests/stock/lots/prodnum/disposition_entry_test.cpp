// Dispositions of an incoming supply: the entry window over the user's lot copy, the question
// when the pieces do not make up the line, the lots one per piece (numbers drawn, a number a lot
// already has passed over), the checks of lines and the guard against deleting a supply sold from.
#include "stock/lots/dispositions/entry.h"

#include <filesystem>

#include "lots_fixture.h"
#include "util/byname.h"

namespace vab::testing {
namespace {

namespace lots_ns = stock::lots;

class DispositionEntryTest : public LotsTest {
 protected:
  void SetUp() override {
    LotsTest::SetUp();
    rt::publics::set("lFemir", Value(true));
    rt::registerFunction("BESZALLAZ", [this](rt::Args a) {
      drawnFor.push_back(a[1].numberOr(0));
      return Value::number(++counter);
    });
    rt::registerFunction("SAYGEN", [](rt::Args) { return Value(); });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      ++windows;
      title = a[3].asArray()->at(1).stringOr("");
      help = a[3].asArray()->at(2).stringOr("");
      opening = a[3].asArray()->size() >= 3 ? a[3].asArray()->at(3) : Value();
      browseColumns = a[4];
      edits = a[14];
      workDbf = util::varValue("aWorkDbf");
      privateLots = util::varValue("beszall");
      publicLots = rt::publics::get("beszall");
      table::WorkArea* w = table::workAreas().currentArea();
      rowsShown.clear();
      for (w->goTop(); !w->eof(); w->skip(1)) rowsShown.push_back({w->fieldGet(2), w->fieldGet(3), w->fieldGet(4)});
      if (!entering.empty()) {
        auto rows = entering.front();
        entering.erase(entering.begin());
        for (size_t i = 0; i < rows.size(); ++i) {
          const uint32_t rec = static_cast<uint32_t>(i + 1);
          if (rec > w->lastRec()) {
            w->append();
            w->commit();
          }
          for (int col = 2; col <= 6; ++col)
            if (!rows[i][static_cast<size_t>(col - 2)].isNil()) checks.push_back(type(a[14], col, rec, rows[i][static_cast<size_t>(col - 2)]));
        }
      }
      return Value::array({});
    });
    // The supply header form's values: site 2, delivery date.
    scope = std::make_unique<rt::PrivateScope>();
    scope->declare("aGet", Value::array({Value(2), Value(500), Value("SZ-1"), Value(rt::Date::fromYmd(2024, 5, 10))}));
  }
  void TearDown() override {
    scope.reset();
    LotsTest::TearDown();
  }
  // {pieces, disposition, quantity per piece, design, price}
  using Row = std::vector<Value>;
  static Row row(double pieces, const char* dispo, double each, const char* design, double price) {
    return {Value::number(pieces), Value(dispo), Value::number(each, 3), Value(design), Value::number(price, 2)};
  }
  bool enter(int item, double quantity, Value& area, const char* workName = "W12345A") {
    return lots_ns::DISPOFELV(Value(workName), Value(item), Value("ITV1"), Value::number(quantity, 3), area);
  }

  std::unique_ptr<rt::PrivateScope> scope;
  int windows = 0, counter = 0;
  std::vector<double> drawnFor;
  std::string title, help;
  Value opening, edits, workDbf, privateLots, publicLots;
  std::vector<std::vector<Value>> rowsShown;
  std::vector<std::vector<Row>> entering;
  std::vector<bool> checks;
};

TEST_F(DispositionEntryTest, ThreePiecesOfTwoAndAHalfBecomeThreeLotsWithConsecutiveNumbers) {
  seed("beszall", {lotRow(2, 1, "OTHER", 1, 0)});  // the number the second piece would draw
  entering = {{row(3, "D-1", 2.5, "DS", 990), row(0, "D-0", 1, "DZ", 10)}};
  Value area;
  ASSERT_TRUE(enter(4, 7.5, area));
  EXPECT_EQ(windows, 1);
  EXPECT_TRUE(boxes.empty());  // 7.5 made up: no question
  EXPECT_EQ(title, "Diszpozíció megadás ( 7.500 m )");
  EXPECT_TRUE(opening.isBlock());  // a first entry starts in the pieces column
  ASSERT_TRUE(area.isNumeric());
  const std::string copyAlias = table::workAreas().area(static_cast<int>(area.numberOr(0)))->alias();
  const auto copyFiles = lots_ns::workTableFiles(copyAlias);
  ASSERT_EQ(copyFiles.size(), 2u);  // the copy and its own index

  lots_ns::DISPBEFELD(area, Value(500));
  const auto made = lots();
  ASSERT_EQ(made.size(), 4u);
  std::vector<double> numbers;
  for (const auto& l : made) {
    if (l.article != "ITV1") continue;
    numbers.push_back(l.number);
    EXPECT_EQ(l.received, 2.5);
    EXPECT_EQ(l.used, 0);
    EXPECT_EQ(l.dispo, "D-1");
    EXPECT_EQ(l.design, "DS");
    EXPECT_EQ(l.price, 990);
    EXPECT_EQ(l.supply, 500);
    EXPECT_EQ(l.item, 4);
    EXPECT_EQ(l.warehouse, 2);
  }
  EXPECT_EQ(numbers, (std::vector<double>{1, 3, 4}));  // 2 was a lot already
  EXPECT_EQ(drawnFor, (std::vector<double>{2, 2, 2, 2}));
  for (const auto& f : copyFiles) EXPECT_FALSE(std::filesystem::exists(f)) << f;
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(DispositionEntryTest, PiecesThatDoNotMakeUpTheLineAskAndRefusingReturnsToTheWindow) {
  entering = {{row(3, "D-1", 2.5, "DS", 0)}, {}};
  answers = {"N", "I"};
  Value area;
  EXPECT_TRUE(enter(1, 8, area));
  EXPECT_EQ(windows, 2);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0],
            "A tételsorban megadott mennyiség|(8.00)|nem egyezik a|diszpozcióknál megadott mennyiség adatok összegével|(7.50)|Jóváhagyja ?");
  EXPECT_EQ(lots_ns::lastEntryTotal(), " Összes rögzített mennyiség:      7.500 ");
}

TEST_F(DispositionEntryTest, ASecondEntryForTheLineShowsItsRowsAndRewritesThemInPlace) {
  entering = {{row(2, "D-1", 1, "A", 5), row(1, "D-2", 2, "B", 6)}};
  Value area;
  ASSERT_TRUE(enter(3, 4, area));
  // Another line of the same supply and article keeps its own rows.
  entering = {{row(1, "D-9", 1, "Z", 1)}};
  ASSERT_TRUE(enter(5, 1, area));
  entering = {{row(4, "D-3", 1, "C", 7)}};
  answers = {"I"};  // 4 + 2 against the line's 4, accepted as typed
  ASSERT_TRUE(enter(3, 4, area));
  EXPECT_FALSE(opening.isBlock());
  ASSERT_EQ(rowsShown.size(), 2u);  // the line's earlier rows came back
  EXPECT_EQ(rowsShown[0][0].numberOr(0), 2);
  EXPECT_EQ(rt::rtrim(rowsShown[1][1].stringOr("")), "D-2");
  lots_ns::DISPBEFELD(area, Value(77));
  std::vector<std::string> got;
  for (const auto& l : lots()) got.push_back(std::to_string(static_cast<int>(l.item)) + l.dispo);
  // Item 3: four pieces of D-3 and the second row's one D-2 (only the first row was typed over).
  EXPECT_EQ(got, (std::vector<std::string>{"3D-3", "3D-3", "3D-3", "3D-3", "3D-2", "5D-9"}));
}

TEST_F(DispositionEntryTest, TheEntryWorksOnItsOwnCopyAndLeavesThePublicDescriptorAndNoEntryTable) {
  const Value before = rt::publics::get("beszall");
  entering = {{row(1, "D", 2, "X", 0)}};
  Value area;
  ASSERT_TRUE(enter(1, 2, area));
  EXPECT_EQ(publicLots.asArray(), before.asArray());
  EXPECT_NE(TableDesc(privateLots).file(), "BESZALL");
  EXPECT_TRUE(TableDesc(privateLots).file().starts_with("BESZALLA"));  // the work file's last character
  EXPECT_EQ(TableDesc(privateLots).index(1).key, "BSZCIKK+Str(BSZBSZTET,3)");
  EXPECT_NE(TableDesc(privateLots).index(1).name, TableDesc(before).index(1).name);
  EXPECT_TRUE(TableDesc(workDbf).file().starts_with("WD"));
  EXPECT_FALSE(util::varValue("beszall").asArray() != before.asArray());
  // Only the copy and its index are left; the shared index of the lot table is as it was.
  EXPECT_EQ(workFiles().size(), 2u);
  EXPECT_EQ(TableDesc(before).index(1).key, "BSZSORSZ");
  // Another supply entry gets a copy of its own; the same one finds its copy again.
  EXPECT_NE(lots_ns::lotCopyAlias("W12345A"), lots_ns::lotCopyAlias("W99999B"));
  Value again;
  entering = {{}};
  enter(2, 0, again);
  EXPECT_EQ(again.numberOr(0), area.numberOr(-1));
}

TEST_F(DispositionEntryTest, CellChecksOfTheEntryWindow) {
  entering = {{Row{Value(-1), Value(""), Value(-2), Value("X"), Value(-3)}}, {Row{Value(2), Value("D"), Value::number(1.5), Value(), Value(4)}}};
  answers = {"N"};
  Value area;
  EXPECT_TRUE(enter(1, 3, area));
  EXPECT_EQ(checks, (std::vector<bool>{false, false, false, true, false, true, true, true, true}));
  EXPECT_FALSE(edits.asArray()->at(1).logicalOr(true));  // the running number is not typed
}

TEST_F(DispositionEntryTest, WithoutDispositionsNothingIsEnteredCheckedOrGuarded) {
  rt::publics::set("lFemir", Value(false));
  Value area;
  EXPECT_FALSE(enter(1, 1, area));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Az adott áruhoz nem adhat meg diszpozíciót !"}));
  EXPECT_EQ(windows, 0);
  EXPECT_TRUE(lots_ns::DISZPOELL(Value("ITV1"), Value(), Value(), Value()));
  table::workAreas().closeAll();
  EXPECT_FALSE(lots_ns::DISZPOSZALL(Value(500)));
  EXPECT_EQ(table::workAreas().areaOf("BESZALL"), 0);
  // An article without a type, or one the table does not hold, takes none either.
  rt::publics::set("lFemir", Value(true));
  EXPECT_FALSE(lots_ns::DISPOKELL(Value("NOTYPE")));
  EXPECT_FALSE(lots_ns::DISPOKELL(Value("MISSING")));
  EXPECT_TRUE(lots_ns::DISPOKELL(Value("ITV1")));
}

TEST_F(DispositionEntryTest, LinesWithoutTheirDispositionsAreListed) {
  entering = {{row(1, "D", 1, "X", 0)}};
  Value area;
  ASSERT_TRUE(enter(1, 1, area));
  EXPECT_TRUE(lots_ns::DISZPOELL(Value("ITV1"), area, Value(), Value()));
  EXPECT_FALSE(lots_ns::DISZPOELL(Value("ITV1"), Value(), Value(), Value()));
  EXPECT_FALSE(lots_ns::DISZPOELL(Value("ITV1"), area, Value(true), Value(rt::padr("ITV1", 14) + "  9")));
  // A supply's lines: typed articles without rows in the copy, over 40 characters.
  seed("agtor", {{{"ASZAM", Value("TYPED-AAAAAA")}, {"ATIPUS", Value("T")}}, {{"ASZAM", Value("TYPED-BBBBBB")}, {"ATIPUS", Value("T")}},
                 {{"ASZAM", Value("TYPED-CCCCCC")}, {"ATIPUS", Value("T")}}, {{"ASZAM", Value("TYPED-DDDDDD")}, {"ATIPUS", Value("T")}}});
  const std::string path = (workDir_ / "BSZTETW.DBF").string();
  table::createTable(path, {{"BSZLSZM", 'N', 10, 0}, {"BTETSZ", 'N', 2, 0}, {"BCIKKSZAM", 'C', 14, 0}});
  table::OpenSpec spec;
  spec.file = path;
  spec.shared = false;
  const int linesArea = table::workAreas().use(spec);
  table::WorkArea* w = table::workAreas().area(linesArea);
  for (const char* a : {"ITV1", "TYPED-AAAAAA", "PLAIN", "TYPED-BBBBBB", "TYPED-CCCCCC", "TYPED-DDDDDD"}) {
    w->append();
    w->fieldPut(3, Value(a));
  }
  w->commit();
  w->goTo(2);
  Value missing = Value("old");
  EXPECT_FALSE(lots_ns::DISPOOK(area, missing, Value(), Value()));
  EXPECT_EQ(missing.stringOr(""), "TYPED-AAAAAA, TYPED-BBBBBB, TYPED-CCCCCC, TYPED-DDDDDD|");
  EXPECT_EQ(table::workAreas().current(), linesArea);
  EXPECT_EQ(w->recNo(), 2u);
  table::workAreas().close(linesArea);
}

TEST_F(DispositionEntryTest, ASupplySoldFromInAnyItemCannotBeDeleted) {
  seed("beszall", {lotRow(1, 1, "ITV1", 5, 0, "", "", 700, 1), lotRow(2, 1, "ITV1", 5, 2, "", "", 700, 3),
                   lotRow(3, 1, "ITV1", 5, 0, "", "", 701, 1), lotRow(4, 1, "ITV1", 5, 5, "", "", 7000, 1)});
  seed("beszall", {lotRow(5, 1, "ITV1", 5, 5, "", "", 701, 2)}, true);
  struct Case {
    double supply;
    bool sold;
  } cases[] = {{700, true},    // item 1 unsold, item 3 sold from
               {701, false},   // its sold lot is deleted
               {702, false},   // no lots at all
               {70, false}};   // another supply's numbers begin alike
  for (const auto& c : cases) {
    SCOPED_TRACE(c.supply);
    boxes.clear();
    EXPECT_EQ(lots_ns::DISZPOSZALL(Value::number(c.supply)), c.sold);
    EXPECT_EQ(boxes.size(), c.sold ? 1u : 0u);
  }
  boxes.clear();
  lots_ns::DISZPOSZALL(Value(700));
  EXPECT_EQ(boxes, (std::vector<std::string>{"A beszállítóból már történt értékesítés,|nem törölhető !"}));
}

TEST_F(DispositionEntryTest, WithoutLotNumbersTheDispositionsStayAndTheClerkIsTold) {
  entering = {{row(2, "D", 1, "X", 0)}};
  Value area;
  ASSERT_TRUE(enter(1, 2, area));
  rt::unregisterFunction("BESZALLAZ");
  lots_ns::DISPBEFELD(area, Value(9));
  EXPECT_TRUE(lots().empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nem érhető el"), std::string::npos);
  EXPECT_EQ(workFiles().size(), 2u);  // the copy is kept for another try
}

}  // namespace
}  // namespace vab::testing
