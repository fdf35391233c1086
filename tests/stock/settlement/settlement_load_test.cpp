// The settlement-price load: the cells of a workbook's four sheets as prices and dates, the
// backup, the revaluation of the stock counters over the article's lines from the new price's
// date with its 90-day margin, a busy record, a workbook that cannot be read, and the copy of the
// article's price.
#include <sys/wait.h>
#include <fstream>
#include <unistd.h>

#include <QDialog>
#include <QFileDialog>
#include <QPointer>

#include "other_workstation.h"
#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/types.h"
#include "stock/settlement/settlement_fixture.h"
#include "stock/settlement/settlement_load.h"

namespace vab::testing {
namespace {

class SettlementLoad : public SettlementTest {
 protected:
  void SetUp() override {
    SettlementTest::SetUp();
    rt::clock::setFixedLocal(2019, 3, 1, 12);
    seedMasters();
    seed("agtor", {{{"ASZAM", Value("00012")}, {"AELSZAR", Value::number(33)}}, {{"ASZAM", Value("12")}}});
    seed("raktar", {{{"RAKSZAM", Value(1)}, {"RASZAM", Value("A-100")}},
                    {{"RAKSZAM", Value(1)}, {"RASZAM", Value("00012")}},
                    {{"RAKSZAM", Value(2)}, {"RASZAM", Value("12")}, {"RELSZAR2", Value::number(8)}, {"RELSZAR3", Value::number(9)}},
                    {{"RAKSZAM", Value(1)}, {"RASZAM", Value("B-200")}, {"RELSZAR1", Value::number(50)}, {"RELSZDAT1", Value(day(2018, 1, 1))}},
                    {{"RAKSZAM", Value(1)}, {"RASZAM", Value("C-300")}}});
    book = (dir_ / "arak.xlsx").string();
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    SettlementTest::TearDown();
  }
  static std::vector<Cell> row(Cell a, Cell b, Cell d = {}, Cell e = {}, Cell f = {}, Cell g = {}) { return {a, b, {}, d, e, f, g}; }
  std::string book;
};

const std::vector<Cell> kHeader{std::string("Raktár"), std::string("Cikk"), std::string(""), std::string("Ár1")};

TEST_F(SettlementLoad, CellsOfFourSheetsBecomePricesAndDates) {
  writeWorkbook(book, {{kHeader, row(1.0, std::string("A-100"), 100.0, 20190131.0, 120.0, std::string("20190201")),
                        row(1.0, 12.0, std::string("12.5"), std::string("20190131")), row(std::string("2"), std::string("12"), 7.0, 20190115.0),
                        row({}, std::string("x")), row(1.0, std::string("C-300"), 99.0, 20190131.0)},
                       {kHeader, row(1.0, std::string("B-200"), {}, 20190131.0, 120.0, 20190131.0)},
                       {kHeader, row(9.0, std::string("A-100"), 5.0, 20190131.0)},
                       {}});
  stock::SettlementLoadCount count;
  ASSERT_TRUE(stock::loadSettlementPrices(book, &count));
  const std::vector<const char*> prices{"RELSZAR1", "RELSZDAT1", "RELSZAR2", "RELSZDAT2", "RELSZAR3", "RELSZDAT3"};
  auto a = stockFields(1, "A-100", prices);
  EXPECT_EQ(a[0].numberOr(0), 100);
  EXPECT_EQ(a[1].asDate(), day(2019, 1, 31));
  EXPECT_EQ(a[2].numberOr(0), 120);
  EXPECT_EQ(a[3].asDate(), day(2019, 2, 1));
  EXPECT_EQ(a[4].numberOr(0), 110) << "the mean";
  EXPECT_EQ(a[5].asDate(), day(2019, 1, 31)) << "the date of price 1";
  auto zero = stockFields(1, "00012", prices);
  EXPECT_EQ(zero[0].numberOr(0), 12.5) << "a number code is zero-filled; a text price is read";
  EXPECT_EQ(zero[1].asDate(), day(2019, 1, 31));
  auto text = stockFields(2, "12", prices);
  EXPECT_EQ(text[0].numberOr(0), 7) << "a text code is taken as it is";
  EXPECT_EQ(text[2].numberOr(0), 8) << "only price 1: prices 2 and 3 unchanged";
  EXPECT_EQ(text[4].numberOr(0), 9);
  auto b = stockFields(1, "B-200", prices);
  EXPECT_EQ(b[0].numberOr(0), 50) << "an empty price 1 leaves price 1";
  EXPECT_EQ(b[1].asDate(), day(2018, 1, 1));
  EXPECT_EQ(b[4].numberOr(0), 60);
  EXPECT_EQ(stockFields(1, "C-300", prices)[0].numberOr(-1), 0) << "below an empty warehouse cell nothing is read";
  EXPECT_EQ(count.loaded, 4);
  EXPECT_EQ(count.busy, 0);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "Elszámolóár aktualizálás kész: 4 készletadat frissítve.");
  EXPECT_TRUE(std::filesystem::exists(data_ / "RA190301.DBF"));
  // A second run the same day keeps the first backup and makes another.
  const auto size = std::filesystem::file_size(data_ / "RA190301.DBF");
  ASSERT_TRUE(stock::loadSettlementPrices(book));
  EXPECT_EQ(std::filesystem::file_size(data_ / "RA190301.DBF"), size);
  EXPECT_TRUE(std::filesystem::exists(data_ / "RA190301_2.DBF"));
}

TEST_F(SettlementLoad, RowsTwoToTenThousandOnly) {
  SheetRows rows{kHeader};
  for (int r = 2; r < 10000; ++r) rows.push_back(row(9.0, std::string("Z")));
  rows.push_back(row(1.0, std::string("A-100"), 5.0, 20190131.0));   // row 10000
  rows.push_back(row(1.0, std::string("C-300"), 99.0, 20190131.0));  // row 10001
  rows.push_back(row(1.0, std::string("C-300"), 98.0, 20190131.0));  // a longer sheet is read all the same
  writeWorkbook(book, {rows, {}, {}, {}});
  stock::SettlementLoadCount count;
  ASSERT_TRUE(stock::loadSettlementPrices(book, &count));
  EXPECT_EQ(count.loaded, 1);
  EXPECT_EQ(stockFields(1, "A-100", {"RELSZAR1"})[0].numberOr(-1), 5);
  EXPECT_EQ(stockFields(1, "C-300", {"RELSZAR1"})[0].numberOr(-1), 0);
}

TEST_F(SettlementLoad, RevaluationOverTheArticlesLinesFromTheNewDate) {
  const rt::Date from = day(2019, 1, 31);
  seed("szlafej", {{{"SZAMLSZAM", Value("SZ1")}, {"SZALLDAT", Value(from)}},
                   {{"SZAMLSZAM", Value("SZ2")}, {"SZALLDAT", Value(from - 90)}},
                   {{"SZAMLSZAM", Value("SZ3")}, {"SZALLDAT", Value(from - 91)}}});
  seed("szallfej", {{{"SZAMLSZAM", Value("SL1")}, {"SZALLDAT", Value(from)}, {"LKESZ", Value(7)}},
                    {{"SZAMLSZAM", Value("SL8")}, {"SZALLDAT", Value(from)}, {"LKESZ", Value(8)}}});
  seed("bszfej", {{{"BTELEPKOD", Value(1)}, {"BSZLSZAM", Value(5)}, {"BSZLDAT", Value(from + 3)}}});
  const auto line = [](const char* doc, const char* article, double qty, double p1, double p2, int wh) -> FieldValues {
    return {{"SZAMLSZM", Value(doc)}, {"CIKKSZAM", Value(article)}, {"ELMENNY", Value::number(qty)},
            {"ELSZAMAR", Value::number(p1)}, {"ELSZAMAR2", Value::number(p2)}, {"STRAKTAR", Value(wh)}};
  };
  // a late-entered line on the date behind a line 90 days back (still reached); B-200 the
  // same behind a line 91 days back (the walk ends there).
  seed("szlatet", {line("SZ1", "A-100", 5, 90, 100, 1), line("SZ2", "A-100", 1, 90, 100, 1), line("SZ1", "A-100", 2, 90, 100, 1),
                   line("SZ1", "A-100", 4, 90, 100, 2), line("SZ1", "A-100", 3, 100, 120, 1), line("SZ1", "B-200", 5, 90, 100, 1),
                   line("SZ3", "B-200", 1, 90, 100, 1), line("SZ1", "B-200", 2, 90, 100, 1)});
  seed("szalltet", {line("SL1", "A-100", 1, 90, 100, 1), line("SL8", "A-100", 7, 90, 100, 1)});
  seed("bsztet", {{{"BSZLSZM", Value(5)}, {"BCIKKSZAM", Value("A-100")}, {"BEMENNY", Value::number(10)}, {"BEELSZAR", Value::number(95)},
                   {"BEELSZAR2", Value::number(100)}}});
  seed("forg", {{{"FKIRAKTAR", Value(1)}, {"FBERAKTAR", Value(1)}, {"FDATUM", Value(from)}, {"FCIKK", Value("A-100")},
                 {"FMENNY", Value::number(1)}, {"FAR", Value::number(90)}, {"FAR2", Value::number(100)}}});
  const Value prices = Value::array({Value::number(100), Value::number(120)});
  const auto a = stock::SUTUARVALT(Value(from), Value(1), Value("A-100"), prices);
  // Decreases: invoices 5 and 2 (not the 90-day line, not warehouse 2, not the line already at the
  // new prices), the open delivery note 1, the movement 1: 9 × (10, 20). Increases: the supply
  // 10 × (5, 20) and the movement 1 × (10, 20).
  EXPECT_EQ(a, (std::array<double, 6>{60, 220, 0, 90, 180, 0}));
  const auto b = stock::SUTUARVALT(Value(from), Value(1), Value("B-200"), prices);
  EXPECT_EQ(b, (std::array<double, 6>{0, 0, 0, 20, 40, 0})) << "the line behind the 91-day one is not reached";

  // The load adds them to the counters; a second load with the lines unchanged adds them again,
  // while lines that already hold the prices add nothing.
  writeWorkbook(book, {{kHeader, row(1.0, std::string("A-100"), 100.0, 20190131.0, 120.0, 20190131.0)}, {}, {}, {}});
  ASSERT_TRUE(stock::loadSettlementPrices(book));
  const auto counters = stockFields(1, "A-100", {"RNOVEKE", "RNOVEKE2", "RCSOKKE", "RCSOKKE2", "RNOVEKE3", "RCSOKKE3"});
  EXPECT_EQ(counters[0].numberOr(0), 60);
  EXPECT_EQ(counters[1].numberOr(0), 220);
  EXPECT_EQ(counters[2].numberOr(0), 90);
  EXPECT_EQ(counters[3].numberOr(0), 180);
  EXPECT_EQ(counters[4].numberOr(-1), 0) << "price 3 is never revalued";
  EXPECT_EQ(counters[5].numberOr(-1), 0);
  // Only price 2 in the row: the price-1 counters stay.
  writeWorkbook(book, {{kHeader, row(1.0, std::string("A-100"), {}, 20190131.0, 130.0, 20190131.0)}, {}, {}, {}});
  ASSERT_TRUE(stock::loadSettlementPrices(book));
  const auto after = stockFields(1, "A-100", {"RNOVEKE", "RCSOKKE"});
  EXPECT_EQ(after[0].numberOr(0), 60);
  EXPECT_EQ(after[1].numberOr(0), 90);
}

TEST_F(SettlementLoad, ARecordHeldElsewhereIsSkippedAndCounted) {
  writeWorkbook(book, {{kHeader, row(1.0, std::string("A-100"), 100.0, 20190131.0), row(1.0, std::string("B-200"), 70.0, 20190131.0)}, {}, {}, {}});
  OtherWorkstation other(data_ / "RAKTAR.DBF", OtherWorkstation::Holds::Record, 1);
  ASSERT_TRUE(other.took());
  rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("N"); });  // the retry question: no
  stock::SettlementLoadCount count;
  const bool ran = stock::loadSettlementPrices(book, &count);
  other.release();
  EXPECT_TRUE(ran);
  EXPECT_EQ(count.loaded, 1);
  EXPECT_EQ(count.busy, 1);
  EXPECT_EQ(stockFields(1, "A-100", {"RELSZAR1"})[0].numberOr(-1), 0);
  EXPECT_EQ(stockFields(1, "B-200", {"RELSZAR1"})[0].numberOr(-1), 70);
  EXPECT_EQ(boxes.back(), "Elszámolóár aktualizálás kész: 1 készletadat frissítve, 1 foglalt sor kimaradt.");
}

TEST_F(SettlementLoad, AWorkbookThatCannotBeReadChangesNothing) {
  const struct {
    std::string content;  // "" for no file; "sheets:N" for a workbook of N sheets
    const char* says;
  } cases[] = {{"", " excel file nem található !"}, {"not a workbook", "A munkafüzet nem olvasható"}, {"sheets:3", "sheet 4"}};
  for (const auto& c : cases) {
    boxes.clear();
    std::filesystem::remove(book);
    if (c.content == "sheets:3") {
      writeWorkbook(book, {{kHeader, row(1.0, std::string("A-100"), 100.0, 20190131.0)}, {}, {}});
    } else if (!c.content.empty()) {
      std::ofstream(book) << c.content;
    }
    EXPECT_FALSE(stock::loadSettlementPrices(book)) << c.content;
    ASSERT_EQ(boxes.size(), 1u) << c.content;
    EXPECT_NE(boxes[0].find(c.says), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(book), std::string::npos) << "names the file: " << boxes[0];
  }
  EXPECT_EQ(stockFields(1, "A-100", {"RELSZAR1"})[0].numberOr(-1), 0);
  EXPECT_FALSE(std::filesystem::exists(data_ / "RA190301.DBF")) << "no backup either";
}

// A partner's workbook is checked whole first: a row that would write a price that is no price,
// or a code that is no code, refuses the workbook with its row named, before the backup.
TEST_F(SettlementLoad, AHostileRowRefusesTheWholeWorkbook) {
  const struct {
    const char* what;
    std::vector<Cell> bad;
  } cases[] = {
      {"negative price", row(1.0, std::string("C-300"), -5.0, 20190131.0)},
      {"negative second price", row(1.0, std::string("C-300"), 5.0, 20190131.0, -1.0)},
      {"nan", row(1.0, std::string("C-300"), std::string("nan"), 20190131.0)},
      {"inf", row(1.0, std::string("C-300"), std::string("inf"), 20190131.0)},
      {"1e999", row(1.0, std::string("C-300"), std::string("1e999"), 20190131.0)},
      {"wider than the field", row(1.0, std::string("C-300"), 1e12, 20190131.0)},
      {"negative warehouse", row(-1.0, std::string("C-300"), 5.0, 20190131.0)},
      {"control characters in the code", row(1.0, std::string("C\r\n300"), 5.0, 20190131.0)},
      {"a path in the code", row(1.0, std::string("../C-300"), 5.0, 20190131.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    writeWorkbook(book, {{kHeader, row(1.0, std::string("A-100"), 100.0, 20190131.0)}, {kHeader, c.bad}, {}, {}});
    EXPECT_FALSE(stock::loadSettlementPrices(book));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(book + ": 2. sor: 2. táblázat"), std::string::npos) << boxes[0];
    EXPECT_EQ(stockFields(1, "A-100", {"RELSZAR1"})[0].numberOr(-1), 0) << "nothing of the first sheet either";
    EXPECT_EQ(stockFields(1, "C-300", {"RELSZAR1"})[0].numberOr(-1), 0);
    EXPECT_FALSE(std::filesystem::exists(data_ / "RA190301.DBF")) << "no backup either";
  }
  // A blank text where a price may stand is no price, not a fault.
  writeWorkbook(book, {{kHeader, row(1.0, std::string("A-100"), std::string(" "), 20190131.0, 120.0, 20190131.0)}, {}, {}, {}});
  EXPECT_TRUE(stock::loadSettlementPrices(book)) << boxes.back();
  EXPECT_EQ(stockFields(1, "A-100", {"RELSZAR2"})[0].numberOr(-1), 120);
}

TEST_F(SettlementLoad, WorkbookDialogAsksAgainUntilTheClerkGivesUp) {
  const auto cwd = std::filesystem::current_path();
  answers = {"N", "I"};
  std::string picked = "unset";
  auto t = gui::test::startThread([&] { picked = stock::INPEXCFILE(); });
  QPointer<QWidget> previous;
  for (int i = 0; i < 2; ++i) {
    // The next dialog the thread shows (not the one just closed).
    ASSERT_TRUE(gui::test::pumpUntil([&] {
      QWidget* d = gui::activeStandardDialog();
      return d && d != previous.data();
    }, 60000)) << i;
    previous = gui::activeStandardDialog();
    auto* d = qobject_cast<QFileDialog*>(previous.data());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->nameFilters().join("|").toStdString(), "Excel (*.xls *.xlsx)");
    EXPECT_EQ(std::filesystem::path(d->directory().absolutePath().toStdString()), std::filesystem::path(data_));
    d->reject();
  }
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 60000));
  EXPECT_EQ(picked, "");
  EXPECT_EQ(boxes, std::vector<std::string>(2, "Nem adott meg állománynevet !|Kilép ?"));
  EXPECT_EQ(std::filesystem::current_path(), cwd) << "no directory switch";
}

TEST_F(SettlementLoad, ArticlePriceCopiedIntoEveryRecord) {
  // The table standing on a later record: the copy still covers every record.
  ASSERT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(1)));
  table::workAreas().currentArea()->goBottom();
  stock::SUTUUJAR0();
  EXPECT_EQ(stockFields(1, "00012", {"RELSZAR1"})[0].numberOr(-1), 33);
  EXPECT_EQ(stockFields(1, "B-200", {"RELSZAR1"})[0].numberOr(-1), 0) << "an article without a price gives 0";
}

}  // namespace
}  // namespace vab::testing
