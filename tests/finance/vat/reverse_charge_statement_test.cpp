// The reverse-charge turnover statement over small sales, supplier and cash tables: which lines
// count, how rows merge and round, the error file, the period, and the caller's tables.
#include "finance/vat/reverse_charge_rows.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/vat/vat_rules.h"
#include "master/master_fixture.h"
#include "other_workstation.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "sales/helpers/named_stand_in.h"

namespace vab::testing {
namespace {

using rt::Date;
using rt::Value;
namespace fs = std::filesystem;
using Fields = std::vector<std::pair<const char*, Value>>;

Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }
Value num(double v, int dec = 2) { return Value(v, dec); }

// One finished row as the test expects it.
struct Want {
  const char* name;
  Date date;
  const char* tariff;
  double net, kg, thousands;
  const char* document;
};

class FadoStmtTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("fadostmt");
    makeCatalogueTable("AGTOR", (data_ / "AGTOR.DBF").string(), {{"ATOMEG", 'N', 10, 3}});
    openDataDir();
    finance::vat_detail::forgetLists();
    std::ofstream(data_ / "FadoTerm.TXT", std::ios::binary) << "RC1\r\nRC2\r\nKGA\r\nNOT\r\n";
    fs::remove(data_ / "FADOHIBA.TXT");
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) { return boxes.push_back(a[3].stringOr("")), Value(""); });
    rt::registerFunction("MOZIZ", [this](rt::Args a) {
      if (a[1].isNumeric()) ++steps;
      return Value(false);
    });
    rt::registerFunction("MMG", [this](rt::Args) { return ++noData, Value(true); });
    rt::registerFunction("BVALASZT", [this](rt::Args a) {
      shown = a[3];
      title = a[2].asArray()->at(1).stringOr("");
      footers.clear();
      for (const Value& f : a[7].asArray()->items) footers.push_back((*f.asArray()->at(2).asBlock())().stringOr(""));
      return Value(true);
    });
    partner(1, "Beta Kft.", "12345678-2-42");
    partner(2, "alfa Bt.", "87654321-2-13");
    partner(3, "Adószám nélkül", "");
    article("RC1", "DB", 2, "72142000");
    article("RC2", "DB", 2, "72149990");
    article("KGA", "KG", 0, "73089000");
    article("NOT", "DB", 1, "");
    article("A1", "DB", 1, "85000000");
  }
  void TearDown() override {
    finance::vat_detail::forgetLists();
    rt::clock::setFixed(std::nullopt);
    closeDataDir();
  }
  void partner(int code, const char* name, const char* tax) {
    appendRecord("partner", Fields{{"PSZAM", Value(code)}, {"PNEV", Value(name)}, {"PADO", Value(tax)}});
  }
  void article(const char* code, const char* unit, double factor, const char* tariff) {
    appendRecord("agtor", Fields{{"ASZAM", Value(code)}, {"AMEE", Value(unit)}, {"ATOMEG", num(factor, 3)}, {"AVAMTARIFA", Value(tariff)}});
  }
  void invoice(const char* number, Date date, int customer, Fields more = {}) {
    Fields f{{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(date)}, {"SZAMLDAT", Value(date)},
             {"VEVOKOD", Value(customer)}, {"FIZETOKOD", Value(customer)}};
    f.insert(f.end(), more.begin(), more.end());
    appendRecord("szlafej", f);
  }
  void line(const char* number, const char* article, double qty, double price, const char* vat = "FA") {
    appendRecord("szlatet", Fields{{"SZAMLSZM", Value(number)}, {"CIKKSZAM", Value(article)}, {"ELMENNY", num(qty)},
                                   {"ELEGYSAR", num(price)}, {"SZTAFA", Value(vat)}});
  }
  static Value period(Date from, Date to) { return Value::array({Value(from), Value(to)}); }
  static void expectRows(const std::vector<finance::ReverseChargeRow>& got, const std::vector<Want>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(rt::rtrim(got[i].partner.stringOr("?")), want[i].name);
      EXPECT_EQ(got[i].date, want[i].date);
      EXPECT_EQ(got[i].tariff, want[i].tariff);
      EXPECT_DOUBLE_EQ(got[i].net, want[i].net);
      EXPECT_DOUBLE_EQ(got[i].kg, want[i].kg);
      EXPECT_DOUBLE_EQ(got[i].thousands, want[i].thousands);
      const Value& doc = got[i].document;
      EXPECT_EQ(doc.isString() ? std::string(rt::rtrim(doc.asString())) : rt::fixedText(doc.numberOr(-1), 0), want[i].document);
    }
  }
  std::string errorFile() {
    std::ifstream in(data_ / "FADOHIBA.TXT", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return rt::cp852ToUtf8(s.str());
  }
  // Supplier tables made and described as an installation that keeps them has them.
  void supplierTables() {
    makeCatalogueTable("BSZLAFEJ", (data_ / "BSZLAFEJ.DBF").string());
    makeCatalogueTable("BSZLATET", (data_ / "BSZLATET.DBF").string());
    rt::publics::set("bszlafej", makeDescriptor({"BSZLAFEJ", "Beérkezett számlák"}, Value::array(), Value(),
                                                {{"BLAF_SZ", "BSZLASZAM"}, {"BLAF_TD", "BSZALLDAT"}}));
    rt::publics::set("bszlatet", makeDescriptor({"BSZLATET", "Tételek"}, Value::array(), Value(), {{"BLAT_SZ", "BTSZAM"}}));
  }
  void cashTables(bool withWeight) {
    std::vector<table::FieldDef> items;
    if (withWeight) items = {{"PTTVTAR", 'C', 10, 0}, {"PTTTOMEG", 'N', 8, 0}};
    makeCatalogueTable("PTARFEJ", (data_ / "PTARFEJ.DBF").string(), {{"PTAZON", 'C', 15, 0}});
    makeCatalogueTable("PTARTET", (data_ / "PTARTET.DBF").string(), items);
    rt::publics::set("ptarfej", makeDescriptor({"PTARFEJ", "Pénztárbizonylatok"}, Value::array(), Value(),
                                               {{"PTF_SZ", "PTSZAM"}, {"PTF_DAT", "PTDATUM"}}));
    rt::publics::set("ptartet", makeDescriptor({"PTARTET", "Tételek"}, Value::array(), Value(), {{"PTT_S", "PTTSOR"}}));
  }

  std::vector<std::string> boxes, footers;
  std::string title;
  Value shown;
  int steps = 0, noData = 0;
};

TEST_F(FadoStmtTest, SalesLinesMergeSignAndRound) {
  const Date d1 = ymd(2024, 3, 1), d2 = ymd(2024, 3, 2);
  invoice("S1", d1, 1);
  line("S1", "RC1", 5, 200);        // 1000 Ft, 10 kg
  line("S1", "RC2", 1, 400);        // same four tariff digits: same row
  line("S1", "A1", 3, 100);         // not a listed product
  line("S1", "RC1", 1, 999, "27");  // not a reverse-charge line
  invoice("S2", d1, 1);
  line("S2", "RC1", 1, 100);        // another invoice of the day: into S1's row
  invoice("S3", d2, 2, {{"SZMEGJ", Value("S:S1")}});
  line("S3", "RC1", 5, 200);         // storno: -1000, -10 kg
  line("S3", "RC1", -5, 200);        // storno, negative quantity: -1000, yet -10 kg added
  invoice("S4", d2, 1, {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.5, 5)}});
  line("S4", "RC1", 1, 10);          // 10 EUR at 400.5: 4005 Ft
  invoice("S5", ymd(2024, 3, 3), 1, {{"SZFENG", Value(10.0, 1)}});
  line("S5", "RC1", 1, 1000);        // 10 % off: 900
  invoice("S6", d1, 3);
  line("S6", "RC1", 1, 1000);        // partner without a tax number
  invoice("S7", ymd(2024, 3, 4), 2, {{"VRENDSZAM", Value("Jóváírás S1")}});
  line("S7", "KGA", 3.5, 100);       // credit note, in kilograms whatever the factor
  invoice("S8", ymd(2024, 4, 1), 1);
  line("S8", "RC1", 1, 1000);        // after the period

  const auto rows = finance::FADOKIMUT(period(Date(), ymd(2024, 3, 31)));
  ASSERT_TRUE(rows);
  // Names in collation order ("alfa" before "Beta"), then date and tariff.
  expectRows(*rows, {
                        {"alfa Bt.", d2, "7214", -2000, -20, -2, "S3"},
                        {"alfa Bt.", ymd(2024, 3, 4), "7308", -350, -4, 0, "S7"},
                        {"Beta Kft.", d1, "7214", 1500, 14, 2, "S1"},
                        {"Beta Kft.", d2, "7214", 4005, 2, 4, "S4"},
                        {"Beta Kft.", ymd(2024, 3, 3), "7214", 900, 2, 1, "S5"},
                    });
  EXPECT_EQ(rt::rtrim(rows->front().taxNumber.stringOr("")), "87654321-2-13");
  EXPECT_FALSE(std::signbit((*rows)[1].thousands)) << "-0.35 thousand shows as 0, not -0";
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_FALSE(fs::exists(data_ / "FADOHIBA.TXT"));
  EXPECT_TRUE(shown.isNil()) << "a caller's period shows nothing";
  EXPECT_EQ(noData, 0);
}

TEST_F(FadoStmtTest, ThousandsAreTheSumOfRoundedRows) {
  invoice("T1", ymd(2024, 5, 1), 1);
  line("T1", "RC1", 1, 1400);
  invoice("T2", ymd(2024, 5, 2), 1);
  line("T2", "RC1", 1, 1400);
  rt::clock::setFixedLocal(2024, 5, 31, 10);
  NamedStandIn dates("DATBEKER", [](rt::Args a) {
    EXPECT_EQ(a[1].isDate() ? a[1].asDate() : Date(), ymd(2024, 5, 31));
    EXPECT_EQ(a[2].stringOr(""), "Időszak");
    // The presets accepted: no from date, today as the to date.
    return Value::array({Value(Date()), a[1]});
  });
  const auto rows = finance::FADOKIMUT();
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].thousands + (*rows)[1].thousands, 2);
  ASSERT_EQ(footers.size(), 3u);
  EXPECT_EQ(rt::alltrim(footers[0]), "2,800");
  EXPECT_EQ(rt::alltrim(footers[1]), "4");
  EXPECT_EQ(rt::alltrim(footers[2]), "2") << "not 2800 / 1000 rounded";
  EXPECT_NE(title.find("Fordított adós forgalom-kimutatás"), std::string::npos);
  ASSERT_TRUE(shown.isArray());
  EXPECT_EQ(shown.asArray()->size(), 2u);
  EXPECT_EQ(steps, 2) << "one progress step a header";
}

TEST_F(FadoStmtTest, PeriodEdges) {
  invoice("P1", ymd(2024, 5, 1), 1);
  line("P1", "RC1", 1, 1000);
  {
    NamedStandIn dates("DATBEKER", [](rt::Args) { return Value(); });
    EXPECT_FALSE(finance::FADOKIMUT()) << "Esc in the period dialog";
    EXPECT_EQ(noData, 0);
  }
  struct Case {
    Date from, to;
    size_t rows;
  } cases[] = {
      {Date(), Date(), 0},                         // no to date: nothing
      {ymd(2024, 5, 1), ymd(2024, 5, 1), 1},       // both ends included
      {ymd(2024, 5, 2), ymd(2024, 5, 31), 0},
      {Date(), ymd(2024, 4, 30), 0},
  };
  for (const Case& c : cases) {
    const auto rows = finance::FADOKIMUT(period(c.from, c.to));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), c.rows) << c.from.dtos() << "-" << c.to.dtos();
  }
  // From the menu, nothing found: the no-data message.
  NamedStandIn dates("DATBEKER", [](rt::Args) { return Value::array({Value(ymd(2024, 6, 1)), Value(ymd(2024, 6, 30))}); });
  ASSERT_TRUE(finance::FADOKIMUT());
  EXPECT_EQ(noData, 1);
  EXPECT_TRUE(shown.isNil());
}

TEST_F(FadoStmtTest, BadArticleDataGoesToTheErrorFile) {
  std::ofstream(data_ / "FADOHIBA.TXT") << "old";
  invoice("E1", ymd(2024, 5, 1), 1);
  line("E1", "NOT", 2, 500);  // listed, but no tariff: counts in a blank-tariff row
  line("E1", "KGA", 2, 100);  // kilograms by unit, tariff filled: no error
  const auto rows = finance::FADOKIMUT(period(Date(), ymd(2024, 5, 31)));
  ASSERT_TRUE(rows);
  expectRows(*rows, {{"Beta Kft.", ymd(2024, 5, 1), "    ", 1000, 2, 1, "E1"},
                     {"Beta Kft.", ymd(2024, 5, 1), "7308", 200, 2, 0, "E1"}});
  EXPECT_EQ(errorFile(), "Hiba: NOT" + std::string(11, ' ') + " Vtsz:     Kg szorzó:1.000\r\n");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Hibás cikktörzs adat található!|Ld:FADOHIBA.TXT");
}

TEST_F(FadoStmtTest, CallersTablesKept) {
  invoice("K1", ymd(2024, 5, 1), 1);
  invoice("K2", ymd(2024, 5, 2), 1);
  line("K2", "RC1", 1, 1000);
  table::workAreas().closeAll();
  // The caller stands on its second invoice in the customer order, with the partners current.
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(3)));
  table::WorkArea* heads = table::workAreas().currentArea();
  heads->goBottom();
  const uint32_t rec = heads->recNo();
  const int headArea = heads->number();
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  const int partnerArea = table::workAreas().current();
  const auto rows = finance::FADOKIMUT(period(Date(), ymd(2024, 5, 31)));
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->size(), 1u);
  auto& areas = table::workAreas();
  EXPECT_EQ(areas.current(), partnerArea);
  ASSERT_NE(areas.area(headArea), nullptr);
  EXPECT_EQ(areas.area(headArea)->recNo(), rec);
  EXPECT_EQ(areas.area(headArea)->order(), 3);
  EXPECT_EQ(areas.areaOf("SZLATET"), 0) << "the statement's own tables closed";
  EXPECT_EQ(areas.areaOf("AGTOR"), 0);
  EXPECT_EQ(areas.usedAreas().size(), 2u);
}

// Sales lines that carry their own net value, VAT code, tariff and weight: the supplier-side
// collector, with the storno sign on the value only.
TEST_F(FadoStmtTest, SalesLinesWithOwnNetValues) {
  table::workAreas().closeAll();
  for (const auto& e : fs::directory_iterator(data_)) {
    const std::string name = rt::upper(e.path().filename().string());
    if (name.starts_with("SZLAT") && !name.ends_with(".DBF")) fs::remove(e.path());
  }
  makeCatalogueTable("SZLATET", (data_ / "SZLATET.DBF").string(),
                     {{"BNETTO", 'N', 13, 2}, {"BAFA", 'C', 2, 0}, {"BVTARIFA", 'C', 10, 0}, {"BFATOMEG", 'N', 6, 0}});
  auto own = [](const char* number, const char* vat, double net, double kg) {
    appendRecord("szlatet", Fields{{"SZAMLSZM", Value(number)}, {"CIKKSZAM", Value("A1")}, {"BAFA", Value(vat)},
                                   {"BNETTO", num(net)}, {"BVTARIFA", Value("72142000")}, {"BFATOMEG", Value(kg, 0)}});
  };
  const Date d = ymd(2024, 6, 3);
  invoice("B1", d, 1);
  own("B1", "FA", 1000, 10);
  own("B1", "27", 5000, 10);
  invoice("B2", d, 1, {{"SZMEGJ", Value("S:B1")}});
  own("B2", "FA", 400, 4);
  const auto rows = finance::FADOKIMUT(period(d, d));
  ASSERT_TRUE(rows);
  expectRows(*rows, {{"Beta Kft.", d, "7214", 600, 14, 1, "B1"}});
}

// Another workstation holding the header table's file lock and a line's record lock: the
// statement reads beside it, shared and without locks, and waits for neither.
TEST_F(FadoStmtTest, ReadsBesideAWorkstationHoldingTheTables) {
  invoice("W1", ymd(2024, 6, 1), 1);
  line("W1", "RC1", 1, 1000);
  line("W1", "RC1", 2, 1000);
  table::workAreas().closeAll();
  OtherWorkstation heads(data_ / "SZLAFEJ.DBF", OtherWorkstation::Holds::File);
  OtherWorkstation lines(data_ / "SZLATET.DBF", OtherWorkstation::Holds::Record, 2);
  ASSERT_TRUE(heads.took());
  ASSERT_TRUE(lines.took());
  int waits = 0;
  access_detail::setRetryWait([&](int) { ++waits; });
  const auto rows = finance::FADOKIMUT(period(Date(), ymd(2024, 6, 30)));
  ASSERT_TRUE(rows);
  expectRows(*rows, {{"Beta Kft.", ymd(2024, 6, 1), "7214", 3000, 6, 3, "W1"}});
  EXPECT_EQ(waits, 0);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(FadoStmtTest, SupplierInvoices) {
  EXPECT_FALSE(finance::BFADOKIMUT(period(Date(), ymd(2024, 12, 31)))) << "no supplier tables";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Nincs a beérkező számlatétel állományban a kimutatáshoz szükséges adatmező !");
  boxes.clear();
  supplierTables();
  auto head = [](double number, Date date, int supplier, Fields more = {}) {
    Fields f{{"BSZLASZAM", Value(number, 0)}, {"BSZALLDAT", Value(date)}, {"BSZALLKOD", Value(supplier)}};
    f.insert(f.end(), more.begin(), more.end());
    appendRecord("bszlafej", f);
  };
  auto item = [](double number, const char* vat, double net, const char* tariff, double kg) {
    appendRecord("bszlatet", Fields{{"BTSZAM", Value(number, 0)}, {"BAFA", Value(vat)}, {"BNETTO", num(net)},
                                    {"BVTARIFA", Value(tariff)}, {"BFATOMEG", Value(kg, 0)}});
  };
  const Date d = ymd(2024, 7, 1);
  head(101, d, 1);
  item(101, "FA", 1000, "72142000", 40);
  item(101, "FA", -300, "72149990", 5);  // stored negative: taken as it is
  item(101, "27", 5000, "72142000", 40);  // not reverse charge
  item(101, "FA", 700, "72142000", 0);    // no weight: not taken
  head(102, d, 2, {{"BDEVNEM", Value("EUR")}, {"BDEVSZORZ", Value(400.5, 5)}});
  item(102, "FA", 10, "39150000", 3);     // 4005 Ft
  item(102, "FA", 0, "44010000", 2);      // value 0: a row of 0
  head(103, d, 3);
  item(103, "FA", 100, "72142000", 1);    // no tax number
  const auto rows = finance::BFADOKIMUT(period(ymd(2024, 7, 1), ymd(2024, 7, 31)));
  ASSERT_TRUE(rows);
  expectRows(*rows, {{"alfa Bt.", d, "3915", 4005, 3, 4, "102"},
                     {"alfa Bt.", d, "4401", 0, 2, 0, "102"},
                     {"Beta Kft.", d, "7214", 700, 45, 1, "101"}});
  EXPECT_TRUE(boxes.empty());
  // Weights that cancel out in the row this invoice opened: an error line.
  head(104, ymd(2024, 8, 1), 1);
  item(104, "FA", 100, "72142000", 5);
  item(104, "FA", 100, "72142000", -5);
  ASSERT_TRUE(finance::BFADOKIMUT(period(ymd(2024, 8, 1), ymd(2024, 8, 1))));
  EXPECT_EQ(errorFile(), "Hiba: 104 Vtsz:7214 Kg :0\r\n");
}

TEST_F(FadoStmtTest, CashPaymentVouchers) {
  cashTables(false);
  EXPECT_FALSE(finance::PFADOKIMUT(period(Date(), ymd(2024, 12, 31))));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Nincs a pénztárbizonylat tétel állományban a kimutatáshoz szükséges adatmező !");
  boxes.clear();
  table::workAreas().closeAll();
  cashTables(true);
  const Date d = ymd(2024, 9, 10);
  auto voucher = [](double number, const char* kind, Date date, int partner) {
    appendRecord("ptarfej", Fields{{"PTSZAM", Value(number, 0)}, {"PTKIBE", Value(kind)}, {"PTDATUM", Value(date)},
                                   {"PTPARKOD", Value(partner)}});
  };
  auto item = [](double number, const char* text, double amount, const char* tariff, double kg, bool deleted = false) {
    appendRecord("ptartet", Fields{{"PTTSOR", Value(number, 0)}, {"PTTSZOVEG", Value(text)}, {"PTTOSSZEG", num(amount)},
                                   {"PTTVTAR", Value(tariff)}, {"PTTTOMEG", Value(kg, 0)}}, deleted);
  };
  voucher(1, "K", d, 1);
  item(1, "FA% vashulladék", 2500, "72044100", 100);
  item(1, "FA% papír", 800, "47079000", 0);    // no weight: not taken, no error line
  item(1, "Fuvardíj", 300, "72044100", 10);    // not a reverse-charge item
  item(1, "FA% törölt", 900, "72044100", 5, true);
  voucher(2, "B", d, 1);                          // a receipt
  item(2, "FA% bevétel", 5000, "72044100", 10);
  const auto rows = finance::PFADOKIMUT(period(d, d));
  ASSERT_TRUE(rows);
  expectRows(*rows, {{"Beta Kft.", d, "7204", 2500, 100, 3, "1"}});
  EXPECT_TRUE(boxes.empty());
}

TEST_F(FadoStmtTest, CollectorByNameUpdatesTheCallersArray) {
  invoice("N1", ymd(2024, 5, 1), 1);
  line("N1", "RC1", 1, 1000);
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
  rt::PrivateScope scope;
  Value& hiba = scope.declare("cHiba", Value(""));
  const Value rows = Value::array(std::vector<Value>(100));
  Value args[] = {Value("N1"),   Value(1),  Value("12345678-2-42"), Value(ymd(2024, 5, 1)), Value(), rows, Value(0),
                  Value(0),      Value(21), Value(0),               Value(false)};
  rt::Args a{std::span<Value>(args)};
  const rt::FunctionInfo* f = rt::findFunction("FATETGYUJT");
  ASSERT_NE(f, nullptr);
  f->fn(a);
  EXPECT_EQ(args[6].numberOr(-1), 1) << "the used count by reference";
  ASSERT_TRUE(rows.asArray()->at(1).isArray());
  EXPECT_EQ(rows.asArray()->at(1).asArray()->at(4).stringOr(""), "7214");
  EXPECT_DOUBLE_EQ(rows.asArray()->at(1).asArray()->at(5).numberOr(0), 1000);
  EXPECT_EQ(hiba.stringOr("?"), "Hiba: RC1" + std::string(11, ' ') + " Vtsz:7214 Kg szorzó:0\r\n") << "no kg-factor field given";
}

}  // namespace
}  // namespace vab::testing
