// The built-in online invoice schemas: the copy is the published one, and documents are checked
// against it without ever reaching a file, the network or a declared entity.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tax/online/xml_schema.h"
#include "test_paths.h"

namespace vab::tax {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

const char* const kSchemaFiles[] = {"invoiceApi.xsd", "invoiceData.xsd", "LICENCE.md"};

const std::string kAnnulment =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<Invoice xmlns=\"http://schemas.nav.gov.hu/OSA/1.0/data\">\r\n"
    " <invoiceAnnulment>\r\n"
    "  <annulmentReference>A-123</annulmentReference>\r\n"
    "  <annulmentTimestamp>2019-05-09T12:05:09.000Z</annulmentTimestamp>\r\n"
    "  <annulmentCode>ERRATIC_DATA</annulmentCode>\r\n"
    "  <annulmentReason>Hibás adat: ő &amp; ű</annulmentReason>\r\n"
    " </invoiceAnnulment>\r\n"
    "</Invoice>";

std::string tokenRequest(const std::string& root, const std::string& taxNumber) {
  const std::string hash(128, '0');
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root +
         " xmlns=\"http://schemas.nav.gov.hu/OSA/1.0/api\">\n"
         " <header>\n  <requestId>A123_140509</requestId>\n  <timestamp>2019-05-09T14:05:09.000Z</timestamp>\n"
         "  <requestVersion>1.1</requestVersion>\n  <headerVersion>1.0</headerVersion>\n </header>\n"
         " <user>\n  <login>abcdef123</login>\n  <passwordHash>" + hash + "</passwordHash>\n"
         "  <taxNumber>" + taxNumber + "</taxNumber>\n  <requestSignature>" + hash + "</requestSignature>\n"
         " </user>\n</" + root + ">";
}

// A schema with its documentation texts emptied: the copy words a few of them its own way, and
// they take no part in validation.
std::string withoutDocumentation(const std::string& xsd) {
  static const std::regex doc(R"((<xs:documentation[^>]*>)[\s\S]*?(</xs:documentation>))");
  return std::regex_replace(xsd, doc, "$1$2");
}

TEST(TaxSchemaTest, BuiltInCopyIsThePublishedOne) {
  const fs::path repo = fs::path(VAB_TEST_SOURCE_DIR).parent_path();
  const fs::path copy = repo / "src" / "tax" / "online" / "schemas";
  for (const char* name : kSchemaFiles) {
    ASSERT_TRUE(fs::exists(copy / name)) << name;
    EXPECT_FALSE(builtInSchemaFile(name).empty()) << name;
    EXPECT_EQ(builtInSchemaFile(name), readFile(copy / name)) << name << ": the program carries another copy";
  }
  EXPECT_TRUE(builtInSchemaFile("other.xsd").empty());
  // The published files beside the repository (or beside the folder of its work trees).
  for (const fs::path& shared : {repo.parent_path() / "shared", repo.parent_path().parent_path() / "shared"}) {
    const fs::path published = shared / "schemas" / "online-invoice-1.1";
    if (!fs::exists(published / "invoiceData.xsd")) continue;
    for (const char* name : kSchemaFiles)
      EXPECT_EQ(withoutDocumentation(readFile(copy / name)), withoutDocumentation(readFile(published / name)))
          << name << " differs from " << published;
  }
}

// The document with every element written with the prefix `p` for its default namespace.
std::string prefixed(std::string xml, const std::string& p) {
  for (size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
    const size_t name = xml[at + 1] == '/' ? at + 2 : at + 1;
    if (xml[name] != '?') xml.insert(name, p + ":");
  }
  return xml.replace(xml.find("xmlns="), 6, "xmlns:" + p + "=");
}

TEST(TaxSchemaTest, ValidDocumentsPass) {
  const struct {
    const char* what;
    std::string xml;
    OnlineSchema schema;
  } cases[] = {
      {"invoice data: annulment", kAnnulment, OnlineSchema::InvoiceData},
      {"token exchange request", tokenRequest("TokenExchangeRequest", "12345678"), OnlineSchema::InvoiceApi},
      {"prefixed elements", prefixed(tokenRequest("TokenExchangeRequest", "12345678"), "ns2"),
       OnlineSchema::InvoiceApi},
      {"prefixed invoice data", prefixed(kAnnulment, "d"), OnlineSchema::InvoiceData},
  };
  for (const auto& c : cases) {
    const SchemaCheck r = checkAgainstSchema(c.xml, c.schema);
    EXPECT_TRUE(r.valid) << c.what << "\n" << joined(r.messages) << c.xml;
    EXPECT_TRUE(r.messages.empty()) << c.what;
  }
}

TEST(TaxSchemaTest, FaultsAreFoundAndNamed) {
  const fs::path secret = fs::temp_directory_path() / "vab_schema_secret.txt";
  std::ofstream(secret) << "TITOK-JELSZO-42";
  const std::string entityFile = "<?xml version=\"1.0\"?>\n<!DOCTYPE Invoice [<!ENTITY s SYSTEM \"file://" +
                                 secret.string() + "\">]>\n<Invoice xmlns=\"http://schemas.nav.gov.hu/OSA/1.0/data\">"
                                 "<invoiceAnnulment><annulmentReference>&s;</annulmentReference>"
                                 "</invoiceAnnulment></Invoice>";
  std::string wrongElement = kAnnulment;
  wrongElement.replace(wrongElement.find("annulmentCode>ERRATIC_DATA</annulmentCode"), 41,
                       "annulmentKind>ERRATIC_DATA</annulmentKind");
  std::string wrongValue = kAnnulment;
  wrongValue.replace(wrongValue.find("ERRATIC_DATA"), 12, "MISTAKE");
  const struct {
    const char* what;
    std::string xml;
    OnlineSchema schema;
    const char* inMessages;  // a part of the messages
  } cases[] = {
      {"an element the schema does not have, with its line", wrongElement, OnlineSchema::InvoiceData, "line 6:"},
      {"a value outside its list", wrongValue, OnlineSchema::InvoiceData, "MISTAKE"},
      {"a tax number of seven digits", tokenRequest("TokenExchangeRequest", "1234567"), OnlineSchema::InvoiceApi,
       "1234567"},
      {"a request checked as invoice data", tokenRequest("TokenExchangeRequest", "12345678"),
       OnlineSchema::InvoiceData, "TokenExchangeRequest"},
      {"invoice data without its namespace", "<Invoice><invoiceAnnulment/></Invoice>", OnlineSchema::InvoiceData,
       "Invoice"},
      {"malformed", "<Invoice xmlns=\"http://schemas.nav.gov.hu/OSA/1.0/data\"><invoiceAnnulment>",
       OnlineSchema::InvoiceData, "line 1:"},
      {"empty text", "", OnlineSchema::InvoiceApi, ""},
      {"an undeclared entity", "<Invoice xmlns=\"http://schemas.nav.gov.hu/OSA/1.0/data\">&x;</Invoice>",
       OnlineSchema::InvoiceData, "x"},
      {"an external entity naming a file", entityFile, OnlineSchema::InvoiceData, "document type"},
      {"nested entities",
       "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
       "<r>&b;</r>",
       OnlineSchema::InvoiceApi, "document type"},
      {"an outside DTD", "<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"http://127.0.0.1:9/x.dtd\"><r/>",
       OnlineSchema::InvoiceApi, "document type"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    const SchemaCheck r = checkAgainstSchema(c.xml, c.schema);
    const std::string stderrText = ::testing::internal::GetCapturedStderr();
    const std::string messages = joined(r.messages);
    EXPECT_FALSE(r.valid) << c.what;
    EXPECT_FALSE(r.messages.empty()) << c.what;
    EXPECT_NE(messages.find(c.inMessages), std::string::npos) << c.what << "\n" << messages;
    EXPECT_EQ(messages.find("TITOK"), std::string::npos) << c.what << ": a planted file was read";
    EXPECT_EQ(stderrText, "") << c.what << ": the check writes nothing to stderr";
  }
  fs::remove(secret);
}

TEST(TaxSchemaTest, ThreadsCheckAtOnce) {
  std::vector<std::thread> threads;
  std::vector<int> good(4, 0), bad(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        good[t] += checkAgainstSchema(kAnnulment, OnlineSchema::InvoiceData).valid ? 1 : 0;
        bad[t] += checkAgainstSchema(tokenRequest("TokenExchangeRequest", "x"), OnlineSchema::InvoiceApi).valid ? 0 : 1;
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(good[t], 10);
    EXPECT_EQ(bad[t], 10);
  }
}

}  // namespace
}  // namespace vab::tax
