// The request documents: each kind valid against the interface's schema, the request id and the
// timestamp, the annulment with its masked copy, and what a manage request needs.
#include "tax/online/requests.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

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
    const char* idPrefix;  // then the 16 characters no other request shares
    const char* mustHold;
  } cases[] = {
      {1, "ManageInvoiceRequest", "A123_", "<operation>CREATE</operation>"},
      {2, "QueryInvoiceDataRequest", "A123_", "<page>1</page>"},
      {3, "QueryInvoiceStatusRequest", "A123_", "<transactionId>T0MG3YR0LCRLZ01A</transactionId>"},
      {4, "QueryTaxpayerRequest", "TAX_KERD_", "</software>\r\n  <taxNumber>87654321</taxNumber>"},
      {5, "TokenExchangeRequest", "A123_", "<softwareId>HU90273584ZTVAB000</softwareId>"},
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
    const std::string requestId = between(*doc, "<requestId>", "</requestId>");
    EXPECT_EQ(requestId.substr(0, requestId.size() - 16), c.idPrefix);
    EXPECT_NE(doc->find(c.mustHold), std::string::npos) << *doc;
    // The clock is local; the timestamp is the same instant in UTC, in both its uses.
    EXPECT_EQ(between(*doc, "<timestamp>", "</timestamp>"), tax::requestTimestamp(rt::clock::now()));
    for (const char* secret : {kPassword, kSigningKey, kExchangeKey}) EXPECT_EQ(doc->find(secret), std::string::npos);
    EXPECT_EQ(between(*doc, "<passwordHash>", "</passwordHash>"), tax::passwordHash(kPassword));
    EXPECT_EQ(between(*doc, "<requestSignature>", "</requestSignature>"),
              tax::REQUESTSIGN(requestId, tax::requestTimestamp(rt::clock::now()), kSigningKey,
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
  EXPECT_EQ(between(early, "<requestId>", "</requestId>").substr(0, 5), "A123_");
}

bool idOfTheInterface(const std::string& id) {
  return !id.empty() && id.size() <= 30 &&
         id.find_first_not_of("+_0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") == std::string::npos;
}

TEST_F(TaxRequests, RequestIdKeepsOnlyWhatTheInterfaceAllows) {
  const struct {
    const char* number;
    const char* head;  // before the unique tail
  } cases[] = {{"A-123", "A123_"},
               {" 2019/000123 ", "2019000123_"},
               {"SZ+1_9", "SZ+1_9_"},
               {"ÁRU-ő1", "RU1_"},
               {"123456789012345678901234567890", "1234567890123_"}};
  for (const auto& c : cases) {
    const std::string id = tax::requestIdFor(c.number, rt::clock::now());
    EXPECT_EQ(id.substr(0, id.size() - 16), c.head) << c.number;
    EXPECT_TRUE(idOfTheInterface(id)) << id;
  }
}

// The service refuses an id used before: ids made within one second, in a loop, by two programs
// started at the same moment (a second station, a restart) never meet.
TEST_F(TaxRequests, RequestIdsAreUniqueWithinASecondAndAcrossPrograms) {
  rt::clock::setFixedLocal(2026, 12, 31, 14, 5, 9);
  constexpr int kEach = 3000;
  int pipeFd[2];
  ASSERT_EQ(::pipe(pipeFd), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFd[0]);
    std::string out;
    for (int i = 0; i < kEach; ++i) out += tax::requestIdFor("A-123", rt::clock::now()) + "\n";
    const bool written = rt::writeAll(pipeFd[1], out);
    ::_exit(written ? 0 : 1);
  }
  ::close(pipeFd[1]);
  std::set<std::string> ids;
  for (int i = 0; i < kEach; ++i) {
    const std::string id = tax::requestIdFor("A-123", rt::clock::now());
    ASSERT_TRUE(idOfTheInterface(id)) << id;
    ASSERT_TRUE(ids.insert(id).second) << "twice in one program: " << id;
  }
  std::string theirs;
  char buf[4096];
  for (ssize_t n; (n = ::read(pipeFd[0], buf, sizeof buf)) > 0;) theirs.append(buf, static_cast<size_t>(n));
  ::close(pipeFd[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  size_t count = 0;
  for (size_t from = 0, nl; (nl = theirs.find('\n', from)) != std::string::npos; from = nl + 1, ++count)
    EXPECT_TRUE(ids.insert(theirs.substr(from, nl - from)).second) << "in both programs: " << theirs.substr(from, nl - from);
  EXPECT_EQ(count, static_cast<size_t>(kEach));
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
