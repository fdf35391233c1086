// Installation switches: customer codes at the start of the firm name, marker files, switches that
// build on others, and the answers some of them keep for the run.
#include "sales/helpers/variants.h"

#include <gtest/gtest.h>

#include <fstream>

#include "db/data_dir_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"

namespace vab::sales::variants_test {

using rt::Value;

class Variants : public vab::testing::DataDirTest {
 protected:
  Variants() : DataDirTest("variants", "I", [](int) {}) {}
  void resetState() override { variants_detail::reset(); }
  void write(const std::string& name, const std::string& text = "") {
    std::ofstream(root_ + "/" + name, std::ios::binary) << text;
  }
  void remove(const std::string& name) { std::filesystem::remove(root_ + "/" + name); }
  void firm(const char* name) { rt::publics::set("FelhNev", Value(name)); }
  // Asked by name, as the callers of the program ask.
  static bool on(const char* name) { return rt::callFunction(name).logicalOr(false); }
};

TEST_F(Variants, FirmNameSwitches) {
  struct Case {
    const char* firm;
    std::vector<const char*> onSwitches, offSwitches;
  } cases[] = {
      {"razun kft.", {"LRAZUN"}, {"LVOGAP", "LFEMIR"}},
      {"Pazufi Bt.", {"LRAZUN"}, {}},
      {"Első RAZUN Kft.", {}, {"LRAZUN"}},
      {"KAKUNEZI Kft.", {}, {"LKAKUNEZI"}},
      {"Kaku Nezi Zrt.", {"LKAKUNEZI"}, {}},
      {"FES", {}, {"FESEMUZI"}},
      {"LI", {}, {"LLI"}},
      {"LIX Kft.", {}, {"LLI"}},
      {"Li Kft.", {"LLI"}, {}},
      {"Zavobu Med Kft.", {"ZAVOBUMED", "ZAVOBU", "BUBE", "LKATOZE"}, {"KATOZESZUKIT", "LVOGAPRT"}},
      {"KATOZE Kft.", {"LKATOZE", "BIDOMOZI"}, {"KATOZESZUKIT", "CSAKBIDOMOZI", "LVOGAPRT"}},
      {"SUTU GmbH", {"SUTU", "BIDOMOZI", "CSAKBIDOMOZI", "KESZLENGED"}, {"SUTU_UJAR"}},
      {"NEPO Kft.", {"LNEPO"}, {"KESZLENGED"}},
      {"Fezofuz Kft.", {"FEZOFUZ", "VANAR8"}, {}},
      {"Lusatiz Kft.", {"LUSATIZIT", "BUBE"}, {"ZAVOBU"}},
      {"Vozove-Ku Kft.", {"LVOZOVE", "KELLPARTKOD"}, {}},
      {"Tozonaz V Kft.", {"TOZONAZ"}, {}},
      {"Tozonaz Kft.", {}, {"TOZONAZ"}},
      {"Vése Kft.", {"LVOSEFEZ"}, {}},
      {"", {"VANGONGYOLEG", "KESZLENGED"},
       {"LRAZUN", "LKATOZE", "SUTU", "BIDOMOZI", "LMEPOV", "LVAR", "KELLPARTKOD", "LTETNETTO", "LLI"}},
  };
  for (const auto& c : cases) {
    variants_detail::reset();
    firm(c.firm);
    for (const char* s : c.onSwitches) EXPECT_TRUE(on(s)) << c.firm << ": " << s;
    for (const char* s : c.offSwitches) EXPECT_FALSE(on(s)) << c.firm << ": " << s;
  }
}

TEST_F(Variants, SecondSiteOfTheInstallation) {
  struct Case {
    const char* firm;
    Value site;
    bool want;
  } cases[] = {{"LI Kft.", Value(2), true}, {"LI Kft.", Value(1), false}, {"LI Kft.", Value(0), false},
               {"LI Kft.", Value(), false}, {"Demo Kft.", Value(2), false}};
  for (const auto& c : cases) {
    firm(c.firm);
    rt::publics::set("TelepSzam", c.site);
    EXPECT_EQ(on("LLITP2"), c.want) << c.firm << " " << c.site.numberOr(-1);
  }
}

TEST_F(Variants, MarkerFileDecidesWhateverTheFirm) {
  firm("Demo Kft.");
  write("femir.txt");
  EXPECT_TRUE(on("LFEMIR"));
  remove("femir.txt");
  EXPECT_TRUE(on("LFEMIR"));  // kept for the run
  EXPECT_TRUE(on("LGRLZ"));
  write("LELTAROZ.TXT");
  EXPECT_FALSE(on("LGRLZ"));  // not kept: looks every time

  firm("TETNETTO Kft.");
  EXPECT_FALSE(on("LTETNETTO"));
  write("TETNETTO.TXT");
  EXPECT_FALSE(on("LTETNETTO"));
  variants_detail::reset();
  EXPECT_TRUE(on("LTETNETTO"));

  EXPECT_FALSE(on("LMEPOV"));
  write("MEPOV.TXT");
  EXPECT_TRUE(on("LMEPOV"));

  EXPECT_FALSE(on("LBIPIVO"));
  write("BIPIVO.TXT");
  EXPECT_FALSE(on("LBIPIVO"));
  EXPECT_TRUE(on("VANGONGYOLEG"));
  write("NEMGONGY.TXT");
  EXPECT_TRUE(on("VANGONGYOLEG"));
  variants_detail::reset();
  EXPECT_TRUE(on("LBIPIVO"));
  EXPECT_FALSE(on("VANGONGYOLEG"));
}

TEST_F(Variants, TurnOffMarkerWinsOverEveryCode) {
  struct Case {
    const char* firm;
    bool exp, nem;
    bool bidomozi, csak;
  } cases[] = {{"Demo Kft.", true, false, true, false},
               {"Demo Kft.", true, true, false, false},
               {"SUTU GmbH", false, true, false, false},
               {"BIDO-M Kft.", false, false, true, true},
               {"GUNO Kft.", false, false, true, false}};
  for (const auto& c : cases) {
    variants_detail::reset();
    firm(c.firm);
    c.exp ? write("EXPSZFRM.TXT") : remove("EXPSZFRM.TXT");
    c.nem ? write("NEMBIDOM.TXT") : remove("NEMBIDOM.TXT");
    EXPECT_EQ(on("BIDOMOZI"), c.bidomozi) << c.firm << c.exp << c.nem;
    EXPECT_EQ(on("CSAKBIDOMOZI"), c.csak) << c.firm << c.exp << c.nem;
  }
}

TEST_F(Variants, PartnerInvoicesReadTheMarkerOnEveryCall) {
  firm("Demo Kft.");
  EXPECT_FALSE(on("LVARPARTSZLA"));
  write("VAR.TXT", "KATOZE beállítás");
  EXPECT_FALSE(on("LVARPARTSZLA"));
  EXPECT_TRUE(on("LVAR"));
  write("VAR.TXT", "");
  EXPECT_TRUE(on("LVARPARTSZLA"));
  write("VAR.TXT", "ZAVOBU");
  EXPECT_TRUE(on("LVARPARTSZLA"));
}

TEST_F(Variants, KeptAnswersIgnoreLaterChanges) {
  firm("Vozove-Ku Kft.");
  EXPECT_TRUE(on("LVOZOVE"));
  firm("Demo Kft.");
  EXPECT_TRUE(on("LVOZOVE"));
  EXPECT_FALSE(on("LRAZUN"));
  firm("RAZUN Kft.");
  EXPECT_TRUE(on("LRAZUN"));  // not kept
  firm("KATOZE Kft.");
  EXPECT_FALSE(on("KATOZESZUKIT"));
  firm("Demo Kft.");
  EXPECT_TRUE(on("LKATOZE"));  // filled by the call above
}

TEST_F(Variants, ExtendedStockPricesNeedMoreThanTwentyFields) {
  firm("SUTU GmbH");
  for (int fields : {20, 21}) {
    variants_detail::reset();
    std::vector<table::FieldDef> defs;
    for (int i = 1; i <= fields; ++i) defs.push_back({"F" + std::to_string(i), 'N', 5, 0});
    const std::string file = root_ + "/RAKTAR" + std::to_string(fields) + ".DBF";
    table::createTable(file, defs);
    auto& areas = table::workAreas();
    areas.use(vab::testing::openSpec(file, "RAKTAR"));
    areas.select(0);
    const int here = areas.current();
    EXPECT_EQ(on("SUTU_UJAR"), fields > 20) << fields;
    EXPECT_EQ(areas.current(), here);
    areas.close(areas.areaOf("RAKTAR"));
  }
  firm("Demo Kft.");
  variants_detail::reset();
  EXPECT_FALSE(on("SUTU_UJAR"));  // no stock table is asked for
}

TEST_F(Variants, SerialNumberFieldPositionIsKept) {
  auto& areas = table::workAreas();
  const std::string plain = root_ + "/AGTOR.DBF", other = root_ + "/PARTNER.DBF";
  table::createTable(plain, {{"ACIKKSZAM", 'C', 10, 0}, {"ANEV", 'C', 20, 0}});
  table::createTable(other, {{"PKOD", 'N', 5, 0}});
  areas.use(vab::testing::openSpec(plain, "AGTOR"));
  areas.use(vab::testing::openSpec(other, "PARTNER"));
  areas.select("PARTNER");
  const int here = areas.current();
  EXPECT_EQ(rt::callFunction("BUBEGYSZPOS").numberOr(-1), 0);
  EXPECT_EQ(areas.current(), here);
  areas.close(areas.areaOf("AGTOR"));

  const std::string serial = root_ + "/AGTOR2.DBF";
  table::createTable(serial, {{"ACIKKSZAM", 'C', 10, 0}, {"AGYARISZAM", 'C', 20, 0}});
  areas.use(vab::testing::openSpec(serial, "AGTOR"));
  EXPECT_EQ(BUBEGYSZPOS(), 0);  // a 0 stays 0 for the run
  variants_detail::reset();
  EXPECT_EQ(BUBEGYSZPOS(), 2);
}

TEST_F(Variants, NamesAreLookedUpWithoutRegardToCase) {
  ASSERT_NE(findVariant("lrazun"), nullptr);
  EXPECT_EQ(findVariant("lrazun")->codes, (std::vector<std::string>{"RAZUN", "PAZUFI"}));
  EXPECT_EQ(findVariant("NOSUCH"), nullptr);
  EXPECT_FALSE(variantOn("NOSUCH"));
  for (const Variant& v : variants()) EXPECT_NE(rt::findFunction(v.name), nullptr) << v.name;
}

}  // namespace vab::sales::variants_test
