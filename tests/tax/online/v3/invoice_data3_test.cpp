// The invoice data document of interface 3.0, over the same small invoice file as the older
// document: a firm set to 3.0 gets, for each kind of invoice, a document the 3.0 schema accepts
// (checked here again with libxml2), with the customer's VAT status, each VAT case as its own
// choice, the amounts in the invoice currency and in forints adding up to the fillér, and the
// reference of a modification; a document the schema refuses is not handed on and the clerk is
// told which element and why.
#include <gtest/gtest.h>

#include <tuple>

#include "platform/rt/files.h"
#include "platform/rt/strings.h"
#include "tax/online/invoice_document.h"
#include "tax/online/invoice_document_fixture.h"
#include "tax/online/issued_document.h"
#include "tax/online/print_hooks.h"
#include "tax/online/v3/interface_version.h"

namespace vab::testing {
namespace {

class TaxInvoiceData3 : public TaxInvoiceDocument {
 protected:
  void SetUp() override {
    TaxInvoiceDocument::SetUp();
    std::ofstream(data_ / tax::online::kInterface3Marker) << "Online számla interfész 3.0\r\n";
    seedMore();
  }
  void seedMore() {
    appendRecord("partner", Fields{{"PSZAM", Value(5)}, {"PNEV", Value("Käufer GmbH")}, {"PORSZ", Value("DE")},
                                   {"PEUADO", Value("DE 123456789")}, {"PCIM", Value("München|81543|Nordstraße 1")}});
    appendRecord("partner", Fields{{"PSZAM", Value(6)}, {"PNEV", Value("Kupac Doo")}, {"PORSZ", Value("RS")},
                                   {"PADO", Value("RS888888888")}, {"PCIM", Value("Beograd|11000|Severna 2")}});
    appendRecord("partner", Fields{{"PSZAM", Value(7)}, {"PNEV", Value("Német Kft.")}, {"PORSZ", Value("Német")},
                                   {"PCIM", Value("Berlin|10115|Weg 3")}});
    appendRecord("partner", Fields{{"PSZAM", Value(10)}, {"PNEV", Value("Kiss Béla")}, {"PORSZ", Value("H")},
                                   {"PADO", Value("8123456789")}, {"PCIM", Value("Eger|3300|Dobó tér 1.")}});
    appendRecord("partner", Fields{{"PSZAM", Value(11)}, {"PNEV", Value("Wiener Baumarkt GmbH")}, {"PORSZ", Value("AT")},
                                   {"PEUADO", Value("ATU12345678")}, {"PCIM", Value("Wien|1100|Favoritenstraße 100.")}});
    // The demo firm's units: a service by the hour kept out of stock, a service sold by the piece,
    // a hire by the hour of an article that is kept, goods by the pack and by the pair.
    for (const auto& [code, name, unit, kept] :
         {std::tuple{"S-010", "Szerelés", "ÓRA", "1"}, std::tuple{"SZOLG", "Tanácsadás", "DB", "1"},
          std::tuple{"ORAS", "Gépbérlés", "ÓRA", "0"}, std::tuple{"K-011", "Rögzítő készlet", "CS", "0"},
          std::tuple{"S-008", "Kesztyű", "PÁR", ""}})
      appendRecord("agtor", Fields{{"ASZAM", Value(code)}, {"ANEV", Value(name)}, {"AMEE", Value(unit)}, {"AAFA", Value("27")},
                                   {"AKESZLKEZ", Value(kept)}});
    table::workAreas().closeAll();
  }
  // Every value of an element, wherever it stands, in document order.
  static std::vector<std::string> all(const std::string& xml, const std::string& name) { return elementTexts(xml)[name]; }
};

TEST_F(TaxInvoiceData3, EachKindOfInvoiceIsValidAgainstTheNewSchema) {
  ASSERT_TRUE(tax::online::interfaceVersion3());
  invoice("2025000001");
  line("2025000001", 1, "A27", 1, 1000, "27");
  line("2025000001", 2, "B18", 2, 100, "18");
  line("2025000001", 3, "C05", 1, 99.9, " 5");
  invoice("2025000002");
  line("2025000002", 1, "D00", 3, 100, " 0");
  invoice("2025000003");
  line("2025000003", 1, "E_AK", 1, 100, "AK");
  invoice("2025000004");
  line("2025000004", 1, "FA1", 2, 500, "FA");
  invoice("2025000005", {{"VEVOKOD", Value(5)}});
  line("2025000005", 1, "D00", 1, 300, " 0");
  invoice("2025000006", {{"VEVOKOD", Value(6)}});
  line("2025000006", 1, "D00", 1, 400, " 0");
  invoice("2025000007", {{"VEVOKOD", Value(9)}, {"SZKPVEVO", Value("Kiss Béla 3300 Eger, Dobó u. 1")}, {"FIZETMOD", Value("KP")}});
  line("2025000007", 1, "A27", 1, 971, "27");
  invoice("2025000008", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}, {"DEVOSSZEG", Value(127.0, 2)}});
  line("2025000008", 1, "A27", 1, 100, "27");
  // A reported invoice, its storno and a later correction of it; a correction of one never reported.
  invoice("2025000009");
  for (int i = 1; i <= 3; ++i) line("2025000009", i, "A27", 1, 100, "27");
  logged("2025000009", "Lezárt");
  logged("2025000009", "DONE");
  invoice("2025000010", {{"SZMEGJ", Value("S:2025000009 sztornója")}});
  line("2025000010", 1, "A27", 1, 100, "27");
  invoice("2025000011", {{"SZMEGJ", Value("H:2025000009")}});
  line("2025000011", 1, "A27", 1, 50, "27");
  invoice("2025000012", {{"SZMEGJ", Value("H:2025000001")}});
  line("2025000012", 1, "A27", 1, 10, "27");
  invoice("2025000014", {{"VEVOKOD", Value(10)}});
  line("2025000014", 1, "A27", 1, 100, "27");
  invoice("2025000015", {{"VEVOKOD", Value(4)}});
  line("2025000015", 1, "A27", 1, 100, "27");
  invoice("2025000016", {{"VEVOKOD", Value(11)}});
  line("2025000016", 1, "A27", 2, 450, "27");
  invoice("2025000017", {{"FIZETMOD", Value("BK")}});
  for (const char* a : {"S-010", "SZOLG", "ORAS", "K-011", "S-008", "KOZV"}) line("2025000017", 1, a, 1, 1000, "27");
  seedTable("fizmod", std::vector<Fields>{{{"FIKOD", Value("BK")}, {"FINEV", Value("Bankkártya")}}});
  invoice("2025000013");
  // The line number field holds two digits: the lines past 99 share its last value, in record order.
  for (int i = 1; i <= 101; ++i) line("2025000013", std::min(i, 99), i % 2 ? "A27" : "B18", 1, 1.1 * i, i % 2 ? "27" : "18");
  table::workAreas().closeAll();

  using Want = std::map<std::string, std::vector<std::string>>;
  struct Case {
    const char* what;
    const char* number;
    Want want;                        // every value of these elements, in document order
    std::vector<const char*> absent;  // elements never written
  };
  const Case cases[] = {
      {"domestic 27, 18 and 5 %", "2025000001",
       {{"customerVatStatus", {"DOMESTIC"}}, {"taxpayerId", {"11223344", "12345678"}}, {"vatCode", {"2", "2"}},
        {"countyCode", {"43", "42"}}, {"vatPercentage", {"0.27", "0.18", "0.05", "0.05", "0.18", "0.27"}},
        {"lineNetAmount", {"1000", "200", "99.90"}}, {"lineNetAmountHUF", {"1000", "200", "99.90"}},
        {"lineVatAmount", {"270", "36", "5"}}, {"invoiceNetAmount", {"1299.90"}}, {"invoiceVatAmount", {"311"}},
        {"invoiceGrossAmount", {"1610.90"}}, {"invoiceGrossAmountHUF", {"1610.90"}}, {"lineNatureIndicator", {"PRODUCT", "PRODUCT", "PRODUCT"}},
        {"currencyCode", {"HUF"}}, {"exchangeRate", {"1"}}, {"completenessIndicator", {"false"}},
        {"mergedItemIndicator", {"false"}}, {"invoiceAppearance", {"PAPER"}}},
       {"invoiceReference", "vatExemption", "communityVatNumber"}},
      {"exempt", "2025000002", {{"case", {"TAM", "TAM"}}, {"invoiceVatAmount", {"0"}}, {"invoiceGrossAmount", {"300"}}},
       {"vatPercentage"}},
      {"out of scope", "2025000003", {{"case", {"ATK", "ATK"}}}, {"vatPercentage", "vatExemption"}},
      {"domestic reverse charge", "2025000004",
       {{"vatDomesticReverseCharge", {"true", "true"}}, {"productCodeValue", {"72041000"}}, {"invoiceVatAmount", {"0"}}},
       {"vatPercentage"}},
      {"EU buyer", "2025000005",
       {{"customerVatStatus", {"OTHER"}}, {"communityVatNumber", {"DE123456789"}}, {"case", {"KBAET", "KBAET"}},
        {"countryCode", {"HU", "DE"}}, {"customerName", {"Käufer GmbH"}}},
       {"customerTaxNumber", "thirdStateTaxId"}},
      {"third-country buyer", "2025000006",
       {{"customerVatStatus", {"OTHER"}}, {"thirdStateTaxId", {"RS888888888"}}, {"case", {"EAM", "EAM"}}, {"countryCode", {"HU", "RS"}}},
       {"customerTaxNumber", "communityVatNumber"}},
      {"private person paying cash", "2025000007",
       {{"customerVatStatus", {"PRIVATE_PERSON"}}, {"paymentMethod", {"CASH"}}, {"invoiceGrossAmount", {"1233"}},
        {"taxpayerId", {"11223344"}}},
       {"customerName", "customerAddress", "customerVatData"}},
      {"EUR at 400", "2025000008",
       {{"currencyCode", {"EUR"}}, {"exchangeRate", {"400.00000"}}, {"lineNetAmount", {"100"}}, {"lineNetAmountHUF", {"40000"}},
        {"lineVatAmount", {"27"}}, {"lineVatAmountHUF", {"10800"}}, {"lineGrossAmountNormalHUF", {"50800"}},
        {"invoiceNetAmount", {"100"}}, {"invoiceNetAmountHUF", {"40000"}}, {"invoiceVatAmountHUF", {"10800"}},
        {"invoiceGrossAmount", {"127"}}, {"invoiceGrossAmountHUF", {"50800"}}, {"vatRateGrossAmountHUF", {"50800"}}},
       {}},
      {"storno of a reported invoice", "2025000010",
       {{"originalInvoiceNumber", {"2025000009"}}, {"modifyWithoutMaster", {"false"}}, {"modificationIndex", {"1"}},
        {"lineNumberReference", {"4"}}, {"lineOperation", {"CREATE"}}, {"invoiceNetAmount", {"-100"}}},
       {}},
      {"its second modification", "2025000011", {{"modificationIndex", {"2"}}, {"modifyWithoutMaster", {"false"}}}, {}},
      {"private person among the partners", "2025000014", {{"customerVatStatus", {"PRIVATE_PERSON"}}},
       {"customerName", "customerAddress", "customerVatData"}},
      {"domestic buyer without a tax number", "2025000015", {{"customerVatStatus", {"PRIVATE_PERSON"}}},
       {"customerName", "customerAddress", "customerVatData"}},
      {"Austrian partner at 27 %", "2025000016",
       {{"customerVatStatus", {"OTHER"}}, {"communityVatNumber", {"ATU12345678"}}, {"customerName", {"Wiener Baumarkt GmbH"}},
        {"countryCode", {"HU", "AT"}}, {"vatPercentage", {"0.27", "0.27"}}},
       {"customerTaxNumber", "thirdStateTaxId", "vatExemption"}},
      {"services and goods paid by card", "2025000017",
       {{"lineNatureIndicator", {"SERVICE", "SERVICE", "SERVICE", "PRODUCT", "PRODUCT", "SERVICE"}},
        {"paymentMethod", {"CARD"}}},
       {}},
      {"modification of one never reported", "2025000012",
       {{"originalInvoiceNumber", {"2025000001"}}, {"modifyWithoutMaster", {"true"}}, {"modificationIndex", {"1"}}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    std::string crc, stamp = "2025-03-20T09:00:00.000Z";
    const std::string b64 = tax::online::ONLSZLAJEL(c.number, &crc, &stamp);
    ASSERT_FALSE(b64.empty()) << (messages.empty() ? "" : messages.front());
    const std::optional<std::string> xml = net::base64Decode(b64);
    ASSERT_TRUE(xml);
    EXPECT_EQ(*xml, sendFile(c.number));
    EXPECT_NE(xml->find("<InvoiceData xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/data\""), std::string::npos);
    const tax::SchemaCheck check = tax::checkAgainstSchema(*xml, tax::OnlineSchema::InvoiceData3);
    EXPECT_TRUE(check.valid) << (check.messages.empty() ? "" : check.messages.front()) << "\n" << *xml;
    // Not a document of the older interface.
    EXPECT_FALSE(tax::checkAgainstSchema(*xml, tax::OnlineSchema::InvoiceData).valid);
    auto texts = elementTexts(*xml);
    for (const auto& [name, values] : c.want) EXPECT_EQ(texts[name], values) << name;
    for (const char* name : c.absent) EXPECT_EQ(texts.count(name), 0u) << name;
    // The summary by VAT rate adds up to the totals, in the invoice currency and in forints.
    int64_t net = 0, vat = 0, netHuf = 0, vatHuf = 0, lineNetHuf = 0;
    for (const std::string& s : texts["vatRateNetAmount"]) net += cents(s);
    for (const std::string& s : texts["vatRateVatAmount"]) vat += cents(s);
    for (const std::string& s : texts["vatRateNetAmountHUF"]) netHuf += cents(s);
    for (const std::string& s : texts["vatRateVatAmountHUF"]) vatHuf += cents(s);
    for (const std::string& s : texts["lineNetAmountHUF"]) lineNetHuf += cents(s);
    ASSERT_EQ(texts["invoiceNetAmount"].size(), 1u);
    EXPECT_EQ(net, cents(texts["invoiceNetAmount"][0]));
    EXPECT_EQ(vat, cents(texts["invoiceVatAmount"][0]));
    EXPECT_EQ(netHuf, cents(texts["invoiceNetAmountHUF"][0]));
    EXPECT_EQ(vatHuf, cents(texts["invoiceVatAmountHUF"][0]));
    EXPECT_EQ(lineNetHuf, netHuf);
    EXPECT_EQ(cents(texts["invoiceGrossAmountHUF"][0]), netHuf + vatHuf);
  }

  // A hundred and one lines: all there, numbered on, the document still valid.
  messages.clear();
  const std::string b64 = tax::online::ONLSZLAJEL("2025000013");
  ASSERT_FALSE(b64.empty()) << (messages.empty() ? "" : messages.front());
  const std::string xml = *net::base64Decode(b64);
  EXPECT_TRUE(tax::checkAgainstSchema(xml, tax::OnlineSchema::InvoiceData3).valid);
  const std::vector<std::string> numbers = all(xml, "lineNumber");
  ASSERT_EQ(numbers.size(), 101u);
  EXPECT_EQ(numbers.back(), "101");
  EXPECT_EQ(all(xml, "lineNetAmount")[100], "111.10");
}

// The document is built and kept at the first official print; the report sends it as kept,
// after the partner and the article were renamed, while an invoice without a sound kept copy
// (printed before copies were kept, or its copy damaged) is built from the data of the day.
TEST_F(TaxInvoiceData3, TheReportSendsTheDataAsIssued) {
  tax::print_hooks_detail::reset();
  for (const char* n : {"2025000050", "2025000051", "2025000052"}) {
    invoice(n);
    line(n, 1, "A27", 2, 1000, "27");
  }
  table::workAreas().closeAll();
  const Value fej = rt::publics::get("szlafej");
  auto printed = [&](const char* number) {
    ASSERT_TRUE(DBSELECT(fej, Value(false), Value(1)));
    ASSERT_TRUE(table::workAreas().currentArea()->seek(Value(number), false));
    tax::ONLSZLANYOMOK();  // the first official print's hook
    table::workAreas().closeAll();
  };
  printed("2025000050");
  printed("2025000052");
  const std::optional<tax::online::IssuedDocument> kept = tax::online::issuedDocument("2025000050");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->kind, 0);
  EXPECT_TRUE(tax::checkAgainstSchema(kept->xml, tax::OnlineSchema::InvoiceData3).valid);
  EXPECT_EQ(all(kept->xml, "customerName"), std::vector<std::string>{"Vevő Kft."});
  EXPECT_EQ(all(kept->xml, "lineDescription"), std::vector<std::string>{"Alma"});

  // The master data change after the print; a reprint keeps the copy as it was.
  for (const auto& [desc, key, field, value] :
       {std::tuple{"partner", Value(1), "PNEV", "Átnevezett Zrt."}, std::tuple{"agtor", Value("A27"), "ANEV", "Körte"}}) {
    ASSERT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->seek(key, false));
    ASSERT_TRUE(w->rlock());
    w->fieldPut(field, Value(value));
    w->commit();
    w->unlockAll();
    table::workAreas().closeAll();
  }
  printed("2025000050");
  EXPECT_EQ(tax::online::issuedDocument("2025000050")->xml, kept->xml);

  // Sent: the manage request carries the kept document, byte for byte.
  std::string crc, stamp = "2025-03-21T09:00:00.000Z";
  int kind = -1;
  const std::string b64 = tax::online::ONLSZLAJEL("2025000050", &crc, &stamp, &kind);
  ASSERT_FALSE(b64.empty()) << (messages.empty() ? "" : messages.front());
  EXPECT_EQ(*net::base64Decode(b64), kept->xml);
  EXPECT_EQ(crc, tax::CRCSZAMSTR(b64));
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(sendFile("2025000050"), kept->xml);

  // Without a kept copy, and with a copy cut short or changed: built from today's data.
  const std::string path = tax::online::issuedDocumentPath("2025000052");
  std::string whole;
  ASSERT_TRUE(rt::readFile(path, whole));
  for (const std::string& damaged : {std::string(), whole.substr(0, whole.size() / 2), rt::strtran(whole, "Alma", "Alms")}) {
    if (damaged.empty()) ASSERT_TRUE(std::filesystem::remove(path));
    else std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
    EXPECT_FALSE(tax::online::issuedDocument("2025000052"));
    const std::string xml = *net::base64Decode(tax::online::ONLSZLAJEL("2025000052"));
    EXPECT_EQ(all(xml, "customerName"), std::vector<std::string>{"Átnevezett Zrt."});
    EXPECT_EQ(all(xml, "lineDescription"), std::vector<std::string>{"Körte"});
  }
  const std::string fresh = *net::base64Decode(tax::online::ONLSZLAJEL("2025000051"));
  EXPECT_EQ(all(fresh, "customerName"), std::vector<std::string>{"Átnevezett Zrt."});
  tax::print_hooks_detail::reset();
}

TEST_F(TaxInvoiceData3, ADocumentTheSchemaRefusesIsNotHandedOnAndTheClerkSeesWhy) {
  // A country code the service does not know.
  invoice("2025000020", {{"VEVOKOD", Value(7)}});
  line("2025000020", 1, "D00", 1, 100, " 0");
  logged("2025000020", "Lezárt");
  table::workAreas().closeAll();
  std::string crc = "x";
  EXPECT_EQ(tax::online::ONLSZLAJEL("2025000020", &crc), "");
  EXPECT_EQ(crc, "x");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("2025000020"), std::string::npos);
  EXPECT_NE(messages[0].find("countryCode"), std::string::npos) << messages[0];
  // The report log says so too.
  bool logged = false;
  const Value desc = rt::publics::get("OSSZAMLA");
  ASSERT_TRUE(DBSELECT(desc, Value(false), Value(0)));
  for (table::WorkArea* w = table::workAreas().currentArea(); !w->eof(); w->skip(1))
    if (std::string(rt::alltrim(w->fieldGet(5).stringOr(""))) == "HIBÁS SZÁMLA ADAT")
      logged = w->fieldGet(7).stringOr("").find("countryCode") != std::string::npos;
  DB_IO(desc, DBIO_CLOSE);
  EXPECT_TRUE(logged);
}

// Without the firm's setting the older document stands, as the older data directories have it.
TEST_F(TaxInvoiceData3, WithoutTheSettingTheOlderInterfaceStays) {
  std::filesystem::remove(data_ / tax::online::kInterface3Marker);
  EXPECT_FALSE(tax::online::interfaceVersion3());
  invoice("2025000030");
  line("2025000030", 1, "A27", 1, 1000, "27");
  table::workAreas().closeAll();
  const std::string xml = *net::base64Decode(tax::online::ONLSZLAJEL("2025000030"));
  EXPECT_TRUE(tax::checkAgainstSchema(xml, tax::OnlineSchema::InvoiceData).valid);
  EXPECT_NE(xml.find("OSA/1.0/data"), std::string::npos);
}

}  // namespace
}  // namespace vab::testing
