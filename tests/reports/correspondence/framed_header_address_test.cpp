// The framed installation's invoice head prints the buyer's address lines from the partner's
// address text: postcode and city, then the street with the payer's country.
#include <gtest/gtest.h>

#include "sales/invoice_print/page_header_fixture.h"

namespace vab::testing {
namespace {

using namespace page_header_fixture;

class CorrFramedAddress : public PageHeaderTest {
 protected:
  void SetUp() override {
    PageHeaderTest::SetUp();
    rt::publics::set("TelepSzam", Value(2));
    stand("LSULAVA", [](rt::Args) { return Value(true); });
    stand("SPECSZLA", [](rt::Args a) {
      if (a.count() >= 1) a.ref(1) = Value(false);
      return Value(0);
    });
  }
};

TEST_F(CorrFramedAddress, TheBuyersAddressLinesComeFromItsAddressText) {
  add("partner", {{"PSZAM", Value(8)}, {"PNEV", Value("Wien GmbH")}, {"PORSZ", Value("A")}, {"PCIM", Value(" Wien |1010| Ring 1 ")}});
  document({{"FIZETOKOD", Value(8)}, {"VEVOKOD", Value(8)}, {"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}});
  rt::assignVar("K_POS", Value::number(C));
  auto g = pdf();
  header();
  EXPECT_EQ(at(*g, R + 12, C + 50), "1010 Wien");
  EXPECT_EQ(at(*g, R + 13, C + 50), "Ring 1 Ausztria");
}

}  // namespace
}  // namespace vab::testing
