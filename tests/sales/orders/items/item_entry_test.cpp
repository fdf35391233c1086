// The item entry of orders and offers: its first rows, its modes, the browse it opens (played by
// a stand-in that does what the clerk would), the keys and their help line, the title, the
// promotion question, and the item form's field list with its checks.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "sales/orders/item_entry.h"
#include "sales/orders/order_state.h"
#include "sales/sales_fixture.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/switches.h"
#include "util/callstack.h"

namespace vab::testing {
namespace {

using rt::Value;
using sales::orders::ItemEntryArgs;
using sales::orders::RTETKARB;

class ItemEntryTest : public SalesTest {
 protected:
  void SetUp() override { start(); }
  void start(const std::function<void()>& beforeOpen = {}) {
    makeDataDir("oitem");
    if (beforeOpen) beforeOpen();
    openDataDir();
    firm("TESZT KFT");
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    rt::publics::set("nTphKod", 1);
    if (const rt::FunctionInfo* f = rt::findFunction("TETBROWSE")) realBrowse = *f;
    // The routines of the other parts of the order module, as small stand-ins.
    for (const char* n : {"RKSTETSZAM", "CZSETIGEN", "VANARUR", "RKEDVSET", "SZALLELLP", "BESZALLELL", "ME1ELL", "TESZAM"})
      stand(n, [](rt::Args) { return Value(true); });
    stand("RTETSUMSTR", [](rt::Args) { return Value(""); });
    stand("RENDOSSZ", [this](rt::Args) { ++totals; return Value::number(3175); });
    stand("RTAGKIF", [](rt::Args a) { return Value(a[1].numberOr(0) == 6 && !a[2].isNil() && !rt::isEmpty(a[2]) ? " 0" : "27"); });
    stand("RMAGKIF", [](rt::Args) { return Value("27"); });
    stand("RTSZFENG", [](rt::Args) { return Value(); });
    stand("LNETTOSIT", [this](rt::Args) { return Value(gross); });
    stand("RNETTOSIT", [this](rt::Args) { calls.push_back("RNETTOSIT"); return Value(); });
    stand("ARVALASZT", [this](rt::Args) { calls.push_back("ARVALASZT"); return Value(); });
    stand("SRENDFKARB", [this](rt::Args a) {
      calls.push_back("SRENDFKARB " + rt::fixedText(a[1].numberOr(0), 0) + " " + rt::fixedText(a[2].numberOr(0), 0));
      return Value();
    });
    stand("RTTOROL", [this](rt::Args) { calls.push_back("RTTOROL"); return Value(); });
    stand("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      if (answers.empty()) return Value("N");
      const std::string next = answers.front();
      answers.erase(answers.begin());
      return Value(next);
    });
    stand("MMG", [this](rt::Args) {
      boxes.push_back("MMG");
      const bool y = !answers.empty() && answers.front() == "I";
      if (!answers.empty()) answers.erase(answers.begin());
      return Value(y);
    });
    browse({});
  }
  void TearDown() override {
    sales::orders::dropOrderFormState();
    form::SETOGETACTIVE(Value());
    scope_.reset();
    // A kept switch answer would follow this test's firm into the next test.
    sales::variants_detail::reset();
    lookup::switches_detail::reset();
    SalesTest::TearDown();
  }
  // The installation switches answer from the user firm's name; kept answers are dropped.
  static void firm(const char* name) {
    rt::publics::set("FelhNev", Value(name));
    sales::variants_detail::reset();
    lookup::switches_detail::reset();
  }
  void stand(const char* name, rt::NativeFn fn) { rt::registerFunction(name, std::move(fn)); }

  // The header of order (or offer) `number` current, its values in aGet.
  void header(double number, bool offer = false, std::vector<std::pair<const char*, Value>> more = {}) {
    std::vector<std::pair<const char*, Value>> f{{"RTELEPKOD", Value(1)},
                                                 {"RRENDSZAM", Value::number(number)},
                                                 {"RRENDDAT", Value(rt::Date::fromYmd(2025, 3, 10))},
                                                 {"RVEVOKOD", Value(1)},
                                                 {"RSZALLDAT", Value(rt::Date::fromYmd(2025, 3, 20))}};
    f.insert(f.end(), more.begin(), more.end());
    appendRecord(offer ? "rendfeja" : "rendfej", f);
    table::WorkArea* w = table::workAreas().currentArea();
    std::vector<Value> values;
    for (int n = 1; n <= w->fieldCount(); ++n) values.push_back(w->fieldGet(n));
    headerGet = Value::array(std::move(values));
    scope_.reset();
    scope_ = std::make_unique<rt::PrivateScope>();
    scope_->declare("aGet", headerGet);
    scope_->declare("nOsszErtek", Value(0));
  }
  void item(const char* table, double number, int no, const char* article, double qty, double price, const char* link = "") {
    appendRecord(table, std::vector<std::pair<const char*, Value>>{{"RTRENDSZAM", Value::number(number)},
                                                                  {"RTTETSZ", Value(no)},
                                                                  {"RTCIKKSZAM", Value(article)},
                                                                  {"RTMENNY", Value(qty, 2)},
                                                                  {"RTEGYSAR", Value(price, 2)},
                                                                  {"RTSRFT", Value(link)}});
  }
  void backToHeader(bool offer = false) { ASSERT_TRUE(DBSELECT(rt::publics::get(offer ? "rendfeja" : "rendfej"), Value(false), Value(1))); }
  int run(double number, int mode, bool offer = false) {
    ItemEntryArgs a;
    a.nRendSzam = Value::number(number);
    a.nJel = mode;
    a.nJellAr = Value(1);
    a.lAj = offer;
    return RTETKARB(a);
  }
  // Every item row of a table, deleted ones too: "item article quantity".
  std::vector<std::string> rows(const char* table) {
    std::vector<std::string> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get(table), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      out.push_back(rt::fixedText(w->fieldGet(2).numberOr(0), 0) + " " + std::string(rt::rtrim(w->fieldGet(3).stringOr(""))) + " " +
                    rt::fixedText(w->fieldGet(4).numberOr(0), 0) + (w->deleted() ? " *" : ""));
    return out;
  }

  // The browse: each call runs the next step with the call's arguments; without steps it leaves
  // with Esc. What every call saw is kept.
  struct Seen {
    std::vector<Value> args;
    Value fldVez, fldPos, sums, fnBlock;
    bool inFrame = false;
    std::string title;
    std::map<int, Value> keys;
    uint32_t recno = 0;
    bool eof = false;
  };
  using Step = std::function<Value(std::vector<Value>&)>;
  void browse(std::vector<Step> steps) {
    steps_ = std::move(steps);
    stand("TETBROWSE", [this](rt::Args a) {
      Seen s;
      for (size_t i = 1; i <= a.count(); ++i) s.args.push_back(a[i]);
      s.fldVez = util_var("TBFldVez");
      s.fldPos = util_var("TBFldPos");
      s.sums = util_var("aTetSumBlock");
      s.fnBlock = util_var("TBFnBlock");
      s.inFrame = VOLTPROC(Value::array({Value("RTETKARB")}), Value(1));
      const Value head = a[1].asArray()->at(1);
      s.title = head.asArray()->at(2).stringOr("");
      for (int k : {-1, -2, -3, -4, -5, -6, -7, -8, -9, -40, -41}) s.keys[k] = SETKEY_R(k);
      table::WorkArea* w = table::workAreas().currentArea();
      s.recno = w ? w->recNo() : 0;
      s.eof = !w || w->eof();
      seen.push_back(s);
      Value r;
      if (!steps_.empty()) {
        Step step = steps_.front();
        steps_.erase(steps_.begin());
        r = step(s.args);
      }
      return r;
    });
  }
  static Value util_var(const char* n) {
    Value v;
    return rt::findVar(n, v) ? v : Value();
  }
  static std::string keyHelp(const Seen& s) { return s.args[2].asArray()->at(2).stringOr(""); }

  std::vector<Seen> seen;
  Value headerGet;
  rt::FunctionInfo realBrowse;
  std::vector<std::string> boxes, answers, calls;
  int totals = 0;
  bool gross = false;

 private:
  std::vector<Step> steps_;
  std::unique_ptr<rt::PrivateScope> scope_;
};

TEST_F(ItemEntryTest, EscapeOnTheFirstFormOfANewOrderLeavesNoRow) {
  header(2025100001);
  EXPECT_EQ(run(2025100001, 1), 0);
  ASSERT_EQ(seen.size(), 1u);
  // The browse stands where the order has no row, so it opens the form of item 1 at once.
  EXPECT_TRUE(seen[0].eof);
  EXPECT_TRUE(seen[0].args[6].logicalOr(false));
  EXPECT_EQ(rows("rendtet"), std::vector<std::string>{});
  EXPECT_EQ(totals, 0) << "no ROSSZERTEK in the header table: no total asked";
}

// The real browse with its item editor; the form's input played by a stand-in that accepts or
// leaves. Only an accepted form writes a row, keyed by the order and numbered from 1.
TEST_F(ItemEntryTest, TheRealBrowseWritesOnlyAcceptedRows) {
  rt::registerFunction(realBrowse);
  stand("RMAXROW", [](rt::Args) { return Value(30); });
  stand("APPDESKTOPY", [](rt::Args) { return Value(800); });
  stand("ABLAKNYIT", [](rt::Args a) {
    auto w = gui::Window::createDialog(a[2].isArray() ? a[2].asArray()->items[0].stringOr("") : a[2].stringOr(""), {0, 300}, {640, 400});
    return Value(rt::ObjectPtr(w));
  });
  struct Case {
    double number;
    bool accept;
    std::vector<std::string> rows;
  } cases[] = {{2025100001, false, {}}, {2025100002, true, {"1 123 2"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accept);
    header(c.number);
    std::vector<int> modes;
    const bool accept = c.accept;
    stand("AGETINP", [&modes, accept](rt::Args a) {
      modes.push_back(static_cast<int>(a[5].numberOr(0)));
      if (!accept || modes.size() > 1) return Value(27);
      auto& g = rt::varRef("aGet")->asArray()->items;
      g[2] = Value("123");
      g[3] = Value(2.0, 2);
      g[4] = Value(1000.0, 2);
      return Value(3);
    });
    int result = -1;
    const Value head = headerGet;
    const double number = c.number;
    auto t = gui::test::startThread([&result, head, number, this] {
      rt::PrivateScope sc;
      sc.declare("aGet", head);
      sc.declare("nOsszErtek", Value(0));
      if (!DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1))) return;
      table::workAreas().currentArea()->seek(Value::number(number), false);
      result = run(number, 1);
    });
    auto w = gui::test::waitWindow(*t, "tételei");
    ASSERT_TRUE(w);
    EXPECT_NE(w->title().find(rt::fixedText(c.number, 0) + " számú rendelés tételei"), std::string::npos) << w->title();
    ASSERT_TRUE(gui::test::pumpUntil([&] { return modes.size() >= (accept ? 2u : 1u); }));
    gui::test::sendKey(*t, gui::key::Esc);
    ASSERT_TRUE(gui::test::waitThreadEnd(*t));
    EXPECT_EQ(modes, std::vector<int>(accept ? 2 : 1, 1)) << "the form of a new row, at once";
    std::vector<std::string> mine;
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(0)));
    table::WorkArea* wa = table::workAreas().currentArea();
    for (wa->goTop(); !wa->eof(); wa->skip(1))
      if (wa->fieldGet(1).numberOr(0) == c.number)
        mine.push_back(rt::fixedText(wa->fieldGet(2).numberOr(0), 0) + " " + std::string(rt::rtrim(wa->fieldGet(3).stringOr(""))) + " " +
                       rt::fixedText(wa->fieldGet(4).numberOr(0), 0));
    EXPECT_EQ(mine, c.rows);
    EXPECT_EQ(rows("rendtet").size(), c.rows.size());
    EXPECT_EQ(result != 0, accept);
  }
}

// The item number holds two digits: the 100th item of an order is refused with a message and
// never written, on each road that appends a row. Here the real browse opens the form of a new
// row, whose input a stand-in plays as the form would: it checks the article and leaves when the
// check refuses.
TEST_F(ItemEntryTest, TheHundredthItemIsRefusedInTheForm) {
  rt::registerFunction(realBrowse);
  stand("RMAXROW", [](rt::Args) { return Value(30); });
  stand("APPDESKTOPY", [](rt::Args) { return Value(800); });
  stand("ABLAKNYIT", [](rt::Args a) {
    auto w = gui::Window::createDialog(a[2].isArray() ? a[2].asArray()->items[0].stringOr("") : a[2].stringOr(""), {0, 300}, {640, 400});
    return Value(rt::ObjectPtr(w));
  });
  for (const char* n : {"AGKODELL", "AGNEMVOLTMEG", "VEVOENG"}) stand(n, [](rt::Args) { return Value(true); });
  const std::string refused = "Egy rendelésnek legfeljebb 99 tétele lehet !";
  struct Case {
    double number;
    int existing;
    size_t rows;
    bool told;
  } cases[] = {{2025100011, 98, 99, false}, {2025100012, 99, 99, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.existing);
    boxes.clear();
    header(c.number);
    for (int n = 1; n <= c.existing; ++n) item("rendtet", c.number, n, "123", 1, 10);
    backToHeader();
    std::vector<int> modes;
    stand("AGETINP", [&modes](rt::Args a) {
      modes.push_back(static_cast<int>(a[5].numberOr(0)));
      if (modes.size() > 1) return Value(27);
      auto& g = rt::varRef("aGet")->asArray()->items;
      g[2] = Value("123");
      g[3] = Value(2.0, 2);
      g[4] = Value(1000.0, 2);
      // The article entry's check, as the form runs it on leaving the field.
      for (const Value& e : a[4].asArray()->items)
        if (e.asArray()->at(1).isNumeric() && e.asArray()->at(1).numberOr(0) == 3 && !rt::evalBlock(e.asArray()->at(3)).logicalOr(false))
          return Value(27);
      return Value(3);
    });
    const Value head = headerGet;
    const double number = c.number;
    auto t = gui::test::startThread([head, number, this] {
      rt::PrivateScope sc;
      sc.declare("aGet", head);
      sc.declare("nOsszErtek", Value(0));
      if (!DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1))) return;
      table::workAreas().currentArea()->seek(Value::number(number), false);
      run(number, 1);
    });
    ASSERT_TRUE(gui::test::waitWindow(*t, "tételei"));
    ASSERT_TRUE(gui::test::pumpUntil([&] { return !modes.empty(); }));
    gui::test::pumpUntil([&] { return modes.size() >= 2u; });
    gui::test::sendKey(*t, gui::key::Esc);
    ASSERT_TRUE(gui::test::waitThreadEnd(*t));
    size_t mine = 0;
    double highest = 0;
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(0)));
    table::WorkArea* wa = table::workAreas().currentArea();
    for (wa->goTop(); !wa->eof(); wa->skip(1))
      if (wa->fieldGet(1).numberOr(0) == c.number) {
        ++mine;
        highest = std::max(highest, wa->fieldGet(2).numberOr(0));
      }
    EXPECT_EQ(mine, c.rows);
    EXPECT_LE(highest, 99);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), refused), c.told ? 1 : 0);
  }
}

// The offer items picked into a new order: the 100th is refused, the 99 before it written.
TEST_F(ItemEntryTest, AHundredPickedItemsWriteNinetyNine) {
  header(2025100013);
  std::vector<Value> picked;
  for (int n = 1; n <= 100; ++n)
    picked.push_back(Value::array({Value("Csavar"), Value(1.0, 2), Value(10.0, 2), Value(0.0, 1), Value("456"), Value(n), Value(true)}));
  sales::orders::orderFormState().sTetelek = Value::array(std::move(picked));
  EXPECT_GT(run(2025100013, 1), 0);
  const std::vector<std::string> written = rows("rendtet");
  ASSERT_EQ(written.size(), 99u);
  EXPECT_EQ(written.back(), "99 456 1");
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), std::string("Egy rendelésnek legfeljebb 99 tétele lehet !")), 1);
  sales::orders::orderFormState().sTetelek = Value();
}

TEST_F(ItemEntryTest, PickedOfferItemsBecomeTheFirstRowsNumberedFromOne) {
  struct Case {
    bool offer;
    const char* table;
  } cases[] = {{false, "rendtet"}, {true, "rendteta"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    seen.clear();
    header(c.offer ? 7 : 8, c.offer);
    // {name, quantity, price, discount, article, item number in the offer, flag}
    sales::orders::orderFormState().sTetelek =
        Value::array({Value::array({Value("Csavar"), Value(3.0, 2), Value(100.0, 2), Value(5.0, 1), Value("456"), Value(5), Value(true)}),
                      Value::array({Value("Anya"), Value(1.0, 2), Value(50.0, 2), Value(0.0, 1), Value("123"), Value(9), Value(true)})});
    const int first = run(c.offer ? 7 : 8, 1, c.offer);
    EXPECT_GT(first, 0);
    EXPECT_EQ(rows(c.table), (std::vector<std::string>{"1 456 3", "2 123 1"}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].recno, static_cast<uint32_t>(first));
    EXPECT_EQ(seen[0].title, std::string(c.offer ? "7 számú ajánlat tételei" : "8 számú rendelés tételei"));
    // The title is the visit's own: the table's descriptor keeps its own.
    EXPECT_EQ(rt::publics::get(c.table).asArray()->at(1).asArray()->at(2).stringOr(""),
              std::string(c.offer ? "Ajánlat tétel" : "Rendelés tétel"));
    sales::orders::orderFormState().sTetelek = Value();
  }
}

TEST_F(ItemEntryTest, AnOrderWithoutItemsInEachMode) {
  struct Case {
    int mode;
    const char* answer;
    bool editable;
    bool asked;
    bool confirmed;
  } cases[] = {
      {4, "", false, false, false},   // view: an empty browse, never entry
      {3, "I", false, true, true},    // delete: still asked, a yes deletes
      {3, "N", false, true, false},
      {2, "", true, false, false},    // change: taken as a new order
  };
  header(31);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    seen.clear();
    boxes.clear();
    backToHeader();
    const std::string answer = c.answer;
    browse({[answer](std::vector<Value>& a) -> Value {
      if (a[5].isBlock() && answer.size()) return rt::evalBlock(a[5]);
      return Value();
    }});
    answers = {c.answer};
    const int r = run(31, c.mode);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].args[6].logicalOr(true), c.editable);
    EXPECT_EQ(seen[0].args[8].logicalOr(true), c.editable);
    EXPECT_EQ(boxes.size(), c.asked ? 1u : 0u);
    EXPECT_EQ(r != 0, c.confirmed);
    if (c.mode == 3) {
      EXPECT_EQ(rt::evalBlock(seen[0].args[2].asArray()->at(3)).numberOr(0), 10);
    }
    EXPECT_EQ(rows("rendtet"), std::vector<std::string>{});
  }
}

TEST_F(ItemEntryTest, DeleteModeGivesTheFirstRowOnlyWhenConfirmed) {
  header(40);
  item("rendtet", 40, 1, "123", 2, 1000);
  const uint32_t first = table::workAreas().currentArea()->recNo();
  item("rendtet", 40, 2, "456", 1, 500);
  for (const char* a : {"I", "N"}) {
    SCOPED_TRACE(a);
    backToHeader();
    browse({[](std::vector<Value>& args) { return rt::evalBlock(args[5]); }});
    answers = {a};
    EXPECT_EQ(run(40, 3), std::string(a) == "I" ? static_cast<int>(first) : 0);
  }
}

TEST_F(ItemEntryTest, KeysAsDecidedAndEveryHotKeyBack) {
  header(50);
  item("rendtet", 50, 1, "123", 2, 1000, "0000000123 1");
  backToHeader();
  std::map<int, Value> before;
  for (int k : {-1, -2, -3, -4, -5, -6, -7, -8, -9, -40, -41}) {
    before[k] = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||NIL}"));
    SETKEY_R(k, before[k]);
  }
  gross = true;
  run(50, 2);
  ASSERT_EQ(seen.size(), 1u);
  const Seen& s = seen[0];
  EXPECT_TRUE(s.inFrame);
  const std::string help = keyHelp(s);
  for (const char* t : {",F10:Nettósít", ",F11:Szállítói rendelés megtekintése", ",F6:Ár beválasztás", ",F3:Készletet mutat"})
    EXPECT_NE(help.find(t), std::string::npos) << t << " in " << help;
  EXPECT_EQ(help.find(",F6:Nettósít"), std::string::npos);
  EXPECT_EQ(help.rfind(",F9:Tétel törlés"), help.size() - std::string(",F9:Tétel törlés").size());
  // Each key reaches its routine; F8 stays the browse's own.
  rt::evalBlock(s.keys.at(-5));
  rt::evalBlock(s.keys.at(-9));
  rt::evalBlock(s.keys.at(-40));
  rt::evalBlock(s.keys.at(-8));
  EXPECT_EQ(calls, (std::vector<std::string>{"ARVALASZT", "RNETTOSIT", "SRENDFKARB 123 4", "RTTOROL"}));
  EXPECT_EQ(s.keys.at(-7).asBlock(), before[-7].asBlock());
  for (auto& [k, b] : before) EXPECT_EQ(SETKEY_R(k).asBlock(), b.asBlock()) << k;

  // Without the marker and without a link: no F10, no F11.
  seen.clear();
  gross = false;
  header(51);
  item("rendtet", 51, 1, "123", 2, 1000);
  backToHeader();
  run(51, 2);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].keys.at(-9).isNil());
  EXPECT_TRUE(seen[0].keys.at(-40).isNil());
  EXPECT_EQ(keyHelp(seen[0]).find("F10"), std::string::npos);
  EXPECT_EQ(keyHelp(seen[0]).find("F11"), std::string::npos);
}

// The article table with promotion codes, article 123 carrying one.
class PromotionEntryTest : public ItemEntryTest {
 protected:
  void SetUp() override {
    start([this] { makeCatalogueTable("AGTOR", (data_ / "AGTOR.DBF").string(), {{"APROMKOD", 'C', 5, 0}}); });
    appendRecord("agtor", std::vector<std::pair<const char*, Value>>{{"ASZAM", Value("123")}, {"ANEV", Value("Csavar")}, {"APROMKOD", Value("P1")}});
  }
};

TEST_F(PromotionEntryTest, PromotionAskedOnlyWhereTheComponentFindsOne) {
  struct Case {
    bool aprom;
    const char* first;  // element 1 of PromoKeres's answer
    const char* answer;
    int searches, asked, applied, passes;
  } cases[] = {
      {false, "P1", "I", 0, 0, 0, 1},  // no component: never looked up, never asked
      {true, "", "I", 1, 0, 0, 1},     // both elements empty: no promotion
      {true, "P1", "N", 1, 1, 0, 1},
      {true, "P1", "I", 1, 1, 1, 2},   // run, and the browse built anew
  };
  header(60);
  item("rendtet", 60, 1, "123", 2, 1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + c.answer);
    seen.clear();
    boxes.clear();
    int searches = 0, applied = 0;
    if (c.aprom) rt::publics::set("aprom", Value::array());
    else rt::publics::release("aprom");
    const std::string first = c.first;
    stand("PromoKeres", [&searches, first](rt::Args) {
      ++searches;
      return Value::array({Value(first), Value("")});
    });
    Value appliedTo;
    stand("PromoSzam", [&](rt::Args a) {
      ++applied;
      appliedTo = a[1];
      return Value();
    });
    answers = {c.answer};
    backToHeader();
    run(60, 2);
    EXPECT_EQ(searches, c.searches);
    EXPECT_EQ(boxes.size(), static_cast<size_t>(c.asked));
    EXPECT_EQ(applied, c.applied);
    EXPECT_EQ(seen.size(), static_cast<size_t>(c.passes));
    if (c.applied) {
      EXPECT_EQ(appliedTo.numberOr(0), 60);
      EXPECT_TRUE(seen[1].args[4].isNil()) << "the browse is built anew";
    }
  }
  rt::publics::release("aprom");
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// The footer totals: which total stands under which column, and what each asks RTETSUMSTR.
class ItemFootersTest : public ItemEntryTest {
 protected:
  // kind -> "column rate" of each footer, evaluated as the browse would.
  std::map<int, std::string> footers(const Seen& s) {
    std::map<int, std::string> out;
    Value asked;
    stand("RTETSUMSTR", [&asked](rt::Args a) {
      asked = Value::array({a[1], a[2]});
      return Value("");
    });
    for (const Value& pair : s.sums.asArray()->items) {
      Value col = pair.asArray()->at(1);
      Value arg;
      rt::evalBlock(pair.asArray()->at(2), std::span<Value>(&arg, 1));
      out[static_cast<int>(asked.asArray()->at(1).numberOr(0))] =
          rt::fixedText(col.numberOr(0), 0) + " " + rt::fixedText(asked.asArray()->at(2).numberOr(0), 0);
    }
    return out;
  }
  static std::string heading(const Seen& s, int col) {
    const Value c = s.args[3].asArray()->at(static_cast<size_t>(col));
    return c.isArray() && c.asArray()->at(1).isString() ? c.asArray()->at(1).asString() : std::string();
  }
};

TEST_F(ItemFootersTest, DomesticAndForeignCurrencyOrders) {
  struct Case {
    double number;
    const char* currency;
    double rate;
    std::map<int, std::string> sums;  // kind -> column and rate
    std::string valueHeading;
  } cases[] = {
      // Forints: net under the line value (7), VAT (10), gross (11).
      {70, "", 0, {{1, "7 0"}, {2, "10 0"}, {3, "11 0"}}, "Érték"},
      // A currency: its total under the line value, the forint total two columns before the last.
      {71, "EUR", 400, {{1, "7 0"}, {2, "10 400"}}, "Érték EUR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.currency);
    seen.clear();
    header(c.number, false, {{"RDEVIZA", Value(c.currency)}, {"RDEVSZORZ", Value(c.rate, 5)}});
    item("rendtet", c.number, 1, "123", 2, 1000);
    backToHeader();
    run(c.number, 2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(heading(seen[0], 7), c.valueHeading);
    EXPECT_EQ(footers(seen[0]), c.sums);
    if (*c.currency) {
      EXPECT_EQ(heading(seen[0], 10), "Érték Ft");
      EXPECT_EQ(heading(seen[0], 11), "Egységár Ft");
      EXPECT_EQ(seen[0].args[3].asArray()->at(12).numberOr(0), 7) << "the delivered quantity after the values";
    }
  }
}

// The order's value goes to the header form where the header stores it.
class ItemTotalTest : public ItemEntryTest {
 protected:
  void SetUp() override {
    start([this] { makeCatalogueTable("RENDFEJ", (data_ / "RENDFEJ.DBF").string(), {{"ROSSZERTEK", 'N', 12, 2}}); });
  }
};

TEST_F(ItemTotalTest, StoredValueAskedInEntryModesOnly) {
  struct Case {
    int mode;
    int asked;
  } cases[] = {{1, 1}, {2, 1}, {4, 0}};
  header(80);
  item("rendtet", 80, 1, "123", 2, 1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    totals = 0;
    rt::assignVar("nOsszErtek", Value(0));
    backToHeader();
    run(80, c.mode);
    EXPECT_EQ(totals, c.asked);
    EXPECT_EQ(util_var("nOsszErtek").numberOr(0), c.asked ? 3175 : 0);
  }
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

TEST_F(ItemEntryTest, KeysByModeKindAndInstallation) {
  struct Case {
    int mode;
    bool offer;
    const char* sw;
    const char* firm;  // a firm of the installation that has the switch
    std::vector<int> bound, unbound;
    std::vector<std::string> help, notHelp;
    size_t formKeys;
  } cases[] = {
      // An order's crate tickets (F2) and production list (F12) in every mode, the recent prices
      // in its item form while it is entered; an offer has none of them.
      {1, false, "", "TESZT KFT", {-2, -5, -1, -41}, {-8, -3, -4}, {",F3:Készletet mutat", ",F6:Ár beválasztás", ",F2:Ládajegyek", ",F12:Gyártási lista"},
       {",F9:"}, 1},
      {1, false, "LVOZOVE", "VOZOVE-KU KFT", {-8, -3}, {}, {",F4:Promóció", ",F9:Tétel törlés"}, {}, 3},
      {1, false, "FOFADO", "FOFA KFT", {-8}, {}, {",F9:Tétel törlés"}, {}, 2},
      {2, true, "", "TESZT KFT", {-4, -8, -5}, {-1, -41}, {",F9:Tétel törlés"}, {",F2:", ",F12:"}, 0},  // F5: the offer at purchase prices
      {4, false, "", "TESZT KFT", {-2, -1, -41}, {-5, -8, -4}, {",F3:Készletet mutat", ",F2:Ládajegyek"}, {",F6:", ",F9:"}, 0},
      {4, false, "LW_C", "TIMEP KFT", {-3}, {}, {",F4:Száll.rendelés"}, {}, 0},
      {2, false, "NOPANUZI", "NOPAN KFT", {-6}, {}, {",F7:Kedvezményt beállít"}, {}, 1},
  };
  double number = 90;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.offer ? " offer " : " order ") + c.sw);
    firm(c.firm);
    seen.clear();
    number += 1;
    header(number, c.offer);
    item(c.offer ? "rendteta" : "rendtet", number, 1, "123", 2, 1000);
    backToHeader(c.offer);
    run(number, c.mode, c.offer);
    ASSERT_EQ(seen.size(), 1u);
    const Seen& s = seen[0];
    for (int k : c.bound) EXPECT_TRUE(s.keys.at(k).isBlock()) << k;
    for (int k : c.unbound) EXPECT_TRUE(s.keys.at(k).isNil()) << k;
    const std::string help = keyHelp(s);
    const std::string base = rt::callFunction("WMG", {Value(c.mode <= 2 ? "KNMj" : "KS")}).stringOr("");
    EXPECT_EQ(help.rfind(base, 0), 0u) << help;
    for (const std::string& h : c.help) EXPECT_NE(help.find(h), std::string::npos) << h << " in " << help;
    for (const std::string& h : c.notHelp) EXPECT_EQ(help.find(h), std::string::npos) << h << " in " << help;
    EXPECT_EQ(s.fnBlock.isArray() ? s.fnBlock.asArray()->size() : 0u, c.formKeys);
  }
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// Two stations taking picked offer items into their new orders at once, and a station stopped
// before each write of its first rows: every row of an order stands whole, numbered from 1.
class ItemStationsTest : public ItemEntryTest {
 protected:
  // The picked items: n rows of article "A<k>", quantity k.
  static Value picked(int n) {
    std::vector<Value> rows;
    for (int k = 1; k <= n; ++k)
      rows.push_back(Value::array({Value("Áru"), Value(static_cast<double>(k), 2), Value(10.0, 2), Value(0.0, 1),
                                   Value("A" + std::to_string(k)), Value(50 + k), Value(true)}));
    return Value::array(std::move(rows));
  }
  // In a child process: the new order's item entry over `n` picked items; with `stopAt`, the
  // process ends without any clean-up at that write to a table file.
  pid_t station(double number, int n, int stopAt = 0) {
    // The indexes stand before a station starts: building one takes its table to itself, and
    // the other station would wait on its refused open.
    for (const char* t : {"agtor", "rendtet", "rendfej"}) EXPECT_TRUE(DBSELECT(rt::publics::get(t), Value(false), Value(1))) << t;
    table::workAreas().closeAll();
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t pid = ::fork();
    if (pid == 0) {
      int writes = 0;
      if (stopAt > 0)
        table::DbfFile::setWriteHook([&writes, stopAt] {
          if (++writes == stopAt) ::_exit(3);
        });
      backToHeader();
      sales::orders::orderFormState().sTetelek = picked(n);
      run(number, 1);
      ::_exit(0);
    }
    return pid;
  }
  static int wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The rows of order `number`: "item article quantity", and whether each row is whole.
  std::vector<std::string> orderRows(double number) {
    std::vector<std::string> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      if (w->fieldGet(1).numberOr(0) == number)
        out.push_back(rt::fixedText(w->fieldGet(2).numberOr(0), 0) + " " + std::string(rt::rtrim(w->fieldGet(3).stringOr(""))) + " " +
                      rt::fixedText(w->fieldGet(4).numberOr(0), 0));
    table::workAreas().closeAll();
    return out;
  }
  static std::vector<std::string> expected(int n) {
    std::vector<std::string> r;
    for (int k = 1; k <= n; ++k) r.push_back(std::to_string(k) + " A" + std::to_string(k) + " " + std::to_string(k));
    return r;
  }
};

TEST_F(ItemStationsTest, TwoStationsTakingItemsAtOnce) {
  header(101);
  header(102);
  const pid_t a = station(101, 30), b = station(102, 30);
  EXPECT_EQ(wait(a), 0);
  EXPECT_EQ(wait(b), 0);
  EXPECT_EQ(orderRows(101), expected(30));
  EXPECT_EQ(orderRows(102), expected(30));
}

TEST_F(ItemStationsTest, StoppedBeforeEachWriteEveryRowStandsWhole) {
  // The writes of a whole run, counted once.
  header(110);
  int total = 0;
  table::DbfFile::setWriteHook([&total] { ++total; });
  backToHeader();
  sales::orders::orderFormState().sTetelek = picked(3);
  run(110, 1);
  table::DbfFile::setWriteHook({});
  ASSERT_EQ(orderRows(110), expected(3));
  ASSERT_GT(total, 0);
  for (int stop = 1; stop <= total; ++stop) {
    SCOPED_TRACE(stop);
    const double number = 200 + stop;
    header(number);
    EXPECT_EQ(wait(station(number, 3, stop)), 3);
    // What was written is a beginning of the rows, each whole.
    const std::vector<std::string> got = orderRows(number);
    const std::vector<std::string> all = expected(3);
    ASSERT_LE(got.size(), all.size());
    for (size_t i = 0; i < got.size(); ++i) {
      const bool whole = got[i] == all[i];
      // The row being filled when the station stopped may stand without its article and quantity
      // only if it is the last one; the engine never leaves a record half-written.
      if (!whole) {
        EXPECT_EQ(i + 1, got.size()) << got[i];
        EXPECT_EQ(got[i].substr(0, 2), std::to_string(i + 1) + " ");
      }
    }
  }
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// An item table with a note field the descriptor's titles do not reach.
class ItemNoteTest : public ItemEntryTest {
 protected:
  void SetUp() override {
    start([this] { makeCatalogueTable("RENDTET", (data_ / "RENDTET.DBF").string(), {{"RTMEGJ", 'C', 60, 0}}); });
  }
};

TEST_F(ItemNoteTest, TheNoteGetsItsHeadingForTheVisitOnly) {
  struct Case {
    bool rigep;
    size_t headingWidth;
  } cases[] = {{false, 10}, {true, 28}};
  double number = 120;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rigep);
    firm(c.rigep ? "RIRIBE KFT" : "TESZT KFT");
    seen.clear();
    header(++number);
    item("rendtet", number, 1, "123", 2, 1000);
    backToHeader();
    const size_t shared = rt::publics::get("rendtet").asArray()->at(2).asArray()->size();
    ASSERT_LT(shared, 12u);
    run(number, 2);
    ASSERT_EQ(seen.size(), 1u);
    const Value shown = seen[0].args[0];
    EXPECT_EQ(shown.asArray()->at(2).asArray()->at(12).stringOr(""), "Megjegyzés");
    const Value heading = shown.asArray()->at(3).asArray()->at(12);
    EXPECT_EQ(std::string(rt::rtrim(heading.stringOr(""))), "Megjegyzés");
    EXPECT_EQ(rt::utf8Length(heading.stringOr("")), c.headingWidth);
    EXPECT_EQ(rt::publics::get("rendtet").asArray()->at(2).asArray()->size(), shared);
  }
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// The sendable quantity of the BUSUT installation, and the name column FOFADO narrows.
class ItemSendableTest : public ItemEntryTest {
 protected:
  void SetUp() override {
    start([this] { makeCatalogueTable("RENDTET", (data_ / "RENDTET.DBF").string(), {{"RTKULDDB", 'N', 12, 2}}); });
  }
  int sendablePos() {
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
    return table::workAreas().currentArea()->fieldPos("RTKULDDB");
  }
  static std::vector<double> columnFields(const Value& cols) {
    std::vector<double> out;
    for (const Value& c : cols.asArray()->items) out.push_back(c.isNumeric() ? c.asNumber() : 0);
    return out;
  }
};

TEST_F(ItemSendableTest, ChangedOrdersShowTheSendableQuantityBesideTheDelivered) {
  const int p = sendablePos();
  ASSERT_GT(p, 0);
  std::vector<Value> asked;
  stand("BUKULDHETOGEN", [&asked](rt::Args a) {
    asked.push_back(a[1]);
    return Value();
  });
  struct Case {
    const char* firm;
    int mode;
  } cases[] = {{"TESZT KFT", 2}, {"GOMű KFT", 2}, {"GOMű KFT", 4}};
  std::vector<double> plain;
  std::vector<double> plainSums;
  double number = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.firm) + " " + std::to_string(c.mode));
    firm(c.firm);
    seen.clear();
    asked.clear();
    header(++number);
    item("rendtet", number, 1, "123", 2, 1000);
    backToHeader();
    run(number, c.mode);
    ASSERT_EQ(seen.size(), 1u);
    const std::vector<double> cols = columnFields(seen[0].args[3]);
    const Value flags = seen[0].args[13];
    std::vector<double> sums;
    for (const Value& s : seen[0].sums.asArray()->items) sums.push_back(s.asArray()->at(1).numberOr(0));
    if (std::string(c.firm) == "TESZT KFT") {
      plain = cols;
      plainSums = sums;
      EXPECT_TRUE(asked.empty());
      EXPECT_EQ(std::count(cols.begin(), cols.end(), p), 0);
      continue;
    }
    if (c.mode == 2) {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].numberOr(0), p);
      ASSERT_EQ(cols.size(), plain.size() + 1);  // the last column dropped, two inserted
      EXPECT_EQ(cols[3], 7);
      EXPECT_EQ(cols[4], p);
      EXPECT_TRUE(flags.asArray()->at(5).isNil()) << "the sendable quantity is edited in its cell";
      ASSERT_EQ(sums.size(), plainSums.size());
      for (size_t i = 0; i < sums.size(); ++i) EXPECT_EQ(sums[i], plainSums[i] + 2);
    } else {
      EXPECT_TRUE(asked.empty());
      EXPECT_EQ(cols.back(), p);
    }
  }
}

TEST_F(ItemSendableTest, FofadoNarrowsTheNameColumnWhenTheBrowseStarts) {
  int asked = 0;
  stand("GETTBROWS", [&asked](rt::Args) {
    ++asked;
    return Value();
  });
  for (const char* f : {"TESZT KFT", "FOFA KFT"}) {
    SCOPED_TRACE(f);
    firm(f);
    seen.clear();
    asked = 0;
    header(std::string(f) == "FOFA KFT" ? 301 : 300);
    backToHeader();
    run(std::string(f) == "FOFA KFT" ? 301 : 300, 1);
    ASSERT_EQ(seen.size(), 1u);
    const Value start = seen[0].args[2].asArray()->at(3);
    if (std::string(f) == "FOFA KFT") {
      ASSERT_TRUE(start.isBlock());
      rt::evalBlock(start);
      EXPECT_EQ(asked, 1);
    } else {
      EXPECT_FALSE(start.isBlock());
    }
  }
}

}  // namespace
}  // namespace vab::testing
