// The page heading of a printed list on a text printer and on a graphic page.
#include "print/report/page_heading.h"

#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "report_support.h"

namespace vab::test {
namespace {

using rt::Value;
using namespace report;

class PageHeadingTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    rt::clock::setFixedLocal(2026, 3, 14);
    ctx().layout.cHeadLine1 = "Név                  Összeg";
    ctx().layout.nListWidth = 27;
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    ReportTest::TearDown();
  }
  // The rows written since `from`, without the underline codes.
  std::vector<std::string> rowsSince(size_t from) {
    std::string bytes = written().substr(from);
    for (const std::string& code : {std::string("\x1b-\x01", 3), std::string("\x1b-\x00", 3)})
      for (size_t p; (p = bytes.find(code)) != std::string::npos;) bytes.erase(p, 3);
    const std::string out = rt::toUtf8(bytes, rt::CodePage::Cp852);
    std::vector<std::string> rows;
    std::string cur;
    for (char ch : out) {
      if (ch == '\n') {
        rows.push_back(cur);
        cur.clear();
      } else if (ch != '\r') {
        cur += ch;
      }
    }
    rows.push_back(cur);
    return rows;
  }
};

TEST_F(PageHeadingTest, FreshPageFromRowOneWithoutFormFeed) {
  print::PrinterDevice::setPrc(30, 4);
  const size_t from = written().size();
  print::PrinterDevice::setPrc(30, 4);
  Value page(4);
  FEJLECIR(Value("Próba Kft."), page, Value("Vevők listája"), Value(), Value(), Value(60), Value(true), Value());
  EXPECT_EQ(page.asNumber(), 5);
  const std::string raw = written().substr(from);
  EXPECT_EQ(raw.find('\f'), std::string::npos);
  const auto rows = rowsSince(from);
  ASSERT_GE(rows.size(), 6u);
  EXPECT_EQ(rows[1], "Próba Kft. 2026.03.14   5.lap");  // right edge of the list, one blank after the firm
  // The title centred and underlined (codes around it, taking no room).
  EXPECT_NE(rows[2].find("Vevők listája"), std::string::npos);
  EXPECT_NE(raw.find(std::string("\x1b-\x01", 3)), std::string::npos);
  EXPECT_EQ(rows[3], rt::replicate("─", 27));
  EXPECT_EQ(rows[4], "Név                  Összeg");
  EXPECT_EQ(rows[5], rt::replicate("═", 27));  // no second heading row: three heading rows
}

TEST_F(PageHeadingTest, PageBreakDueFromRowFiftySeven) {
  struct Case {
    int row;
    Value newPage;
    bool breaks;
  } cases[] = {{57, Value(), true}, {56, Value(), false}, {56, Value(true), true}, {0, Value(true), true}};
  for (const Case& c : cases) {
    const size_t from = written().size();
    print::PrinterDevice::setPrc(c.row, 0);
    Value page(1);
    FEJLECIR(Value("Cég"), page, Value("Cím"), c.newPage, Value(), Value(60), Value(), Value());
    const std::string raw = written().substr(from);
    EXPECT_EQ(page.asNumber(), c.breaks ? 2 : 1) << c.row;
    // A form feed only when the printer is not already at the top of a page.
    EXPECT_EQ(raw.find('\f') != std::string::npos, c.breaks && c.row != 0) << c.row;
    if (!c.breaks) {
      // Two rows down, then the title and the headings repeated.
      EXPECT_EQ(raw.substr(0, 7), "\r\n\r\n \r\n");
    }
  }
}

TEST_F(PageHeadingTest, TitleLinesWrappingLanguageAndDateHook) {
  const std::string sep = rt::chr(255);
  const std::string title = "Első sor" + sep + "Második sor" + sep + "Harmadik";
  // Page 2 of a numbering: only the first title line, unless all are asked.
  for (bool all : {false, true}) {
    const size_t from = written().size();
    print::PrinterDevice::setPrc(0, 0);
    Value page(1);
    FEJLECIR(Value("C"), page, Value::array({Value(title)}), Value(true), Value(), Value(60), Value(), Value(all));
    const auto rows = rowsSince(from);
    const std::string joined = [&] {
      std::string j;
      for (const auto& r : rows) j += r + "|";
      return j;
    }();
    EXPECT_NE(joined.find("Első sor"), std::string::npos);
    EXPECT_EQ(joined.find("Harmadik") != std::string::npos, all) << joined;
  }
  // A long line: " vagy " becomes "/", the rest is cut at the width less 5 and centred.
  {
    const size_t from = written().size();
    print::PrinterDevice::setPrc(0, 0);
    Value page(0);
    FEJLECIR(Value("C"), page, Value("Vevő vagy szállító szerinti forgalmi kimutatás"), Value(), Value(), Value(60),
             Value(true), Value());
    const auto rows = rowsSince(from);
    std::vector<std::string> titleRows(rows.begin() + 2, rows.end() - 3);
    ASSERT_GE(titleRows.size(), 2u);
    EXPECT_EQ(rt::alltrim(titleRows[0]), "Vevő/szállító");  // cut after the last blank within 22
    EXPECT_EQ(rt::alltrim(titleRows[1]), "szerinti forgalmi kimutatás");
    for (const auto& r : titleRows) EXPECT_LE(rt::utf8Length(rt::alltrim(r)), 27u) << r;  // within the list width
  }
  // German page text; a text date hook stands for the date and moves the page text.
  {
    StandIn lang("R_NYELVM", [](rt::Args) { return Value(2); });
    rt::PrivateScope s;
    s.declare("SpecModDat", Value("1999. dec."));
    const size_t from = written().size();
    print::PrinterDevice::setPrc(0, 0);
    Value page(0);
    FEJLECIR(Value("C"), page, Value("T"), Value(), Value(), Value(60), Value(true), Value());
    const auto rows = rowsSince(from);
    EXPECT_EQ(rows[1], "C      1999. dec.   1.Seite");
  }
}

}  // namespace
}  // namespace vab::test
