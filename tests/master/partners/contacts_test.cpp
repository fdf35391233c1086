// Contact persons: the list of a partner's persons and its question when there are none, the
// person form's entries, writing, deleting and the lock, the publication flags of a partner, and
// the in-cell edit list.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "master/partners/contacts.h"
#include "master/partners/partner_fixture.h"
#include "other_workstation.h"
#include "platform/rt/clock.h"

namespace vab::testing {
namespace {

// What a form stand-in saw on one call.
struct FormSeen {
  std::string title;
  int mode = 0;
  std::vector<Value> values;  // aGet as the form got it
  Value fields;
};

class Contacts : public PartnerTest {
 protected:
  void extraTables() override {
    makeCatalogueTable("PARTNER", {{"PZOLUJSAG", 'L', 1, 0}, {"PKARLAP", 'L', 1, 0}, {"PLISTA3", 'L', 1, 0},
                                   {"PLISTA4", 'L', 1, 0}, {"PLISTA5", 'L', 1, 0}});
  }
  void SetUp() override {
    PartnerTest::SetUp();
    rt::clock::setFixedLocal(2024, 3, 31, 12);
    rt::registerFunction("AGETINP", [this](rt::Args a) {
      FormSeen seen;
      seen.title = a[3].isArray() ? a[3].asArray()->at(1).stringOr("") : "";
      seen.mode = static_cast<int>(a[5].numberOr(0));
      seen.fields = a[4];
      Value get;
      rt::findVar("aGet", get);
      if (get.isArray()) seen.values = get.asArray()->items;
      forms.push_back(seen);
      if (typing.empty()) return Value(27);
      auto typed = typing.front();
      typing.pop_front();
      for (const auto& [i, v] : typed.second) get.asArray()->at(i) = v;
      return Value(typed.first);
    });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    rt::registerFunction("MMG", [this](rt::Args a) {
      if (a[1].numberOr(0) != 1 || deleteAnswers.empty()) return Value(false);
      const bool yes = deleteAnswers.front();
      deleteAnswers.pop_front();
      return Value(yes);
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      BrowseSeen b;
      b.title = TableDesc(a[1]).title();
      b.help = a[3].isArray() ? a[3].asArray()->at(2).stringOr("") : "";
      b.top = a[10];
      b.bottom = a[11];
      b.edit = a[14];
      b.columns = a[4].isArray() ? a[4].asArray()->size() : 0;
      browses.push_back(b);
      if (inBrowse) inBrowse();
      return Value();
    });
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    PartnerTest::TearDown();
  }

  static std::vector<std::vector<Value>> persons() {
    std::vector<std::vector<Value>> rows;
    const Value desc = rt::publics::get("pszemely");
    Value save;
    EXPECT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    for (wa->goTop(); !wa->eof(); wa->skip(1)) {
      std::vector<Value> r;
      for (int i = 1; i <= wa->fieldCount(); ++i) r.push_back(wa->fieldGet(i));
      rows.push_back(r);
    }
    return rows;
  }

  struct BrowseSeen {
    std::string title, help;
    Value top, bottom, edit;
    size_t columns = 0;
  };
  std::vector<FormSeen> forms;
  std::deque<std::pair<int, std::vector<std::pair<size_t, Value>>>> typing;
  std::deque<bool> deleteAnswers;
  std::vector<BrowseSeen> browses;
  std::function<void()> inBrowse;
};

TEST_F(Contacts, NoPersonsAsksThenNewPersonFormsUntilLeft) {
  seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Első Kft.")}}});
  answers = {"I"};
  typing = {{3, {{2, Value("Kovács")}, {3, Value("Anna")}, {12, Value("I")}}}, {3, {{2, Value("Szabó")}}}, {27, {}}};
  partners::SZEMLST(Value(1));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Az adott ügyfélhez nincs személy rögzítve|Új adatot rögzít ?");
  EXPECT_EQ(letters[0], "IN");
  ASSERT_EQ(forms.size(), 3u) << "after each saved person the form again, until one is left";
  EXPECT_EQ(forms[0].title, "Személy adatok felvitele");
  ASSERT_GE(forms[0].values.size(), 16u);
  EXPECT_EQ(forms[0].values[0].numberOr(0), 1) << "the partner code";
  EXPECT_EQ(forms[0].values[10].asDate(), rt::Date::fromYmd(2024, 3, 31)) << "today";
  // The code entry is read-only; the five flags take I or N only.
  const auto& fields = forms[0].fields.asArray()->items;
  ASSERT_EQ(fields.size(), 16u);
  EXPECT_TRUE(fields[0].asArray()->at(7).logicalOr(false));
  // A flag typed as a lower-case letter is taken upper-cased; any other letter is refused.
  std::string buffer;
  rt::registerFunction("XGETACTIVE", [](rt::Args) { return Value(rt::ObjectPtr(std::make_shared<FakeEntry>(true, Value()))); });
  rt::registerFunction("GETBUFFER", [&buffer](rt::Args a) {
    if (a.count() >= 2 && a[2].isString()) buffer = a[2].asString();
    return Value(buffer);
  });
  for (size_t i = 11; i < 16; ++i) {
    EXPECT_EQ(fields[i].asArray()->at(4).stringOr(""), "!");
    const Value valid = fields[i].asArray()->at(3);
    ASSERT_TRUE(valid.isBlock());
    const struct {
      const char* typed;
      bool ok;
      const char* stands;
    } cases[] = {{"i", true, "I"}, {"n", true, "N"}, {"I", true, "I"}, {"x", false, "X"}, {"j", false, "J"}};
    for (const auto& c : cases) {
      buffer = c.typed;
      EXPECT_EQ(rt::evalBlock(valid).logicalOr(!c.ok), c.ok) << c.typed;
      EXPECT_EQ(buffer, c.stands) << c.typed;
    }
  }
  const auto rows = persons();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].numberOr(0), 1);
  EXPECT_EQ(std::string(rt::rtrim(rows[0][1].stringOr(""))), "Kovács");
  EXPECT_EQ(rows[0][10].asDate(), rt::Date::fromYmd(2024, 3, 31));
  EXPECT_TRUE(rows[0][11].logicalOr(false));
  EXPECT_EQ(std::string(rt::rtrim(rows[1][1].stringOr(""))), "Szabó");

  forms.clear();
  boxes.clear();
  seed("partner", {{{"PSZAM", Value(2)}}});
  answers = {"N"};
  partners::SZEMLST(Value(2));
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(forms.empty()) << "no: nothing opens";
  EXPECT_TRUE(browses.empty());
}

TEST_F(Contacts, ListOfAPartnersPersonsAndItsKeys) {
  seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Első Kft.")}}, {{"PSZAM", Value(2)}, {"PNEV", Value("Második Bt.")}}});
  seed("pszemely", {{{"SZKOD", Value(1)}, {"VEZETEKNEV", Value("Kovács")}},
                    {{"SZKOD", Value(2)}, {"VEZETEKNEV", Value("Nagy")}},
                    {{"SZKOD", Value(1)}, {"VEZETEKNEV", Value("Tóth")}}});
  int lTorSeen = -1;
  inBrowse = [&] {
    // F9 on the current person, answered no: nothing changes; then yes.
    const Value f9 = rt::callFunction("SETKEY_R", {Value(-8)});
    ASSERT_TRUE(f9.isBlock());
    typing = {{3, {}}, {3, {}}};
    deleteAnswers = {false, true};
    EXPECT_FALSE(rt::evalBlock(f9).logicalOr(true));
    Value lTor;
    lTorSeen = rt::findVar("lTor", lTor) ? 1 : 0;
    EXPECT_TRUE(rt::evalBlock(f9).logicalOr(false));
  };
  partners::SZEMLST(Value(1));
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(browses[0].title, "Első Kft. munkatársai");
  EXPECT_EQ(browses[0].columns, 16u);
  EXPECT_NE(browses[0].help.find(",F3:Felvitel,F4:Módosítás,F9:Törlés"), std::string::npos) << browses[0].help;
  ASSERT_TRUE(browses[0].top.isBlock());
  ASSERT_TRUE(browses[0].bottom.isBlock());
  EXPECT_EQ(TableDesc(rt::publics::get("pszemely")).title(), "Kapcsolattartó személyek") << "the title is put back";
  EXPECT_EQ(lTorSeen, 0) << "a deletion answered no leaves lTor alone";
  Value lTor;
  ASSERT_TRUE(rt::findVar("lTor", lTor));
  EXPECT_TRUE(lTor.logicalOr(false));
  EXPECT_TRUE(rt::callFunction("SETKEY_R", {Value(-8)}).isNil()) << "the keys are put back";

  rt::publics::release("lTor");
  const Value desc = rt::publics::get("pszemely");
  ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
  table::WorkArea* wa = table::workAreas().currentArea();
  wa->goTo(1);
  EXPECT_TRUE(wa->deleted()) << "the partner's first person";

  browses.clear();
  inBrowse = nullptr;
  partners::SZEMLST(Value());
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(browses[0].title, "Kapcsolattartó személyek");
  EXPECT_TRUE(browses[0].top.isNil()) << "every person";
}

TEST_F(Contacts, ChangedPersonAndTheLockOfAnotherWorkstation) {
  seed("pszemely", {{{"SZKOD", Value(1)}, {"VEZETEKNEV", Value("Kovács")}}});
  const Value desc = rt::publics::get("pszemely");
  ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
  table::workAreas().currentArea()->goTop();
  typing = {{3, {{3, Value("Péter")}}}};
  EXPECT_TRUE(partners::SZEMKARB(Value(1), Value(2)));
  EXPECT_EQ(forms.back().title, "Személy adatok módosítása");
  EXPECT_EQ(std::string(rt::rtrim(persons()[0][2].stringOr(""))), "Péter");

  // Another workstation holds the person: no form, nothing written.
  OtherWorkstation other(data_ / "PSZEMELY.DBF", OtherWorkstation::Holds::Record, 1);
  ASSERT_TRUE(other.took());
  table::workAreas().closeAll();
  ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
  table::workAreas().currentArea()->goTop();
  rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("N"); });  // the retry question: no
  forms.clear();
  typing = {{3, {{3, Value("Más")}}}};
  const bool changed = partners::SZEMKARB(Value(1), Value(2));
  other.release();
  EXPECT_FALSE(changed);
  EXPECT_TRUE(forms.empty());
  EXPECT_EQ(std::string(rt::rtrim(persons()[0][2].stringOr(""))), "Péter");
}

TEST_F(Contacts, PublicationFlagsOfAPartner) {
  seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Első Kft.")}}});
  const Value partner = rt::publics::get("partner");
  ASSERT_TRUE(DBSELECT(partner, Value(false), Value(1)));
  table::WorkArea* wa = table::workAreas().currentArea();
  wa->goTop();
  typing = {{3, {{1, Value(9)}, {wa->fieldPos("PZOLUJSAG"), Value("I")}, {wa->fieldPos("PLISTA5"), Value("I")}}}};
  partners::KIADVKARB(Value(2));
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].title, "Kiadvány adatok módosítása");
  const auto& fields = forms[0].fields.asArray()->items;
  ASSERT_EQ(fields.size(), 7u);
  EXPECT_TRUE(fields[0].asArray()->at(7).logicalOr(false));
  EXPECT_TRUE(fields[1].asArray()->at(7).logicalOr(false));
  EXPECT_EQ(fields[2].asArray()->at(1).numberOr(0), wa->fieldPos("PZOLUJSAG")) << "found by name";
  wa = table::workAreas().currentArea();
  wa->goTop();
  EXPECT_TRUE(wa->fieldGet("PZOLUJSAG").logicalOr(false));
  EXPECT_TRUE(wa->fieldGet("PLISTA5").logicalOr(false));
  EXPECT_FALSE(wa->fieldGet("PKARLAP").logicalOr(true));
  EXPECT_EQ(wa->fieldGet("PSZAM").numberOr(0), 1) << "the code is not written";
  EXPECT_FALSE(wa->isLocked(wa->recNo())) << "the lock is released";

  typing = {{3, {{wa->fieldPos("PZOLUJSAG"), Value("N")}}}};
  partners::KIADVKARB(Value(4));
  wa->goTop();
  EXPECT_TRUE(wa->fieldGet("PZOLUJSAG").logicalOr(false)) << "view writes nothing";
}

TEST_F(Contacts, InCellEditList) {
  const auto list = [](size_t n) {
    std::vector<Value> c(n, Value(1));
    return partners::VARKODELL(Value::array(c)).asArray()->items;
  };
  for (size_t n : {16u, 7u}) {
    const auto off = list(n);
    ASSERT_EQ(off.size(), n);
    for (const auto& e : off) EXPECT_TRUE(e.isLogical() && !e.asLogical());
  }
  rt::registerFunction("LVAR", [](rt::Args) { return Value(true); });
  const struct {
    size_t n, falseUpTo;
  } cases[] = {{16, 10}, {7, 1}, {6, 0}, {3, 0}};
  for (const auto& c : cases) {
    const auto e = list(c.n);
    ASSERT_EQ(e.size(), c.n);
    for (size_t i = 0; i < c.n; ++i) {
      if (i < c.falseUpTo) EXPECT_TRUE(e[i].isLogical() && !e[i].asLogical()) << c.n << " " << i + 1;
      else EXPECT_TRUE(e[i].isNil()) << c.n << " " << i + 1;
    }
  }
}

}  // namespace
}  // namespace vab::testing
