// The translation table of the descriptors' texts (collected twice, translated afterwards), the
// help line of a key, the structure listing and the array file.
#include <gtest/gtest.h>

#include <fstream>

#include "db/data_dir_fixture.h"
#include "platform/rt/codepage.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "ui/translation.h"

namespace vab {
namespace {

using rt::Value;
using testing::ix;

struct Row {
  std::string file;
  int i1, i2;
  std::string base, trans, base1, trans1;
  bool operator==(const Row&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Row& r) {
  return o << r.file << "/" << r.i1 << "/" << r.i2 << " [" << r.base << "|" << r.trans << "|" << r.base1 << "|" << r.trans1 << "]";
}

class TranslationTest : public testing::DataDirTest {
 protected:
  TranslationTest() : DataDirTest("transdbf", "N", [](int) {}) {}
  void SetUp() override {
    DataDirTest::SetUp();
    rt::registerFunction("PROGNEV", [](rt::Args) { return Value("VAB"); });
    // PARTNER: 5 field titles, 3 headings (the second title empty), two sort orders.
    table::createTable(root_ + "/PARTNER.DBF", {{"KOD", 'N', 6, 0}, {"NEV", 'C', 30, 0}, {"VAROS", 'C', 20, 0},
                                                {"IRSZ", 'C', 4, 0}, {"ADO", 'C', 13, 0}});
    IndexSpec byCode = ix("PARTNER1", "KOD");
    byCode.title = Value("Kód szerint");
    IndexSpec byName = ix("PARTNER2", "NEV");
    byName.title = Value("Név szerint");
    partner_ = makeDescriptor(TableHead{"PARTNER", "Partnerek", false, {}},
                              strings({"Kód", "", "Város", "Irányítószám", "Adószám"}),
                              strings({"Kód", "Név", "Város"}), {byCode, byName});
    rt::publics::set("PARTNER", partner_);
    // A table whose name ends in lower case is not treated; one without a variable neither.
    table::createTable(root_ + "/agtor.dbf", {{"KOD", 'N', 6, 0}});
    rt::publics::set("agtor", makeDescriptor(TableHead{"AGTOR", "Alcsoport", false, {}}, strings({"Kód"}), strings({"Kód"})));
    table::createTable(root_ + "/NINCSVAR.DBF", {{"KOD", 'N', 6, 0}});
  }
  void TearDown() override {
    rt::unregisterFunction("PROGNEV");
    DataDirTest::TearDown();
  }
  static Value strings(std::vector<std::string> v) {
    std::vector<Value> out(v.begin(), v.end());
    return Value::array(std::move(out));
  }
  std::vector<Row> rows() {
    table::workAreas().closeAll();
    auto& wa = *table::workAreas().area(table::workAreas().use(testing::openSpec(root_ + "/TRANSDBF.DBF", "T")));
    std::vector<Row> out;
    auto s = [&](const char* f) { return std::string(rt::rtrim(wa.fieldGet(f).stringOr(""))); };
    for (wa.goTop(); !wa.eof(); wa.skip())
      out.push_back({s("FILENEV"), static_cast<int>(wa.fieldGet("INDEX1").numberOr(-1)),
                     static_cast<int>(wa.fieldGet("INDEX2").numberOr(-1)), s("EREDETI"), s("FORDIT"), s("EREDETI1"),
                     s("FORDIT1")});
    table::workAreas().closeAll();
    return out;
  }
  std::vector<Row> partnerRows(const std::vector<Row>& all) {
    std::vector<Row> out;
    for (const auto& r : all)
      if (r.file == "PARTNER") out.push_back(r);
    return out;
  }
  std::string fileText(const std::string& name) {
    std::ifstream in(root_ + "/" + name, std::ios::binary);
    return rt::toUtf8(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
                      rt::CodePage::Cp852);
  }
  Value partner_;
};

TEST_F(TranslationTest, CollectedTwiceThenTranslated) {
  DBFLSTSAV1();
  DBFLSTSAV1();
  const std::vector<Row> all = rows();
  const std::vector<Row> once = {
      {"PARTNER", 1, 3, "Partnerek", "", "", ""},   {"PARTNER", 0, 1, "Kód", "", "Kód", ""},
      {"PARTNER", 0, 2, "", "", "Név", ""},          {"PARTNER", 0, 3, "Város", "", "Város", ""},
      {"PARTNER", 4, 3, "Kód szerint", "", "", ""}, {"PARTNER", 5, 3, "Név szerint", "", "", ""},
  };
  std::vector<Row> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(partnerRows(all), twice);
  // The translation table's own texts are there too; the other files are not.
  size_t own = 0;
  for (const auto& r : all) {
    EXPECT_TRUE(r.file == "PARTNER" || r.file == "TRANSDBF") << r;
    own += r.file == "TRANSDBF";
  }
  EXPECT_EQ(own, 2u * (1 + 7 + 2));
  ASSERT_FALSE(all.empty());

  // The German run fills the translations of the same rows and adds none.
  auto& d = *partner_.asArray();
  d.at(1).asArray()->at(2) = Value("Partner");
  d.at(2) = strings({"Code", "", "Stadt", "PLZ", "Steuer"});
  d.at(3) = strings({"Code", "Name", "Stadt"});
  d.at(4).asArray()->at(3) = Value("Nach Code");
  d.at(5).asArray()->at(3) = Value("Nach Name");
  DBFLSTSAVI();
  const std::vector<Row> translated = {
      {"PARTNER", 1, 3, "Partnerek", "Partner", "", ""},    {"PARTNER", 0, 1, "Kód", "Code", "Kód", "Code"},
      {"PARTNER", 0, 2, "", "", "Név", "Name"},              {"PARTNER", 0, 3, "Város", "Stadt", "Város", "Stadt"},
      {"PARTNER", 4, 3, "Kód szerint", "Nach Code", "", ""}, {"PARTNER", 5, 3, "Név szerint", "Nach Name", "", ""},
  };
  // A seek finds the first of two equal rows: the second run's set stays untranslated.
  std::vector<Row> both = translated;
  both.insert(both.end(), once.begin(), once.end());
  EXPECT_EQ(partnerRows(rows()), both);
}

TEST_F(TranslationTest, HelpLineOfAKey) {
  table::createTable(root_ + "/HELP.DBF", {{"KULCS", 'C', 10, 0}, {"HELPTEXT", 'C', 60, 0}});
  auto& areas = table::workAreas();
  const int help = areas.use(testing::openSpec(root_ + "/HELP.DBF"));
  auto& wa = *areas.area(help);
  ASSERT_TRUE(wa.append());
  wa.fieldPut(1, Value("PARTNERKOD"));
  wa.fieldPut(2, Value("  A partner kódja  "));
  wa.commit();
  table::WorkArea::IndexCreate ic;
  ic.bagPath = root_ + "/HELP1";
  ic.keyText = "KULCS";
  wa.createIndex(ic);
  const int other = areas.use(testing::openSpec(root_ + "/PARTNER.DBF"));
  EXPECT_EQ(HELPKERES(help, "PARTNERKODXYZ"), "A partner kódja");  // cut to 10
  EXPECT_EQ(HELPKERES(help, "NINCS"), "");
  EXPECT_EQ(areas.current(), other);
}

TEST_F(TranslationTest, StructureListing) {
  IndexSpec longKey = ix("PARTNER3", "UPPER(NEV)+UPPER(VAROS)+IRSZ");
  longKey.title = Value("Név, város");
  partner_.asArray()->items.push_back(makeIndexSpec(longKey));
  partner_.asArray()->at(2) = strings({"Kód", "Név", "Egy nagyon hosszú mezőcím, ami levágódik"});
  ASSERT_TRUE(DBSELECT(partner_, Value(false), Value(1)));
  DBFSTRUDOK(partner_);
  EXPECT_EQ(table::workAreas().areaOf("PARTNER"), 0);  // closed although it was open before
  const std::string text = fileText("PARTNER.TXT");
  EXPECT_EQ(text,
            "  1 KOD         N      6    0     Kód                      \r\n"
            "  2 NEV         C     30    0     Név                      \r\n"
            "  3 VAROS       C     20    0     Egy nagyon hosszú mezőcím\r\n"
            "\r\n\r\n"
            "Index:PARTNER1 Kulcs:KOD                      Kód szerint\r\n"
            "Index:PARTNER2 Kulcs:NEV                      Név szerint\r\n"
            "Index:PARTNER3 Kulcs:UPPER(NEV)+UPPER(VAROS)+ Név, város\r\n");
  for (const auto& line : rt::memoLines(text.substr(0, text.find("\r\n\r\n"))))
    EXPECT_EQ(rt::utf8Length(line), 59u) << line;
}

TEST_F(TranslationTest, ArrayFile) {
  ZTARRAYSAV(Value::array(), "URES.TXT");
  EXPECT_TRUE(std::filesystem::exists(root_ + "/URES.TXT"));
  EXPECT_EQ(fileText("URES.TXT"), "");
  ZTARRAYSAV(Value::array({Value::array({Value("szám"), Value(12)}), Value::array({Value(true)})}), "SOR.TXT");
  EXPECT_EQ(fileText("SOR.TXT"), "szám\t        12\t\r\nI\t\r\n");
}

}  // namespace
}  // namespace vab
