// The interface 3.0 schemas the program carries: the copy is the published one, the files find
// each other's imports among the built-in files, and the authority's own sample requests and
// invoices (all valid, kept beside this test with their licence) pass them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/net/codec.h"
#include "tax/online/v3/validation_texts.h"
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

fs::path samples() { return fs::path(VAB_TEST_SOURCE_DIR) / "tax" / "online" / "v3" / "samples"; }

const char* const kFiles[] = {"common.xsd", "invoiceBase.xsd", "invoiceApi.xsd", "invoiceData.xsd",
                              "invoiceAnnulment.xsd", "LICENCE.md", "validations_hu.properties"};

// The Base64 contents of every `element` of a request, decoded (searched, not matched by a
// regular expression: the library's matcher recurses per character of a long text).
std::vector<std::string> embedded(const std::string& xml, const std::string& element) {
  std::vector<std::string> out;
  const std::string open = "<" + element + ">", close = "</" + element + ">";
  for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
    const size_t from = at + open.size(), end = xml.find(close, from);
    if (end == std::string::npos) break;
    out.push_back(net::base64Decode(xml.substr(from, end - from)).value_or(""));
  }
  return out;
}

TEST(TaxSchema3Test, BuiltInCopyIsThePublishedOneWithItsLicence) {
  const fs::path repo = fs::path(VAB_TEST_SOURCE_DIR).parent_path();
  const fs::path copy = repo / "src" / "tax" / "online" / "schemas" / "3.0";
  for (const char* name : kFiles) {
    const std::string builtIn(builtInSchemaFile(std::string("3.0/") + name));
    ASSERT_FALSE(builtIn.empty()) << name;
    EXPECT_EQ(builtIn, readFile(copy / name)) << name;
  }
  // The 1.1 files keep their names and their contents.
  EXPECT_NE(builtInSchemaFile("invoiceApi.xsd"), builtInSchemaFile("3.0/invoiceApi.xsd"));
  EXPECT_NE(builtInSchemaFile("invoiceApi.xsd").find("OSA/1.0/api"), std::string_view::npos);
  EXPECT_NE(builtInSchemaFile("LICENCE.md").find("MIT"), std::string_view::npos);
  EXPECT_NE(builtInSchemaFile("3.0/LICENCE.md").find("MIT"), std::string_view::npos);
  for (const fs::path& shared : {repo.parent_path() / "shared", repo.parent_path().parent_path() / "shared"}) {
    const fs::path published = shared / "schemas" / "online-invoice-3.0";
    if (!fs::exists(published / "invoiceData.xsd")) continue;
    // The copy words one documentation text of the unit of measure its own way (ours, below);
    // nothing else differs: the one difference lies inside that text, and the published words it
    // stands for are text of the same element.
    const std::string ours = "as the interface documentation gives it";
    int differing = 0;
    for (const char* name : kFiles) {
      const std::string mine = readFile(copy / name), theirs = readFile(published / name);
      const size_t shorter = std::min(mine.size(), theirs.size());
      size_t head = 0, tail = 0;
      while (head < shorter && mine[head] == theirs[head]) ++head;
      while (tail < shorter - head && mine[mine.size() - 1 - tail] == theirs[theirs.size() - 1 - tail]) ++tail;
      if (head == mine.size() && head == theirs.size()) continue;
      ++differing;
      const size_t at = mine.find(ours);
      ASSERT_NE(at, std::string::npos) << name;
      EXPECT_GE(head, at) << name;
      EXPECT_LE(mine.size() - tail, at + ours.size()) << name;
      EXPECT_EQ(theirs.substr(head, theirs.size() - head - tail).find_first_of("<>"), std::string::npos) << name;
    }
    EXPECT_LE(differing, 1);
  }
}

TEST(TaxSchema3Test, EverySchemaLoadsWithItsImports) {
  for (OnlineSchema s : {OnlineSchema::InvoiceApi3, OnlineSchema::InvoiceData3, OnlineSchema::InvoiceAnnulment3,
                         OnlineSchema::InvoiceApi, OnlineSchema::InvoiceData})
    EXPECT_TRUE(schemaLoaded(s)) << static_cast<int>(s);
}

TEST(TaxSchema3Test, TheAuthoritysSamplesPass) {
  int requests = 0, invoices = 0, annulments = 0;
  for (const auto& entry : fs::directory_iterator(samples())) {
    if (entry.path().extension() != ".xml") continue;
    const std::string name = entry.path().filename().string();
    const std::string xml = readFile(entry.path());
    ASSERT_FALSE(xml.empty()) << name;
    if (name.starts_with("data_")) {
      const SchemaCheck c = checkAgainstSchema(xml, OnlineSchema::InvoiceData3);
      EXPECT_TRUE(c.valid) << name << "\n" << joined(c.messages);
      ++invoices;
      continue;
    }
    const SchemaCheck c = checkAgainstSchema(xml, OnlineSchema::InvoiceApi3);
    EXPECT_TRUE(c.valid) << name << "\n" << joined(c.messages);
    ++requests;
    // What an annulment request carries is a document of its own schema. (The invoices inside
    // the sample manage request are written to a draft of the data schema that had
    // privatePersonIndicator where the published one has customerVatStatus: the request's own
    // check covers them only as Base64 text.)
    for (const std::string& doc : embedded(xml, "invoiceAnnulment")) {
      const SchemaCheck d = checkAgainstSchema(doc, OnlineSchema::InvoiceAnnulment3);
      EXPECT_TRUE(d.valid) << name << " (annulment inside)\n" << joined(d.messages);
      ++annulments;
    }
  }
  EXPECT_GE(requests, 10);
  EXPECT_GE(invoices, 30);
  EXPECT_GE(annulments, 1);
}

// A schema that accepted anything would pass the samples too: a sample broken in one element,
// and a document of the other interface, are refused, and the message names what is wrong.
TEST(TaxSchema3Test, ABrokenDocumentIsRefusedNamingTheElement) {
  std::string xml = readFile(samples() / "tokenExchange.xml");
  ASSERT_NE(xml.find("<common:requestVersion>3.0</common:requestVersion>"), std::string::npos);
  std::string noLogin = std::regex_replace(xml, std::regex("<common:login>[^<]*</common:login>"), "");
  SchemaCheck c = checkAgainstSchema(noLogin, OnlineSchema::InvoiceApi3);
  EXPECT_FALSE(c.valid);
  EXPECT_NE(joined(c.messages).find("passwordHash"), std::string::npos) << joined(c.messages);

  const std::string data = readFile(samples() / "data_Belfoldi_termekertekesites.xml");
  const std::string badRate = std::regex_replace(data, std::regex("<vatPercentage>[^<]*</vatPercentage>"),
                                                 "<vatPercentage>27</vatPercentage>", std::regex_constants::format_first_only);
  ASSERT_NE(badRate, data);
  c = checkAgainstSchema(badRate, OnlineSchema::InvoiceData3);
  EXPECT_FALSE(c.valid);
  EXPECT_NE(joined(c.messages).find("vatPercentage"), std::string::npos) << joined(c.messages);
  EXPECT_NE(joined(c.messages).find("line "), std::string::npos) << joined(c.messages);

  // The two interfaces do not accept each other's documents.
  EXPECT_FALSE(checkAgainstSchema(data, OnlineSchema::InvoiceData).valid);
  EXPECT_FALSE(checkAgainstSchema(xml, OnlineSchema::InvoiceApi).valid);
  EXPECT_FALSE(checkAgainstSchema(data, OnlineSchema::InvoiceApi3).valid);
}

// The service's validation codes in the authority's Hungarian words.
TEST(TaxSchema3Test, ValidationCodesHaveTheirHungarianTexts) {
  EXPECT_EQ(v3::validationTextHu("INVALID_INVOICE_REFERENCE"),
            "A módosítás vagy érvénytelenítés olyan okiratra hivatkozik, amire vonatkozóan nem történt adatszolgáltatás.");
  EXPECT_EQ(v3::validationTextHu(" INCORRECT_COUNTY_CODE_SUPPLIER "), "Érvénytelen megyekód (eladó).");
  // A code without a text, an unknown code, a part of a key: none.
  EXPECT_EQ(v3::validationTextHu("SCHEMA_VIOLATION"), "");
  EXPECT_EQ(v3::validationTextHu("NO_SUCH_CODE"), "");
  EXPECT_EQ(v3::validationTextHu("ValidatorFaultType"), "");
  EXPECT_EQ(v3::validationMessage("NO_SUCH_CODE", "as the service says"), "as the service says");
  EXPECT_EQ(v3::validationMessage("", "as the service says"), "as the service says");
}

}  // namespace
}  // namespace vab::tax
