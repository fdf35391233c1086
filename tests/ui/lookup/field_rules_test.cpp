// The field rules by table, read as kinds: "-" free, "ro" display-only, a check block by the
// routine it calls, "[...]" a rule array by its check.
#include "ui/lookup/field_rules.h"

#include <gtest/gtest.h>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "ui/lookup/switches.h"

namespace vab::lookup::field_rules_test {

using rt::Value;
using vab::testing::openSpec;

std::string kind(const Value& v) {
  if (v.isNil()) return "-";
  if (v.isLogical()) return v.asLogical() ? "T" : "ro";
  if (v.isBlock()) {
    const std::string s = v.asBlock()->source();
    return s.substr(3, s.find('(') - 3);
  }
  if (v.isArray()) return "[" + kind(v.asArray()->at(1)) + "]";
  return "?";
}

class FieldRules : public vab::testing::DataDirTest {
 protected:
  FieldRules() : DataDirTest("rules", "I", [](int) {}) {}
  void SetUp() override {
    DataDirTest::SetUp();
    rt::registerFunction("NYELVGEN", [](rt::Args a) {
      const std::string n = a[1].stringOr("");
      switch (n.empty() ? ' ' : n.back()) {
        case 'A': return Value("angolul");
        case 'N': return Value("németül");
        case 'O': return Value("orosz");
        default: return Value("idegen nyelven");
      }
    });
  }
  void TearDown() override {
    rt::unregisterFunction("NYELVGEN");
    DataDirTest::TearDown();
  }
  // The table `name` with the fields given, current, and its descriptor (three titles).
  Value table(const std::string& name, std::vector<table::FieldDef> fields, int titles = 2) {
    table::workAreas().closeAll();
    table::createTable(root_ + "/" + name + ".DBF", fields);
    table::workAreas().use(openSpec(root_ + "/" + name + ".DBF", name));
    std::vector<Value> t;
    for (int i = 1; i <= titles; ++i) t.push_back(Value("Cím " + std::to_string(i)));
    const Value d = makeDescriptor(TableHead{name, name, false, {}}, Value::array(t), Value::array(t));
    rt::publics::set(name, d);
    return d;
  }
  std::string rules(const Value& d, Value* russian = nullptr) {
    const Value r = KODELLGEN(d, russian);
    if (r.isNil()) return "NIL";
    std::string out;
    for (const Value& e : r.asArray()->items) out += (out.empty() ? "" : " ") + kind(e);
    return out;
  }
};

TEST_F(FieldRules, RowsByTableName) {
  using F = table::FieldDef;
  const F c2{"KOD", 'C', 2, 0}, n2{"KOD", 'N', 4, 0}, name{"NEV", 'C', 20, 0}, x{"X", 'C', 5, 0};
  struct Case {
    const char* table;
    std::vector<F> fields;
    const char* want;
  } cases[] = {
      {"TAROLOT", {c2, name}, "UCHAR -"},
      {"TAROLO2", {n2, {"TKOD", 'C', 2, 0}, name}, "KAZONOS [KODELLEDIT] -"},
      {"IABC", {n2, name}, "KAZONOS -"},
      {"IABC", {c2, name}, "- -"},
      {"MEGYE", {c2, name, x, {"Y", 'C', 1, 0}, {"Z", 'C', 1, 0}}, "UCHAR -"},
      {"TIPUS", {c2, name, x}, "ro ro ro"},
      {"PARTNER", {c2, name}, "NIL"},
      {"AGCSERE", {{"A1", 'C', 6, 0}, {"A2", 'C', 6, 0}}, "[KODELLEDIT] [KODELLEDIT]"},
      {"FADO", {c2, name, {"F1", 'C', 9, 0}, {"F2", 'C', 9, 0}, {"J", 'C', 1, 0}}, "UCHAR - KODELLOEDIT KODELLOEDIT UCHAR"},
  };
  for (const auto& c : cases) EXPECT_EQ(rules(table(c.table, c.fields)), c.want) << c.table;
}

TEST_F(FieldRules, CashDeskLocksItsSeventhFieldAtBranchSites) {
  std::vector<table::FieldDef> f{{"KOD", 'N', 2, 0}, {"NEV", 'C', 20, 0}, {"FSZ", 'C', 8, 0}, {"DEV", 'C', 3, 0},
                                 {"A", 'C', 1, 0},   {"B", 'C', 1, 0},    {"C", 'C', 1, 0},   {"D", 'C', 1, 0}};
  rt::publics::set("nTphKod", Value(2));
  EXPECT_EQ(rules(table("PENZTAR", f)), "KAZONOS - KODELLOEDIT UCHAR - - ro -");
  rt::publics::set("nTphKod", Value(1));
  EXPECT_EQ(rules(table("PENZTAR", f)), "KAZONOS - KODELLOEDIT UCHAR - - - -");
}

TEST_F(FieldRules, CountryNamesInFurtherLanguagesAreTitledOnce) {
  const Value d = table("ORSZAG", {{"KOD", 'C', 2, 0}, {"NEV", 'C', 20, 0}, {"EGYEB", 'C', 5, 0}, {"NEVA", 'C', 20, 0},
                                   {"NEVN", 'C', 20, 0}, {"MEGNEVEZO", 'C', 20, 0}},
                        3);
  Value russian;
  EXPECT_EQ(rules(d, &russian), "UCHAR - - - - -");
  EXPECT_EQ(russian.numberOr(0), 6);
  const auto& titles = d.asArray()->at(2).asArray()->items;
  ASSERT_EQ(titles.size(), 6u);
  EXPECT_EQ(titles[3].stringOr(""), "Megnevezés angolul");
  EXPECT_EQ(titles[4].stringOr(""), "Megnevezés németül");
  EXPECT_EQ(titles[5].stringOr(""), "Megnevezés orosz");
  EXPECT_EQ(d.asArray()->at(3).asArray()->size(), 6u);
  rules(d);
  EXPECT_EQ(d.asArray()->at(2).asArray()->size(), 6u);
}

}  // namespace vab::lookup::field_rules_test
