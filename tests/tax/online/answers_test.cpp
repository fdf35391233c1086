// The answer readers: what each logs and returns for the service's answers, written plain or
// with namespace prefixes, and that a hostile or broken answer is only a rejection in the log.
#include "tax/online/answers.h"

#include <gtest/gtest.h>

#include "platform/rt/utf8.h"
#include "tax/online/online_service_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;
using namespace online_test;

class TaxAnswers : public TaxOnlineTest {
 protected:
  // Builds the request of `kind` for A-123 (so the readers know what was sent) and gives its id.
  std::string sent(int kind) {
    tax::ONLSZLAREQUEST(kind, "A-123", kind == 1 ? kToken : kind == 3 ? kTransaction : "");
    return tax::lastSentRequest()->requestId;
  }
  Row last() {
    const auto r = rows();
    return r.empty() ? Row{} : r.back();
  }
};

TEST_F(TaxAnswers, ReadersOnPlainAndPrefixedAnswers) {
  const std::string encoded = encryptedToken(kToken, kExchangeKey);
  ASSERT_FALSE(encoded.empty()) << "the openssl command line tool is needed";
  for (const std::string& prefix : {std::string(), std::string("ns3")}) {
    SCOPED_TRACE("prefix '" + prefix + "'");
    const auto as = [&](const std::string& xml) { return prefix.empty() ? xml : prefixed(xml, prefix); };
    size_t count = rows().size();

    EXPECT_EQ(tax::TOKENOLV(answerFile("A-123_T.xml", as(tokenAnswer(sent(5), encoded)))), std::string(kToken));
    Row r = last();
    EXPECT_EQ(rows().size(), ++count);
    EXPECT_EQ(r.f[1], "A-123");
    EXPECT_EQ(r.f[2], "1");
    EXPECT_EQ(r.f[5], "");
    EXPECT_EQ(r.f[6], "5");
    EXPECT_EQ(r.f[7], "2019-05-09T12:05:10.000Z");
    EXPECT_EQ(r.f[8], "2019-05-09T12:10:10.000Z");
    EXPECT_EQ(r.f[9], "WS01");

    EXPECT_EQ(tax::SZLAOLV(answerFile("A-123_I.xml", as(manageAnswer(sent(1))))), kTransaction);
    r = last();
    EXPECT_EQ(rows().size(), ++count);
    EXPECT_EQ(r.f[5], kTransaction);
    EXPECT_EQ(r.f[6], "1");
    EXPECT_EQ(r.f[7], "OK");
    EXPECT_EQ(r.f[8], "");
    EXPECT_TRUE(tax::lastManageAnswerDefinite());

    // Rejected: the window shows the errors, the row keeps them, no transaction id.
    windows.clear();
    const std::string rejected =
        answer("ManageInvoiceResponse", sent(1), "ERROR", "",
               "<errorCode>INVALID_REQUEST_SIGNATURE</errorCode><message>Hib&#225;s al&#225;&#237;r&#225;s</message>");
    EXPECT_EQ(tax::SZLAOLV(answerFile("A-123_I.xml", as(rejected))), "");
    r = last();
    EXPECT_EQ(rows().size(), ++count);
    EXPECT_EQ(r.f[5], "");
    EXPECT_EQ(r.f[7], "INVALID_REQUEST_SIGNATURE\r\nHibás aláírás\r\n");
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0], "A-123 BEJELENTÉS HIBA !!!: INVALID_REQUEST_SIGNATURE\r\nHibás aláírás\r\n");
    EXPECT_TRUE(tax::lastManageAnswerDefinite());

    // DONE with an informational message: no box, the status line, the messages in the row.
    tax::clearStatusHistory();
    messages.clear();
    const std::string done = statusAnswer(sent(3), "DONE", validation("INFO", "Rendben", "invoiceNumber", "2"));
    EXPECT_EQ(tax::STATUSOLV(answerFile("A-123_S.xml", as(done)), "A-123"), std::string("DONE"));
    r = last();
    EXPECT_EQ(rows().size(), ++count);
    EXPECT_EQ(r.f[5], "DONE");
    EXPECT_EQ(r.f[6], "3");
    EXPECT_EQ(r.f[7], "DONE|Részletek : INFO|Rendben|invoiceNumber tag|2. tétel");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(tax::statusHistory(), std::vector<std::string>{"A-123 SIKERES BEJELENTÉS"});

    // DONE with a warning, and ABORTED with two messages: the box tells.
    const std::string warned = statusAnswer(sent(3), "DONE", validation("WARN", "Figyelem"));
    EXPECT_EQ(tax::STATUSOLV(answerFile("A-123_S.xml", as(warned)), "A-123"), std::string("DONE"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "DONE|Részletek : WARN : FIGYELMEZTETÉS ÉRKEZETT !|Figyelem");
    const std::string aborted =
        statusAnswer(sent(3), "ABORTED", validation("ERROR", "Egy") + validation("ERROR", "Kettő", "", "3"));
    EXPECT_EQ(tax::STATUSOLV(answerFile("A-123_S.xml", as(aborted)), "A-123"), std::string("ABORTED"));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "|Részletek : ERROR : HIBÁS ADAT !|Egy||Részletek : ERROR : HIBÁS ADAT !|Kettő|3. tétel");
    count += 2;
    EXPECT_EQ(rows().size(), count);
    EXPECT_EQ(last().f[5], "ABORTED");
  }
  // The answers were read, not kept: the token stands in no file.
  EXPECT_TRUE(filesHolding(kToken).empty());
}

TEST_F(TaxAnswers, NoExchangeKeyReadsNothingAndLogsNothing) {
  const Value desc = rt::publics::get("OSUGYINT");
  ASSERT_TRUE(DBSELECT(desc));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTop();
  ASSERT_TRUE(DB_IO(desc, DBIO_RLOCK));
  w->fieldPut("OUCSERE", Value(""));
  w->commit();
  w->unlockAll();
  table::workAreas().closeAll();
  const std::string file = answerFile("A-123_T.xml", tokenAnswer(sent(5), encryptedToken(kToken, kExchangeKey)));
  EXPECT_EQ(tax::TOKENOLV(file), std::string());
  EXPECT_TRUE(rows().empty());
}

TEST_F(TaxAnswers, IntermediateAnswersUpdateTheInvoicesLastRow) {
  ASSERT_EQ(tax::SZLAOLV(answerFile("A-123_I.xml", manageAnswer(sent(1)))), kTransaction);
  rt::clock::setFixedLocal(2019, 5, 9, 14, 6, 0);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(tax::STATUSOLV(answerFile("A-123_S.xml", statusAnswer(sent(3), "PROCESSING")), "A-123"),
              std::string("PROCESSING"));
  auto r = rows();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].f[5], kTransaction);
  EXPECT_EQ(r[0].f[7], "PROCESSING  14:06:00");
  EXPECT_EQ(r[0].f[8], "2");
  // An invoice without a row gets one, with the count started.
  tax::forgetSentRequest();
  EXPECT_EQ(tax::STATUSOLV(answerFile("B-9_S.xml", statusAnswer("B9_140600", "RECEIVED")), "B-9"), std::string("RECEIVED"));
  r = rows();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].f[1], "B-9");
  EXPECT_EQ(r[1].f[3], "20190509");
  EXPECT_EQ(r[1].f[4], "");
  EXPECT_EQ(r[1].f[7], "RECEIVED  14:06:00");
  EXPECT_EQ(r[1].f[8], "1");
  // A final answer whose message outgrows field 7 goes on in field 8.
  std::string many;
  for (int i = 0; i < 12; ++i) many += validation("INFO", "Üzenet" + std::to_string(i));
  EXPECT_EQ(tax::STATUSOLV(answerFile("B-9_S.xml", statusAnswer("B9_140600", "DONE", many)), "B-9"), std::string("DONE"));
  r = rows();
  ASSERT_EQ(r.size(), 3u);
  std::string whole = "DONE";
  for (int i = 0; i < 12; ++i) whole += "|Részletek : INFO|Üzenet" + std::to_string(i);
  EXPECT_EQ(r[2].f[7] + r[2].f[8], whole);
  EXPECT_EQ(rt::utf8Length(r[2].f[7]), 254u);
  // Without a file name the listing's answer is read and nothing is logged.
  answerFile("status.xml", statusAnswer("B9_140600", "DONE"));
  EXPECT_EQ(tax::STATUSOLV("", "B-9"), std::string("DONE"));
  EXPECT_EQ(rows().size(), 3u);
}

TEST_F(TaxAnswers, HostileOrBrokenAnswersAreRejectionsInTheLogOnly) {
  const std::filesystem::path secret = dir_ / "secret.txt";
  std::ofstream(secret) << "TOPSECRET-LINE";
  const auto manage = [&] { return sent(1); };
  const struct {
    const char* what;
    std::function<std::string()> body;
    const char* logged;
  } cases[] = {
      {"a foreign request id", [&] { manage(); return manageAnswer("OTHER_120000"); }, "Hibás válasz: idegen requestId"},
      {"malformed XML", [&] { manage(); return std::string("<ManageInvoiceResponse><result><funcCode>OK"); },
       "Hibás válasz: nem olvasható XML"},
      {"an entity", [&] {
         const std::string id = manage();
         return "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY s SYSTEM \"file://" + secret.string() + "\">]>" +
                manageAnswer(id, "&s;").substr(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n").size());
       }, "Hibás válasz: nem olvasható XML"},
      {"an undeclared entity", [&] { return manageAnswer(manage(), "&s;"); }, "Hibás válasz: nem olvasható XML"},
      {"the wrong element", [&] { return tokenAnswer(manage(), "QUJD"); }, "Hibás válasz: váratlan elem TokenExchangeResponse"},
      {"no function code", [&] {
         std::string s = manageAnswer(manage());
         return s.replace(s.find("<funcCode>OK</funcCode>"), 23, "");
       },
       "Hibás válasz: hiányzó funcCode"},
      {"no transaction id", [&] { return answer("ManageInvoiceResponse", manage(), "OK"); }, "Hibás válasz: hiányzó transactionId"},
      {"nothing at all", [&] { manage(); return std::string(); }, "Hibás válasz: nem olvasható XML"},
  };
  size_t count = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(tax::SZLAOLV(answerFile("A-123_I.xml", c.body())), "");
    const auto r = rows();
    ASSERT_EQ(r.size(), ++count);
    EXPECT_EQ(r.back().f[1], "A-123");
    EXPECT_EQ(r.back().f[5], "");
    EXPECT_EQ(r.back().f[7], c.logged);
    EXPECT_FALSE(tax::lastManageAnswerDefinite());
  }
  // The token and status readers likewise: nothing returned, a rejection row.
  sent(5);
  EXPECT_FALSE(tax::TOKENOLV(answerFile("A-123_T.xml", tokenAnswer("OTHER_120000", encryptedToken(kToken, kExchangeKey)))));
  EXPECT_FALSE(tax::TOKENOLV(answerFile("A-123_T.xml", tokenAnswer(sent(5), "bm90IGEgdG9rZW4="))));
  EXPECT_FALSE(tax::STATUSOLV(answerFile("A-123_S.xml", "<QueryInvoiceStatusResponse>"), "A-123"));
  const auto r = rows();
  ASSERT_EQ(r.size(), count + 3);
  EXPECT_EQ(r[count].f[7], "Hibás válasz: idegen requestId");
  EXPECT_EQ(r[count + 1].f[7], "Hibás válasz: a token nem fejthető vissza");
  EXPECT_EQ(r[count + 2].f[6], "3");
  EXPECT_EQ(r[count + 2].f[5], "");
  EXPECT_EQ(r[count + 2].f[7], "Hibás válasz: nem olvasható XML");
  EXPECT_TRUE(windows.empty());
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(filesHolding("TOPSECRET-LINE") == std::vector<std::string>{secret.string()});
}

// A token exchange the service refuses (a wrong password): shown, and the invoice's row says why
// it still waits; nothing in it to resume, so the next send starts again.
TEST_F(TaxAnswers, ARefusedTokenExchangeIsALogRow) {
  const std::string refused = answer("TokenExchangeResponse", sent(5), "ERROR", "",
                                     "<errorCode>INVALID_SECURITY_USER</errorCode><message>Hib&#225;s felhaszn&#225;l&#243;</message>");
  EXPECT_FALSE(tax::TOKENOLV(answerFile("A-123_T.xml", refused)));
  EXPECT_EQ(windows.size(), 1u);
  const auto r = rows();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].f[1], "A-123");
  EXPECT_EQ(r[0].f[5], "");
  EXPECT_EQ(r[0].f[6], "5");
  EXPECT_FALSE(r[0].f[4].empty());
  EXPECT_EQ(r[0].f[7], "Hiba: tokenExchange: INVALID_SECURITY_USER Hibás felhasználó");
}

TEST_F(TaxAnswers, TaxpayerAnswerIsShown) {
  const std::string full = answer("QueryTaxpayerResponse", sent(4), "OK",
                                  "<taxpayerValidity>true</taxpayerValidity><taxpayerData><taxpayerName>Minta Kft.</taxpayerName>"
                                  "<taxpayerAddress><countryCode>HU</countryCode><postalCode>1234</postalCode>"
                                  "<city>Budapest</city><streetName>Fő</streetName><number>12</number></taxpayerAddress>"
                                  "</taxpayerData>");
  EXPECT_EQ(tax::ADOSZOLV(answerFile("TAX.xml", prefixed(full, "a"))), "true: Minta Kft.|Budapest 1234|Fő 12");
  EXPECT_EQ(tax::ADOSZOLV(answerFile("TAX.xml", answer("QueryTaxpayerResponse", sent(4), "OK"))),
            "Az adószám valószínűleg nem létezik!");
  EXPECT_EQ(tax::ADOSZOLV(answerFile("TAX.xml", answer("QueryTaxpayerResponse", sent(4), "ERROR"))), "");
  EXPECT_EQ(messages, (std::vector<std::string>{"true: Minta Kft.|Budapest 1234|Fő 12", "Az adószám valószínűleg nem létezik!"}));
  EXPECT_TRUE(rows().empty());
}

TEST_F(TaxAnswers, ErrorMessagesAndValidationMessagesAsText) {
  const std::string xml = "<result><errorCode>E</errorCode><message>Egy</message><x/><message>Kett&#337;</message>"
                          "<message>H&#xE1;rom</message></result>";
  EXPECT_EQ(tax::HIBAFELD(xml, 1), "Egy\r\nKett&#337;\r\nH&#xE1;rom\r\n");
  EXPECT_EQ(tax::HIBAFELD(xml, static_cast<int64_t>(xml.find("<x/>")) + 1), "Kett&#337;\r\nH&#xE1;rom\r\n");
  EXPECT_EQ(tax::HIBAFELD("<result/>", 1), "");
  EXPECT_EQ(tax::OSEREDMFELD("<validationResultCode>WARN</validationResultCode><message>M</message>"
                             "<pointer><tag>taxNumber</tag><line>4</line></pointer>"),
            "|Részletek : WARN : FIGYELMEZTETÉS ÉRKEZETT !|M|taxNumber tag|4. tétel");
  EXPECT_EQ(tax::OSEREDMFELD("<other>x</other>"), "");
}

// What a failed exchange quotes of the service: its error code and messages, else the text of
// what came, never markup, never longer than a line of the log can show.
TEST_F(TaxAnswers, TheServicesWordsOfAFailedExchange) {
  const struct {
    std::string body, words;
  } cases[] = {
      {answer("GeneralErrorResponse", "X_1", "ERROR", "", "<errorCode>OPERATION_FAILED</errorCode><message>Átmeneti hiba</message>"),
       "OPERATION_FAILED Átmeneti hiba"},
      {prefixed(answer("GeneralErrorResponse", "X_1", "ERROR", "", "<errorCode>MAINTENANCE</errorCode>"), "ns3"), "MAINTENANCE"},
      {"<html><head><title>502</title></head><body>\r\n  Bad   Gateway </body></html>", "502 Bad Gateway"},
      {"<html><body>Internal Server Error", "Internal Server Error"},
      {"busy", "busy"},
      {"<GeneralExceptionResponse/>", ""},
      {"", ""},
      {std::string(300, 'x'), std::string(200, 'x')},
  };
  for (const auto& c : cases) EXPECT_EQ(tax::serviceWords(c.body), c.words) << c.body;
}

TEST_F(TaxAnswers, InvoiceDataQueryTellsFoundNotFoundOrNothing) {
  tax::ONLSZLAREQUEST(2, "A-123");
  const std::string id = tax::lastSentRequest()->requestId;
  EXPECT_EQ(tax::invoiceDataFound(dataAnswer(id, true), "A-123"), std::optional<bool>(true));
  EXPECT_EQ(tax::invoiceDataFound(prefixed(dataAnswer(id, true), "p"), "A-123"), std::optional<bool>(true));
  EXPECT_EQ(tax::invoiceDataFound(dataAnswer(id, false), "A-123"), std::optional<bool>(false));
  EXPECT_EQ(tax::invoiceDataFound(dataAnswer("OTHER_1", true), "A-123"), std::nullopt);
  EXPECT_EQ(tax::invoiceDataFound(answer("QueryInvoiceDataResponse", id, "ERROR"), "A-123"), std::nullopt);
  EXPECT_EQ(tax::invoiceDataFound("<x", "A-123"), std::nullopt);
}

}  // namespace
}  // namespace vab::testing
