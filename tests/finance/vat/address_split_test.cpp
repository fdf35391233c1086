// Address texts split for the tax files, with and without the postcode-town list, and cash
// customers' texts split into name and address.
#include "finance/vat/address_split.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "sales/helpers/helpers_fixture.h"
#include "sales/invoice_print/batch_print.h"

namespace vab::finance::vat {
namespace {

using rt::Value;
using Parts = std::vector<std::string>;

class AddrSplitTest : public vab::testing::HelpersTest {
 protected:
  // The list as the dictionary describes it: a numeric postcode and a 30-character town, one
  // name that begins with another, and two records of one town.
  void townList() {
    makeTable("HELYSEGK", "helysegk", {{"HIRSZ", 'N', 4, 0}, {"HNEV", 'C', 30, 0}, {"HMEGYE", 'C', 2, 0}},
              {"HIRSZ", "HUpper(HNEV)"},
              {{Value(1051), Value("Budapest")}, {Value(2870), Value("Kisbér")}, {Value(1011), Value("Budapest")},
               {Value(2890), Value("Tata")}, {Value(1239), Value("Budapesti")}});
  }
};

TEST_F(AddrSplitTest, FullFormSplitsPostcodeTownStreetNumberAndType) {
  struct Case {
    const char* text;
    Parts want;
  };
  const Case cases[] = {
      {"", {"", "", "", "", ""}},
      {"   ", {"", "", "", "", ""}},
      {"H-1234 Budapest, Fő u. 12.", {"1234", "Budapest", "Fő", "12.", "utca"}},
      {"Budapest|H-1234|Fő utca 12", {"1234", "Budapest", "Fő", "12", "utca"}},
      {"Budapest|H-12345|Fő utca 12", {"1234", "Budapest", "Fő", "12", "utca"}},
      {"Budapest|1234", {"1234", "Budapest", "", "", ""}},
      {"1234", {"1234", "", "", "", ""}},
      {"1234 Falu, hrsz. 567/8", {"1234", "Falu", "", "", "hrsz. 567/8"}},
      {"1234 Falu, HRSZ 12", {"1234", "Falu", "", "", "HRSZ 12"}},
      {"1234 Falu, 12 Fő utca", {"1234", "Falu", "Fő", "12", "utca"}},
      {"1234 Falu, Fő utca", {"1234", "Falu", "Fő", "", "utca"}},
      {"1234 Falu, 12", {"1234", "Falu", "12", "", ""}},
      {"1234 Falu, Váci út 5", {"1234", "Falu", "Váci", "5", "utca"}},
      {"1234 Falu, Nagy körút 1", {"1234", "Falu", "Nagy", "1", "körút"}},
      {"1234 Falu, Kis köz 4", {"1234", "Falu", "Kis", "4", "köz"}},
      {"1234 Falu, Fő tér 3", {"1234", "Falu", "Fő", "3", "tér"}},
      {"1234 Falu, Fő u.5", {"1234", "Falu", "Fő", "5", "utca"}},
      {"1234 Falu, Fő U. 5", {"1234", "Falu", "Fő", "5", "utca"}},
      {"1234 Falu, Fő ú 5", {"1234", "Falu", "Fő", "5", "utca"}},
      {"1234 Falu, Fő utca 1. em. 2.", {"1234", "Falu", "Fő 1. em.", "2.", "utca"}},
      {"1234 Falu, Fő Utca 1", {"1234", "Falu", "Fő Utca", "1", ""}},
      {"1234 Falu, Alsó utca tér 2", {"1234", "Falu", "Alsó", "2", "tér"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CIMBONT(c.text, true), c.want) << c.text;
}

TEST_F(AddrSplitTest, ShortFormKeepsTheStreetPartWhole) {
  struct Case {
    const char* text;
    Parts want;
  };
  const Case cases[] = {
      {"", {"", "", ""}},
      {"Budapest|H-1234|Fő utca 12", {"1234", "Budapest", "Fő utca 12"}},
      {"Budapest", {"", "Budapest", ""}},
      {"HU-1234 Budapest", {"1234", "Budapest", ""}},
      {"HUN-1234 Budapest, Fő u. 1", {"", "HUN-1234 Budapest", "Fő u. 1"}},
      {"1234Budapest", {"1234", "Budapest", ""}},
      {"1234 Budapest Fő utca 1", {"1234", "Budapest", "Fő utca 1"}},
      {"1234, Budapest, Fő tér 3", {"1234", " Budapest", "Fő tér 3"}},
      {"123456 Falu", {"123456", "Falu", ""}},
      {"1234567 Falu", {"", "1234567", "Falu"}},  // seven digits are no postcode
      {"1234 Falu,   Fő utca 1  ", {"1234", "Falu", "Fő utca 1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CIMBONT(c.text), c.want) << c.text;
  // By name, as the prints and the tax files call it: any non-empty second argument is the full form.
  const Value full = rt::callFunction("CIMBONT", {Value("1234 Falu, Fő tér 3"), Value(true)});
  ASSERT_TRUE(full.isArray());
  EXPECT_EQ(full.asArray()->size(), 5u);
  EXPECT_EQ(rt::callFunction("CIMBONT", {Value("1234 Falu, Fő tér 3"), Value("")}).asArray()->size(), 3u);
}

TEST_F(AddrSplitTest, MissingPostcodeComesFromTheTownListOnlyForTheWholeName) {
  struct Case {
    const char* text;
    const char* postcode;
  };
  EXPECT_EQ(CIMBONT("Budapest, Fő utca 1", true)[0], "");  // no list: nothing looked up
  townList();
  // An unrelated table stands current on its second record in its second order.
  makeTable("OTHER", "other", {{"OKOD", 'C', 4, 0}, {"ONEV", 'C', 10, 0}}, {"OKOD", "ONEV"},
            {{Value("B"), Value("y")}, {Value("A"), Value("x")}, {Value("C"), Value("z")}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("other"), Value(false), Value(2)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTo(2);
  const int area = w->number();
  const Case cases[] = {
      {"Budapest, Fő utca 1", "1051"},  // the first record of the name
      {"budapest, Fő utca 1", "1051"},  // the name index ignores letter case
      {"Budapesti, Fő utca 1", "1239"},
      {"Buda, Fő utca 1", ""},          // the beginning of a name is not that town
      {"Kisbér", "2870"},
      {"Nincsilyen, Fő utca 1", ""},
      {"9999 Tata, Fő utca 1", "9999"},  // a postcode of the text is kept
      {"1234, Tata", "1234"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CIMBONT(c.text, true)[0], c.postcode) << c.text;
    EXPECT_EQ(CIMBONT(c.text)[0], c.postcode) << c.text;
  }
  EXPECT_EQ(table::workAreas().current(), area);
  EXPECT_EQ(w->recNo(), 2u);
  EXPECT_EQ(w->order(), 2);
}

TEST_F(AddrSplitTest, CashCustomerTextSplitsIntoNameAndAddress) {
  struct Case {
    const char* text;
    const char* name;
    const char* address;
  };
  const Case cases[] = {
      {"", "", ""},
      {"Vevő Kft, 1234 Falu, Fő u. 1", "Vevő Kft,", "1234 Falu, Fő u. 1"},
      {"Vevő Kft 1234 Falu Fő u. 1 ADÓSZ 12345678-2-42", "Vevő Kft", "1234 Falu Fő u. 1"},
      {"Vevő Kft 1234 Falu Fő u. 1 adósz: 12345678-2-42", "Vevő Kft", "1234 Falu Fő u. 1"},
      {"Vevő Kft 1234 Falu Fő u. 1 Adószám 12345678", "Vevő Kft", "1234 Falu Fő u. 1"},
      {"ADÓSZ 12345678, Vevő, Fő u. 1", "", ""},
      {"Vevő 1234", "", ""},  // fewer than three characters after the postcode
      {"Vevő 1000 Falu", "", ""},
      {"Vevő 9999 Falu", "", ""},
      {"Vevő 1001 Falu", "Vevő", "1001 Falu"},
      {"Vevő 9998 Falu", "Vevő", "9998 Falu"},
      {"Vevő 12345 Falu", "Vevő 1", "2345 Falu"},
      {"Vevő 1234 Falu Fő u. 2345 fsz", "Vevő 1234 Falu Fő u.", "2345 fsz"},  // the rightmost number wins
      {"Vevő Kft, Fő u. 1", "Vevő Kft", " Fő u. 1"},
      {"1234 Falu, Fő u. 1", "1234 Falu", " Fő u. 1"},
      {"Vevő Bolt Budapest Fő u. 1", "", ""},  // no town list
  };
  for (const Case& c : cases) EXPECT_EQ(KPVEVOFELD(c.text), (Parts{c.name, "", c.address})) << c.text;
}

TEST_F(AddrSplitTest, CashCustomerTownWordFromTheThirdWordOn) {
  townList();
  makeTable("OTHER", "other", {{"OKOD", 'C', 4, 0}}, {"OKOD"}, {{Value("A")}, {Value("B")}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("other"), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTo(2);
  const int area = w->number();
  struct Case {
    const char* text;
    const char* name;
    const char* address;
  };
  const Case cases[] = {
      {"Vevő Bolt Budapest Fő u. 1", "Vevő Bolt", "Budapest Fő u. 1"},
      {"Vevő  Bolt  budapest Fő u. 1", "Vevő Bolt", "budapest Fő u. 1"},  // empty words are no words
      {"Vevő Bolt Kis utca 1", "Vevő Bolt", "Kis utca 1"},                // the beginning of Kisbér
      {"Budapest Tata u. 1", "", ""},                                     // words 1 and 2 never tried
      {"Vevő Bolt Nagy Szeged", "", ""},
      {"Vevő Kft, Tata", "Vevő Kft", " Tata"},                            // the comma rule comes first
  };
  for (const Case& c : cases) EXPECT_EQ(KPVEVOFELD(c.text), (Parts{c.name, "", c.address})) << c.text;
  EXPECT_EQ(table::workAreas().current(), area);
  EXPECT_EQ(w->recNo(), 2u);
  // By name, as the cash customer check and the tax files call it.
  const Value v = rt::callFunction("KPVEVOFELD", {Value("Vevő Bolt Tata Fő u. 1")});
  ASSERT_TRUE(v.isArray());
  EXPECT_EQ(v.asArray()->at(1).stringOr("?"), "Vevő Bolt");
  EXPECT_EQ(v.asArray()->at(3).stringOr("?"), "Tata Fő u. 1");
}

// The batch print's postal list takes postcode, town and street from the split of the payer's
// address, whichever form the address is written in.
TEST_F(AddrSplitTest, PostalListOfTheBatchPrintUsesTheSplit) {
  makeTable("PARTNER", "partner",
            {{"PSZAM", 'N', 6, 0}, {"PNEV", 'C', 30, 0}, {"F3", 'C', 1, 0}, {"F4", 'C', 1, 0}, {"F5", 'C', 1, 0},
             {"PCIM", 'C', 60, 0}},
            {"PSZAM"},
            {{Value(2), Value("Kovács Bt."), {}, {}, {}, Value("1111 Budapest, Fő utca 1")},
             {Value(3), Value("Ősz Kft."), {}, {}, {}, Value("Szeged|H-6720|Kárász u. 5")}});
  makeTable("SZLAFEJ", "szlafej",
            {{"SZAMLSZAM", 'C', 10, 0}, {"F2", 'C', 1, 0}, {"F3", 'C', 1, 0}, {"F4", 'C', 1, 0}, {"F5", 'C', 1, 0},
             {"FIZETOKOD", 'N', 6, 0}},
            {"SZAMLSZAM"}, {{Value("P1"), {}, {}, {}, {}, Value(3)}, {Value("P2"), {}, {}, {}, {}, Value(2)}});
  sales::POSTAKNYOM({"P1", "P2"});
  std::ifstream in(rt::resolveTaskPath(sales::postalListName(rt::clock::today())), std::ios::binary);
  ASSERT_TRUE(in.good());
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string text = rt::toUtf8(bytes.str(), rt::CodePage::Cp1250);
  EXPECT_NE(text.find("\"6720 Szeged Kárász u. 5\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"1111 Budapest Fő utca 1\""), std::string::npos) << text;
}

}  // namespace
}  // namespace vab::finance::vat
