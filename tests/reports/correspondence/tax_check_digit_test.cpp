// The check digit of a tax number's base number, by itself and as the partner data's tax-number
// checks (the form's entry check and the check of every stored number) apply it.
#include "reports/correspondence/tax_check_digit.h"

#include <gtest/gtest.h>

#include "master/partners/partner_fixture.h"
#include "master/partners/tax_numbers.h"
#include "platform/rt/strings.h"

namespace vab::testing {
namespace {

constexpr const char* kBase = "Adószám hiba az első 8 számban !";

using CorrCheckDigit = PartnerTest;

TEST_F(CorrCheckDigit, BaseNumbers) {
  // The routine itself, as stored texts reach it by name.
  const struct {
    const char* text;
    const char* digit;  // ADOSZAMCDWGEN of all but the last character
    bool ok;            // ADOSZAMCDWELL of the whole
  } cases[] = {
      {"11111111", "1", true},   // 39: remainder 9
      {"11111112", "1", false},
      {"50000050", "0", true},   // 60: a remainder of 0 gives 0, never 10
      {"12345676", "6", true},
      {"12345678", "6", false},
      {"99999999", "9", true},   // 351: the check digit is 9
      {"1-1111111", "1", true},  // a hyphen takes no weight
      {"1-2345676", "6", true},
      {"12345677", "6", false},
      {"1234567X", "6", false},
      {" 1111111", "4", false},  // a leading blank moves the check digit into the base
      {"0", "0", true},
      {"7", "0", false},
      {"1111111X", "1", false},
      {"", "0", false},
  };
  for (const auto& c : cases) {
    const std::string s(c.text);
    const std::string base = s.empty() ? s : s.substr(0, s.size() - 1);
    EXPECT_EQ(rt::callFunction("ADOSZAMCDWGEN", {Value(base)}).stringOr(""), c.digit) << "'" << c.text << "'";
    EXPECT_EQ(rt::callFunction("ADOSZAMCDWELL", {Value(s)}).logicalOr(!c.ok), c.ok) << "'" << c.text << "'";
  }
  EXPECT_EQ(rt::callFunction("ADOSZAMCDWGEN", {Value("-- ")}).stringOr(""), "0");
  EXPECT_EQ(correspondence::ADOSZAMCDWGEN("1111111"), '1');
  // The partner form's entry check refuses a wrong base number with its message, and passes a
  // right one on.
  EXPECT_TRUE(partners::ZTADOSZAMELL(Value("12345676")));
  EXPECT_TRUE(partners::ZTADOSZAMELL(Value("12345676-2-42")));
  EXPECT_TRUE(boxes.empty());
  for (const char* wrong : {"12345677", "12345678", "12345670-2-42", "11111112-2-42"}) {
    boxes.clear();
    EXPECT_FALSE(partners::ZTADOSZAMELL(Value(wrong))) << wrong;
    EXPECT_EQ(boxes, std::vector<std::string>{kBase}) << wrong;
  }
}

TEST_F(CorrCheckDigit, TheStoredNumberCheckReportsWrongCheckDigits) {
  seed("partner", {
                      {{"PSZAM", Value(1)}, {"PNEV", Value("Jó Kft.")}, {"PORSZ", Value("HU")}, {"PADO", Value("12345676-2-42")}},
                      {{"PSZAM", Value(2)}, {"PNEV", Value("Rossz Kft.")}, {"PORSZ", Value("HU")}, {"PADO", Value("12345678-2-42")}},
                      {{"PSZAM", Value(3)}, {"PNEV", Value("Kötőjeles")}, {"PORSZ", Value("HU")}, {"PADO", Value("1111-1111")}},
                      {{"PSZAM", Value(4)}, {"PNEV", Value("Szóközös")}, {"PORSZ", Value("HU")}, {"PADO", Value(" 11111111")}},
                      {{"PSZAM", Value(5)}, {"PNEV", Value("Jó alap")}, {"PORSZ", Value("H")}, {"PADO", Value("11111111")}},
                  });
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  // The first eight characters as stored: a hyphen inside them or a leading blank fails.
  EXPECT_EQ(partners::taxNumberErrors(), "   2 " + rt::padr("12345678-2-42", 15) + " Rossz Kft.\r\n" +
                                             "   3 " + rt::padr("1111-1111", 15) + " Kötőjeles\r\n" +
                                             "   4 " + rt::padr(" 11111111", 15) + " Szóközös\r\n");
}

}  // namespace
}  // namespace vab::testing
