// The fiscal cash register: a stub driver written by the test records the argument vector of
// every run. The sale lines with their departments, names and amounts, the rounding line, the
// text line, payment and closing in that order; the bounds of the wait and the name width; text
// that a command interpreter would read ("&", "|", quotes) arrives as text; a failing command
// stops the receipt and leaves the invoice unsent; another station's receipt is seen.
#include "sales/invoice_print/cash_register.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "invoice_print_fixture.h"
#include "other_workstation.h"
#include "sales/invoice_print/pauses.h"

namespace vab::testing {
namespace {

using Command = std::vector<std::string>;

class CashRegisterTest : public InvoicePrintTest {
 protected:
  void SetUp() override {
    InvoicePrintTest::SetUp();
    // Each run writes its arguments one a line and "--" after them; it fails (exit 1) on the
    // switch named in "fail".
    driver_ = (dir_ / "driver.sh").string();
    std::ofstream(driver_) << "#!/bin/sh\n"
                           << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << (dir_ / "runs.log").string() << "'; done\n"
                           << "echo -- >> '" << (dir_ / "runs.log").string() << "'\n"
                           << "if [ -f '" << (dir_ / "fail").string() << "' ] && [ \"$2\" = \"$(cat '"
                           << (dir_ / "fail").string() << "')\" ]; then exit 1; fi\n"
                           << "exit 0\n";
    ::chmod(driver_.c_str(), 0755);
    rt::publics::set("SMPtarGep", Value(true));
    rt::publics::set("SMPtarProg", Value(driver_));
    sales::setPauseClock([this](double seconds, bool keyEnds) {
      EXPECT_TRUE(keyEnds);
      waits.push_back(seconds);
    });
    seedTable("agtor", std::vector<Fields>{{{"ASZAM", Value("A1")}, {"ANEV", Value("Csavar, M6/20 horganyzott acél")},
                                            {"AAFA", Value("0")}, {"ACSOP", Value("G1")}},
                                           {{"ASZAM", Value("A2")}, {"ANEV", Value("Alátét")}, {"AAFA", Value("0")},
                                            {"ACSOP", Value("G2")}}});
    seedTable("arucsop", std::vector<Fields>{{{"ACSOPKOD", Value("G1")}, {"ACSOPFOK", Value(" 3811")}},
                                             {{"ACSOPKOD", Value("G2")}, {"ACSOPFOK", Value("9111")}}});
  }
  void TearDown() override {
    sales::setPauseClock(nullptr);
    InvoicePrintTest::TearDown();
  }

  // A cash invoice with lines of the given gross values (VAT 0).
  void cashInvoice(const char* number, std::vector<std::pair<const char*, double>> lines, const char* table = "szlafej") {
    invoice(number, {{"FIZETMOD", Value("KP")}}, table);
    for (const auto& [article, gross] : lines)
      add(std::string(table) == "szlafej" ? "szlatet" : "szalltet",
          {{"SZAMLSZM", Value(number)}, {"CIKKSZAM", Value(article)}, {"ELMENNY", Value(1.0, 2)}, {"ELEGYSAR", Value(gross, 2)},
           {"SZTAFA", Value("0")}});
  }
  void send(const char* number, double total, const char* table = "szlafej") {
    standOn(number, table);
    sales::SPTARGEPIR(Value::number(total));
  }
  // The runs the driver saw, each without the driver and the register type (checked here).
  std::vector<Command> runs() {
    std::ifstream in(dir_ / "runs.log");
    std::vector<Command> out;
    Command cur;
    for (std::string line; std::getline(in, line);) {
      if (line == "--") {
        EXPECT_GE(cur.size(), 1u);
        if (!cur.empty()) {
          EXPECT_EQ(cur[0], "SAMSUNG1");
          cur.erase(cur.begin());
        }
        out.push_back(cur);
        cur.clear();
      } else {
        cur.push_back(line);
      }
    }
    std::filesystem::remove(dir_ / "runs.log");
    return out;
  }
  // Nothing went to the register, and the clerk was told that the receipt cannot be given.
  void expectRefused() {
    EXPECT_TRUE(runs().empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Nyugta már nem nyomtatható !");
  }
  std::string sent(const char* number) { return std::string(rt::rtrim(headerField(number, "SZPTARGEP").stringOr(""))); }

  std::string driver_;
  std::vector<double> waits;
};

TEST_F(CashRegisterTest, TheSaleGoesLineByLineWithTheRoundingLineThenTheInvoiceIsMarkedSent) {
  struct Case {
    const char* number;
    double total;
    std::vector<Command> rounding;
  } cases[] = {{"K1", 2000, {}}, {"K2", 1999, {{"/S", "1," + rt::padr("Kerekítés eltérés", 26) + ",1.00"}}}};
  for (const auto& c : cases) {
    cashInvoice(c.number, {{"A1", 1000.4}, {"A2", 999.6}});
    waits.clear();
    send(c.number, c.total);
    std::vector<Command> want{{"/T", "3,Csavar. M6\\20 horganyzott ,1000.00"}, {"/T", "1," + rt::padr("Alátét", 26) + ",1000.00"}};
    want.insert(want.end(), c.rounding.begin(), c.rounding.end());
    want.push_back({"/PR", std::string(rt::padr(c.number, 10)) + ". szám alapján."});
    want.push_back({"/FK"});
    want.push_back({"/C"});
    EXPECT_EQ(runs(), want) << c.number;
    EXPECT_EQ(waits, std::vector<double>(want.size(), 2)) << c.number;
    EXPECT_EQ(sent(c.number), "I");
    EXPECT_TRUE(boxes.empty());
  }
  // Once sent, never again.
  send("K1", 2000);
  expectRefused();
}

TEST_F(CashRegisterTest, TheWaitAndTheNameWidthKeepTheirDefaultsOutsideTheirBounds) {
  struct Case {
    const char* file;
    const char* text;
    int wait, width;
  } cases[] = {{"PTARIDO.TXT", "20", 2, 26}, {"PTARIDO.TXT", "5", 5, 26},   {"PTARIDO.TXT", "0", 2, 26},
               {"PTARLEN.TXT", "15", 2, 26}, {"PTARLEN.TXT", "30", 2, 26}, {"PTARLEN.TXT", "20", 2, 20}};
  for (const auto& c : cases) {
    std::filesystem::remove(data_ / "PTARIDO.TXT");
    std::filesystem::remove(data_ / "PTARLEN.TXT");
    marker(c.file, c.text);
    EXPECT_EQ(sales::registerWait(), c.wait) << c.file << " " << c.text;
    EXPECT_EQ(sales::registerTextWidth(), c.width) << c.file << " " << c.text;
  }
  // Width 20: the name is cut to 20 before its commas and slashes change, the rounding text padded.
  cashInvoice("K3", {{"A1", 10}});
  send("K3", 11);
  const std::vector<Command> got = runs();
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], (Command{"/T", "3,Csavar. M6\\20 horgan,10.00"}));
  EXPECT_EQ(got[1], (Command{"/T", "3," + rt::padr("Kerekítés eltérés", 20) + ",1.00"}));
}

TEST_F(CashRegisterTest, WhatACommandInterpreterWouldReadArrivesAsText) {
  add("agtor", {{"ASZAM", Value("A3")}, {"ANEV", Value("\"Tű\" & cérna | $HOME `x`")}, {"AAFA", Value("0")}, {"ACSOP", Value("G1")}});
  cashInvoice("K4", {{"A3", 5}});
  send("K4", 5);
  const std::vector<Command> got = runs();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], (Command{"/T", "3," + rt::padr("\"Tű\" & cérna | $HOME `x`", 26) + ",5.00"}));
  EXPECT_EQ(sent("K4"), "I");
}

TEST_F(CashRegisterTest, AFailingCommandStopsTheReceiptAndNamesIt) {
  std::ofstream(dir_ / "fail") << "/FK";
  cashInvoice("K5", {{"A2", 100}});
  send("K5", 100);
  const std::vector<Command> got = runs();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got.back(), Command{"/FK"});
  EXPECT_EQ(sent("K5"), "");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("SAMSUNG1 /FK"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("Kilépési kód: 1"), std::string::npos) << boxes[0];

  // A driver that cannot be started, and none set at all.
  boxes.clear();
  rt::publics::set("SMPtarProg", Value((dir_ / "nincs" / "PR350").string()));
  send("K5", 100);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nem indítható"), std::string::npos) << boxes[0];
  boxes.clear();
  rt::publics::set("SMPtarProg", Value(""));
  send("K5", 100);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nincs megadva"), std::string::npos) << boxes[0];
  EXPECT_EQ(sent("K5"), "");
}

TEST_F(CashRegisterTest, RefusedOrPassedOverWithoutAReceipt) {
  cashInvoice("K6", {{"A2", 100}});
  invoice("K7", {}, "szlafej", true);
  cashInvoice("L1", {{"A2", 100}}, "szallfej");
  struct Case {
    const char* number;
    const char* table;
    double total;
    bool registerOn;
    size_t boxes;
  } cases[] = {{"K6", "szlafej", 100, false, 1}, {"L1", "szallfej", 100, true, 1}, {"K7", "szlafej", 100, true, 0},
               {"K6", "szlafej", -1, true, 0}};
  for (const auto& c : cases) {
    boxes.clear();
    rt::publics::set("SMPtarGep", Value(c.registerOn));
    rt::currentTask().settings.deleted = false;
    send(c.number, c.total, c.table);
    rt::currentTask().settings.deleted = true;
    EXPECT_TRUE(runs().empty()) << c.number;
    EXPECT_EQ(boxes.size(), c.boxes) << c.number;
    if (c.boxes) {
      EXPECT_EQ(boxes[0], "Nyugta már nem nyomtatható !");
    }
  }
  EXPECT_EQ(sent("K6"), "");
}

TEST_F(CashRegisterTest, TheLinkTestShowsTwelveThenCloses) {
  sales::SPTARGTEST();
  EXPECT_EQ(runs(), (std::vector<Command>{{"/N", "12"}, {"/C"}}));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Kiír a gép egy számot a kijelzőre !", "Ha kiírta a 12-őt a gép, akkor jó !"}));
  rt::publics::set("SMPtarGep", Value(false));
  boxes.clear();
  sales::SPTARGTEST();
  EXPECT_TRUE(runs().empty());
  EXPECT_EQ(boxes, std::vector<std::string>{"A rendszerhez nincs pénztárgép beállítva.|Beállítása: Számlázás, Pénztárgép"});
}

TEST_F(CashRegisterTest, AReceiptAnotherStationSentMeanwhileIsNotSentAgain) {
  cashInvoice("K8", {{"A2", 100}});
  // This station stands on the invoice as it was before the other one sent it.
  standOn("K8");
  OtherWorkstation other([this] {
    rt::registerFunction("RMESSAGEBOX", [](rt::Args) { return Value("I"); });
    table::workAreas().closeAll();
    standOn("K8");
    sales::SPTARGEPIR(Value::number(100));
    return sent("K8") == "I";
  });
  ASSERT_TRUE(other.took());
  EXPECT_EQ(runs().size(), 4u);
  sales::SPTARGEPIR(Value::number(100));
  expectRefused();
}

TEST_F(CashRegisterTest, TheDepartmentIsTheGroupsLedgerDigitOrTheVatCodesOne) {
  struct Case {
    const char* ledger;
    const char* vat;
    bool kaborim;
    const char* department;
  } cases[] = {{"8111", "27", false, "8"}, {"0111", "27", false, "1"}, {"9111", "27", false, "1"},
               {"X111", "27", false, "1"}, {"", "27", false, "1"},      {"3111", "25", true, "5"},
               {"3111", "12", true, "1"},  {"3111", "27", true, "3"}};
  int n = 0;
  for (const auto& c : cases) {
    std::filesystem::remove(data_ / "KABORIM.TXT");
    if (c.kaborim) marker("KABORIM.TXT", "");
    const std::string group = "D" + std::to_string(++n), article = "B" + std::to_string(n), number = "KD" + std::to_string(n);
    add("arucsop", {{"ACSOPKOD", Value(group)}, {"ACSOPFOK", Value(c.ledger)}});
    add("agtor", {{"ASZAM", Value(article)}, {"ANEV", Value("Áru")}, {"AAFA", Value(c.vat)}, {"ACSOP", Value(group)}});
    cashInvoice(number.c_str(), {{article.c_str(), 10}});
    send(number.c_str(), 10);
    const std::vector<Command> got = runs();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0][1].substr(0, 2), std::string(c.department) + ",") << c.ledger << " " << c.vat;
  }
}

}  // namespace
}  // namespace vab::testing
