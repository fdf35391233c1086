// The proposed warehouse of a supplier order, the circular-letter test, the completion-month
// heading and the item rows of an invoice page.
#include "sales/helpers/page_defaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "helpers_fixture.h"
#include "named_stand_in.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "sales/helpers/variants.h"

namespace vab::sales::page_defaults_test {

using rt::Value;
using testing::NamedStandIn;
namespace fs = std::filesystem;

class PageDefaults : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    page_defaults_detail::reset();
    variants_detail::reset();
  }
  void TearDown() override {
    page_defaults_detail::reset();
    variants_detail::reset();
    HelpersTest::TearDown();
  }
  void file(const std::string& name, const std::string& text) { std::ofstream(fs::path(root_) / name, std::ios::binary) << text; }
};

TEST_F(PageDefaults, TheProposedWarehouseComesFromTheSitesTheSiteCodeOrTheVariant) {
  struct Case {
    int sites;       // records of the site table, numbered 1, 2, ...
    int siteCode;    // RAKTKOD.TXT, 0: none (the site code is then 1)
    bool marker;     // RAKAJANL.TXT
    const char* firm;
    int want;        // 0: NIL
  } cases[] = {
      {1, 0, false, "Teszt Kft.", 1}, {2, 0, false, "Teszt Kft.", 0}, {2, 1, false, "Teszt Kft.", 0},
      {2, 3, false, "Teszt Kft.", 3}, {2, 0, true, "Teszt Kft.", 1},  {1, 4, false, "Teszt Kft.", 4},
      {2, 3, false, "FOFA Zrt.", 1},  {0, 0, false, "Teszt Kft.", 0},
  };
  for (const auto& c : cases) {
    page_defaults_detail::reset();
    variants_detail::reset();
    rt::publics::set("FelhNev", Value(c.firm));
    std::vector<std::vector<Value>> rows;
    for (int n = 1; n <= c.sites; ++n) rows.push_back({Value(n), Value("Telep " + std::to_string(n))});
    makeTable("TPHELY", "tphely", {{"TKOD", 'N', 3, 0}, {"TNEV", 'C', 20, 0}}, {"TKOD"}, rows);
    fs::remove(fs::path(root_) / "RAKTKOD.TXT");
    fs::remove(fs::path(root_) / "RAKAJANL.TXT");
    if (c.siteCode) file("RAKTKOD.TXT", std::to_string(c.siteCode));
    if (c.marker) file("RAKAJANL.TXT", "");
    const Value got = RAKTARAJANL();
    if (c.want) EXPECT_EQ(got.numberOr(-1), c.want) << c.sites << "/" << c.siteCode << "/" << c.firm;
    else EXPECT_TRUE(got.isNil()) << c.sites << "/" << c.siteCode << "/" << c.firm << ": " << got.numberOr(-1);
    table::workAreas().closeAll();
  }
  // The first answer stands for the run.
  page_defaults_detail::reset();
  rt::publics::set("FelhNev", Value("Teszt Kft."));
  file("RAKTKOD.TXT", "5");
  EXPECT_EQ(RAKTARAJANL().numberOr(-1), 5);
  file("RAKTKOD.TXT", "6");
  EXPECT_EQ(RAKTARAJANL().numberOr(-1), 5);
}

TEST_F(PageDefaults, CircularLettersNeedTheLetterRoutineAndATemplate) {
  file("WK_level.DOCX", "x");
  EXPECT_FALSE(VANWKORLEVEL());  // templates, but no letter routine
  NamedStandIn letter("WKORLEVEL", [](rt::Args) { return Value(); });
  EXPECT_TRUE(VANWKORLEVEL());
  fs::remove(fs::path(root_) / "WK_level.DOCX");
  // A binary template cannot be filled: it offers nothing.
  file("WK_level.DOC", "x");
  EXPECT_FALSE(VANWKORLEVEL());
  fs::remove(fs::path(root_) / "WK_level.DOC");
  file("WK2.odt", "x");
  EXPECT_TRUE(VANWKORLEVEL());
  fs::remove(fs::path(root_) / "WK2.odt");
  file("level.doc", "x");
  EXPECT_FALSE(VANWKORLEVEL());
  fs::create_directories(fs::path(root_) / "regi");
  std::ofstream(fs::path(root_) / "regi" / "WK1.docx") << "x";
  rt::publics::set("cRegiDir", Value("   "));
  EXPECT_FALSE(VANWKORLEVEL());
  rt::publics::set("cRegiDir", Value("regi"));
  EXPECT_TRUE(VANWKORLEVEL());
}

TEST_F(PageDefaults, InvoicePageRowsAreReadOnceFromTheirFile) {
  struct Case {
    const char* text;  // nullptr: no file
    int want;
  } cases[] = {{nullptr, 0}, {"abc", 0}, {"40", 40}, {" 55\r\n", 55}, {"12.7", 12}};
  for (const auto& c : cases) {
    page_defaults_detail::reset();
    fs::remove(fs::path(root_) / "SZSORMAX.TXT");
    if (c.text) file("SZSORMAX.TXT", c.text);
    EXPECT_EQ(SZSORMAX(), c.want) << (c.text ? c.text : "none");
  }
  page_defaults_detail::reset();
  file("SZSORMAX.TXT", "40");
  EXPECT_EQ(SZSORMAX(), 40);
  file("SZSORMAX.TXT", "20");
  EXPECT_EQ(SZSORMAX(), 40);
}

TEST_F(PageDefaults, TheCompletionMonthHeadingFollowsTheLanguage) {
  int lang = 1;
  NamedStandIn language("R_NYELVM", [&](rt::Args) { return Value(lang); });
  const char* const want[] = {"Teljesítés;év.hó", "Lieferdatum;JJ.MM", "Delivery date;YY.MM"};
  for (lang = 1; lang <= 3; ++lang) EXPECT_EQ(TELJEVHOSZ(), want[lang - 1]);
}

// A browse or column that records what is asked of it and answers sizes.
class Shape : public rt::Object {
 public:
  std::vector<std::pair<std::string, Value>> calls;
  Value column;
  std::string className() const override { return "Shape"; }
  Value callMethod(std::string_view n, rt::Args a) override {
    const std::string m = rt::upper(n);
    calls.emplace_back(m, a[1]);
    if (m == "GETCOLUMN") return column;
    if (m == "CURRENTSIZE") return Value::array({Value(300), Value(20)});
    return Value();
  }
};

TEST_F(PageDefaults, TheNameColumnOfTheItemBrowseGetsNarrower) {
  auto browse = std::make_shared<Shape>();
  auto column = std::make_shared<Shape>();
  browse->column = Value(rt::ObjectPtr(column));
  NamedStandIn items("GETTBROWS", [&](rt::Args) { return Value(rt::ObjectPtr(browse)); });
  SETNEVFLDLEN();
  ASSERT_GE(browse->calls.size(), 2u);
  EXPECT_EQ(browse->calls.front().first, "GETCOLUMN");
  EXPECT_EQ(browse->calls.front().second.numberOr(0), 3);
  EXPECT_EQ(browse->calls.back().first, "REFRESHALL");
  ASSERT_EQ(column->calls.size(), 2u);
  EXPECT_EQ(column->calls[1].first, "SETSIZE");
  ASSERT_TRUE(column->calls[1].second.isArray());
  EXPECT_EQ(column->calls[1].second.asArray()->at(1).numberOr(0), 80);
  EXPECT_EQ(column->calls[1].second.asArray()->at(2).numberOr(0), 20);
}

}  // namespace vab::sales::page_defaults_test
