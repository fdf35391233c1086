// The tax-audit export run over a small invoice file: the selection (dates, or numbers with the
// period widened to the invoices'), the kinds and signs, the buyers and their tax numbers, the VAT
// shares, the retail program's invoices, the issuer with its sole-trader file, and the run's
// endings (no invoice in a number range: a message and no file).
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "db/access/access.h"
#include "finance/vat/partner_tax_fields.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/registry.h"
#include "platform/rt/utf8.h"
#include "tax/exports/audit_export.h"
#include "tax/exports/line_collection.h"
#include "tax/online/log_fixture.h"
#include "tools/helpers/cash_customer_list.h"

namespace vab::testing {
namespace {

using rt::Date;
using rt::Value;
using tax::exports::AuditRange;
using tax::exports::CollectedInvoice;
using Fields = std::vector<std::pair<const char*, Value>>;

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TaxAuditCollect : public TaxLogTest {
 protected:
  void SetUp() override {
    TaxLogTest::SetUp();
    openDataDir();
    resetCaches();
    rt::clock::setFixedLocal(2019, 3, 20, 10, 0, 0);
    seedTable("fado", std::vector<Fields>{{{"FAKOD", Value("27")}, {"FASZAZ", Value(27.0, 2)}},
                                          {{"FAKOD", Value(" 0")}, {"FASZAZ", Value(0.0, 2)}},
                                          {{"FAKOD", Value(" 5")}, {"FASZAZ", Value(5.0, 2)}},
                                          {{"FAKOD", Value("AK")}, {"FASZAZ", Value(0.0, 2)}}});
    seedTable("partner",
              std::vector<Fields>{{{"PSZAM", Value(1)}, {"PNEV", Value("Vevő Kft.")}, {"PORSZ", Value("H")},
                                   {"PADO", Value("12345678-2-42")}, {"PCIM", Value("Szeged|H-6720|Fő utca 12")}},
                                  {{"PSZAM", Value(2)}, {"PNEV", Value("Wiener GmbH")}, {"PORSZ", Value("A")},
                                   {"PCIM", Value("Wien||Ring 1")}}});
    seedTable("agtor", std::vector<Fields>{{{"ASZAM", Value("A27")}, {"ANEV", Value("Alma")}, {"AMEE", Value("DB")}, {"AAFA", Value("27")}},
                                           {{"ASZAM", Value("D00")}, {"ANEV", Value("Export")}, {"AMEE", Value("DB")}, {"AAFA", Value(" 0")}},
                                           {{"ASZAM", Value("E_AK")}, {"ANEV", Value("Kívül")}, {"AMEE", Value("DB")}, {"AAFA", Value("AK")}}});
    seedSite("Demo & Társa Kft.");
    table::workAreas().closeAll();
  }
  void TearDown() override {
    SETARCHIV();
    resetCaches();
    rt::clock::setFixed(std::nullopt);
    TaxLogTest::TearDown();
  }
  static void resetCaches() {
    tax::exports::detail::resetLineCollection();
    finance::vat::detail::resetPartnerTaxFields();
    tools::testing::resetCashCustomerList();
  }
  void invoice(const std::string& number, Date date, Fields more = {}) {
    Fields f{{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(date)}, {"SZAMLDAT", Value(date)},
             {"FIZHAT", Value(date + 8)}, {"VEVOKOD", Value(1)}, {"FIZETOKOD", Value(1)}, {"FIZETMOD", Value("AT")},
             {"VRENDSZAM", Value("Számla")}};
    for (auto& m : more) {
      bool replaced = false;
      for (auto& e : f)
        if (std::string(e.first) == m.first) e.second = m.second, replaced = true;
      if (!replaced) f.push_back(m);
    }
    appendRecord("szlafej", f);
  }
  void line(const std::string& number, int item, const char* article, double qty, double price, const char* vat) {
    appendRecord("szlatet", Fields{{"SZAMLSZM", Value(number)}, {"TETSZ", Value(item)}, {"CIKKSZAM", Value(article)},
                             {"ELMENNY", Value(qty, 2)}, {"ELEGYSAR", Value(price, 2)}, {"SZTAFA", Value(vat)}});
  }
  std::vector<CollectedInvoice> collect(AuditRange& r) {
    table::workAreas().closeAll();
    return tax::exports::SZLAGYUJT(r);
  }
};

// Number mode: the invoices of the range, the period handed on widened to their own dates.
TEST_F(TaxAuditCollect, NumberRangeWidensThePeriodToTheInvoices) {
  invoice("2019000001", Date::fromYmd(2019, 3, 5));
  line("2019000001", 1, "A27", 1, 1000, "27");
  invoice("2019000002", Date::fromYmd(2019, 3, 1));
  line("2019000002", 1, "A27", 2, 500, "27");
  invoice("2019000003", Date::fromYmd(2019, 3, 9));
  line("2019000003", 1, "A27", 1, 100, "27");
  invoice("2019000004", Date::fromYmd(2019, 2, 1));
  line("2019000004", 1, "A27", 1, 100, "27");
  AuditRange r{Date(), Date(), "2019000001", "2019000003"};
  const auto list = collect(r);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].number, "2019000001");
  EXPECT_EQ(list[2].number, "2019000003");
  EXPECT_EQ(r.from, Date::fromYmd(2019, 3, 1));
  EXPECT_EQ(r.to, Date::fromYmd(2019, 3, 9));
  // The buyer: the partner's values, its tax number without hyphens, its country.
  const auto& b = list[0].buyer.values;
  ASSERT_GE(b.size(), 4u);
  EXPECT_EQ(std::string(rt::rtrim(b[0])), "Vevő Kft.");
  EXPECT_EQ(std::string(rt::alltrim(b[1])), "12345678242");
  EXPECT_EQ(std::string(rt::alltrim(b[3])), "H");
  EXPECT_EQ(list[0].kind, "1");
  EXPECT_DOUBLE_EQ(list[0].net, 1000);
  EXPECT_DOUBLE_EQ(list[0].vat, 270);
  EXPECT_DOUBLE_EQ(list[0].gross, 1270);
  ASSERT_EQ(list[0].shares.size(), 1u);
  EXPECT_EQ(list[0].shares[0].code, "27");
  EXPECT_DOUBLE_EQ(list[0].shares[0].vat, 270);
  EXPECT_TRUE(list[0].lines.isArray());
  EXPECT_EQ(list[0].lines.asArray()->size(), 1u);

  // Date mode takes the dates as given and leaves them.
  AuditRange d{Date::fromYmd(2019, 3, 1), Date::fromYmd(2019, 3, 5), "", ""};
  const auto byDate = collect(d);
  ASSERT_EQ(byDate.size(), 2u);
  EXPECT_EQ(d.from, Date::fromYmd(2019, 3, 1));
  EXPECT_EQ(d.to, Date::fromYmd(2019, 3, 5));
}

// Kinds and signs: storno "4" with negative totals, corrective "3" with the number it corrects;
// zero-rate codes " 0" and "AK" give shares "0" and are still totalled under their own codes on
// a later invoice.
TEST_F(TaxAuditCollect, KindsSignsAndZeroRateShares) {
  invoice("2019000011", Date::fromYmd(2019, 3, 2));
  line("2019000011", 1, "A27", 1, 1000, "27");
  invoice("2019000012", Date::fromYmd(2019, 3, 3), {{"SZMEGJ", Value("S:2019000011 sztornója")}});
  line("2019000012", 1, "A27", -1, 1000, "27");
  invoice("2019000013", Date::fromYmd(2019, 3, 4), {{"SZMEGJ", Value("H:2019000011")}});
  line("2019000013", 1, "A27", 1, 200, "27");
  for (const char* n : {"2019000014", "2019000015"}) {
    invoice(n, Date::fromYmd(2019, 3, 5), {{"VEVOKOD", Value(2)}});
    line(n, 1, "D00", 1, 300, " 0");
    line(n, 2, "E_AK", 1, 400, "AK");
  }
  std::ofstream(data_ / "SZLAMOD.TXT", std::ios::binary) << "korábbi";
  AuditRange r{Date::fromYmd(2019, 3, 1), Date::fromYmd(2019, 3, 31), "", ""};
  const auto list = collect(r);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[1].kind, "4");
  EXPECT_DOUBLE_EQ(list[1].gross, -1270);
  EXPECT_DOUBLE_EQ(list[1].net, -1000);
  EXPECT_DOUBLE_EQ(list[1].vat, -270);
  EXPECT_EQ(list[2].kind, "3");
  EXPECT_EQ(list[2].corrected, "2019000011");
  for (size_t i : {3u, 4u}) {
    SCOPED_TRACE(list[i].number);
    ASSERT_EQ(list[i].shares.size(), 2u);
    EXPECT_EQ(list[i].shares[0].code, "0");
    EXPECT_EQ(list[i].shares[1].code, "0");
    EXPECT_DOUBLE_EQ(list[i].shares[0].net + list[i].shares[1].net, 700);
  }
  // An empty correction log leaves an older one as it was.
  EXPECT_EQ(readAll(data_ / "SZLAMOD.TXT"), "korábbi");
}

// A foreign-currency invoice: forint totals and shares, the same in the currency beside them,
// the currency code.
TEST_F(TaxAuditCollect, ForeignInvoiceTotalsInBothCurrencies) {
  invoice("2019000041", Date::fromYmd(2019, 3, 5),
          {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}, {"DEVOSSZEG", Value(127.0, 2)}});
  line("2019000041", 1, "A27", 1, 100, "27");
  AuditRange r{Date::fromYmd(2019, 3, 1), Date::fromYmd(2019, 3, 31), "", ""};
  const auto list = collect(r);
  ASSERT_EQ(list.size(), 1u);
  const CollectedInvoice& inv = list[0];
  EXPECT_EQ(inv.currency, "EUR");
  EXPECT_DOUBLE_EQ(inv.net, 40000);
  EXPECT_DOUBLE_EQ(inv.gross, 50800);
  EXPECT_DOUBLE_EQ(inv.vat, 10800);
  ASSERT_EQ(inv.shares.size(), 1u);
  EXPECT_DOUBLE_EQ(inv.shares[0].net, 40000);
  EXPECT_DOUBLE_EQ(inv.shares[0].vat, 10800);
  EXPECT_DOUBLE_EQ(inv.shares[0].netCur, 100);
  EXPECT_DOUBLE_EQ(inv.shares[0].vatCur, 27);
}

// The run's endings: a number range without invoices says so and writes nothing; a date range
// without invoices still writes its (empty) report; the issuer from the site and the sole-trader
// file.
TEST_F(TaxAuditCollect, RunEndingsAndIssuer) {
  rt::registerFunction("MentDirSet", [](rt::Args) { return Value(""); }, 0, 2);
  const auto written = [this] { return std::filesystem::exists(data_ / "NAVSzlaJel20190320.xml"); };
  tax::exports::SZLAJELPRO({Date(), Date(), "2019000100", "2019000200"});
  EXPECT_FALSE(written());
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "A megadott számlaszám határok között nincs számla !");
  tax::exports::SZLAJELPRO({Date::fromYmd(2019, 1, 1), Date::fromYmd(2019, 1, 31), "", ""});
  ASSERT_TRUE(written());
  const std::string xml = readAll(data_ / "NAVSzlaJel20190320.xml");
  EXPECT_NE(xml.find("<export_szla_db>0</export_szla_db>"), std::string::npos);
  EXPECT_EQ(xml.find("<szamla>"), std::string::npos);

  tax::exports::IssuerData issuer;
  tax::exports::AddressParts address;
  struct Case {
    const char* file;  // nullptr: no file
    size_t size;
    const char* five;
  };
  for (const Case& c : std::vector<Case>{{nullptr, 4, ""}, {"EV-12345\r\n", 5, "EV-12345"}, {"EV-12345\r\n   \r\n", 5, "EV-12345"},
                                         {" EV-12345 \r\nKovács János\r\n", 6, "EV-12345"}}) {
    std::filesystem::remove(data_ / "EV_IGSZ.TXT");
    if (c.file) std::ofstream(data_ / "EV_IGSZ.TXT", std::ios::binary) << c.file;
    table::workAreas().closeAll();
    ASSERT_TRUE(tax::exports::auditIssuer(issuer, address));
    ASSERT_EQ(issuer.size(), c.size) << (c.file ? c.file : "none");
    EXPECT_EQ(issuer[0], "Demo &amp; Társa Kft.");
    EXPECT_EQ(issuer[2], "11223344243");
    if (c.size >= 5) {
      EXPECT_EQ(issuer[4], c.five);
    }
    if (c.size == 6) {
      EXPECT_EQ(issuer[5], "Kovács János");
    }
  }
  ASSERT_EQ(address.size(), 5u);
  EXPECT_EQ(address[0], "1111");
  EXPECT_EQ(address[1], "Budapest");

  // The BEZU firm takes the postal address, NEPO the site address; both keep four values, so no
  // address stands where the sole trader's number would.
  std::filesystem::remove(data_ / "EV_IGSZ.TXT");
  ASSERT_TRUE(DBSELECT(rt::publics::get("tphely"), Value(false), Value(1)));
  table::WorkArea* site = table::workAreas().currentArea();
  site->goTo(1);
  ASSERT_TRUE(site->rlock());
  site->fieldPut("TPPOSTCIM", Value("6720 Szeged, Posta utca 1"));
  site->commit();
  site->unlockAll();
  for (const auto& [firm, town] : std::vector<std::pair<const char*, const char*>>{{"BEZU Kft.", "Szeged"}, {"NEPO Kft.", "Budapest"}}) {
    rt::registerFunction("FELHNEV", [firm = std::string(firm)](rt::Args) { return Value(firm); }, 0, 1);
    table::workAreas().closeAll();
    ASSERT_TRUE(tax::exports::auditIssuer(issuer, address));
    EXPECT_EQ(issuer.size(), 4u) << firm;
    EXPECT_EQ(address[1], town) << firm;
  }
}

// Hostile texts of the issuer (the site table's firm name and address, the sole trader's lines
// read raw in code page 852 from "EV_IGSZ.TXT") and of an invoice line: the file libxml2 reads,
// and every text reads back as it was given.
TEST_F(TaxAuditCollect, HostileTextsGiveAFileThatParsesAndReadsBack) {
  const std::string name = "Kő & <Társa> Árvíztűrő \"Tükör\" Kft.";
  const std::string number = "EV-1 & <2>", trader = "Őri Ödön Üveg & <Ág> Kft.";
  std::string description;
  while (rt::utf8Length(description) < 200) description += "Szőlő & <körte> ÁÉÍÓÖŐÚÜŰ ";
  description = std::string(rt::utf8Left(description, 199)) + "x";  // no blank at its end
  ASSERT_TRUE(DBSELECT(rt::publics::get("tphely"), Value(false), Value(1)));
  table::WorkArea* site = table::workAreas().currentArea();
  site->goTo(1);
  ASSERT_TRUE(site->rlock());
  site->fieldPut("TPCEGNEV", Value(name));
  site->fieldPut("TPCIM", Value("1111 Budapest, Kő utca 3/A&B"));
  site->commit();
  site->unlockAll();
  std::ofstream(data_ / "EV_IGSZ.TXT", std::ios::binary)
      << rt::fromUtf8Subst(number + "\r\n" + trader + "\r\n", rt::CodePage::Cp852);
  table::workAreas().closeAll();
  tax::exports::IssuerData issuer;
  tax::exports::AddressParts address;
  ASSERT_TRUE(tax::exports::auditIssuer(issuer, address));

  CollectedInvoice inv;
  inv.number = "2019000001";
  inv.supply = inv.date = inv.due = Date::fromYmd(2019, 3, 4);
  inv.buyer.values = {"Vevő Kft.", "12345678-2-42", "6720 Szeged, Fő utca 12", "HU"};
  inv.customer = Value(1);
  inv.country = "HU";
  inv.kind = "1";
  inv.net = 100;
  inv.vat = 27;
  inv.gross = 127;
  inv.shares = {{100, "27", 27}};
  inv.lines = Value::array({Value::array({Value(description), Value("1"), Value("DB"), Value(100.0, 2), Value(100.0, 2),
                                          Value(27.0, 2), Value(""), Value(""), Value("27"), Value()})});
  AuditRange range{Date::fromYmd(2019, 3, 1), Date::fromYmd(2019, 3, 31), "", ""};
  const std::string xml = tax::exports::auditXmlText(range, issuer, address, {inv}, nullptr);

  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "audit.xml", nullptr, XML_PARSE_NONET);
  ASSERT_NE(doc, nullptr) << xml;
  std::map<std::string, std::string> read;  // the first text of each element name
  const std::function<void(xmlNodePtr, const std::string&)> walk = [&](xmlNodePtr n, const std::string& path) {
    for (xmlNodePtr c = n->children; c; c = c->next) {
      if (c->type != XML_ELEMENT_NODE) continue;
      const std::string p = path + "/" + reinterpret_cast<const char*>(c->name);
      if (!c->children || c->children->type == XML_TEXT_NODE) {
        xmlChar* t = xmlNodeGetContent(c);
        read.emplace(p, t ? reinterpret_cast<const char*>(t) : "");
        xmlFree(t);
      }
      walk(c, p);
    }
  };
  walk(xmlDocGetRootElement(doc), "");
  xmlFreeDoc(doc);
  const std::string issuerPath = "/szamla/szamlakibocsato";
  EXPECT_EQ(read[issuerPath + "/nev"], name);
  EXPECT_EQ(read[issuerPath + "/cim/iranyitoszam"], "1111");
  EXPECT_EQ(read[issuerPath + "/cim/hazszam"], "3/A&B");
  EXPECT_EQ(read[issuerPath + "/egyeni_vallalkozo"], "true");
  EXPECT_EQ(read[issuerPath + "/ev_nyilv_tart_szam"], number);
  EXPECT_EQ(read[issuerPath + "/ev_neve"], trader);
  EXPECT_EQ(read["/szamla/termek_szolgaltatas_tetelek/termeknev"], description);
}

// The retail program's invoices in "TUVA/": the fixed cash buyer, kind "2", the VAT fractions;
// the folder switch gone afterwards; never for the VOZOVE-F firm.
TEST_F(TaxAuditCollect, RetailInvoicesFromTheirOwnFolder) {
  invoice("2019000021", Date::fromYmd(2019, 3, 5));
  line("2019000021", 1, "A27", 1, 1000, "27");
  std::filesystem::create_directory(data_ / "TUVA");
  makeCatalogueTable("SZLAFEJ", (data_ / "TUVA" / "SZLAFEJ.DBF").string());
  makeCatalogueTable("SZLATET", (data_ / "TUVA" / "SZLATET.DBF").string());
  table::workAreas().closeAll();
  SETARCHIV(Value("TUVA/"), Value("_"));
  invoice("2019000031", Date::fromYmd(2019, 3, 7));
  line("2019000031", 1, "A27", 1, 100, "27");
  table::workAreas().closeAll();
  SETARCHIV();
  AuditRange r{Date(), Date(), "2019000001", "2019000099"};
  auto list = collect(r);
  EXPECT_EQ(archiveDir(), "");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].number, "2019000031");
  EXPECT_EQ(list[1].kind, "2");
  EXPECT_EQ(list[1].buyer.values, (std::vector<std::string>{"Készpénzes vásárló", "", "", "H "}));
  EXPECT_EQ(list[1].buyer.addressParts, (std::vector<std::string>{"", "", "Nem regisztrált", "", ""}));
  ASSERT_EQ(list[1].shares.size(), 1u);
  EXPECT_EQ(list[1].shares[0].code, "21.26");
  ASSERT_TRUE(list[1].lines.isArray());
  EXPECT_EQ(list[1].lines.asArray()->size(), 1u);
  // Retail invoices do not widen the period.
  EXPECT_EQ(r.from, Date::fromYmd(2019, 3, 5));
  EXPECT_EQ(r.to, Date::fromYmd(2019, 3, 5));

  rt::registerFunction("FELHNEV", [](rt::Args) { return Value("VOZOVE-F Kft."); }, 0, 1);
  AuditRange r2{Date(), Date(), "2019000001", "2019000099"};
  list = collect(r2);
  EXPECT_EQ(list.size(), 1u);
}

}  // namespace
}  // namespace vab::testing
