// A supplier order read in from a spreadsheet order form, in both workbook formats: which blocks
// and sizes become items, the remark, the questions and the item list, the order stored with its
// dates, site and number; sheets that cannot be read, too many items, no items; a kill before
// each write; a second station importing the same sheet; the file dialog given up.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QPointer>
#include <fstream>

#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"
#include "platform/office/xls_fixture.h"
#include "platform/office/xlsx_sheet.h"
#include "platform/rt/numbers.h"
#include "purchase/supplier_orders/sheet_import.h"
#include "sales/conversions/conversions_fixture.h"

namespace vab::testing {
namespace {

using office::SheetCell;
using rt::Value;
using Fields = std::vector<std::pair<std::string, Value>>;
namespace so = purchase::supplier_orders;

// One article block of the form: its heading row (from 1), base code, sizes and quantities.
struct Block {
  std::uint32_t row;
  SheetCell base;
  std::vector<std::pair<std::string, SheetCell>> sizes;
};

class SlistsSheetImport : public ConversionTest {
 protected:
  void SetUp() override {
    open("slsheet");
    seedTable("agtor", std::vector<Fields>{{{"ASZAM", Value("1234-56-S")}, {"ANEV", Value("Póló S")}},
                                           {{"ASZAM", Value("1234-56-L")}, {"ANEV", Value("Póló L")}},
                                           {{"ASZAM", Value("12345-6-M")}, {"ANEV", Value("Ing M")}}});
  }
  // A new data directory, the tables of the last one closed first.
  void fresh() {
    table::workAreas().closeAll();
    boxes.clear();
    opened.clear();
    SetUp();
  }
  // The form's cells: the area begins at column C, the sizes at W, Y, AA, ...; AG4 the remark.
  static std::map<std::pair<std::uint32_t, std::uint32_t>, SheetCell> cells(const std::vector<Block>& blocks, const std::string& remark) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, SheetCell> c;
    c[{0, 0}] = SheetCell::str("Szállítói rendelés");
    if (!remark.empty()) c[{3, 32}] = SheetCell::str(remark);
    for (const Block& b : blocks) {
      c[{b.row - 1, 2}] = SheetCell::str("Cikkszám");
      c[{b.row + 1, 2}] = b.base;
      for (size_t i = 0; i < b.sizes.size(); ++i) {
        const std::uint32_t col = 22 + 2 * static_cast<std::uint32_t>(i);
        if (!b.sizes[i].first.empty()) c[{b.row, col}] = SheetCell::str(b.sizes[i].first);
        c[{b.row + 1, col}] = b.sizes[i].second;
      }
    }
    c[{40, 43}] = SheetCell::str("túl a területen");  // beyond column AR: not read
    return c;
  }
  // Writes the form into the data directory; an ".xls" name gives the older format.
  std::string sheet(const std::vector<Block>& blocks, const std::string& remark, const std::string& name) {
    const auto c = cells(blocks, remark);
    const std::string path = (data_ / name).string();
    if (rt::lower(name).ends_with(".xls")) {
      EXPECT_TRUE(office::testing::makeXls(path, "[('Rendeles', " + office::testing::pyCells(c) + ")]"));
    } else {
      office::SheetData d;
      d.cells = c;
      d.name = "Rendeles";
      for (const auto& [pos, cell] : c) {
        d.rows = std::max(d.rows, pos.first + 1);
        d.columns = std::max(d.columns, pos.second + 1);
      }
      EXPECT_EQ(office::writeSheetWorkbook(path, d), "");
    }
    return path;
  }
  static SheetCell n(double v) { return SheetCell::num(v); }
  // The usual form: one good block, one of a base code worth 0, one without its "-", and a
  // heading in the first rows that is not looked at.
  std::vector<Block> usual() {
    return {{2, SheetCell::str("12345-6"), {{"M", n(9)}}},
            {7, SheetCell::str("1234-56"), {{"S", n(5)}, {"M", n(0)}, {"L", n(7)}, {"", n(4)}}},
            {12, SheetCell::str("AB12-3"), {{"S", n(3)}}},
            {17, n(123456), {{"S", n(3)}}},
            {22, SheetCell::str("123456"), {{"S", n(2)}}}};
  }

  // "item article quantity" of the stored items.
  std::vector<std::string> items() {
    std::vector<std::string> out;
    for (const auto& r : records("srendtet"))
      out.push_back(rt::fixedText(r[1].numberOr(0), 0) + " " + std::string(rt::rtrim(r[2].stringOr(""))) + " " + rt::fixedText(r[3].numberOr(0), 2));
    return out;
  }
  std::vector<std::vector<Value>> opened;
  NamedStandIn form_{"SRENDFKARB", [this](rt::Args a) {
                       opened.push_back({a[1], a[2], a[3]});
                       return Value(true);
                     }};
  struct Shown {
    std::string title;
    Value rows, heads;
  };
  std::vector<Shown> lists;
  NamedStandIn list_{"BVALASZT", [this](rt::Args a) {
                       lists.push_back({a[2].asArray()->at(1).stringOr(""), a[3], a[4]});
                       return Value(true);
                     }};
};

TEST_F(SlistsSheetImport, TheFormBecomesAnOrderInBothFormats) {
  if (!office::testing::haveXlwt(data_.string())) GTEST_SKIP() << "python3-xlwt is not installed";
  for (const char* name : {"rendeles.xlsx", "RENDELES.XLS"}) {
    fresh();
    sheet(usual(), "Sürgős, hétfőre", name);
    const Value number = so::importOrderSheet((data_ / name).string());
    // Every article is known: only the count is asked.
    EXPECT_EQ(boxes, (std::vector<std::string>{"2 termék megrendelése feldolgozható ?"})) << name;
    const auto heads = records("srendfej");
    ASSERT_EQ(heads.size(), 1u) << name;
    EXPECT_EQ(heads[0][0].numberOr(0), 1);
    EXPECT_EQ(heads[0][1].numberOr(-1), number.numberOr(-2));
    EXPECT_EQ(heads[0][2].asDate(), rt::Date::fromYmd(2025, 3, 10));
    EXPECT_EQ(heads[0][6].asDate(), rt::Date::fromYmd(2025, 3, 20));
    EXPECT_EQ(std::string(rt::alltrim(heads[0][10].stringOr(""))), "Sürgős, hétfőre");
    EXPECT_TRUE(rt::isEmpty(heads[0][5])) << "the supplier is entered in the form";
    // A size counts by its label; nothing is ordered of a size whose quantity is 0.
    EXPECT_EQ(items(), (std::vector<std::string>{"1 1234-56-S 5.00", "2 1234-56-L 7.00"})) << name;
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0][0].numberOr(0), number.numberOr(-1));
    EXPECT_EQ(opened[0][1].numberOr(0), 2);
    EXPECT_FALSE(opened[0][2].logicalOr(true));
  }
}

TEST_F(SlistsSheetImport, TheReadFormTakesOnlyQualifyingBlocks) {
  office::SheetData d;
  d.cells = cells(usual(), "x");
  d.rows = 41;
  std::string remark;
  std::vector<so::SheetItem> got;
  so::readOrderForm(d, remark, got);
  EXPECT_EQ(remark, "x");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].code, "1234-56-S");
  EXPECT_EQ(got[1].code, "1234-56-L");
  // A block whose third row lies past the last row read is skipped.
  d.rows = 8;
  so::readOrderForm(d, remark, got);
  EXPECT_TRUE(got.empty());
}

TEST_F(SlistsSheetImport, MegnezShowsTheListAndAsksAgain) {
  sheet(usual(), "", "rendeles.xlsx");
  answers = {"M", "N"};
  EXPECT_TRUE(so::importOrderSheet((data_ / "rendeles.xlsx").string()).isNil());
  EXPECT_EQ(boxes, (std::vector<std::string>(2, "2 termék megrendelése feldolgozható ?")));
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].title, "Megrendelt termékek");
  ASSERT_EQ(lists[0].heads.asArray()->size(), 4u);
  EXPECT_TRUE(lists[0].heads.asArray()->at(1).stringOr("").starts_with("Termékkód"));
  EXPECT_EQ(lists[0].heads.asArray()->at(3).stringOr(""), "Létezik");
  const auto& row = *lists[0].rows.asArray()->at(2).asArray();
  EXPECT_EQ(row.at(1).stringOr(""), rt::padr("1234-56-L", 14));
  EXPECT_EQ(row.at(2).numberOr(0), 7);
  EXPECT_EQ(row.at(3).stringOr(""), "Van");
  EXPECT_EQ(std::string(rt::rtrim(row.at(4).stringOr(""))), "Póló L");
  EXPECT_TRUE(records("srendfej").empty()) << "Nem: nothing written";
}

TEST_F(SlistsSheetImport, UnknownArticlesOnlyAfterFeldolgozza) {
  std::vector<Block> blocks{{7, SheetCell::str("1234-56"), {{"S", n(5)}, {"XL", n(2)}}}};
  struct Case {
    std::vector<std::string> answers;
    size_t lists;
    std::vector<std::string> stored;
  };
  const std::vector<Case> cases{{{"K"}, 0, {}}, {{"M", "F", "N"}, 1, {}}, {{"F", "I"}, 0, {"1 1234-56-S 5.00", "2 1234-56-XL 2.00"}}};
  for (const Case& c : cases) {
    fresh();
    lists.clear();
    sheet(blocks, "", "rendeles.xlsx");
    answers.assign(c.answers.begin(), c.answers.end());
    so::importOrderSheet((data_ / "rendeles.xlsx").string());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "A törzsben nem szereplő cikkszám található !");
    EXPECT_EQ(lists.size(), c.lists);
    if (!lists.empty()) {
      EXPECT_EQ(lists[0].rows.asArray()->at(2).asArray()->at(3).stringOr(""), "Nincs");
    }
    EXPECT_EQ(items(), c.stored);
    EXPECT_EQ(records("srendfej").size(), c.stored.empty() ? 0u : 1u);
  }
}

TEST_F(SlistsSheetImport, SheetsThatGiveNoOrderWriteNothing) {
  std::vector<Block> many;
  for (std::uint32_t b = 0; b < 10; ++b) {
    Block k{7 + 5 * b, SheetCell::str("1234-5" + std::to_string(b)), {}};
    for (int s = 0; s < 10; ++s) k.sizes.push_back({"S" + std::to_string(s), n(1)});
    many.push_back(k);
  }
  sheet(many, "", "sok.xlsx");  // 100 items: one more than two digits count
  sheet({{7, SheetCell::str("AB12-3"), {{"S", n(3)}}}}, "", "ures.xlsx");
  std::ofstream(data_ / "rossz.xlsx") << "nem munkafüzet";
  std::ofstream(data_ / "rossz2.xls") << "nem munkafüzet";
  std::ofstream(data_ / "rendeles.csv") << "Cikkszám;S\n";
  const struct {
    const char* file;
    const char* told;
  } cases[] = {{"sok.xlsx", "(99)"}, {"ures.xlsx", "nincs megrendelhető tétel"}, {"rossz.xlsx", "nem olvasható"},
               {"rossz2.xls", "nem olvasható"}, {"hianyzik.xlsx", "nem olvasható"}, {"rendeles.csv", "nem Excel táblázat"}};
  for (const auto& c : cases) {
    boxes.clear();
    EXPECT_TRUE(so::importOrderSheet((data_ / c.file).string()).isNil()) << c.file;
    ASSERT_EQ(boxes.size(), 1u) << c.file;
    EXPECT_NE(boxes[0].find(c.file), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(c.told), std::string::npos) << boxes[0];
  }
  EXPECT_TRUE(records("srendfej").empty());
  EXPECT_TRUE(records("srendtet").empty());
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
}

TEST_F(SlistsSheetImport, TheNumberComesFromTheDeadlinesYear) {
  sheet(usual(), "", "rendeles.xlsx");
  const Value march = so::importOrderSheet((data_ / "rendeles.xlsx").string());
  rt::clock::setFixedLocal(2025, 12, 25, 10);  // deadline 2026-01-04
  const Value december = so::importOrderSheet((data_ / "rendeles.xlsx").string());
  rt::clock::setFixedLocal(2025, 12, 20, 10);  // deadline 2025-12-30
  const Value sameYear = so::importOrderSheet((data_ / "rendeles.xlsx").string());
  const auto heads = records("srendfej");
  ASSERT_EQ(heads.size(), 3u);
  EXPECT_EQ(heads[1][6].asDate(), rt::Date::fromYmd(2026, 1, 4));
  EXPECT_EQ(sameYear.numberOr(0), march.numberOr(0) + 1) << "the 2025 counter goes on";
  EXPECT_NE(december.numberOr(0), march.numberOr(0) + 1) << "the 2026 counter is another";
}

TEST_F(SlistsSheetImport, AKillBeforeAnyWriteLeavesTheOrderWholeOrAbsent) {
  for (const auto& [step, k] : std::vector<std::pair<std::string, int>>{{"line", 1}, {"line", 2}, {"header", 0}}) {
    fresh();
    sheet(usual(), "", "rendeles.xlsx");
    EXPECT_EQ(station([&] { so::importOrderSheet((data_ / "rendeles.xlsx").string()); }, step, k), 3) << step << k;
    EXPECT_TRUE(records("srendfej").empty()) << step << k;
    answers = {"N"};
    so::importOrderSheet((data_ / "rendeles.xlsx").string());  // finishes the stopped one first
    EXPECT_EQ(records("srendfej").size(), 1u) << step << k;
    EXPECT_EQ(items(), (std::vector<std::string>{"1 1234-56-S 5.00", "2 1234-56-L 7.00"})) << step << k;
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
  }
}

TEST_F(SlistsSheetImport, AQuantityItsFieldCannotHoldRefusesTheOrderWholeAndNamesIt) {
  const struct {
    double quantity;
    const char* named;
  } cases[] = {{1e9, "A(z) 2. tétel STMENNY mezőjébe nem írható: 1000000000"}, {2.125, "A(z) 2. tétel STMENNY mezőjébe nem írható: 2.125"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quantity);
    fresh();
    sheet({{7, SheetCell::str("1234-56"), {{"S", n(5)}, {"L", n(c.quantity)}}}}, "", "rendeles.xlsx");
    EXPECT_TRUE(so::importOrderSheet((data_ / "rendeles.xlsx").string()).isNil());
    EXPECT_TRUE(records("srendfej").empty());
    EXPECT_TRUE(items().empty()) << "no item of the refused order";
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find(c.named), std::string::npos) << boxes.back();
    EXPECT_NE(boxes.back().find("A rendelés nem íródott ki !"), std::string::npos) << boxes.back();
  }
}

TEST_F(SlistsSheetImport, ASecondStationImportingTheSameSheetIsAskedAboutTheFirstsOrder) {
  sheet(usual(), "Sürgős", "rendeles.xlsx");
  EXPECT_EQ(station([&] { so::importOrderSheet((data_ / "rendeles.xlsx").string()); }), 0);
  const auto heads = records("srendfej");
  ASSERT_EQ(heads.size(), 1u);
  answers = {"N"};
  so::importOrderSheet((data_ / "rendeles.xlsx").string());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Ugyanezzel a dátummal, megjegyzéssel és tételekkel már van rendelés: " + rt::fixedText(heads[0][1].numberOr(0), 0) +
                          " !|2 termék megrendelése feldolgozható ?");
  EXPECT_EQ(records("srendfej").size(), 1u);
}

TEST_F(SlistsSheetImport, TheDialogGivenUpSaysSo) {
  auto t = gui::test::startThread([] { so::BSROLV(); });
  ASSERT_TRUE(gui::test::pumpUntil([] { return gui::activeStandardDialog() != nullptr; }, 60000));
  auto* d = qobject_cast<QFileDialog*>(gui::activeStandardDialog());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle().toStdString(), "Megnyitás");
  EXPECT_NE(d->nameFilters().join("|").toStdString().find("Szállítói rendelés (*.XLS)"), std::string::npos);
  d->reject();
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 60000));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Nem választott ki állományt !"}));
  EXPECT_TRUE(records("srendfej").empty());
}

}  // namespace
}  // namespace vab::testing
