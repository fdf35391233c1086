// The delivery summary over a new firm's invoices: per vehicle a page of its own (a block whose
// documents have only deleted lines prints nothing, a blank registration is a block too), the
// weights where the articles keep them, an article missing from the master left out, one block
// without the vehicle field and no weights without ATOMEG, the CSV file of the installation that
// offers it (decimal comma, sorted by name, no weights), and a missing table descriptor. The
// print goes to a PDF whose text pdftotext reads; the criteria window is a stand-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "platform/print/print_test_util.h"
#include "platform/print/printer_device.h"
#include "platform/rt/codepage.h"
#include "platform/rt/error.h"
#include "platform/rt/task.h"
#include "print/graphic/rprinter.h"
#include "print/pdf/pdf_object.h"
#include "reports/doclists/item_lists_fixture.h"
#include "reports/evaluations/delivery_summary.h"
#include "reports/evaluations/failing_print.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;
using testing::ItemFields;

Value day(int y, int m, int d) { return Value(rt::Date::fromYmd(y, m, d)); }

std::vector<std::string> pagesOf(const std::string& text) {
  std::vector<std::string> pages;
  std::stringstream in(text);
  for (std::string page; std::getline(in, page, '\f');)
    if (!rt::alltrim(page).empty()) pages.push_back(page);
  return pages;
}
bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

class DeliverySummaryTest : public testing::ItemListTest {
 protected:
  void replaceTables() override {
    std::vector<table::FieldDef> header = testing::itemLayout("SZLAFEJ", 99);
    if (vehicles) header.push_back({"SZRENDSZAM", 'C', 10, 0});
    replaceTable("SZLAFEJ", header);
    std::vector<table::FieldDef> articles = testing::itemLayout("AGTOR", 99);
    if (weights) articles.push_back({"ATOMEG", 'N', 10, 3});
    replaceTable("AGTOR", articles);
  }
  void SetUp() override {
    ItemListTest::SetUp();
    seed("partner", std::vector<ItemFields>{{{"PSZAM", Value(1)}, {"PNEV", Value("Első Vevő")}}, {{"PSZAM", Value(2)}, {"PNEV", Value("Második Vevő")}}});
    std::vector<ItemFields> goods{{{"ASZAM", Value("B2")}, {"ANEV", Value("Bab")}, {"AMEE", Value("db")}},
                                  {{"ASZAM", Value("A1")}, {"ANEV", Value("Alma")}, {"AMEE", Value("kg")}}};
    if (weights) {
      goods[0].emplace_back("ATOMEG", Value::number(0.25, 3));
      goods[1].emplace_back("ATOMEG", Value::number(1.5, 3));
    }
    seed("agtor", goods);
    auto invoice = [this](const char* no, int customer, const char* vehicle) {
      ItemFields f{{"SZAMLSZAM", Value(no)}, {"SZALLDAT", day(2024, 5, 2)}, {"VEVOKOD", Value(customer)}, {"KTELEPKOD", Value(1)}};
      if (vehicles) f.emplace_back("SZRENDSZAM", Value(vehicle));
      return f;
    };
    seed("szlafej", std::vector<ItemFields>{invoice("S1", 1, "ABC-123"), invoice("S2", 2, "ABC-123"), invoice("S3", 1, "XYZ-999"),
                                            invoice("S4", 2, "")});
    auto line = [](const char* no, const char* article, double qty) {
      return ItemFields{{"SZAMLSZM", Value(no)}, {"CIKKSZAM", Value(article)}, {"ELMENNY", Value::number(qty, 2)}};
    };
    seed("szlatet", std::vector<ItemFields>{line("S1", "B2", 4), line("S1", "A1", 2), line("S1", "ZZZ", 9), line("S2", "A1", 1),
                                            line("S4", "B2", 12.5)});
    testing::appendRecord("szlatet", line("S3", "B2", 3), true);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return Value(reply);
    });
    rt::publics::set("SMGrafic", Value(true));
    rt::publics::set("SMPdf", Value(true));
    rt::registerFunction("QPdfN", [](rt::Args) { return Value(rt::ObjectPtr(std::make_shared<QPdf>("A4"))); });
    rt::registerFunction("RPREVIEW", [this](rt::Args) {
      Value o;
      rt::findVar("oPrint", o);
      std::vector<Value> args{Value(pdf())};
      if (o.isObject()) o.asObject()->callMethod("SaveToFile", rt::Args(std::span<Value>(args)));
      return Value(true);
    });
  }
  std::string pdf() const { return (dir_ / "summary.pdf").string(); }
  std::string printed() const { return fs::exists(pdf()) ? print::test::pdfText(pdf()).toStdString() : std::string(); }

  bool vehicles = true, weights = true;
  std::string reply;
  std::vector<std::string> messages;
};

TEST_F(DeliverySummaryTest, EveryVehicleGetsAPageWithItsGoodsWeightsAndDocuments) {
  answers.push_back(rowsWith({}));
  evaluations::KISZALLOSSZ(Value("szlafej"));
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].title.stringOr(""), "Termék összesítő a számlák alapján");
  const std::vector<std::string> pages = pagesOf(printed());
  ASSERT_EQ(pages.size(), 2u) << printed();
  // The blank registration sorts first and is a block of its own.
  EXPECT_TRUE(has(pages[0], "Terítési összesítő")) << pages[0];
  EXPECT_TRUE(has(pages[0], "Bab")) << pages[0];
  EXPECT_TRUE(has(pages[0], "12.50")) << pages[0];
  EXPECT_TRUE(has(pages[0], "3.13 kg")) << pages[0];
  EXPECT_FALSE(has(pages[0], "Alma"));
  // ABC-123: 3 kg of apples (4.50 kg) and 4 beans (1.00 kg); S1 weighs 4.00 kg, the code missing
  // from the master adding nothing.
  const std::string& abc = pages[1];
  EXPECT_TRUE(has(abc, "Terítési összesítő ABC-123")) << abc;
  for (const char* s : {"Alma", "3.00", "4.50", "1.00", "Össz.tömeg:", "5.50", "Számlák listája", "4.00 kg", "Első Vevő", "1.50 kg", "Második Vevő"})
    EXPECT_TRUE(has(abc, s)) << s << "\n" << abc;
  EXPECT_FALSE(has(abc, "ZZZ"));
  // XYZ-999's only line is deleted: no page, no heading.
  EXPECT_FALSE(has(printed(), "XYZ-999"));
  EXPECT_TRUE(workFiles().empty());
}

class PlainDeliverySummaryTest : public DeliverySummaryTest {
 protected:
  PlainDeliverySummaryTest() {
    vehicles = false;
    weights = false;
  }
};

TEST_F(PlainDeliverySummaryTest, WithoutVehiclesAndWeightsTheSelectionIsOneBlockOfGoods) {
  answers.push_back(rowsWith({}));
  evaluations::KISZALLOSSZ(Value("szlafej"));
  const std::vector<std::string> pages = pagesOf(printed());
  ASSERT_EQ(pages.size(), 1u) << printed();
  EXPECT_TRUE(has(pages[0], "Számla összesítő")) << pages[0];
  for (const char* s : {"Alma", "Bab", "16.50"}) EXPECT_TRUE(has(pages[0], s)) << s << "\n" << pages[0];
  for (const char* s : {"Össz.tömeg", "listája", "Tömeg"}) EXPECT_FALSE(has(pages[0], s)) << s << "\n" << pages[0];
}

TEST_F(DeliverySummaryTest, TheCsvFileHoldsTheGoodsOfEveryBlockSortedByName) {
  rt::registerFunction("NOPANUZI", [](rt::Args) { return Value(true); }, 0, 0);
  reply = "C";
  answers.push_back(rowsWith({}));
  evaluations::KISZALLOSSZ(Value("szlafej"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Nyomtatóra vagy csv állományba");
  EXPECT_FALSE(fs::exists(pdf()));
  std::ifstream in(data_ / "Ossz240515a.csv", std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  const std::string want = "Árukód;Megnevezés;Mennyiség;Menny.egys.\r\n"
                           "B2            ;Bab;12,50;db \r\n"
                           "A1            ;Alma;3,00;kg \r\n"
                           "B2            ;Bab;4,00;db \r\n";
  EXPECT_EQ(got.str(), rt::fromUtf8Subst(want, rt::CodePage::Cp1250));
}

TEST_F(DeliverySummaryTest, AMissingDescriptorIsSaidAndNothingElseHappens) {
  for (const Value& arg : {Value(), Value(""), Value("nincsilyen")}) evaluations::KISZALLOSSZ(arg);
  EXPECT_EQ(messages, (std::vector<std::string>(3, "Állomány megadás hiányzik !")));
  EXPECT_TRUE(windows.empty());
}

// A runtime error part way through the summary (the character printer's port mapped to no
// printer, the graphic job's preview) ends it with the output back on the screen and its
// graphic job closed.
TEST_F(DeliverySummaryTest, ARuntimeErrorMidPrintLeavesTheOutputOnTheScreen) {
  testing::expectAFailedPrintPutsBack(
      {false, true}, [&] { answers.push_back(rowsWith({})); }, [] { evaluations::KISZALLOSSZ(Value("szlafej")); });
}

}  // namespace
}  // namespace vab
