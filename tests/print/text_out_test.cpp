// Positioned text output on the graphic, PDF and character back ends.
#include <fstream>

#include "platform/print/printer_device.h"
#include "platform/rt/codepage.h"
#include "platform/rt/error.h"
#include "platform/rt/task.h"
#include "util/codepage_conv.h"
#include "print/graphic/printer_params.h"
#include "print/job/job.h"
#include "print/text/printer_codes.h"
#include "print_area_support.h"

namespace vab::test {
namespace {

using rt::Value;

class TextOutTest : public PrintTest {
 protected:
  std::vector<TextAt> closeAndRead() {
    RPAGECLOSE();
    return texts(static_cast<int>(printer()->aPages.size()));
  }
};

TEST_F(TextOutTest, NumberThroughPicture) {
  auto p = open();
  R_SAY(3, 10, Value(12.5, 1), Value("999.99"));
  EXPECT_EQ(R_P_COL().asNumber(), 16);
  EXPECT_EQ(R_P_ROW().asNumber(), 3);
  const double x11 = TR_X(11), y = TR_Y(4);
  auto t = closeAndRead();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text, "12.50");
  EXPECT_NEAR(t[0].xTenthMm, x11, 0.01);
  EXPECT_NEAR(t[0].yTenthMm, y, 0.01);
}

TEST_F(TextOutTest, LeadingBlanksMoveTheColumnAndBlankTextDrawsNothing) {
  open();
  R_SAY(3, 10, Value("   ABC"));
  EXPECT_EQ(R_P_COL().asNumber(), 16);
  const double x13 = TR_X(13);
  R_SAY(3, 10, Value("   "));
  EXPECT_EQ(R_P_ROW().asNumber(), 3);
  EXPECT_EQ(R_P_COL().asNumber(), 13);
  auto t = closeAndRead();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text, "ABC");
  EXPECT_NEAR(t[0].xTenthMm, x13, 0.01);
}

TEST_F(TextOutTest, MarkersSplitTheText) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
    std::vector<std::vector<int>> groups;
  } cases[] = {
      {"ABC", {"ABC"}, {{}}},
      {"AB#| 5CD", {"AB", "CD"}, {{}, {5}}},
      {"AB#| 5#| 6CD", {"AB", "CD"}, {{}, {5, 6}}},
      {"AB#| 5C", {"AB", "C"}, {{}, {5}}},
      {"AB#| 5", {"AB", ""}, {{}, {5}}},
      {"#| 5", {""}, {{5}}},
      {"#|xxAB", {"AB"}, {{0}}},
  };
  for (const auto& c : cases) {
    SplitText s = PRVEZFELD(c.text);
    EXPECT_EQ(s.pieces, c.pieces) << c.text;
    EXPECT_EQ(s.groups, c.groups) << c.text;
  }
  EXPECT_EQ(WIN_PR_V_GEN(5), "#| 5");
  EXPECT_EQ(WIN_PR_V_GEN(12), "#|12");
}

TEST_F(TextOutTest, MarkerSwitchesBoldForThePieceAfterIt) {
  open();
  R_SAY(0, 0, Value("AB" + WIN_PR_V_GEN(5) + "CD"));
  EXPECT_EQ(R_P_COL().asNumber(), 8);  // the marker counts in the graphic column
  const double x2 = TR_X(2);
  auto t = closeAndRead();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_FALSE(t[0].font.bold);
  EXPECT_EQ(t[1].text, "CD");
  EXPECT_TRUE(t[1].font.bold);
  EXPECT_NEAR(t[1].xTenthMm, x2, 0.01);
}

TEST_F(TextOutTest, ExactPlacementDrawsEachCharacterButUnderlinedTextInOneCall) {
  auto p = open();
  p->lEgzaktIras = Value(true);
  R_SAY(0, 0, Value("ABCD"));
  R_SAY(1, 0, Value(WIN_PR_V_GEN(7) + "ABCD"));
  const double w = p->nFontMeretX, m = TR_X(0);
  auto t = closeAndRead();
  ASSERT_EQ(t.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(t[i].text, std::string(1, static_cast<char>('A' + i)));
    EXPECT_NEAR(t[i].xTenthMm, m + i * w, 0.01);
  }
  EXPECT_EQ(t[4].text, "ABCD");
  EXPECT_TRUE(t[4].font.underline);
}

TEST_F(TextOutTest, AccentsStrippedWithTheMarkerFile) {
  StandIn filepath("FILEPATH", [this](rt::Args a) {
    return Value(a[1].stringOr("") == "EKTELEN.TXT" ? file("EKTELEN.TXT") : std::string());
  });
  open();
  R_SAY(0, 0, Value("Árvíztűrő"));
  auto t = closeAndRead();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text, "Arvizturo");
}

TEST_F(TextOutTest, PdfPiecesWithNoBreakSpace) {
  struct Pdf : rt::Object {
    std::vector<std::tuple<double, double, std::string>> drawn;
    std::string className() const override { return "QPDF"; }
    Value getMember(std::string_view n) override {
      if (rt::upperName(n) == "NBETUSZEL") return Value(6);
      if (rt::upperName(n) == "NBETUMAG") return Value(10);
      return Value();
    }
    Value callMethod(std::string_view n, rt::Args a) override {
      if (rt::upperName(n) == "DRAWTEXT") drawn.emplace_back(a[1].asNumber(), a[2].asNumber(), a[3].asString());
      return Value();
    }
  };
  StandIn mx("PDFMARGOX", [](rt::Args) { return Value(20); });
  StandIn my("PDFMARGOY", [](rt::Args) { return Value(30); });
  auto pdf = std::make_shared<Pdf>();
  rt::assignVar("oPrint", Value(rt::ObjectPtr(pdf)));
  R_SAY(2, 1, Value("A\u00a0B" + WIN_PR_V_GEN(5) + "C"));
  ASSERT_EQ(pdf->drawn.size(), 2u);
  EXPECT_EQ(std::get<2>(pdf->drawn[0]), "A B");
  EXPECT_EQ(std::get<0>(pdf->drawn[0]), 26);
  EXPECT_EQ(std::get<1>(pdf->drawn[0]), 50);
  EXPECT_EQ(std::get<2>(pdf->drawn[1]), "C");
  EXPECT_EQ(std::get<0>(pdf->drawn[1]), 20 + 4 * 6);
  EXPECT_EQ(R_P_COL().asNumber(), 5);  // printed characters only
}

TEST_F(TextOutTest, PdfFontCodesSwitchWhereTheyStandInTheLine) {
  struct Pdf : rt::Object {
    std::vector<std::string> calls;
    std::string className() const override { return "QPDF"; }
    Value getMember(std::string_view n) override {
      const std::string u = rt::upperName(n);
      if (u == "NBETUSZEL" || u == "NBETUSZEL0") return Value(6);
      if (u == "NBETUMAG") return Value(10);
      if (u == "NCOURIER") return Value("regular");
      if (u == "NCOURIERB") return Value("bold");
      return Value();
    }
    Value callMethod(std::string_view n, rt::Args a) override {
      const std::string u = rt::upperName(n);
      if (u == "DRAWTEXT") calls.push_back(a[3].asString());
      if (u == "SELECTFONT") calls.push_back("font " + a[1].stringOr(""));
      if (u == "SETTEXTUNDERLINE") calls.push_back("underline " + std::to_string(a[1].asInt()));
      return Value();
    }
  };
  StandIn mx("PDFMARGOX", [](rt::Args) { return Value(20); });
  StandIn my("PDFMARGOY", [](rt::Args) { return Value(30); });
  auto pdf = std::make_shared<Pdf>();
  rt::assignVar("oPrint", Value(rt::ObjectPtr(pdf)));
  R_SAY(0, 0, Value(PR_V(5) + "Cikkek" + PR_V(6)));
  R_SAY(1, 0, Value(PR_V(7) + "Total" + PR_V(8)));
  R_SAY(2, 0, Value("Sor"));
  EXPECT_EQ(pdf->calls, (std::vector<std::string>{"font bold", "Cikkek", "font regular", "underline 1", "Total",
                                                  "underline 0", "Sor"}));
}

TEST_F(TextOutTest, DocumentFont) {
  EXPECT_EQ(SMPRFONT_G(), "12.Courier New");
  for (auto [set, want] : std::vector<std::pair<std::string, std::string>>{
           {"6.Arial", "8.Courier New"}, {"Courier New", "8.Courier New"}, {"10.Arial", "10.Arial"}}) {
    rt::publics::set("SMPRFONT_G", Value(set));
    EXPECT_EQ(SMPRFONT_G(), want);
  }
}

TEST_F(TextOutTest, CharacterPrinterBytes) {
  rt::publics::set("SMGrafic", Value(false));
  rt::publics::set("SMPrKod", Value(852));
  SETPRTO(Value(file("out.prn")));
  R_SAY(0, 2, Value("ő"));
  R_SAY(1, 0, Value("ű"));
  R_SAY(1, 3, Value(5), Value("99"));
  EXPECT_EQ(print::PrinterDevice::pcol(), 5);
  print::PrinterDevice::eject();
  R_SAY(0, 0, Value("A"));
  SETPRTO(Value());
  std::ifstream in(file("out.prn"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, std::string("  \x8B\r\n\xFB   5\fA"));
}

TEST_F(TextOutTest, CharacterPrinterOldCodePage) {
  rt::publics::set("SMGrafic", Value(false));
  rt::publics::set("SMPrKod", Value(437));
  SETPRTO(Value(file("out437.prn")));
  R_SAY(0, 0, Value("őŐ"));
  SETPRTO(Value());
  std::ifstream in(file("out437.prn"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::string want;
  rt::ConvStatus st = rt::fromUtf8(TO_437("őŐ"), rt::CodePage::Cp852, want);
  EXPECT_TRUE(st.ok());
  EXPECT_EQ(bytes, want);
  EXPECT_NE(bytes, "\x8B\x8A");
}

TEST_F(TextOutTest, UnmappedPortIsAPrintError) {
  rt::publics::set("SMGrafic", Value(false));
  SETPRTO(Value());
  EXPECT_THROW(R_SAY(0, 0, Value("A")), rt::RuntimeError);
}

}  // namespace
}  // namespace vab::test

namespace vab::test {
namespace {

class TwoTasksTest : public PrintTest {};

TEST_F(TwoTasksTest, TwoTasksPrintingAtOnceKeepTheirOwnOutputAndPosition) {
  // Two function threads print rows into their own files, interleaving row by row.
  rt::publics::set("SMGrafic", rt::Value(false));
  rt::publics::set("SMPrKod", rt::Value(852));
  rt::Task a("threadA"), b("threadB");
  const std::string dir = dir_.string() + "/";
  {
    rt::TaskScope in(a);
    rt::setTaskDataDir(dir);
    SETPRTO(rt::Value(file("a.prn")));
  }
  {
    rt::TaskScope in(b);
    rt::setTaskDataDir(dir);
    SETPRTO(rt::Value(file("b.prn")));
  }
  for (int row = 0; row < 3; ++row) {
    {
      rt::TaskScope in(a);
      R_SAY(row, 1, rt::Value("a"));
    }
    {
      rt::TaskScope in(b);
      R_SAY(row, 2, rt::Value("b"));
      EXPECT_EQ(print::PrinterDevice::pcol(), 3);
    }
  }
  for (rt::Task* t : {&a, &b}) {
    rt::TaskScope in(*t);
    SETPRTO(rt::Value());
  }
  auto read = [&](const std::string& name) {
    std::ifstream in(file(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  EXPECT_EQ(read("a.prn"), " a\r\n a\r\n a");
  EXPECT_EQ(read("b.prn"), "  b\r\n  b\r\n  b");
}

}  // namespace
}  // namespace vab::test
