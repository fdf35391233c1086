// The recapitulative statement's form file: the period's days and the form identifier, the rows
// kept and dropped, pages of 24 rows, empty sheets, values that hold the identifier letters or
// XML characters, the whole file against a fixture and through libxml2, and a failed write.
#include "reports/correspondence/form_18a60.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "master/master_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "test_paths.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace fs = std::filesystem;

TEST(FormA60Period, DaysOfMonthsAndQuarters) {
  struct Case {
    double period;
    bool monthly;
    const char *first, *last;
  } cases[] = {{20191, false, "20190101", "20190331"}, {20194, false, "20191001", "20191231"}, {20192, false, "20190401", "20190630"},
               {202002, true, "20200201", "20200229"}, {201902, true, "20190201", "20190228"}, {201912, true, "20191201", "20191231"}};
  for (const Case& c : cases) {
    std::string first, last;
    reports::periodDays(c.period, c.monthly, first, last);
    EXPECT_EQ(first, c.first) << c.period;
    EXPECT_EQ(last, c.last) << c.period;
  }
}

Value row(const std::string& id, double amount, const char* kind) {
  return Value::array({Value(id), Value::number(amount), Value(), Value(), Value(kind)});
}
Value rows(std::vector<Value> r) { return Value::array(std::move(r)); }
Value goods(int n, const char* kind = "T") {
  std::vector<Value> r;
  for (int i = 1; i <= n; ++i) r.push_back(row(std::to_string(i) + " DE" + std::to_string(100000000 + i), 2000.0 * i, kind));
  return rows(r);
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

class FormA60 : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("a60");
    openDataDir();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("");
    });
    // The site record stands for the firm register, which this program does not keep.
    ASSERT_TRUE(DBSELECT(rt::publics::get("tphely")));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTop();
    if (w->eof()) {
      ASSERT_TRUE(DB_IO(rt::publics::get("tphely"), DBIO_APPEND));
    } else {
      ASSERT_TRUE(DB_IO(rt::publics::get("tphely"), DBIO_RLOCK));
    }
    w->fieldPut("TPSZAM", Value(1));
    w->fieldPut("TPNEV", Value("Központ"));
    w->fieldPut("TPCEGNEV", Value("Lapx & Társa <Kft>"));
    w->fieldPut("TPCIM", Value("1111 Budapest, Fő utca 12."));
    w->fieldPut("TPTELEFON", Value("06-1-234 <5>"));
    w->fieldPut("TPADOSZAM", Value::number(12345678242));
    w->fieldPut("TPUGYINT", Value("Kis Éva"));
    w->commit();
    w->unlockAll();
    table::workAreas().closeAll();
  }
  void TearDown() override { closeDataDir(); }

  std::string written() {
    std::ifstream in(data_ / "1860.TXT", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::vector<std::string> boxes;
};

TEST_F(FormA60, SmallAmountsAndNegativesAreDroppedNamedAndTheRestInThousands) {
  const Value out = rows({row("12 DE123456789", 499, "T"), row("13 AT U1234", 500, "T"), row("14 FR999", -1000, "T"),
                          row("15 IT55", 1499.5, "S")});
  const Value in = rows({});
  const std::string xml = reports::NY1860AXML(out, in, 20191, false);
  // The list comes back with the kept rows, their amounts in thousands.
  ASSERT_EQ(out.asArray()->size(), 2u);
  EXPECT_EQ(out.asArray()->at(1).asArray()->at(1).stringOr(""), "13 AT U1234");
  EXPECT_EQ(out.asArray()->at(1).asArray()->at(2).numberOr(0), 1);
  EXPECT_EQ(out.asArray()->at(2).asArray()->at(2).numberOr(0), 1);
  EXPECT_NE(xml.find("<mezo eazon=\"0B0001C0001AA\">AT</mezo>\r\n      <mezo eazon=\"0B0001C0001BA\">U1234</mezo>\r\n"
                     "      <mezo eazon=\"0B0001C0001CA\">1</mezo>"),
            std::string::npos);
  EXPECT_NE(xml.find("<mezo eazon=\"0D0001C0001AA\">IT</mezo>"), std::string::npos);
  // No acquisitions: C and E as empty sheets.
  EXPECT_NE(xml.find("<mezo eazon=\"0C0001B002A\">12345678</mezo>\r\n      <mezo eazon=\"0C0001B004A\">"), std::string::npos);
  EXPECT_EQ(count(xml, "0E0001B00"), 2u);
  EXPECT_EQ(count(xml, "0E0001C"), 0u);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("12 DE123456789: 499 Ft"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("14 FR999: -1000 Ft"), std::string::npos) << boxes[0];
  EXPECT_EQ(written(), xml);
}

TEST_F(FormA60, PagesHoldTwentyFourRows) {
  struct Case {
    int goods, services;
    size_t pagesB;
    bool emptySecondPage;
  } cases[] = {{24, 0, 1, false}, {25, 0, 2, false}, {24, 1, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.goods) + "+" + std::to_string(c.services));
    Value out = goods(c.goods);
    if (c.services) out.asArray()->items.push_back(row("99 NL777", 3000, "S"));
    const std::string xml = reports::NY1860AXML(out, rows({}), 202002, true);
    EXPECT_EQ(count(xml, "B001A\">"), c.pagesB + (c.services ? 1 : 0)) << xml;
    EXPECT_EQ(count(xml, "eazon=\"0B0001C0024AA\""), 1u);
    EXPECT_EQ(count(xml, "eazon=\"0B0001C0025CA\""), 1u);
    if (c.pagesB == 2) {
      EXPECT_NE(xml.find("<mezo eazon=\"0B0002B001A\">2</mezo>\r\n      <mezo eazon=\"0B0002B002A\">12345678</mezo>\r\n"
                         "      <mezo eazon=\"0B0002B004A\">"),
                std::string::npos);
      EXPECT_EQ(count(xml, "eazon=\"0B0002C0001AA\""), c.emptySecondPage ? 0u : 1u);
      EXPECT_NE(xml.find(c.emptySecondPage ? "<mezo eazon=\"0B0002C0025CA\">0</mezo>" : "<mezo eazon=\"0B0002C0025CA\">50</mezo>"),
                std::string::npos);
    } else {
      EXPECT_EQ(count(xml, "0B0002"), 0u);
    }
    // Sheet D: the service row, or the empty sheet.
    if (c.services) EXPECT_NE(xml.find("<mezo eazon=\"0D0001C0001AA\">NL</mezo>"), std::string::npos);
    else EXPECT_NE(xml.find("<mezo eazon=\"0D0001B002A\">12345678</mezo>\r\n      <mezo eazon=\"0D0001B004A\">"), std::string::npos);
    EXPECT_NE(xml.find("<tol>20200201</tol>"), std::string::npos);
    EXPECT_NE(xml.find("<ig>20200229</ig>"), std::string::npos);
    EXPECT_NE(xml.find("<nyomtatvanyazonosito>20A60</nyomtatvanyazonosito>"), std::string::npos);
  }
}

TEST_F(FormA60, TheFileIsTheFixtureAndWellFormed) {
  const std::string xml =
      reports::NY1860AXML(rows({row("1 DE123456789", 12345, "T"), row("2 AT U9", 2600, "S")}), rows({row("3 SK 202", 7000, "T")}), 20191, false);
  std::ifstream in(std::string(VAB_TEST_SOURCE_DIR) + "/reports/correspondence/fixtures/a60_small.xml", std::ios::binary);
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(xml, want.str());
  // The firm name with "x", "lap" and XML characters stands escaped and whole in every page head.
  EXPECT_EQ(count(xml, ">Lapx &amp; Társa &lt;Kft&gt;</mezo>"), 5u);
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "1860.TXT", nullptr, XML_PARSE_NONET);
  ASSERT_NE(doc, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(xmlDocGetRootElement(doc)->name), "nyomtatvanyok");
  xmlFreeDoc(doc);
}

TEST_F(FormA60, AFolderThatTakesNoFileIsNamedAndTheTextStillComesBack) {
  fs::create_directories(data_ / "1860.TXT" / "x");
  const std::string xml = reports::NY1860AXML(goods(1), rows({}), 20193, false);
  EXPECT_NE(xml.find("<ig>20190930</ig>"), std::string::npos);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find((data_ / "1860.TXT").string()), std::string::npos) << boxes[0];
}

TEST_F(FormA60, AFolderNamedForTheFirmsTakesTheSiteName) {
  const fs::path ceg = dir_ / "CegAdat";
  fs::create_directory_symlink(data_, ceg);
  rt::setTaskDataDir(ceg.string());
  const std::string xml = reports::NY1860AXML(goods(1), rows({}), 20191, false);
  EXPECT_NE(xml.find("<nev>Központ</nev>"), std::string::npos);
  rt::setTaskDataDir(data_.string());
}

}  // namespace
}  // namespace vab::testing
