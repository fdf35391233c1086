// Postal cheques: the payer check digit, the split of the amount in words at a hyphenation mark,
// where the items of a cheque land for a position file, and the test page as a character printer
// receives it.
#include "reports/correspondence/cheques.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "master/master_fixture.h"
#include "platform/print/printer_device.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "print/text/printer_codes.h"

namespace vab::testing {
namespace {

using reports::ChequeAdjust;
using reports::ChequeData;
using reports::ChequeStep;
using rt::Value;

TEST(ChequeDigits, CheckDigitsAndSplitsAtTheHyphenationMark) {
  struct Digit {
    const char* in;
    const char* out;
  } digits[] = {{"0056002008123456", "9"}, {"0056-0020-0812-3456", "9"}, {"005600", "2"}, {"0", "0"},
                {"18", "2"},               {"1-8", "2"},                  {"91", "9"},     {"", "0"}};
  for (const Digit& d : digits) EXPECT_EQ(reports::LUHNCDWGEN(d.in), d.out) << d.in;

  struct Split {
    const char* in;
    int width;
    const char* text;
    const char* rest;
  } splits[] = {
      {"abc|defg|hi|jk", 6, "abc-", "defghijk"},  // the second mark, counted without the first, lies beyond
      {"ab|cd|efgh", 6, "abcd-", "efgh"},         // both within: the later one
      {"abcdefgh", 6, "-", "abcdefgh"},           // no mark
      {"ötezer|kettő|száz", 8, "ötezer-", "kettőszáz"},
  };
  for (const Split& s : splits) {
    std::string text = s.in, rest;
    reports::FTDARABOL(text, rest, s.width);
    EXPECT_EQ(text, s.text) << s.in;
    EXPECT_EQ(rest, s.rest) << s.in;
  }
}

// The texts of the steps with their row and column.
struct At {
  double row, col;
  std::string text;
  bool operator==(const At&) const = default;
};
std::vector<At> says(const std::vector<ChequeStep>& steps) {
  std::vector<At> out;
  for (const ChequeStep& s : steps)
    if (s.kind == ChequeStep::Say) out.push_back({s.row, s.col, s.text});
  return out;
}
std::ostream& operator<<(std::ostream& o, const At& a) { return o << "(" << a.row << "," << a.col << ",\"" << a.text << "\")"; }

ChequeData sample(double amount, const std::string& invoice = "2008123456") {
  ChequeData d;
  d.name = "Fa Bt.";
  d.town = "Budapest";
  d.street = "Fő utca 1.";
  d.postcode = 1111;
  d.amount = amount;
  d.invoice = invoice;
  d.partnerCode = 5600;
  return d;
}

TEST(ChequeLayout, ItemsMoveWithThePositionFile) {
  // An empty position file: the amount at row 1 + 0, columns 1 + 1 and 1 + 28.
  const ChequeAdjust none = reports::chequeAdjustments("");
  std::vector<At> s = says(reports::chequeSteps(sample(35000), 1, 1, 1, none, false));
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(s[0], (At{1, 2, "xxx35000xxx"}));
  EXPECT_EQ(s[1], (At{1, 29, "xxx35000xxx"}));
  // The payer identifier with its check digit, the invoice label, the postcode in its boxes.
  EXPECT_NE(std::find(s.begin(), s.end(), At{8, 30, "00560020081234569"}), s.end());
  EXPECT_NE(std::find(s.begin(), s.end(), At{9, 12, "Számla"}), s.end());
  EXPECT_NE(std::find(s.begin(), s.end(), At{14, 56, "1 1 1 1"}), s.end());
  // No invoice number: neither number nor label, the identifier is the partner code's.
  s = says(reports::chequeSteps(sample(35000, ""), 1, 1, 1, none, false));
  EXPECT_NE(std::find(s.begin(), s.end(), At{8, 30, "0056002"}), s.end());
  EXPECT_NE(std::find(s.begin(), s.end(), At{9, 12, ""}), s.end());

  // Line 3 moves the amount in figures; 0 there leaves it; line 17 steps the later cheques.
  struct Case {
    const char* file;
    int place;
    double amountRow;
  } cases[] = {{"1\r\n1\r\n-2\r\n", 1, -1}, {"1\n1\n0\n", 1, 1}, {"\n\n\n", 1, 1},
               {"1\n1\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n3\n", 2, 26}, {"1\n1\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n3\n", 3, 48},
               {"", 2, 23},     {"", 3, 45}, {"1\n1\nx5\n", 1, 1}};
  for (const Case& c : cases) {
    const std::vector<At> a = says(reports::chequeSteps(sample(35000), c.place, 1, 1, reports::chequeAdjustments(c.file), false));
    EXPECT_EQ(a.at(0).row, c.amountRow) << c.file << " / " << c.place;
  }
}

TEST(ChequeLayout, ShortAndLongWordsForms) {
  const ChequeAdjust none;
  // 21 characters with both "x": the short form at its two places.
  ASSERT_EQ(rt::utf8Length("xKilencvenkilencezerx"), 21u);
  std::vector<At> s = says(reports::chequeSteps(sample(99000), 1, 1, 1, none, false));
  EXPECT_EQ(s[2], (At{4, 1, "xKilencvenkilencezerx"}));
  EXPECT_EQ(s[3], (At{4, 28, "xKilencvenkilencezerx"}));
  EXPECT_EQ(std::count_if(s.begin(), s.end(), [](const At& a) { return a.text == "-"; }), 0);

  // 22 characters: the "-" row, the text on the right part and condensed on the left.
  const std::string words = "xHetvenezer-nyolcszázx";
  ASSERT_EQ(rt::utf8Length(words), 22u);
  const std::vector<ChequeStep> steps = reports::chequeSteps(sample(70800), 1, 1, 1, none, false);
  s = says(steps);
  EXPECT_EQ((std::vector<At>(s.begin() + 2, s.begin() + 7)),
            (std::vector<At>{{3, 1, ""}, {3, 2, "-"}, {3, 28, "-"}, {4, 28, words}, {4, 1, words}}));
  std::vector<int> kinds;
  for (const ChequeStep& st : steps) kinds.push_back(st.kind == ChequeStep::Code ? st.code : st.kind == ChequeStep::Say ? 0 : -1);
  // code 1, two figures, the "-" row, the right text, a carriage return, condensed 3 .. 4.
  EXPECT_EQ((std::vector<int>(kinds.begin(), kinds.begin() + 11)), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, -1, 3, 0, 4}));

  // Longer than 30 on graphic printing: 12 characters per inch around the right text, the
  // condensed one at 1.6 times the column.
  const std::vector<ChequeStep> g = reports::chequeSteps(sample(12345), 1, 1, 2, none, true);
  s = says(g);
  const auto cond = std::find_if(s.begin(), s.end(), [](const At& a) { return a.row == 4 && a.col < 27; });
  ASSERT_NE(cond, s.end());
  EXPECT_DOUBLE_EQ(cond->col, 3.2);
  EXPECT_EQ(std::count_if(g.begin(), g.end(), [](const ChequeStep& st) { return st.kind == ChequeStep::CarriageReturn; }), 0);
}

class ChequePage : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("cheque");
    openDataDir();
    appendRecord("partner", std::vector<std::pair<std::string, Value>>{{"PSZAM", Value(5600)}, {"PNEV", Value("Minta Kft.")}});
    rt::registerFunction("PARTCIM", [](rt::Args) { return Value("Budapest\r\n1111\r\nFő utca 1."); });
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("SMPRTIP", Value("EPSON FX"));
    detail::resetPrinterCodes();
    out_ = (dir_ / "csekk.prn").string();
    print::PrinterDevice::setPrintFile(out_);
  }
  void TearDown() override {
    print::PrinterDevice::close();
    detail::resetPrinterCodes();
    closeDataDir();
  }
  // The printed lines, escape sequences left out.
  std::vector<std::string> lines() {
    print::PrinterDevice::close();
    std::ifstream in(out_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string bytes = ss.str(), clean;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\x1b') {
        i += (i + 1 < bytes.size() && (bytes[i + 1] == 'x' || bytes[i + 1] == 'k' || bytes[i + 1] == '-')) ? 2 : 1;
        continue;
      }
      if (bytes[i] == '\x0f' || bytes[i] == '\x12' || bytes[i] == '\f') continue;
      clean += bytes[i];
    }
    std::vector<std::string> out;
    std::stringstream rows(clean);
    for (std::string l; std::getline(rows, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      out.push_back(l);
    }
    return out;
  }
  std::string out_;
};

TEST_F(ChequePage, TheTestPagePrintsThreeChequesWhereThePositionFileSays) {
  EXPECT_TRUE(rt::isEntryPoint("CSEKKNYOM"));
  std::ofstream(data_ / "CSEKKPOS.TXT") << "2\r\n1\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n3\r\n";
  // The first two lines through the position-file reader.
  rt::registerFunction("KROWPOS", [](rt::Args) {
    rt::assignVar("K_ROW", Value(2));
    return Value();
  });
  reports::CSEKKNYOM();
  const std::vector<std::string> l = lines();
  auto rowOf = [&](const std::string& text) {
    for (size_t i = 0; i < l.size(); ++i)
      if (l[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  const int first = rowOf("xxx35000xxx");
  ASSERT_GE(first, 0);
  EXPECT_EQ(rowOf("xxx55000xxx") - first, 25);
  EXPECT_EQ(rowOf("xxx95000xxx") - first, 47);
  EXPECT_EQ(rowOf("00560020081234569") - first, 7);
  EXPECT_EQ(rowOf("Minta Kft.") - first, 10);
  EXPECT_NE(l.at(static_cast<size_t>(first + 10)).find("Minta Kft."), l.at(static_cast<size_t>(first + 10)).rfind("Minta Kft."));
  EXPECT_EQ(rowOf("1 1 1 1") - first, 13);
  EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");
}

}  // namespace
}  // namespace vab::testing
