// The VAT report per partner tax number and the VAT list over sales invoices with real lines:
// the threshold of the period start's year, the rows and subtotals, "jelent.txt", F4; the
// list's rate columns, pictures, signs and the domestic-only rule, its output loop and its work
// table. The screens are small stand-ins that record what they are handed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "finance/tables/finmoney_fixture.h"
#include "finance/vat/partner_tax_fields.h"
#include "finance/vat/vat_returns.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "sales/invoices/signed_totals.h"
#include "sales/invoices/totals.h"
#include "util/byname.h"

namespace vab::finance::vat {
namespace {

using rt::Value;
using testing::FinMoneyFields;

rt::Date date(int y, int m, int d) { return rt::Date::fromYmd(y, m, d); }

std::string cell(const Value& row, size_t i) {
  const Value& v = row.asArray()->at(static_cast<int64_t>(i));
  return v.isString() ? v.asString() : "?";
}

struct ListBrowse {
  std::string title;
  std::vector<std::string> headings, pictures, sums;
  std::vector<std::vector<std::string>> rows;  // number, then every numeric column to the fillér
  bool workTable = false;
};

class VatRetTest : public testing::FinMoneyTest {
 protected:
  void SetUp() override {
    FinMoneyTest::SetUp();
    detail::resetPartnerTaxFields();
    sales::totals_detail::forgetCaches();
    sales::signed_detail::forget();
    // The rates of the cases only.
    table::workAreas().closeAll();
    testing::makeCatalogueTable("FADO", (data_ / "FADO.DBF").string());
    add("partner", {{"PSZAM", Value(1)}, {"PNEV", Value("Első Kft.")}, {"PRNEV", Value("Első")}, {"PADO", Value("12345678-2-41")}});
    add("partner", {{"PSZAM", Value(2)}, {"PNEV", Value("Második Bt.")}, {"PRNEV", Value("Második")}});
    add("partner", {{"PSZAM", Value(3)}, {"PNEV", Value("Harmadik Zrt.")}, {"PRNEV", Value("Harmadik")}});
    rt::registerFunction("MOZIZ", [](rt::Args) { return Value(); });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    rt::registerFunction("SZAMLAKARB", [this](rt::Args a) {
      opened.push_back(std::string(rt::rtrim(a[1].stringOr("?"))) + "/" + rt::fixedText(a[2].numberOr(0), 0));
      return Value();
    });
    rt::registerFunction("DATBEKER", [this](rt::Args a) {
      datbekerTitle = a[2].stringOr("");
      return period;
    });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      const auto it = answers.find(a[3].stringOr(""));
      return Value(it == answers.end() ? "" : it->second);
    });
    rt::registerFunction("BVALASZT", [this](rt::Args a) {
      ++pickers;
      pickerHelp = a[2].asArray()->at(2).stringOr("");
      for (const Value& h : a[4].asArray()->items) pickerHeadings.push_back(h.stringOr(""));
      pickerRows = a[3];
      Value flags;
      rt::findVar("BVPrnVezS", flags);
      pickerFlags = flags;
      // F4 on every row, as the browse hands the row to the key's block.
      const Value f4 = util::callIfExists("SETKEY_R", {Value(-3)});
      if (f4.isBlock())
        for (const Value& r : a[3].asArray()->items) (*f4.asBlock())(r);
      return Value();
    });
  }
  void TearDown() override {
    detail::resetPartnerTaxFields();
    sales::totals_detail::forgetCaches();
    sales::signed_detail::forget();
    FinMoneyTest::TearDown();
  }

  void rate(const char* code, double percent, const char* passive = " ") {
    add("fado", {{"FAKOD", Value(code)}, {"FASZAZ", Value(percent, 2)}, {"FAPASSZIV", Value(passive)}});
  }
  // A sales invoice of one line at `code`; field 12 holds the gross.
  void sale(const char* number, int payer, rt::Date performed, double net, const char* code, FinMoneyFields more = {}) {
    const double gross = net + net * rt::val(code).value / 100;
    FinMoneyFields f{{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(performed)}, {"SZAMLDAT", Value(performed)},
                     {"VEVOKOD", Value(payer)},    {"FIZETOKOD", Value(payer)},    {"FIZETMOD", Value("AT")},
                     {"SZOSSZEG", Value(gross, 2)}};
    f.insert(f.end(), more.begin(), more.end());
    add("szlafej", f);
    add("szlatet", {{"SZAMLSZM", Value(number)}, {"CIKKSZAM", Value("A1")}, {"ELMENNY", Value(1.0, 2)}, {"ELEGYSAR", Value(net, 2)},
                    {"SZTAFA", Value(code)}});
    table::workAreas().closeAll();
  }
  Value report(const Value& tip, const Value& data, const Value& range) {
    const Value r = AFAJELENT(tip, data, range);
    table::workAreas().closeAll();
    return r;
  }
  static Value range(rt::Date a, rt::Date b) { return Value::array({Value(a), Value(b)}); }
  std::string file(const char* name) {
    std::ifstream in(data_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  Value period;
  std::string datbekerTitle, pickerHelp;
  std::vector<std::string> opened, pickerHeadings;
  Value pickerRows, pickerFlags;
  int pickers = 0;
  std::map<std::string, std::string> answers;
};

// The threshold follows the year of the period start whatever its end; a VAT equal to it is
// in, one forint less is out; the period's last day is in.
TEST_F(VatRetTest, TheThresholdOfThePeriodStartsYearEqualIn) {
  sale("A1", 1, date(2014, 12, 31), 8000000, "25");  // VAT 2000000
  sale("A2", 1, date(2015, 1, 1), 7999996, "25");    // VAT 1999999
  sale("B1", 2, date(2015, 1, 1), 4000000, "25");    // VAT 1000000
  sale("B2", 2, date(2015, 1, 1), 3999996, "25");    // VAT 999999
  struct Case {
    rt::Date from, to;
    std::vector<std::string> numbers;
  } cases[] = {
      {date(2014, 12, 31), date(2015, 1, 1), {"A1"}},
      {date(2014, 12, 31), date(2015, 12, 31), {"A1"}},
      {date(2015, 1, 1), date(2015, 1, 1), {"A2", "B1"}},
      {date(2014, 12, 1), date(2014, 12, 31), {"A1"}},
      {date(2015, 1, 2), date(2015, 12, 31), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from.dtos() + "-" + c.to.dtos());
    const Value r = report(Value(1), Value(true), range(c.from, c.to));
    ASSERT_TRUE(r.isArray());
    std::vector<std::string> numbers;
    for (const Value& row : r.asArray()->at(1).asArray()->items) numbers.emplace_back(rt::rtrim(cell(row, 3)));
    EXPECT_EQ(numbers, c.numbers);
  }
  EXPECT_EQ(AFA_LIMIT(Value(date(2014, 12, 31))), 2000000);
  EXPECT_EQ(AFA_LIMIT(Value(date(2015, 1, 1))), 1000000);
  // Data mode: no subtotal rows, the sums of the last partner.
  const Value r = report(Value(1), Value(true), range(date(2015, 1, 1), date(2015, 1, 31)));
  EXPECT_EQ(r.asArray()->at(1).asArray()->size(), 2u);
  EXPECT_EQ(rt::fixedText(r.asArray()->at(3).numberOr(0), 2), "1000000.00");
  EXPECT_EQ(rt::fixedText(r.asArray()->at(2).numberOr(0), 2), "5000000.00");
  EXPECT_EQ(pickers, 0);
}

// Shown: each partner's rows and a subtotal row with its sums and the tax number, the rows'
// print flags, F4 opening only invoices; partners without a tax number in "jelent.txt" in the
// order first met.
TEST_F(VatRetTest, RowsSubtotalsJelentAndF4) {
  sale("C1", 3, date(2015, 3, 1), 4000000, "25");
  sale("C2", 1, date(2015, 3, 2), 4000000, "25");
  sale("C3", 2, date(2015, 3, 3), 4000000, "25");
  sale("C4", 1, date(2015, 3, 31), 8000000, "25");
  sale("C5", 1, date(2015, 4, 1), 8000000, "25");  // after the period
  period = range(date(2015, 3, 1), date(2015, 3, 31));
  EXPECT_TRUE(report(Value(1), Value(), Value()).isNil());
  EXPECT_EQ(datbekerTitle, "Áfa kimutatás időszaka");
  ASSERT_EQ(pickers, 1);
  EXPECT_EQ(pickerHeadings, (std::vector<std::string>{"Partner;kód", "Partner neve", "Számlaszám", "Telj.;dátum", "Adószám",
                                                      "Bruttó;érték", "Áfa ;érték", "Biz.;típus"}));
  EXPECT_TRUE(pickerHelp.ends_with(",F4:Számla megtekintés")) << pickerHelp;
  std::vector<std::string> lines;
  for (const Value& r : pickerRows.asArray()->items) {
    std::string l;
    for (size_t i = 1; i <= 8; ++i) l += cell(r, i) + "|";
    lines.push_back(l);
  }
  ASSERT_EQ(lines.size(), 7u);
  // Partner 1's two invoices and its subtotal, the tax number on all three.
  EXPECT_EQ(lines[2], "   1|" + rt::padr("Első Kft.", 60) + "|C2        |2015.03.02|12345678-2-41  |   5,000,000|   1,000,000|K|");
  EXPECT_EQ(lines[3], "   1|" + rt::padr("Első Kft.", 60) + "|C4        |2015.03.31|12345678-2-41  |  10,000,000|   2,000,000|K|");
  EXPECT_EQ(lines[4], "    |" + std::string(60, ' ') + "|          |          |12345678-2-41  |  15,000,000|   3,000,000| |");
  ASSERT_EQ(pickerFlags.asArray()->size(), 7u);
  std::vector<bool> flags;
  for (const Value& f : pickerFlags.asArray()->items) flags.push_back(f.logicalOr(false));
  EXPECT_EQ(flags, (std::vector<bool>{false, true, false, false, true, false, true}));
  // F4 on each row: the invoices open in view mode, the subtotal rows open nothing.
  EXPECT_EQ(opened, (std::vector<std::string>{"C1/4", "C2/4", "C4/4", "C3/4"}));
  // The two partners without a tax number, code page 852, CR LF each.
  EXPECT_EQ(file("jelent.txt"), "   3 ad\xa2sz\xa0m hi\xa0nyzik\r\n   2 ad\xa2sz\xa0m hi\xa0nyzik\r\n");
}

// Nothing reaches the threshold: the message, "jelent.txt" as it was; purchase invoices are never
// taken; Esc in the period dialog ends it with nothing.
TEST_F(VatRetTest, NothingToReportLeavesJelentAlone) {
  sale("D1", 2, date(2015, 3, 1), 100, "25");
  std::ofstream(data_ / "jelent.txt", std::ios::binary) << "old";
  for (int tip : {1, 2}) {
    SCOPED_TRACE(tip);
    boxes.clear();
    EXPECT_TRUE(report(Value(tip), Value(), range(date(2015, 1, 1), date(2015, 12, 31))).isNil());
    EXPECT_EQ(boxes, std::vector<std::string>{"Nincs a kérésnek megefelelő számla az adott időszakban !"});
  }
  EXPECT_EQ(file("jelent.txt"), "old");
  EXPECT_EQ(pickers, 0);
  boxes.clear();
  period = Value();
  EXPECT_TRUE(report(Value(1), Value(), Value()).isNil());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(VatRetTest, RatePicturesByPeriodLength) {
  const rt::Date start = date(2024, 1, 1);
  struct Case {
    Value from, to;
    const char* picture;
  } cases[] = {
      {Value(start), Value(start + 9), "99,999,999.99"},    {Value(start), Value(start + 10), "999,999,999.99"},
      {Value(start), Value(start + 45), "999,999,999.99"},  {Value(start), Value(start + 46), "9999,999,999.99"},
      {Value(start), Value(rt::Date()), "99,999,999.99"},   {Value(rt::Date()), Value(rt::Date()), "9999,999,999.99"},
      {Value(), Value(), "9999,999,999.99"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(vat_list_detail::ratePicture(cases[i].from, cases[i].to), cases[i].picture) << i;
}

// The active rates sorted as text; the old 12 and 15 % rates only up to a start of 2007.01.01.
TEST_F(VatRetTest, RateCodesOfThePeriodStart) {
  for (const char* c : {"27", "15", " 5", "12", "  ", " 0"}) rate(c, rt::val(c).value);
  rate("20", 20, "I");
  table::workAreas().closeAll();
  struct Case {
    Value from;
    std::vector<std::string> codes;
  } cases[] = {
      {Value(date(2007, 1, 1)), {"  ", " 0", " 5", "12", "15", "27"}},
      {Value(date(2007, 1, 2)), {"  ", " 0", " 5", "27"}},
      {Value(rt::Date()), {"  ", " 0", " 5", "12", "15", "27"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vat_list_detail::readRateCodes(c.from), c.codes);
    EXPECT_EQ(AFARET(static_cast<int>(c.codes.size())), "27");
    EXPECT_EQ(AFARET(static_cast<int>(c.codes.size()) + 1), "");
  }
  // Each window keeps its own list: another one's list of a later period leaves this one's.
  vat_list_detail::readRateCodes(Value(date(2007, 1, 1)));
  {
    rt::Task other("other window");
    rt::TaskScope scope(other);
    rt::setTaskDataDir(data_.string());
    EXPECT_EQ(vat_list_detail::readRateCodes(Value(date(2007, 1, 2))).size(), 4u);
    EXPECT_EQ(AFARET(4), "27");
    table::workAreas().closeAll();
  }
  EXPECT_EQ(AFARET(4), "12");
}

// The list over the real query engine: rate columns by code (the empty code tax-free, " 0" a
// base only), narrowed pictures on them only, a credit note negative, a currency invoice left
// out, the order by invoice number, the browse twice until Esc, the report offered, no work
// table left.
class VatRetList : public VatRetTest {
 protected:
  void SetUp() override {
    VatRetTest::SetUp();
    for (const char* c : {"27", " 0", "  "}) rate(c, rt::val(c).value);
    rate("18", 18, "I");
    rt::registerFunction("GENLEV", [this](rt::Args a) {
      genlevTitle = a[4].stringOr("");
      std::vector<Value> rows;
      for (size_t i = 0; i < a[5].asArray()->size(); ++i) rows.push_back(Value::array({Value(), Value()}));
      rows[0] = criteria;
      return Value::array(rows);
    });
    rt::registerFunction("BOXMENU", [this](rt::Args) { return Value(choices.empty() ? 0 : (choices.erase(choices.begin()), 1)); });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      ListBrowse b;
      b.title = a[3].asArray()->at(1).stringOr("");
      for (const Value& c : a[4].asArray()->items) {
        b.headings.push_back(c.isArray() && c.asArray()->at(1).isString() ? c.asArray()->at(1).asString() : "-");
        b.pictures.push_back(c.isArray() && c.asArray()->size() >= 4 ? c.asArray()->at(4).stringOr("") : "");
      }
      for (const Value& c : a[5].asArray()->items) b.sums.push_back(c.asArray()->at(1).stringOr(""));
      table::WorkArea* h = table::workAreas().currentArea();
      table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
      if (w && h && w != h) {
        b.workTable = true;
        workFile = w->file().path();
        for (w->goTop(); !w->eof(); w->skip(1)) {
          h->goTo(static_cast<uint32_t>(w->fieldGet(1).numberOr(0)));
          const Value n = h->fieldGet(1);
          std::vector<std::string> row{n.isNumeric() ? rt::fixedText(n.asNumber(), 0) : std::string(rt::rtrim(n.stringOr("")))};
          for (const Value& c : a[4].asArray()->items)
            if (c.isArray() && c.asArray()->at(2).isBlock()) {
              row.push_back(rt::fixedText((*c.asArray()->at(2).asBlock())().numberOr(-1), 2));
              table::workAreas().select(h->number());
            }
          b.rows.push_back(row);
        }
      }
      browses.push_back(b);
      return Value();
    });
    rt::registerFunction("MMG", [](rt::Args) { return Value(); });
    answers["Rendezettség"] = "S";
    answers["A tételes belföldi összesítőt is elkészíti ?"] = "I";
  }

  Value criteria = Value::array({Value(date(2024, 3, 1)), Value(date(2024, 3, 20))});
  std::string genlevTitle, workFile;
  std::vector<int> choices{1, 1};
  std::vector<ListBrowse> browses;
};

TEST_F(VatRetList, RateColumnsSignsAndTheDomesticRule) {
  sale("K2", 1, date(2024, 3, 5), 1000, "27");
  sale("K1", 2, date(2024, 3, 6), 500, " 0");
  sale("K3", 1, date(2024, 3, 7), 200, "27", {{"VRENDSZAM", Value("Jóváírás K2")}});
  sale("K4", 1, date(2024, 3, 8), 300, "27", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}});
  sale("K5", 1, date(2024, 3, 21), 300, "27");  // after the period
  // A tax-free line beside a 27 % one.
  add("szlatet", {{"SZAMLSZM", Value("K2")}, {"CIKKSZAM", Value("A2")}, {"ELMENNY", Value(2.0, 2)}, {"ELEGYSAR", Value(40.0, 2)},
                  {"SZTAFA", Value("  ")}});
  table::workAreas().closeAll();
  AFALIST(Value(true), Value(true));
  table::workAreas().closeAll();
  EXPECT_EQ(genlevTitle, "Vevői ÁFA lista");
  ASSERT_EQ(browses.size(), 2u);  // "Képernyőre" twice, then Esc
  const ListBrowse& b = browses[0];
  EXPECT_EQ(b.title, "Értékesítési számla ÁFA lista (2024.03.01-2024.03.20) teljesítés alapján");
  EXPECT_EQ(b.headings, (std::vector<std::string>{"-", "-", "-", "-", "-", "Összes;adóalap", "Összes;    adó", "Számla;összege",
                                                  "Összeg;kerekítve", "     Adómentes", " 0 % alap", "27 % alap", "27 % adó"}));
  EXPECT_EQ(std::vector<std::string>(b.pictures.begin() + 5, b.pictures.end()),
            (std::vector<std::string>{"9999,999,999.99", "9999,999,999", "9999,999,999.99", "9999,999,999.99", "999,999,999.99",
                                      "999,999,999.99", "999,999,999.99", "999,999,999.99"}));
  EXPECT_EQ(b.sums.size(), 8u);
  // By invoice number; the currency invoice and the one after the period left out.
  ASSERT_EQ(b.rows.size(), 3u);
  EXPECT_EQ(b.rows[0], (std::vector<std::string>{"K1", "500.00", "0.00", "500.00", "500.00", "0.00", "500.00", "0.00", "0.00"}));
  EXPECT_EQ(b.rows[1], (std::vector<std::string>{"K2", "1080.00", "270.00", "1270.00", "1270.00", "80.00", "0.00", "1000.00", "270.00"}));
  EXPECT_EQ(b.rows[2], (std::vector<std::string>{"K3", "-200.00", "-54.00", "-254.00", "-254.00", "0.00", "0.00", "-200.00", "-54.00"}));
  EXPECT_FALSE(workFile.empty());
  EXPECT_FALSE(std::filesystem::exists(workFile));
  // The report followed over the same period (nothing reaches its threshold).
  EXPECT_EQ(boxes.back(), "Nincs a kérésnek megefelelő számla az adott időszakban !");
}

// With "VANEXP.TXT" the currency invoice is listed too; a period given by its start alone (that
// day) narrows the rate columns most; nothing found: the no-data message, the report still
// offered.
TEST_F(VatRetList, ExportSwitchOpenEndAndNoData) {
  int noData = 0;
  rt::registerFunction("MMG", [&noData](rt::Args a) { return noData += a[1].numberOr(0) == 2, Value(); });
  sale("K2", 1, date(2024, 3, 5), 1000, "27");
  sale("K1", 1, date(2024, 3, 5), 300, "27", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}});
  sale("K3", 1, date(2024, 3, 6), 300, "27");
  marker("VANEXP.TXT", "");
  criteria = Value::array({Value(date(2024, 3, 5)), Value(rt::Date())});
  answers["A tételes belföldi összesítőt is elkészíti ?"] = "N";
  choices = {1};
  AFALIST(Value(true), Value(true));
  table::workAreas().closeAll();
  ASSERT_EQ(browses.size(), 1u);
  ASSERT_EQ(browses[0].rows.size(), 2u);
  EXPECT_EQ(browses[0].rows[0][0], "K1");
  EXPECT_EQ(browses[0].rows[1][0], "K2");
  EXPECT_EQ(browses[0].pictures.back(), "99,999,999.99");
  EXPECT_EQ(browses[0].title, "Értékesítési számla ÁFA lista (2024.03.05) teljesítés alapján");
  EXPECT_EQ(noData, 0);
  criteria = Value::array({Value(date(2025, 1, 1)), Value(date(2025, 1, 31))});
  browses.clear();
  boxes.clear();
  AFALIST(Value(true), Value(true));
  table::workAreas().closeAll();
  EXPECT_TRUE(browses.empty());
  EXPECT_EQ(noData, 1);
  EXPECT_EQ(boxes.back(), "A tételes belföldi összesítőt is elkészíti ?");
}

// Purchase invoices where the installation keeps none: the message, no criteria window.
TEST_F(VatRetList, PurchaseListWithoutSupplierInvoices) {
  ASSERT_FALSE(TableDesc::isDescriptor(rt::publics::get("bszlatet")));
  AFALIST(Value(false), Value(true));
  EXPECT_EQ(boxes, std::vector<std::string>{"A szállítói számlák nincsenek nyilvántartva ebben a változatban."});
  EXPECT_TRUE(genlevTitle.empty());
  EXPECT_TRUE(browses.empty());
}

// Purchase invoices: the header's net and gross, the rates from the lines at the rate table's
// percentage, a supplier's credit note ("J:") negative.
TEST_F(VatRetList, PurchaseListFromTheInvoiceLines) {
  table::workAreas().closeAll();
  testing::makeCatalogueTable("BSZLAFEJ", (data_ / "BSZLAFEJ.DBF").string());
  testing::makeCatalogueTable("BSZLATET", (data_ / "BSZLATET.DBF").string());
  rt::publics::set("bszlafej", makeDescriptor({"BSZLAFEJ", "Beérkező számla", false, {}}, {}, {}, {ix("BLAF_SZ", "BSZLASZAM")}));
  rt::publics::set("bszlatet", makeDescriptor({"BSZLATET", "Beérkező számla tételei", false, {}}, {}, {}, {ix("BLAT_SZ", "BTSZAM")}));
  auto purchase = [this](int number, const char* reference, double net, double gross) {
    add("bszlafej", {{"BSZLASZAM", Value(number)}, {"BSZHIVSZ", Value(reference)}, {"BSZALLDAT", Value(date(2024, 3, 5))},
                     {"BSZLADAT", Value(date(2024, 3, 5))}, {"BSZALLKOD", Value(1)}, {"BSZOSSZEG", Value(gross, 2)},
                     {"BNETOSSZ", Value(net, 2)}});
  };
  purchase(11, "SZ-77", 1100, 1370);
  add("bszlatet", {{"BTSZAM", Value(11)}, {"BTTETEL", Value(1)}, {"BAFA", Value("27")}, {"BNETTO", Value(1000.0, 2)}});
  add("bszlatet", {{"BTSZAM", Value(11)}, {"BTTETEL", Value(2)}, {"BAFA", Value(" 0")}, {"BNETTO", Value(100.0, 2)}});
  purchase(12, "J:SZ-77", 100, 127);
  add("bszlatet", {{"BTSZAM", Value(12)}, {"BTTETEL", Value(1)}, {"BAFA", Value("27")}, {"BNETTO", Value(100.0, 2)}});
  table::workAreas().closeAll();
  choices = {1};
  AFALIST(Value(false), Value(true));
  table::workAreas().closeAll();
  EXPECT_EQ(genlevTitle, "Szállítói ÁFA lista");
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(browses[0].title, "Szállítói számla ÁFA lista (2024.03.01-2024.03.20) teljesítés alapján");
  ASSERT_EQ(browses[0].rows.size(), 2u);
  EXPECT_EQ(browses[0].rows[0], (std::vector<std::string>{"11", "1100.00", "270.00", "1370.00", "1370.00", "0.00", "100.00", "1000.00", "270.00"}));
  EXPECT_EQ(browses[0].rows[1], (std::vector<std::string>{"12", "-100.00", "-27.00", "-127.00", "-127.00", "0.00", "0.00", "-100.00", "-27.00"}));
}

}  // namespace
}  // namespace vab::finance::vat
