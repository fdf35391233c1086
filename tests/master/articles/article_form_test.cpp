// The article record form against a real data directory; the form window is a stand-in that
// reads and fills the value array as a clerk would.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "db/counters/counters.h"
#include "master/articles/article_fixture.h"
#include "master/articles/article_form.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"

namespace vab::testing {
namespace {

class ArticleForm : public ArticleTest {
 protected:
  void SetUp() override {
    ArticleTest::SetUp();
    for (const char* fn : {"ABLAKZAR", "SAVSETK", "RESTSETK", "SETKEY_R"}) rt::registerFunction(fn, [](rt::Args) { return Value(); });
    rt::registerFunction("MMG", [this](rt::Args) { return Value(confirm); });
    rt::registerFunction("REFRESHBROWSE", [this](rt::Args a) {
      refreshedAll.push_back(a[3].logicalOr(false));
      return Value();
    });
    rt::registerFunction("AGETINP", [this](rt::Args a) {
      ++forms;
      fields = a[4];
      pos = a[6];
      Value aGet;
      rt::findVar("aGet", aGet);
      table::WorkArea* wa = table::workAreas().currentArea();
      lockedDuringForm = wa && wa->recNo() > 0 && wa->isLocked(wa->recNo());
      return Value(clerk ? clerk(*aGet.asArray()) : 27);
    });
    rt::registerFunction("GETVAR", [this](rt::Args) { return typed; });
  }

  static std::function<int(rt::Array&)> newArticle(std::string name, std::string code = "") {
    return [name, code](rt::Array& g) {
      if (!code.empty()) g.at(1) = Value(rt::padr(code, 14));
      g.at(2) = Value(name);
      g.at(14) = Value::number(5);
      return 3;
    };
  }

  std::vector<std::string> codes() {
    std::vector<std::string> out;
    table::WorkArea* wa = onArticle("");
    for (uint32_t r = 1; wa && r <= wa->lastRec(); ++r) {
      wa->goTo(r);
      out.emplace_back(rt::rtrim(wa->fieldGet(1).stringOr("")));
    }
    return out;
  }

  // The VALID (element 3) or WHEN (2) of the entry of field n, run on the typed value.
  bool rule(int field, int element, Value value) {
    typed = std::move(value);
    for (const Value& e : fields.asArray()->items) {
      if (e.asArray()->at(1).numberOr(0) != field) continue;
      const auto& items = e.asArray()->items;
      if (items.size() < static_cast<size_t>(element) || !items[element - 1].isBlock()) return true;
      return (*items[element - 1].asBlock())().logicalOr(false);
    }
    ADD_FAILURE() << "no entry of field " << field;
    return false;
  }

  std::vector<int> entryFields() const {
    std::vector<int> out;
    for (const Value& e : fields.asArray()->items) out.push_back(static_cast<int>(e.asArray()->at(1).numberOr(0)));
    return out;
  }

  void writeFile(const std::string& name, const std::string& content) { std::ofstream(data_ / name, std::ios::binary) << content; }
  std::string readFile(const std::string& name) {
    std::ifstream in(data_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  Value fields, pos, typed;
  Value confirm{false};
  int forms = 0;
  bool lockedDuringForm = false;
  std::vector<bool> refreshedAll;
  std::function<int(rt::Array&)> clerk;
};

TEST_F(ArticleForm, ANewArticleCodeIsDrawnAtSavePastCodesTakenMeanwhile) {
  seed("agtor", {{{"ASZAM", Value("9")}, {"ANEV", Value("Kilences")}}});
  rt::publics::set("AG_AUTOKOD", Value(true));
  rt::publics::set("lKulcsDbf", Value(false));
  std::string proposed;
  clerk = [&](rt::Array& g) {
    proposed = std::string(rt::rtrim(g.at(1).stringOr("")));
    // Another workstation stores the proposed code while this form is open.
    table::WorkArea* wa = table::workAreas().currentArea();
    const uint32_t rec = wa->recNo();
    EXPECT_TRUE(wa->append());
    wa->fieldPut(1, Value("10"));
    wa->commit();
    wa->unlockAll();
    wa->goTo(rec);
    return newArticle("Új áru")(g);
  };
  EXPECT_TRUE(articles::AGTOR_KARB(Value(0), 1));
  EXPECT_EQ(proposed, "10");
  EXPECT_EQ(codes(), (std::vector<std::string>{"9", "10", "11"}));
  // The code entry is read-only under automatic codes; a left form appends nothing.
  EXPECT_TRUE(fields.asArray()->at(1).asArray()->at(7).logicalOr(false));
  clerk = [](rt::Array&) { return 27; };
  EXPECT_FALSE(articles::AGTOR_KARB(Value(0), 1));
  EXPECT_EQ(codes().size(), 3u);
  // Index order is text order: after "9" and "10" the proposal "10" is taken and moves on.
  clerk = newArticle("Harmadik");
  EXPECT_TRUE(articles::AGTOR_KARB(Value(0), 1));
  EXPECT_EQ(codes().back(), "12");
}

TEST_F(ArticleForm, WithTheCounterTableTheCodeIsDrawnAtSave) {
  seed("agtor", {{{"ASZAM", Value("2")}, {"ANEV", Value("Kézzel")}}});
  rt::publics::set("AG_AUTOKOD", Value(true));
  rt::publics::set("lKulcsDbf", Value(true));
  std::string proposed;
  clerk = [&](rt::Array& g) {
    proposed = std::string(rt::rtrim(g.at(1).stringOr("")));
    // Another workstation draws the proposed value meanwhile.
    EXPECT_EQ(UJSORSZ(Value("AGTOR"), Value(1), Value(), Value(true)).numberOr(0), 1);
    return newArticle("Számlálós")(g);
  };
  EXPECT_TRUE(articles::AGTOR_KARB(Value(0), 1));
  EXPECT_EQ(proposed, "1");
  // 1 went to the other station, 2 was typed in by hand: this one gets 3.
  EXPECT_EQ(codes(), (std::vector<std::string>{"2", "3"}));
}

TEST_F(ArticleForm, TwoWorkstationsSavingAtOnceGetDifferentCodes) {
  seed("agtor", {{{"ASZAM", Value("1")}, {"ANEV", Value("Első")}}});
  rt::publics::set("AG_AUTOKOD", Value(true));
  table::workAreas().closeAll();
  int toChild[2], toParent[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(toParent), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    clerk = [&](rt::Array& g) {
      char c = 'r';
      (void)!::write(toParent[1], &c, 1);
      (void)!::read(toChild[0], &c, 1);
      return newArticle("Másik gép")(g);
    };
    const bool ok = articles::AGTOR_KARB(Value(0), 1);
    char c = ok ? 'y' : 'n';
    (void)!::write(toParent[1], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(toParent[0], &c, 1), 1);  // the other form is open with proposal "2"
  clerk = newArticle("Ez a gép");
  EXPECT_TRUE(articles::AGTOR_KARB(Value(0), 1));
  table::workAreas().closeAll();
  c = 'g';
  (void)!::write(toChild[1], &c, 1);
  ASSERT_EQ(::read(toParent[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::vector<std::string> all = codes();
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::string>{"1", "2", "3"}));
}

// Two workstations typing the same new codes by hand, 150 of them each at the same time: every
// code is saved once; the station that comes second is told that the code exists and gets its
// form back.
TEST_F(ArticleForm, TwoWorkstationsTypingTheSameCodesSaveEachOnce) {
  rt::publics::set("AG_AUTOKOD", Value(false));
  EXPECT_TRUE(codes().empty());  // opened once: its indexes are built and checked before the stations start
  table::workAreas().closeAll();
  constexpr int kCodes = 150;
  int go[2], done[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(done), 0);
  const auto typeAll = [&](int& saved, int& refused) {
    for (int i = 1; i <= kCodes; ++i) {
      // The form shown again after a refusal is left with Esc.
      clerk = [this, i, shows = 0](rt::Array& g) mutable { return ++shows > 1 ? 27 : newArticle("Cikk", "K" + std::to_string(i))(g); };
      boxes.clear();
      if (articles::AGTOR_KARB(Value(0), 1)) ++saved;
      else if (!boxes.empty() && boxes.back() == "Az adott termékkód már létezik, nem adható meg újra !") ++refused;
    }
  };
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    char c = 0;
    (void)!::read(go[0], &c, 1);
    int saved = 0, refused = 0;
    typeAll(saved, refused);
    const int both[2] = {saved, refused};
    (void)!::write(done[1], both, sizeof both);
    ::_exit(0);
  }
  (void)!::write(go[1], "g", 1);
  int saved = 0, refused = 0;
  typeAll(saved, refused);
  table::workAreas().closeAll();
  int other[2] = {0, 0};
  ASSERT_EQ(::read(done[0], other, sizeof other), static_cast<ssize_t>(sizeof other));
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(saved + other[0], kCodes);
  EXPECT_EQ(refused + other[1], kCodes);
  std::vector<std::string> all = codes();
  EXPECT_EQ(all.size(), static_cast<size_t>(kCodes));
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::unique(all.begin(), all.end()), all.end());
}

TEST_F(ArticleForm, ManualCodesAreCheckedAgainAtSave) {
  rt::publics::set("AG_AUTOKOD", Value(false));
  clerk = newArticle("Csavar", "A-100");
  EXPECT_TRUE(articles::AGTOR_KARB(Value(0), 1));
  table::WorkArea* wa = onArticle("A-100");
  ASSERT_NE(wa, nullptr);
  ASSERT_FALSE(wa->eof());
  EXPECT_EQ(wa->fieldGet(14).numberOr(0), 5);
  EXPECT_FALSE(fields.asArray()->at(1).asArray()->at(7).logicalOr(true));
  // The same code again: the entry refuses it, and so does the save when it got past.
  // Refused at save, the form comes back with the clerk's entries; left with Esc.
  std::vector<std::string> shownCodes;
  clerk = [&](rt::Array& g) {
    shownCodes.push_back(std::string(rt::rtrim(g.at(1).stringOr(""))));
    if (shownCodes.size() > 1) return 27;
    g.at(1) = Value(rt::padr("A-100", 14));
    const Value valid = fields.asArray()->at(1).asArray()->at(3);
    EXPECT_FALSE((*valid.asBlock())().logicalOr(true));
    return newArticle("Másik")(g);
  };
  boxes.clear();
  EXPECT_FALSE(articles::AGTOR_KARB(Value(0), 1));
  EXPECT_EQ(codes(), (std::vector<std::string>{"A-100"}));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "Az adott termékkód már létezik, nem adható meg újra !");
  ASSERT_EQ(shownCodes.size(), 2u);
  EXPECT_EQ(shownCodes[1], "A-100");
}

TEST_F(ArticleForm, EntryRulesOfDateSettlementPriceAndStockKeeping) {
  clerk = [](rt::Array&) { return 27; };
  articles::AGTOR_KARB(Value(0), 1);
  const rt::Date today = rt::clock::today();
  EXPECT_TRUE(rule(11, 3, Value(today)));
  EXPECT_FALSE(rule(11, 3, Value(today + 1)));
  EXPECT_TRUE(rule(11, 3, Value(rt::Date())));
  EXPECT_TRUE(rule(13, 3, Value::number(0)));
  EXPECT_FALSE(rule(13, 3, Value::number(-0.01)));
  for (const char* v : {"0", "1", "9"}) EXPECT_TRUE(rule(18, 3, Value(v))) << v;
  for (const char* v : {"2", " ", "I"}) EXPECT_FALSE(rule(18, 3, Value(v))) << v;
  EXPECT_FALSE(rule(2, 3, Value(std::string(30, ' '))));
  // The settlement price: level 9, a new article, or while it is empty.
  seed("agtor", {{{"ASZAM", Value("E-1")}, {"ANEV", Value("Ár")}, {"AELSZAR", Value::number(10)}}});
  articles::AGTOR_KARB(Value(rt::padr("E-1", 14)), 2);
  rt::publics::set("nIllKulcs", Value(5));
  EXPECT_FALSE(rule(13, 2, Value::number(10)));
  EXPECT_TRUE(rule(13, 2, Value::number(0)));
  rt::publics::set("nIllKulcs", Value(9));
  EXPECT_TRUE(rule(13, 2, Value::number(10)));
}

TEST_F(ArticleForm, StoredFieldChoiceIsFilledWhenEmptyThenObeyed) {
  writeFile("AGTORPAR.TXT", "");
  clerk = [](rt::Array&) { return 27; };
  articles::AGTOR_KARB(Value(0), 1);
  const std::vector<int> all = entryFields();
  // The whole list keeps the default layout: prices II to IV beside price I, entry 22 on its row.
  ASSERT_EQ(pos.asArray()->size(), all.size());
  ASSERT_GE(all.size(), 22u);
  for (size_t k : {15u, 16u, 17u, 22u}) ASSERT_TRUE(pos.asArray()->at(k).isArray()) << k;
  EXPECT_EQ(pos.asArray()->at(15).asArray()->at(2).numberOr(0), 35);
  EXPECT_EQ(pos.asArray()->at(17).asArray()->at(2).numberOr(0), 65);
  EXPECT_EQ(pos.asArray()->at(22).asArray()->at(2).numberOr(0), 36);
  EXPECT_TRUE(pos.asArray()->at(14).isNil());
  const std::string filled = readFile("AGTORPAR.TXT");
  EXPECT_TRUE(filled.starts_with("{'ASZAM','ANEV',")) << filled;
  EXPECT_TRUE(filled.ends_with("'}")) << filled;
  EXPECT_EQ(static_cast<size_t>(std::count(filled.begin(), filled.end(), ',')) + 1, all.size());
  // A stored list: only its entries, in its order; the price row kept only where it stays whole.
  writeFile("AGTORPAR.TXT", "{'ANEV','ASZAM','AELADAR1'}");
  rt::registerFunction("ROGZFLDSEL", [](rt::Args a) {
    std::vector<Value> kept;
    for (int want : {2, 1, 7, 15, 16, 17})
      for (const Value& e : a[2].asArray()->items)
        if (e.asArray()->at(1).numberOr(0) == want) kept.push_back(e);
    return Value::array(std::move(kept));
  });
  articles::AGTOR_KARB(Value(0), 1);
  EXPECT_EQ(entryFields(), (std::vector<int>{2, 1, 7, 15, 16, 17}));
  const auto& p = pos.asArray()->items;
  ASSERT_GE(p.size(), 6u);
  EXPECT_TRUE(p[2].isNil());
  EXPECT_EQ(p[3].asArray()->at(2).numberOr(0), 35);
  EXPECT_EQ(p[5].asArray()->at(2).numberOr(0), 65);
}

TEST_F(ArticleForm, TheCinemaInstallationsOwnEntriesAndLayout) {
  // That installation's article table: base fields 19 to 38 of its own.
  std::vector<table::FieldDef> st;
  for (const auto& t : db::Catalogue::builtin().tables())
    if (t.file == "AGTOR" && st.empty())
      for (size_t i = 0; i < 19; ++i) st.push_back({t.fields[i].name, t.fields[i].type, t.fields[i].width, t.fields[i].decimals});
  st.push_back({"AFOKSZE", 'C', 9, 0});
  for (const char* n : {"X21", "X22", "X23", "X24"}) st.push_back({n, 'C', 10, 0});
  for (const char* n : {"ASZAMIS", "ASZAMASW", "ADIAM", "ASGTIP", "AHEAT", "ADOB", "ABEVONAT", "ADOBTIP", "ABRUTTO", "ANETTO",
                        "AVOZOVE", "AVOZOVES", "ABETA", "ASUTULEIR"})
    st.push_back({n, 'C', 10, 0});
  ASSERT_EQ(st.size(), 38u);
  table::workAreas().closeAll();
  for (const auto& e : std::filesystem::directory_iterator(data_))
    if (e.path().filename().string().starts_with("AGTOR")) std::filesystem::remove(e.path());
  table::createTable((data_ / "AGTOR.DBF").string(), st);
  rt::registerFunction("CSAKBIDOMOZI", [](rt::Args) { return Value(true); }, 0, 0);
  openDataDir();
  clerk = [](rt::Array&) { return 27; };
  articles::AGTOR_KARB(Value(0), 1);
  ASSERT_EQ(forms, 1);
  std::vector<int> want{1, 25, 26, 2, 23, 24, 38, 3, 8, 4, 20, 5, 21, 6, 9, 10, 11, 12, 13, 14, 7, 15, 16, 17, 18, 19};
  for (int n = 27; n <= 37; ++n) want.push_back(n);
  EXPECT_EQ(entryFields(), want);
  // The layout: {0, column} by position, with the third element where it is set.
  std::map<size_t, std::pair<int, bool>> layout;
  const auto& p = pos.asArray()->items;
  ASSERT_EQ(p.size(), want.size());
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i].isArray()) layout[i + 1] = {static_cast<int>(p[i].asArray()->at(2).numberOr(0)), p[i].asArray()->size() >= 3};
  const std::map<size_t, std::pair<int, bool>> wantLayout{
      {2, {30, false}},  {3, {55, false}},  {8, {48, false}},  {13, {40, false}}, {16, {40, false}}, {19, {38, false}},
      {22, {35, false}}, {23, {50, false}}, {24, {65, false}}, {26, {37, true}},  {29, {38, false}}, {31, {38, false}},
      {33, {38, false}}, {35, {38, false}}, {37, {38, false}}};
  EXPECT_EQ(layout, wantLayout);
  // The entry rules of its own fields.
  for (const auto& [typed, ok] : std::vector<std::pair<const char*, bool>>{{"SG2", true}, {"SG3", true}, {"", true}, {"SG4", false}, {"G2|", false}})
    EXPECT_EQ(rule(28, 3, Value(typed)), ok) << typed;
  EXPECT_FALSE(rule(19, 3, Value::number(-1)));
  EXPECT_TRUE(rule(19, 3, Value::number(0)));
}

TEST_F(ArticleForm, ChangeHoldsTheLockDeleteAsksTheCheckViewTakesNone) {
  seed("agtor", {{{"ASZAM", Value("B-1")}, {"ANEV", Value("Régi")}}, {{"ASZAM", Value("B-2")}, {"ANEV", Value("Számlán")}}});
  seed("szlatet", {{{"CIKKSZAM", Value("B-2")}}});
  const Value b1(rt::padr("B-1", 14)), b2(rt::padr("B-2", 14));
  clerk = [](rt::Array& g) {
    g.at(2) = Value("Új név");
    return 3;
  };
  EXPECT_TRUE(articles::AGTOR_KARB(b1, 2));
  EXPECT_TRUE(lockedDuringForm);
  table::WorkArea* wa = onArticle("B-1");
  EXPECT_EQ(rt::rtrim(wa->fieldGet(2).stringOr("")), "Új név");
  EXPECT_FALSE(wa->isLocked(wa->recNo()));
  ASSERT_FALSE(refreshedAll.empty());
  EXPECT_TRUE(refreshedAll.back());
  // Deletion of an article on an invoice: refused, unlocked, nothing deleted.
  confirm = Value(true);
  boxes.clear();
  EXPECT_FALSE(articles::AGTOR_KARB(b2, 3));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Az árura|számlánk|van ! Nem törölhető !");
  wa = onArticle("B-2");
  EXPECT_FALSE(wa->deleted());
  EXPECT_FALSE(wa->isLocked(wa->recNo()));
  // A free article: deleted once confirmed.
  rt::PrivateScope scope;
  scope.declare("lTor", Value(false));
  EXPECT_TRUE(articles::AGTOR_KARB(b1, 3));
  Value tor;
  rt::findVar("lTor", tor);
  EXPECT_TRUE(tor.logicalOr(false));
  // View: no lock; the memory of the previous article holds it.
  boxes.clear();
  clerk = [](rt::Array&) { return 27; };
  EXPECT_FALSE(articles::AGTOR_KARB(b2, 4));
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(lockedDuringForm);
  const Value memory = articles::previousArticle();
  ASSERT_TRUE(memory.isArray());
  EXPECT_EQ(rt::rtrim(memory.asArray()->at(2).stringOr("")), "Számlán");
  // A deleted or unknown code: the message, no form.
  boxes.clear();
  const int before = forms;
  for (const Value& c : {b1, Value(rt::padr("X-9", 14))}) EXPECT_FALSE(articles::AGTOR_KARB(c, 2));
  EXPECT_EQ(forms, before);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Nemlétező áru kód", "Nemlétező áru kód"}));
}

TEST_F(ArticleForm, NewArticlesOneAfterTheOtherUntilLeft) {
  rt::publics::set("AG_AUTOKOD", Value(true));
  int n = 0;
  clerk = [&](rt::Array& g) { return ++n <= 2 ? newArticle("Sorozat")(g) : 27; };
  rt::callFunction("AGTOR_FELV", std::vector<Value>{});
  EXPECT_EQ(n, 3);
  EXPECT_EQ(codes(), (std::vector<std::string>{"1", "2"}));
}

}  // namespace
}  // namespace vab::testing
