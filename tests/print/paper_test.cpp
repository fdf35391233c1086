// Fitting a list to the paper, and the paper and line spacing choices.
#include "platform/print/print_test_util.h"
#include "platform/print/printer_device.h"
#include "print/pdf/pdf_object.h"
#include "print/text/paper.h"
#include "print/text/printer_codes.h"
#include "print_area_support.h"

namespace vab::test {
namespace {

using rt::Value;
using print::PrinterDevice;

class PaperTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    detail::resetPrinterCodes();
    listLayout() = ListLayout{};
    ports_ = print::portResolver();
    box_ = std::make_unique<StandIn>("MESSAGEBOX", [this](rt::Args a) {
      questions.push_back({a[3].stringOr(""), a[4].stringOr(""), a[5].stringOr("")});
      std::string r = replies.empty() ? "" : replies.front();
      if (!replies.empty()) replies.erase(replies.begin());
      if (r == "ESC") {
        a.ref(6) = Value(27);
        r = "";
      }
      return Value(r);
    });
    saves_ = std::make_unique<StandIn>("PARSAV", [this](rt::Args) {
      ++saved;
      return Value();
    });
  }
  void TearDown() override {
    PrinterDevice::close();
    box_.reset();
    saves_.reset();
    detail::resetPrinterCodes();
    print::setPortResolver(ports_);  // the stand-ins write into this test's files
    PrintTest::TearDown();
  }
  void textPrinter(const std::string& printFile) {
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("SMPRTIP", Value("EPSON FX"));
    rt::publics::set("SMnPapir", Value(3));
    PrinterDevice::setPrintFile(printFile);
  }
  static std::string line(int n) { return std::string(static_cast<size_t>(n), 'x'); }

  struct Asked {
    std::string text, captions, letters;
  };
  std::vector<Asked> questions;
  std::vector<std::string> replies;
  int saved = 0;

 private:
  std::unique_ptr<StandIn> box_, saves_;
  print::PortResolver ports_;
};

TEST_F(PaperTest, TextPitchForTheWidth) {
  struct Case {
    int width;
    std::string codes;  // what goes to the printer (a port, so the legacy codes are sent)
  };
  const std::string esc = "\x1b";
  for (const Case& c : {Case{80, esc + "P"}, Case{96, esc + "M"}, Case{97, esc + "P" + esc + "\x0f"},
                        Case{160, esc + "M" + esc + "\x0f"}}) {
    textPrinter("LPT2");
    StandIn port("ISPRINTER", [](rt::Args) { return Value(true); });
    print::setPortResolver([this](const std::string&) { return print::RawTarget::file(file("lpt2.prn")); });
    EXPECT_FALSE(PAPIRSZEL(Value(line(c.width)))) << c.width;
    PrinterDevice::close();
    EXPECT_EQ(print::test::readFile(file("lpt2.prn")), c.codes) << c.width;
  }
  EXPECT_TRUE(questions.empty());
}

TEST_F(PaperTest, TextPaperQuestion) {
  textPrinter("");
  print::setPortResolver([this](const std::string&) { return print::RawTarget::file(file("lpt1.prn")); });
  // "I" changes the paper (wide) and measures again; 161 then fits.
  StandIn menu("BOXMENU", [](rt::Args) { return Value(1); });
  replies = {"I"};
  EXPECT_FALSE(PAPIRSZEL(Value(line(161))));
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].letters, "INV");
  EXPECT_EQ(rt::publics::get("SMnPapir").asNumber(), 1);
  EXPECT_EQ(saved, 1);
  // "V" or Esc gives up the list.
  for (const char* r : {"V", "ESC"}) {
    rt::publics::set("SMnPapir", Value(3));
    replies = {r};
    EXPECT_TRUE(PAPIRSZEL(Value(line(161)))) << r;
  }
}

TEST_F(PaperTest, TextLandscapeWithAPrintFile) {
  textPrinter(file("list.txt"));
  rt::publics::set("SMPRTIP", Value("HP LASERJET"));
  EXPECT_FALSE(PAPIRSZEL(Value(line(200))));
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(listLayout().landscape);
  EXPECT_EQ(listLayout().pageLength, 42);
  PrinterDevice::close();
  EXPECT_EQ(print::test::readFile(file("list.txt")), "");  // no codes into a file
}

TEST_F(PaperTest, GraphicFitsOrNarrows) {
  setPrinterProvider(filePrinters({"P1"}));
  RPRINTINIT();
  RPAGEINIT(Value(1));
  ZTEGMENTINIT(Value("10.Courier New"));
  auto p = currentRPrinter();
  const double width = p->nFontMeretX;
  EXPECT_FALSE(PAPIRSZEL(Value(line(40))));
  EXPECT_EQ(p->nFontMeretX, width);
  EXPECT_EQ(p->nCPI, 10);
  // Somewhat too wide: a narrower font without a question.
  EXPECT_FALSE(PAPIRSZEL(Value(line(120))));
  EXPECT_TRUE(questions.empty());
  EXPECT_GT(p->nCPI, 10);
  // Far too wide: the question; the landscape letter starts a landscape job and measures again.
  replies = {"F", "N"};
  EXPECT_FALSE(PAPIRSZEL(Value(line(600))));
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].letters, "KVNF");
  EXPECT_EQ(questions[1].letters, "KVN");
  EXPECT_TRUE(currentRPrinter()->landscape());
  replies = {"K"};
  EXPECT_TRUE(PAPIRSZEL(Value(line(600))));
  EXPECT_FALSE(currentRPrinter());
}

TEST_F(PaperTest, PdfOffersPerAttempt) {
  rt::publics::set("SMPdf", Value(true));
  RPRINTINIT();
  ASSERT_TRUE(LPDF(currentPrintObject()));
  // Fits: nothing changes.
  EXPECT_FALSE(PAPIRSZEL(Value(line(60))));
  auto pdf = [] { return std::dynamic_pointer_cast<QPdf>(currentPrintObject().asObject()); };
  EXPECT_EQ(pdf()->nBetuSzel, pdf()->nBetuSzel0);
  // Narrowed to a whole per cent without a question.
  EXPECT_FALSE(PAPIRSZEL(Value(line(100))));
  EXPECT_TRUE(questions.empty());
  EXPECT_LT(pdf()->nBetuSzel, pdf()->nBetuSzel0);

  // First attempt: quit, back, landscape, A3; landscape then offers printing anyway.
  replies = {"F", "N"};
  EXPECT_FALSE(PAPIRSZEL(Value(line(300))));
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].letters, "KVFA");
  EXPECT_EQ(questions[1].letters, "KVN");
  EXPECT_NEAR(pdf()->callMethod("PageWidth", {}).asNumber(), 842, 0.5);

  // A3 offers landscape again, not A3.
  listLayout() = ListLayout{};
  questions.clear();
  replies = {"A", "N"};
  rt::assignVar("oPrint", Value());
  RPRINTINIT();
  EXPECT_FALSE(PAPIRSZEL(Value(line(300))));
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[1].letters, "KVF");
  EXPECT_NEAR(pdf()->callMethod("PageWidth", {}).asNumber(), 842, 0.5);

  // Back: the object goes, PDF output is put back as it was, the list returns to its columns.
  rt::publics::set("SMPdfSav", Value(false));
  questions.clear();
  replies = {"V"};
  EXPECT_TRUE(PAPIRSZEL(Value(line(600))));
  EXPECT_TRUE(currentPrintObject().isNil());
  EXPECT_FALSE(rt::publics::get("SMPdf").logicalOr(true));
}

TEST_F(PaperTest, GermanA3NeverQuits) {
  rt::publics::set("R_Nyelv", Value(2));
  rt::publics::set("SMPdf", Value(true));
  RPRINTINIT();
  replies = {"3", "D"};
  EXPECT_FALSE(PAPIRSZEL(Value(line(300))));
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].letters, "AKQ3");
  EXPECT_TRUE(LPDF(currentPrintObject()));
}

TEST_F(PaperTest, PaperAndSpacingChoices) {
  std::vector<Value> menus;
  int choice = 2;
  StandIn menu("BOXMENU", [&](rt::Args a) {
    menus.push_back(Value::array({a[1], a[2], a[3], a[4]}));
    return Value(choice);
  });
  rt::publics::set("SMGrafic", Value(false));
  rt::publics::set("SMPRTIP", Value("EPSON FX"));
  rt::publics::set("SMnPapir", Value(3));
  PAPIRVALT();
  EXPECT_EQ(rt::publics::get("SMnPapir").asNumber(), 2);
  EXPECT_EQ(saved, 1);
  rt::publics::set("SMPRTIP", Value("HP LASERJET"));
  rt::publics::set("SMnPapir", Value(3));
  choice = 1;
  PAPIRVALT();
  EXPECT_EQ(rt::debugString(menus[1].asArray()->at(4)), "1");  // start at SMnPapir - 2
  EXPECT_EQ(rt::publics::get("SMnPapir").asNumber(), 3);       // portrait A4: narrow
  EXPECT_EQ(saved, 1);

  rt::publics::set("SMnSorem", Value(1));
  choice = 3;
  SORVALT();
  EXPECT_EQ(rt::publics::get("SMnSorem").asNumber(), 3);
  EXPECT_EQ(menus[2].asArray()->at(2).asArray()->at(1).stringOr(""), "A listán nincs üres sor az adatsorok között");
  EXPECT_EQ(menus[2].asArray()->at(3).stringOr(""), "Sorsűrűség");
  choice = 0;
  SORVALT();
  EXPECT_EQ(rt::publics::get("SMnSorem").asNumber(), 3);
}

}  // namespace
}  // namespace vab::test
