// The request documents: each kind valid against the interface's schema, the request id and the
// timestamp, the annulment with its masked copy, and what a manage request needs.
#include "tax/online/requests.h"

#include <gtest/gtest.h>

#include "tax/online/online_service_fixture.h"
#include "tax/online/xml_schema.h"

namespace vab::testing {
namespace {

using rt::Value;
using namespace online_test;

class TaxRequests : public TaxOnlineTest {};

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST_F(TaxRequests, EveryKindIsValidAgainstTheInterfaceSchema) {
  rt::clock::setFixedLocal(2019, 5, 9, 14, 5, 9);
  const struct {
    int kind;
    const char* root;
    const char* requestId;
    const char* mustHold;
  } cases[] = {
      {1, "ManageInvoiceRequest", "A123_140509", "<operation>CREATE</operation>"},
      {2, "QueryInvoiceDataRequest", "A123_140509", "<page>1</page>"},
      {3, "QueryInvoiceStatusRequest", "A123_140509", "<transactionId>T0MG3YR0LCRLZ01A</transactionId>"},
      {4, "QueryTaxpayerRequest", "TAX_KERD_140509", "</software>\r\n  <taxNumber>87654321</taxNumber>"},
      {5, "TokenExchangeRequest", "A123_140509", "<softwareId>HU90273584ZTVAB000</softwareId>"},
  };
  // The taxpayer asked for is the invoice's customer: the header stands current.
  rt::registerFunction("KODKIF", [](rt::Args a) {
    return Value(a[3].numberOr(0) == 5 ? "P001" : "87654321-2-41");
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string extra = c.kind == 1 ? kToken : c.kind == 3 ? kTransaction : "";
    const std::optional<std::string> doc = tax::ONLSZLAREQUEST(c.kind, "A-123", extra);
    ASSERT_TRUE(doc);
    const tax::SchemaCheck check = tax::checkAgainstSchema(*doc, tax::OnlineSchema::InvoiceApi);
    EXPECT_TRUE(check.valid) << joined(check.messages) << *doc;
    EXPECT_NE(doc->find(std::string("<") + c.root + " xmlns=\"http://schemas.nav.gov.hu/OSA/1.0/api\">"), std::string::npos);
    EXPECT_EQ(between(*doc, "<requestId>", "</requestId>"), c.requestId);
    EXPECT_NE(doc->find(c.mustHold), std::string::npos) << *doc;
    // The clock is local; the timestamp is the same instant in UTC, in both its uses.
    EXPECT_EQ(between(*doc, "<timestamp>", "</timestamp>"), tax::requestTimestamp(rt::clock::now()));
    for (const char* secret : {kPassword, kSigningKey, kExchangeKey}) EXPECT_EQ(doc->find(secret), std::string::npos);
    EXPECT_EQ(between(*doc, "<passwordHash>", "</passwordHash>"), tax::passwordHash(kPassword));
    EXPECT_EQ(between(*doc, "<requestSignature>", "</requestSignature>"),
              tax::REQUESTSIGN(c.requestId, tax::requestTimestamp(rt::clock::now()), kSigningKey,
                               c.kind == 1 ? tax::CRCSZAMSTR(net::base64Encode(kInvoiceData)) : ""));
    ASSERT_TRUE(tax::lastSentRequest());
    EXPECT_EQ(tax::lastSentRequest()->number, "A-123");
  }
  // A token exchange holds the header, the user and the software block, nothing more.
  const std::string token = *tax::ONLSZLAREQUEST(5, "A-123");
  EXPECT_EQ(token.find("<exchangeToken>"), std::string::npos);
  EXPECT_EQ(token.find("<!--"), std::string::npos);
  // Local midnight is still the previous day in UTC, consistent with its time.
  rt::clock::setFixedLocal(2019, 5, 10, 0, 30, 0);
  const std::string early = *tax::ONLSZLAREQUEST(5, "A-123");
  EXPECT_EQ(between(early, "<timestamp>", "</timestamp>"), tax::requestTimestamp(rt::clock::now()));
  EXPECT_EQ(between(early, "<requestId>", "</requestId>"), "A123_003000");
}

TEST_F(TaxRequests, RequestIdKeepsOnlyWhatTheInterfaceAllows) {
  const struct {
    const char* number;
    const char* id;
  } cases[] = {{"A-123", "A123_140509"},
               {" 2019/000123 ", "2019000123_140509"},
               {"SZ+1_9", "SZ+1_9_140509"},
               {"ÁRU-ő1", "RU1_140509"},
               {"123456789012345678901234567890", "12345678901234567890123_140509"}};
  for (const auto& c : cases) EXPECT_EQ(tax::requestIdFor(c.number, "140509"), c.id) << c.number;
}

TEST_F(TaxRequests, ManageRequestNeedsATokenAndItsInvoiceData) {
  EXPECT_TRUE(rt::callFunction("ONLSZLAREQUEST", {Value(1), Value(1), Value("A-123"), Value("")}).isNil());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "A számla beküldéshez hiányzik a token !");
  // An invoice that cannot be reported gives no request and no message of its own.
  rt::registerFunction("ONLSZLAJEL", [](rt::Args) { return Value(""); });
  EXPECT_FALSE(tax::ONLSZLAREQUEST(1, "A-123", kToken));
  EXPECT_EQ(messages.size(), 1u);
  // Without the invoice data document in this edition the message names it.
  rt::unregisterFunction("ONLSZLAJEL");
  EXPECT_FALSE(tax::ONLSZLAREQUEST(1, "A-123", kToken));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[1].find("ONLSZLAJEL"), std::string::npos) << messages[1];
}

TEST_F(TaxRequests, AnnulmentGoesAsAnnulWithItsReasonAndItsCopyIsMasked) {
  operationCode = 2;
  const std::string storno = *tax::ONLSZLAREQUEST(1, "A-123", kToken);
  EXPECT_NE(storno.find("<operation>STORNO</operation>"), std::string::npos);
  EXPECT_NE(storno.find("<technicalAnnulment>false</technicalAnnulment>"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(data_ / "kesz.xml"));

  const std::optional<std::string> annul = tax::ONLSZLAREQUEST(1, "A-123", kToken, true, "Téves összeg & ár");
  ASSERT_TRUE(annul);
  EXPECT_TRUE(tax::checkAgainstSchema(*annul, tax::OnlineSchema::InvoiceApi).valid);
  EXPECT_NE(annul->find("<operation>ANNUL</operation>"), std::string::npos);
  EXPECT_NE(annul->find("<technicalAnnulment>true</technicalAnnulment>"), std::string::npos);
  const std::string annulment = net::base64Decode(between(*annul, "<invoice>", "</invoice>")).value_or("");
  const tax::SchemaCheck check = tax::checkAgainstSchema(annulment, tax::OnlineSchema::InvoiceData);
  EXPECT_TRUE(check.valid) << joined(check.messages) << annulment;
  EXPECT_EQ(between(annulment, "<annulmentReason>", "</annulmentReason>"), "Téves összeg &amp; ár");
  EXPECT_EQ(between(*annul, "<!--<crc1>", "</crc1>-->"), tax::CRCSZAMSTR(between(*annul, "<invoice>", "</invoice>")));
  std::string plain, kesz;
  rt::readFile((data_ / "ANNUL.TXT").string(), plain);
  EXPECT_EQ(plain, annulment);
  ASSERT_TRUE(rt::readFile((data_ / "kesz.xml").string(), kesz));
  EXPECT_EQ(between(kesz, "<passwordHash>", "</passwordHash>"), std::string(128, '0'));
  EXPECT_EQ(between(kesz, "<requestSignature>", "</requestSignature>"), std::string(128, '0'));
  EXPECT_EQ(kesz.find(kToken), std::string::npos);
  EXPECT_EQ(kesz.find(tax::passwordHash(kPassword)), std::string::npos);
  EXPECT_TRUE(filesHolding(between(*annul, "<requestSignature>", "</requestSignature>")).empty());

  // Without a reason given it is asked; given up, nothing is built.
  editAnswer = Value("Kézzel megadott ok");
  const std::optional<std::string> asked = tax::ONLSZLAREQUEST(1, "A-123", kToken, true);
  ASSERT_TRUE(asked);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(between(net::base64Decode(between(*asked, "<invoice>", "</invoice>")).value_or(""), "<annulmentReason>",
                    "</annulmentReason>"),
            "Kézzel megadott ok");
  editAnswer = Value("");
  EXPECT_FALSE(tax::ONLSZLAREQUEST(1, "A-123", kToken, true));
}

TEST_F(TaxRequests, SoftwareBlockByEdition) {
  const struct {
    const char* program;
    bool invoicingMarker;
    const char* id;
    const char* name;
  } cases[] = {{"VAB", false, "HU90273584ZTVAB000", "Kereskedelmi rendszer"},
               {"KOLM", true, "HU90273584ZTSZAMLA", "Számlázó rendszer"},
               {"KOLM", false, "HU90273584ZTKOLM00", "Pénzügyi rendszer"},
               {"AQOVX", false, "HU50418263QOV00000", "Termelésirányítási rendszer"},
               {"XYZ", false, "HU9027358400000000", ""}};
  for (const auto& c : cases) {
    rt::registerFunction("PROGNEV", [p = std::string(c.program)](rt::Args) { return Value(p); });
    rt::registerFunction("VANFILE", [m = c.invoicingMarker](rt::Args) { return Value(m); });
    const std::string block = tax::ZTSZOFTVER();
    EXPECT_EQ(between(block, "<softwareId>", "</softwareId>"), c.id) << c.program;
    EXPECT_EQ(between(block, "<softwareName>", "</softwareName>"), c.name) << c.program;
    EXPECT_EQ(block.find("softwareDev"), std::string::npos);
  }
}

}  // namespace
}  // namespace vab::testing
