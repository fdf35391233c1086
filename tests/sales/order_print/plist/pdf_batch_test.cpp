// The batch run that makes a PDF of every document prints the orders and the offers through the
// order letter: each living order and offer once, with PDF output on, each letter a page of its
// own; without the letter routine the run says so for orders and for offers and prints nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <span>

#include "../../sales_fixture.h"
#include "platform/print/print_test_util.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "print/job/print_state.h"
#include "print/job/text_out.h"
#include "print/pdf/pdf_object.h"
#include "sales/helpers/document_folders.h"
#include "sales/helpers/named_stand_in.h"
#include "util/value_text.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;
using rt::Value;

// No routine under a name for the time of a test; the registered one comes back.
class Missing {
 public:
  explicit Missing(std::string name) : name_(std::move(name)) {
    if (const rt::FunctionInfo* f = rt::findFunction(name_)) kept_ = *f;
    rt::unregisterFunction(name_);
  }
  ~Missing() {
    if (kept_) rt::registerFunction(*kept_);
  }
  Missing(const Missing&) = delete;
  Missing& operator=(const Missing&) = delete;

 private:
  std::string name_;
  std::optional<rt::FunctionInfo> kept_;
};

class OrderPdfBatch : public SalesTest {
 protected:
  void SetUp() override {
    openData("kakupdf");
    rt::publics::set("SMGrafic", Value(true));
    rt::publics::set("SMPdf", Value(false));
    seedTable("rendfej", std::vector<Row>{{{"RRENDSZAM", Value(50)}, {"RVEVOKOD", Value(1)}}, {{"RRENDSZAM", Value(51)}, {"RVEVOKOD", Value(1)}}});
    seedTable("rendfej", std::vector<Row>{{{"RRENDSZAM", Value(52)}}}, true);  // deleted: not printed
    seedTable("rendfeja", std::vector<Row>{{{"RRENDSZAM", Value(70)}, {"RVEVOKOD", Value(1)}}});
    table::workAreas().closeAll();
  }
  std::vector<std::string> messages;
  NamedStandIn box_{"RMESSAGEBOX", [this](rt::Args a) {
                      messages.push_back(a[3].stringOr(""));
                      return Value();
                    }};
  NamedStandIn bar_{"MOZIZ", [](rt::Args) { return Value(true); }};
  NamedStandIn invoices_{"SZAMLANYOM", [](rt::Args) { return Value(); }};
};

TEST_F(OrderPdfBatch, EveryLivingOrderAndOfferIsPrintedThroughTheLetterAsAPdfPage) {
  std::vector<std::string> letters;
  // The letter: one page with its number, in the print object the PDF setting asks for.
  NamedStandIn letter("LEVELP", [&](rt::Args a) {
    const std::string number = LTRIMSTR(a[1]);
    const bool offer = a[2].logicalOr(false);
    Value pdfOn;
    rt::findVar("SMPdf", pdfOn);
    letters.push_back(number + (offer ? " offer" : " order") + (pdfOn.logicalOr(false) ? " pdf" : " printer"));
    rt::PrivateScope scope;
    auto pdf = std::make_shared<QPdf>("A4");
    scope.declare("oPrint", Value(rt::ObjectPtr(pdf)));
    printState() = PrintTaskState{};
    R_SAY(3, 4, Value(std::string(offer ? "Ajánlat" : "Rendelés") + " " + number));
    std::vector<Value> file{Value((data_ / (number + ".pdf")).string())};
    pdf->callMethod("SaveToFile", rt::Args(std::span<Value>(file)));
    return Value();
  });
  sales::KAKUPDF();
  EXPECT_EQ(letters, (std::vector<std::string>{"50 order pdf", "51 order pdf", "70 offer pdf"}));
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(rt::publics::get("SMPdf").logicalOr(true));  // only the run's own prints went to PDF
  for (const auto& [number, word] : std::vector<std::pair<std::string, std::string>>{{"50", "Rendelés"}, {"51", "Rendelés"}, {"70", "Ajánlat"}}) {
    const auto words = print::test::pdfWords((data_ / (number + ".pdf")).string());
    ASSERT_GE(words.size(), 2u) << number;
    EXPECT_EQ(words[0].text.toStdString(), word);
    EXPECT_EQ(words[1].text.toStdString(), number);
  }
  EXPECT_FALSE(fs::exists(data_ / "52.pdf"));
}

TEST_F(OrderPdfBatch, WithoutTheLetterTheRunSaysSoForOrdersAndOffers) {
  const Missing letter("LEVELP");
  sales::KAKUPDF();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].rfind("A rendelés nyomtatása", 0), 0u) << messages[0];
  EXPECT_EQ(messages[1].rfind("Az ajánlat nyomtatása", 0), 0u) << messages[1];
  for (const std::string& m : messages) EXPECT_NE(m.find("nem érhető el ebben a változatban."), std::string::npos) << m;
  EXPECT_FALSE(fs::exists(data_ / "50.pdf"));
}

}  // namespace
}  // namespace vab::testing
