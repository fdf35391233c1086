// Letters from text templates: what each template line prints (markers, the "#" fallback, values
// that are no text, line continuation, page breaks, the control-code redirect) on PDF and on a
// character printer, and hostile templates whose expressions are refused or fail: each is shown
// in the substitution error box, changes nothing and the letter goes on.
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/print/printer_device.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "reports/correspondence/letter_template.h"
#include "sales/helpers/print_grid.h"

namespace vab::reports {
namespace {

using rt::Value;
namespace fs = std::filesystem;

struct Box {
  std::string title, text;
};

class LetterTemplateTest : public vab::testing::PrintGridTest {
 protected:
  void SetUp() override {
    PrintGridTest::SetUp();
    letter_detail::resetMarker();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back({a[2].stringOr(""), a[3].stringOr("")});
      return Value("");
    }, 0, 8);
    vars_ = std::make_unique<rt::PrivateScope>();
    vars_->declare("cPartner", Value("Kovács Kft"));
    vars_->declare("cJel", Value("@cPartner@"));
    vars_->declare("nOsszeg", Value::number(1234.5, 2));
  }
  void TearDown() override {
    vars_.reset();
    letter_detail::resetMarker();
    PrintGridTest::TearDown();
  }
  // Writes the template (code page 852) and prints it on a fresh PDF job; the job's texts.
  std::shared_ptr<vab::testing::GridPdf> letter(const std::string& text, const char* name = "LEVEL.TXT") {
    fileInData(name, rt::fromUtf8Subst(text, rt::CodePage::Cp852));
    auto pdf = job();
    MEMKIIR(Value(name), Value(), Value(true));
    return pdf;
  }
  static std::vector<std::string> textsOf(const vab::testing::GridPdf& p) {
    std::vector<std::string> out;
    for (const auto& t : p.texts) out.push_back(t.text);
    return out;
  }
  std::vector<Box> boxes;
  std::unique_ptr<rt::PrivateScope> vars_;
};

TEST_F(LetterTemplateTest, EachLinePrintsWhatItsExpressionsYield) {
  struct Case {
    std::string line;
    std::vector<std::string> printed;  // texts drawn, in order
    int errors;
  };
  const std::vector<Case> cases = {
      {"Kedves Partner   ", {"Kedves Partner"}, 0},
      {"Tisztelt @cPartner@ !", {"Tisztelt Kovács Kft !"}, 0},
      {"Ára 5@ forint", {"Ára 5@ forint"}, 0},  // lone marker, no "#"
      {"a@b #cPartner# c", {"a@b Kovács Kft c"}, 0},  // the "#" fallback keeps the "@"
      {"a@b #c", {"a@b #c"}, 0},
      {"#cPartner#", {"#cPartner#"}, 0},  // "#" alone is plain text
      {"x@@y", {"xy"}, 1},  // an empty expression is an error, the rest prints
      {"Összeg: @nOsszeg@ Ft", {"Összeg:  Ft"}, 1},  // a number is no text
      {"Összeg: @ERTTAG(nOsszeg)@", {"Összeg:       1,234.50"}, 0},
      {"@cJel@", {"@cPartner@"}, 0},  // a value is not substituted again
      {"a;\nb", {"a;", "b"}, 0},  // ";" means nothing on PDF
      {std::string(130, 'x'), {std::string(128, 'x'), "xx"}, 0},  // past the width: the next row
      {"@REPLICATE('y', 130)@", {std::string(128, 'y'), "yy"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    boxes.clear();
    auto pdf = letter(c.line);
    EXPECT_EQ(textsOf(*pdf), c.printed);
    EXPECT_EQ(static_cast<int>(boxes.size()), c.errors);
    for (const Box& b : boxes) {
      EXPECT_EQ(b.title, "Helyettesítési hiba !");
      EXPECT_EQ(b.text.substr(0, c.line.size()), c.line);
      EXPECT_TRUE(b.text.ends_with("|A helyettesítés kifejezése hibás ! Javítsa !")) << b.text;
    }
  }
  // The failed number names the operation and its operands.
  boxes.clear();
  letter("@nOsszeg@");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("|+|"), std::string::npos) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("1234.50"), std::string::npos) << boxes[0].text;
}

TEST_F(LetterTemplateTest, RowsPagesAndControlCodes) {
  // Lines go one under the other from the row after the current one, at the left column.
  {
    fileInData("SOR.TXT", "egy\r\nketto\r\n\r\nnegy");
    auto pdf = job();
    R_SAY(4, 0, Value(""));
    MEMKIIR(Value("SOR.TXT"), Value(), Value(), Value(7));
    EXPECT_TRUE(pdf->has({5, 7, "egy", false}));
    EXPECT_TRUE(pdf->has({6, 7, "ketto", false}));
    EXPECT_TRUE(pdf->has({8, 7, "negy", false}));
  }
  // The page is broken after a row at the limit only while three or more lines follow.
  auto lines = [](int n) {
    std::string t;
    for (int i = 1; i <= n; ++i) t += "sor" + std::to_string(i) + "\r\n";
    return t;
  };
  for (auto [n, pages] : std::vector<std::pair<int, int>>{{7, 0}, {8, 1}, {5, 0}}) {
    SCOPED_TRACE(n);
    fileInData("HOSSZU.TXT", lines(n));
    auto pdf = job();
    pdf->nMaxSorPdf = 5;
    MEMKIIR(Value("HOSSZU.TXT"));
    EXPECT_EQ(pdf->newPages, pages);
    if (pages) {
      EXPECT_TRUE(pdf->has({1, 0, "sor6", false}));
    }
  }
  // A form feed ends its page after its line.
  {
    auto pdf = letter("elso\x0c\nmasodik");
    EXPECT_EQ(pdf->newPages, 1);
    EXPECT_TRUE(pdf->has({1, 0, "elso", false}));
    EXPECT_TRUE(pdf->has({1, 0, "masodik", false}));
  }
  // A memo over several rows: its first line in place, the rest below it at K_POS + the offset.
  {
    vars_->declare("cMemo", Value("első sor\r\nmásodik\r\nharmadik"));
    auto pdf = letter("Megj: @MEMO_IR(cMemo, 1)@\n@MEMO_IR(cMemo, 2, 3)@\nutána");
    EXPECT_TRUE(pdf->has({1, 0, "Megj: első sor", false}));
    EXPECT_TRUE(pdf->has({2, 5, "második", false}));
    EXPECT_TRUE(pdf->has({3, 5, "harmadik", false}));
    EXPECT_TRUE(pdf->has({5, 0, "utána", false}));
  }
  // The letter's date format.
  {
    rt::DateFormatScope kept("dd/mm/yyyy");
    auto pdf = letter("@DTOC(STOD('20190301'))@ @RDF('yyyy.mm.dd')@@DTOC(STOD('20190301'))@");
    EXPECT_EQ(textsOf(*pdf), (std::vector<std::string>{"01/03/2019 2019.03.01"}));
  }
  // "Pr_V" exactly is redirected to the graphic font change; other letter cases are not.
  std::vector<std::string> calls;
  rt::registerLetterFunction("WIN_PR_V", [&](rt::Args a) { calls.push_back("WIN_PR_V " + std::to_string(a[1].asInt())); return Value(""); }, 1, 1);
  rt::registerLetterFunction("PR_V", [&](rt::Args a) { calls.push_back("PR_V " + std::to_string(a[1].asInt())); return Value(""); }, 0, 1);
  auto pdf = letter("@Pr_V(5)@vastag@PR_V(6)@ @pr_v(7)@");
  EXPECT_EQ(calls, (std::vector<std::string>{"WIN_PR_V 5", "PR_V 6", "PR_V 7"}));
  EXPECT_EQ(textsOf(*pdf), (std::vector<std::string>{"vastag"}));
  EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

TEST_F(LetterTemplateTest, MarkerFileAndMissingTemplate) {
  struct Case {
    const char* marker;  // CSEREKAR.TXT's bytes, nullptr: no file
    std::string line, printed;
  };
  const std::vector<Case> cases = {
      {nullptr, "a @cPartner@ $cPartner$", "a Kovács Kft $cPartner$"},
      {"", "a @cPartner@", "a Kovács Kft"},
      {" $", "a @cPartner@ $cPartner$", "a Kovács Kft $cPartner$"},
      {"$\r\n", "a @cPartner@ $cPartner$", "a @cPartner@ Kovács Kft"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + (c.marker ? std::string(" marker '") + c.marker + "'" : ""));
    letter_detail::resetMarker();
    fs::remove(data_ / "CSEREKAR.TXT");
    if (c.marker) fileInData("CSEREKAR.TXT", c.marker);
    auto pdf = letter(c.line);
    EXPECT_EQ(textsOf(*pdf), (std::vector<std::string>{c.printed}));
    // Read once a run: a changed file counts from the next start.
    fileInData("CSEREKAR.TXT", "%");
    EXPECT_EQ(CSERECHAR(), c.marker && c.marker[0] == '$' ? "$" : "@");
  }
  boxes.clear();
  auto pdf = job();
  MEMKIIR(Value("NINCS.TXT"));
  EXPECT_TRUE(pdf->texts.empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Nem elérhető A NINCS.TXT minta állomány !");
  // A binary or oversized file is named and nothing of it printed.
  for (const auto& [name, bytes] : std::vector<std::pair<const char*, std::string>>{
           {"BIN.TXT", std::string("@cPartner@\0\x01", 12)}, {"NAGY.TXT", std::string(kMaxTemplateBytes + 1, 'x')}}) {
    boxes.clear();
    fileInData(name, bytes);
    pdf = job();
    MEMKIIR(Value(name));
    EXPECT_TRUE(pdf->texts.empty()) << name;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(name), std::string::npos);
  }
}

TEST_F(LetterTemplateTest, CharacterPrintingJoinsLinesEndingInSemicolon) {
  rt::publics::set("SMGrafic", Value(false));
  rt::publics::set("SMPdf", Value(false));
  rt::publics::set("SMPRTIP", Value("EPSON FX"));
  const std::string out = (dir_ / "level.prn").string();
  fileInData("KAR.TXT", "Eleje;\r\nfolytatas @Pr_V(5)@x\r\nharmadik;\r\n");
  print::PrinterDevice::setPrintFile(out);
  MEMKIIR(Value("KAR.TXT"), Value(), Value(true), Value(2));
  print::PrinterDevice::close();
  std::string bytes;
  ASSERT_TRUE(rt::readFile(out, bytes));
  // One row for the first two lines, the bold code in it, the last line's ";" dropped, and the
  // closing form feed.
  EXPECT_NE(bytes.find("  Elejefolytatas \x1b" "Ex"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("  harmadik"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find(';'), std::string::npos) << bytes;
  EXPECT_EQ(bytes.back(), '\x0c');

  // Into a file of the "SZOVEG" folder; the printer output is given back as it was.
  fs::create_directories(data_ / "SZOVEG");
  print::PrinterDevice::setPrintFile(out);
  MEMKIIR(Value("KAR.TXT"), Value("level.txt"));
  EXPECT_EQ(print::PrinterDevice::printFile(), out);
  print::PrinterDevice::close();
  ASSERT_TRUE(rt::readFile((data_ / "SZOVEG" / "level.txt").string(), bytes));
  EXPECT_NE(bytes.find("harmadik"), std::string::npos) << bytes;
  // A name that is a path is refused: nothing is written anywhere.
  for (const char* bad : {"../kint.txt", "/tmp/kint.txt", "..\\kint.txt"}) {
    boxes.clear();
    MEMKIIR(Value("KAR.TXT"), Value(bad));
    EXPECT_EQ(boxes.size(), 1u) << bad;
  }
  EXPECT_FALSE(fs::exists(data_ / "kint.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "kint.txt"));
}

// Hostile templates: every expression that would write, delete, run, open or compile is refused
// or ends in its error; the box names it; nothing changes; the next line still prints.
TEST_F(LetterTemplateTest, HostileExpressionsAreReportedAndChangeNothing) {
  fileInData("KEEP.TXT", "marad");
  const fs::path touched = dir_ / "touched";
  vars_->declare("cX", Value("FERASE('KEEP.TXT')"));
  const std::string deep = std::string(10000, '(') + "1" + std::string(10000, ')');
  struct Case {
    std::string expr, named;  // the expression and what its box names
  };
  const std::vector<Case> cases = {
      {"RUNCMD('touch " + touched.string() + "')", "RUNCMD"},
      {"MEMOWRIT('KEEP.TXT', 'x')", "MEMOWRIT"},
      {"FERASE('KEEP.TXT')", "FERASE"},
      {"TYPE('FERASE(\"KEEP.TXT\")')", "TYPE"},
      {"&cX", "&"},
      {"cPartner := 'x'", "assignment"},
      {"oPrint:Destroy()", "object access"},
      {"DB_IO(partner, 5)", "DB_IO"},
      {"Eval({|| FERASE('KEEP.TXT')})", "FERASE"},
      {deep, "nested too deeply"},
      {"REPLICATE('x', 2^30)", "REPLICATE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr.substr(0, 60));
    boxes.clear();
    auto pdf = letter("Eleje @" + c.expr + "@ vége\r\nTovább @cPartner@");
    EXPECT_EQ(textsOf(*pdf), (std::vector<std::string>{"Eleje  vége", "Tovább Kovács Kft"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Helyettesítési hiba !");
    EXPECT_NE(boxes[0].text.find(c.named), std::string::npos) << boxes[0].text.substr(0, 300);
    std::string kept;
    EXPECT_TRUE(rt::readFile((data_ / "KEEP.TXT").string(), kept));
    EXPECT_EQ(kept, "marad");
    EXPECT_FALSE(fs::exists(touched));
    Value v;
    ASSERT_TRUE(rt::findVar("cPartner", v));
    EXPECT_EQ(v.stringOr(""), "Kovács Kft");
  }
}

}  // namespace
}  // namespace vab::reports
