// The repairs of supplies taken in from forwarded voucher files: the vouchers' movement lines
// copied once into FORGJAV, and the supplies' items and lots priced from them with a log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "master/master_fixture.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "killed_child.h"
#include "stock/lots/supply_correction.h"

namespace vab::testing {
namespace {

using rt::Value;
using Row = std::vector<std::pair<const char*, Value>>;

class SupplyCorrection : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("bszcorr");
    std::ofstream((data_ / "EGZAKTAR.TXT").string()) << "";
    makeCatalogueTable("BESZALL", (data_ / "BESZALL.DBF").string());
    makeCatalogueTable("KGYKSZL", (data_ / "KGYKSZL.DBF").string());
    makeCatalogueTable("FORG", (data_ / "FORGJAV.DBF").string());
    openDataDir();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) { return boxes.push_back(a[3].stringOr("")), Value(""); });
    rt::registerFunction("MOZIZ", [this](rt::Args a) { return progress.push_back(a[1]), Value(); });
  }
  void TearDown() override { closeDataDir(); }

  // The correction table's descriptor as the runs build it, for writing the fixture's lines.
  void moveLines(const char* into, const std::vector<Row>& rows, bool deleted = false) {
    if (std::string(into) == "forg") {
      seedTable("forg", rows, deleted);
      return;
    }
    rt::publics::set("forgjavTest", stock::lots::correctionTableDescriptor());
    seedTable("forgjavTest", rows, deleted);
  }
  static Row line(const char* voucher, const char* article, double price, int number = 0) {
    return Row{{"FSZAM", Value(number)}, {"FCIKK", Value(article)}, {"FMENNY", Value(1.0, 2)}, {"FAR", Value(price, 2)},
               {"FBIZSZAM", Value(voucher)}};
  }
  // The live lines of FORGJAV in record order: "voucher article price".
  std::vector<std::string> copiedLines() {
    std::vector<std::string> out;
    table::workAreas().closeAll();
    const int a = openTableFile((data_ / "FORGJAV.DBF").string(), "FJ", false);
    EXPECT_GT(a, 0);
    table::WorkArea* w = table::workAreas().area(a);
    for (w->goTop(); !w->eof(); w->skip(1))
      if (!w->deleted())
        out.push_back(std::string(rt::rtrim(w->fieldGet("FBIZSZAM").stringOr(""))) + " " +
                      std::string(rt::rtrim(w->fieldGet("FCIKK").stringOr(""))) + " " + rt::fixedText(w->fieldGet("FAR").numberOr(0), 2));
    table::workAreas().close(a);
    return out;
  }
  double numberAt(const char* desc, uint32_t rec, const char* field) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTo(rec);
    return w->fieldGet(field).numberOr(-1);
  }
  std::string logBytes() {
    std::string bytes;
    rt::readFile(stock::lots::correctionLogPath(), bytes);
    return bytes;
  }

  // Supplies 1 ("123.DBF"), 2 ("1234.DBF", rate 2) and 3 (a waybill of its own), their items and
  // the items' lots; the lines of vouchers 123 and 1234 in FORGJAV.
  void seedSupplies() {
    seedTable("bszfej", std::vector<Row>{{{"BSZLSZAM", Value(1)}, {"BSZLAZON", Value("123.DBF")}, {"BDEVSZORZ", Value(1.0, 5)}},
                                         {{"BSZLSZAM", Value(2)}, {"BSZLAZON", Value("1234.DBF")}, {"BDEVSZORZ", Value(2.0, 5)}},
                                         {{"BSZLSZAM", Value(3)}, {"BSZLAZON", Value("SZ-123")}, {"BDEVSZORZ", Value(1.0, 5)}}});
    const auto item = [](int supply, int no, const char* article, double price) {
      return Row{{"BSZLSZM", Value(supply)}, {"BTETSZ", Value(no)}, {"BCIKKSZAM", Value(article)}, {"BEMENNY", Value(4.0, 2)},
                 {"BEEGYSAR", Value(price, 2)}, {"BEELSZAR", Value(price, 2)}};
    };
    seedTable("bsztet", std::vector<Row>{item(1, 1, "A1", 10), item(1, 2, "A2", 5), item(1, 3, "A3", 7), item(1, 4, "A4", 3),
                                         item(2, 1, "A3", 1), item(3, 1, "A1", 10)});
    const auto lot = [](int no, int supply, int item, double price) {
      return Row{{"BSZSORSZ", Value(no)}, {"BSZRAKTAR", Value(1)}, {"BSZCIKK", Value("A1")}, {"BSZMENNY", Value(4.0, 3)},
                 {"BSZBSZLA", Value(supply)}, {"BSZBSZTET", Value(item)}, {"BSZBESZAR", Value(price, 2)}, {"BSZDESIGN", Value("20250301")}};
    };
    seedTable("beszall", std::vector<Row>{lot(1, 1, 1, 10), lot(2, 2, 1, 2), lot(3, 3, 1, 10), lot(4, 1, 4, 3)});
    moveLines("forgjav", {line("123", "A1", 12), line("123", "A2", 5), line("123", "A4", -2), line("1234", "A3", 99),
                          line("123", "A1", 15)});
    table::workAreas().closeAll();
  }

  std::vector<std::string> boxes;
  std::vector<Value> progress;
};

TEST_F(SupplyCorrection, ItemsAndTheirLotsTakeTheVouchersOwnPriceAndTheLogSaysWhat) {
  seedSupplies();
  EXPECT_EQ(stock::lots::BSZATERT(), 2);
  EXPECT_TRUE(boxes.empty());
  struct Case {
    uint32_t rec;
    double price;
    const char* why;
  };
  for (const Case& c : std::vector<Case>{{1, 12, "the first line of voucher 123 for A1, not the second (15)"},
                                         {2, 5, "equal already"},
                                         {3, 7, "voucher 123 has no A3: 1234's line is not its own"},
                                         {4, 3, "a negative price is not written"},
                                         {5, 99, "voucher 1234"},
                                         {6, 10, "a waybill that is no forwarded file"}}) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(numberAt("bsztet", c.rec, "BEEGYSAR"), c.price);
    EXPECT_EQ(numberAt("bsztet", c.rec, "BEELSZAR"), c.price);
  }
  // The lots of the corrected items at the new price times the supply's rate; the others kept.
  EXPECT_EQ(numberAt("beszall", 1, "BSZBESZAR"), 12);
  EXPECT_EQ(numberAt("beszall", 2, "BSZBESZAR"), 198);
  EXPECT_EQ(numberAt("beszall", 3, "BSZBESZAR"), 10);
  EXPECT_EQ(numberAt("beszall", 4, "BSZBESZAR"), 3);
  EXPECT_EQ(numberAt("beszall", 1, "BSZMENNY"), 4);

  const std::string text = rt::cp852ToUtf8(logBytes());
  EXPECT_EQ(text,
            "         1  1      10.00 ->      12.00\r\n"
            "         1  4       3.00 ->      -2.00 hibás ár, nem javítva\r\n"
            "         2  1       1.00 ->      99.00\r\n"
            "Javított tételek száma: 2, nem javítva: 1\r\n"
            "A készlet értéke és az eladások beszerzési értéke a javított árakat a \"Készlet és nyilvántartási érték\r\n"
            "regenerálás\" (Regen) lefutása után követi.\r\n");
  // Code page 852 on disk: "í" is one byte.
  EXPECT_NE(logBytes().find("Jav\xA1tott"), std::string::npos);
  EXPECT_EQ(logBytes().find("Javított"), std::string::npos);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front().stringOr(""), "E");
  EXPECT_EQ(progress.back().stringOr(""), "U");

  // A second run finds nothing to change and says so in a log of its own.
  EXPECT_EQ(stock::lots::BSZATERT(), 0);
  EXPECT_EQ(rt::cp852ToUtf8(logBytes()).rfind("         1  4       3.00 ->      -2.00 hibás", 0), 0u);
  EXPECT_NE(rt::cp852ToUtf8(logBytes()).find("Javított tételek száma: 0, nem javítva: 1\r\n"), std::string::npos);
}

TEST_F(SupplyCorrection, ABrokenMovementCopyIsNamedAndNothingChanges) {
  seedSupplies();
  struct Case {
    const char* what;
    std::vector<table::FieldDef> fields;  // empty: no file at all
    const char* named;
  };
  for (const Case& c : std::vector<Case>{{"missing", {}, "FORGJAV.DBF állomány nem található"},
                                         {"no voucher field", {{"FSZAM", 'N', 6, 0}, {"FCIKK", 'C', 14, 0}, {"FAR", 'N', 12, 2}}, "FBIZSZAM"},
                                         {"no price field", {{"FCIKK", 'C', 14, 0}, {"FBIZSZAM", 'C', 10, 0}}, "FAR"},
                                         {"another layout",
                                          {{"FSZAM", 'N', 6, 0}, {"FKIRAKTAR", 'N', 3, 0}, {"FBERAKTAR", 'N', 3, 0}, {"FDATUM", 'D', 8, 0},
                                           {"FCIKK", 'C', 14, 0}, {"FMENNY", 'N', 10, 2}, {"FAR", 'N', 12, 2}, {"FBIZSZAM", 'C', 10, 0}},
                                          "2. mezője FKIRAKTAR, nem FMOZGAS"}}) {
    SCOPED_TRACE(c.what);
    table::workAreas().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (rt::upper(e.path().stem().string()).starts_with("FORGJ")) std::filesystem::remove(e.path());
    if (!c.fields.empty()) table::createTable((data_ / "FORGJAV.DBF").string(), c.fields);
    boxes.clear();
    EXPECT_EQ(stock::lots::BSZATERT(), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("FORGJAV.DBF"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(c.named), std::string::npos) << boxes[0];
    EXPECT_EQ(numberAt("bsztet", 1, "BEEGYSAR"), 10);
    EXPECT_EQ(numberAt("beszall", 1, "BSZBESZAR"), 10);
    EXPECT_FALSE(std::filesystem::exists(stock::lots::correctionLogPath()));
  }
}

TEST_F(SupplyCorrection, CopyingTakesEachVoucherOnceWholeAndTwiceAddsNothing) {
  moveLines("forg", {line("V1", "A1", 1, 1), line("", "A9", 9, 2), line("V2", "A2", 2, 3), line("V1", "A3", 3, 4)});
  moveLines("forg", {line("V1", "A4", 4, 5)}, true);
  moveLines("forgjav", {line("V2", "B2", 20)});
  table::workAreas().closeAll();
  EXPECT_EQ(stock::lots::FKIMASOL(), 2);
  EXPECT_TRUE(boxes.empty());
  // V2 was there (not even in part again), the deleted line and the line without voucher stay.
  EXPECT_EQ(copiedLines(), (std::vector<std::string>{"V2 B2 20.00", "V1 A1 1.00", "V1 A3 3.00"}));
  EXPECT_EQ(stock::lots::FKIMASOL(), 0);
  EXPECT_EQ(copiedLines().size(), 3u);
}

TEST_F(SupplyCorrection, ACopyStoppedAtAnyWriteIsWholeAfterTheNextRun) {
  moveLines("forg", {line("V1", "A1", 1, 1), line("V1", "A2", 2, 2), line("V1", "A3", 3, 3), line("V2", "A4", 4, 4)});
  table::workAreas().closeAll();
  const std::vector<std::string> whole{"V1 A1 1.00", "V1 A2 2.00", "V1 A3 3.00", "V2 A4 4.00"};
  const int writes = runKilledChild(0, [] { return stock::lots::FKIMASOL() == 4; });
  ASSERT_GT(writes, 4);
  for (int at = 1; at <= writes; ++at) {
    SCOPED_TRACE(at);
    table::workAreas().closeAll();
    std::filesystem::remove(data_ / "FORGJAV.DBF");
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (rt::upper(e.path().stem().string()).starts_with("FORGJ") || rt::upper(e.path().filename().string()).starts_with("FKIM"))
        std::filesystem::remove(e.path());
    makeCatalogueTable("FORG", (data_ / "FORGJAV.DBF").string());
    EXPECT_EQ(runKilledChild(at, [] { return stock::lots::FKIMASOL() >= 0; }), -1);
    stock::lots::FKIMASOL();
    EXPECT_EQ(copiedLines(), whole);
  }
}

}  // namespace
}  // namespace vab::testing
