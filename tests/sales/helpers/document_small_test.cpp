// Small document functions: the printed tax number, the bank account asked once per invoice, the
// language word, the payer's envelope and the currency of a header.
#include "sales/helpers/document_small.h"

#include <gtest/gtest.h>

#include <fstream>

#include "helpers_fixture.h"
#include "platform/rt/registry.h"

namespace vab::sales::document_small_test {

using rt::Value;

TEST(TaxNumber, ElevenDigitsAreHyphenated) {
  struct Case {
    Value given;
    const char* want;
  } cases[] = {{Value("12345678242"), "12345678-2-42"}, {Value("12345678-2-42"), "12345678-2-42"},
               {Value("1234567824"), "1234567824"},     {Value(1234567824), ""},
               {Value(0), ""},                          {Value(""), ""},
               {Value("HU12345678"), "HU12345678"},     {Value::number(12345678242.0), "12345678-2-42"}};
  for (const auto& c : cases) EXPECT_EQ(ADOSZAM(c.given), c.want) << c.want;
}

TEST(LanguageWord, ByTheLastLetter) {
  const std::pair<const char*, const char*> cases[] = {
      {"ANEVA", "angolul"}, {"ANEVN", "németül"}, {"ANEVF", "franciául"}, {"ANEVO", "orosz"},
      {"ANEVS", "spanyolul"}, {"ANEVX", "idegen nyelven"}, {"", "idegen nyelven"}};
  for (const auto& [code, word] : cases) EXPECT_EQ(NYELVGEN(Value(code)), word) << code;
}

class DocumentSmall : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    document_small_detail::reset();
    rt::registerFunction("BOXMENU", [this](rt::Args a) {
      ++asked;
      offered = a[1].asArray()->size();
      return Value(choice);
    });
  }
  void write(const std::string& text) { std::ofstream(root_ + "/BANKSZLA.TXT", std::ios::binary) << text; }
  int asked = 0, choice = 2;
  size_t offered = 0;
};

TEST_F(DocumentSmall, BankAccountIsAskedOncePerInvoice) {
  EXPECT_TRUE(BANKVALASZ(Value("S1")).isNil());  // no file
  write("\r\n 11773016-11111018 \r\n\r\n10700024-12345678\r\n");
  EXPECT_EQ(BANKVALASZ(Value("S1")).stringOr(""), "10700024-12345678");
  EXPECT_EQ(offered, 2u);
  EXPECT_EQ(rt::callFunction("BANKVALASZ", {Value("S1")}).stringOr(""), "10700024-12345678");
  EXPECT_EQ(asked, 1);
  choice = 0;
  EXPECT_TRUE(BANKVALASZ(Value("S2")).isNil());
  EXPECT_TRUE(BANKVALASZ(Value("S2")).isNil());
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(BANKVALASZ(Value()).isNil());  // no key: asked again
  EXPECT_EQ(asked, 3);

  write("11773016-11111018");
  EXPECT_EQ(BANKVALASZ(Value("S3")).stringOr(""), "11773016-11111018");
  write("1177301");
  EXPECT_TRUE(BANKVALASZ(Value("S4")).isNil());
  EXPECT_EQ(asked, 3);
}

TEST_F(DocumentSmall, EnvelopeOfTheLiveDocumentsPayer) {
  std::vector<Value> printed;
  rt::registerFunction("BORITPR", [&](rt::Args a) {
    printed.push_back(a[1]);
    return Value();
  });
  const Value headers = makeTable("SZLAFEJ", "szlafej", {{"SZSZAM", 'C', 8, 0}, {"FIZETOKOD", 'N', 5, 0}}, {"SZSZAM"},
                                  {{Value("S1"), Value(12)}, {Value("S2"), Value(13)}});
  rt::publics::set("DB_File", headers);
  ASSERT_TRUE(DBSELECT(headers, Value(false), Value(1)));
  table::WorkArea& w = *table::workAreas().currentArea();
  w.seek(Value("S2"));
  ASSERT_TRUE(w.rlock());
  w.deleteRecord();
  w.unlockAll();
  table::createTable(root_ + "/OTHER.DBF", {{"X", 'N', 1, 0}});
  table::OpenSpec spec;
  spec.file = root_ + "/OTHER.DBF";
  const int other = table::workAreas().use(spec);
  for (const char* n : {"S1", "S2", "S9"}) SZBORITPR(Value(n));
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].numberOr(0), 12);
  EXPECT_EQ(table::workAreas().current(), other);
}

TEST_F(DocumentSmall, CurrencyOnlyInTheNineteenthField) {
  std::vector<table::FieldDef> f;
  for (int i = 1; i <= 19; ++i) f.push_back({"F" + std::to_string(i), 'C', 3, 0});
  makeTable("SZLAFEJ", "szlafej", f, {}, {{Value("a"), Value(), Value(), Value(), Value(), Value(), Value(), Value(),
                                           Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(),
                                           Value(), Value("EUR")}});
  makeTable("SZALLFEJ", "szallfej", {{"F1", 'C', 3, 0}}, {}, {{Value("a")}});
  for (const auto& [desc, want] : std::vector<std::pair<const char*, const char*>>{{"szlafej", "EUR"}, {"szallfej", ""}}) {
    ASSERT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(0)));
    table::workAreas().currentArea()->goTop();
    EXPECT_EQ(rt::callFunction("SZFDEVNEM").stringOr("?"), want) << desc;
  }
}

}  // namespace vab::sales::document_small_test
