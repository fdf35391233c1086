// The VAT codes of the invoice lines set again: by the document's currency and partner, the
// article type, the tax number from the switch date on, each header read once, and documents of
// a closed period left as they were.
#include "tools/maintenance/vat_codes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "db/engine/engine.h"
#include "master/master_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "util/workarea_save.h"

namespace vab::testing {
namespace {

using rt::Value;

class VatCodes : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("afabe");
    openDataDir();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("I");
    });
    // Partner 2 is Austrian; each ask is one document's header read.
    rt::registerFunction("BELFOLDI", [this](rt::Args a) {
      ++partnerAsked;
      return Value(a[2].numberOr(0) != 2);
    });
    // The date rules keep the code; what the rules were given is noted.
    rt::registerFunction("AFAELL2006", [this](rt::Args a) {
      Value tax, day;
      rt::findVar("cVevoAdosz", tax);
      rt::findVar("dTeljDat", day);
      taxSeen[day.isDate() ? day.asDate().dtos() : "?"] = std::string(rt::alltrim(tax.stringOr("?")));
      return a[1];
    });
  }
  void TearDown() override {
    sales::variants_detail::reset();
    closeDataDir();
  }
  void rows(const char* var, const std::vector<std::vector<std::pair<const char*, Value>>>& rs) {
    const Value d = rt::publics::get(var);
    ASSERT_TRUE(DBSELECT(d, Value(false), Value(0)));
    table::WorkArea* a = table::workAreas().currentArea();
    for (const auto& r : rs) {
      ASSERT_TRUE(a->append());
      for (const auto& [f, v] : r) a->fieldPut(a->fieldPos(f), v);
    }
    a->commit();
    DB_IO(d, DBIO_CLOSE);
  }
  void data(bool exportField) {
    if (exportField) {
      const Value d = rt::publics::get("agtor");
      ASSERT_TRUE(DBSELECT(d, Value(false), Value(0)));
      std::vector<table::FieldDef> f = table::workAreas().currentArea()->structure();
      DB_IO(d, DBIO_CLOSE);
      f.push_back({"AAFAE", 'C', 2, 0});
      ASSERT_TRUE(DBCONV(d, table::structureToArray(f)));
    }
    rows("agtor", {{{"ASZAM", Value("A27")}, {"AAFA", Value("27")}}, {{"ASZAM", Value("B27")}, {"AAFA", Value("27")}}});
    if (exportField) {
      const Value d = rt::publics::get("agtor");
      ASSERT_TRUE(DBSELECT(d, Value(false), Value(0)));
      table::WorkArea* a = table::workAreas().currentArea();
      a->goBottom();
      ASSERT_TRUE(a->dbrlock(a->recNo()));
      a->fieldPut(a->fieldPos("AAFAE"), Value("K "));
      a->commit();
      DB_IO(d, DBIO_CLOSE);
    }
    rows("partner", {{{"PSZAM", Value(1)}, {"PADO", Value("11111111-2-42")}}, {{"PSZAM", Value(2)}, {"PADO", Value("ATU123")}}});
    auto head = [](const char* n, int partner, double rate, rt::Date d) {
      return std::vector<std::pair<const char*, Value>>{
          {"SZAMLSZAM", Value(n)}, {"FIZETOKOD", Value(partner)}, {"DEVSZORZ", Value::number(rate, 5)}, {"SZALLDAT", Value(d)}};
    };
    const rt::Date day = rt::Date::fromYmd(2025, 3, 1);
    rows("szlafej", {head("EUR", 2, 380, day), head("HUF", 2, 1, day), head("HAZAI", 1, 380, day),
                     head("DEC31", 1, 1, rt::Date::fromYmd(2014, 12, 31)), head("JAN01", 1, 1, rt::Date::fromYmd(2015, 1, 1)),
                     head("ZART", 2, 380, rt::Date::fromYmd(2013, 6, 30))});
    auto line = [](const char* n, const char* article, const char* type) {
      return std::vector<std::pair<const char*, Value>>{
          {"SZAMLSZM", Value(n)}, {"CIKKSZAM", Value(article)}, {"CFAJTA", Value(type)}, {"SZTAFA", Value("XX")}};
    };
    rows("szlatet", {line("EUR", "A27", "1"), line("EUR", "B27", "1"), line("HUF", "A27", "1"), line("HUF", "A27", "0"),
                     line("HAZAI", "A27", "1"), line("DEC31", "A27", "1"), line("JAN01", "A27", "1"), line("ZART", "A27", "1")});
    // The books are closed for the first half of 2013.
    std::filesystem::remove(data_ / "NAPLO.DBF");
    table::createTable((data_ / "NAPLO.DBF").string(), {{"NKEZDNAP", 'D', 8, 0}, {"NVEGNAP", 'D', 8, 0}, {"NKEZDSORSZ", 'N', 6, 0}, {"NALLAPOT", 'C', 1, 0}});
    TableHead h;
    h.file = "NAPLO";
    rt::publics::set("naplo", makeDescriptor(h));
    rows("naplo", {{{"NKEZDNAP", Value(rt::Date::fromYmd(2013, 1, 1))}, {"NVEGNAP", Value(rt::Date::fromYmd(2013, 6, 30))}}});
  }
  std::map<std::string, std::string> codes() {
    std::map<std::string, std::string> out;
    const Value d = rt::publics::get("szlatet");
    EXPECT_TRUE(DBSELECT(d, Value(false), Value(0)));
    table::WorkArea* a = table::workAreas().currentArea();
    for (a->goTop(); !a->eof(); a->skip(1))
      out[std::string(rt::rtrim(a->fieldGet(1).stringOr(""))) + "/" + std::string(rt::rtrim(a->fieldGet(3).stringOr(""))) + "/" +
          a->fieldGet(7).stringOr("")] = a->fieldGet(a->fieldPos("SZTAFA")).stringOr("?");
    DB_IO(d, DBIO_CLOSE);
    return out;
  }
  std::vector<std::string> boxes;
  int partnerAsked = 0;
  std::map<std::string, std::string> taxSeen;
};

TEST_F(VatCodes, ForeignCurrencyAbroadGoesToZeroOrTheExportCodeAndAClosedPeriodStays) {
  for (bool exportField : {false, true}) {
    SCOPED_TRACE(exportField ? "with AAFAE" : "without AAFAE");
    closeDataDir();
    makeDataDir("afabe");
    openDataDir();
    rt::publics::set("FelhNev", Value("DEMO KFT."));
    data(exportField);
    partnerAsked = 0;
    boxes.clear();
    const tools::VatCodeRun run = tools::AFABEALLIT(Value(), false);
    EXPECT_EQ(run.written, 7);
    EXPECT_EQ(run.closed, 1);
    EXPECT_EQ(partnerAsked, 6) << "one header read per document";
    const std::map<std::string, std::string> expected = {
        {"EUR/A27/1", " 0"},                            // an empty export code leaves " 0"
        {"EUR/B27/1", exportField ? "K " : " 0"},
        {"HUF/A27/1", "27"},   {"HUF/A27/0", " 0"},   {"HAZAI/A27/1", "27"},
        {"DEC31/A27/1", "27"}, {"JAN01/A27/1", "27"}, {"ZART/A27/1", "XX"},
    };
    EXPECT_EQ(codes(), expected);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("1 tétel"), std::string::npos) << boxes[0];
    // The buyer's tax number only from the switch date on.
    EXPECT_EQ(taxSeen["20141231"], "");
    EXPECT_EQ(taxSeen["20150101"], "11111111-2-42");
  }
}

TEST_F(VatCodes, FromTheMenuItAsksFirstNamingTheTableAndItsLines) {
  rt::publics::set("FelhNev", Value("LIDL KFT."));
  sales::variants_detail::reset();
  data(false);
  rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
    boxes.push_back(a[3].stringOr(""));
    return Value(boxes.size() == 1 ? "N" : "I");
  });
  rt::callFunction("AFABEALLIT", {Value("szlatet")});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("SZLATET: 8 tétel"), std::string::npos) << boxes[0];
  EXPECT_EQ(codes().at("HUF/A27/1"), "XX") << "refused: nothing written";
  rt::callFunction("AFABEALLIT", {Value("szlatet")});
  EXPECT_EQ(codes().at("HUF/A27/1"), "27");
  // That firm's switch date is 1 February 2015.
  EXPECT_EQ(taxSeen["20150101"], "");
}

TEST_F(VatCodes, OneArticleOnBothSidesOfARateChangeGetsEachDaysCode) {
  rt::publics::set("FelhNev", Value("DEMO KFT."));
  // The rules give 25 for a 27 before 2012, 27 from then on.
  rt::registerFunction("AFAELL2006", [](rt::Args a) {
    Value day;
    rt::findVar("dTeljDat", day);
    const bool before = day.isDate() && day.asDate() < rt::Date::fromYmd(2012, 1, 1);
    return before && a[1].stringOr("") == "27" ? Value("25") : a[1];
  });
  data(false);
  rows("szlafej", {{{"SZAMLSZAM", Value("D2011")}, {"FIZETOKOD", Value(1)}, {"SZALLDAT", Value(rt::Date::fromYmd(2011, 12, 31))}},
                   {{"SZAMLSZAM", Value("D2012")}, {"FIZETOKOD", Value(1)}, {"SZALLDAT", Value(rt::Date::fromYmd(2012, 1, 1))}}});
  rows("szlatet", {{{"SZAMLSZM", Value("D2011")}, {"CIKKSZAM", Value("A27")}, {"CFAJTA", Value("1")}, {"SZTAFA", Value("XX")}},
                   {{"SZAMLSZM", Value("D2012")}, {"CIKKSZAM", Value("A27")}, {"CFAJTA", Value("1")}, {"SZTAFA", Value("XX")}},
                   {{"SZAMLSZM", Value("D2011")}, {"CIKKSZAM", Value("NINCS")}, {"CFAJTA", Value("1")}, {"SZTAFA", Value("XX")}}});
  tools::AFABEALLIT(Value(), false);
  const std::map<std::string, std::string> got = codes();
  EXPECT_EQ(got.at("D2011/A27/1"), "25");
  EXPECT_EQ(got.at("D2012/A27/1"), "27");
  EXPECT_EQ(got.at("DEC31/A27/1"), "27");
  EXPECT_EQ(got.at("D2011/NINCS/1"), "  ") << "an article the table lacks gives its empty code";
}

}  // namespace
}  // namespace vab::testing
