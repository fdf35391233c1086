// The installation switches and the small shared routines: marker files and the firm name read
// once per run, the variables read every time, the own site's fields, the partner form's extra
// field, the key-name order and the changed-price list's place.
#include "tools/helpers/switches.h"

#include <gtest/gtest.h>

#include <fstream>

#include "master/master_fixture.h"
#include "platform/rt/codepage.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "util/workarea_save.h"

namespace vab::testing {
namespace {

using rt::Value;

class SwitchesTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("switch");
    openDataDir();
    sales::variants_detail::reset();
  }
  void TearDown() override {
    sales::variants_detail::reset();
    closeDataDir();
  }
  // Marker files are in the code page of the data.
  void marker(const char* name, const std::string& text = "1") {
    std::string bytes;
    rt::utf8ToCp852(text, bytes);
    std::ofstream(data_ / name) << bytes;
  }
  static bool on(const char* name) { return rt::callFunction(name).logicalOr(false); }
};

TEST_F(SwitchesTest, MarkerFileAndFirmSwitchesAnswerOncePerRun) {
  const struct {
    const char* firm;
    bool rigep;
  } firms[] = {{"RIRIBE Kft.", true}, {"Ririber Bt.", true}, {"Nagy RIRIBE Kft.", false}, {"Demo Kft.", false}};
  for (const auto& f : firms) {
    SCOPED_TRACE(f.firm);
    sales::variants_detail::reset();
    rt::publics::set("FelhNev", Value(f.firm));
    EXPECT_EQ(on("RIGEP"), f.rigep);
  }
  // Answered false once: a marker made later counts only from the next start.
  sales::variants_detail::reset();
  EXPECT_FALSE(on("RIGEP"));
  marker("RIGEP.TXT");
  EXPECT_FALSE(on("RIGEP"));
  sales::variants_detail::reset();
  EXPECT_TRUE(on("RIGEP"));

  EXPECT_TRUE(on("DEVARSET")) << "without ARNEMV.TXT currency prices convert";
  EXPECT_FALSE(on("LSUD"));
  EXPECT_FALSE(on("CSAKEGESZ"));
  marker("ARNEMV.TXT");
  marker("SUD.TXT");
  marker("SZPEGESZ.TXT");
  EXPECT_TRUE(on("DEVARSET")) << "kept from the first answer";
  sales::variants_detail::reset();
  EXPECT_FALSE(on("DEVARSET"));
  EXPECT_TRUE(on("LSUD"));
  EXPECT_TRUE(on("CSAKEGESZ"));
}

TEST_F(SwitchesTest, VariableSwitchesReadTheVariableEveryTime) {
  const struct {
    Value nRogz;
    bool exists, nertill;
  } cases[] = {{Value(8), true, true}, {Value(9), true, true}, {Value(7), true, false}, {Value(0), true, false},
               {Value(), true, true},  {Value("8"), true, true}, {Value(), false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nRogz.isNumeric() ? std::to_string(c.nRogz.asNumber()) : c.exists ? "not a number" : "none");
    if (c.exists) rt::publics::set("nRogz", c.nRogz);
    else rt::publics::release("nRogz");
    EXPECT_EQ(on("NERTILL"), c.nertill);
  }
  rt::publics::release("lElszAr");
  EXPECT_FALSE(on("ELSZARAS"));
  rt::publics::set("lElszAr", Value(true));
  EXPECT_TRUE(on("ELSZARAS"));
  rt::publics::set("lElszAr", Value(false));
  EXPECT_FALSE(on("ELSZARAS"));
  EXPECT_TRUE(rt::callFunction("BELEPO").isNil());
}

TEST_F(SwitchesTest, KeyNamesComeInTheOrderOfTheirNumbers) {
  EXPECT_EQ(tools::FKEYSORT(" F10, F2 ,F1"), ",F1,F2,F10,");
  EXPECT_EQ(tools::FKEYSORT("F3,,F12"), ",F3,F12,");
  EXPECT_EQ(tools::FKEYSORT("F5"), ",F5");
  EXPECT_EQ(tools::FKEYSORT(""), ",");
}

TEST_F(SwitchesTest, TheOwnSiteFieldIsTheSiteRecordsField) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("tphely"), Value(false), Value(1)));
  table::WorkArea* t = table::workAreas().currentArea();
  ASSERT_TRUE(t->append());
  t->fieldPut(1, Value(7));
  t->fieldPut(3, Value("Hetes Telep Kft."));
  t->commit();
  rt::publics::set("TelepSzam", Value(7));
  EXPECT_EQ(rt::alltrim(tools::TELEPMEZO(3).stringOr("")), "Hetes Telep Kft.");
  rt::publics::set("TelepSzam", Value(8));
  EXPECT_EQ(rt::alltrim(rt::callFunction("TELEPMEZO", {Value(3)}).stringOr("?")), "") << "no such site: empty";
}

TEST_F(SwitchesTest, PaymentModePositionLeavesTheTaskWhereItStood) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
  table::WorkArea* h = table::workAreas().currentArea();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(h->append());
    h->fieldPut(1, Value("S" + std::to_string(i)));
  }
  h->commit();
  h->goTo(2);
  h->setOrder(0);
  const int area = table::workAreas().current();
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  const int expected = table::workAreas().currentArea()->fieldPos("PFIZMOD");
  table::workAreas().select(area);
  EXPECT_EQ(tools::PFIZMODPOS(), expected);
  EXPECT_EQ(table::workAreas().current(), area);
  EXPECT_EQ(h->recNo(), 2u);
  EXPECT_EQ(h->order(), 0);
}

TEST_F(SwitchesTest, TheExtraPartnerFieldTakesItsNumberAndTitleFromTheFile) {
  const Value partner = rt::publics::get("partner");
  const size_t titles = partner.asArray()->items[1].asArray()->items.size();
  const size_t n = titles + 2;
  rt::publics::set("PartFoSp", Value::array({Value(1), Value(2)}));
  marker("PEXTRA.TXT", std::to_string(n) + "\r\nKözvetítő\r\n");
  tools::PARTMEZOBV("PEXTRA.TXT", Value("Alap"));
  tools::PARTMEZOBV("PEXTRA.TXT", Value("Alap"));
  const auto& t = partner.asArray()->items[1].asArray()->items;
  ASSERT_EQ(t.size(), n);
  EXPECT_EQ(t[n - 1].stringOr(""), "Közvetítő");
  EXPECT_EQ(t[n - 2].stringOr("?"), "");
  const auto& cols = rt::publics::get("PartFoSp").asArray()->items;
  ASSERT_EQ(cols.size(), 3u) << "appended once";
  EXPECT_EQ(cols[2].numberOr(0), static_cast<double>(n));
  // No title line: the caller's title; a file without a number changes nothing.
  marker("PEXTRA.TXT", std::to_string(n));
  tools::PARTMEZOBV("PEXTRA.TXT", Value("Alap"));
  EXPECT_EQ(partner.asArray()->items[1].asArray()->items[n - 1].stringOr(""), "Alap");
  marker("PEXTRA.TXT", "szó\r\nCím\r\n");
  tools::PARTMEZOBV("PEXTRA.TXT", Value("Más"));
  EXPECT_EQ(partner.asArray()->items[1].asArray()->items.size(), n);
}

TEST_F(SwitchesTest, TheChangedPriceListSitsInTheParentOnlyUnderTheSiblingsFolderWord) {
  rt::publics::release("SMArvMappa");
  EXPECT_EQ(tools::ARVALTFILE(), "ARVALT.TXT");
  rt::publics::set("SMArvMappa", Value("data"));
  EXPECT_EQ(rt::callFunction("ARVALTFILE").stringOr(""), "..\\ARVALT.TXT") << "the folder word in any case";
  rt::publics::set("SMArvMappa", Value("MASIK"));
  EXPECT_EQ(tools::ARVALTFILE(), "ARVALT.TXT");
}

}  // namespace
}  // namespace vab::testing
