// The invoice data document over a small invoice file: each kind of invoice the report meets,
// valid against the service's data schema, kept in the send folder exactly as encoded, its VAT
// rows adding up to its totals to the fillér; the modifications of invoices whose own report
// stands or was never made; the refusals (number not found, the schema says no).
#include "tax/online/invoice_document.h"

#include "tax/online/invoice_document_fixture.h"

namespace vab::testing {
namespace {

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
