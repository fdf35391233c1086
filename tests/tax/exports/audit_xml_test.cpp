// The tax-audit XML file: the document read back by libxml2 against a fixture, its edge cases
// (buyer addresses, tax numbers, zero rates, empty values), the faulty-buyer list and the file
// written where the save dialog says, or in the data directory, or reported when it cannot be.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <thread>

#include "platform/rt/clock.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "tax/exports/audit_export.h"
#include "tax/exports/xml_writer.h"
#include "tax/online/log_fixture.h"

namespace vab::testing {
namespace {

using rt::Date;
using rt::Value;
using tax::exports::AuditError;
using tax::exports::AuditRange;
using tax::exports::CollectedInvoice;

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A line as the line collection gives it.
Value line(const char* name, const char* qty, const char* unit, double net, double price, double vat, const char* code,
           Value vehicle = {}, const char* tariff = "") {
  return Value::array({Value(name), Value(qty), Value(unit), Value(net, 2), Value(price, 2), Value(vat, 2), Value(""),
                       Value(tariff), Value(code), vehicle});
}

CollectedInvoice invoice(const std::string& number, std::vector<std::string> buyer, const std::string& customer) {
  CollectedInvoice inv;
  inv.number = number;
  inv.supply = Date::fromYmd(2019, 3, 4);
  inv.date = Date::fromYmd(2019, 3, 5);
  inv.due = Date::fromYmd(2019, 3, 13);
  inv.buyer.values = std::move(buyer);
  inv.customer = Value(customer);
  inv.country = "HU";
  inv.kind = "1";
  inv.net = 1500;
  inv.vat = 405;
  inv.gross = 1905;
  inv.shares = {{1500, "27", 405}};
  inv.lines = Value::array({line("Alma & körte", "3", "DB", 1500, 500, 405, "27")});
  return inv;
}

const tax::exports::IssuerData kIssuer{"Demo Kft.", "1111 Budapest, Kő utca 3", "11223344243", "1-234-567"};
const tax::exports::AddressParts kAddress{"1111", "Budapest", "Kő", "3", "utca"};

// The names of the element children of a node, in order.
std::vector<std::string> children(xmlNodePtr n) {
  std::vector<std::string> out;
  for (xmlNodePtr c = n->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) out.emplace_back(reinterpret_cast<const char*>(c->name));
  return out;
}
xmlNodePtr child(xmlNodePtr n, const char* name, int nth = 0) {
  for (xmlNodePtr c = n->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(c->name)) == name && nth-- == 0) return c;
  return nullptr;
}
std::string content(xmlNodePtr n) {
  if (!n) return "<none>";
  xmlChar* c = xmlNodeGetContent(n);
  std::string s = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return s;
}
// Every element of the document has a value or children: none is empty.
bool noEmptyElement(xmlNodePtr n) {
  for (; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (!n->children) return false;
    if (!noEmptyElement(n->children)) return false;
  }
  return true;
}

class TaxAuditXml : public TaxLogTest {
 protected:
  void SetUp() override {
    TaxLogTest::SetUp();
    openDataDir();
    rt::clock::setFixedLocal(2019, 3, 20, 10, 0, 0);
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    TaxLogTest::TearDown();
  }
  struct Doc {
    xmlDocPtr doc = nullptr;
    ~Doc() { if (doc) xmlFreeDoc(doc); }
    xmlNodePtr root() const { return xmlDocGetRootElement(doc); }
  };
  static void parse(Doc& d, const std::string& xml) {
    d.doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "audit.xml", nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    ASSERT_NE(d.doc, nullptr) << xml;
  }
};

// The whole document of one invoice, line by line, as the tax authority's reader expects it.
TEST_F(TaxAuditXml, OneInvoiceReadsBackAsTheFixture) {
  AuditRange range{Date::fromYmd(2019, 3, 1), Date::fromYmd(2019, 3, 31), std::string(10, ' '), std::string(10, ' ')};
  std::vector<AuditError> errors;
  const std::string xml = tax::exports::auditXmlText(
      range, kIssuer, kAddress, {invoice("2019000001", {"Vevő Kft.", "12345678242", "1234 Szeged, Fő utca 12.", "HU"}, "1")},
      &errors);
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<szamlak xmlns=\"http://schemas.nav.gov.hu/2013/szamla\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n"
      "  <export_datuma>2019-03-20</export_datuma>\r\n"
      "  <export_szla_db>1</export_szla_db>\r\n"
      "  <kezdo_ido>2019-03-01</kezdo_ido>\r\n"
      "  <zaro_ido>2019-03-31</zaro_ido>\r\n"
      "  <kezdo_szla_szam>2019000001</kezdo_szla_szam>\r\n"
      "  <zaro_szla_szam>2019000001</zaro_szla_szam>\r\n"
      " <szamla>\r\n"
      "  <fejlec>\r\n"
      "    <szlasorszam>2019000001</szlasorszam>\r\n"
      "    <szlatipus>1</szlatipus>\r\n"
      "    <szladatum>2019-03-05</szladatum>\r\n"
      "    <teljdatum>2019-03-04</teljdatum>\r\n"
      "  </fejlec>\r\n"
      "  <szamlakibocsato>\r\n"
      "    <adoszam>11223344243</adoszam>\r\n"
      "    <nev>Demo Kft.</nev>\r\n"
      "   <cim>\r\n"
      "     <iranyitoszam>1111</iranyitoszam>\r\n"
      "     <telepules>Budapest</telepules>\r\n"
      "     <kozterulet_neve>Kő</kozterulet_neve>\r\n"
      "     <kozterulet_jellege>utca</kozterulet_jellege>\r\n"
      "     <hazszam>3</hazszam>\r\n"
      "   </cim>\r\n"
      "  </szamlakibocsato>\r\n"
      "  <vevo>\r\n"
      "    <adoszam>12345678242</adoszam>\r\n"
      "    <nev>Vevő Kft.</nev>\r\n"
      "   <cim>\r\n"
      "     <iranyitoszam>1234</iranyitoszam>\r\n"
      "     <telepules>Szeged</telepules>\r\n"
      "     <kozterulet_neve>Fő</kozterulet_neve>\r\n"
      "     <kozterulet_jellege>utca</kozterulet_jellege>\r\n"
      "     <hazszam>12.</hazszam>\r\n"
      "   </cim>\r\n"
      "  </vevo>\r\n"
      "  <termek_szolgaltatas_tetelek>\r\n"
      "    <termeknev>Alma &amp; körte</termeknev>\r\n"
      "    <menny>3</menny>\r\n"
      "    <mertekegys>DB</mertekegys>\r\n"
      "    <nettoar>1500</nettoar>\r\n"
      "    <nettoegysar>500</nettoegysar>\r\n"
      "    <adokulcs>27</adokulcs>\r\n"
      "    <adoertek>405</adoertek>\r\n"
      "    <bruttoar>1905</bruttoar>\r\n"
      "  </termek_szolgaltatas_tetelek>\r\n"
      "  <nem_kotelezo>\r\n"
      "    <fiz_hatarido>2019-03-13</fiz_hatarido>\r\n"
      "  </nem_kotelezo>\r\n"
      "  <osszesites>\r\n"
      "   <afarovat>\r\n"
      "     <nettoar>1500</nettoar>\r\n"
      "     <adokulcs>27</adokulcs>\r\n"
      "     <adoertek>405</adoertek>\r\n"
      "     <bruttoar>1905</bruttoar>\r\n"
      "   </afarovat>\r\n"
      "   <vegosszeg>\r\n"
      "     <nettoarossz>1500</nettoarossz>\r\n"
      "     <afaertekossz>405</afaertekossz>\r\n"
      "     <bruttoarossz>1905</bruttoarossz>\r\n"
      "   </vegosszeg>\r\n"
      "  </osszesites>\r\n"
      " </szamla>\r\n"
      "</szamlak>";
  EXPECT_EQ(xml, expected);
  EXPECT_TRUE(errors.empty());
  // One "&" in the data, escaped exactly once.
  size_t amps = 0;
  for (size_t p = xml.find('&'); p != std::string::npos; p = xml.find('&', p + 1)) ++amps;
  EXPECT_EQ(amps, 1u);
  Doc d;
  parse(d, xml);
  ASSERT_NE(d.root(), nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(d.root()->name), "szamlak");
  ASSERT_NE(d.root()->ns, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(d.root()->ns->href), "http://schemas.nav.gov.hu/2013/szamla");
  EXPECT_TRUE(noEmptyElement(d.root()));
  EXPECT_EQ(content(child(child(child(d.root(), "szamla"), "termek_szolgaltatas_tetelek"), "termeknev")), "Alma & körte");
}

// The buyer block and the faulty-buyer check over the address and tax-number cases.
TEST_F(TaxAuditXml, BuyerAddressAndTaxNumberCases) {
  struct Case {
    const char* what;
    std::vector<std::string> buyer;
    std::vector<std::string> parts;  // given address parts, else the text of buyer position 3 is split
    const char* country;
    std::vector<std::pair<const char*, const char*>> want;  // element of vevo/cim -> value ("<none>": absent)
    const char* error;                                      // "" none
  };
  const std::vector<Case> cases{
      {"domestic buyer with a community number keeps its tax number",
       {"Hazai Kft.", "12345678242", "", "HU", "HU12345678"}, {"1234", "Szeged", "Fő", "1", "utca"}, "HU",
       {{"adoszam", "12345678242"}, {"kozadoszam", "<none>"}}, ""},
      {"foreign buyer: community number only, 0000 for no postcode",
       {"Wiener GmbH", "ATU1234567", "", "AT", "ATU12345678"}, {"", "Wien", "Ring", "1", "Straße"}, "AT",
       {{"kozadoszam", "ATU12345678"}, {"adoszam", "<none>"}, {"iranyitoszam", "0000"}}, ""},
      {"short tax number: written as collected, reported",
       {"Rövid Bt.", "1234567 ", "", "HU"}, {"1234", "Szeged", "Fő", "1", "utca"}, "HU",
       {{"adoszam", "1234567"}}, "Adószám hiba"},
      {"building split off at the point", {"Épület Kft.", "", "", "HU"}, {"1234", "Szeged", "Fő", "12. B ép.", "utca"}, "HU",
       {{"hazszam", "12."}, {"epulet", "B ép."}}, ""},
      {"a staircase is no building", {"Lépcső Kft.", "", "", "HU"}, {"1234", "Szeged", "Fő", "5 A lép.", "utca"}, "HU",
       {{"hazszam", "5 A lép."}, {"epulet", "<none>"}}, ""},
      {"land-registry number as street name", {"Tanya Bt.", "", "", "HU"}, {"6000", "Kecskemét", "", "", "hrsz. 0123/4"}, "HU",
       {{"kozterulet_neve", "hrsz. 0123/4"}, {"kozterulet_jellege", "<none>"}}, ""},
      {"domestic buyer without postcode", {"Nincs Bt.", "", "", "HU"}, {"", "Szeged", "Fő", "1", "utca"}, "HU",
       {{"iranyitoszam", "<none>"}}, "Irányítószám hiányzik"},
      {"postcode too short", {"Rövid Bt.", "", "", "HU"}, {"123", "Szeged", "Fő", "1", "utca"}, "HU", {}, "Irányítószám min 4 karakter"},
      {"postcode too long", {"Hosszú Bt.", "", "", "HU"}, {"12345678901", "Szeged", "Fő", "1", "utca"}, "HU", {},
       "Irányítószám max 10 karakter"},
      {"no street", {"Utcátlan Bt.", "", "", "HU"}, {"1234", "Szeged", "", "", ""}, "HU", {{"kozterulet_neve", "<none>"}},
       "Cím adat hiányzik"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CollectedInvoice inv = invoice("2019000007", c.buyer, "42");
    inv.buyer.addressParts = c.parts;
    inv.country = c.country;
    AuditRange range{Date::fromYmd(2019, 3, 1), Date::fromYmd(2019, 3, 31), "", ""};
    std::vector<AuditError> errors;
    const std::string xml = tax::exports::auditXmlText(range, kIssuer, kAddress, {inv}, &errors);
    Doc d;
    parse(d, xml);
    ASSERT_NE(d.root(), nullptr);
    EXPECT_TRUE(noEmptyElement(d.root()));
    xmlNodePtr vevo = child(child(d.root(), "szamla"), "vevo");
    ASSERT_NE(vevo, nullptr);
    for (const auto& [name, value] : c.want) {
      xmlNodePtr n = child(vevo, name);
      if (!n) n = child(child(vevo, "cim"), name);
      EXPECT_EQ(content(n), value) << name;
    }
    if (*c.error) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].customer, "42");
      EXPECT_EQ(errors[0].name, c.buyer[0]);
      EXPECT_EQ(errors[0].text, std::string("2019000007 ") + c.error);
    } else {
      EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0].text);
    }
  }
}

// The invoice's own blocks: amounts with and without decimals, the zero rate and reverse-charge
// clauses, the corrected invoice, the currency, the vehicle block, and empty dates written as no
// element at all.
TEST_F(TaxAuditXml, InvoiceBlocksAndEmptyValues) {
  CollectedInvoice inv = invoice("2019000009", {"Vevő Kft.", "12345678242", "1234 Szeged, Fő utca 12.", "HU"}, "1");
  inv.kind = "3";
  inv.corrected = "2019000001";
  inv.reverse = "true";
  inv.currency = "EUR";
  inv.due = Date();
  inv.net = 1500.5;
  inv.vat = 0;
  inv.gross = 1500.5;
  inv.shares = {{1500.5, " 0", 0}};
  inv.lines = Value::array({line("Export", "1", "DB", 1500.5, 1500.5, 0, "0"),
                            line("Autó", "1", "DB", 0, 0, 0, "27", Value::array({Value(1598.0, 0), Value(85.0, 0), Value(Date())}))});
  AuditRange range{Date::fromYmd(2019, 3, 1), Date::fromYmd(2019, 3, 31), "", ""};
  const std::string xml = tax::exports::auditXmlText(range, kIssuer, kAddress, {inv}, nullptr);
  Doc d;
  parse(d, xml);
  ASSERT_NE(d.root(), nullptr);
  EXPECT_TRUE(noEmptyElement(d.root()));
  xmlNodePtr szamla = child(d.root(), "szamla");
  EXPECT_EQ(children(szamla), (std::vector<std::string>{"fejlec", "szamlakibocsato", "vevo", "termek_szolgaltatas_tetelek",
                                                        "termek_szolgaltatas_tetelek", "modosito_szla", "zaradekok",
                                                        "nem_kotelezo", "osszesites"}));
  EXPECT_EQ(content(child(child(szamla, "termek_szolgaltatas_tetelek"), "nettoar")), "1500.50");
  EXPECT_EQ(content(child(child(szamla, "termek_szolgaltatas_tetelek"), "adoertek")), "0");
  EXPECT_EQ(content(child(child(szamla, "modosito_szla"), "eredeti_sorszam")), "2019000001");
  EXPECT_EQ(children(child(szamla, "zaradekok")), (std::vector<std::string>{"ford_ado", "adoment_hiv"}));
  EXPECT_EQ(content(child(child(szamla, "zaradekok"), "adoment_hiv")), "true");
  EXPECT_EQ(children(child(szamla, "nem_kotelezo")), (std::vector<std::string>{"penznem"}));
  xmlNodePtr vehicle = child(child(child(szamla, "termek_szolgaltatas_tetelek", 1), "kozl_eszk_inf"), "foldikozl");
  ASSERT_NE(vehicle, nullptr);
  EXPECT_EQ(children(vehicle), (std::vector<std::string>{"hengerur", "teljesitmeny"}));
  EXPECT_EQ(content(child(vehicle, "hengerur")), "1598");
  xmlNodePtr share = child(child(szamla, "osszesites"), "afarovat");
  EXPECT_EQ(content(child(share, "adokulcs")), "0");
  EXPECT_EQ(content(child(share, "bruttoar")), "1500.50");
  EXPECT_EQ(content(child(child(child(szamla, "osszesites"), "vegosszeg"), "bruttoarossz")), "1500.50");
  EXPECT_EQ(xml.substr(xml.size() - 12), "\r\n</szamlak>");
}

// The limits as the root writes them: dates only, numbers only (with the dates the run put in),
// no start date; the issuer's sole-trader elements.
TEST_F(TaxAuditXml, LimitsAndSoleTrader) {
  const std::vector<CollectedInvoice> two{invoice("2019000003", {"A", "", "", "HU"}, "1"), invoice("2019000008", {"B", "", "", "HU"}, "2")};
  struct Case {
    AuditRange range;
    std::vector<std::string> want;  // kezdo_ido, zaro_ido, kezdo_szla_szam, zaro_szla_szam
  };
  const std::vector<Case> cases{
      {{Date::fromYmd(2019, 3, 1), Date::fromYmd(2019, 3, 31), std::string(10, ' '), std::string(10, ' ')},
       {"2019-03-01", "2019-03-31", "2019000003", "2019000008"}},
      {{Date::fromYmd(2019, 3, 5), Date::fromYmd(2019, 3, 9), "2019000002", "2019000009"},
       {"2019-03-05", "2019-03-09", "2019000002", "2019000009"}},
      {{Date(), Date(), "2019000002", "2019000009"}, {"<none>", "<none>", "2019000002", "2019000009"}},
  };
  for (const Case& c : cases) {
    AuditRange range = c.range;
    Doc d;
    parse(d, tax::exports::auditXmlText(range, kIssuer, kAddress, two, nullptr));
    ASSERT_NE(d.root(), nullptr);
    EXPECT_EQ((std::vector<std::string>{content(child(d.root(), "kezdo_ido")), content(child(d.root(), "zaro_ido")),
                                        content(child(d.root(), "kezdo_szla_szam")), content(child(d.root(), "zaro_szla_szam"))}),
              c.want);
    EXPECT_EQ(content(child(d.root(), "export_szla_db")), "2");
  }
  tax::exports::IssuerData sole = kIssuer;
  sole.push_back("EV-123456");
  AuditRange range{Date::fromYmd(2019, 3, 1), Date::fromYmd(2019, 3, 31), "", ""};
  Doc d;
  parse(d, tax::exports::auditXmlText(range, sole, kAddress, two, nullptr));
  xmlNodePtr issuer = child(child(d.root(), "szamla"), "szamlakibocsato");
  EXPECT_EQ(children(issuer), (std::vector<std::string>{"adoszam", "nev", "cim", "egyeni_vallalkozo", "ev_nyilv_tart_szam", "ev_neve"}));
  EXPECT_EQ(content(child(issuer, "ev_neve")), "Demo Kft.");
  sole.push_back("Kovács János");
  Doc d2;
  parse(d2, tax::exports::auditXmlText(range, sole, kAddress, two, nullptr));
  EXPECT_EQ(content(child(child(child(d2.root(), "szamla"), "szamlakibocsato"), "ev_neve")), "Kovács János");
}

// Two invoices of one faulty partner are one entry, for the first invoice.
TEST_F(TaxAuditXml, OneEntryPerFaultyPartner) {
  std::vector<CollectedInvoice> list{invoice("2019000004", {"Hibás Bt.", "", "Szeged", "HU"}, "7"),
                                     invoice("2019000005", {"Hibás Bt.", "", "Szeged", "HU"}, "7"),
                                     invoice("2019000006", {"Más Bt.", "", "Szeged", "HU"}, "8")};
  for (auto& i : list) i.buyer.addressParts = {"", "Szeged", "", "", ""};
  AuditRange range{Date::fromYmd(2019, 3, 1), Date::fromYmd(2019, 3, 31), "", ""};
  std::vector<AuditError> errors;
  tax::exports::auditXmlText(range, kIssuer, kAddress, list, &errors);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].text, "2019000004 Irányítószám hiányzik");
  EXPECT_EQ(errors[1].customer, "8");
}

// The writer's level belongs to the task: two tasks building at once get what each gets alone.
TEST_F(TaxAuditXml, TwoTasksAtOnceWriteWhatEachWritesAlone) {
  std::vector<CollectedInvoice> list;
  for (int i = 1; i <= 40; ++i) list.push_back(invoice("20190001" + std::to_string(10 + i), {"Vevő Kft.", "12345678242", "1234 Szeged, Fő utca 12.", "HU"}, "1"));
  AuditRange r0{Date::fromYmd(2019, 3, 1), Date::fromYmd(2019, 3, 31), "", ""};
  const std::string alone = tax::exports::auditXmlText(r0, kIssuer, kAddress, list, nullptr);
  std::string out[2];
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&, t] {
      rt::Task task("audit xml " + std::to_string(t));
      rt::TaskScope scope(task);
      rt::clock::setFixedLocal(2019, 3, 20, 10, 0, 0);
      AuditRange r{Date::fromYmd(2019, 3, 1), Date::fromYmd(2019, 3, 31), "", ""};
      for (int k = 0; k < 20; ++k) out[t] = tax::exports::auditXmlText(r, kIssuer, kAddress, list, nullptr);
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(out[0], alone);
  EXPECT_EQ(out[1], alone);
}

// The file: where the save dialog says, else in the data directory; the faulty partners in
// "Xmlhiba.txt" with the offer to view them; a file that cannot be written is reported.
TEST_F(TaxAuditXml, FileGoesWhereChosenOrToTheDataDirectory) {
  std::string chosenDir;
  int dialogs = 0;
  rt::registerFunction("MentDirSet", [&](rt::Args a) {
    ++dialogs;
    if (chosenDir.empty()) return Value("");
    a.ref(2) = Value(chosenDir + "/");
    return Value(chosenDir + "/" + a[1].stringOr(""));
  }, 0, 2);
  std::vector<std::string> viewed;
  rt::registerFunction("MEDIT", [&](rt::Args a) {
    viewed.push_back(a[1].stringOr(""));
    return Value();
  });
  std::string answer = "I";
  rt::registerFunction("RMESSAGEBOX", [&](rt::Args a) {
    messages.push_back(a[3].stringOr(""));
    return Value(answer);
  });
  CollectedInvoice bad = invoice("2019000004", {"Hibás Bt.", "", "Szeged", "HU"}, "7");
  bad.buyer.addressParts = {"", "Szeged", "", "", ""};
  const CollectedInvoice good = invoice("2019000005", {"Jó Kft.", "12345678242", "1234 Szeged, Fő utca 12.", "HU"}, "8");

  // No place chosen: the data directory; the faulty partner listed and shown.
  AuditRange range{Date::fromYmd(2019, 3, 1), Date::fromYmd(2019, 3, 31), "", ""};
  std::string path = tax::exports::SZLAJELXML(range, kIssuer, kAddress, {bad, good});
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(std::filesystem::path(path), data_ / "NAVSzlaJel20190320.xml");
  const std::string written = readAll(data_ / "NAVSzlaJel20190320.xml");
  EXPECT_EQ(written.rfind("<?xml", 0), 0u);
  EXPECT_EQ(written.substr(written.size() - 10), "</szamlak>");
  EXPECT_EQ(readAll(data_ / "Xmlhiba.txt"), "7 Hibás Bt.2019000004 Irányítószám hiányzik\r\n");
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "Partner cím hiba van, Ld. Xmlhiba.txt.|Megtekinti ?");
  ASSERT_EQ(viewed.size(), 1u);
  EXPECT_EQ(viewed[0], readAll(data_ / "Xmlhiba.txt"));

  // A chosen folder; without faulty partners an older list stays as it was; no temporary left.
  const std::filesystem::path out = data_ / "kiadas";
  std::filesystem::create_directory(out);
  chosenDir = out.string();
  std::ofstream(data_ / "Xmlhiba.txt") << "régi";
  messages.clear();
  path = tax::exports::SZLAJELXML(range, kIssuer, kAddress, {good});
  EXPECT_EQ(std::filesystem::path(path), out / "NAVSzlaJel20190320.xml");
  EXPECT_EQ(readAll(out / "NAVSzlaJel20190320.xml").substr(0, 5), "<?xml");
  EXPECT_EQ(readAll(data_ / "Xmlhiba.txt"), "régi");
  EXPECT_TRUE(messages.empty());
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(out)) ++files;
  EXPECT_EQ(files, 1u);

  // A folder that is not there: reported, nothing claimed written.
  chosenDir = (data_ / "nincs" / "ilyen").string();
  path = tax::exports::SZLAJELXML(range, kIssuer, kAddress, {good});
  EXPECT_EQ(path, "");
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().rfind("Az állomány nem írható: ", 0), 0u) << messages.back();
}

}  // namespace
}  // namespace vab::testing
