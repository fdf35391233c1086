// The invoice data document over a small invoice file: each kind of invoice the report meets,
// valid against the service's data schema, kept in the send folder exactly as encoded, its VAT
// rows adding up to its totals to the fillér; the modifications of invoices whose own report
// stands or was never made; the refusals (number not found, the schema says no).
#include "tax/online/invoice_document.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "master/master_fixture.h"
#include "platform/net/codec.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "tax/exports/line_collection.h"
#include "tax/online/invoice_data_helpers.h"
#include "tax/online/log_fixture.h"
#include "tax/online/request_sign.h"
#include "tax/online/xml_schema.h"
#include "tools/helpers/cash_customer_list.h"
#include "finance/vat/partner_tax_fields.h"

namespace vab::testing {
namespace {

using rt::Value;
using Fields = std::vector<std::pair<const char*, Value>>;

// Every element's text content by local name, in document order, read by libxml2 (entities and
// character references resolved as any reader of the document sees them).
std::map<std::string, std::vector<std::string>> elementTexts(const std::string& xml) {
  std::map<std::string, std::vector<std::string>> out;
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "doc.xml", nullptr, XML_PARSE_NONET);
  if (!doc) return out;
  auto walk = [&](auto& self, xmlNodePtr n) -> void {
    for (; n; n = n->next) {
      if (n->type != XML_ELEMENT_NODE) continue;
      const bool leaf = !n->children || (n->children->type == XML_TEXT_NODE && !n->children->next);
      if (leaf) {
        xmlChar* c = xmlNodeGetContent(n);
        out[reinterpret_cast<const char*>(n->name)].push_back(c ? reinterpret_cast<const char*>(c) : "");
        xmlFree(c);
      } else {
        out[reinterpret_cast<const char*>(n->name)].push_back("*");
      }
      self(self, n->children);
    }
  };
  walk(walk, xmlDocGetRootElement(doc));
  xmlFreeDoc(doc);
  return out;
}

int64_t cents(const std::string& s) { return rt::money::units(rt::parseNumber(s), 2); }

class TaxInvoiceDocument : public TaxLogTest {
 protected:
  void SetUp() override {
    TaxLogTest::SetUp();
    makeLog();
    // The invoice header with a payment mode field wide enough for "KPB".
    for (const auto& e : std::filesystem::directory_iterator(data_)) {
      const std::string n = rt::upper(e.path().filename().string());
      if (n.rfind("SZLAF", 0) == 0) std::filesystem::remove(e.path());
    }
    for (const auto& t : db::Catalogue::builtin().tables()) {
      if (t.file != "SZLAFEJ") continue;
      std::vector<table::FieldDef> fields;
      for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.name == "FIZETMOD" ? 3 : f.width, f.decimals});
      table::createTable((data_ / "SZLAFEJ.DBF").string(), fields);
    }
    if (splitAddress_) {
      // The partner table of an installation that keeps the postcode, town and street apart.
      for (const auto& e : std::filesystem::directory_iterator(data_)) {
        const std::string n = rt::upper(e.path().filename().string());
        if (n.rfind("PART", 0) == 0) std::filesystem::remove(e.path());
      }
      makeCatalogueTable("PARTNER", (data_ / "PARTNER.DBF").string(),
                         {{"PIRSZAM", 'C', 10, 0}, {"PHELYSEG", 'C', 40, 0}, {"PUTCA", 'C', 60, 0}});
    }
    std::ofstream(data_ / "KPVEVO.TXT") << "9\r\n";
    std::ofstream(data_ / "KOZVSZLG.TXT") << "KOZV\r\nNINCSILYEN\r\n";
    openDataDir();
    resetCaches();
    rt::clock::setFixedLocal(2025, 3, 20, 10, 0, 0);
    seedTable("fado", std::vector<Fields>{{{"FAKOD", Value(" 0")}, {"FASZAZ", Value(0.0, 2)}},
                                          {{"FAKOD", Value(" 5")}, {"FASZAZ", Value(5.0, 2)}},
                                          {{"FAKOD", Value("18")}, {"FASZAZ", Value(18.0, 2)}},
                                          {{"FAKOD", Value("27")}, {"FASZAZ", Value(27.0, 2)}},
                                          {{"FAKOD", Value("AK")}, {"FASZAZ", Value(0.0, 2)}},
                                          {{"FAKOD", Value("FA")}, {"FASZAZ", Value(0.0, 2)}}});
    seedTable("partner",
              std::vector<Fields>{
                  {{"PSZAM", Value(1)}, {"PNEV", Value("Vevő Kft.")}, {"PORSZ", Value("H")},
                   {"PADO", Value("12345678-2-42")}, {"PCIM", Value("Budapest|H-1234|Fő utca 12")}},
                  {{"PSZAM", Value(3)}, {"PNEV", Value(kLongName)}, {"PORSZ", Value("H")}, {"PADO", Value("87654321-1-13")},
                   {"PCIM", Value(std::string("Győrújbarát|H-9081|") + kLongStreet)}},
                  {{"PSZAM", Value(4)}, {"PNEV", Value("Tanya Bt.")}, {"PORSZ", Value("H")}, {"PCIM", Value("Falu||Fő u. 1")}},
                  {{"PSZAM", Value(9)}, {"PNEV", Value("Készpénzes vevő")}, {"PORSZ", Value("H")}}});
    seedTable("agtor", std::vector<Fields>{{{"ASZAM", Value("A27")}, {"ANEV", Value("Alma")}, {"AMEE", Value("DB")}, {"AAFA", Value("27")},
                                            {"AVAMTARIFA", Value("0808 10")}},
                                           {{"ASZAM", Value("B18")}, {"ANEV", Value("Kenyér")}, {"AMEE", Value("KG")}, {"AAFA", Value("18")}},
                                           {{"ASZAM", Value("C05")}, {"ANEV", Value("Könyv")}, {"AMEE", Value("M3")}, {"AAFA", Value(" 5")}},
                                           {{"ASZAM", Value("D00")}, {"ANEV", Value("Export")}, {"AMEE", Value("XYZ")}, {"AAFA", Value(" 0")}},
                                           {{"ASZAM", Value("E_AK")}, {"ANEV", Value("Kívül")}, {"AMEE", Value("DB")}, {"AAFA", Value("AK")}},
                                           {{"ASZAM", Value("FA1")}, {"ANEV", Value("Fémhulladék")}, {"AMEE", Value("KG")}, {"AAFA", Value("FA")},
                                            {"AVAMTARIFA", Value("7204 10 00")}},
                                           {{"ASZAM", Value("KOZV")}, {"ANEV", Value("Közvetített")}, {"AMEE", Value("DB")}, {"AAFA", Value("27")}}});
    // The site: the supplier's name, address and tax number.
    ASSERT_TRUE(DBSELECT(rt::publics::get("tphely"), Value(false), Value(1)));
    table::WorkArea* site = table::workAreas().currentArea();
    if (site->lastRec() == 0) {
      ASSERT_TRUE(site->append());
    } else {
      site->goTo(1);
      ASSERT_TRUE(site->rlock());
    }
    site->fieldPut("TPSZAM", Value(1));
    site->fieldPut("TPCEGNEV", Value("Demo Kft."));
    site->fieldPut("TPCIM", Value("1111 Budapest, Kő utca 3"));
    site->fieldPut("TPADOSZAM", Value(11223344243.0, 0));
    site->commit();
    site->unlockAll();
    table::workAreas().closeAll();
  }
  void TearDown() override {
    resetCaches();
    rt::clock::setFixed(std::nullopt);
    TaxLogTest::TearDown();
  }
  static void resetCaches() {
    tax::online::detail::resetIntermediatedServices();
    tax::online::detail::resetCashAccounting();
    tax::online::detail::resetExciseLicence();
    tax::exports::detail::resetLineCollection();
    finance::vat::detail::resetPartnerTaxFields();
    tools::testing::resetCashCustomerList();
  }

  void invoice(const std::string& number, Fields more = {}) {
    Fields f{{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 10))},
             {"SZAMLDAT", Value(rt::Date::fromYmd(2025, 3, 10))}, {"FIZHAT", Value(rt::Date::fromYmd(2025, 3, 18))},
             {"VEVOKOD", Value(1)}, {"FIZETOKOD", Value(1)}, {"FIZETMOD", Value("AT")}, {"VRENDSZAM", Value("Számla")}};
    for (auto& m : more) {
      bool replaced = false;
      for (auto& e : f)
        if (std::string(e.first) == m.first) e.second = m.second, replaced = true;
      if (!replaced) f.push_back(m);
    }
    appendRecord("szlafej", f);
  }
  void line(const std::string& number, int item, const char* article, double qty, double price, const char* vat,
            const std::string& note = "", double discount = 0) {
    Fields f{{"SZAMLSZM", Value(number)}, {"TETSZ", Value(item)}, {"CIKKSZAM", Value(article)}, {"ELMENNY", Value(qty, 2)},
             {"ELEGYSAR", Value(price, 2)}, {"SZTAFA", Value(vat)}, {"ARENGEDM", Value(discount, 1)}};
    if (!note.empty()) f.push_back({"TMEGJ", Value(note)});
    appendRecord("szlatet", f);
  }
  void logged(const char* number, const char* result) {
    ASSERT_TRUE(tax::writeLogRow({{1, Value(number)}, {2, Value(1)}, {3, Value(rt::clock::today())},
                                  {4, Value(rt::clock::timeString())}, {5, Value(result)}, {6, Value(3)}}));
  }
  std::string sendFile(const std::string& number) {
    std::ifstream in(data_ / "xmlkuld" / (number + ".xml"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  bool splitAddress_ = false;
  static constexpr const char* kLongName = "Árvíztűrő <Tükör> & \"Fúró\" 'Gép' Kereskedelmi Kft.";
  static constexpr const char* kLongStreet = "Kossuth <Lajos> & 'ő' \"ű\" utca 12.";
};

TEST_F(TaxInvoiceDocument, EachKindOfInvoiceGivesAValidDocumentAddingUpToTheFiller) {
  const std::string d = rt::dtoc(rt::Date::fromYmd(2025, 3, 1)), d2 = rt::dtoc(rt::Date::fromYmd(2025, 3, 5));
  invoice("2025000001");
  line("2025000001", 1, "A27", 1, 1000, "27");
  invoice("2025000002");
  line("2025000002", 1, "FA1", 2, 500, "FA");
  invoice("2025000003", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}, {"DEVOSSZEG", Value(127.0, 2)}});
  line("2025000003", 1, "A27", 1, 100, "27");
  invoice("2025000004", {{"VRENDSZAM", Value("Jóváírás")}});
  line("2025000004", 1, "A27", 1, 1000, "27");
  // A reported invoice of three lines and its storno; a storno of one never logged; a storno
  // of one logged but not accepted.
  invoice("2025000005");
  for (int i = 1; i <= 3; ++i) line("2025000005", i, "A27", 1, 100, "27");
  logged("2025000005", "Lezárt");
  logged("2025000005", "DONE");
  invoice("2025000006", {{"SZMEGJ", Value("S:2025000005 sztornója")}});
  line("2025000006", 1, "A27", 1, 100, "27");
  line("2025000006", 2, "A27", 1, 100, "27");
  invoice("2025000007", {{"SZMEGJ", Value("S:2025000001")}});
  line("2025000007", 1, "A27", 1, 1000, "27");
  invoice("2025000077");
  line("2025000077", 1, "A27", 1, 50, "27");
  logged("2025000077", "Lezárt");
  invoice("2025000008", {{"SZMEGJ", Value("S:2025000077")}});
  line("2025000008", 1, "A27", 1, 50, "27");
  invoice("2025000009", {{"SZMEGJ", Value("H:2025000001")}});
  line("2025000009", 1, "A27", 1, 0.6, "27");
  invoice("2025000010", {{"FIZETMOD", Value("KP")}});
  line("2025000010", 1, "A27", 1, 971, "27");
  invoice("2025000011", {{"FIZETMOD", Value("KPB")}});
  line("2025000011", 1, "A27", 1, 100, "27");
  invoice("2025000012");
  const char* codes[][2] = {{"A27", "27"}, {"B18", "18"}, {"C05", " 5"}, {"D00", " 0"}, {"E_AK", "AK"}};
  for (int i = 0; i < 5; ++i) line("2025000012", i + 1, codes[i][0], 1, 100.10, codes[i][1]);
  invoice("2025000013", {{"SZFENG", Value(10.0, 1)}});
  line("2025000013", 1, "A27", 1, 1000, "27", "", 12.5);
  invoice("2025000014");
  line("2025000014", 1, "KOZV", 1, 200, "27");
  invoice("2025000015");
  line("2025000015", 1, "A27", 1, 100, "27", "123 szállítólevél (" + d + ")");
  line("2025000015", 2, "A27", 2, 100, "27", "124 szállítólevél (" + d2 + ")");
  invoice("2025000016", {{"VEVOKOD", Value(9)}, {"SZMEGJ", Value("Nagy Éva 2000 Szentendre, Fő tér 2")}});
  line("2025000016", 1, "A27", 1, 100, "27");
  invoice("2025000017", {{"VEVOKOD", Value(9)}, {"SZKPVEVO", Value("Kiss Béla 3300 Eger, Dobó u. 1")}});
  line("2025000017", 1, "A27", 1, 100, "27");
  invoice("2025000018", {{"VEVOKOD", Value(3)}});
  line("2025000018", 1, "A27", 1, 100, "27");
  invoice("2025000019", {{"VEVOKOD", Value(4)}});
  line("2025000019", 1, "A27", 1, 100, "27");
  table::workAreas().closeAll();

  using Want = std::map<std::string, std::vector<std::string>>;
  struct Case {
    const char* what;
    const char* number;
    int kind;
    Want want;                        // every value of these elements, in document order
    std::vector<const char*> absent;  // elements never written
  };
  const Case cases[] = {
      {"domestic 27 %", "2025000001", 0,
       {{"taxpayerId", {"11223344", "12345678"}}, {"invoiceCategory", {"NORMAL"}}, {"currencyCode", {"HUF"}},
        {"exchangeRate", {"1"}}, {"paymentMethod", {"TRANSFER"}}, {"vatPercentage", {"0.27", "0.27"}},
        {"vatRateNetAmount", {"1000"}}, {"vatRateVatAmount", {"270"}}, {"vatRateVatAmountHUF", {"270"}},
        {"vatRateGrossAmount", {"1270"}}, {"invoiceNetAmount", {"1000"}}, {"invoiceVatAmount", {"270"}},
        {"invoiceGrossAmount", {"1270"}}, {"unitOfMeasure", {"PIECE"}}, {"unitOfMeasureOwn", {"DB"}},
        {"postalCode", {"1111", "1234"}}, {"city", {"Budapest", "Budapest"}}, {"supplierName", {"Demo Kft."}}},
       {"invoiceReference", "groupMemberTaxNumber", "fiscalRepresentativeInfo", "lineModificationReference",
        "productCodeValue"}},
      {"reverse charge", "2025000002", 0,
       {{"vatDomesticReverseCharge", {"true", "true"}}, {"invoiceVatAmount", {"0"}}, {"invoiceGrossAmount", {"1000"}},
        {"unitOfMeasure", {"KILOGRAM"}}, {"productCodeCategory", {"OWN", "VTSZ"}}, {"productCodeValue", {"72041000"}}},
       {"vatPercentage"}},
      {"EUR at 400", "2025000003", 0,
       {{"currencyCode", {"EUR"}}, {"exchangeRate", {"400.00000"}}, {"invoiceNetAmount", {"100"}},
        {"invoiceVatAmount", {"27"}}, {"invoiceVatAmountHUF", {"10800"}}, {"vatRateVatAmountHUF", {"10800"}},
        {"vatRateNetAmount", {"100"}}, {"lineNetAmount", {"100"}}, {"invoiceGrossAmount", {"127"}}},
       {}},
      {"credit note", "2025000004", 0,
       {{"lineNetAmount", {"-1000"}}, {"lineVatAmount", {"-270"}}, {"lineGrossAmountNormal", {"-1270"}},
        {"invoiceNetAmount", {"-1000"}}, {"invoiceVatAmount", {"-270"}}, {"invoiceGrossAmount", {"-1270"}}},
       {"invoiceReference"}},
      {"storno of a reported invoice", "2025000006", 2,
       {{"originalInvoiceNumber", {"2025000005"}}, {"modifyWithoutMaster", {"false"}}, {"lineNumberReference", {"4", "5"}},
        {"lineOperation", {"CREATE", "CREATE"}}, {"modificationIssueDate", {"2025-03-10"}},
        {"modificationTimestamp", {"2025-03-20T09:00:00.000Z"}}, {"invoiceNetAmount", {"-200"}}, {"invoiceVatAmount", {"-54"}}},
       {}},
      {"storno of one never logged", "2025000007", 2,
       {{"modifyWithoutMaster", {"true"}}, {"lineNumberReference", {"2"}}, {"invoiceGrossAmount", {"-1270"}}}, {}},
      {"corrective under a forint", "2025000009", 1,
       {{"invoiceNetAmount", {"0.60"}}, {"invoiceVatAmount", {"0"}}, {"invoiceGrossAmount", {"0.60"}},
        {"lineVatAmount", {"0"}}, {"modifyWithoutMaster", {"true"}}},
       {}},
      {"cash 1233", "2025000010", 0,
       {{"paymentMethod", {"CASH"}}, {"invoiceGrossAmount", {"1233"}}, {"invoiceVatAmount", {"262"}}}, {}},
      {"card", "2025000011", 0, {{"paymentMethod", {"CARD"}}}, {}},
      {"five codes in code-list order", "2025000012", 0,
       {{"vatPercentage", {"0.27", "0.18", "0.05", "0", "0", "0.05", "0.18", "0.27"}},
        {"vatOutOfScope", {"true", "true"}},
        {"lineNetAmount", {"100.10", "100.10", "100.10", "100.10", "100.10"}}, {"invoiceNetAmount", {"500.50"}},
        {"unitOfMeasure", {"PIECE", "KILOGRAM", "CUBIC_METER", "OWN", "PIECE"}},
        {"unitOfMeasureOwn", {"DB", "KG", "M3", "XYZ", "DB"}}},
       {}},
      {"header discount", "2025000013", 0,
       {{"productCodeOwnValue", {"A27", "ENGEDMENY"}}, {"lineNumber", {"1", "2"}}, {"discountRate", {"0.125"}},
        {"lineDescription", {"Alma", "Árengedmény"}}},
       {}},
      {"intermediated service", "2025000014", 0, {{"intermediatedService", {"true"}}}, {}},
      {"collective invoice", "2025000015", 0,
       {{"invoiceCategory", {"AGGREGATE"}}, {"invoiceDeliveryPeriodStart", {"2025-03-01"}},
        {"invoiceDeliveryPeriodEnd", {"2025-03-05"}}, {"invoiceAccountingDeliveryDate", {"2025-03-10"}},
        {"lineDeliveryDate", {"2025-03-01", "2025-03-05"}}, {"dataName", {"S00001_SZSZ", "S00001_SZSZ"}},
        {"dataDescription", {"Szállítólevél száma", "Szállítólevél száma"}}, {"dataValue", {"123 szállítólevél", "124 szállítólevél"}}},
       {}},
      {"cash customer from the note", "2025000016", 0,
       {{"customerName", {"Nagy Éva"}}, {"postalCode", {"1111", "2000"}}, {"city", {"Budapest", "Szentendre"}},
        {"taxpayerId", {"11223344"}}, {"countryCode", {"HU", "HU"}}},
       {"customerTaxNumber"}},
      {"cash customer from its field", "2025000017", 0,
       {{"customerName", {"Kiss Béla"}}, {"city", {"Budapest", "Eger"}}, {"additionalAddressDetail", {"Kő utca 3", "Dobó u. 1"}}}, {}},
      {"long name and address", "2025000018", 0,
       {{"customerName", {kLongName}}, {"city", {"Budapest", "Győrújbarát"}}, {"additionalAddressDetail", {"Kő utca 3", kLongStreet}},
        {"taxpayerId", {"11223344", "87654321"}}},
       {}},
      {"no postcode", "2025000019", 0, {{"postalCode", {"1111", "0000"}}, {"city", {"Budapest", "Falu"}}}, {"customerTaxNumber"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    std::string crc, stamp = "2025-03-20T09:00:00.000Z";
    int kind = -1;
    const std::string b64 = tax::online::ONLSZLAJEL(c.number, &crc, &stamp, &kind);
    ASSERT_FALSE(b64.empty()) << (messages.empty() ? "" : messages.front());
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(crc, tax::CRCSZAMSTR(b64));
    const std::optional<std::string> xml = net::base64Decode(b64);
    ASSERT_TRUE(xml);
    EXPECT_EQ(*xml, sendFile(c.number));
    const tax::SchemaCheck check = tax::checkAgainstSchema(*xml, tax::OnlineSchema::InvoiceData);
    EXPECT_TRUE(check.valid) << (check.messages.empty() ? "" : check.messages.front()) << "\n" << *xml;
    auto texts = elementTexts(*xml);
    for (const auto& [name, values] : c.want) EXPECT_EQ(texts[name], values) << name;
    for (const char* name : c.absent) EXPECT_EQ(texts.count(name), 0u) << name;
    // The rows of the VAT breakdown add up to the invoice's totals, to the fillér.
    int64_t net = 0, vat = 0, huf = 0;
    for (const std::string& s : texts["vatRateNetAmount"]) net += cents(s);
    for (const std::string& s : texts["vatRateVatAmount"]) vat += cents(s);
    for (const std::string& s : texts["vatRateVatAmountHUF"]) huf += cents(s);
    ASSERT_EQ(texts["invoiceNetAmount"].size(), 1u);
    EXPECT_EQ(net, cents(texts["invoiceNetAmount"][0]));
    EXPECT_EQ(vat, cents(texts["invoiceVatAmount"][0]));
    EXPECT_EQ(huf, cents(texts["invoiceVatAmountHUF"][0]));
    EXPECT_EQ(net + vat, cents(texts["invoiceGrossAmount"][0]));
    EXPECT_TRUE(messages.empty()) << messages.front();
  }
  // A storno of an invoice whose own report was never accepted: nothing is built or kept.
  int kind = -1;
  EXPECT_EQ(tax::online::ONLSZLAJEL("2025000008", nullptr, nullptr, &kind), "");
  EXPECT_EQ(kind, 2);
  EXPECT_FALSE(std::filesystem::exists(data_ / "xmlkuld" / "2025000008.xml"));
  // Built twice: one file, the same text.
  const std::string again = tax::online::ONLSZLAJEL("2025000001");
  EXPECT_EQ(net::base64Decode(again).value_or(""), sendFile("2025000001"));
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

TEST_F(TaxInvoiceDocument, RefusedDocumentsAreNeitherSentNorSilent) {
  seedTable("partner", std::vector<Fields>{{{"PSZAM", Value(5)}, {"PNEV", Value("Cím nélkül Kft.")}, {"PORSZ", Value("H")}}});
  invoice("2025000020");
  line("2025000020", 1, "A27", 1, 100, "27");
  invoice("2025000021", {{"VEVOKOD", Value(5)}});
  line("2025000021", 1, "A27", 1, 100, "27");
  table::workAreas().closeAll();

  // A number the file does not hold: nothing, a message, and never the last invoice's data.
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
  table::WorkArea* h = table::workAreas().currentArea();
  h->goTop();
  const uint32_t rec = h->recNo();
  EXPECT_EQ(tax::online::ONLSZLAJEL("2025009999"), "");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("2025009999"), std::string::npos);
  EXPECT_EQ(h->recNo(), rec);
  EXPECT_FALSE(std::filesystem::exists(data_ / "xmlkuld" / "2025009999.xml"));

  // A customer without an address: the schema says no; the user hears why, and so does the log
  // of an invoice being reported, in a manage row.
  messages.clear();
  EXPECT_EQ(tax::online::ONLSZLAJEL("2025000021"), "");
  ASSERT_EQ(messages.size(), 1u);
  ASSERT_TRUE(DBSELECT(rt::publics::get("OSSZAMLA"), Value(false), Value(1)));
  EXPECT_EQ(table::workAreas().currentArea()->lastRec(), 0u);  // not under reporting: no row
  table::workAreas().closeAll();
  logged("2025000021", "Lezárt");
  messages.clear();
  std::string crc = "x";
  EXPECT_EQ(tax::online::ONLSZLAJEL("2025000021", &crc), "");
  EXPECT_EQ(crc, "x");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("2025000021"), std::string::npos);
  EXPECT_NE(messages[0].find("city"), std::string::npos) << messages[0];
  ASSERT_TRUE(DBSELECT(rt::publics::get("OSSZAMLA"), Value(false), Value(1)));
  table::WorkArea* log = table::workAreas().currentArea();
  ASSERT_TRUE(log->seek(Value("2025000021")));
  log->skip(1);  // after the registration row
  EXPECT_EQ(std::string(rt::rtrim(log->fieldGet(5).stringOr(""))), "HIBÁS SZÁMLA ADAT");
  EXPECT_EQ(log->fieldGet(6).numberOr(0), 1);
  EXPECT_NE(log->fieldGet(7).stringOr("").find("city"), std::string::npos);
  table::workAreas().closeAll();
  // The header standing on the invoice (the caller's own area) is used as it stands.
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
  ASSERT_TRUE(table::workAreas().currentArea()->seek(Value("2025000020")));
  EXPECT_FALSE(tax::online::ONLSZLAJEL("").empty());
}

TEST_F(TaxInvoiceDocument, TheBreakdownGrowsPastTenCodes) {
  const char* more[] = {"10", "11", "12", "13", "14", "15", "16"};
  std::vector<Fields> rates;
  for (const char* c : more) rates.push_back({{"FAKOD", Value(c)}, {"FASZAZ", Value(rt::val(c).value, 2)}});
  seedTable("fado", rates);
  invoice("2025000030");
  const char* codes[] = {"27", "18", " 5", " 0", "AK", "10", "11", "12", "13", "14", "15", "16"};
  int item = 0;
  for (const char* c : codes) line("2025000030", ++item, "A27", 1, 1000, c);
  table::workAreas().closeAll();
  const std::string xml = net::base64Decode(tax::online::ONLSZLAJEL("2025000030")).value_or("");
  ASSERT_FALSE(xml.empty()) << (messages.empty() ? "" : messages.front());
  auto texts = elementTexts(xml);
  EXPECT_EQ(texts["summaryByVatRate"].size(), 12u);
  EXPECT_EQ(texts["invoiceNetAmount"], std::vector<std::string>{"12000"});
  EXPECT_EQ(texts["invoiceVatAmount"], std::vector<std::string>{"1410"});
  int64_t vat = 0;
  for (const std::string& s : texts["vatRateVatAmount"]) vat += cents(s);
  EXPECT_EQ(vat, 141000);  // 270 + 180 + 50 + 0 + 0 + 100 + ... + 160
}

TEST_F(TaxInvoiceDocument, DerivedAmountsAreExactDecimals) {
  // Totals as the invoice's stored figures give them: 1270.10 gross, 1000.05 net.
  rt::registerFunction("SZLAOSSZR", [](rt::Args a) { return Value(a[2].logicalOr(false) ? 1000.05 : 1270.10, 2); });
  invoice("2025000040");
  line("2025000040", 1, "A27", 1, 1000.05, "27");
  table::workAreas().closeAll();
  const std::string xml = net::base64Decode(tax::online::ONLSZLAJEL("2025000040")).value_or("");
  ASSERT_FALSE(xml.empty()) << (messages.empty() ? "" : messages.front());
  auto texts = elementTexts(xml);
  EXPECT_EQ(texts["invoiceVatAmount"], std::vector<std::string>{"270.05"});
  EXPECT_EQ(texts["invoiceVatAmountHUF"], std::vector<std::string>{"270.05"});
  EXPECT_EQ(texts["invoiceGrossAmount"], std::vector<std::string>{"1270.10"});
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

class TaxInvoiceDocumentSplitAddress : public TaxInvoiceDocument {
 protected:
  void SetUp() override {
    splitAddress_ = true;
    TaxInvoiceDocument::SetUp();
  }
};

TEST_F(TaxInvoiceDocumentSplitAddress, ThePartnersOwnAddressFieldsWinOverItsAddressText) {
  seedTable("partner", std::vector<Fields>{{{"PSZAM", Value(7)}, {"PNEV", Value("Mező Bt.")}, {"PORSZ", Value("H")},
                                            {"PCIM", Value("Régi|H-1000|Régi utca 1")}, {"PIRSZAM", Value("6720")},
                                            {"PHELYSEG", Value("Szeged")}, {"PUTCA", Value("Tisza Lajos krt. 5")}}});
  invoice("2025000050", {{"VEVOKOD", Value(7)}});
  line("2025000050", 1, "A27", 1, 100, "27");
  table::workAreas().closeAll();
  const std::string xml = net::base64Decode(tax::online::ONLSZLAJEL("2025000050")).value_or("");
  ASSERT_FALSE(xml.empty()) << (messages.empty() ? "" : messages.front());
  auto texts = elementTexts(xml);
  EXPECT_EQ(texts["postalCode"], (std::vector<std::string>{"1111", "6720"}));
  EXPECT_EQ(texts["city"], (std::vector<std::string>{"Budapest", "Szeged"}));
  EXPECT_EQ(texts["additionalAddressDetail"], (std::vector<std::string>{"Kő utca 3", "Tisza Lajos krt. 5"}));
}

}  // namespace
}  // namespace vab::testing
