// The cash-invoice turnover report: the form file read back by libxml2 (namespace, form and
// version, a page per invoice date, row identifiers, skipped buyers, NOR/MN, whole values, the
// page count), the file and its code page 1250 lists written through the save dialog, the
// collection of a period or a number range with buyers, kinds and signs, and the run from the
// period dialog (OK, Esc, nothing found).
#include "tax/exports/cash_invoice_report.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "finance/vat/partner_tax_fields.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/helpers/helpers_fixture.h"

namespace vab::tax::exports::cash_report {
namespace {

namespace fs = std::filesystem;
using rt::Value;

constexpr const char* kNs = "http://www.apeh.hu/abev/nyomtatvanyok/2005/01";

std::string fileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string content(xmlNodePtr n) {
  xmlChar* c = xmlNodeGetContent(n);
  std::string s = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return s;
}

// The form file as libxml2 reads it (no network, no entities): the root's namespace, the texts
// of the header elements and the mezo fields in file order.
struct Form {
  bool parsed = false;
  std::string ns, hash, version, formId, formVersion, name, taxNumber, from, to;
  std::vector<std::pair<std::string, std::string>> fields;

  explicit Form(const std::string& xml) {
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "form.xml", nullptr, XML_PARSE_NONET);
    if (!doc) return;
    parsed = true;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (root->ns && root->ns->href) ns = reinterpret_cast<const char*>(root->ns->href);
    walk(root);
    xmlFreeDoc(doc);
  }
  void walk(xmlNodePtr n) {
    for (xmlNodePtr c = n->children; c; c = c->next) {
      if (c->type != XML_ELEMENT_NODE) continue;
      const std::string e = reinterpret_cast<const char*>(c->name);
      if (e == "mezo") {
        xmlChar* id = xmlGetProp(c, BAD_CAST "eazon");
        fields.emplace_back(id ? reinterpret_cast<const char*>(id) : "", content(c));
        xmlFree(id);
        continue;
      }
      if (e == "hash") hash = content(c);
      else if (e == "programverzio") version = content(c);
      else if (e == "nyomtatvanyazonosito") formId = content(c);
      else if (e == "nyomtatvanyverzio") formVersion = content(c);
      else if (e == "nev") name = content(c);
      else if (e == "adoszam") taxNumber = content(c);
      else if (e == "tol") from = content(c);
      else if (e == "ig") to = content(c);
      walk(c);
    }
  }
  std::string value(const std::string& id) const {
    for (const auto& [k, v] : fields)
      if (k == id) return v;
    return "<missing>";
  }
  bool has(const std::string& id) const { return value(id) != "<missing>"; }
};

// The buyer's values without the blanks that pad them in their fields.
std::vector<std::string> trimmedAll(std::vector<std::string> v) {
  for (std::string& s : v) s = std::string(rt::rtrim(s));
  return v;
}

rt::Date d(int y, int m, int day) { return rt::Date::fromYmd(y, m, day); }

CashInvoiceRow row(const std::string& number, rt::Date date, const std::string& name, const std::string& address,
                   double value = 1000, int kind = 0, const std::string& referenced = "", const std::string& currency = "HUF") {
  CashInvoiceRow r;
  r.number = number;
  r.date = r.date2 = date;
  r.buyer = {name, "", address};
  r.value = value;
  r.kind = kind;
  r.referenced = referenced;
  r.currency = currency;
  r.country = "H ";
  return r;
}

// A firm whose name holds placeholder words and an ampersand, its seat split into parts.
IssuerData issuer() {
  IssuerData i;
  i.name = "DATTOL &amp; TELEPNEV Kft.";  // as RTRIMW leaves it
  i.taxNumber = "12345678242";
  return i;
}
const std::vector<std::string> kSeat{"1051", "Budapest", "Nádor", "12.", "utca"};

class CashReportForm : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::registerFunction("MOZIZ", [](rt::Args) { return Value(false); });
    ::unsetenv("VAB_CASH_REPORT_SITE");
    ::unsetenv("VAB_CASH_REPORT_FOREIGN_PLACE");
  }
  void TearDown() override {
    ::unsetenv("VAB_CASH_REPORT_SITE");
    ::unsetenv("VAB_CASH_REPORT_FOREIGN_PLACE");
  }
  ReportPeriod period{d(2024, 5, 1), d(2024, 5, 31), "", ""};
};

TEST_F(CashReportForm, HeaderPagesRowsAndPageCountAsTheFormProgramReadsThem) {
  ::setenv("VAB_CASH_REPORT_SITE", "Bolt & Társa", 1);
  ::setenv("VAB_CASH_REPORT_FOREIGN_PLACE", "Wien", 1);
  // Given out of date order; 05-03 has only skipped buyers.
  const std::vector<CashInvoiceRow> rows{
      row("2024000005 ", d(2024, 5, 6), "Kiss Éva", "1111 Budapest, Fő utca 1,", 1234.5),
      row("2024000001", d(2024, 5, 2), "Nagy Péter,", "2000 Szentendre, Híd u. 2", 999999999999999.0),
      row("2024000002", d(2024, 5, 2), "Tóth Anna", "3300 Eger, Dobó tér 1", -250, 2),
      row("2024000003", d(2024, 5, 3), "Példa Kft.", "1000 Budapest"),
      row("2024000004", d(2024, 5, 3), "Szabó János", "Bécs, WIEN Ring 1"),
      row("2024000007", d(2024, 5, 6), "Minta Bt.", "4000 Debrecen"),  // takes no row number
      row("2024000006", d(2024, 5, 6), "Varga Ödön", "4000 Debrecen, Piac u. 3", 500, 1, " 2024000001 "),
  };
  std::string names, addresses;
  const std::string xml = cashReportText(period, issuer(), kSeat, rows, &names, &addresses);
  const Form f(xml);
  ASSERT_TRUE(f.parsed) << xml;
  EXPECT_EQ(f.ns, kNs);
  EXPECT_EQ(f.hash, "827ecdca4cbc5242fa3c0130f4bb94c1defacf38");
  EXPECT_EQ(f.version, "v.2.91.0");
  EXPECT_EQ(f.formId, "PTGSZLAH");
  EXPECT_EQ(f.formVersion, "5.0");
  // The placeholder words inside the firm's name are the name's own text.
  EXPECT_EQ(f.name, "DATTOL & TELEPNEV Kft.");
  EXPECT_EQ(f.taxNumber, "12345678242");
  EXPECT_EQ(f.from, "20240501");
  EXPECT_EQ(f.to, "20240531");

  // The field list: seat and site from the seat parts (type before house number), no clerk lines.
  EXPECT_EQ(f.value("0A0001C001A"), "12345678242");
  EXPECT_EQ(f.value("0A0001C010A"), "utca");
  EXPECT_EQ(f.value("0A0001C011A"), "12.");
  EXPECT_EQ(f.value("0A0001C022A"), "12.");
  EXPECT_FALSE(f.has("0A0001C027A"));
  EXPECT_FALSE(f.has("0A0001C028A"));
  EXPECT_EQ(f.value("0A0001D001A"), "20240501");
  EXPECT_EQ(f.value("0A0001D005A"), "3");  // three dates, the all-skipped one counted

  // Page 1: 05-02, two rows; page 2: 05-03, no row; page 3: 05-06, rows restart at 0001.
  EXPECT_EQ(f.value("0B0001B001A"), "20240502");
  EXPECT_EQ(f.value("0B0001B002A"), "1");
  EXPECT_EQ(f.value("0B0001B005A"), "Bolt & Társa");
  EXPECT_EQ(f.value("0B0001B006A"), "DATTOL & TELEPNEV Kft.");
  EXPECT_EQ(f.value("0B0001B011A"), "12.");
  EXPECT_EQ(f.value("0B0001C0001AA"), "2024000001");
  EXPECT_EQ(f.value("0B0001C0001DA"), "Nagy Péter");  // the trailing comma cut
  EXPECT_EQ(f.value("0B0001C0001GA"), "999999999999999");  // whole, past 12 digits
  EXPECT_EQ(f.value("0B0001C0001BA"), "NOR");
  EXPECT_FALSE(f.has("0B0001C0001CA"));  // an ordinary invoice refers to none
  EXPECT_EQ(f.value("0B0001C0002BA"), "MN");  // storno
  EXPECT_FALSE(f.has("0B0001C0002CA"));
  EXPECT_EQ(f.value("0B0001C0002GA"), "-250");
  EXPECT_EQ(f.value("0B0001C0002FA"), "HUF");
  EXPECT_EQ(f.value("0B0002B001A"), "20240503");
  EXPECT_FALSE(f.has("0B0002C0001AA"));
  EXPECT_EQ(f.value("0B0003B001A"), "20240506");
  EXPECT_EQ(f.value("0B0003C0001AA"), "2024000005");  // right-trimmed
  EXPECT_EQ(f.value("0B0003C0001EA"), "1111 Budapest, Fő utca 1");
  EXPECT_EQ(f.value("0B0003C0001GA"), "1235");  // half away from zero
  EXPECT_EQ(f.value("0B0003C0002BA"), "MN");
  EXPECT_EQ(f.value("0B0003C0002CA"), "2024000001");  // corrective: the referenced number, trimmed
  EXPECT_FALSE(f.has("0B0003C0003AA"));
  EXPECT_FALSE(f.has("0B0004B001A"));
  // Page fields 10 a page, row fields 7 a row (6 for those without a previous invoice), 15 in the list.
  EXPECT_EQ(f.fields.size(), 15u + 3 * 10 + 6 + 6 + 6 + 7);

  // Lines end in CR LF; the closing tag ends the file.
  EXPECT_NE(xml.find("  </mezok>\r\n </nyomtatvany>\r\n</nyomtatvanyok>"), std::string::npos);
  EXPECT_TRUE(xml.ends_with("</nyomtatvanyok>"));
  EXPECT_EQ(xml.find("\n\n"), std::string::npos);

  EXPECT_EQ(names, "2024000001 szla  Nagy Péter\r\n2024000002 szla  Tóth Anna\r\n2024000005 szla  Kiss Éva\r\n"
                   "2024000006 szla  Varga Ödön\r\n");
  EXPECT_TRUE(addresses.starts_with("2024000001 szla  2000 Szentendre, Híd u. 2\r\n2024000002 szla  3300 Eger")) << addresses;
}

TEST_F(CashReportForm, BusinessBuyersAndTaxNumbersAreLeftOut) {
  struct Case {
    const char* name;
    const char* address;
    bool reported;
  };
  const Case cases[] = {
      {"Kovács és Társa bt", "1000 Budapest", false},       // " BT" in any case
      {"Abt Ferenc", "1000 Budapest", true},               // BT after a letter
      {"BT Ügynökség", "1000 Budapest", true},             // BT at the very start
      {"Minta Betéti Társaság", "1000 Budapest", false},
      {"Falusi szövetkezet", "1000 Budapest", false},
      {"Alsóvárosi Önkormányzat", "1000 Budapest", false},
      {"Vízügyi Igazgatóság", "1000 Budapest", false},
      {"Kiss Géza e.v.", "1000 Budapest", false},
      {"Minta kft,", "1000 Budapest", false},
      {"Nagy Ilona", "1000 Budapest, adósz: 12345678-1-42", false},
      {"Nagy Ilona", "1000 Budapest, Fő u. 1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" / ") + c.address);
    const Form f(cashReportText(period, issuer(), kSeat, {row("2024000001", d(2024, 5, 2), c.name, c.address)}));
    ASSERT_TRUE(f.parsed);
    EXPECT_EQ(f.has("0B0001C0001AA"), c.reported);
    EXPECT_TRUE(f.has("0B0001B001A"));  // the date's page stands either way
    EXPECT_EQ(f.value("0B0001B005A"), "");  // with no site name set, its field stays empty
  }
}

TEST_F(CashReportForm, AnEmptyListIsACompleteFileOfNoPage) {
  const std::string xml = cashReportText(period, issuer(), kSeat, {});
  const Form f(xml);
  ASSERT_TRUE(f.parsed);
  EXPECT_EQ(f.value("0A0001D005A"), "0");
  EXPECT_EQ(f.fields.size(), 15u);
  EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n  <nyomtatvanyok xmlns=\""));
}

// ---- the file, the lists, the collection and the run ---------------------------------------

class CashReportRun : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    finance::vat::detail::resetPartnerTaxFields();
    rt::clock::setFixedLocal(2024, 6, 10, 9);
    rt::registerFunction("MOZIZ", [](rt::Args) { return Value(false); });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return Value("I");
    });
    // The save dialog: the path the clerk picks, "" for a cancel.
    rt::registerFunction("MENTDIRSET", [this](rt::Args a) {
      proposed = a[1].stringOr("");
      return Value(chosen);
    });
    rt::registerFunction("DATBEKERN", [this](rt::Args a) {
      dialogTitle = a[1].stringOr("");
      return limits;
    });
    rt::registerFunction("LKPVEVO", [](rt::Args a) { return Value(a[1].numberOr(0) == 99); });
    // Gross totals by invoice: forints, and the invoice currency; each call noted.
    rt::registerFunction("SZLAOSSZR", [this](rt::Args a) {
      const std::string nr(rt::rtrim(a[1].stringOr("")));
      calls.push_back(nr + (a[5].logicalOr(true) ? "/HUF" : "/CUR"));
      EXPECT_FALSE(a[2].logicalOr(true));
      EXPECT_TRUE(a[3].isNil());
      const auto& t = totals[nr];
      return Value::number(a[5].logicalOr(true) ? t.first : t.second, 2);
    });
    makeTable("TPHELY", "tphely",
              {{"TPSZAM", 'N', 3, 0}, {"TPNEV", 'C', 30, 0}, {"TPCEGNEV", 'C', 50, 0}, {"TPCIM", 'C', 50, 0}, {"TPPOSTCIM", 'C', 50, 0},
               {"TPTELEFON", 'C', 30, 0}, {"TPADOSZAM", 'N', 11, 0}},
              {"TPSZAM"},
              {{Value(1), Value("Központ"), Value("Kis & Nagy Kft."), Value("1051 Budapest, Nádor utca 12."), Value(""),
                Value("06-1-234"), Value::number(12345678242.0, 0)}});
    partners(false);
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    finance::vat::detail::resetPartnerTaxFields();
    HelpersTest::TearDown();
  }
  // Partners 1 (domestic, "H"), 2 ("HU"), 3 (Austria), 4 (no country); with `separate` the
  // address in postcode, town and street fields and the EU and group tax numbers.
  void partners(bool separate) {
    std::vector<table::FieldDef> f{{"PSZAM", 'N', 4, 0}, {"PNEV", 'C', 40, 0}, {"PRNEV", 'C', 10, 0}, {"PORSZ", 'C', 3, 0},
                                   {"PADO", 'C', 15, 0}};
    if (separate) {
      f.insert(f.end(), {{"PIRSZAM", 'C', 4, 0}, {"PVAROS", 'C', 20, 0}, {"PUTCA", 'C', 30, 0}, {"PEUADO", 'C', 15, 0},
                         {"PCSOPADO", 'C', 15, 0}});
    } else {
      f.push_back({"PCIM", 'C', 60, 0});
    }
    auto p = [&](int code, const char* name, const char* country, const char* tax) {
      std::vector<Value> r{Value(code), Value(name), Value(), Value(country), Value(tax)};
      if (separate) r.insert(r.end(), {Value("3300"), Value("Eger"), Value("Dobó tér 1"), Value(""), Value("17777777-5-44")});
      else r.push_back(Value("1111 Budapest, Fő utca 1"));
      return r;
    };
    makeTable("PARTNER", "partner", f, {"PSZAM"},
              {p(1, "Nagy Péter", "H", "12345678-1-42"), p(2, "Tóth Anna", "HU", ""), p(3, "Huber Hans", "A", ""),
               p(4, "Senki", "", "")});
  }
  struct Inv {
    const char* number;
    rt::Date dated;
    int customer;
    const char* mode = "KP";
    const char* note = "";
    const char* currency = "";
    double rate = 1;
    const char* cashText = "";
    bool deleted = false;
  };
  void invoices(const std::vector<Inv>& list) {
    std::vector<std::vector<Value>> rows;
    for (const Inv& i : list) {
      std::vector<Value> r(24);
      r[0] = Value(i.number);
      r[2] = Value(i.dated);
      r[4] = Value(i.customer);
      r[9] = Value(i.mode);
      r[16] = Value(i.note);
      r[18] = Value(i.currency);
      r[19] = Value::number(i.rate, 5);
      r[23] = Value(i.cashText);
      rows.push_back(r);
    }
    const Value desc = makeTable(
        "SZLAFEJ", "szlafej",
        {{"SZAMLSZAM", 'C', 10, 0}, {"SZALLDAT", 'D', 8, 0}, {"SZAMLDAT", 'D', 8, 0}, {"FIZHAT", 'D', 8, 0},
         {"VEVOKOD", 'N', 4, 0},    {"FIZETOKOD", 'N', 4, 0}, {"VRENDSZAM", 'C', 20, 0}, {"SZBANK", 'C', 15, 0},
         {"SZBANKSZ", 'C', 34, 0},  {"FIZETMOD", 'C', 3, 0},  {"UTFIZDAT", 'D', 8, 0},  {"SZOSSZEG", 'N', 14, 2},
         {"LKESZ", 'N', 1, 0},      {"ROGZKOD", 'N', 3, 0},   {"ROGZDAT", 'D', 8, 0},   {"UTALANDO", 'N', 14, 2},
         {"SZMEGJ", 'C', 60, 0},    {"PUTELJDAT", 'D', 8, 0}, {"DEVNEM", 'C', 3, 0},    {"DEVSZORZ", 'N', 9, 5},
         {"DEVOSSZEG", 'N', 12, 2}, {"RENDSZAM", 'N', 10, 0}, {"KTELEPKOD", 'N', 2, 0}, {"SZKPVEVO", 'C', 60, 0}},
        {"SZAMLSZAM"}, rows);
    makeTable("SZLATET", "szlatet", {{"SZAMLSZM", 'C', 10, 0}, {"TETSZ", 'N', 3, 0}}, {"SZAMLSZM"});
    rt::publics::set("nSzDevPos", Value(19));
    ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (size_t i = 0; i < list.size(); ++i) {
      if (!list[i].deleted) continue;
      w.goTo(static_cast<uint32_t>(i + 1));
      ASSERT_TRUE(w.rlock());
      w.deleteRecord();
      w.unlockAll();
    }
    w.commit();
    table::workAreas().closeAll();
  }
  static std::vector<std::string> numbers(const std::vector<CashInvoiceRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.emplace_back(rt::rtrim(r.number));
    return out;
  }
  fs::path file(const char* name) const { return fs::path(root_) / name; }

  std::vector<std::string> messages, calls;
  std::map<std::string, std::pair<double, double>> totals;
  std::string chosen, proposed, dialogTitle;
  Value limits;
};

TEST_F(CashReportRun, DateModeTakesCashInvoicesOfDomesticBuyersWithTheirKindsAndSigns) {
  invoices({{"2024000001", d(2024, 4, 30), 1},                                      // before the period
            {"2024000002", d(2024, 5, 1), 1},                                       // first day
            {"2024000003", d(2024, 5, 2), 2, "KPX"},                                // begins with KP
            {"2024000004", d(2024, 5, 2), 1, "ATU"},                                // transfer
            {"2024000005", d(2024, 5, 3), 1, "KP", "", "", 1, "", true},            // deleted
            {"2024000006", d(2024, 5, 3), 3},                                       // foreign partner
            {"2024000007", d(2024, 5, 3), 4},                                       // no country
            {"2024000008", d(2024, 5, 3), 77},                                      // not a partner
            {"2024000009", d(2024, 5, 4), 3, "KP", "", "", 1, "Kiss Éva 1111 Budapest, Fő u. 1"},  // cash text
            {"2024000010", d(2024, 5, 4), 99, "KP", "Szabó Jenő 2000 Szentendre, Híd u. 2"},      // cash customer
            {"2024000011", d(2024, 5, 5), 1, "KP", "S: 2024000002"},                // storno stored positive
            {"2024000012", d(2024, 5, 5), 1, "KP", "H: 2024000002"},                // corrective, negative
            {"2024000013", d(2024, 5, 6), 2, "KP", "", "EUR", 390.5},               // foreign currency
            {"2024000014", d(2024, 5, 31), 1},                                      // last day
            {"2024000015", d(2024, 6, 1), 1}});
  for (int i = 1; i <= 15; ++i) totals[i < 10 ? "202400000" + std::to_string(i) : "20240000" + std::to_string(i)] = {100.0 * i, 0};
  totals["2024000012"] = {-1200, 0};
  totals["2024000013"] = {39050, 100};
  ReportPeriod period{d(2024, 5, 1), d(2024, 5, 31), "", ""};
  const std::vector<CashInvoiceRow> rows = KPSZLAGYUJT(period);
  EXPECT_EQ(numbers(rows), (std::vector<std::string>{"2024000002", "2024000003", "2024000009", "2024000010", "2024000011",
                                                     "2024000012", "2024000013", "2024000014"}));
  EXPECT_EQ(period.first, d(2024, 5, 1));  // date mode leaves the period
  EXPECT_EQ(period.last, d(2024, 5, 31));
  ASSERT_EQ(rows.size(), 8u);
  const CashInvoiceRow& partner = rows[0];
  EXPECT_EQ(trimmedAll(partner.buyer), (std::vector<std::string>{"Nagy Péter", "12345678142", "1111 Budapest, Fő utca 1", "H"}));
  EXPECT_EQ(partner.kind, 0);
  EXPECT_EQ(partner.value, 200);
  EXPECT_EQ(partner.currency, "HUF");
  EXPECT_EQ(partner.date2, d(2024, 5, 1));
  EXPECT_EQ(rows[1].country.substr(0, 2), "HU");
  EXPECT_EQ(rows[2].buyer.at(0), "Kiss Éva");  // the header's text beats the partner
  EXPECT_EQ(rows[2].buyer.at(2), "1111 Budapest, Fő u. 1");
  EXPECT_EQ(rows[2].country, "H ");
  EXPECT_EQ(rows[3].buyer.at(0), "Szabó Jenő");  // the cash customer's note
  EXPECT_EQ(rows[3].country, "H ");
  EXPECT_EQ(rows[4].kind, 2);
  EXPECT_EQ(rows[4].value, -1100);
  EXPECT_EQ(rows[4].referenced, "");
  EXPECT_EQ(rows[5].kind, 1);
  EXPECT_EQ(rows[5].value, -1200);  // its own sign
  EXPECT_EQ(rows[5].referenced, "2024000002");
  EXPECT_EQ(rows[6].currency, "EUR");
  EXPECT_EQ(rows[6].value, 100);  // the currency total, asked after the forint one
  const auto at13 = std::find(calls.begin(), calls.end(), "2024000013/HUF");
  ASSERT_NE(at13, calls.end());
  ASSERT_NE(at13 + 1, calls.end());
  EXPECT_EQ(*(at13 + 1), "2024000013/CUR");
  // The invoice tables are closed for the thread afterwards.
  EXPECT_EQ(table::workAreas().areaOf("SZLAFEJ"), 0);
}

TEST_F(CashReportRun, NumberModeReturnsTheDatesOfWhatItTookAndManyRowsAreKept) {
  std::vector<Inv> list;
  std::vector<std::string> keep;  // the numbers' texts live as long as the list
  for (int i = 1; i <= 720; ++i) keep.push_back("2024" + std::string(6 - std::to_string(i).size(), '0') + std::to_string(i));
  for (int i = 1; i <= 720; ++i) list.push_back({keep[i - 1].c_str(), d(2024, 1, 1) + i, i == 2 ? 3 : 1});
  invoices(list);
  ReportPeriod period{{}, {}, "2024000002", "2024000705"};
  const std::vector<CashInvoiceRow> rows = KPSZLAGYUJT(period);
  ASSERT_EQ(rows.size(), 703u);  // 704 numbers, the foreign buyer out
  EXPECT_EQ(rows.front().number, "2024000003");
  EXPECT_EQ(rows.back().number, "2024000705");
  // The foreign buyer's invoice (number 2) widens the period too; nothing after number 705 does.
  EXPECT_EQ(period.first, d(2024, 1, 1) + 2);
  EXPECT_EQ(period.last, d(2024, 1, 1) + 705);

  ReportPeriod none{{}, {}, "2025000001", "2025000009"};
  EXPECT_TRUE(KPSZLAGYUJT(none).empty());
  EXPECT_EQ(none.first, d(2024, 7, 10));  // today + 30
  EXPECT_EQ(none.last, d(2010, 1, 1));
}

TEST_F(CashReportRun, PartnerAddressFromItsPartsAndTheGroupTaxNumber) {
  partners(true);
  invoices({{"2024000001", d(2024, 5, 2), 1}});
  totals["2024000001"] = {500, 0};
  ReportPeriod period{d(2024, 5, 1), d(2024, 5, 31), "", ""};
  const std::vector<CashInvoiceRow> rows = KPSZLAGYUJT(period);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(trimmedAll(rows[0].buyer), (std::vector<std::string>{"Nagy Péter", "17777777544", "Eger|3300|Dobó tér 1||", "H", "", "17777777-5-44"}));
}

TEST_F(CashReportRun, TheFileGoesWhereTheDialogSaysWithItsListsInCodePage1250) {
  const std::vector<CashInvoiceRow> rows{row("2024000001", d(2024, 5, 2), "Őri Ödön", "9000 Győr, Fő tér 1")};
  const ReportPeriod period{d(2024, 5, 1), d(2024, 5, 31), "", ""};
  fs::create_directories(file("ki"));
  chosen = file("ki/valasztott.xml").string();
  ASSERT_TRUE(KPSZLAXML(period, issuer(), kSeat, rows));
  EXPECT_EQ(proposed, "KPSzlaJel20240610.xml");
  const std::string xml = fileText(file("ki/valasztott.xml"));
  EXPECT_EQ(Form(xml).value("0B0001C0001DA"), "Őri Ödön");
  // Ő is 0xD5, Ö 0xD6, ő 0xF5 in code page 1250.
  EXPECT_EQ(fileText(file("KPNEVEK.TXT")), "2024000001 szla  \xD5ri \xD6""d\xF6n\r\n");
  EXPECT_EQ(fileText(file("KPCIMEK.TXT")), "2024000001 szla  9000 Gy\xF5r, F\xF5 t\xE9r 1\r\n");
  EXPECT_TRUE(messages.empty());

  // Cancelled: the data directory, under the proposed name.
  chosen = "";
  ASSERT_TRUE(KPSZLAXML(period, issuer(), kSeat, rows));
  EXPECT_TRUE(Form(fileText(file("KPSzlaJel20240610.xml"))).parsed);

  // A folder that cannot take the file: reported, the lists still written, no temporary left.
  fs::remove(file("KPNEVEK.TXT"));
  fs::create_directories(file("zart"));
  ::chmod(file("zart").c_str(), 0500);
  chosen = file("zart/x.xml").string();
  const bool ok = KPSZLAXML(period, issuer(), kSeat, rows);
  ::chmod(file("zart").c_str(), 0700);
  if (::geteuid() != 0) {  // root writes anywhere
    EXPECT_FALSE(ok);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("Hiba az ")) << messages[0];
    EXPECT_TRUE(fs::is_empty(file("zart")));
  }
  EXPECT_TRUE(fs::exists(file("KPNEVEK.TXT")));

  // A path that is a folder cannot be written over, by anyone.
  messages.clear();
  chosen = file("ki").string();
  EXPECT_FALSE(KPSZLAXML(period, issuer(), kSeat, rows));
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_TRUE(fs::is_directory(file("ki")));
}

TEST_F(CashReportRun, TheRunFromThePeriodDialog) {
  invoices({{"2024000001", d(2024, 5, 2), 1}, {"2024000002", d(2024, 5, 3), 2}});
  totals["2024000001"] = {1000, 0};
  totals["2024000002"] = {2000, 0};
  const fs::path out = file("KPSzlaJel20240610.xml");
  struct Case {
    const char* what;
    Value limits;
    bool written;
    int pages;
    const char* from;
    const char* message;
  };
  const Case cases[] = {
      {"Esc", Value(), false, 0, "", ""},
      {"a number range", Value::array({Value(rt::Date()), Value(rt::Date()), Value("2024000002"), Value("2024000009")}), true, 1,
       "20240503", ""},
      {"a number range of no invoice", Value::array({Value(rt::Date()), Value(rt::Date()), Value("2023000001"), Value("2023000009")}),
       false, 0, "", "Nincs a kérésnek megfelelő adat"},
      {"a period", Value::array({Value(d(2024, 5, 1)), Value(d(2024, 5, 31)), Value("          "), Value("          ")}), true, 2,
       "20240501", ""},
      {"an empty period", Value::array({Value(d(2023, 5, 1)), Value(d(2023, 5, 31)), Value(""), Value("")}), true, 0, "20230501",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(out);
    messages.clear();
    limits = c.limits;
    EXPECT_EQ(KPSZLAJEL(), c.written);
    EXPECT_EQ(dialogTitle, "Készpénzes számlaforgalom jelentés");
    EXPECT_EQ(fs::exists(out), c.written);
    EXPECT_EQ(messages.empty() ? std::string() : messages[0], c.message);
    if (!c.written) continue;
    const Form f(fileText(out));
    ASSERT_TRUE(f.parsed);
    EXPECT_EQ(f.value("0A0001D005A"), std::to_string(c.pages));
    EXPECT_EQ(f.from, c.from);
    EXPECT_EQ(f.name, "Kis & Nagy Kft.");
    EXPECT_EQ(f.value("0A0001C009A"), "Nádor");
  }
}

TEST_F(CashReportRun, WithoutThePeriodDialogOrTheTotalsTheRunSaysSoAndWritesNothing) {
  invoices({{"2024000001", d(2024, 5, 2), 1}});
  limits = Value::array({Value(d(2024, 5, 1)), Value(d(2024, 5, 31)), Value(""), Value("")});
  const std::pair<const char*, const char*> cases[] = {{"DATBEKERN", "Az időszak bekérése"}, {"SZLAOSSZR", "A számlák végösszege"}};
  for (const auto& [missing, what] : cases) {
    SCOPED_TRACE(missing);
    rt::registerFunction("DATBEKERN", [this](rt::Args) { return limits; });
    rt::unregisterFunction(missing);
    messages.clear();
    EXPECT_FALSE(KPSZLAJEL());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("nem érhető el"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(what), std::string::npos) << messages[0];
    EXPECT_FALSE(fs::exists(file("KPSzlaJel20240610.xml")));
    EXPECT_TRUE(calls.empty());  // nothing collected
  }
}

// A firm name holding "&", "<", quotes and the accented letters, stored in code page 852, and a
// buyer's address of 200 characters: the form file libxml2 reads, each text read back as stored.
TEST_F(CashReportRun, HostileTextsGiveAFormFileThatParsesAndReadsBack) {
  const std::string name = "Kő & <Társa> Árvíztűrő \"Tükör\" Kft.";
  makeTable("TPHELY", "tphely",
            {{"TPSZAM", 'N', 3, 0}, {"TPNEV", 'C', 30, 0}, {"TPCEGNEV", 'C', 50, 0}, {"TPCIM", 'C', 50, 0}, {"TPPOSTCIM", 'C', 50, 0},
             {"TPTELEFON", 'C', 30, 0}, {"TPADOSZAM", 'N', 11, 0}},
            {"TPSZAM"},
            {{Value(1), Value("Központ"), Value(name), Value("1051 Budapest, Nádor utca 12."), Value(""), Value("06-1-234"),
              Value::number(12345678242.0, 0)}});
  IssuerData i;
  std::vector<std::string> seat;
  ASSERT_TRUE(reportIssuer(i, seat));
  std::string address = "1111 Budapest, ";
  while (rt::utf8Length(address) < 200) address += "Szőlő & <körte> út ÁÉÍÓÖŐÚÜŰ ";
  address = std::string(rt::utf8Left(address, 199)) + "x";  // no blank at its end
  const std::string buyer = "Kovács Ödön & <Fiai>";
  const Form f(cashReportText(ReportPeriod{d(2024, 5, 1), d(2024, 5, 31), "", ""}, i, seat,
                              {row("2024000001", d(2024, 5, 2), buyer, address)}));
  ASSERT_TRUE(f.parsed);
  EXPECT_EQ(f.name, name);
  EXPECT_EQ(f.value("0A0001C004A"), name);
  EXPECT_EQ(f.value("0B0001B006A"), name);
  EXPECT_EQ(f.value("0B0001C0001DA"), buyer);
  EXPECT_EQ(f.value("0B0001C0001EA"), address);
}

TEST_F(CashReportRun, TheIssuerFromSiteOneWithTheSoleTraderLines) {
  {
    std::ofstream(file("EV_IGSZ.TXT"), std::ios::binary) << "  ET-123456  \r\n   \r\n";
  }
  IssuerData i;
  std::vector<std::string> seat;
  ASSERT_TRUE(reportIssuer(i, seat));
  EXPECT_EQ(i.name, "Kis &amp; Nagy Kft.");
  EXPECT_EQ(i.taxNumber, "12345678242");
  EXPECT_EQ(i.phone, "06-1-234");
  EXPECT_EQ(i.soleTrader, (std::vector<std::string>{"ET-123456"}));  // a blank second line adds nothing
  EXPECT_EQ(seat, (std::vector<std::string>{"1051", "Budapest", "Nádor", "12.", "utca"}));
  fs::remove(file("TPHELY.DBF"));
  EXPECT_FALSE(reportIssuer(i, seat));
}

}  // namespace
}  // namespace vab::tax::exports::cash_report
