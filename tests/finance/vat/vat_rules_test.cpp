// The VAT code of a line at its completion date, the reverse charge of listed products, the
// date a remark's period gives, and the one-off conversion of the article table at a rate
// change, on a data directory of the dictionary's tables.
#include "finance/vat/vat_rules.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/tables/money.h"
#include "master/master_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "sales/lines/article_fields.h"
#include "station_process.h"
#include "ui/lookup/switches.h"

namespace vab::testing {
namespace {

using rt::Date;
using rt::Value;
namespace fs = std::filesystem;

Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }

class VatRulesTest : public MasterTest {
 protected:
  void SetUp() override { start({}); }
  // A data directory whose article table has the extra fields asked.
  void start(const std::vector<table::FieldDef>& articleExtra) {
    makeDataDir("vatrules");
    fs::remove(data_ / "AGAFAOK3.TXT");
    if (!articleExtra.empty()) makeCatalogueTable("AGTOR", (data_ / "AGTOR.DBF").string(), articleExtra);
    openDataDir();
    forget();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) { return boxes.push_back(a[3].stringOr("")), Value(""); });
    rt::registerFunction("MOZIZ", [this](rt::Args a) {
      if (a[1].isNumeric()) ++steps;
      return Value(false);
    });
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    forget();
    closeDataDir();
  }
  static void forget() {
    finance::vat_detail::forgetLists();
    finance::vat_detail::setCopyHook(nullptr);
    finance::AFASET(nullptr, true);
    lookup::switches_detail::reset();
  }
  void file(const char* name, const std::string& text) { std::ofstream(data_ / name, std::ios::binary) << text; }
  void article(const char* code, const char* vat, const char* group = "", const char* tariff = "") {
    appendRecord("agtor", std::vector<std::pair<const char*, Value>>{
                              {"ASZAM", Value(code)}, {"AAFA", Value(vat)}, {"ACSOP", Value(group)}, {"AVAMTARIFA", Value(tariff)}});
  }
  // Field `field` of every article, in the article table's record order.
  std::vector<std::string> column(const char* desc, const char* field) {
    std::vector<std::string> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip()) out.emplace_back(rt::rtrim(w->fieldGet(field).stringOr("")));
    return out;
  }
  std::vector<std::string> boxes;
  int steps = 0;
};

// ---- the code at the completion date ------------------------------------------------------

TEST_F(VatRulesTest, CodeAtTheCompletionDate) {
  article("A1", "15");
  article("A2", "20");
  article("HUS", " 5", "", "0203111000");
  article("RC1", "27");
  // The article table as it stood before 2006.09.01: A1 had the reduced rate.
  fs::copy_file(data_ / "AGTOR.DBF", data_ / "AGTOR15.DBF");
  {
    ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTop();
    ASSERT_TRUE(w->rlock());
    w->fieldPut("AAFA", Value("27"));
    w->commit();
    w->unlockAll();
    // The rules ask from a line's table, not from the article table.
    table::workAreas().closeAll();
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
  }
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array({Value(), Value(), Value("A1")}));
  Value& date = scope.declare("dTeljDat", Value(Date()));
  Value& customer = scope.declare("cVevoAdosz", Value("12345678-2-42"));
  file("FadoTerm.TXT", "RC1\r\n");
  finance::AGTOR15();
  ASSERT_TRUE(rt::publics::exists("Agtor15"));
  struct Case {
    const char* code;
    Date at;
    const char* article;
    const char* expected;
  } cases[] = {
      {"27", Date(), "A1", "27"},  // no date: no rule
      {"27", ymd(2005, 12, 31), "A1", "25"},
      {"27", ymd(2006, 1, 1), "A2", "20"},
      {"20", ymd(2006, 3, 15), "A1", "15"},  // the backup held 15 for A1
      {"20", ymd(2006, 3, 15), "A2", "20"},  // ... and 20 for A2
      {"15", ymd(2006, 9, 1), "A1", "20"},
      {"15", ymd(2012, 5, 1), "A1", "27"},  // 20, then 25, then 27
      {"27", ymd(2010, 6, 30), "A1", "25"},
      {"27", ymd(2011, 12, 31), "A1", "25"},
      {"25", ymd(2012, 1, 1), "A1", "27"},
      {"18", ymd(2005, 6, 1), "A1", "18"},
      {" 0", ymd(2013, 2, 1), "A1", " 0"},
      {" 5", ymd(2013, 12, 31), "HUS", "27"},  // tariff 0203 before 2014
      {" 5", ymd(2014, 1, 1), "HUS", " 5"},
      {" 5", ymd(2013, 12, 31), "A1", " 5"},
      {"27", ymd(2016, 3, 1), "RC1", "FA"},  // a listed product to a VAT payer
      {"5", ymd(2016, 3, 1), "RC1", "5"},    // a one-character code never
      {"27", ymd(2016, 3, 1), "A1", "27"},
  };
  for (const Case& c : cases) {
    {
      VAB_PROC("TBREKEDIT1");
      aGet.asArray()->at(3) = Value(c.article);
      date = Value(c.at);
      EXPECT_EQ(finance::AFAELL2006(Value(c.code)).stringOr("?"), c.expected) << c.code << " " << c.at.dtos() << " " << c.article;
      EXPECT_EQ(rt::callFunction("AFAELL2006", {Value(c.code)}).stringOr("?"), c.expected) << c.code << " by name";
    }
  }
  // Without the backup described, 20 before 2006.09.01 stays 20.
  rt::publics::release("Agtor15");
  {
    VAB_PROC("TBREKEDIT1");
    aGet.asArray()->at(3) = Value("A1");
    date = Value(ymd(2006, 3, 15));
    EXPECT_EQ(finance::AFAELL2006(Value("20")).stringOr(""), "20");
  }
  // Outside the line editor with a header table selected (its field 3 is a date, not an article
  // code) the tariff rule finds no article and leaves the code alone.
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
  ASSERT_EQ(table::workAreas().currentArea()->fieldDef(3).type, 'D');
  appendRecord("szlafej", std::vector<std::pair<const char*, Value>>{{"SZAMLSZAM", Value("1")}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTop();
  date = Value(ymd(2013, 12, 31));
  EXPECT_EQ(finance::AFAELL2006(Value(" 5")).stringOr("?"), " 5");
  // The installation's fixed code stands for every code and date.
  file("AFASET.TXT", "AM\r\n");
  finance::AFASET(nullptr, true);
  EXPECT_EQ(finance::AFAELL2006(Value("27")).stringOr(""), "AM");
  customer = Value("");
  EXPECT_EQ(rt::macroEval("AFAELL2006(' 5')").stringOr(""), "AM");
}

TEST_F(VatRulesTest, RateChangeBetweenTwoDates) {
  struct Case {
    Date newer, older;
    bool expected;
  } cases[] = {
      {ymd(2009, 3, 1), ymd(2009, 2, 1), false},  // both before 2009.07.01
      {ymd(2006, 10, 1), ymd(2006, 8, 1), true},  // across 2006.09.01
      {ymd(2009, 7, 1), ymd(2009, 6, 30), true},  // the change day itself
      {ymd(2009, 12, 1), ymd(2009, 7, 1), false},
      {ymd(2006, 9, 1), ymd(2006, 8, 31), true},
      {ymd(2006, 1, 1), ymd(2005, 12, 31), true},
      {ymd(2012, 1, 1), ymd(2011, 12, 31), true},
      {ymd(2014, 1, 1), ymd(2013, 12, 31), true},
      {ymd(2008, 5, 1), ymd(2007, 1, 1), false},
      {ymd(2010, 1, 10), ymd(2009, 12, 31), false},
      {ymd(2006, 3, 1), Date(), true},  // no advance date: every change before counts
      {Date(), ymd(2009, 1, 1), false},
      {ymd(2009, 1, 1), ymd(2010, 1, 1), false},  // swapped
      {ymd(2009, 7, 1), ymd(2009, 7, 1), false},
      {ymd(2016, 1, 1), ymd(2015, 1, 1), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(finance::AFAVALT2006(Value(c.newer), Value(c.older)), c.expected) << c.newer.dtos() << " " << c.older.dtos();
    EXPECT_EQ(rt::callFunction("AFAVALT2006", {Value(c.newer), Value(c.older)}).logicalOr(!c.expected), c.expected);
  }
}

TEST_F(VatRulesTest, CompletionDateFromTheRemark) {
  const Date doc = ymd(2020, 6, 15);
  struct Case {
    const char* remark;
    Date expected;
  } cases[] = {
      {"", doc},
      {"javítás", doc},
      {"S:2012", ymd(2012, 1, 1)},
      {"H:2012.03", ymd(2012, 3, 1)},
      {"2012.03 havi díj", ymd(2012, 3, 1)},
      {"  2013.12", ymd(2013, 12, 1)},
      {"2006.1", ymd(2006, 10, 1)},
      {"2006.13", ymd(2006, 1, 1)},
      {"2008.99", ymd(2008, 1, 1)},  // the year is the whole part
      {"2010.05", doc},
      {"2009", doc},
      {"2004.05", doc},
      {"2015", doc},
      {"2008.05.12 telj", ymd(2008, 5, 12)},
      {"2009.05.12 teljesítés", ymd(2009, 5, 12)},
      {"2008.05.12", ymd(2008, 5, 1)},
      {"2007.05.12 telj", ymd(2007, 5, 1)},
      {"H:201203", doc},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(finance::AFADAT(Value(doc), Value(c.remark)).asDate().dtos(), c.expected.dtos()) << c.remark;
    EXPECT_EQ(rt::callFunction("AFADAT", {Value(doc), Value(c.remark)}).asDate().dtos(), c.expected.dtos()) << c.remark;
  }
}

// ---- the reverse charge -------------------------------------------------------------------

TEST_F(VatRulesTest, ListedProductsByGroupOrByArticle) {
  article("G1", "27", "AB");
  article("G2", "27", "ABCD");
  article("G3", "27", "CD");
  article("T1", "27", "CD");
  // Neither list: no product is listed.
  EXPECT_FALSE(finance::FADOTERM(Value("G1")));
  finance::vat_detail::forgetLists();
  // The article list alone.
  file("FadoTerm.TXT", "T1\r\n\r\n");
  EXPECT_TRUE(finance::FADOTERM(Value("T1")));
  EXPECT_FALSE(finance::FADOTERM(Value("G1")));
  // A list written while the program runs is not seen until the next start.
  file("FadoTerm.TXT", "T1\r\nG1\r\n");
  EXPECT_FALSE(finance::FADOTERM(Value("G1")));
  finance::vat_detail::forgetLists();
  // A group list of its own decides alone: a long line gives its first six, blank lines nothing.
  file("FadoTcs.TXT", "AB\r\n   \r\nABCDEFGH\r\nABCD\n");
  struct Case {
    const char* article;
    bool expected;
  } cases[] = {{"G1", true}, {"G2", true}, {"G3", false}, {"T1", false}, {"NINCS", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(finance::FADOTERM(Value(c.article)), c.expected) << c.article;
    EXPECT_EQ(rt::callFunction("FADOTERM", {Value(c.article)}).logicalOr(!c.expected), c.expected) << c.article;
  }
}

TEST_F(VatRulesTest, ReverseChargeByTheCustomersTaxNumber) {
  article("RC1", "27", "AB");
  article("N1", "27", "XY");
  article("B100", "27", "100");
  article("B99", "27", "99");
  file("FadoTcs.TXT", "AB\r\n");
  rt::PrivateScope scope;
  // No customer tax number, or an empty one: the code stays.
  EXPECT_EQ(finance::FADOELL(Value("27"), Value("RC1")).stringOr(""), "27");
  Value& tax = scope.declare("cVevoAdosz", Value(""));
  EXPECT_EQ(finance::FADOELL(Value("27"), Value("RC1")).stringOr(""), "27");
  tax = Value("12345678-1-42");
  EXPECT_EQ(finance::FADOELL(Value("27"), Value("RC1")).stringOr(""), "FA");  // every customer here
  EXPECT_EQ(finance::FADOELL(Value("27"), Value("N1")).stringOr(""), "27");
  EXPECT_EQ(tax.stringOr(""), "12345678-1-42");
  // The installations that look at the VAT-status digit, the dashes taken out of the number.
  for (const char* firm : {"KADITEZIT KFT", "GOMŰ ZRT"}) {
    rt::publics::set("FelhNev", Value(firm));
    lookup::switches_detail::reset();
    struct Case {
      const char* number;
      const char* article;
      const char* expected;
      const char* after;
    } cases[] = {
        {"12345678-1-42", firm[0] == 'K' ? "RC1" : "B100", "27", "12345678142"},
        {"12345678-2-42", firm[0] == 'K' ? "RC1" : "B100", "FA", "12345678242"},
        {"12345678-4-13", firm[0] == 'K' ? "RC1" : "B100", "FA", "12345678413"},
        {"1234-5678", firm[0] == 'K' ? "RC1" : "B100", "27", "12345678"},
        {"12345678-2-42", firm[0] == 'K' ? "N1" : "B99", "27", "12345678-2-42"},  // not listed: untouched
    };
    for (const Case& c : cases) {
      tax = Value(c.number);
      EXPECT_EQ(finance::FADOELL(Value("27"), Value(c.article)).stringOr(""), c.expected) << firm << " " << c.number;
      EXPECT_EQ(tax.stringOr(""), c.after) << firm << " " << c.number;
    }
  }
  // The group-number installation reads no list file: a group that is no number is none.
  EXPECT_TRUE(finance::BUSUTP());
  EXPECT_FALSE(finance::FADOTERM(Value("RC1")));
}

// ---- the conversion of the article table --------------------------------------------------

class VatConversionTest : public VatRulesTest {
 protected:
  void SetUp() override {
    start({});
    appendRecord("fado", std::vector<std::pair<const char*, Value>>{
                             {"FAKOD", Value("25")}, {"FASZAZ", Value(25.0, 2)}, {"FABEFOK", Value("466")}, {"FAKIFOK", Value("467")}});
    appendRecord("fado", std::vector<std::pair<const char*, Value>>{{"FAKOD", Value("18")}, {"FASZAZ", Value(18.0, 2)}});
    article("A1", "25");
    article("A2", "27");
    article("A3", "18");
    article("A4", "25");
    table::workAreas().closeAll();
  }
  std::vector<std::string> rates() { return column("fado", "FAKOD"); }
};

TEST_F(VatConversionTest, TwentyFiveBecomesTwentySevenOnce) {
  // Before 2012 nothing happens.
  rt::clock::setFixedLocal(2011, 12, 31, 10);
  rt::callFunction("CIKK201227");
  EXPECT_FALSE(fs::exists(data_ / "AGAFAOK3.TXT"));
  EXPECT_EQ(column("agtor", "AAFA"), (std::vector<std::string>{"25", "27", "18", "25"}));
  table::workAreas().closeAll();

  rt::clock::setFixedLocal(2012, 1, 2, 10);
  rt::callFunction("CIKK201227");
  EXPECT_EQ(column("agtor", "AAFA"), (std::vector<std::string>{"27", "27", "18", "27"}));
  EXPECT_EQ(steps, 4);  // the progress moved on every record
  // The copy holds the codes as they were; its descriptor is there for the look-ups.
  ASSERT_TRUE(fs::exists(data_ / "AGTOR25.DBF"));
  EXPECT_TRUE(rt::publics::exists("Agtor25"));
  EXPECT_EQ(column("Agtor25", "AAFA"), (std::vector<std::string>{"25", "27", "18", "25"}));
  // The new rate books to the accounts of the old one.
  EXPECT_EQ(rates(), (std::vector<std::string>{"25", "18", "27"}));
  {
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTo(3);
    EXPECT_EQ(w->fieldGet("FASZAZ").numberOr(0), 27);
    EXPECT_EQ(rt::rtrim(w->fieldGet("FABEFOK").stringOr("")), "466");
    EXPECT_EQ(rt::rtrim(w->fieldGet("FAKIFOK").stringOr("")), "467");
  }
  std::string marker;
  std::ifstream(data_ / "AGAFAOK3.TXT") >> marker;
  EXPECT_EQ(marker, "\xb5" "fakulcs");  // the text in the stored code page
  table::workAreas().closeAll();

  // Done: an old code written since stays.
  appendRecord("agtor", std::vector<std::pair<const char*, Value>>{{"ASZAM", Value("A5")}, {"AAFA", Value("25")}});
  table::workAreas().closeAll();
  rt::callFunction("CIKK201227");
  EXPECT_EQ(column("agtor", "AAFA").back(), "25");
  table::workAreas().closeAll();
  // Run again without its marker (an interrupted run): no second rate, the copy kept.
  fs::remove(data_ / "AGAFAOK3.TXT");
  rt::callFunction("CIKK201227");
  EXPECT_EQ(rates(), (std::vector<std::string>{"25", "18", "27"}));
  EXPECT_EQ(column("Agtor25", "AAFA"), (std::vector<std::string>{"25", "27", "18", "25"}));
  EXPECT_EQ(column("agtor", "AAFA").back(), "27");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(VatConversionTest, MarkerOnThePathStopsIt) {
  rt::clock::setFixedLocal(2013, 1, 2, 10);
  const fs::path other = dir_ / "KOZOS";
  fs::create_directories(other);
  std::ofstream(other / "AGAFAOK3.TXT") << "x";
  Value list = GETPATH();
  ASSERT_TRUE(list.isArray());
  list.asArray()->items.push_back(Value(other.string() + "/"));
  SETPATH(list);
  ASSERT_TRUE(VANFILE("AGAFAOK3.TXT"));
  rt::callFunction("CIKK201227");
  EXPECT_EQ(column("agtor", "AAFA"), (std::vector<std::string>{"25", "27", "18", "25"}));
  EXPECT_FALSE(fs::exists(data_ / "AGTOR25.DBF"));
  EXPECT_EQ(rates(), (std::vector<std::string>{"25", "18"}));
  SETPATH(Value());
}

TEST_F(VatConversionTest, NoCopyNoChange) {
  rt::clock::setFixedLocal(2012, 3, 1, 10);
  finance::vat_detail::setCopyHook([](const std::string&, const std::string&) { return false; });
  rt::callFunction("CIKK201227");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "A cikktörzs mentés (AGTOR25.DBF létrehozás) nem sikekült|, az áfa kulcsok átírása nem történt meg !");
  EXPECT_EQ(column("agtor", "AAFA"), (std::vector<std::string>{"25", "27", "18", "25"}));
  EXPECT_EQ(rates(), (std::vector<std::string>{"25", "18"}));
  EXPECT_FALSE(fs::exists(data_ / "AGAFAOK3.TXT"));
  table::workAreas().closeAll();
  // The next start tries again.
  finance::vat_detail::setCopyHook(nullptr);
  rt::callFunction("CIKK201227");
  EXPECT_EQ(column("agtor", "AAFA"), (std::vector<std::string>{"27", "27", "18", "27"}));
  EXPECT_TRUE(fs::exists(data_ / "AGAFAOK3.TXT"));
}

TEST_F(VatConversionTest, TwoWorkstationsStartingTogetherConvertOnce) {
  rt::clock::setFixedLocal(2012, 1, 2, 10);
  const fs::path go = dir_ / "go";
  std::vector<pid_t> stations;
  for (int i = 0; i < 2; ++i)
    stations.push_back(elsewhere([&] {
      if (!waitFor(go)) return 2;
      rt::callFunction("CIKK201227");
      return 0;
    }));
  touch(go);
  for (pid_t p : stations) EXPECT_EQ(reap(p), 0);
  finance::AGTOR25();  // as the next start describes the copy
  EXPECT_EQ(rates(), (std::vector<std::string>{"25", "18", "27"}));
  EXPECT_EQ(column("agtor", "AAFA"), (std::vector<std::string>{"27", "27", "18", "27"}));
  EXPECT_EQ(column("Agtor25", "AAFA"), (std::vector<std::string>{"25", "27", "18", "25"}));
  EXPECT_TRUE(fs::exists(data_ / "AGAFAOK3.TXT"));
}

class VatExportCodeTest : public VatRulesTest {
 protected:
  void SetUp() override { start({{"AAFAE", 'C', 2, 0}}); }
};

TEST_F(VatExportCodeTest, ExportCodeBesideTheCode) {
  appendRecord("fado", std::vector<std::pair<const char*, Value>>{{"FAKOD", Value("25")}, {"FASZAZ", Value(25.0, 2)}});
  auto add = [](const char* code, const char* vat, const char* exportVat) {
    appendRecord("agtor", std::vector<std::pair<const char*, Value>>{
                              {"ASZAM", Value(code)}, {"AAFA", Value(vat)}, {"AAFAE", Value(exportVat)}});
  };
  add("E1", "25", "25");
  add("E2", "27", "25");  // 27 %: its export code is left
  add("E3", "20", "25");  // 2006: rewritten on its own
  table::workAreas().closeAll();
  rt::clock::setFixedLocal(2012, 1, 2, 10);
  rt::callFunction("CIKK201227");
  EXPECT_EQ(column("agtor", "AAFA"), (std::vector<std::string>{"27", "27", "20"}));
  EXPECT_EQ(column("agtor", "AAFAE"), (std::vector<std::string>{"27", "25", "25"}));
  table::workAreas().closeAll();
  rt::callFunction("CIKK2006");
  EXPECT_EQ(column("agtor", "AAFA"), (std::vector<std::string>{"27", "27", "20"}));
  EXPECT_EQ(column("agtor", "AAFAE"), (std::vector<std::string>{"27", "20", "20"}));
  // The 2006 rate was added from the 25 % record, once.
  EXPECT_EQ(column("fado", "FAKOD"), (std::vector<std::string>{"25", "27", "20"}));
  EXPECT_TRUE(fs::exists(data_ / "AGAFA_OK.TXT"));
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// The invoice line form's article look-up, stepping through stored invoices in view: each
// line's VAT code comes through the completion date its header's date and remark give.
TEST_F(VatRulesTest, LineEntryTakesTheCodeOfItsCompletionDate) {
  article("A1", "27");
  struct Case {
    const char* number;
    Date date;
    const char* remark;
    const char* expected;
  } cases[] = {
      {"K1", ymd(2020, 3, 10), "", "27"},
      {"K2", ymd(2020, 3, 10), "H:2011.12", "25"},
      {"K3", ymd(2012, 2, 1), "2008.05.12 telj", "20"},
      {"K4", ymd(2011, 12, 31), "", "25"},
  };
  for (const Case& c : cases) {
    appendRecord("szlafej", std::vector<std::pair<const char*, Value>>{
                                {"SZAMLSZAM", Value(c.number)}, {"SZALLDAT", Value(c.date)}, {"SZMEGJ", Value(c.remark)}});
    appendRecord("szlatet", std::vector<std::pair<const char*, Value>>{
                                {"SZAMLSZM", Value(c.number)}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A1")}, {"SZTAFA", Value("27")}});
  }
  table::workAreas().closeAll();
  rt::PrivateScope scope;
  Value& date = scope.declare("dTeljDat", Value(ymd(2024, 1, 1)));
  VAB_PROC("SZLAMOVE");
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(0)));
  table::WorkArea* lines = table::workAreas().currentArea();
  uint32_t rec = 0;
  for (const Case& c : cases) {
    lines->goTo(++rec);
    EXPECT_EQ(sales::lines::MAGKIF(Value(6), Value(4), rt::publics::get("szlafej")).stringOr(""), c.expected) << c.number;
    EXPECT_EQ(sales::lines::AGKIF(Value(6)).stringOr(""), c.expected) << c.number;
    EXPECT_EQ(date.asDate().dtos(), finance::AFADAT(Value(c.date), Value(c.remark)).asDate().dtos()) << c.number;
  }
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// The earlier conversions: each due from its change date, each with its copy and marker.
TEST_F(VatConversionTest, EarlierChangesFromTheirDates) {
  struct Case {
    const char* name;
    Date before, due;
    const char* marker;
    const char* copy;
    const char* from;
    const char* to;
  } cases[] = {
      {"CIKK200615", ymd(2006, 8, 31), ymd(2006, 9, 1), "AGAFAOK1.TXT", "Agtor15", "18", "20"},
      {"CIKK200920", ymd(2009, 6, 30), ymd(2009, 7, 1), "AGAFAOK2.TXT", "Agtor20", "20", "25"},
  };
  // The 2006 change reads 15 % codes: the stored 18 stands in for one here.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> before = column("agtor", "AAFA");
    table::workAreas().closeAll();
    ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip())
      if (rt::rtrim(w->fieldGet("AAFA").stringOr("")) == c.from && std::string(c.from) == "18") {
        ASSERT_TRUE(w->rlock());
        w->fieldPut("AAFA", Value("15"));
        w->commit();
        w->unlockAll();
      }
    before = column("agtor", "AAFA");
    table::workAreas().closeAll();
    rt::clock::setFixedLocal(c.before.year(), c.before.month(), c.before.day(), 10);
    rt::callFunction(c.name);
    EXPECT_FALSE(fs::exists(data_ / c.marker));
    EXPECT_EQ(column("agtor", "AAFA"), before);
    table::workAreas().closeAll();
    rt::clock::setFixedLocal(c.due.year(), c.due.month(), c.due.day(), 10);
    rt::callFunction(c.name);
    EXPECT_TRUE(fs::exists(data_ / c.marker));
    EXPECT_EQ(column(c.copy, "AAFA"), before);
    std::vector<std::string> after = before;
    const std::string old = std::string(c.from) == "18" ? "15" : c.from;
    for (auto& code : after)
      if (code == old) code = c.to;
    EXPECT_EQ(column("agtor", "AAFA"), after);
    EXPECT_EQ(rates(), (std::vector<std::string>{"25", "18"}));  // no rate added by these two
    table::workAreas().closeAll();
  }
}

}  // namespace
}  // namespace vab::testing
