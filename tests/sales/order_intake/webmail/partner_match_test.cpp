// The partner of a webshop order: found by code in the webshop range or by name and address,
// the overwrite questions and their answers, a new partner's fields, the county look-up, codes
// that the standard layout cannot hold, and the address lines.
#include <gtest/gtest.h>

#include <filesystem>

#include "sales/order_intake/partner_match.h"
#include "sales/order_intake/web_mail.h"
#include "sales/order_intake/webmail/webmail_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;
using sales::order_intake::CIMGENSTR;
using sales::order_intake::FPARTKERES;
using sales::order_intake::MEGYEKERES;
namespace fs = std::filesystem;

Value customer(double code, const std::string& name, const std::string& address, const std::string& mail = "uj@example.hu") {
  std::vector<Value> c(20, Value(""));
  c[0] = Value(code, 0);
  c[1] = Value(name);
  c[4] = Value(mail);
  c[5] = Value(address);
  c[6] = Value("Szállítás: " + address);
  c[7] = Value("06 1 234 5678");
  return Value::array(std::move(c));
}

class PartnerMatch : public WebMailTest {
 protected:
  void stored(double code, const char* name, const char* address, int category = 0) {
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(code, 0)}, {"PNEV", Value(name)}, {"PRNEV", Value(name)},
                                           {"PCIM", Value(address)}, {"PMAIL", Value("regi@example.hu")},
                                           {"PARTIP", Value(category)}}});
  }
};

TEST_F(PartnerMatch, WebshopNumbersMoveIntoTheirRangeAndANewPartnerGetsItsFields) {
  struct Case {
    double incoming, code;
  } cases[] = {{1234, 7001234}, {7100000, 7100000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.incoming);
    const Value a = customer(c.incoming, "Kiss Anna", "Város|1234|Fő utca 1.||");
    ASSERT_TRUE(FPARTKERES(a));
    EXPECT_EQ(a.asArray()->at(1).numberOr(0), c.code);
    const auto p = partner(c.code);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(str(p.at("PORSZ")), "H");
    EXPECT_EQ(str(p.at("PMEGYE")), "01");
    EXPECT_EQ(str(p.at("PVFOLY")), "311");
    EXPECT_EQ(str(p.at("PSZFOLY")), "4541");
    EXPECT_EQ(str(p.at("PMAIL")), "uj@example.hu");
    EXPECT_EQ(str(p.at("PSZCIM")), "Szállítás: Város|1234|Fő utca 1.||");
    EXPECT_EQ(str(p.at("PTEL")), "06 1 234 5678");
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PartnerMatch, OnlyAnExplicitYesOverwritesAStoredPartner) {
  const char* const storedAddress = "Falu|9999|Fő utca 1.||";
  struct Case {
    const char* name;
    const char* address;
    const char* answer;
    const char* question;  // "" for none
    const char* nameAfter;
    const char* addressAfter;
  } cases[] = {
      {"Kiss Anna", storedAddress, "I", "", "Kiss Anna Mária", storedAddress},  // the beginning of the stored name
      {"", storedAddress, "I", "", "Kiss Anna Mária", storedAddress},
      {"Kiss Anna Mária", "Falu|9999|Fő utca 12.||", "I", "", "Kiss Anna Mária", storedAddress},  // after the 5th character
      {"Nagy Béla", storedAddress, "N",
       " ügyfélkódhoz|eltérő név tartozik !|Törzsben:Kiss Anna Mária|Érkezett:Nagy Béla|Felülírja ?",
       "Kiss Anna Mária", storedAddress},
      {"Nagy Béla", storedAddress, "", " ügyfélkódhoz|eltérő név tartozik !", "Kiss Anna Mária", storedAddress},  // Esc
      {"Nagy Béla", "Város|1234|Kossuth u. 2.||", "I", " ügyfélkódhoz|eltérő név tartozik !", "Nagy Béla",
       "Város|1234|Kossuth u. 2.||"},
      {"Kiss Anna Mária", "Város|1234|Kossuth u. 2.||", "N",
       " ügyfélkódhoz|eltérő cím tartozik !|Törzsben:Falu|9999|Fő utca 1.|Érkezett:Város|1234|Kossuth u. 2.|Felülírja ?",
       "Kiss Anna Mária", storedAddress},
      {"Kiss Anna Mária", "Város|1234|Kossuth u. 2.||", "I", " ügyfélkódhoz|eltérő cím tartozik !", "Kiss Anna Mária",
       "Város|1234|Kossuth u. 2.||"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.address + " / " + c.answer);
    // Each case its own stored partner.
    const double number = 1000 + static_cast<double>(&c - cases);
    const double code = 7000000 + number;
    stored(code, "Kiss Anna Mária", storedAddress);
    boxes.clear();
    answers = {c.answer};
    const Value a = customer(number, c.name, c.address);
    ASSERT_TRUE(FPARTKERES(a));
    EXPECT_EQ(a.asArray()->at(1).numberOr(0), code);
    if (*c.question) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].rfind(rt::fixedText(code, 0) + c.question, 0), 0u) << boxes[0];
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    const auto p = partner(code);
    EXPECT_EQ(str(p.at("PNEV")), c.nameAfter);
    EXPECT_EQ(str(p.at("PCIM")), c.addressAfter);
    EXPECT_EQ(str(p.at("PMAIL")), std::string(c.addressAfter) == storedAddress && std::string(c.nameAfter) == "Kiss Anna Mária"
                                      ? "regi@example.hu"
                                      : "uj@example.hu");
  }
}

TEST_F(PartnerMatch, WithoutANumberTheFirstAgreeingNamesakeElseTheNextRunningCode) {
  stored(10, "Kiss Anna", "Falu|9999|Fő utca 1.||");
  stored(11, "Kiss Anna", "Város|1234|Kossuth u. 2.||");
  stored(12, "Kiss Anna", "Város|1234|Kossuth u. 2.||");
  struct Case {
    const char* name;
    const char* address;
    double code;  // 0: a new partner
  } cases[] = {
      {"Kiss Anna", "Város|1234|Kossuth u. 2.||", 11},
      {"KISS ANNA", "Falu|9999|Fő utca 3.||", 10},  // the name key is upper case; the street agrees over 5
      {"Kiss Anna", "Város|1234|Petőfi tér 1.||", 0},
      {"Kiss Anna", "Város|1234|Rákóczi út 5.||", 0},  // two new ones: two running codes
  };
  std::vector<double> made;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.address);
    const int before = partnerCount();
    const Value a = customer(0, c.name, c.address);
    ASSERT_TRUE(FPARTKERES(a));
    const double code = a.asArray()->at(1).numberOr(0);
    if (c.code) {
      EXPECT_EQ(code, c.code);
      EXPECT_EQ(partnerCount(), before);
    } else {
      EXPECT_GT(code, 0);
      EXPECT_EQ(partnerCount(), before + 1);
      EXPECT_EQ(str(partner(code).at("PMEGYE")), "01");
      made.push_back(code);
    }
  }
  ASSERT_EQ(made.size(), 2u);
  EXPECT_NE(made[0], made[1]);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PartnerMatch, TheCorrespondenceAddressIsUsedWhereTheSystemHasIt) {
  stored(7001234, "Kiss Anna", "régi formájú cím");
  stand("CIMGEN", [](rt::Args) { return Value::array({Value("Falu"), Value("9999"), Value("Fő utca 1."), Value(""), Value("")}); });
  const Value a = customer(1234, "Kiss Anna", "Falu|9999|Fő utca 1.||");
  ASSERT_TRUE(FPARTKERES(a));
  EXPECT_TRUE(boxes.empty());
  rt::unregisterFunction("CIMGEN");
  answers = {"N"};
  ASSERT_TRUE(FPARTKERES(a));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("eltérő cím"), std::string::npos);
}

TEST_F(PartnerMatch, CountyByPostcodeElseTown) {
  struct Case {
    const char* town;
    const char* postcode;
    const char* county;
  } cases[] = {{"Falu", "1234", "01"}, {"Falu", "9999", "07"}, {"falu", "", "07"}, {"Sehol", "9998", ""}, {"", "", ""}};
  for (const Case& c : cases) EXPECT_EQ(MEGYEKERES(c.town, c.postcode), c.county) << c.town << " " << c.postcode;
  // An address line as the order sheets write it: the town of "9999 Falu, K".
  const Value lines = CIMGENSTR("Falu|9999|K||");
  EXPECT_EQ(MEGYEKERES(lines.asArray()->at(1).asString(), lines.asArray()->at(2).asString()), "07");
}

TEST(PartnerMatchTexts, AddressLines) {
  struct Case {
    const char* address;
    std::vector<std::string> lines;
  } cases[] = {{"Falu|9999|Fő utca 1.||", {"Falu", "9999", "Fő utca 1."}},
               {"Falu  |9999", {"Falu", "9999", ""}},
               {"", {"", "", ""}},
               {"FaluFő utca 1.||", {"FaluFő utca 1.", "", ""}}};
  for (const Case& c : cases) {
    const Value got = CIMGENSTR(c.address);
    ASSERT_EQ(got.asArray()->size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(got.asArray()->at(k + 1).asString(), c.lines[static_cast<size_t>(k)]) << c.address;
  }
}

// The standard layout keeps partner codes of four digits: a webshop customer's code does not fit.
class NarrowPartnerCodes : public WebMailTest {
 protected:
  void SetUp() override { start(false); }
};

TEST_F(NarrowPartnerCodes, AWebshopCodeStopsTheOrderWithAMessageAndKeepsTheMail) {
  const Value a = customer(1234, "Kiss Anna", "Falu|9999|Fő utca 1.||");
  EXPECT_FALSE(FPARTKERES(a));
  EXPECT_EQ(a.asArray()->at(1).numberOr(0), 7001234);
  EXPECT_EQ(partnerCount(), 0);

  fs::create_directories(data_ / "MAILMENT");
  fs::create_directories(data_ / "MAILEGYEB");
  EXPECT_FALSE(sales::order_intake::RENDMFELDF1(mailRecord(fixtureMail("order_html.eml")), false, "MAILMENT", "MAILEGYEB", 1,
                                                Value()));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "A 7001234 ügyfélkód nem fér el a partnerkód mezőkben !|A levélből nem készült rendelés: "
                      "rendeles@webshop.example (Új megrendelés)|Megőrzött másolat: MAILEGYEB\\0305100000_01");
  EXPECT_EQ(copies("MAILEGYEB"), std::vector<std::string>{"0305100000_01.eml"});
  EXPECT_TRUE(headers().empty());
  EXPECT_EQ(itemCount(), 0);
  EXPECT_EQ(partnerCount(), 0);
  EXPECT_EQ(prints, 0);
}

}  // namespace
}  // namespace vab::testing
