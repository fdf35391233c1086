// Tax numbers of partners: the entry check with its messages, the accepted area codes, when the
// installation checks on entry, and the check of every stored number.
#include <gtest/gtest.h>

#include "master/partners/partner_fixture.h"
#include "master/partners/tax_numbers.h"

namespace vab::testing {
namespace {

constexpr const char* kLength = "Adószám hossz hiba !|Rögzíthető kötőjelekkel vagy anélkül,|kötőjelek nélkül 8 vagy 11 szám lehet !";
constexpr const char* kBase = "Adószám hiba az első 8 számban !";
constexpr const char* kVat = "Adószám hiba a 9. számban !|Áfa kód 1-5 lehet !";
constexpr const char* kArea = "Adószám hiba a 10-11. számában !";
constexpr const char* kPersonal = "Adóazonosító jel hiba !|Az adóazonosító jel 8-cal kezdődő 10 számjegy,|az utolsó az ellenőrző szám !";

class TaxNumbers : public PartnerTest {
 protected:
  void SetUp() override {
    PartnerTest::SetUp();
    rt::registerFunction("MOZIZ", [](rt::Args) { return Value(false); });
    // The check digit belongs to the correspondence module: here only 12345676 passes it.
    rt::registerFunction("ADOSZAMCDWELL", [this](rt::Args a) {
      digitsAsked.push_back(a[1].stringOr(""));
      return Value(a[1].stringOr("") == "12345676");
    });
  }
  std::vector<std::string> digitsAsked;
};

TEST_F(TaxNumbers, EntryCheckGivesAtMostOneMessage) {
  const struct {
    const char* value;
    bool required, ok;
    const char* message;  // "" for none
  } cases[] = {
      {"12345676", false, true, ""},
      {"12345676-2-42", false, true, ""},
      {"12345676242", false, true, ""},
      {"  12345676-2-42  ", false, true, ""},
      {"12345676-6-42", false, false, kVat},
      {"12345676-2-21", false, false, kArea},
      {"12345676-2-01", false, false, kArea},
      {"12345676-2-4", false, false, kLength},
      {"1234567", false, false, kLength},
      {"12345670-2-42", false, false, kBase},
      {"8123456786", false, true, ""},
      {"8123456789", false, false, kPersonal},
      {"8000000130", false, false, kPersonal},  // a remainder of 10 is never issued
      {"812345678", false, false, kPersonal},
      {" 8123456786", false, false, kLength},  // the blank hides the identifier: checked as a tax number
      {"", false, true, ""},
      {"", true, false, ""},
  };
  for (const auto& c : cases) {
    boxes.clear();
    EXPECT_EQ(partners::ZTADOSZAMELL(Value(c.value), Value(c.required)), c.ok) << "'" << c.value << "'";
    if (*c.message)
      EXPECT_EQ(boxes, std::vector<std::string>{c.message}) << c.value;
    else
      EXPECT_TRUE(boxes.empty()) << c.value;
  }
}

TEST_F(TaxNumbers, TheActiveEntrysValueAndTheFirstEightDigits) {
  activate(true, Value("12345676-1-13"));
  EXPECT_TRUE(partners::ZTADOSZAMELL());
  ASSERT_EQ(digitsAsked.size(), 1u);
  EXPECT_EQ(digitsAsked[0], "12345676");
  // A personal identifier is never put to the tax-number check digit.
  digitsAsked.clear();
  EXPECT_TRUE(partners::ZTADOSZAMELL(Value("8123456786")));
  EXPECT_TRUE(digitsAsked.empty());
}

TEST_F(TaxNumbers, AreaCodes) {
  for (const char* a : {"02", "13", "20", "22", "44", "51"}) EXPECT_TRUE(partners::JOADOTERULET(a)) << a;
  for (const char* a : {"00", "01", "21", "45", "50", "52", "99", "2", "2a", ""}) EXPECT_FALSE(partners::JOADOTERULET(a)) << a;
}

TEST_F(TaxNumbers, WhetherTheInstallationChecksOnEntry) {
  EXPECT_FALSE(partners::ADOSZELLKELL());
  EXPECT_TRUE(partners::ADOSZELLKELL(Value(true)));
  marker("ADOSZELL.TXT");
  EXPECT_TRUE(partners::ADOSZELLKELL());
  EXPECT_FALSE(partners::ADOSZELLKELL(Value(false)));
  std::filesystem::remove(data_ / "ADOSZELL.TXT");
  rt::registerFunction("FUNKCIO", [](rt::Args) { return Value(true); });
  EXPECT_TRUE(partners::ADOSZELLKELL());
  rt::unregisterFunction("FUNKCIO");
  EXPECT_FALSE(partners::ADOSZELLKELL());
  // The online invoice log switches it on by being there.
  makeCatalogueTable("OSSZAMLA");
  EXPECT_TRUE(partners::ADOSZELLKELL());
}

TEST_F(TaxNumbers, StoredNumbersOfHungarianPartners) {
  seed("partner", {
                      {{"PSZAM", Value(1)}, {"PNEV", Value("Jó Kft.")}, {"PORSZ", Value("HU")}, {"PADO", Value("12345676-2-42")}},
                      {{"PSZAM", Value(2)}, {"PNEV", Value("Rossz Kft.")}, {"PORSZ", Value("H")}, {"PADO", Value("12345670-6-21")}},
                      {{"PSZAM", Value(3)}, {"PNEV", Value("xkimarad")}, {"PORSZ", Value("HU")}, {"PADO", Value("1")}},
                      {{"PSZAM", Value(4)}, {"PNEV", Value("_kimarad")}, {"PORSZ", Value("HU")}, {"PADO", Value("1")}},
                      {{"PSZAM", Value(5)}, {"PNEV", Value("Xnagy")}, {"PORSZ", Value("HU")}, {"PADO", Value("12345670")}},
                      {{"PSZAM", Value(6)}, {"PNEV", Value("Külföldi")}, {"PORSZ", Value("D")}, {"PADO", Value("1")}},
                      {{"PSZAM", Value(7)}, {"PNEV", Value("Előtte szóköz")}, {"PORSZ", Value("HU")}, {"PADO", Value(" 12345676-2-42")}},
                      {{"PSZAM", Value(8)}, {"PNEV", Value("Tíz jegy")}, {"PORSZ", Value("HU")}, {"PADO", Value("1234567672")}},
                      {{"PSZAM", Value(9)}, {"PNEV", Value("Magánszemély")}, {"PORSZ", Value("HU")}, {"PADO", Value("8123456789")}},
                      {{"PSZAM", Value(10)}, {"PNEV", Value("Magánszemély jó")}, {"PORSZ", Value("HU")}, {"PADO", Value("8123456786")}},
                      {{"PSZAM", Value(11)}, {"PNEV", Value("Üres")}, {"PORSZ", Value("HU")}, {"PADO", Value("")}},
                  });
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  auto row = [](const char* code, const char* tax, const char* name, const char* suffix) {
    return std::string(code) + " " + rt::padr(tax, 15) + " " + name + suffix + "\r\n";
  };
  const std::string expected = row("   2", "12345670-6-21", "Rossz Kft.", "") + row("   2", "12345670-6-21", "Rossz Kft.", " 9.szám") +
                               row("   2", "12345670-6-21", "Rossz Kft.", " 10-11.szám") + row("   5", "12345670", "Xnagy", "") +
                               row("   7", " 12345676-2-42", "Előtte szóköz", "") + row("   8", "1234567672", "Tíz jegy", " 9.szám") +
                               row("   9", "8123456789", "Magánszemély", " adóazonosító jel");
  EXPECT_EQ(partners::taxNumberErrors(), expected);
}

TEST_F(TaxNumbers, TheCheckShowsTheFaultyOnesInATextWindow) {
  std::vector<rt::Value> shown;
  rt::registerFunction("MEDIT", [&shown](rt::Args a) {
    shown.assign(a.span().begin(), a.span().end());
    return Value();
  });
  std::vector<std::string> said;
  rt::registerFunction("RMESSAGEBOX", [&said](rt::Args a) {
    said.push_back(a[3].stringOr(""));
    return Value();
  });
  seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Jó Kft.")}, {"PORSZ", Value("HU")}, {"PADO", Value("12345676-2-42")}}});
  partners::ZTADOSZAMELLMIND();
  EXPECT_TRUE(shown.empty()) << "every number passes";
  EXPECT_EQ(said, std::vector<std::string>{"Minden adószám helyes, hibás adószámú partner nincs."}) << "and the clerk is told";
  said.clear();
  seed("partner", {{{"PSZAM", Value(2)}, {"PNEV", Value("Rossz")}, {"PORSZ", Value("HU")}, {"PADO", Value("12345676-9-42")}}});
  partners::ZTADOSZAMELLMIND();
  EXPECT_TRUE(said.empty()) << "the faults are the message";
  ASSERT_GE(shown.size(), 6u);
  EXPECT_EQ(shown[0].stringOr(""), "   2 " + rt::padr("12345676-9-42", 15) + " Rossz 9.szám\r\n");
  EXPECT_EQ(shown[2].stringOr(""), "Hibás adószámok");
  EXPECT_FALSE(shown[3].logicalOr(true));
  EXPECT_TRUE(shown[5].logicalOr(false));
  const rt::Array& win = *shown[1].asArray();
  EXPECT_EQ(win.at(1).numberOr(0), 4);
  EXPECT_EQ(win.at(3).numberOr(0), 19);
  EXPECT_EQ(win.at(4).numberOr(0), 79);
}

}  // namespace
}  // namespace vab::testing
