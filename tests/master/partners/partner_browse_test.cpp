// The partner browse over a stand-in for the browse window: the keys and key-help text each mode
// and installation gets, the name filter's slots kept between presses, no second browse over the
// first, and what the browse restores when it closes (hot keys, deleted setting, headings, the
// table's record, the focus of the entry field it was opened over).
#include "master/partners/partner_browse.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "db/dict/dictionary.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/stdmsg.h"

namespace vab::partners::browse_test {

using rt::Value;
using vab::testing::ix;
using vab::testing::openSpec;

constexpr int F2 = -1, F3 = -2, F4 = -3, F5 = -4, F6 = -5, F7 = -6, F9 = -8, F11 = -40, F12 = -41;

Value key(int k) { return rt::callFunction("SETKEY_R", {Value(k)}); }
std::string src(const Value& b) { return b.isBlock() ? b.asBlock()->source() : std::string(); }

// An entry field that records getting the focus.
class FocusField : public rt::Object {
 public:
  std::string className() const override { return "tdcXget"; }
  Value callMethod(std::string_view name, rt::Args) override {
    if (rt::upperName(name) == "SETFOCUS") ++focused;
    return {};
  }
  int focused = 0;
};

struct Shown {
  std::string help;
  std::vector<Value> columns, edits, colours;
  Value enter;
  std::map<int, std::string> keys;  // key -> source of its block while the browse is open
  bool deletedHidden = true;
  std::string alias, head16;
  int order = 0;
  uint32_t recNo = 0;
};

class PartnerBrowse : public vab::testing::DataDirTest {
 protected:
  PartnerBrowse() : DataDirTest("partlst", "I", [](int) {}) {}

  void SetUp() override {
    DataDirTest::SetUp();
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      Shown s;
      s.help = a[3].isArray() ? a[3].asArray()->at(2).stringOr("") : "";
      if (a[4].isArray()) s.columns = a[4].asArray()->items;
      if (a[14].isArray()) s.edits = a[14].asArray()->items;
      if (a[8].isArray()) s.colours = a[8].asArray()->items;
      s.enter = a[12];
      for (int k : {F2, F3, F4, F5, F6, F7, F9, F11, F12}) s.keys[k] = src(key(k));
      s.deletedHidden = rt::currentTask().settings.deleted;
      table::WorkArea* wa = table::workAreas().currentArea();
      s.alias = wa ? wa->alias() : "";
      s.order = wa ? wa->order() : -1;
      s.recNo = wa ? wa->recNo() : 0;
      if (rt::Array* h = db::headingsOf(rt::publics::get("partner")); h && h->size() >= 16) s.head16 = h->at(16).stringOr("");
      shown.push_back(s);
      if (inside) inside();
      return Value::array();
    }, 0, 19);
    rt::registerFunction("PARTKARB", [this](rt::Args a) {
      forms.push_back(a[1].stringOr("") + "/" + std::to_string(a[2].asInt()));
      return Value(false);
    }, 0, 2);
  }

  // A partner table of `fields` fields (at least 3), partners "B" (Beta), "A" (Alfa) and a
  // deleted "C" (Cecil); `skype` adds the messenger field.
  void makePartners(int fields = 22, bool skype = false) {
    std::vector<table::FieldDef> f{{"PKOD", 'C', 6, 0}, {"PNEV", 'C', 30, 0}, {"PRNEV", 'C', 20, 0}};
    for (int i = 4; i <= fields; ++i) f.push_back({"P" + std::to_string(i), 'C', 10, 0});
    if (skype) f.push_back({"PSKYPE", 'C', 20, 0});
    table::createTable(root_ + "/PARTNER.DBF", f);
    std::vector<Value> heads;
    for (size_t i = 1; i <= f.size(); ++i) heads.push_back(Value("H" + std::to_string(i)));
    const Value headings = Value::array(heads);
    rt::publics::set("partner", makeDescriptor(TableHead{"PARTNER", "Partnerek", false, {}}, Value::array(heads), headings,
                                               {ix("PARTNER1", "PKOD"), ix("PARTNER2", "UPPER(PNEV)")}));
    rt::publics::set("PartLstSp", Value::array({Value(1), Value(2), Value(3)}));
    const int a = table::workAreas().use(openSpec(root_ + "/PARTNER.DBF", "FILL"));
    auto* wa = table::workAreas().area(a);
    for (auto [code, name] : {std::pair{"B", "Beta"}, {"A", "Alfa"}, {"C", "Cecil"}}) {
      wa->append();
      wa->fieldPut(1, Value(code));
      wa->fieldPut(2, Value(name));
      if (std::string(code) == "C") wa->deleteRecord();
      wa->commit();
    }
    table::workAreas().close(a);
  }
  void touch(const std::string& file) { std::ofstream(root_ + "/" + file) << "x"; }

  static std::string head(int mode) { return WMG("K") + "," + LMG(mode - 1); }

  std::vector<Shown> shown;
  std::vector<std::string> forms;
  std::function<void()> inside;
};

TEST_F(PartnerBrowse, KeysAndKeyHelpFollowTheMode) {
  makePartners();
  struct Case {
    Value mode;
    int shownMode;
    std::string f2, help;
  } cases[] = {
      {Value(), 4, "{||PartKarb(FieldGet(1),nMas)}", ",F2:Módosít,F4:Forgalom,F5:Boríték nyomtatás"},
      {Value(2), 2, "{||PartKarb(FieldGet(1),nMas)}", ",F2:Megnéz,F4:Forgalom,F5:Boríték nyomtatás"},
      {Value(3), 3, "", ",F4:Forgalom,F5:Boríték nyomtatás"},
      {Value(5), 5, "", ",F4:Forgalom,F5:Boríték nyomtatás"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shownMode);
    shown.clear();
    forms.clear();
    PARTLST(c.mode);
    ASSERT_EQ(shown.size(), 1u);
    const Shown& s = shown[0];
    EXPECT_EQ(s.help, head(c.shownMode) + c.help);
    EXPECT_EQ(s.keys.at(F2), c.f2);
    // Nothing else installed: F9 is the name filter, with no key-help fragment.
    EXPECT_EQ(s.keys.at(F9), "{||BRPARTSZUR(@bSkip,@bTop)}");
    EXPECT_EQ(s.keys.at(F3), "");
    EXPECT_EQ(s.alias, "PARTNER");
    EXPECT_EQ(s.order, 2);
    EXPECT_EQ(s.columns.size(), 3u);
    EXPECT_EQ(s.edits.size(), 3u);
    // Deleted partners are listed only when deleting.
    EXPECT_EQ(s.deletedHidden, c.shownMode != 3);
    rt::evalBlock(s.enter, {});
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0], "A     /" + std::to_string(c.shownMode));
    EXPECT_TRUE(rt::currentTask().settings.deleted);
  }
  // F2 in view mode opens the form for a change, in change mode for a view.
  shown.clear();
  forms.clear();
  inside = [] { rt::evalBlock(key(F2), {}); };
  PARTLST(Value(4));
  PARTLST(Value(2));
  EXPECT_EQ(forms, (std::vector<std::string>{"A     /2", "A     /4"}));
}

TEST_F(PartnerBrowse, DeletedRowsDrawnInTheMarkedPair) {
  makePartners();
  std::vector<std::string> pairs;
  inside = [&] {
    table::WorkArea* wa = table::workAreas().currentArea();
    for (wa->goTop(); !wa->eof(); wa->skip()) {
      const Value p = rt::evalBlock(shown.back().colours.at(0), {});
      pairs.push_back(std::string(wa->fieldGet(1).stringOr("")).substr(0, 1) + std::to_string(p.asArray()->at(1).asInt()));
    }
  };
  PARTLST(Value(3));
  EXPECT_EQ(pairs, (std::vector<std::string>{"A3", "B3", "C1"}));
}

TEST_F(PartnerBrowse, NameFilterKeepsItsSlotsWhileTheBrowseIsOpen) {
  makePartners();
  std::vector<std::string> seen;
  rt::registerFunction("BRPARTSZUR", [&](rt::Args a) {
    seen.push_back(a[1].stringOr("-") + a[2].stringOr("-"));
    a.ref(1) = Value("skip");
    a.ref(2) = Value("top");
    return Value();
  }, 0, 2);
  inside = [] {
    rt::evalBlock(key(F9), {});
    rt::evalBlock(key(F9), {});
  };
  PARTLST();
  PARTLST();
  // A new browse starts with empty slots.
  EXPECT_EQ(seen, (std::vector<std::string>{"--", "skiptop", "--", "skiptop"}));
}

TEST_F(PartnerBrowse, InstalledFeaturesBindTheirKeysInOrder) {
  makePartners();
  rt::registerFunction("VANWKORLEVEL", [](rt::Args) { return Value(true); }, 0, 0);
  touch("ESEMENY.DBF");
  touch("SZERZOD.DBF");
  touch("PSZEMELY.DBF");
  touch("KORLEVEL.TXT");
  touch("RJEGYZ.DBF");
  // A routine of another installation that is missing does nothing when its key is pressed.
  Value pressed = Value(1);
  inside = [&] { pressed = rt::evalBlock(key(F11), {}); };
  PARTLST();
  EXPECT_TRUE(pressed.isNil());
  ASSERT_EQ(shown.size(), 1u);
  const Shown& s = shown[0];
  EXPECT_EQ(s.help, head(4) +
                        ",F2:Módosít,F4:Forgalom,F7:Körlevél,F5:Boríték nyomtatás,F9:Körlevél nyomtatás (Word mintából)"
                        ",F3:Kapcsolatfelvétel rögz.,F6:Korábbi kontaktusok,F7:Személyek listája,F9:Szerződések listája"
                        ",F11:Reklamáció");
  // The later binding wins: F9 runs the contract list, F7 the persons.
  EXPECT_EQ(s.keys.at(F9), "{||SZERZLST(FieldGet(1))}");
  EXPECT_EQ(s.keys.at(F7), "{||SZEMLST(FieldGet(1))}");
  EXPECT_EQ(s.keys.at(F6), "{||Esem_Lst(4,FieldGet(1))}");
  EXPECT_EQ(s.keys.at(F11), "{||Rekl_Lst(4,FieldGet(1))}");
  // Contact events colour the third column; the events routine is missing: an ordinary row.
  ASSERT_EQ(s.colours.size(), 3u);
  EXPECT_TRUE(s.colours[1].isNil());
  EXPECT_EQ(rt::evalBlock(s.colours[2], {}).asArray()->at(1).asInt(), 3);
}

TEST_F(PartnerBrowse, DiscountKeysReplaceTheContactKeys) {
  makePartners();
  touch("ESEMENY.DBF");
  rt::publics::set("partkedv", Value::array());
  const struct {
    bool vozove;
    const char *f3, *f6, *f9, *help;
  } cases[] = {
      {false, "{||PARTKEDV(1,FieldGet(1))}", "{||PARTKEDV(4)}", "", ",F3:Kapcsolatfelvétel rögz.,F6:Korábbi kontaktusok,F3:Kedvezmény rögz.,F6:Kedvezmény megtekintése"},
      {true, "{||Esem_Karb(,1,FieldGet(1))}", "{||VEVENG(.T.,1,.T.)}", "{||ARENGKARB(FieldGet(1),4)}",
       ",F3:Kapcsolatfelvétel rögz.,F6:Vevő részletes forgalma,F7:Korábbi kontaktusok,F9:Partner árkedvezmény adat"},
  };
  for (const auto& c : cases) {
    shown.clear();
    rt::registerFunction("LVOZOVE", [&c](rt::Args) { return Value(c.vozove); }, 0, 0);
    PARTLST();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].keys.at(F3), c.f3) << c.vozove;
    EXPECT_EQ(shown[0].keys.at(F6), c.f6) << c.vozove;
    if (*c.f9) {
      EXPECT_EQ(shown[0].keys.at(F9), c.f9) << c.vozove;
    }
    EXPECT_TRUE(shown[0].help.ends_with(c.help)) << shown[0].help;
  }
  rt::publics::set("partkedv", Value());
}

TEST_F(PartnerBrowse, WithoutEventsPersonsAndContractsTakeF6AndF7) {
  makePartners();
  touch("SZERZOD.DBF");
  touch("PSZEMELY.DBF");
  PARTLST(Value(2));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].help, head(2) + ",F2:Megnéz,F4:Forgalom,F5:Boríték nyomtatás,F6:Személyek listája,F7:Szerződések listája");
  EXPECT_EQ(shown[0].keys.at(F9), "{||BRPARTSZUR(@bSkip,@bTop)}");
}

TEST_F(PartnerBrowse, RestoresKeysHeadingsTableAndSetting) {
  makePartners(22, true);
  const Value mine = rt::Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||Mine()}"));
  rt::callFunction("SETKEY_R", {Value(F2), mine});
  rt::callFunction("SETKEY_R", {Value(F12), mine});
  rt::callFunction("SETKEY_R", {Value(F11), mine});
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  table::WorkArea* wa = table::workAreas().currentArea();
  wa->goTop();
  wa->skip();
  const uint32_t rec = wa->recNo();
  PARTLST(Value(3));
  ASSERT_EQ(shown.size(), 1u);
  // Open: the contact-person heading widened, F2 cleared; the messenger is not installed, so
  // F12 keeps what it had.
  EXPECT_EQ(shown[0].head16, "H16" + std::string(15, ' '));
  EXPECT_EQ(shown[0].keys.at(F2), "");
  EXPECT_EQ(shown[0].keys.at(F12), "{||Mine()}");
  // Closed: everything as it was.
  EXPECT_EQ(src(key(F2)), "{||Mine()}");
  EXPECT_EQ(src(key(F11)), "{||Mine()}");
  EXPECT_EQ(src(key(F12)), "{||Mine()}");
  EXPECT_EQ(db::headingsOf(rt::publics::get("partner"))->at(16).stringOr(""), "H16");
  EXPECT_TRUE(rt::currentTask().settings.deleted);
  EXPECT_EQ(table::workAreas().currentArea()->alias(), "PARTNER");
  EXPECT_EQ(table::workAreas().currentArea()->order(), 1);
  EXPECT_EQ(table::workAreas().currentArea()->recNo(), rec);
}

TEST_F(PartnerBrowse, FewerThanSeventeenFieldsWidenNothing) {
  makePartners(16);
  PARTLST();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].head16, "H16");
}

TEST_F(PartnerBrowse, NeverOpensOverItselfAndGivesTheFocusBack) {
  makePartners();
  auto field = std::make_shared<FocusField>();
  rt::registerFunction("XGETACTIVE", [field](rt::Args) { return Value(rt::ObjectPtr(field)); }, 0, 2);
  inside = [] { PARTLST(Value(2)); };
  {
    rt::ProcFrame criteria("GENLEV");
    PARTLST();
  }
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(field->focused, 1);
  // Started from the menu: no field to give the focus to.
  inside = nullptr;
  rt::callFunction("PARTMOD", {Value(2)});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(field->focused, 1);
  EXPECT_EQ(shown[1].help.substr(0, head(2).size()), head(2));
}

TEST_F(PartnerBrowse, OneColumnWithAnInCellEdit) {
  makePartners();
  rt::registerFunction("VARKODELL", [](rt::Args a) {
    return Value::array(std::vector<Value>(a[1].asArray()->size(), Value("E")));
  }, 1, 1);
  Value elf;
  inside = [&] { rt::findVar("GetElfFL", elf); };
  PARTLST(Value(2), Value(1), Value(10), Value(2), Value("MyEdit"));
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(shown[0].columns.size(), 4u);
  EXPECT_EQ(shown[0].columns[1].numberOr(0), 10);
  EXPECT_TRUE(shown[0].edits[1].isBlock());
  EXPECT_EQ(shown[0].order, 1);
  EXPECT_TRUE(elf.isArray());
  // The browse's copy changed; the column set of the program did not.
  EXPECT_EQ(rt::publics::get("PartLstSp").asArray()->size(), 3u);
}

TEST_F(PartnerBrowse, CategoryCheckAsksTheCodeTablePicker) {
  rt::publics::set("pkatkod", Value("category table"));
  std::vector<std::string> asked;
  rt::registerFunction("KODELLEDIT", [&asked](rt::Args a) {
    asked.push_back(rt::debugString(a[1]) + "/" + rt::debugString(a[2]) + "/" + rt::debugString(a[3]) + "/" +
                    rt::debugString(a[4]));
    return Value(asked.size() == 1);
  }, 0, 12);
  EXPECT_TRUE(rt::callFunction("PKATELL").logicalOr(false));
  EXPECT_FALSE(rt::callFunction("PKATELL").logicalOr(true));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], rt::debugString(Value("category table")) + "/.T./.T./NIL");
}

}  // namespace vab::partners::browse_test
