// An invoice to a foreign partner with a reverse-charge line printed by the built layout-1 print
// (every stage its own): the page carries the partner's address lines, the VAT text picked from
// the "Áfa szöveg típusok" box and the reverse-charge statement, in its long form with
// "FADONYOM.TXT".
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reports/correspondence/vat_texts.h"
#include "sales/invoice_print/invoice_print_fixture.h"
#include "sales/invoice_print2/print_run.h"


namespace vab::testing {
namespace {

constexpr const char* kReverse = "FA : Fordított adózás. Az Áfa fizetésére a vevő adóalany kötelezett.";

class TextPdf : public QPdf {
 public:
  TextPdf() : QPdf("A4") {}
  rt::Value callMethod(std::string_view name, rt::Args a) override {
    if (rt::upper(name) == "DRAWTEXT") texts.emplace_back(rt::alltrim(a[3].stringOr("")));
    return QPdf::callMethod(name, a);
  }
  bool has(const std::string& t) const { return std::find(texts.begin(), texts.end(), t) != texts.end(); }
  bool hasPart(const std::string& part) const {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
  }
  std::vector<std::string> texts;
};

class CorrInvoiceVat : public InvoicePrintTest {
 protected:
  void SetUp() override {
    // The layout's own stages, saved before the shared fixture stands in for them.
    std::vector<rt::FunctionInfo> own;
    for (const char* s : {sales::kHeaderStage, sales::kLineStage, sales::kDiffStage, sales::kTotalsStage, sales::kPayableStage,
                          sales::kClosingStage})
      if (const rt::FunctionInfo* f = rt::findFunction(s)) own.push_back(*f);
    InvoicePrintTest::SetUp();
    for (const rt::FunctionInfo& f : own) stand(f.name, f.fn);
    correspondence::vat_texts_detail::reset();
    rt::publics::set("TelepSzam", Value(1));
    stand("QPdfN", [this](rt::Args) {
      pdf = std::make_shared<TextPdf>();
      return Value(rt::ObjectPtr(pdf));
    });
    stand("RPREVIEW", [](rt::Args) { return Value(true); });
    standInChoiceBox(box);
    stand("ABLAKZAR", [](rt::Args) { return Value(); });
    seedTable("partner", std::vector<Fields>{{{"PSZAM", Value(7)}, {"PNEV", Value("Ausland GmbH")}, {"PORSZ", Value("A")},
                                              {"PCIM", Value("Wien|1010|Ringstraße 1.")}}});
    seedTable("agtor", std::vector<Fields>{{{"ASZAM", Value("FA1")}, {"ANEV", Value("Fordított")}, {"AAFA", Value("FA")}}});
    marker("AFASZOV1.TXT", "Export: adómentes értékesítés\r\n");
    marker("AFASZOV2.TXT", "Közösségen belüli értékesítés\r\nÁfa tv. 89. §\r\n");
    invoice("K1", {{"VEVOKOD", Value(7)}, {"FIZETOKOD", Value(7)}});
    add("szlatet", {{"SZAMLSZM", Value("K1")}, {"CIKKSZAM", Value("FA1")}, {"ELMENNY", Value(1.0, 2)},
                    {"ELEGYSAR", Value(100.0, 2)}, {"SZTAFA", Value("FA")}});
  }
  void TearDown() override {
    correspondence::vat_texts_detail::reset();
    InvoicePrintTest::TearDown();
  }
  void printK1(Value& vat) {
    standOn("K1");
    Value lang;
    sales::SZNYOM(Value(false), vat, lang);
  }
  void printK2InLayout2(Value& vat) {
    standOn("K2");
    Value lang;
    sales::SZ2NYOM(Value(false), vat, lang);
  }
  ChoiceBox box;
  std::shared_ptr<TextPdf> pdf;
};

TEST_F(CorrInvoiceVat, TheForeignInvoiceCarriesTheChosenTextTheStatementAndTheAddress) {
  box.answer = 2;
  Value vat;
  printK1(vat);
  ASSERT_TRUE(pdf);
  EXPECT_EQ(box.title, "Áfa szöveg típusok");
  EXPECT_EQ(box.entries, (std::vector<std::string>{" 1. Áfa szöveg", " 2. Áfa szöveg"}));
  EXPECT_EQ(vat.numberOr(0), 2);
  EXPECT_TRUE(pdf->has("Közösségen belüli értékesítés"));
  EXPECT_TRUE(pdf->has("Áfa tv. 89. §"));
  EXPECT_FALSE(pdf->has("Export: adómentes értékesítés"));
  EXPECT_TRUE(pdf->has(kReverse));
  for (const char* part : {"Wien", "1010", "Ringstraße 1."}) EXPECT_TRUE(pdf->hasPart(part)) << part;
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(CorrInvoiceVat, WithTheMarkerFileTheStatementTakesTwoRows) {
  marker("FADONYOM.TXT", "");
  box.answer = 1;
  Value vat;
  printK1(vat);
  ASSERT_TRUE(pdf);
  EXPECT_TRUE(pdf->has("Export: adómentes értékesítés"));
  EXPECT_FALSE(pdf->has(kReverse));
  EXPECT_TRUE(pdf->has("A számla az Áfa tv.142.p.1.bek B pontja alapján a fordított adózás szabályai"));
  EXPECT_TRUE(pdf->has("szerint készült. Az Áfa fizetésére a vevő adóalany kötelezett."));
}

TEST_F(CorrInvoiceVat, TheSecondLayoutPrintsTheSameTextsAndTheDeliveryAddress) {
  // The goods go to another partner than the payer: its address stands as the delivery address.
  seedTable("partner", std::vector<Fields>{{{"PSZAM", Value(8)}, {"PNEV", Value("Filiale Graz")}, {"PORSZ", Value("A")},
                                            {"PCIM", Value("Graz|8010|Herrengasse 3.")}}});
  invoice("K2", {{"VEVOKOD", Value(8)}, {"FIZETOKOD", Value(7)}});
  add("szlatet", {{"SZAMLSZM", Value("K2")}, {"CIKKSZAM", Value("FA1")}, {"ELMENNY", Value(1.0, 2)},
                  {"ELEGYSAR", Value(100.0, 2)}, {"SZTAFA", Value("FA")}});
  box.answer = 2;
  Value vat;
  printK2InLayout2(vat);
  ASSERT_TRUE(pdf);
  EXPECT_EQ(box.title, "Áfa szöveg típusok");
  EXPECT_EQ(vat.numberOr(0), 2);
  EXPECT_TRUE(pdf->has("Közösségen belüli értékesítés"));
  EXPECT_TRUE(pdf->has("Áfa tv. 89. §"));
  EXPECT_TRUE(pdf->has(kReverse));
  EXPECT_TRUE(pdf->hasPart("8010 Graz, Herrengasse 3."));
  // The kept choice prints again unasked; the delivery address is the partner's address text.
  box.shown = 0;
  stand("PARTCIM", [](rt::Args) { return Value(""); });
  printK2InLayout2(vat);
  EXPECT_EQ(box.shown, 0);
  EXPECT_TRUE(pdf->has("Áfa tv. 89. §"));
  EXPECT_FALSE(pdf->hasPart("Herrengasse"));
}

}  // namespace
}  // namespace vab::testing
