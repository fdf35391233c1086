// The referred invoice number found in a corrective or storno invoice's note.
#include "tax/exports/invoice_number.h"

#include <gtest/gtest.h>

#include "platform/rt/registry.h"

namespace vab::tax::exports {
namespace {

using rt::Value;

TEST(TaxInvoiceNumber, FoundByItsValueInTheNote) {
  struct Case {
    const char* text;
    bool monthly;  // a HaviSorsz answering true for the invoice table
    bool forwarding;
    const char* want;
  };
  const Case cases[] = {
      {"H:2021000123", false, false, "2021000123"},
      {"#202100012", false, false, "202100012"},
      {"S:202100012A", false, false, "202100012"},
      {"2021000123 storno", false, false, "2021000123"},
      {"Storno: 2021000123", false, false, "2021000123"},
      {"H:199999999", false, false, ""},
      {"H:2099000000", false, false, ""},  // the upper bound itself is outside
      {"H:12345678", false, true, "12345678"},
      {"H:1234567", false, true, ""},
      {"H:2021B00123", true, false, "2021B00123"},
      {"H:2021B00123", false, false, ""},
      {"H:2020 2021B00123", true, false, "2021B00123"},
      {"H:2021B0012", true, false, "2021B0012"},  // the failed attempt's characters
      {"", true, false, ""},
      {"A2021000123", false, false, ""},  // the scan starts at the third character
      {"202100012/1", false, false, "202100012"},
      {"1234567/123", false, false, ""},
      {"H:2021000123.5", false, false, "2021000123"},
      {"Ő:2021000123", false, false, "2021000123"},  // a two-character marker with an accented letter
      {"Ő2021000123", false, false, ""},             // counted in letters: as "A2021000123"
  };
  for (const Case& c : cases) {
    if (c.monthly) rt::registerFunction("HaviSorsz", [](rt::Args a) { return Value(a[1].stringOr("") == "SZLAFEJ"); }, 1, 1);
    else rt::unregisterFunction("HaviSorsz");
    if (c.forwarding) rt::registerFunction("LFURO", [](rt::Args) { return Value(true); }, 0, 0);
    else rt::unregisterFunction("LFURO");
    EXPECT_EQ(SZSZAMKERES(c.text), c.want) << c.text << " monthly " << c.monthly << " forwarding " << c.forwarding;
  }
  // A provider that answers no for the invoice table leaves monthly numbers unrecognised.
  rt::registerFunction("HaviSorsz", [](rt::Args) { return Value(false); }, 1, 1);
  rt::unregisterFunction("LFURO");
  EXPECT_EQ(rt::callFunction("SZSZAMKERES", {Value("H:2021B00123")}).stringOr("?"), "");
  EXPECT_EQ(rt::callFunction("SZSZAMKERES", {Value("H:2021000123")}).stringOr("?"), "2021000123");
}

}  // namespace
}  // namespace vab::tax::exports
