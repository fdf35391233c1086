// The bank document window driven as a clerk drives it: a new transfer typed in and accepted is
// stored with what was typed, Esc stores nothing, and the caller's work area, entry list and
// F5 key are what they were on every way out; the refusals before a stored document's form.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/menu/dispatch.h"
#include "app/menu/hotkeys.h"
#include "app/screen/rootwin.h"
#include "finance/bank_documents/bank_window.h"
#include "finance/bank_documents/bwin_fixture.h"
#include "finance/bank_posting/bank_switches.h"
#include "other_workstation.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/clock.h"
#include "platform/rt/task.h"
#include "ui/entry/xget.h"
#include "util/byname.h"

namespace vab::finance::bank::bwin_test {
namespace {

// What the caller of the window had and has again.
struct BwinCaller {
  bool result = false;
  Value record;
  int areaBefore = 0, areaAfter = -1;
  std::string getListAfter;
  bool f5Kept = false;
};

// The calling list as the window sees it: which of its methods were called.
class BwinBrowse : public rt::Object {
 public:
  std::string className() const override { return "TBrowse"; }
  Value getMember(std::string_view) override { return Value(); }  // no cargo: no table of its own
  Value callMethod(std::string_view name, rt::Args) override {
    calls.emplace_back(name);
    return Value();
  }
  std::vector<std::string> calls;
};

class BwinWindow : public BwinTest {
 protected:
  void SetUp() override {
    BwinTest::SetUp();
    rt::clock::setFixedLocal(2026, 12, 10, 10);
    rt::callFunction("HELPSET", {Value(true), Value(0), Value(0)});
    root_ = gui::Window::createDialog("VAB", {0, 0}, {1000, 700});
    root_->show();
    ROOTWINDOW(root_);
    vab::testing::seedTable("partner", std::vector<std::vector<std::pair<const char*, Value>>>{
        {{"PSZAM", Value(7)}, {"PNEV", Value("Szállító Kft.")}}});
  }
  void TearDown() override {
    for (auto& t : threads_)
      for (int i = 0; t->running() && i < 8; ++i)
        if (!gui::test::pumpUntil([&] { return !t->running(); }, 500)) gui::test::sendKey(*t, gui::key::Esc);
    threads_.clear();
    if (root_) root_->destroy();
    ROOTWINDOW(nullptr);
    rt::clock::setFixed(std::nullopt);
    BwinTest::TearDown();
  }

  // BBIZ_KARB in a function thread of its own, called from the partner table's area with an
  // entry list and an F5 key of the caller's.
  std::shared_ptr<THREAD_R> open(BwinCaller& seen, std::vector<Value> args) {
    const std::string dir = data_.string();
    auto thread = std::make_shared<THREAD_R>();
    threads_.push_back(thread);
    thread->start([&seen, args, dir] {
      rt::setTaskDataDir(dir);
      rt::PrivateScope scope;
      scope.declare("GetList", Value::array({Value("caller's entry")}));
      const Value f5(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||caller}"));
      SETKEY_R(-4, f5);
      DBSELECT(rt::publics::get("partner"), Value(false), Value(1));
      seen.areaBefore = table::workAreas().current();
      Value record;
      auto arg = [&](size_t i) { return i < args.size() ? args[i] : Value(); };
      seen.result = BBIZ_KARB(arg(0), static_cast<int>(arg(1).numberOr(1)), arg(2), arg(3), arg(4), arg(5), arg(6), &record);
      seen.record = record;
      seen.areaAfter = table::workAreas().current();
      const Value gl = util::varValue("GetList");
      seen.getListAfter = gl.isArray() && gl.asArray()->size() == 1 ? gl.asArray()->at(1).stringOr("") : "?";
      const Value key = SETKEY_R(-4);
      seen.f5Kept = key.isBlock() && key.asBlock()->source() == "{||caller}";
      SETKEY_R(-4, Value());
    });
    return thread;
  }
  // The thread's current browse is `browse` while the test runs.
  void callerBrowse(const std::shared_ptr<BwinBrowse>& browse) {
    standIn("GETKBROWS", [browse](rt::Args) { return Value(rt::ObjectPtr(browse)); });
  }
  std::shared_ptr<gui::Window> root_;
  std::vector<std::shared_ptr<THREAD_R>> threads_;
  // The entry bound to aGet position `pos`.
  static std::shared_ptr<entry::TdcXget> entry(gui::Window& w, int pos) {
    for (auto& c : gui::test::controls(w))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) {
        const Value sub = x->getMember("SUBSCRIPT");
        if (sub.isArray() && sub.asArray()->size() >= 1 && sub.asArray()->at(1).numberOr(0) == pos) return x;
      }
    return nullptr;
  }
  // Types `text` into the entry of `pos` in the window's task.
  static void type(gui::FunctionThread& t, const std::shared_ptr<entry::TdcXget>& e, const Value& v) {
    bool done = false;
    gui::postWork(*t.task(), [&] {
      e->setData(v);
      done = true;
    });
    ASSERT_TRUE(gui::test::pumpUntil([&] { return done; }));
  }
  int documents() {
    EXPECT_TRUE(DBSELECT(bankbiz(), Value(false), Value(1)));
    table::WorkArea* b = table::workAreas().currentArea();
    int n = 0;
    for (uint32_t r = 1; r <= b->lastRec(); ++r) {
      b->goTo(r);
      if (!b->deleted()) ++n;
    }
    return n;
  }
};

TEST_F(BwinWindow, NewTransferTypedAndAcceptedIsStoredAsTyped) {
  BwinCaller seen;
  auto t = open(seen, {Value(0), Value(1), Value::array({Value("-AT ")}), Value("S"), Value(false)});
  auto w = gui::test::waitWindow(*t, "Átutalás felvitel", 10000);
  ASSERT_TRUE(w) << t->lastError() << " | " << (messages.empty() ? "" : messages.back()) << " | "
                 << (t->task() && gui::Window::topWindowOf(*t->task()) ? gui::Window::topWindowOf(*t->task())->title() : "none");
  // The kind menu's own transfer: F5 offers the partner's earlier documents.
  EXPECT_NE(w->title().find("Átutalás felvitel"), std::string::npos);
  for (int pos : {kSzam, kDatum, kElo, kParner, kPcsekk, kFok, kCsekk, kTelj, kKozlem, kFizeth, kOsszeg})
    ASSERT_TRUE(entry(*w, pos)) << "no entry of position " << pos;
  EXPECT_FALSE(entry(*w, kDeviza));
  // The own account was preset: more than one account, none marked for transfers.
  type(*t, entry(*w, kSzam), Value(rt::padr("UT-1", 10)));
  type(*t, entry(*w, kParner), Value(7));
  type(*t, entry(*w, kPcsekk), Value(rt::padr("10700024-12345678-00000000", 26)));
  type(*t, entry(*w, kCsekk), Value(rt::padr(kHuf, 26)));
  type(*t, entry(*w, kKozlem), Value(rt::padr("2345 KS telj.", 40)));
  type(*t, entry(*w, kOsszeg), Value(1500.0, 2));
  gui::test::sendKey(*t, gui::key::PgDn);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 15000)) << [&] {
    auto top = t->task() ? gui::Window::topWindowOf(*t->task()) : nullptr;
    std::string all = top ? top->title() : "none";
    if (top)
      for (const std::string& x : gui::test::texts(*top)) all += "|" + x;
    if (auto f = form::OGETACTIVE(); f.isObject()) all += " active=" + std::to_string(form::objMember(f, "SUBSCRIPT").asArray()->at(1).numberOr(0));
    return all;
  }();
  EXPECT_TRUE(seen.result) << (messages.empty() ? "" : messages.back()) << t->lastError();
  ASSERT_EQ(documents(), 1);
  table::WorkArea* b = table::workAreas().currentArea();
  const BankFields map = fieldsOf(*b);
  b->goTo(1);
  EXPECT_EQ(map.get(*b, kTipus).stringOr(""), "-AT ");
  EXPECT_EQ(rt::rtrim(map.get(*b, kSzam).stringOr("")), "UT-1");
  EXPECT_EQ(map.get(*b, kParner).numberOr(0), 7);
  EXPECT_EQ(rt::rtrim(map.get(*b, kCsekk).stringOr("")), kHuf);
  EXPECT_EQ(map.get(*b, kOsszeg).numberOr(0), 1500);
  EXPECT_EQ(map.get(*b, kKozlem).stringOr(""), rt::padr("2345 KS telj.", 40));
  EXPECT_GT(map.get(*b, kSorszam).numberOr(0), 0);
  EXPECT_EQ(seen.record.numberOr(0), 1);
  // The caller's state is back.
  EXPECT_EQ(seen.areaAfter, seen.areaBefore);
  EXPECT_EQ(seen.getListAfter, "caller's entry");
  EXPECT_TRUE(seen.f5Kept);
}

TEST_F(BwinWindow, EscStoresNothingAndPutsTheCallerBack) {
  auto browse = std::make_shared<BwinBrowse>();
  callerBrowse(browse);
  BwinCaller seen;
  auto t = open(seen, {Value(0), Value(1), Value::array({Value("-AT ")}), Value("S"), Value(false)});
  auto w = gui::test::waitWindow(*t, "Átutalás felvitel", 10000);
  ASSERT_TRUE(w) << t->lastError();
  type(*t, entry(*w, kOsszeg), Value(1500.0, 2));
  gui::test::sendKey(*t, gui::key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 15000));
  EXPECT_FALSE(seen.result);
  EXPECT_EQ(documents(), 0);
  EXPECT_EQ(seen.areaAfter, seen.areaBefore);
  EXPECT_EQ(seen.getListAfter, "caller's entry");
  EXPECT_TRUE(seen.f5Kept);
  // The list the window was opened from shows its current row again.
  EXPECT_EQ(browse->calls, std::vector<std::string>{"RefreshCurrent"});
}

TEST_F(BwinWindow, StoredDocumentsRefusedBeforeTheForm) {
  vab::testing::seedTable("bankbiz", std::vector<std::vector<std::pair<const char*, Value>>>{
      {{"BBSORSZAM", Value(5)}, {"BBKIVONAT", Value(2)}, {"BBTIPUS", Value("-AT ")}, {"BBCSEKK", Value(kEur)},
       {"BBDATUM", Value(rt::Date::fromYmd(2026, 12, 2))}, {"BBOSSZEG", Value(100.0, 2)}},
      {{"BBSORSZAM", Value(6)}, {"BBTIPUS", Value("-AT ")}, {"BBCSEKK", Value(kHuf)}, {"BBOSSZEG", Value(100.0, 2)}}},
      false);
  {
    // A deleted one is as missing as one never stored.
    ASSERT_TRUE(DBSELECT(bankbiz(), Value(false), Value(1)));
    table::WorkArea* b = table::workAreas().currentArea();
    b->goTo(2);
    ASSERT_TRUE(b->rlock());
    b->deleteRecord();
    b->commit();
    b->unlockAll();
    table::workAreas().closeAll();
  }
  struct Case {
    const char* what;
    double serial;
    int mode;
    const char* message;
  };
  auto browse = std::make_shared<BwinBrowse>();
  callerBrowse(browse);
  const Case cases[] = {
      {"a number never stored, viewed", 99, 4, "Nemlétező bankbizonylat"},
      {"a deleted document, modified", 6, 2, "Nemlétező bankbizonylat"},
      {"a document of a closed statement, modified", 5, 2,
       "A bizonylat már lezárt bankkivonaton szerepel !|Csak a kivonat feloldása után módosítható !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    BwinCaller seen;
    auto t = open(seen, {Value(c.serial, 0), Value(c.mode)});
    ASSERT_TRUE(gui::test::waitThreadEnd(*t, 15000));
    EXPECT_FALSE(seen.result);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), c.message);
    EXPECT_EQ(seen.areaAfter, seen.areaBefore);
    EXPECT_EQ(seen.getListAfter, "caller's entry");
    EXPECT_TRUE(browse->calls.empty());  // refused before the form: the list is left alone
    // Nothing stays locked: a second station takes the record at once.
    ASSERT_TRUE(DBSELECT(bankbiz(), Value(false), Value(1)));
    table::WorkArea* b = table::workAreas().currentArea();
    b->goTo(1);
    EXPECT_TRUE(b->rlock());
    b->unlockAll();
  }
}

// A document without invoices entered inside the euro statement: the cash-flow choice is offered
// for the account's currency, and the choice of another currency lays the form out with the
// settlement currency and the forint amount computed, not typed.
TEST_F(BwinWindow, CashFlowChoiceInsideAEuroStatement) {
  rt::publics::set("DEVIZAS", Value(true));
  resetBankSwitches();
  std::string boxTitle;
  std::vector<std::string> offered;
  standIn("BOXMENU", [&](rt::Args a) {
    boxTitle = a[3].stringOr("");
    if (a[1].isArray())
      for (const Value& e : a[1].asArray()->items) offered.push_back(e.isArray() ? e.asArray()->at(1).stringOr("") : "");
    return Value(3);
  });
  BwinCaller seen;
  auto t = open(seen, {Value(0), Value(1), Value::array({Value("-EG "), Value(2), Value(rt::padr(kEur, 26)), Value("OTP")}),
                       Value("K"), Value(false)});
  auto w = gui::test::waitWindow(*t, "2/2026 sz. kivonat Egyéb terhelés felvitel", 10000);
  ASSERT_TRUE(w) << t->lastError() << (messages.empty() ? "" : messages.back());
  EXPECT_EQ(boxTitle, "Pénzforgalom");
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_NE(offered[0].find("EUR"), std::string::npos) << offered[0];
  for (int pos : {kParner, kDeviza, kDevszorz, kDevertek, kSzdeviza, kSzdevsz, kSzdevert, kOsszeg})
    EXPECT_TRUE(entry(*w, pos)) << "no entry of position " << pos;
  EXPECT_FALSE(entry(*w, kSzam));
  gui::test::sendKey(*t, gui::key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 15000));
  EXPECT_FALSE(seen.result);
  EXPECT_EQ(documents(), 0);
  EXPECT_EQ(seen.getListAfter, "caller's entry");
  resetBankSwitches();
}

// A non-bank movement takes the money account on the side its settlement puts it: a receipt on
// the credit side, a credit-note settlement on the debit side; from the general journal the
// journal's own account and date.
TEST_F(BwinWindow, NonBankMovementAccountSides) {
  rt::publics::set("cPenzfok", Value("384"));
  rt::publics::set("cEllenFoksz", Value("455"));
  struct Case {
    const char* what;
    bool creditNotes;
    bool journal;  // OsszFtVN and dVegyesDat exist
    int moneyPos;  // where the money account lands
    const char* money;
  };
  const Case cases[] = {
      {"a receipt", false, false, kElfok, "384      "},
      {"a credit-note settlement", true, false, kFok, "384      "},
      {"from the general journal", false, true, kElfok, "455      "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.journal) {
      rt::publics::set("OsszFtVN", Value(0));
      rt::publics::set("dVegyesDat", Value(rt::Date::fromYmd(2026, 11, 30)));
    }
    BwinCaller seen;
    auto t = open(seen, {Value(0), Value(1), Value::array({Value("+NBM")}), Value("S"), Value(false), Value(c.creditNotes)});
    auto w = gui::test::waitWindow(*t, "Nem bank mozgás felvitel", 10000);
    ASSERT_TRUE(w) << t->lastError() << (messages.empty() ? "" : messages.back());
    ASSERT_TRUE(entry(*w, kFok) && entry(*w, kElfok));
    EXPECT_EQ(entry(*w, c.moneyPos)->getData().stringOr(""), c.money);
    EXPECT_EQ(rt::alltrim(entry(*w, c.moneyPos == kFok ? kElfok : kFok)->getData().stringOr("")), "");
    const Value date = entry(*w, kDatum)->getData();
    ASSERT_TRUE(date.isDate());
    EXPECT_EQ(date.asDate(), c.journal ? rt::Date::fromYmd(2026, 11, 30) : rt::Date::fromYmd(2026, 12, 10));
    EXPECT_FALSE(entry(*w, kCsekk));  // a non-bank movement has no own account
    gui::test::sendKey(*t, gui::key::Esc);
    ASSERT_TRUE(gui::test::waitThreadEnd(*t, 15000));
  }
}

// A stored forint document modified: the new remark is stored, the window's lock is gone, and
// a second station held off meanwhile.
TEST_F(BwinWindow, ModifiedDocumentIsStoredUnderTheWindowsLock) {
  vab::testing::seedTable("bankbiz", std::vector<std::vector<std::pair<const char*, Value>>>{
      {{"BBSORSZAM", Value(6)}, {"BBTIPUS", Value("-AT ")}, {"BBCSEKK", Value(kHuf)}, {"BBPARNER", Value(7)},
       {"BBDATUM", Value(rt::Date::fromYmd(2026, 12, 3))}, {"BBOSSZEG", Value(250.0, 2)},
       {"BBKOZLEM", Value("régi közlemény")}}});
  BwinCaller seen;
  auto t = open(seen, {Value(6), Value(2)});
  auto w = gui::test::waitWindow(*t, "Átutalás", 10000);
  ASSERT_TRUE(w) << t->lastError() << (messages.empty() ? "" : messages.back());
  {
    // Another station cannot take the document while the window holds it.
    vab::testing::OtherWorkstation other(data_ / "BANKBIZ.DBF", vab::testing::OtherWorkstation::Holds::Record, 1);
    EXPECT_FALSE(other.took());
  }
  ASSERT_TRUE(entry(*w, kKozlem));
  type(*t, entry(*w, kKozlem), Value(rt::padr("új közlemény", 40)));
  gui::test::sendKey(*t, gui::key::PgDn);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 15000));
  EXPECT_TRUE(seen.result) << (messages.empty() ? "" : messages.back());
  ASSERT_TRUE(DBSELECT(bankbiz(), Value(false), Value(1)));
  table::WorkArea* b = table::workAreas().currentArea();
  b->goTo(1);
  EXPECT_EQ(rt::rtrim(b->fieldGet("BBKOZLEM").stringOr("")), "új közlemény");
  EXPECT_EQ(b->fieldGet("BBOSSZEG").numberOr(0), 250);
  EXPECT_TRUE(b->rlock());
  b->unlockAll();
}

// F4 of a currency document in modification: the forint amount may be corrected by 10 at most;
// a larger correction is refused and the start value comes back; Esc keeps the start value.
TEST_F(BwinWindow, RoundingCorrectionOfTheForintAmount) {
  vab::testing::seedTable("bankbiz", std::vector<std::vector<std::pair<const char*, Value>>>{
      {{"BBSORSZAM", Value(5)}, {"BBTIPUS", Value("-AT ")}, {"BBCSEKK", Value(kEur)}, {"BBPARNER", Value(7)},
       {"BBDATUM", Value(rt::Date::fromYmd(2026, 12, 2))}, {"BBOSSZEG", Value(1000.0, 2)}, {"BBDEVIZA", Value("EUR")},
       {"BBDEVERTEK", Value(10.0, 2)}, {"BBDEVSZORZ", Value(100.0, 5)}, {"BBPCSEKK", Value("10700024-12345678-00000000")}}});
  standIn("KAPOCS", [](rt::Args) { return Value(true); });
  struct Case {
    const char* what;
    std::vector<double> typed;  // the corrections typed one after another (PgDn after each)
    bool esc;                   // the correction left with Esc at the end
    double shown;               // the amount the form shows afterwards
  };
  const Case cases[] = {
      {"1010 is taken", {1010}, false, 1010},
      {"1010.01 is refused, the start value comes back; Esc keeps it", {1010.01}, true, 1000},
      {"990 is taken", {990}, false, 990},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    BwinCaller seen;
    auto t = open(seen, {Value(5), Value(2)});
    auto w = gui::test::waitWindow(*t, "Átutalás", 10000);
    ASSERT_TRUE(w) << t->lastError() << (messages.empty() ? "" : messages.back());
    auto amount = entry(*w, kOsszeg);
    ASSERT_TRUE(amount);
    gui::test::sendKey(*t, gui::key::fn(4));
    ASSERT_TRUE(gui::test::waitReading(*t));
    for (double v : c.typed) {
      type(*t, amount, Value(v, 2));
      gui::test::sendKey(amount, gui::key::PgDn);
      ASSERT_TRUE(gui::test::waitReading(*t));
    }
    if (c.esc) {
      gui::test::sendKey(amount, gui::key::Esc);
      ASSERT_TRUE(gui::test::waitReading(*t));
    }
    EXPECT_EQ(amount->getData().numberOr(-1), c.shown);
    if (c.typed[0] > 1010) {
      ASSERT_FALSE(messages.empty());
      EXPECT_EQ(messages[0], "Az érték nagymértékben eltér az eredetitől,|nem javíthatja !");
    } else {
      EXPECT_TRUE(messages.empty()) << messages[0];
    }
    // The window itself is left with Esc: nothing stored.
    gui::test::sendKey(*t, gui::key::Esc);
    ASSERT_TRUE(gui::test::waitThreadEnd(*t, 15000));
    EXPECT_FALSE(seen.result);
    ASSERT_TRUE(DBSELECT(bankbiz(), Value(false), Value(1)));
    table::WorkArea* b = table::workAreas().currentArea();
    b->goTo(1);
    EXPECT_EQ(b->fieldGet("BBOSSZEG").numberOr(0), 1000);
    EXPECT_TRUE(b->rlock());  // the window's lock is gone
    b->unlockAll();
  }
}

}  // namespace
}  // namespace vab::finance::bank::bwin_test
