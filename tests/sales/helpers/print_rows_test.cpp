// Small services of the printouts and lists: the position files of the pre-printed forms, the
// test-print switch, the frame test, the rows per page, article and site names, an article field
// read under a relation, the column-sum text and the code-table listing.
#include "sales/helpers/print_rows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "helpers_fixture.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "print/pdf/pdf_object.h"
#include "sales/helpers/order_switches.h"
#include "sales/helpers/variants.h"

namespace vab::sales::print_rows_test {

using rt::Value;

class PrintRows : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    print_rows_detail::reset();
    order_switches_detail::reset();
    variants_detail::reset();
  }
  void TearDown() override {
    print_rows_detail::reset();
    order_switches_detail::reset();
    variants_detail::reset();
    HelpersTest::TearDown();
  }
  void file(const std::string& name, const std::string& text) { std::ofstream(root_ + "/" + name, std::ios::binary) << text; }

  Value articles() {
    return makeTable("AGTOR", "agtor", {{"ASZAM", 'C', 14, 0}, {"ANEV", 'C', 40, 0}, {"AMEE", 'C', 3, 0}}, {"ASZAM"},
                     {{Value("123"), Value("Csavar"), Value("db")}, {Value("456"), Value("Anya"), Value("kg")}});
  }
};

TEST_F(PrintRows, EachFormReadsItsOwnPositionFile) {
  std::vector<std::string> handed;
  rt::registerFunction("KROWPOS", [&](rt::Args a) {
    handed.push_back(a[1].stringOr("?"));
    return Value();
  });
  const struct {
    void (*fn)();
    const char* file;
  } cases[] = {{SETRVPRSOR, "PRRENDAJ.TXT"},
               {SETSRVPRSOR, "PRSRENDV.TXT"},
               {SETBSZPRSOR, "PRBSZALL.TXT"},
               {SETFORGPRSOR, "PRFSZALL.TXT"},
               {SETMLAPPRSOR, "PRFSZALL.TXT"}};
  for (const auto& c : cases) {
    handed.clear();
    c.fn();  // no file: an empty path, which changes nothing
    ASSERT_EQ(handed, std::vector<std::string>{""}) << c.file;
    file(c.file, "3\r\n5\r\n");
    handed.clear();
    c.fn();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_TRUE(handed[0].ends_with(c.file)) << handed[0];
    std::filesystem::remove(root_ + "/" + c.file);
  }
}

TEST_F(PrintRows, TestPrintKeepsItsFirstAnswer) {
  EXPECT_TRUE(TESZTPRN());
  file("SZLAPROB.TXT", "");
  EXPECT_TRUE(rt::callFunction("TESZTPRN").logicalOr(false));
  print_rows_detail::reset();  // the next start
  EXPECT_FALSE(TESZTPRN());
}

TEST_F(PrintRows, FrameOnlyInGraphicPrintingWithLineVatOnOneRow) {
  const struct {
    bool grafic;
    Value frame;
    const char* modeFile;  // nullptr: no file
    bool drawn;
  } cases[] = {
      {true, Value(true), "2", true},   {true, Value("K"), "3", true},   {false, Value(true), "2", false},
      {true, Value(false), "2", false}, {true, Value(""), "2", false},   {true, Value(true), nullptr, false},
      {true, Value(true), "1", false},
  };
  for (const auto& c : cases) {
    order_switches_detail::reset();
    std::filesystem::remove(root_ + "/TETELAFA.TXT");
    if (c.modeFile) file("TETELAFA.TXT", c.modeFile);
    rt::publics::set("SMGrafic", Value(c.grafic));
    rt::publics::set("SMPKeret", c.frame);
    EXPECT_EQ(SZLAKERET(), c.drawn) << c.grafic << " " << (c.modeFile ? c.modeFile : "-");
  }
}

TEST_F(PrintRows, ListSwitchByFirmName) {
  for (const auto& [firm, on] : std::vector<std::pair<const char*, bool>>{
           {"TIMEP Kft", true}, {"Duso Bt", true}, {"FEKETE Zrt", true}, {"Demo Kft", false}, {"A FEK", false}}) {
    rt::publics::set("FelhNev", Value(firm));
    EXPECT_EQ(rt::callFunction("LW_C").logicalOr(!on), on) << firm;
  }
}

TEST_F(PrintRows, RowsPerPage) {
  rt::publics::set("SMGrafic", Value(false));
  for (const auto& [setting, rows] : std::vector<std::pair<Value, double>>{{Value(0), 60}, {Value(), 60}, {Value(55), 55}}) {
    rt::publics::set("SMSor_Lap", setting);
    EXPECT_EQ(SORPERLAP(), rows);
  }
  // Graphic printing: the print object's rows less two.
  rt::publics::set("SMGrafic", Value(true));
  gui::test::app();
  rt::PrivateScope scope;
  auto pdf = std::make_shared<QPdf>("A4");
  pdf->nMaxSorPdf = 66;
  scope.declare("oPrint", Value(rt::ObjectPtr(pdf)));
  EXPECT_EQ(SORPERLAP(), 64);
}

TEST_F(PrintRows, ArticleAndSiteNames) {
  articles();
  makeTable("TPHELY", "tphely", {{"TPSZAM", 'N', 3, 0}, {"TPNEV", 'C', 30, 0}}, {"TPSZAM"}, {{Value(2), Value("Győr")}});
  EXPECT_EQ(CIKK_ES_NEV(Value("123")), "123 Csavar ");
  EXPECT_EQ(CIKK_ES_NEV(Value("123")).size(), 11u);
  EXPECT_EQ(CIKK_ES_NEV(Value("999")), "999 Hibás kód ! ");  // the look-up's not-found text
  EXPECT_EQ(rt::callFunction("TP_NEV", {Value(2)}).stringOr(""), "Győr ");
}

TEST_F(PrintRows, ArticleFieldUnderTheLinesRelation) {
  const Value agtor = articles();
  const Value lines = makeTable("SZLATET", "szlatet", {{"SZAMLSZM", 'C', 10, 0}, {"CIKKSZAM", 'C', 14, 0}}, {"SZAMLSZM"},
                                {{Value("S1"), Value("123")}, {Value("S1"), Value("456")}});
  ASSERT_TRUE(DBSELECT(agtor, Value(false), Value(1)));
  table::WorkArea& art = *table::workAreas().currentArea();
  ASSERT_TRUE(DBSELECT(lines, Value(false), Value(1)));
  table::WorkArea& line = *table::workAreas().currentArea();
  line.addRelation(art.number(), "CIKKSZAM");
  line.goTo(1);
  ASSERT_EQ(art.recNo(), 1u);

  // The article the relation has found: read from its record.
  EXPECT_EQ(KODKIF_SZA(Value("123"), Value(3)).stringOr(""), "db ");
  EXPECT_EQ(art.recNo(), 1u);
  ASSERT_EQ(line.relations().size(), 1u);

  // Another article: looked up, and the relation put back so the line's own article is current.
  EXPECT_EQ(rt::callFunction("KODKIF_SZA", {Value("456"), Value(2)}).stringOr(""), std::string("Anya") + std::string(36, ' '));
  ASSERT_EQ(line.relations().size(), 1u);
  EXPECT_EQ(line.relations()[0].keyText, "CIKKSZAM");
  EXPECT_EQ(art.recNo(), 1u);
  EXPECT_EQ(table::workAreas().current(), line.number());
  line.goTo(2);
  EXPECT_EQ(art.recNo(), 2u);  // it still follows the lines
}

class Column : public rt::Object {
 public:
  explicit Column(Value picture) : picture_(std::move(picture)) {}
  std::string className() const override { return "Column"; }
  Value getMember(std::string_view name) override { return rt::upper(name) == "PICTURE" ? picture_ : Value(); }

 private:
  Value picture_;
};

TEST_F(PrintRows, ColumnSumText) {
  const Value plain(rt::ObjectPtr(std::make_shared<Column>(Value())));
  const Value pictured(rt::ObjectPtr(std::make_shared<Column>(Value("999,999.9"))));
  EXPECT_EQ(COLSUMSTR(Value::number(1234.5), plain), "     1234.50");
  EXPECT_EQ(COLSUMSTR(Value::number(1234.5), plain, Value("Össz:")), "Össz:     1234.50");
  EXPECT_EQ(COLSUMSTR(Value::number(1234.5), pictured), "  1,234.5");
  EXPECT_EQ(rt::callFunction("COLSUMSTR", {Value(-2), Value()}).stringOr(""), "       -2.00");
}

TEST_F(PrintRows, CodeTableListingTakesTheTitledFields) {
  table::createTable(root_ + "/KODOK.DBF", {{"K1", 'C', 2, 0}, {"K2", 'C', 9, 0}, {"K3", 'N', 3, 0}, {"K4", 'C', 1, 0}, {"K5", 'C', 1, 0}});
  const Value desc = makeDescriptor({"KODOK", "Kódok", false, {}}, Value::array({Value("Kód"), Value("Név"), Value("Szám")}), {},
                                    {vab::testing::ix("KODOK1", "K1")});
  rt::publics::set("Felhnev", Value("Demo Kft"));
  std::vector<std::vector<Value>> calls;
  rt::registerFunction("LISTAZ", [&](rt::Args a) {
    calls.push_back({a[1], a[2], a[3], a[4]});
    return Value();
  });
  KODLIST(desc);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0][1].isNil());
  EXPECT_EQ(calls[0][2].stringOr(""), "Demo Kft");
  ASSERT_TRUE(calls[0][3].isArray());
  std::vector<double> fields;
  for (const Value& v : calls[0][3].asArray()->items) fields.push_back(v.numberOr(0));
  EXPECT_EQ(fields, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(rt::upper(table::workAreas().currentArea()->alias()), "KODOK");
  rt::callFunction("KODLIST", {desc, Value::array({Value(2)})});
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1][3].asArray()->size(), 1u);
}

}  // namespace vab::sales::print_rows_test
