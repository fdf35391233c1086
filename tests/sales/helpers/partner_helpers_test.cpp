// A partner's last order date, the town line of the partner form filled from the postcode-town
// list, and the small value helpers.
#include "sales/helpers/partner_helpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "../sales_fixture.h"
#include "helpers_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/dbf.h"
#include "platform/table/table.h"

namespace vab::sales::partner_helpers_test {

using rt::Value;

// Puts a stand-in in place of a registered function for one test and the real one back after.
class Swap {
 public:
  Swap(const char* name, rt::NativeFn fn) : name_(name) {
    if (const rt::FunctionInfo* f = rt::findFunction(name)) saved_ = *f;
    rt::registerFunction(name, std::move(fn));
  }
  ~Swap() {
    if (saved_) rt::registerFunction(*saved_);
    else rt::unregisterFunction(name_);
  }
  Swap(const Swap&) = delete;
  Swap& operator=(const Swap&) = delete;

 private:
  std::string name_;
  std::optional<rt::FunctionInfo> saved_;
};

class PartnerHelpers : public vab::testing::HelpersTest {
 protected:
  // PARTNER: F1 code, ..., F20 the last order date; with `separatePostcode` a PIRSZAM field.
  void partners(const std::vector<std::pair<int, Value>>& rows, bool separatePostcode = false) {
    std::vector<table::FieldDef> f;
    for (int i = 1; i <= 20; ++i) f.push_back({"F" + std::to_string(i), i == 1 ? 'N' : i == 20 ? 'D' : 'C', i == 1 ? 6 : i == 20 ? 8 : 10, 0});
    if (separatePostcode) f.push_back({"PIRSZAM", 'C', 4, 0});
    std::vector<std::vector<Value>> r;
    for (const auto& [code, last] : rows) {
      std::vector<Value> row(20);
      row[0] = Value(code);
      row[19] = last;
      r.push_back(row);
    }
    makeTable("PARTNER", "partner", f, {"F1"}, r);
  }
  Value lastOrder(int code) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    EXPECT_TRUE(w->seek(Value(code)));
    return w->fieldGet(20);
  }
};

TEST_F(PartnerHelpers, LastOrderDateMovesOnlyForward) {
  partners({{1, date(2025, 3, 1)}, {2, Value(rt::Date())}});
  struct Case {
    int code;
    Value date;
    Value expect;
  } cases[] = {
      {1, date(2025, 3, 2), date(2025, 3, 2)},   // later: written
      {1, date(2025, 2, 1), date(2025, 3, 2)},   // earlier: kept
      {2, date(2020, 1, 1), date(2020, 1, 1)},   // nothing stored yet: any date is later
      {2, Value(rt::Date()), date(2020, 1, 1)},  // an empty date is never later
      {3, date(2030, 1, 1), Value()},            // unknown partner: nothing
  };
  for (const Case& c : cases) {
    PARTRDATKARB(Value(c.code), c.date);
    if (c.code == 3) continue;
    EXPECT_EQ(lastOrder(c.code).asDate().julian(), c.expect.asDate().julian()) << c.code;
  }
}

TEST_F(PartnerHelpers, AnEqualDateTakesNoLockWhileAnotherHolderHasTheRecord) {
  partners({{1, date(2025, 3, 1)}});
  bool shared = false;
  auto other = table::DbfFile::open(root_ + "/PARTNER.DBF", table::Engine::DbfNtx, false, false, &shared);
  ASSERT_TRUE(other);
  ASSERT_TRUE(other->lockRecord(1));
  int asked = 0;
  rt::registerFunction("MESSAGEBOX", [&asked](rt::Args) { ++asked; return Value("N"); });
  PARTRDATKARB(Value(1), date(2025, 3, 1));
  EXPECT_EQ(asked, 0);  // a lock attempt would have failed and asked
  PARTRDATKARB(Value(1), date(2025, 3, 5));
  EXPECT_GT(asked, 0);  // the later date wants the record and the holder keeps it
  other.reset();
  EXPECT_EQ(lastOrder(1).asDate().julian(), rt::Date::fromYmd(2025, 3, 1).julian());
}

// The town line at form position 6, the postcode line at 7, the county at 5.
class TownLine : public PartnerHelpers {
 protected:
  void SetUp() override {
    PartnerHelpers::SetUp();
    makeTable("HELYSEGK", "helysegk", {{"HIRSZ", 'C', 4, 0}, {"HNEV", 'C', 20, 0}, {"HMEGYE", 'C', 2, 0}},
              {"HIRSZ", "Upper(HNEV)"}, {{Value("1011"), Value("Budapest"), Value("01")}, {Value("6720"), Value("Szeged"), Value("06")}});
    makeTable("MEGYE", "megye", {{"MKOD", 'C', 2, 0}, {"MNEV", 'C', 20, 0}}, {"MKOD"}, {{Value("01"), Value("Budapest")}});
  }
  struct Form {
    std::string town, postcode, county;
    bool changed = false;
  };
  // Runs VAROSELL with the picker choosing `pick` (nothing: the user escapes); returns the fields set.
  std::vector<std::pair<int, std::string>> run(const Form& f, std::optional<int> pick, const Value& postcodePos = {}) {
    rt::PrivateScope scope;
    scope.declare("aGet", Value::array({Value(), Value(), Value(), Value(), Value(f.county), Value(f.town), Value(f.postcode)}));
    auto field = vab::testing::fakeObj({{"value", Value(f.town)}, {"changed", Value(f.changed)}, {"pos", Value(6)}});
    std::vector<std::pair<int, std::string>> set;
    kodell = 0;
    Swap active("XGETACTIVE", [&](rt::Args) { return vab::testing::val(field); });
    Swap check("KODELL", [&](rt::Args a) {
      ++kodell;
      EXPECT_EQ(a[3].logicalOr(true), false);  // an empty town is not allowed
      if (!pick) return Value(false);
      EXPECT_TRUE(DBSELECT(rt::publics::get("helysegk"), Value(false), Value(2)));
      table::workAreas().currentArea()->goTo(static_cast<uint32_t>(*pick));
      field->members["VALUE"] = table::workAreas().currentArea()->fieldGet(2);
      return Value(true);
    });
    Swap put("GETSET", [&](rt::Args a) {
      std::string v = a[2].stringOr("");
      if (a[3].isArray()) v += "+name";
      set.emplace_back(static_cast<int>(a[1].numberOr(0)), v);
      return Value();
    });
    EXPECT_TRUE(VAROSELL(postcodePos));
    return set;
  }
  int kodell = 0;
};

TEST_F(TownLine, ChosenTownFillsPostcodeAndCountyAsTheFormStands) {
  using Set = std::vector<std::pair<int, std::string>>;
  struct Case {
    const char* what;
    Form form;
    std::optional<int> pick;
    Set expect;
  } cases[] = {
      {"empty form", {"", "", ""}, 1, {{7, "1011"}, {5, "01+name"}}},
      {"postcode kept when the line was not changed", {"", "9999", ""}, 1, {}},
      {"county kept when the line was not changed", {"", "", "06"}, 2, {{7, "6720"}}},
      {"a changed line rewrites both", {"", "9999", "06", true}, 1, {{7, "1011"}, {5, "01+name"}}},
      {"nothing chosen", {"", "", ""}, std::nullopt, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.form, c.pick), c.expect) << c.what;
}

TEST_F(TownLine, AFilledTownLineOrNoTownListDoesNothing) {
  EXPECT_TRUE(run({"Budapest", "", ""}, 1).empty());
  EXPECT_EQ(kodell, 0);
  rt::publics::release("helysegk");
  EXPECT_TRUE(run({"", "", ""}, 1).empty());
  EXPECT_EQ(kodell, 0);
}

TEST_F(TownLine, ASeparatePostcodeFieldGetsThePostcodeOnlyWhereTheCallerSays) {
  partners({}, true);
  EXPECT_EQ(run({"", "", ""}, 1, Value(9)), (std::vector<std::pair<int, std::string>>{{9, "1011"}}));
  EXPECT_TRUE(run({"", "", ""}, 1).empty());
}

TEST(PartnerValueHelpers, TwoDecimalsAndLetters) {
  struct N {
    double in, out;
  } numbers[] = {{12.3456, 12.35}, {-12.345, -12.35}, {0.005, 0.01}, {999999999999.99, 999999999999.99}, {1e12, 0}};
  for (const N& n : numbers) EXPECT_DOUBLE_EQ(NTAG(Value::number(n.in)), n.out) << n.in;
  EXPECT_EQ(KIVK(Value(true)), "I");
  EXPECT_EQ(KIVK(Value(false)), "N");
  EXPECT_EQ(KIVK(Value()), "N");
  // Index keys call it through the registry: it must be allowed there.
  ASSERT_NE(rt::findFunction("KIVK"), nullptr);
  EXPECT_TRUE(rt::findFunction("KIVK")->pure);
}

TEST_F(PartnerHelpers, InvoiceNumberMarker) {
  EXPECT_FALSE(SZLASGAT());
  std::ofstream(root_ + "/SZLASTNM.TXT") << "";
  EXPECT_TRUE(SZLASGAT());
}

}  // namespace vab::sales::partner_helpers_test
