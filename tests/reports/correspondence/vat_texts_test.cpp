// The VAT sentences that the invoices print in their closing part: the VAT texts picked from
// their files (the box, the wrap, the kept choice, the bold frame), the product-fee texts, and the
// reverse-charge and exemption statements by firm and marker file.
#include "reports/correspondence/vat_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rt/codepage.h"
#include "print/job/job.h"
#include "sales/helpers/box_menu_recorder.h"
#include "sales/helpers/print_grid.h"

namespace vab::testing {
namespace {

using rt::Value;

constexpr const char* kReverse = "FA : Fordított adózás. Az Áfa fizetésére a vevő adóalany kötelezett.";

class CorrVatTexts : public PrintGridTest {
 protected:
  void SetUp() override {
    PrintGridTest::SetUp();
    correspondence::vat_texts_detail::reset();
    recordBoxMenu([this](const BoxMenuCall& c) { shown.push_back(c); }, [this] { return answer; });
    rt::registerFunction("ABLAKZAR", [this](rt::Args) { return ++closed, Value(); });
    pdf = job();
    R_P_ROW(Value(10));
  }
  void TearDown() override {
    correspondence::vat_texts_detail::reset();
    PrintGridTest::TearDown();
  }
  // The texts printed, row by row from row 11 on ("" for a row without text).
  std::vector<std::string> printed() const {
    std::vector<std::string> out;
    double last = 10;
    for (const GridText& t : pdf->texts) last = std::max(last, t.row);
    for (double r = 11; r <= last; ++r) out.push_back(pdf->at(r, 2));
    return out;
  }
  Value vat(Value& choice, const Value& mode = {}) {
    std::vector<Value> args{choice, mode};
    const Value r = rt::callFunction("SZAFASZIR", rt::Args(std::span<Value>(args)));
    choice = args[0];
    return r;
  }

  std::shared_ptr<GridPdf> pdf;
  std::vector<BoxMenuCall> shown;
  int answer = 1, closed = 0;
};

TEST_F(CorrVatTexts, TheBoxListsTheFilesByNameAndTheChoiceIsKept) {
  fileInData("AFASZOV2.TXT", "Közösségen belüli termékértékesítés, adómentes\r\nÁfa tv. 89. §\r\n");
  fileInData("afaszov1.txt", "Export\r\n");
  fileInData("AFASZOV10.TXT", "Tizedik\r\n");
  fileInData("KVDSZOV1.TXT", "Termékdíj\r\n");
  answer = 3;
  Value choice;
  EXPECT_EQ(vat(choice).numberOr(-1), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Áfa szöveg típusok");
  EXPECT_EQ(shown[0].entries, (std::vector<std::string>{" 1. Áfa szöveg", " 2. Áfa szöveg", " 3. Áfa szöveg"}));
  EXPECT_EQ(shown[0].helps, (std::vector<std::string>{rt::padr("Export", 30), rt::padr("Tizedik", 30), "Közösségen belüli termékértéke"}));
  EXPECT_EQ(shown[0].start, 1);
  EXPECT_EQ(shown[0].top, 6);
  EXPECT_EQ(shown[0].kind, 3);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(choice.numberOr(0), 3);
  // The whole file, title line included, one row each in the form's column.
  EXPECT_EQ(printed(), (std::vector<std::string>{"Közösségen belüli termékértékesítés, adómentes", "Áfa tv. 89. §"}));
  EXPECT_EQ(R_P_ROW().numberOr(0), 12);
  // The next invoice of the batch prints the kept text unasked.
  EXPECT_EQ(vat(choice).numberOr(-1), 0);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(pdf->all("Áfa tv. 89. §").size(), 2u);
  // A kept number past the files listed now prints nothing.
  choice = Value(4);
  const size_t before = pdf->texts.size();
  EXPECT_EQ(vat(choice).numberOr(-1), 0);
  EXPECT_EQ(pdf->texts.size(), before);
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(CorrVatTexts, EscPrintsNothingAndTheNextInvoiceAsksAgain) {
  fileInData("AFASZOV1.TXT", "Export\r\n");
  answer = 0;
  Value choice("x");
  EXPECT_EQ(vat(choice).numberOr(-1), 0);
  EXPECT_EQ(choice.numberOr(-1), 0);
  EXPECT_TRUE(pdf->texts.empty());
  EXPECT_EQ(closed, 1);
  answer = 1;
  vat(choice);
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(printed(), std::vector<std::string>{"Export"});
}

TEST_F(CorrVatTexts, NoFileNoChoiceOrAnEmptyFilePrintsNothing) {
  Value choice;
  EXPECT_EQ(vat(choice).numberOr(-1), 0);  // no file at all: nothing asked
  EXPECT_TRUE(shown.empty());
  fileInData("AFASZOV1.TXT", "");
  EXPECT_EQ(vat(choice).numberOr(-1), 0);
  EXPECT_EQ(vat(choice, Value(true)).numberOr(-1), 0);
  EXPECT_TRUE(pdf->texts.empty());
}

TEST_F(CorrVatTexts, LongLinesWrapAtTheirOwnWidthAndBlankLinesKeepTheirRow) {
  const std::string x(70, 'x'), y(10, 'y'), z(18, 'z');
  const std::string text = x + " " + y + " " + z + "\r\n   \r\n  Vége  \r\n";
  fileInData("AFASZOV1.TXT", text);
  fileInData("KVDSZOV1.TXT", text);
  Value choice(1);
  EXPECT_EQ(vat(choice, Value(true)).numberOr(-1), 4);  // the rows it would take, nothing printed
  EXPECT_EQ(vat(choice, Value("szöveg")).stringOr(""), text);
  EXPECT_TRUE(pdf->texts.empty());
  vat(choice, Value(false));
  EXPECT_EQ(printed(), (std::vector<std::string>{x + " " + y, z, "", "Vége"}));
  EXPECT_EQ(R_P_ROW().numberOr(0), 14);
  pdf = job();
  R_P_ROW(Value(10));
  Value fee(1);
  rt::callFunction("SZKVTDIR", {fee});
  EXPECT_EQ(printed(), (std::vector<std::string>{x, y + " " + z, "", "Vége"}));
}

TEST_F(CorrVatTexts, TheBoldFrameOnlyForItsInstallation) {
  std::string bytes;
  ASSERT_TRUE(rt::utf8ToCp852("Adómentes értékesítés\r\n", bytes).ok());
  fileInData("AFASZOV1.TXT", bytes);  // the installation's own code page
  for (const char* firm : {"KAVADAZOTI Bt.", "Demo Kft"}) {
    this->firm(firm);
    pdf = job();
    R_P_ROW(Value(10));
    Value choice(1);
    vat(choice);
    ASSERT_EQ(pdf->texts.size(), 1u) << firm;
    EXPECT_EQ(pdf->texts[0], (GridText{11, 2, "Adómentes értékesítés", firm[0] == 'K'})) << firm;
  }
}

TEST_F(CorrVatTexts, TheProductFeeTextCanBeLeftOut) {
  fileInData("KVDSZOV1.TXT", "Termékdíj: a vevőt terheli\r\n");
  fileInData("KVDSZOV2.TXT", "Második\r\n");
  answer = 1;
  Value fee(0);
  std::vector<Value> args{fee};
  rt::callFunction("SZKVTDIR", rt::Args(std::span<Value>(args)));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Termékdíj szöveg típusok");
  EXPECT_EQ(shown[0].entries, (std::vector<std::string>{"Termékdíj szöveg nem kell", " 1. Termékdíj szöveg", " 2. Termékdíj szöveg"}));
  EXPECT_EQ(shown[0].helps[0], "Termékdíj szöveg nem kell");
  EXPECT_EQ(args[0].numberOr(-1), 0);  // left as it was
  EXPECT_TRUE(pdf->texts.empty());
  answer = 2;
  rt::callFunction("SZKVTDIR", rt::Args(std::span<Value>(args)));
  EXPECT_EQ(args[0].numberOr(-1), 1);
  EXPECT_EQ(printed(), std::vector<std::string>{"Termékdíj: a vevőt terheli"});
}

TEST_F(CorrVatTexts, TheStatementsByFirmAndMarkerFile) {
  const std::vector<std::string> longForm{"A számla az Áfa tv.142.p.1.bek B pontja alapján a fordított adózás szabályai",
                                          "szerint készült. Az Áfa fizetésére a vevő adóalany kötelezett."};
  const struct {
    const char* firm;
    bool marker;
    std::vector<std::string> reverse;
    const char* exempt;
  } cases[] = {
      {"Demo Kft", false, {kReverse}, "TA : Adó alóli mentesség közérdekű jellegére tekintettel"},
      {"Demo Kft", true, longForm, "TA : Adó alóli mentesség közérdekű jellegére tekintettel"},
      {"GATOPAZ Zrt.", false, longForm, "TA : Adó alóli mentesség közérdekű jellegére tekintettel"},
      {"Kigi Kft.", false, {kReverse}, "TA : Mentes az adó alól"},
      {"A KIGI Kft.", false, {kReverse}, "TA : Adó alóli mentesség közérdekű jellegére tekintettel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.firm) + (c.marker ? " with FADONYOM.TXT" : ""));
    firm(c.firm);
    std::filesystem::remove(data_ / "FADONYOM.TXT");
    if (c.marker) fileInData("FADONYOM.TXT", "");
    correspondence::vat_texts_detail::reset();  // each case a new run
    pdf = job();
    R_P_ROW(Value(10));
    rt::callFunction("SPECAFASZ");
    rt::callFunction("SPECAFASZTA");
    std::vector<std::string> all = c.reverse;
    all.push_back(c.exempt);
    EXPECT_EQ(printed(), all);
  }
  // The long form's marker is looked for once a run.
  EXPECT_FALSE(correspondence::FADOSZOV());
  fileInData("FADONYOM.TXT", "");
  EXPECT_FALSE(rt::callFunction("FADOSZOV").logicalOr(true));
}

TEST_F(CorrVatTexts, ABinaryOrOversizedTextIsNamedAndNothingOfItPrints) {
  std::vector<std::string> told;
  rt::registerFunction("RMESSAGEBOX", [&told](rt::Args a) { return told.push_back(a[3].stringOr("")), Value(); });
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a binary file", std::string("Export\r\n\0\x07\x01PK", 11)},
      {"an oversized file", "Export\r\n" + std::string(300 * 1024, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    told.clear();
    fileInData("AFASZOV1.TXT", c.bytes);
    pdf = job();
    R_P_ROW(Value(10));
    Value choice(1);
    EXPECT_EQ(vat(choice).numberOr(-1), 0);
    EXPECT_TRUE(pdf->texts.empty());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("AFASZOV1.TXT"), std::string::npos) << told[0];
    choice = Value();
    vat(choice);  // in the box it has no title
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().helps, std::vector<std::string>{std::string(30, ' ')});
  }
}

}  // namespace
}  // namespace vab::testing
