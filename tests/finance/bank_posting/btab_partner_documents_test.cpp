// F5 of the bank form: the partner's earlier bank documents, listed in partner order from the
// last one, deleted documents never among them, the form's hot keys and the browse's order names
// given back on every way out.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "btab_stand_in.h"
#include "finance/bank_posting/bank_tables.h"
#include "master/master_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace bank = finance::bank;
namespace pub = rt::publics;
using BtabDocRow = std::vector<std::pair<const char*, Value>>;

// An entry field of the form as the field helpers reach it: its subscript, and what is set in it.
class BtabEntryField : public rt::Object {
 public:
  explicit BtabEntryField(int sub) : sub_(sub) {}
  std::string className() const override { return "BtabEntryField"; }
  Value getMember(std::string_view name) override {
    if (rt::upper(std::string(name)) == "SUBSCRIPT") return Value::array({Value(sub_)});
    return Value();
  }
  Value callMethod(std::string_view name, rt::Args a) override {
    const std::string n = rt::upper(std::string(name));
    if (n == "SETDATA") data = a[1];
    if (n == "SETFOCUS") ++focused;
    return Value();
  }
  Value data;
  int focused = 0;

 private:
  int sub_;
};

class BtabPartnerDocumentsTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("btabpd");
    rt::setTaskDataDir(data_.string());
    rt::setDefaultDataDir(data_.string());
    ASSERT_TRUE(bank::createBankTables());
    openDataDir();
    // Serial, partner, deleted.
    for (auto [serial, partner, deleted] : {std::tuple{1, 7, false}, {2, 3, false}, {3, 7, true}, {4, 7, false}, {5, 9, false}})
      appendRecord("bankbiz",
                   BtabDocRow{{"BBSORSZAM", Value(serial)}, {"BBPARNER", Value(partner)}, {"BBTIPUS", Value("-AT ")},
                              {"BBOSSZEG", Value::number(serial * 100.0, 2)}},
                   deleted);
    table::workAreas().closeAll();
    stand_.emplace_back("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return Value("");
    });
    stand_.emplace_back("KODBROWSE", [this](rt::Args a) {
      table::WorkArea* w = table::workAreas().currentArea();
      seenDeletedHidden = rt::currentTask().settings.deleted;
      seenOrdNev = util_ordNev();
      startSerial = static_cast<int>(w->fieldGet(1).numberOr(0));
      const Value bof = a[10], eof = a[11];
      bounded = bof.isBlock() && eof.isBlock();
      // The rows the browse would show: from the top of its range to its end.
      listed.clear();
      const uint32_t here = w->recNo();
      if (bounded) {
        while (!rt::evalBlock(bof).logicalOr(true)) w->skip(-1);
        w->skip(1);
        if (w->bof()) w->goTop();
        for (; !rt::evalBlock(eof).logicalOr(true); w->skip(1)) listed.push_back(static_cast<int>(w->fieldGet(1).numberOr(0)));
      } else {
        for (w->goTop(); !w->eof(); w->skip(1)) listed.push_back(static_cast<int>(w->fieldGet(1).numberOr(0)));
      }
      w->goTo(here);
      return pick;
    });
    rt::PrivateScope* scope = new rt::PrivateScope;
    scope_.reset(scope);
    aGet_ = &scope->declare("aGet", Value::array(std::vector<Value>(31)));
    scope->declare("aOrdNev", Value::array({Value("Sorszám"), Value("Partner")}));
    std::vector<Value> gets;
    for (int sub : {6, 8, 9, 14, 15}) {
      fields[sub] = std::make_shared<BtabEntryField>(sub);
      gets.emplace_back(rt::ObjectPtr(fields[sub]));
    }
    scope->declare("GetList", Value::array(gets));
  }
  void TearDown() override {
    scope_.reset();
    stand_.clear();
    closeDataDir();
  }
  static std::string util_ordNev() {
    Value v;
    if (!rt::findVar("aOrdNev", v)) return "none";
    return std::to_string(v.isArray() ? v.asArray()->size() : 99);
  }
  void run(const Value& partner) {
    aGet_->asArray()->at(6) = partner;
    rt::callFunction("BBTALLOZ", {Value(), Value(false)});
  }

  std::vector<std::string> messages;
  std::vector<int> listed;
  int startSerial = 0;
  bool bounded = false, seenDeletedHidden = false;
  std::string seenOrdNev;
  Value pick = Value::array();
  Value* aGet_ = nullptr;
  std::unique_ptr<rt::PrivateScope> scope_;
  std::deque<BtabStandIn> stand_;
  std::map<int, std::shared_ptr<BtabEntryField>> fields;
};

TEST_F(BtabPartnerDocumentsTest, PartnersDocumentsFromTheLastOneWithoutDeletedOnes) {
  const Value f5 = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||F5}"));
  rt::callFunction("SETKEY_R", {Value(-4), f5});
  const bool deletedWas = rt::currentTask().settings.deleted;
  rt::currentTask().settings.deleted = false;
  run(Value(7));
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(bounded);
  EXPECT_EQ(listed, (std::vector<int>{1, 4}));
  EXPECT_EQ(startSerial, 4);
  EXPECT_TRUE(seenDeletedHidden);
  EXPECT_EQ(seenOrdNev, "0");  // no choice of order in the list
  // Everything given back.
  EXPECT_EQ(util_ordNev(), "2");
  EXPECT_FALSE(rt::currentTask().settings.deleted);
  EXPECT_EQ(rt::callFunction("SETKEY_R", {Value(-4)}).asBlock(), f5.asBlock());
  rt::callFunction("SETKEY_R", {Value(-4), Value()});
  rt::currentTask().settings.deleted = deletedWas;
}

TEST_F(BtabPartnerDocumentsTest, EmptyPartnerListsEveryDocumentFromTheLast) {
  run(Value(0));
  EXPECT_FALSE(bounded);
  EXPECT_EQ(listed, (std::vector<int>{2, 1, 4, 5}));  // partner order, the deleted one left out
  EXPECT_EQ(startSerial, 5);
}

TEST_F(BtabPartnerDocumentsTest, PartnerWithoutDocumentsIsSaidAndNothingListed) {
  const Value f5 = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||F5}"));
  rt::callFunction("SETKEY_R", {Value(-4), f5});
  const int area = table::workAreas().current();
  run(Value(8));
  EXPECT_EQ(messages, (std::vector<std::string>{"Az adott cégnek nincs bankbizonylata !"}));
  EXPECT_TRUE(listed.empty());
  EXPECT_EQ(startSerial, 0);
  EXPECT_EQ(table::workAreas().current(), area);
  EXPECT_EQ(rt::callFunction("SETKEY_R", {Value(-4)}).asBlock(), f5.asBlock());
  rt::callFunction("SETKEY_R", {Value(-4), Value()});
}

TEST_F(BtabPartnerDocumentsTest, ChosenDocumentFillsTheFormAndTheFieldGetsTheFocusBack) {
  // The browse answers the serial and then partner, partner account, ledger account, remark and
  // amount of the chosen document.
  const struct {
    const char* name;
    Value pick;
    bool copied;
  } cases[] = {
      {"chosen", Value::array({Value(4), Value(7), Value("11700000-7"), Value("454"), Value("Bérleti díj"), Value::number(400, 2)}), true},
      {"chosen without account",
       Value::array({Value(1), Value(7), Value("11700000-7"), Value("         "), Value("Előleg"), Value::number(100, 2)}), true},
      {"left with Esc", Value::array(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& [sub, f] : fields) f->data = Value("unchanged");
    pick = c.pick;
    auto active = std::make_shared<BtabEntryField>(6);
    aGet_->asArray()->at(6) = Value(7);
    std::vector<Value> args{Value(rt::ObjectPtr(active)), Value(false)};
    rt::callFunction("BBTALLOZ", rt::Args(std::span<Value>(args)));
    EXPECT_EQ(active->focused, 1);
    EXPECT_TRUE(args[1].logicalOr(false));  // the form leaves the field it was in
    if (!c.copied) {
      for (auto& [sub, f] : fields) EXPECT_EQ(f->data.stringOr(""), "unchanged") << sub;
      continue;
    }
    const rt::Array& p = *c.pick.asArray();
    EXPECT_EQ(fields[6]->data.numberOr(0), p.at(2).numberOr(-1));
    EXPECT_EQ(fields[8]->data.stringOr(""), p.at(3).stringOr("?"));
    EXPECT_EQ(fields[9]->data.stringOr("?"), p.at(4).stringOr("!"));
    EXPECT_EQ(fields[14]->data.stringOr(""), p.at(5).stringOr("?"));
    EXPECT_EQ(fields[15]->data.numberOr(0), p.at(6).numberOr(-1));
  }
}

}  // namespace
}  // namespace vab::testing
