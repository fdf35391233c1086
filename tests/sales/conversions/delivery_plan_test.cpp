// The delivery plan of a day: the workbook as another program reads it, the print of the same
// rows as a PDF, the day asked and left, a day without notes, a save that fails, and the
// collection by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/office/sheet_dump.h"
#include "platform/office/xlsx_sheet.h"
#include "platform/print/print_test_util.h"
#include "sales/conversions/conversions_fixture.h"
#include "sales/conversions/delivery_plan.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace fs = std::filesystem;

Value no(const char* n) { return Value(rt::padr(n, 10)); }
Value art(const char* a) { return Value(rt::padr(a, 14)); }

constexpr const char* kFile = "Szall20250311.xlsx";
constexpr const char* kSaved = "Szall20250311.xlsx mentése sikeresen megtörtént.";

class DeliveryPlanTest : public ConversionTest {
 protected:
  void SetUp() override {
    open("plan");
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(1)}, {"PNEV", Value("Teszt Kft.")}},
                                          {{"PSZAM", Value(2)}, {"PNEV", Value("Másik Kft.")}}});
    // A3 and A5 get no column: a name beginning with "_", and a deleted article.
    seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("A4")}, {"ANEV", Value("Szilva")}},
                                        {{"ASZAM", Value("A2")}, {"ANEV", Value("Körte")}},
                                        {{"ASZAM", Value("A1")}, {"ANEV", Value("Alma")}},
                                        {{"ASZAM", Value("A3")}, {"ANEV", Value("_Göngyöleg")}}});
    seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("A5")}, {"ANEV", Value("Törölt")}}}, true);
    // The day's notes out of number order; SZ4 is of another day, SZ5 deleted.
    note("SZ3", 1, day);
    note("SZ1", 1, day);
    note("SZ4", 2, day + 1);
    note("SZ2", 2, day);
    seedTable("szallfej", std::vector<Row>{{{"SZAMLSZAM", no("SZ5")}, {"VEVOKOD", Value(2)}, {"SZALLDAT", Value(day)}}}, true);
    line("SZ1", 1, "A1", 2);
    line("SZ1", 2, "A3", 7);
    line("SZ1", 3, "A1", 3);
    line("SZ1", 4, "A5", 9);
    line("SZ2", 1, "A2", 1.5);
    line("SZ3", 1, "A1", 1);
    line("SZ4", 1, "A1", 100);
    line("SZ5", 1, "A1", 50);
  }
  void note(const char* n, int customer, rt::Date date) {
    seedTable("szallfej", std::vector<Row>{{{"SZAMLSZAM", no(n)}, {"VEVOKOD", Value(customer)}, {"SZALLDAT", Value(date)}}});
  }
  void line(const char* n, int tetsz, const char* article, double qty) {
    seedTable("szalltet", std::vector<Row>{{{"SZAMLSZM", no(n)}, {"TETSZ", Value(tetsz)}, {"CIKKSZAM", Value(article)},
                                            {"ELMENNY", Value(qty, 2)}}});
  }
  fs::path plan() const { return data_ / kFile; }
  fs::path pdf() const { return data_ / "Szall20250311.pdf"; }
  bool anyPlanFile() const {
    for (const auto& e : fs::directory_iterator(data_))
      if (e.path().filename().string().rfind("Szall", 0) == 0) return true;
    return false;
  }

  const rt::Date day = ymd(2025, 3, 11);  // the day after the fixture's today
  Value chosen = Value(day);              // what the date dialog gives; NIL: Esc
  std::vector<Value> dateArgs;
  NamedStandIn date_{"DATBEKER", [this](rt::Args a) {
                       dateArgs = {a[1], a[2], a[3]};
                       return chosen;
                     }};
  std::vector<std::pair<std::string, Value>> printed;
  NamedStandIn pdf_{"NYOMTATPDF", [this](rt::Args a) {
                      printed.emplace_back(a[1].stringOr(""), a[2]);
                      return Value(true);
                    }};
};

TEST_F(DeliveryPlanTest, PlanOfTheDayAsAnotherProgramReadsIt) {
  answers = {"N"};
  sales::SZALLOTABL();
  ASSERT_EQ(dateArgs.size(), 3u);
  EXPECT_EQ(dateArgs[0].asDate(), day);  // tomorrow proposed
  EXPECT_EQ(dateArgs[1].stringOr(""), "Szállítás dátuma");
  EXPECT_FALSE(dateArgs[2].logicalOr(true));
  EXPECT_EQ(boxes, (std::vector<std::string>{std::string(kSaved) + "|Kinyomtatja ?", kSaved}));
  const auto dump = office::testing::sheetDump(plan().string(), dir_.string());
  ASSERT_GT(dump.size(), 4u);
  // Rows in note-number order, two of one customer; two lines of A1 on SZ1 in one cell; A4's
  // column empty above a sum of 0; no 7, 9, 50 or 100 anywhere.
  const std::vector<std::string> cells(dump.begin(), dump.end() - 4);
  EXPECT_EQ(cells, (std::vector<std::string>{"scale 80", "A1 '2025.03.11 szállítási terv' bold", "B2 'A1 Alma' bold rot90",
                                             "C2 'A2 Körte' bold rot90", "D2 'A4 Szilva' bold rot90", "A3 'Teszt Kft.'", "B3 5",
                                             "A4 'Másik Kft.'", "C4 1.5", "A5 'Teszt Kft.'", "B5 1", "B6 '=SUM(B3:B5)' bold",
                                             "C6 '=SUM(C3:C5)' bold", "D6 '=SUM(D3:D5)' bold", "framed A2:D6"}));
  EXPECT_GE(office::testing::dumpedWidth(dump, "A"), 10);
  for (const char* c : {"B", "C", "D"}) {
    EXPECT_GT(office::testing::dumpedWidth(dump, c), 0) << c;
    EXPECT_LT(office::testing::dumpedWidth(dump, c), office::testing::dumpedWidth(dump, "A")) << c;
  }
  // The totals as the sheet shows them before it recalculates.
  office::SheetData back;
  ASSERT_EQ(office::readFirstSheet(plan().string(), back), "");
  EXPECT_DOUBLE_EQ(back.at(5, 1).number, 6);
  EXPECT_DOUBLE_EQ(back.at(5, 2).number, 1.5);
  EXPECT_DOUBLE_EQ(back.at(5, 3).number, 0);
  // Declined: nothing printed.
  EXPECT_TRUE(printed.empty());
  EXPECT_FALSE(fs::exists(pdf()));
}

TEST_F(DeliveryPlanTest, PrintingHandsTheSameRowsOverAsAPdf) {
  answers = {"I"};
  sales::SZALLOTABL();
  EXPECT_EQ(boxes, (std::vector<std::string>{std::string(kSaved) + "|Kinyomtatja ?"}));
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(fs::path(printed[0].first), pdf());
  EXPECT_TRUE(printed[0].second.logicalOr(false));  // printed without another question
  ASSERT_TRUE(fs::exists(pdf()));
  const QString text = print::test::pdfText(pdf().string());
  for (const char* s : {"2025.03.11 szállítási terv", "Teszt Kft.", "Másik Kft.", "1.5"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
  EXPECT_EQ(text.count(QStringLiteral("Teszt Kft.")), 2);
  std::vector<std::string> words;
  for (const auto& w : print::test::pdfWords(pdf().string())) words.push_back(w.text.toStdString());
  for (const char* s : {"Alma", "Körte", "Szilva"})
    EXPECT_NE(std::find(words.begin(), words.end(), s), words.end()) << s;
  for (const char* s : {"_Göngyöleg", "Törölt", "7", "9", "50", "100"})
    EXPECT_EQ(std::find(words.begin(), words.end(), s), words.end()) << s;
}

TEST_F(DeliveryPlanTest, WithoutThePdfRoutineThePrintSaysSo) {
  rt::unregisterFunction("NYOMTATPDF");
  answers = {"I"};
  sales::SZALLOTABL();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].find("nem érhető el ebben a változatban."), std::string::npos) << boxes[1];
}

TEST_F(DeliveryPlanTest, EscOrADayWithoutNotesWritesNothing) {
  struct Case {
    Value date;
    std::vector<std::string> boxes;
  } cases[] = {{Value(), {}}, {Value(ymd(2025, 3, 20)), {"Nincs a kérésnek megfelelő adat"}}};
  for (const auto& c : cases) {
    boxes.clear();
    chosen = c.date;
    sales::SZALLOTABL();
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_FALSE(anyPlanFile());
    EXPECT_TRUE(printed.empty());
  }
}

// A folder in the file's place: the message names the file, nothing is asked or printed, and no
// part-written file is left beside it.
TEST_F(DeliveryPlanTest, AFailedSaveNamesTheFile) {
  fs::create_directory(plan());
  std::ofstream(plan() / "keep.txt") << "x";
  sales::SZALLOTABL();
  EXPECT_EQ(boxes, (std::vector<std::string>{"Szall20250311.xlsx mentése nem sikerült !"}));
  EXPECT_TRUE(printed.empty());
  EXPECT_FALSE(fs::exists(pdf()));
  EXPECT_TRUE(fs::exists(plan() / "keep.txt"));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(data_))
    if (e.path().filename().string().find("Szall") != std::string::npos) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{kFile});
}

// A plan there already is replaced whole, and so is its PDF.
TEST_F(DeliveryPlanTest, APlanThereIsReplaced) {
  std::ofstream(plan()) << "old";
  std::ofstream(pdf()) << "old";
  answers = {"I"};
  sales::SZALLOTABL();
  office::SheetData back;
  ASSERT_EQ(office::readFirstSheet(plan().string(), back), "");
  EXPECT_EQ(back.at(2, 0).text, "Teszt Kft.");
  EXPECT_EQ(print::test::readFile(pdf().string()).rfind("%PDF", 0), 0u);
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(data_)) files += e.path().filename().string().find("Szall") != std::string::npos;
  EXPECT_EQ(files, 2u);
}

// One station writes the plan of a day again and again while another reads it: the reader always
// finds a whole workbook, the writer is always told it was saved, and nothing is left beside.
TEST_F(DeliveryPlanTest, AReaderMeanwhileAlwaysFindsAWholeWorkbook) {
  answers = {"N"};
  sales::SZALLOTABL();
  ASSERT_TRUE(fs::exists(plan()));
  table::workAreas().closeAll();
  const pid_t pid = ::fork();
  if (pid == 0) {
    bool ok = true;
    for (int i = 0; i < 15; ++i) {
      boxes.clear();
      answers = {"N"};
      sales::SZALLOTABL();
      ok = ok && boxes == std::vector<std::string>{std::string(kSaved) + "|Kinyomtatja ?", kSaved};
    }
    ::_exit(ok ? 0 : 1);
  }
  int reads = 0, broken = 0, status = 0;
  std::string fault;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    office::SheetData back;
    const std::string err = office::readFirstSheet(plan().string(), back);
    ++reads;
    if (!err.empty() || back.at(4, 0).text != "Teszt Kft.") {
      ++broken;
      fault = err;
    }
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GT(reads, 0);
  EXPECT_EQ(broken, 0) << fault;
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(data_)) files += e.path().filename().string().find("Szall") != std::string::npos;
  EXPECT_EQ(files, 1u);
}

// As many articles as the format has columns after the names fit, the last in "XFD"; one more
// is refused with the count and nothing is written.
TEST_F(DeliveryPlanTest, ArticlesUpToTheSheetsLastColumn) {
  std::vector<Row> more;
  for (int k = 0; k < 16380; ++k) more.push_back({{"ASZAM", Value("B" + std::to_string(10000 + k))}, {"ANEV", Value("Áru")}});
  seedTable("agtor", more);
  answers = {"N"};
  sales::SZALLOTABL();
  EXPECT_EQ(boxes, (std::vector<std::string>{std::string(kSaved) + "|Kinyomtatja ?", kSaved}));
  office::SheetData back;
  ASSERT_EQ(office::readFirstSheet(plan().string(), back), "");
  EXPECT_EQ(back.columns, office::kMaxSheetColumns);
  EXPECT_EQ(back.at(1, office::kMaxSheetColumns - 1).text, "B26379 Áru");
  EXPECT_EQ(back.at(0, 0).text, "2025.03.11 szállítási terv");

  fs::remove(plan());
  boxes.clear();
  seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("B26380")}, {"ANEV", Value("Áru")}}});
  sales::SZALLOTABL();
  EXPECT_EQ(boxes, (std::vector<std::string>{"A szállítási tervben legfeljebb 16383 áru fér el,|az árutörzsben 16384 van !"}));
  EXPECT_FALSE(anyPlanFile());
  EXPECT_TRUE(printed.empty());
}

TEST_F(DeliveryPlanTest, CollectionOfTheDayAndByName) {
  sales::DeliveryPlan p;
  ASSERT_TRUE(sales::collectDeliveryPlan(day, p));
  ASSERT_EQ(p.articles.size(), 3u);
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(p.articles[k].stringOr(""), art(k == 0 ? "A1" : k == 1 ? "A2" : "A4").asString());
  ASSERT_EQ(p.rows.size(), 3u);
  const double customers[] = {1, 2, 1};
  for (size_t r = 0; r < 3; ++r) {
    ASSERT_EQ(p.rows[r].asArray()->size(), 4u);
    EXPECT_EQ(p.rows[r].asArray()->at(1).numberOr(0), customers[r]) << r;
  }
  EXPECT_EQ(p.rows[1].asArray()->at(3).numberOr(0), 1.5);
  EXPECT_EQ(p.rows[1].asArray()->at(2).stringOr("?"), "");

  // SZTETGYUJT on the current header (SZ1, record 2): the cells it had are replaced.
  standOn("szallfej", 2);
  Value row = Value::array({Value(1), Value(99), Value("x"), Value("x")});
  Value list = Value::array({art("A1"), art("A2"), art("A4")});
  rt::callFunction("SZTETGYUJT", {row, list});  // arrays are shared: the row is filled in place
  EXPECT_EQ(row.asArray()->at(2).numberOr(0), 5);
  EXPECT_EQ(row.asArray()->at(3).stringOr("?"), "");
  EXPECT_EQ(row.asArray()->at(4).stringOr("?"), "");

  boxes.clear();
  EXPECT_FALSE(rt::callFunction("SAVEERROR", {Value("Szall20250311.xlsx")}).logicalOr(true));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Szall20250311.xlsx mentése nem sikerült !"}));
  EXPECT_TRUE(rt::findFunction("SZALLOTABL")->entry);
}

}  // namespace
}  // namespace vab::testing
