// The finance fields of the invoice tables: each job works on its own table, adds only what is
// missing and keeps the values of every field it moves.
#include <gtest/gtest.h>

#include "db/engine/engine.h"
#include "finance/tables/finstru_fixture.h"

namespace vab::finance {
namespace {

using rt::Value;
using namespace finstru_test;

class FinstruInvoiceTest : public FinstruTest {
 protected:
  void SetUp() override {
    FinstruTest::SetUp();
    rt::publics::set("DEVIZAS", Value(true));
  }
  // n fields F1..Fn (C 5), the last one holding "v<n>" in the one record; `last` renames it.
  Structure fields(int n, const char* last = nullptr) {
    Structure s;
    for (int i = 1; i <= n; ++i) s.push_back({"F" + std::to_string(i), 'C', 5, 0});
    if (last && n > 0) s.back().name = last;
    return s;
  }
  rt::Value table(const std::string& file, int n, const char* last = nullptr, const std::string& alias = {}) {
    std::vector<Value> row(static_cast<size_t>(n));
    row.back() = Value("v" + std::to_string(n));
    return make(file, fields(n, last), {row}, alias);
  }
  std::vector<std::string> tail(const Structure& s, size_t from) {
    std::vector<std::string> out;
    for (size_t i = from - 1; i < s.size(); ++i) out.push_back(s[i].name);
    return out;
  }
  using Names = std::vector<std::string>;
};

TEST_F(FinstruInvoiceTest, SalesHeaderGetsItsCurrencyTrioAndKeepsADisplacedField) {
  const struct {
    int count;
    const char* last;
    bool devizas;
    bool posting;
    Names wantFrom19;  // names from field 19 on
    bool converts;
  } cases[] = {
      {18, nullptr, true, false, {"DEVNEM", "DEVSZORZ", "DEVOSSZEG"}, true},
      {19, nullptr, true, false, {"DEVNEM", "DEVSZORZ", "DEVOSSZEG", "F19"}, true},
      {20, nullptr, true, false, {"F19", "F20", "DEVOSSZEG"}, true},
      {21, nullptr, true, false, {"F19", "F20", "F21"}, false},
      {18, nullptr, false, false, {}, false},
      {19, "SZFELJEL", true, true, {"DEVNEM", "DEVSZORZ", "DEVOSSZEG", "SZFELJEL"}, true},
      {21, nullptr, false, true, {"F19", "F20", "F21", "SZFELAZON", "SZFELJEL"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + (c.devizas ? " devizas" : "") + (c.posting ? " posting" : ""));
    rt::publics::set("DEVIZAS", Value(c.devizas));
    table("SZLAFEJ", c.count, c.last);
    const std::string before = bytes("SZLAFEJ");
    make("OTHER", {{"X", 'C', 1, 0}});
    select(rt::publics::get("other"));  // another table current: the header is still the one taken
    const Structure s = KSZFEJSTRU(c.posting);
    EXPECT_EQ(tail(s, 19), c.wantFrom19);
    table::workAreas().closeAll();
    EXPECT_EQ(bytes("SZLAFEJ") != before, c.converts);
    if (c.converts) {
      // The value of the last old field survives wherever it went.
      table::WorkArea* a = nullptr;
      ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(0)));
      a = table::workAreas().currentArea();
      a->goTop();
      const std::string old = c.last ? c.last : "F" + std::to_string(c.count);
      EXPECT_EQ(rt::alltrim(a->fieldGet(old).stringOr("")), "v" + std::to_string(c.count));
      EXPECT_EQ(a->fieldCount(), static_cast<int>(s.size()));
      table::workAreas().closeAll();
    }
  }
}

TEST_F(FinstruInvoiceTest, SupplierHeaderListAndItemUpgrades) {
  table("BSZLAFEJ", 20);
  const std::string header = bytes("BSZLAFEJ");
  const Structure h = BSZFSTRU(true);
  EXPECT_EQ(tail(h, 20), (Names{"BDEVNEM", "BDEVSZORZ", "BDEVOSSZEG", "F20", "BSZFELAZON", "BSZFELJEL"}));
  EXPECT_EQ(bytes("BSZLAFEJ"), header);  // a list only
  table::workAreas().closeAll();

  table("BSZLATET", 6);
  EXPECT_EQ(tail(BSZTETSTRU(false), 7), (Names{"BMFOKSZAM", "BARUCSOP"}));
  EXPECT_EQ(read("BSZLATET"), "F1 C(5) F2 C(5) F3 C(5) F4 C(5) F5 C(5) F6 C(5) BMFOKSZAM C(9) BARUCSOP C(3)\n|||||v6||\n");
  const std::string eight = bytes("BSZLATET");
  BSZTETSTRU(false);
  EXPECT_EQ(bytes("BSZLATET"), eight);
  // The reverse-charge pair once, however often the job runs.
  BSZTETSTRU(true);
  const std::string ten = bytes("BSZLATET");
  EXPECT_EQ(tail(BSZTETSTRU(true), 9), (Names{"BVTARIFA", "BFATOMEG"}));
  EXPECT_EQ(bytes("BSZLATET"), ten);
}

TEST_F(FinstruInvoiceTest, CopiesAndVatDatesAreAddedOnce) {
  table("SZLAFEJ", 3);
  EXPECT_EQ(tail(UJSZLASTRU(), 4), Names{"SZLAPLD"});
  table::workAreas().closeAll();
  KSZFEJAFA();
  KSZFEJAFA();
  EXPECT_EQ(read("SZLAFEJ"), "F1 C(5) F2 C(5) F3 C(5) KAFAKDATUM D\n||v3|\n");
  // Selected again afterwards, unlocked.
  EXPECT_NE(table::workAreas().areaOf("SZLAFEJ"), 0);
  table::workAreas().closeAll();
  table("BSZLAFEJ", 2);
  rt::callFunction("BSZFEJAFA", std::vector<Value>{});
  rt::callFunction("BSZFEJAFA", std::vector<Value>{});
  EXPECT_EQ(read("BSZLAFEJ"), "F1 C(5) F2 C(5) BAFAKDATUM D\n|v2|\n");
}

TEST_F(FinstruInvoiceTest, TheOldVatDateLeavesOnlyWhenTheUserAgreesToLoseItsDates) {
  std::vector<std::string> asked;
  Value answer("N");
  rt::registerFunction("RMESSAGEBOX", [&](rt::Args a) {
    asked.push_back(a[3].stringOr(""));
    return answer;
  });
  make("BSZLAFEJ", {{"BSZLASZAM", 'N', 10, 0}, {"BSZAFADAT", 'D', 8, 0}, {"BMEGJ", 'C', 5, 0}},
       {{Value(1), Value(rt::Date::fromYmd(2024, 3, 1)), Value("a")}, {Value(2), {}, Value("b")}});
  const std::string before = bytes("BSZLAFEJ");
  BSZFEJAFADEL();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find(" 1 rekordban"), std::string::npos) << asked[0];
  EXPECT_EQ(bytes("BSZLAFEJ"), before);
  table::workAreas().closeAll();
  answer = Value("I");
  BSZFEJAFADEL();
  EXPECT_EQ(read("BSZLAFEJ"), "BSZLASZAM N(10,0) BMEGJ C(5)\n1|a\n2|b\n");
  // Without the field: no question, nothing converted.
  table::workAreas().closeAll();
  const std::string after = bytes("BSZLAFEJ");
  BSZFEJAFADEL();
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(bytes("BSZLAFEJ"), after);
}

}  // namespace
}  // namespace vab::finance
