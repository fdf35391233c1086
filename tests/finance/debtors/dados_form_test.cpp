// The debtor list's selection form: the criteria it hands the list when accepted untouched, the
// checks that refuse reversed ranges and unknown notice levels, the forint field, the window's
// size with every optional row on, and Esc leaving without a list and with the date format and
// the caller's entry fields back.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "dados_fixture.h"
#include "finance/debtors/debtor_list.h"
#include "platform/rt/strings.h"

namespace vab::testing {
namespace {

// An entry field as the form builds it: its name, check and data block, and the members the form
// sets on it.
class StandInGet : public rt::Object {
 public:
  explicit StandInGet(std::vector<Value> parts) : parts(std::move(parts)) {}
  std::string className() const override { return "GET"; }
  Value getMember(std::string_view n) override {
    const auto it = members.find(rt::upper(std::string(n)));
    return it == members.end() ? Value() : it->second;
  }
  void setMember(std::string_view n, const Value& v) override { members[rt::upper(std::string(n))] = v; }
  std::vector<Value> parts;  // name, check, data block
  std::map<std::string, Value> members;
};
StandInGet& entryOf(const Value& g) { return static_cast<StandInGet&>(*g.asObject()); }

class DadosForm : public DadosTest {
 protected:
  void SetUp() override {
    DadosTest::SetUp();
    for (const char* n : {"ABLAKNYIT", "SAYGEN", "GETGEN", "HELPCOLLECT", "HELPCLOSE", "READMODALR", "ADOS_LEV", "KODELLEDIT", "V_DEVIZA"})
      replace(n);
    for (const char* n : {"SAYGEN", "HELPCOLLECT", "HELPCLOSE"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("KODELLEDIT", [](rt::Args) { return Value(true); });
    rt::registerFunction("V_DEVIZA", [](rt::Args) { return Value(true); });
    rt::registerFunction("ABLAKNYIT", [this](rt::Args a) {
      for (int i = 1; i <= 4; ++i) window.push_back(static_cast<int>(a[1].asArray()->at(i).numberOr(0)));
      windowTitle = a[2].asArray()->at(1).stringOr("");
      return Value();
    });
    // An entry field: its name, check and data block.
    rt::registerFunction("GETGEN", [](rt::Args a) { return Value(rt::ObjectPtr(std::make_shared<StandInGet>(std::vector<Value>{a[9], a[7], a[8]}))); });
    rt::registerFunction("READMODALR", [this](rt::Args a) {
      gets.clear();
      for (const Value& g : a[1].asArray()->items) gets[entryOf(g).parts[0].stringOr("")] = g;
      formatInForm = rt::currentTask().settings.dateFormat;
      return Value(script ? script() : 3);
    });
    rt::registerFunction("ADOS_LEV", [this](rt::Args a) {
      ++lists;
      listArgs = {a[1], a[2], a[3], a[4]};
      for (const char* n : {"dAlsD", "also", "felso", "cElso", "PartTol", "PartIg", "lForint", "cDevNem", "aFelt"}) seen[n] = util::varValue(n);
      return Value();
    });
    rt::currentTask().settings.dateFormat = "dd/mm/yyyy";
  }
  void TearDown() override {
    rt::currentTask().settings.dateFormat = "yyyy.mm.dd";
    DadosTest::TearDown();
  }
  // Types into a field, as the entry field's data block takes it, and answers its check.
  bool enter(const std::string& name, const Value& v) {
    const Value& g = gets.at(name);
    std::vector<Value> arg{v};
    rt::evalBlock(entryOf(g).parts[2], std::span<Value>(arg));
    const Value valid = entryOf(g).parts[1];
    return !valid.isBlock() || rt::evalBlock(valid).logicalOr(false);
  }

  std::vector<int> window;
  std::string windowTitle, formatInForm;
  std::map<std::string, Value> gets, seen;
  std::function<int()> script;
  std::vector<Value> listArgs;
  int lists = 0;
};

TEST_F(DadosForm, EmptyAcceptRunsTheListWithEmptyCriteria) {
  finance::debtors::ADOS_BE(Value("C"), Value(true));
  ASSERT_EQ(lists, 1);
  EXPECT_EQ(windowTitle, "Tartozó cégek listája");
  EXPECT_EQ(listArgs[0].stringOr(""), "Tartozó cégek listája");
  EXPECT_EQ(listArgs[1].stringOr(""), "C");
  EXPECT_FALSE(listArgs[2].logicalOr(true));
  EXPECT_TRUE(listArgs[3].logicalOr(false));
  EXPECT_TRUE(seen["dAlsD"].isDate() && seen["dAlsD"].asDate().empty());
  EXPECT_EQ(seen["also"].numberOr(-1), 0);
  EXPECT_EQ(seen["felso"].numberOr(-1), 0);
  EXPECT_EQ(seen["cElso"].stringOr(""), " ");
  EXPECT_TRUE(seen["lForint"].isNil());
  ASSERT_TRUE(seen["aFelt"].isArray());
  EXPECT_EQ(seen["aFelt"].asArray()->size(), 23u);
  // The form's own date format while it reads; the caller's once it is closed.
  EXPECT_EQ(formatInForm, "yyyy.mm.dd");
  EXPECT_EQ(rt::currentTask().settings.dateFormat, "dd/mm/yyyy");
  EXPECT_FALSE(rt::varExists("PartTol"));
  // The partner codes name their row of the criteria, 6; no other field names one.
  for (const auto& [name, g] : gets) {
    SCOPED_TRACE(name);
    const Value sub = entryOf(g).members["SUBSCRIPT"];
    if (name == "PartTol" || name == "PartIg") {
      ASSERT_TRUE(sub.isArray());
      EXPECT_EQ(sub.asArray()->size(), 1u);
      EXPECT_EQ(sub.asArray()->at(1).numberOr(0), 6);
    } else {
      EXPECT_TRUE(sub.isNil());
    }
  }
  EXPECT_EQ(gets.count("PartTol"), 1u);
}

TEST_F(DadosForm, ReversedRangesAndUnknownLevelsAreRefused) {
  struct Case {
    Value from, to;
    bool ok;
  } partners[] = {{Value(20), Value(10), false}, {Value(10), Value(20), true}, {Value(10), Value(0), true}, {Value(10), Value(10), true}};
  std::vector<bool> got;
  script = [&] {
    for (const Case& c : partners) {
      enter("PartTol", c.from);
      got.push_back(enter("PartIg", c.to));
    }
    for (const char* level : {" ", "E", "M", "T"}) EXPECT_TRUE(enter("cElso", Value(level))) << level;
    EXPECT_FALSE(enter("cElso", Value("X")));
    EXPECT_EQ(gets.count("cKatIg"), 0u);
    return 27;
  };
  finance::debtors::ADOS_BE();
  ASSERT_EQ(got.size(), 4u);
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], partners[i].ok) << i;
  // The category row takes the partner row's place in the BIDO installation, with its own check.
  rt::publics::set("FelhNev", Value("BIDO Kft."));
  script = [&] {
    EXPECT_EQ(gets.count("PartTol"), 0u);
    enter("cKatTol", Value("BB  "));
    EXPECT_FALSE(enter("cKatIg", Value("AA  ")));
    EXPECT_TRUE(enter("cKatIg", Value("    ")));
    EXPECT_TRUE(enter("cKatIg", Value("CC  ")));
    return 3;
  };
  finance::debtors::ADOS_BE();
  ASSERT_EQ(lists, 1);
  EXPECT_TRUE(listArgs[2].logicalOr(false));
}

TEST_F(DadosForm, EscLeavesWithoutAListAndGivesEverythingBack) {
  rt::PrivateScope scope;
  const Value callers = Value::array({Value("caller's field")});
  scope.declare("GetList", callers);
  script = [&] {
    enter("also", Value(30));
    return 27;
  };
  finance::debtors::ADOS_BE();
  EXPECT_EQ(lists, 0);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(rt::currentTask().settings.dateFormat, "dd/mm/yyyy");
  Value now;
  ASSERT_TRUE(rt::findVar("GetList", now));
  EXPECT_EQ(now.asArray(), callers.asArray());
  EXPECT_EQ(now.asArray()->size(), 1u);
  EXPECT_FALSE(rt::varExists("also"));
}

TEST_F(DadosForm, ForintFieldAndTheWindowWithEveryOptionalRow) {
  // Business lines (the marker file), export accounts, the B.U.B.E. ledger row, four-digit years.
  marker("KIRLISTA.TXT", "1");
  rt::publics::set("lAgExport", Value(true));
  rt::publics::set("FelhNev", Value("B.U.B.E. Kft."));
  rt::publics::set("SMEvezred", Value(true));
  const std::pair<const char*, Value> cases[] = {{"N", Value(false)}, {"I", Value(true)}, {" ", Value()}};
  for (const auto& [typed, want] : cases) {
    window.clear();
    script = [&, typed = typed] {
      EXPECT_TRUE(enter("cForint", Value(typed)));
      EXPECT_FALSE(enter("cForint", Value("X")));
      enter("cForint", Value(typed));
      EXPECT_EQ(gets.count("cDevNem"), 1u);
      EXPECT_EQ(gets.count("cFokszam"), 1u);
      EXPECT_EQ(gets.count("nUzletagB1"), 1u);
      return 3;
    };
    finance::debtors::ADOS_BE();
    EXPECT_EQ(window, (std::vector<int>{6, 9, 19, 68}));
    EXPECT_EQ(seen["lForint"].isNil(), want.isNil()) << typed;
    if (!want.isNil()) {
      EXPECT_EQ(seen["lForint"].logicalOr(!want.asLogical()), want.asLogical()) << typed;
    }
  }
}

}  // namespace
}  // namespace vab::testing
