// The amount typed into a selection list's cell, checked against what the list shows, and the
// small companions of both selections.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "finance/settlement/amount_entry.h"
#include "finance/settlement/selection.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "sales/helpers/helpers_fixture.h"
#include "util/byname.h"
#include <map>

namespace vab::testing {
namespace {

using rt::Value;
using namespace vab::finance::settle;

// A member bag standing for the browse's column or the cell editor.
class SselObject : public rt::Object {
 public:
  std::string className() const override { return "SselObject"; }
  Value getMember(std::string_view name) override {
    auto it = members.find(std::string(name));
    return it == members.end() ? Value() : it->second;
  }
  void setMember(std::string_view name, const Value& v) override { members[std::string(name)] = v; }
  Value callMethod(std::string_view name, rt::Args a) override {
    if (name == "GetData") return typed;
    if (name == "UnDo") return ++undone, Value();
    if (name == "GetColumn") return columns.at(static_cast<size_t>(a[1].numberOr(1)) - 1);
    return {};
  }
  std::map<std::string, Value> members;
  std::vector<Value> columns;
  Value typed;
  int undone = 0;
};

Value column(const Value& shown) {
  auto c = std::make_shared<SselObject>();
  c->members["dataLink"] = Value(rt::CodeBlock::fromFunction([shown](rt::Args) { return shown; }));
  return Value(rt::ObjectPtr(c));
}
Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }
std::string shown(const Value& a) {
  std::string s;
  for (const Value& v : a.asArray()->items) s += (s.empty() ? "" : ",") + (v.isNil() ? std::string("nil") : std::string(rt::alltrim(rt::str(v.numberOr(0), 12, 2))));
  return s;
}

class SselAmount : public HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    resetAmountEntry();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      said.push_back(a[3].stringOr(""));
      return Value(answer);
    });
  }
  void TearDown() override {
    resetAmountEntry();
    HelpersTest::TearDown();
  }
  // The list shows the row as column 1 (mark), 2 (invoice amount), 3 (paid).
  void showRow(const char* mark, const Value& amount, const Value& paid) {
    auto b = std::make_shared<SselObject>();
    b->columns = {column(Value(mark)), column(amount), column(paid)};
    browse = Value(rt::ObjectPtr(b));
    const Value bv = browse;
    rt::registerFunction("GETTBROWS", [bv](rt::Args) { return bv; });
  }
  std::shared_ptr<SselObject> editor(double typed) {
    auto x = std::make_shared<SselObject>();
    x->typed = Value::number(typed, 2);
    x->members["cPicture"] = Value("9999999.99");
    return x;
  }
  Value browse;
  std::vector<std::string> said;
  std::string answer = "N";
};

TEST_F(SselAmount, EntriesAgainstTheShownRemainder) {
  struct Case {
    const char* what;
    const char* mark;
    Value amount, paid;  // as the list shows them
    double typed;
    bool accepted;
    const char* message;  // part of what is said ("" nothing)
    const char* amounts;  // aFizFt afterwards
  } cases[] = {
      {"exactly the remainder", "->A2", Value("1,000.00"), Value("400.00"), 600.00, true, "", "100.00,600.00,300.00"},
      {"one fillér above",
       "->A2", Value("1,000.00"), Value("400.00"), 600.01, false,
       "Az érték (600.01) nem haladhatja meg|a hátralék értékét (600.00)", "100.00,200.00,300.00"},
      {"the remainder's other sign", "->A2", Value::number(1000, 2), Value::number(400, 2), -5, false, "előjele eltér",
       "100.00,200.00,300.00"},
      {"an invoice not marked", "  A2", Value::number(1000, 2), Value::number(0, 2), 5, false,
       "Csak a kijelölt tételeket módosíthatja !", "100.00,200.00,300.00"},
      {"a smaller amount", "->A2", Value::number(1000, 2), Value::number(0, 2), 123.45, true, "", "100.00,123.45,300.00"},
  };
  for (const Case& c : cases) {
    said.clear();
    showRow(c.mark, c.amount, c.paid);
    const Value sel = arr({Value("A1"), Value("A2"), Value("A3")});
    const Value fiz = arr({Value::number(100, 2), Value::number(200, 2), Value::number(300, 2)});
    const Value rec = arr({Value(1), Value(2), Value(3)});
    const Value kell = arr({});
    int totals = 0;
    const Value bOssz(rt::CodeBlock::fromFunction([&totals](rt::Args) { return ++totals, Value(); }));
    auto x = editor(c.typed);
    const bool ok = FTELL(Value(rt::ObjectPtr(x)), sel, fiz, rec, Value(2), Value(7), bOssz, kell);
    EXPECT_EQ(ok, c.accepted) << c.what;
    EXPECT_EQ(shown(fiz), c.amounts) << c.what;
    EXPECT_EQ(totals, c.accepted ? 1 : 0) << c.what;
    EXPECT_EQ(x->undone, c.accepted ? 0 : 1) << c.what;  // a refusal puts the cell back
    EXPECT_EQ(x->members["cargo"].logicalOr(false), c.accepted) << c.what;
    if (*c.message) {
      ASSERT_EQ(said.size(), 1u) << c.what;
      EXPECT_NE(said[0].find(c.message), std::string::npos) << said[0];
    } else {
      EXPECT_TRUE(said.empty()) << c.what;
    }
    // The supplier side knows no confirmation: the same refusals.
    said.clear();
    auto y = editor(c.typed);
    EXPECT_EQ(BFTELL(Value(rt::ObjectPtr(y)), sel, fiz, rec, Value(2), Value(7), bOssz), c.accepted) << c.what;
  }
}

TEST_F(SselAmount, ZeroTakesTheInvoiceOutAndTheSwitchAllowsMoreAfterConfirmation) {
  showRow("->C", Value::number(500, 2), Value::number(0, 2));
  const Value sel = arr({Value("A"), Value("B"), Value("C"), Value("D"), Value("E")});
  const Value fiz = arr({Value::number(1, 2), Value::number(2, 2), Value::number(3, 2), Value::number(4, 2), Value::number(5, 2)});
  const Value rec = arr({Value(1), Value(2), Value(3), Value(4), Value(5)});
  const Value kell = arr({});
  auto x = editor(0);
  ASSERT_TRUE(FTELL(Value(rt::ObjectPtr(x)), sel, fiz, rec, Value(3), Value(7), Value(), kell));
  EXPECT_EQ(ALEN(sel), 4);
  EXPECT_EQ(ALEN(fiz), 4);
  EXPECT_EQ(ALEN(rec), 4);
  EXPECT_EQ(sel.asArray()->at(3).stringOr(""), "D");
  EXPECT_TRUE(sel.asArray()->at(5).isNil());
  EXPECT_EQ(shown(fiz), "1.00,2.00,4.00,5.00,nil");

  // "SZFIZLTB.TXT": a larger amount is asked; confirmed, the remainder is kept beside it.
  std::ofstream(root_ + "/SZFIZLTB.TXT") << "\x01\xff";
  resetAmountEntry();
  ASSERT_TRUE(FIZLEHETTOBB());
  showRow("->B", Value::number(500, 2), Value::number(100, 2));
  for (const char* ans : {"N", "I"}) {
    answer = ans;
    said.clear();
    auto y = editor(450);
    const bool ok = FTELL(Value(rt::ObjectPtr(y)), sel, fiz, rec, Value(2), Value(7), Value(), kell);
    EXPECT_EQ(ok, std::string(ans) == "I");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "A beírt érték nagyobb a számla hátralék értéknél !|Jóváhagyja ?");
  }
  EXPECT_EQ(shown(fiz), "1.00,450.00,4.00,5.00,nil");
  EXPECT_EQ(shown(kell), "0.00,400.00");
  std::filesystem::remove(root_ + "/SZFIZLTB.TXT");
  EXPECT_TRUE(FIZLEHETTOBB());  // kept for the run
}

TEST_F(SselAmount, SmallCompanions) {
  EXPECT_EQ(COLERTEK(column(Value("1,234.50"))).numberOr(0), 1234.5);
  EXPECT_EQ(COLERTEK(column(Value::number(7, 2))).numberOr(0), 7);
  EXPECT_EQ(ALEN(Value("x")), 0);
  EXPECT_EQ(ALEN(arr({Value(1), Value(2), Value()})), 2);
  EXPECT_FALSE(KIVELEM(arr({}), Value("A")));
  EXPECT_TRUE(KIVELEM(arr({Value("A"), Value()}), Value("A")));
  EXPECT_TRUE(NINCSSEL(arr({})));
  EXPECT_TRUE(NINCSSEL(arr({Value(), Value()})));
  EXPECT_FALSE(NINCSSEL(arr({Value(), Value("123")})));
  const Value abc = arr({Value("A"), Value("B"), Value("C")});
  ADELSLOT(abc, 2);
  EXPECT_EQ(abc.asArray()->size(), 3u);
  EXPECT_EQ(abc.asArray()->at(2).stringOr(""), "C");
  EXPECT_TRUE(abc.asArray()->at(3).isNil());
}

TEST_F(SselAmount, TheTotalRoundedToFiveForints) {
  struct Case {
    Value total;
    Value cDev;
    double after;
  } cases[] = {
      {Value::number(1002.40, 2), Value(), 1000}, {Value::number(1008, 2), Value(""), 1010},
      {Value::number(1005, 2), Value(), 1005},    {Value::number(1002.40, 2), Value("EUR"), 1002.40},
  };
  for (const Case& c : cases) {
    rt::PrivateScope scope;
    scope.declare("OsszFt", c.total);
    SZSELKEREK(c.cDev);
    EXPECT_EQ(util::varValue("OsszFt").numberOr(0), c.after) << c.total.numberOr(0);
  }
}

TEST_F(SselAmount, OfferTestsOnTheCurrentRecord) {
  makeTable("SSELT", "sselt", {{"F1", 'N', 1, 0}, {"F2", 'C', 4, 0}}, {"F1"},
            {{Value(5), Value("ATU")}, {Value(4), Value("KP")}, {Value(6), Value("")}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("sselt"), Value(false), Value(0)));
  table::WorkArea* w = table::workAreas().currentArea();
  const Value states = arr({Value(0), Value(2), Value(3), Value(5), Value(4)});  // a fifth is never read
  struct Case {
    uint32_t rec;
    bool state;
    Value code;
    bool mode;
  } cases[] = {{1, true, Value("-AT"), true}, {2, false, Value("-AT"), false}, {3, false, Value(), true},
               {2, false, Value("+"), true},  {1, true, Value("+NBM"), false}};
  for (const Case& c : cases) {
    w->goTo(c.rec);
    EXPECT_EQ(AKESZVIZSG(states, 1), c.state) << c.rec;
    EXPECT_EQ(FIZMODVIZSG(c.code, 2), c.mode) << c.rec << c.code.stringOr("nil");
  }
}

}  // namespace
}  // namespace vab::testing
