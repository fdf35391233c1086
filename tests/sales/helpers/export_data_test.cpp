// Export data of a printed document: read from the document's own or the default file, edited,
// and written back to where it came from, to the language default and to the document's file.
#include "sales/helpers/export_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "helpers_fixture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "sales/helpers/variants.h"

namespace vab::sales::export_data_test {

using rt::Value;
namespace fs = std::filesystem;

class ExportData : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    variants_detail::reset();
    for (const char* f : {"WMG", "SAYGEN", "ABLAKZAR"}) rt::registerFunction(f, [](rt::Args) { return Value(); });
    rt::registerFunction("ABLAKNYIT", [this](rt::Args) {
      ++windows;
      return Value();
    });
    rt::registerFunction("GETGEN", [this](rt::Args a) {
      fields.push_back(a[8]);
      return Value();
    });
    // The clerk types `typed` into field 1 and ends with `key`.
    rt::registerFunction("READMODALR", [this](rt::Args) {
      if (!typed.empty()) {
        Value v(typed);
        rt::evalBlock(fields.at(0), std::span<Value>(&v, 1));
      }
      fields.clear();
      return Value(key);
    });
  }
  void write(const std::string& name, const std::string& text) {
    fs::create_directories(fs::path(root_ + "/" + name).parent_path());
    std::ofstream(root_ + "/" + name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) {
    std::ifstream in(root_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The header table of the document, current under its alias.
  void header(const char* alias) {
    table::createTable(root_ + "/" + alias + ".DBF", {{"SZAM", 'C', 10, 0}});
    table::OpenSpec spec;
    spec.file = root_ + "/" + alias + ".DBF";
    spec.alias = alias;
    table::workAreas().use(spec);
  }
  static std::string el(const Value& a, int i) { return std::string(rt::rtrim(a.asArray()->at(i).stringOr(""))); }

  int windows = 0;
  std::vector<Value> fields;
  std::string typed;
  int key = 3;
};

TEST_F(ExportData, MarkerFileAsksNothing) {
  write("EXPNBEK.TXT", "");
  write("EXPSZLA.TXT", "FOB");
  const Value got = SZEGYEBBE(Value("2019100005"));
  ASSERT_EQ(got.asArray()->size(), 13u);
  for (int i = 1; i <= 13; ++i) EXPECT_EQ(got.asArray()->at(i).stringOr("?"), std::string(40, ' ')) << i;
  EXPECT_EQ(windows, 0);
}

TEST_F(ExportData, LinesFillTheElementsInOrder) {
  struct Case {
    int lines;
    int filled;
  } cases[] = {{5, 5}, {20, 13}};
  for (const auto& c : cases) {
    std::string text;
    for (int i = 1; i <= c.lines; ++i) text += (i > 1 ? "\r\n" : "") + (i == 11 ? std::string("2019.03.04") : "L" + std::to_string(i));
    write("EXPSZLA.TXT", text);
    key = 27;
    const Value got = SZEGYEBBE(Value("2019100005"));
    EXPECT_EQ(el(got, 1), "L1");
    EXPECT_EQ(el(got, 5), "L5");
    EXPECT_EQ(el(got, 6), c.filled > 5 ? "L6" : "");
    EXPECT_EQ(el(got, 13), c.filled == 13 ? "L13" : "");
    EXPECT_EQ(got.asArray()->at(11).isDate(), true);
    EXPECT_EQ(got.asArray()->at(11).asDate(), c.filled > 5 ? rt::Date::fromYmd(2019, 3, 4) : rt::Date());
    EXPECT_EQ(read("EXPSZLA.TXT"), text);  // Esc writes nothing
  }
}

TEST_F(ExportData, LanguageDefaultIsWrittenToo) {
  write("EXPSZLA.TXT", "FOB");
  typed = "CIF Hamburg";
  const Value got = SZEGYEBBE(Value("2019100005"), Value("N"));
  EXPECT_EQ(el(got, 1), "CIF Hamburg");
  EXPECT_TRUE(read("EXPSZLA.TXT").starts_with("CIF Hamburg\r\n"));
  EXPECT_EQ(read("EXPSZLAN.TXT"), read("EXPSZLA.TXT"));
  const std::string lang = read("EXPSZLAN.TXT");
  EXPECT_EQ(std::count(lang.begin(), lang.end(), '\n'), 12);
}

TEST_F(ExportData, InvoiceOfTheVariantTakesItsDeliveryNotesData) {
  rt::publics::set("FelhNev", Value("SUTU GmbH"));
  header("SZLAFEJ");
  write("SZLASZOV/L9200007.TXT", "EXW\r\nGyőr");
  typed = "DAP Wien";
  const Value got = SZEGYEBBE(Value("2019100005"), Value(), Value("2019200007"));
  EXPECT_EQ(el(got, 2), "Győr");
  EXPECT_TRUE(read("SZLASZOV/R9100005.TXT").starts_with("DAP Wien\r\nGyőr\r\n"));
  EXPECT_EQ(read("SZLASZOV/L9200007.TXT"), read("SZLASZOV/R9100005.TXT"));
  EXPECT_FALSE(fs::exists(root_ + "/EXPSZLA.TXT"));
}

}  // namespace vab::sales::export_data_test
