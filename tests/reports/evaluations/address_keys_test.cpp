// The county-postcode key and the one-line address of partners whose addresses come in the
// three-part form (town|postcode|street) or with a delivery address, and the name-and-address
// column of the partner pickers.
#include <gtest/gtest.h>

#include "master/partners/form_aids.h"
#include "reports/evaluations/address_keys.h"
#include "reports/evaluations/delivery_fixture.h"

namespace vab::evaluations::test {

class AddressKeys : public DeliveryTest {
 protected:
  void SetUp() override {
    DeliveryTest::SetUp();
    seed("partner", {{Value(4), Value("Delta"), Value(), Value(), Value("BA"), Value("Pécs|abc|Ady u. 5."), Value(""), Value("72/1")},
                     {Value(5), Value("Epszilon"), Value(), Value(), Value("CS"), Value("Szeged Kossuth tér 1"), Value(""), Value("62/2")},
                     {Value(6), Value("Zéta"), Value(), Value(), Value("HB"), Value("Debrecen|4025|Piac u. 6."), Value("Raktár, Kiss u. 3"),
                      Value("52/3")},
                     {Value(7), Value("Éta"), Value(), Value(), Value("FE"), Value("Eger|3300|Dobó tér 7."), Value("7777 Valahol, Út 1."),
                      Value("36/4")}});
  }
};

TEST_F(AddressKeys, KeysAndAddressesOfEachAddressForm) {
  struct Case {
    int code;
    const char *key, *address, *addressNoPhone;
  } cases[] = {
      {1, "8200 PE  ", "Veszprém, Fő u. 1., 88/123", "Veszprém, Fő u. 1."},  // town|postcode|street
      {4, "     BA  ", "Pécs, Ady u. 5., 72/1", "Pécs, Ady u. 5."},          // no number where the postcode goes
      {5, "CS       ", "Szeged Kossuth tér 1, , 62/2", "Szeged Kossuth tér 1, "},
      {3, "9021 GY  ", "Győr, Tó u. 9., 96/333", "Győr, Tó u. 9."},        // delivery address with a known postcode
      {6, "         ", "Raktár, Kiss u. 3, 52/3", "Raktár, Kiss u. 3"},    // delivery address without a postcode
      {7, "7777 Hibá", "Valahol, Út 1., 36/4", "Valahol, Út 1."},          // a postcode the town table lacks
      {99, "         ", "Hibás kód !, Hibás kód !", "Hibás kód !"},        // a code the partners lack
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(PIRSZAM(Value(c.code)), c.key);
    EXPECT_EQ(ZACIMKIF(Value(c.code)), c.address);
    EXPECT_EQ(ZACIMKIF(Value(c.code), Value(true)), c.addressNoPhone);
  }
  // The look-ups leave the caller's area current.
  const int before = table::workAreas().current();
  PIRSZAM(Value(3));
  EXPECT_EQ(table::workAreas().current(), before);
}

TEST_F(AddressKeys, ThePartnerPickerShowsNameAndAddress) {
  rt::registerFunction("ZAFATLINE", [](rt::Args) { return Value(true); }, 0, 0);
  const Value columns = partners::partnerPickColumns();
  const Value column = at(columns, 2);
  ASSERT_EQ(at(column, 1).stringOr(""), "Név és cím");
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  const struct {
    int code;
    const char* shown;
  } rows[] = {{1, "Alfa Bt.,  Veszprém, Fő u. 1."}, {5, "Epszilon,  Szeged Kossuth tér 1, "}, {6, "Zéta,  Debrecen, Piac u. 6."}};
  for (const auto& r : rows) {
    ASSERT_TRUE(w->seek(Value(r.code)));
    EXPECT_EQ(rt::evalBlock(at(column, 2)).stringOr(""), r.shown);
  }
}

}  // namespace vab::evaluations::test
