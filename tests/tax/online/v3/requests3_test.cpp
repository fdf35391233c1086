// The interface 3.0 requests: the signature against the interface's own worked example and the
// authority's sample requests, the timestamp with milliseconds, every operation valid against
// the 3.0 schema with the user block as the service checks it, the token decoded with the
// exchange key, and the limits of a manage request.
#include "tax/online/v3/requests3.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/rt/strings.h"
#include "tax/online/online_service_fixture.h"
#include "tax/online/v3/interface_version.h"
#include "test_paths.h"

namespace vab::testing {
namespace {

using namespace online_test;
namespace v3 = tax::v3;

std::string sample(const std::string& name) {
  std::string s;
  rt::readFile((fs::path(VAB_TEST_SOURCE_DIR) / "tax" / "online" / "v3" / "samples" / name).string(), s);
  return s;
}

// The texts of every `element` holding text (its attributes skipped), in document order. Searched, not
// matched by a regular expression: the library's matcher recurses per character and a manage
// request's Base64 text is long.
std::vector<std::string> allInner(const std::string& xml, const std::string& element) {
  std::vector<std::string> out;
  const std::string open = "<" + element, close = "</" + element + ">";
  for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
    const size_t gt = xml.find('>', at);
    if (gt == std::string::npos) break;
    const char next = xml[at + open.size()];
    if (next != '>' && next != ' ') continue;
    // Only an element holding text (a manage request's item holds an element of its own name).
    const size_t end = xml.find('<', gt);
    if (end == std::string::npos) break;
    if (xml.compare(end, close.size(), close) != 0) continue;
    out.push_back(xml.substr(gt + 1, end - gt - 1));
  }
  return out;
}

std::string inner(const std::string& xml, const std::string& element) {
  const std::vector<std::string> all = allInner(xml, element);
  return all.empty() ? std::string() : all.front();
}

// The interface's fictitious example, line by line.
TEST(TaxRequests3Signature, TheInterfacesWorkedExample) {
  const std::string key = "ce-8f5e-215119fa7dd621DLMRHRLH2S";
  EXPECT_EQ(v3::partialAuthentication("TSTKFT1222564", "2017-12-30T18:25:45.000Z", key),
            "TSTKFT122256420171230182545ce-8f5e-215119fa7dd621DLMRHRLH2S");
  EXPECT_EQ(v3::sha3_512Hex("CREATEQWJjZDEyMzQ="),
            "4317798460962869BC67F07C48EA7E4A3AFA301513CEB87B8EB94ECF92BC220A89C480F87F0860E85E29A3B6C0463D4F2971"
            "2C5AD48104A6486CE839DC2F24CB");
  EXPECT_EQ(v3::sha3_512Hex("MODIFYRGNiYTQzMjE="),
            "A881218238933F6FFB9E167445CB4DAA9749BCF484FDE48AB7649FD25E8B634A4736A65A7C4A8E2831119F739837E006566F"
            "97370415AAD55E268605206F2A6C");
  EXPECT_EQ(v3::requestSignature("TSTKFT1222564", "2017-12-30T18:25:45.000Z", key,
                                 {{"CREATE", "QWJjZDEyMzQ="}, {"MODIFY", "RGNiYTQzMjE="}}),
            "60BC80609EE3B8F42FE904200A49A1921A1DADA08D55319ACD40C59F626514B74EEA49011D372600A10DBCF8199D590DA9C2841D"
            "987308F2D83DAE17C2470C42");
  // The order of the invoices is part of the signature; the milliseconds are not.
  EXPECT_NE(v3::requestSignature("TSTKFT1222564", "2017-12-30T18:25:45.000Z", key,
                                 {{"MODIFY", "RGNiYTQzMjE="}, {"CREATE", "QWJjZDEyMzQ="}}),
            v3::requestSignature("TSTKFT1222564", "2017-12-30T18:25:45.000Z", key,
                                 {{"CREATE", "QWJjZDEyMzQ="}, {"MODIFY", "RGNiYTQzMjE="}}));
  EXPECT_EQ(v3::signatureTime("2017-12-30T18:25:45.987Z"), "20171230182545");
  EXPECT_EQ(v3::signatureTime("2017-12-30T18:25:45Z"), "20171230182545");
  // Outside a manage request the signature is the digest of the partial authentication alone.
  EXPECT_EQ(v3::requestSignature("TSTKFT1222564", "2017-12-30T18:25:45.000Z", key),
            v3::sha3_512Hex("TSTKFT122256420171230182545ce-8f5e-215119fa7dd621DLMRHRLH2S"));
  // A trailing blank of the stored key is no part of it.
  EXPECT_EQ(v3::requestSignature("TSTKFT1222564", "2017-12-30T18:25:45.000Z", key + "  "),
            v3::requestSignature("TSTKFT1222564", "2017-12-30T18:25:45.000Z", key));
}

// The authority's samples carry their signing key in a comment: their signatures come out of the
// same computation (a token exchange; a manage request of three invoices).
TEST(TaxRequests3Signature, TheAuthoritysSampleRequests) {
  for (const char* name : {"tokenExchange.xml", "manageInvoice.xml"}) {
    SCOPED_TRACE(name);
    const std::string xml = sample(name);
    ASSERT_FALSE(xml.empty());
    const std::string key = inner(rt::strtran(rt::strtran(xml, "<!--", ""), "-->", ""), "signKey");
    ASSERT_FALSE(key.empty());
    std::vector<v3::IndexedData> items;
    const std::vector<std::string> ops = allInner(xml, "invoiceOperation");
    const std::vector<std::string> data = allInner(xml, "invoiceData");
    ASSERT_EQ(ops.size(), data.size());
    for (size_t i = 0; i < ops.size(); ++i) items.push_back({ops[i], data[i]});
    EXPECT_EQ(v3::requestSignature(inner(xml, "common:requestId"), inner(xml, "common:timestamp"), key, items),
              inner(xml, "common:requestSignature"));
  }
}

TEST(TaxRequests3Signature, TimestampIsUtcWithMilliseconds) {
  using namespace std::chrono;
  const rt::clock::TimePoint t = sys_days(year(2019) / 5 / 9) + hours(23) + minutes(59) + seconds(59) + milliseconds(7);
  EXPECT_EQ(v3::requestTimestamp(t), "2019-05-09T23:59:59.007Z");
  EXPECT_EQ(v3::requestTimestamp(t + milliseconds(993)), "2019-05-10T00:00:00.000Z");
  EXPECT_EQ(v3::requestTimestamp(sys_days(year(1969) / 12 / 31) + hours(23) + minutes(59) + seconds(59) + milliseconds(999)),
            "1969-12-31T23:59:59.999Z");
}

class TaxRequests3 : public TaxOnlineTest {
 protected:
  void SetUp() override {
    TaxOnlineTest::SetUp();
    env_.set("VAB_ONLINE_INVOICE_DEV_NAME", "Fejlesztő & Társa Kft.");
    env_.set("VAB_ONLINE_INVOICE_DEV_CONTACT", "online@example.hu");
  }
};

TEST_F(TaxRequests3, EveryOperationIsValidWithTheUserBlockTheServiceChecks) {
  rt::clock::setFixedLocal(2019, 5, 10, 0, 30, 5);
  const v3::RequestContext ctx = v3::newRequest("A-123");
  EXPECT_EQ(ctx.requestId.substr(0, 5), "A123_");
  EXPECT_EQ(ctx.requestId.size(), 21u);
  EXPECT_EQ(ctx.timestamp, v3::requestTimestamp(rt::clock::now()));
  const std::vector<v3::IndexedData> two{{"CREATE", "QWJjZDEyMzQ="}, {"STORNO", "RGNiYTQzMjE="}};
  const struct {
    const char* root;
    v3::BuiltRequest built;
    const char* mustHold;
    std::vector<v3::IndexedData> signed_;  // what the signature covers beyond the partial one
  } cases[] = {
      {"TokenExchangeRequest", v3::tokenExchange(ctx), "</software>\n</TokenExchangeRequest>", {}},
      {"ManageInvoiceRequest", v3::manageInvoice(ctx, kToken, two),
       "<index>2</index>\n      <invoiceOperation>STORNO</invoiceOperation>\n      <invoiceData>RGNiYTQzMjE=</invoiceData>", two},
      {"ManageAnnulmentRequest", v3::manageAnnulment(ctx, kToken, {{"ANNUL", "QWJjZDEyMzQ="}}),
       "<annulmentOperation>ANNUL</annulmentOperation>\n      <invoiceAnnulment>QWJjZDEyMzQ=</invoiceAnnulment>", {{"ANNUL", "QWJjZDEyMzQ="}}},
      {"QueryTransactionStatusRequest", v3::queryTransactionStatus(ctx, kTransaction),
       "<transactionId>T0MG3YR0LCRLZ01A</transactionId>\n  <returnOriginalRequest>false</returnOriginalRequest>", {}},
      {"QueryInvoiceDataRequest", v3::queryInvoiceData(ctx, " A-123 "),
       "<invoiceNumber>A-123</invoiceNumber>\n    <invoiceDirection>OUTBOUND</invoiceDirection>", {}},
      {"QueryInvoiceDataRequest", v3::queryInvoiceData(ctx, "SZ/9", "INBOUND", "87654321-2-41"),
       "<invoiceDirection>INBOUND</invoiceDirection>\n    <supplierTaxNumber>87654321</supplierTaxNumber>", {}},
      {"QueryInvoiceCheckRequest", v3::queryInvoiceCheck(ctx, "A-123"), "<invoiceNumber>A-123</invoiceNumber>", {}},
      {"QueryTaxpayerRequest", v3::queryTaxpayer(ctx, "87654321-2-41"), "<taxNumber>87654321</taxNumber>", {}},
      {"QueryTransactionListRequest",
       v3::queryTransactionList(ctx, "2019-05-09T00:00:00.000Z", "2019-05-10T00:00:00.000Z"),
       "<dateTimeFrom>2019-05-09T00:00:00.000Z</dateTimeFrom>", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    ASSERT_TRUE(c.built.ok()) << c.built.problems();
    const std::string& doc = c.built.xml;
    // Checked again here, not only by the builder.
    const tax::SchemaCheck again = tax::checkAgainstSchema(doc, tax::OnlineSchema::InvoiceApi3);
    EXPECT_TRUE(again.valid);
    EXPECT_NE(doc.find(std::string("<") + c.root + " xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\""), std::string::npos);
    EXPECT_NE(doc.find(c.mustHold), std::string::npos) << doc;
    EXPECT_EQ(inner(doc, "common:requestId"), ctx.requestId);
    EXPECT_EQ(inner(doc, "common:requestVersion"), "3.0");
    EXPECT_EQ(inner(doc, "common:headerVersion"), "1.0");
    EXPECT_EQ(v3::requestIdOf(doc), ctx.requestId);
    EXPECT_EQ(inner(doc, "common:taxNumber"), "12345676");
    EXPECT_NE(doc.find("<common:passwordHash cryptoType=\"SHA-512\">" + tax::passwordHash(kPassword) + "<"), std::string::npos);
    EXPECT_EQ(tax::passwordHash(kPassword), net::hexUpper(net::sha512(kPassword)));
    EXPECT_EQ(inner(doc, "common:requestSignature"),
              v3::requestSignature(ctx.requestId, ctx.timestamp, kSigningKey, c.signed_));
    EXPECT_NE(doc.find("cryptoType=\"SHA3-512\""), std::string::npos);
    EXPECT_NE(doc.find("<softwareDevName>Fejlesztő &amp; Társa Kft.</softwareDevName>"), std::string::npos);
    EXPECT_EQ(inner(doc, "softwareId").size(), 18u);
    for (const char* secret : {kPassword, kSigningKey, kExchangeKey}) EXPECT_EQ(doc.find(secret), std::string::npos);
  }
}

TEST_F(TaxRequests3, ARequestThatFailsItsCheckNeverLeavesAndSaysWhy) {
  const v3::RequestContext ctx = v3::newRequest("A-123");
  env_.unset("VAB_ONLINE_INVOICE_DEV_CONTACT");
  v3::BuiltRequest b = v3::tokenExchange(ctx);
  EXPECT_FALSE(b.ok());
  EXPECT_TRUE(b.xml.empty());
  EXPECT_NE(b.problems().find("softwareDevContact"), std::string::npos) << b.problems();
  EXPECT_EQ(b.problems().find("{http"), std::string::npos) << b.problems();
  env_.set("VAB_ONLINE_INVOICE_DEV_CONTACT", "online@example.hu");

  // A manage request carries 1 to 100 invoices, and a token.
  const std::vector<v3::IndexedData> hundred(100, {"CREATE", "QWJjZDEyMzQ="});
  EXPECT_TRUE(v3::manageInvoice(ctx, kToken, hundred).ok());
  std::vector<v3::IndexedData> more = hundred;
  more.push_back({"CREATE", "QWJjZDEyMzQ="});
  EXPECT_FALSE(v3::manageInvoice(ctx, kToken, more).ok());
  EXPECT_FALSE(v3::manageInvoice(ctx, kToken, {}).ok());
  b = v3::manageInvoice(ctx, "  ", {{"CREATE", "QWJjZDEyMzQ="}});
  EXPECT_FALSE(b.ok());
  EXPECT_NE(b.problems().find("token"), std::string::npos);
  // An operation the interface does not know is refused by the schema, naming the element.
  b = v3::manageInvoice(ctx, kToken, {{"DELETE", "QWJjZDEyMzQ="}});
  EXPECT_FALSE(b.ok());
  EXPECT_NE(b.problems().find("invoiceOperation"), std::string::npos) << b.problems();
  // A transaction id from an answer cannot break the document.
  EXPECT_FALSE(v3::queryTransactionStatus(ctx, "T0MG</transactionId><x>").ok());
}

// Without the developer's settings no request of 3.0 can go: the clerk is told what to set,
// not the schema checker's words on an empty element.
TEST_F(TaxRequests3, AMissingDeveloperSettingIsNamedToTheClerk) {
  std::ofstream(data_ / tax::online::kInterface3Marker) << "3.0\r\n";
  env_.unset("VAB_ONLINE_INVOICE_DEV_NAME");
  EXPECT_FALSE(tax::ONLSZLAREQUEST(5, "A-123"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("A-123"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("VAB_ONLINE_INVOICE_DEV_NAME"), std::string::npos) << messages[0];
  EXPECT_EQ(messages[0].find("VAB_ONLINE_INVOICE_DEV_CONTACT"), std::string::npos) << messages[0];
  EXPECT_EQ(messages[0].find("minLength"), std::string::npos) << messages[0];
  // The invoice's log says why it waits.
  const auto r = rows();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].f[1], "A-123");
  EXPECT_EQ(r[0].f[6], "5");
  EXPECT_NE(r[0].f[7].find("VAB_ONLINE_INVOICE_DEV_NAME"), std::string::npos) << r[0].f[7];
  // Set, the request goes.
  env_.set("VAB_ONLINE_INVOICE_DEV_NAME", "Fejlesztő Kft.");
  EXPECT_TRUE(tax::ONLSZLAREQUEST(5, "A-123"));
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(TaxRequests3, TheTokenIsDecodedWithTheExchangeKey) {
  const std::string encoded = encryptedToken(kToken, kExchangeKey);
  ASSERT_FALSE(encoded.empty());
  EXPECT_EQ(v3::decodeExchangeToken(encoded, kExchangeKey), std::optional<std::string>(kToken));
  EXPECT_EQ(v3::decodeExchangeToken(" " + encoded + "\n", std::string(kExchangeKey) + " "), std::optional<std::string>(kToken));
  // Another key, a key of the wrong length, a text that is not Base64: no token.
  EXPECT_NE(v3::decodeExchangeToken(encoded, "Masik1234567890y"), std::optional<std::string>(kToken));
  EXPECT_FALSE(v3::decodeExchangeToken(encoded, "rovid"));
  EXPECT_FALSE(v3::decodeExchangeToken("nem base64 !", kExchangeKey));
  EXPECT_FALSE(v3::decodeExchangeToken("", kExchangeKey));
  // A known vector, made once outside the program: the token under the key "Csere1234567890x".
  EXPECT_EQ(v3::decodeExchangeToken("iEjKW6DR+xOoBhCBcyfBd2EdSS305/FsRiNYqNnLByFkbXJKlAAmpuQ9JYZwRZh4N9NrG4ALgG050Uq7O3661w==",
                                    "Csere1234567890x"),
            std::optional<std::string>("TOKEN-0123456789-abcdefghij-ABCDEFGHIJ-987654321"));
}

}  // namespace
}  // namespace vab::testing
