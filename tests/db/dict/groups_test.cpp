// Journal periods, groups, postcodes and counters with the site number and the finance switch;
// the ledger posting and delivery-note tables; the supply-batch tables.
#include <gtest/gtest.h>

#include "db/dict/dict_fixture.h"
#include "db/dict/sections.h"
#include "platform/rt/strings.h"

namespace vab {
namespace {

using rt::Value;

class GroupTest : public testing::DictTest {
 protected:
  std::string title(const char* desc, int n) { return db::titlesOf(pub(desc)).at(n).asString(); }
  std::string heading(const char* desc, int n) { return db::headingsOf(pub(desc))->at(n).asString(); }
  std::string indexTitle(const char* desc, int n) { return TableDesc(pub(desc)).index(n).title.stringOr(""); }
};

TEST_F(GroupTest, OptionalTablesAndSwitches) {
  runAll();
  for (const char* absent : {"vevocsop", "AGCSERE", "irszam", "szallfej", "szalltet"}) EXPECT_FALSE(rt::publics::exists(absent)) << absent;
  EXPECT_EQ(pub("arucsop").asArray()->size(), 3u);
  EXPECT_EQ(TableDesc(pub("allomany")).index(2).title.asString(), "Állománynév");
  EXPECT_TRUE(pub("lKulcsDbf").asLogical());
  EXPECT_FALSE(pub("lPenzugy").asLogical());
  EXPECT_FALSE(pub("lSzallVan").asLogical());
  EXPECT_TRUE(pub("lVevoi").asLogical());
  EXPECT_EQ(pub("cTphKod").asString(), "");
  EXPECT_FALSE(pub("nTphKod").logicalOr(true));
  EXPECT_EQ(indexTitle("feladas", 2), "Kartonok");

  for (const char* t : {"VEVOCSOP", "AGCSERE", "IRSZAM"}) makeFromCatalogue(t);
  marker("ACSOPIND.TXT");
  switchTo("LSULAVA", true);
  language(2);
  runAll();
  EXPECT_EQ(title("vevocsop", 2), "Megnevezés");
  EXPECT_EQ(heading("AGCSERE", 1), "Cikkszámról");
  EXPECT_NE(db::headingsOf(pub("AGCSERE")), &db::titlesOf(pub("AGCSERE")));
  EXPECT_EQ(indexTitle("irszam", 2), "Plz");
  EXPECT_EQ(title("arucsop", 1), "Kode");
  EXPECT_EQ(heading("arucsop", 4), "Exp.fők.szám");
  EXPECT_EQ(TableDesc(pub("arucsop")).index(2).key, "HUpper(ACSOPNEV)");
  EXPECT_EQ(indexTitle("arucsop", 1), "Gruppenkode");
  EXPECT_EQ(indexTitle("allomany", 1), "Datei");
  EXPECT_EQ(title("naplo", 1), "Kezdőnap");
  EXPECT_TRUE(boxes.empty());
  testing::checkDescriptorsAgainstCatalogue(10);
}

TEST_F(GroupTest, SiteNumberFromItsMarkerOnly) {
  struct Case {
    const char* text;
    double site;
  } cases[] = {{"3\r\n", 3}, {"  12 telephely", 12}, {"x", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    marker("TELEPAZ.TXT", c.text);
    runAll();
    EXPECT_DOUBLE_EQ(pub("nTphKod").asNumber(), c.site);
  }
}

TEST_F(GroupTest, FinancePartFoundBesideTheData) {
  // A data directory one level down, so that the folder above it is this test's own.
  const std::filesystem::path data = std::filesystem::path(root_) / "adat";
  db::createDataDir({data.string(), "Próba Kft.", 1});
  rt::setTaskDataDir(data.string());
  runAll();
  ASSERT_FALSE(pub("lPenzugy").asLogical());
  const std::filesystem::path above = root_;
  struct Case {
    const char* what;
    std::filesystem::path made;  // a folder, else the marker or the table
  } cases[] = {{"marker", data / "PENZUGY.TXT"},
               {"cash voucher table", data / "PTARFEJ.DBF"},
               {"folder above the data, any case", above / "penztar"},
               {"folder among the data", data / "PENZUGY"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.made.has_extension()) std::ofstream(c.made) << "";
    else std::filesystem::create_directory(c.made);
    runAll();
    EXPECT_TRUE(pub("lPenzugy").asLogical());
    std::filesystem::remove(c.made);
  }
  // The folder names are a setting.
  rt::publics::set("cPenzugyMappa", Value("PU1; PU2"));
  std::filesystem::create_directory(above / "PU2");
  runAll();
  EXPECT_TRUE(pub("lPenzugy").asLogical());
  std::filesystem::create_directory(data / "PENZUGY");
  std::filesystem::remove(above / "PU2");
  runAll();
  EXPECT_FALSE(pub("lPenzugy").asLogical());
  rt::setTaskDataDir(root_);
}

TEST_F(GroupTest, DeliveryNotesCopyTheInvoiceDescriptors) {
  // The site-and-order key is kept where the order number is a text.
  for (const char* file : {"SZLAFEJ", "SZALLFEJ"}) {
    std::vector<table::FieldDef> f = catalogueFields(file);
    f[21] = {"RENDSZAM", 'C', 10, 0};
    remake(file, f);
  }
  makeFromCatalogue("SZALLTET");
  marker("SZLAF_RS.TXT");
  language(3);
  runAll();
  ASSERT_TRUE(pub("lSzallVan").asLogical());
  const TableDesc d(pub("szallfej"));
  EXPECT_EQ(d.title(), "Waybill");
  EXPECT_EQ(title("szallfej", 1), "Waybill nr");
  EXPECT_EQ(title("szallfej", 3), "Date");
  EXPECT_EQ(title("szallfej", 12), "Value");
  EXPECT_EQ(heading("szallfej", 1), "Waybill;number");
  // The invoice header's sort orders, under the delivery notes' own tags; the order number last.
  ASSERT_EQ(d.indexCount(), 5);
  const TableDesc inv(pub("szlafej"));
  const std::vector<std::pair<std::string, int>> own = {{"SZALF_SZ", 1}, {"SZALF_DT", 2}, {"SZALF_VE", 3}, {"SZALF_K", 5}};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(d.index(i).name, own[i - 1].first);
    EXPECT_EQ(d.index(i).title.stringOr(""), inv.index(own[i - 1].second).title.stringOr(""));
  }
  EXPECT_EQ(d.index(5).key, "Str(KTELEPKOD,2)+RENDSZAM");
  EXPECT_EQ(d.index(5).title.asString(), "Order number");
  EXPECT_EQ(title("szallfej", 22), "Ker száll.szám");
  EXPECT_NE(db::titlesOf(pub("szlafej")).at(22).asString(), "Ker száll.szám");
  EXPECT_EQ(TableDesc(pub("szalltet")).title(), "Waybill items");
  EXPECT_EQ(title("szalltet", 1), "Waybill nr");
  EXPECT_EQ(TableDesc(pub("szalltet")).index(2).name, "SZALT_CK");
  testing::checkDescriptorsAgainstCatalogue(10);

  // Both markers: the plain order number, its title unchanged.
  marker("SZLAFRSZ.TXT");
  language(2);
  runAll();
  EXPECT_EQ(TableDesc(pub("szallfej")).index(5).key, "RENDSZAM");
  EXPECT_EQ(title("szallfej", 22), db::titlesOf(pub("szlafej")).at(22).asString());
  EXPECT_EQ(title("szalltet", 1), "Liefersch.Nr");
  EXPECT_EQ(indexTitle("szalltet", 1), "Scheinnr");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(GroupTest, BatchTablesForTheInstallationsWidths) {
  makeFromCatalogue("BESZALL");
  makeFromCatalogue("KGYKSZL");
  marker("EGZAKTAR.TXT");
  runAll();
  const TableDesc d(pub("beszall"));
  EXPECT_EQ(d.index(2).key, "Str(BSZBSZLA,10)+Str(BSZBSZTET,3)");
  EXPECT_EQ(d.index(3).key, "Str(BSZRAKTAR,3)+BSZCIKK+if(BSZMENNY>BSZKMENNY,'1',' ')+BSZDESIGN");
  EXPECT_EQ(d.index(4).key, "BSZCIKK+BSZDESIGN");
  EXPECT_EQ(indexTitle("kgykszl", 2), "Beszáll.azon.");
  EXPECT_EQ(rt::callFunction("BSZT", {Value(1234), Value(5)}).asString(), "      1234  5");
  testing::checkDescriptorsAgainstCatalogue(10);

  // The availability key reads the batch record whatever table is current.
  ASSERT_TRUE(DBSELECT(pub("beszall"), Value(false), Value(3)));
  table::WorkArea& b = table::workAreas().need("test");
  ASSERT_TRUE(b.append());
  b.fieldPut("BSZRAKTAR", Value(1));
  b.fieldPut("BSZCIKK", Value("ABC"));
  b.fieldPut("BSZDESIGN", Value("20240105"));
  ASSERT_TRUE(DBSELECT(pub("tphely"), Value(false), Value(1)));
  const std::string code = rt::padr("ABC", 14);
  struct Case {
    double received, used;
    const char* mark;
  } cases[] = {{5, 5, " "}, {5, 4, "1"}, {5, 6, " "}};
  for (const Case& c : cases) {
    b.fieldPut("BSZMENNY", Value::number(c.received));
    b.fieldPut("BSZKMENNY", Value::number(c.used));
    EXPECT_EQ(rt::callFunction("BSZM", {Value(1), Value(code)}).asString(), "  1" + code + c.mark + "20240105  ");
  }
  table::workAreas().closeAll();

  // Numeric article codes: the article in the width of the article number, in the keys too.
  std::vector<table::FieldDef> f = catalogueFields("AGTOR");
  f[0] = {"ASZAM", 'N', 6, 0};
  remake("AGTOR", f);
  runAll();
  EXPECT_EQ(TableDesc(pub("beszall")).index(3).key, "Str(BSZRAKTAR,3)+Str(BSZCIKK,6)+if(BSZMENNY>BSZKMENNY,'1',' ')+BSZDESIGN");
  EXPECT_EQ(TableDesc(pub("beszall")).index(4).key, "Str(BSZCIKK)+BSZDESIGN");
}

TEST_F(GroupTest, NoBatchTablesWithoutBothMarkerAndTable) {
  makeFromCatalogue("BESZALL");
  runAll();
  EXPECT_FALSE(rt::publics::exists("beszall"));
  EXPECT_FALSE(rt::publics::exists("kgykszl"));
}

}  // namespace
}  // namespace vab
