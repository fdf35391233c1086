// The customer-invoice selection driven as a clerk: what it offers, marking and unmarking under
// the record lock, the working amounts on every way out, the acceptance and its hand-overs.
#include "finance/settlement/selection.h"
#include "finance/settlement/ssel_fixture.h"
#include "other_workstation.h"
#include "platform/gui/events.h"
#include "util/value_text.h"

namespace vab::testing {
namespace {

using rt::Value;
using namespace vab::finance::settle;

class SselWindow : public SselTest {};

Value states() { return Value::array({Value(0), Value(2), Value(3), Value(5)}); }

TEST_F(SselWindow, OffersOpenInvoicesOnlyAndStopsAtTheSettledState) {
  struct Case {
    bool credit;
    Value states;
    std::vector<std::string> shown;
  } cases[] = {
      // A negative invoice is in both lists; a credit note only in its own.
      {false, states(), {"A1|1,000.00|0.00", "A7|300.00|0.00", "A8|100,000.00|99,999.99"}},
      {true, states(), {"A6|200.00|0.00", "A7|300.00|0.00"}},
      // The walk ends at the first settled state, whatever the list asks for.
      {false, Value::array({Value(2), Value(7)}), {"A1|1,000.00|0.00", "A7|300.00|0.00"}},
  };
  open();
  invoice("A1", 7, 1000);
  invoice("A2", 7, 0.1);                   // too small to settle
  invoice("A3", 7, 500, 6);                // settled
  invoice("A4", 7, 800);
  salesLink("A4", 800);                    // paid in full
  invoice("A5", 7, 300, 4);                // a state not offered
  invoice("A6", 7, 200, 2, "Jóváírás 1");  // a credit note
  invoice("A7", 7, -300);                  // negative
  invoice("A8", 7, 100000, 3);
  salesLink("A8", 60000);
  salesLink("A8", 39999.99);               // 0.01 open: still offered
  invoice("A9", 7, 100000, 5);
  salesLink("A9", 60000);
  salesLink("A9", 40000);                  // covered exactly
  invoice("A10", 7, 900, 7);               // past the settled state
  for (const Case& c : cases) {
    std::vector<std::string> shown, tablesWhileOpen;
    run([&] { SZLASEL(c.states, Value(), Value(true), Value(), Value(c.credit)); },
        [&](gui::FunctionThread& t, gui::Window& w) {
          shown = rows(w, 3);
          tablesWhileOpen = workTablesLeft();
          last(t, gui::key::Esc);
        });
    EXPECT_EQ(shown, c.shown) << c.credit << joined();
    EXPECT_FALSE(tablesWhileOpen.empty());  // the offer's work table, claimed for this window
  }
  EXPECT_TRUE(workTablesLeft().empty());  // no caller keeps them: erased with the window
}

std::string numbers(const Value& a) {
  std::string s;
  if (!a.isArray()) return "<none>";
  for (const Value& v : a.asArray()->items) s += (s.empty() ? "" : ",") + (v.isNil() ? std::string("nil") : std::string(rt::alltrim(DATATOSTR(v))));
  return s;
}

// The offer reads every invoice's links: a link table the task has open stands where it stood
// afterwards, in its order; one the task had closed is closed again. The paid amounts are the
// same either way.
TEST_F(SselWindow, TheOfferLeavesTheTasksLinkTableAsItFoundIt) {
  open();
  invoice("A1", 7, 1000);
  salesLink("A1", 400);
  invoice("A2", 7, 500);
  salesLink("A2", 500);  // paid in full
  invoice("A3", 7, 300);
  salesLink("A1", 100);
  const std::vector<std::string> expected = {"A1|1,000.00|500.00", "A3|300.00|0.00"};
  const Value links = rt::publics::get("kszamban");
  const std::string alias = TableDesc(links).alias();
  for (const bool taskHasIt : {true, false}) {
    std::vector<std::string> shown;
    int area = -1, order = -1;
    uint32_t record = 0;
    run(
        [&] {
          if (taskHasIt && DBSELECT(links, Value(false), Value(0))) table::workAreas().currentArea()->goTo(2);
          table::workAreas().select(0);  // another area current: the window puts that one back only
          SZLASEL(states(), Value(), Value(true));
          area = table::workAreas().areaOf(alias);
          if (table::WorkArea* w = area > 0 ? table::workAreas().area(area) : nullptr) {
            record = w->recNo();
            order = w->order();
          }
        },
        [&](gui::FunctionThread& t, gui::Window& w) {
          shown = rows(w, 3);
          last(t, gui::key::Esc);
        });
    EXPECT_EQ(shown, expected) << taskHasIt << joined();
    if (taskHasIt) {
      EXPECT_GT(area, 0);
      EXPECT_EQ(record, 2u);
      EXPECT_EQ(order, 0);
    } else {
      EXPECT_EQ(area, 0) << "opened for the offer, closed with it";
    }
  }
}

TEST_F(SselWindow, MarkedInvoicesComeBackWithTheirOpenAmountsAndLatestDate) {
  open();
  invoice("A1", 7, 1000, 2, "", day(2019, 2, 10));
  invoice("A2", 7, 1000, 3, "", day(2019, 3, 1));
  salesLink("A2", 400);
  Value result;
  Value whileOpen1, whileOpen2;
  run([&] { result = SZLASEL(states(), Value(), Value(true)); },
      [&](gui::FunctionThread& t, gui::Window&) {
        key(t, '+');
        key(t, gui::key::Down);
        key(t, '+');
        whileOpen1 = salesField("A1", "UTALANDO");
        whileOpen2 = salesField("A2", "UTALANDO");
        last(t, gui::key::CtrlEnter);
      });
  EXPECT_EQ(whileOpen1.numberOr(-1), 1000);  // another station sees the amounts being selected
  EXPECT_EQ(whileOpen2.numberOr(-1), 600);
  MarkedInvoices m;
  ASSERT_TRUE(markedInvoices(result, m)) << rt::debugString(result) << joined();
  EXPECT_TRUE(m.kind.isNil());
  EXPECT_EQ(m.payer.numberOr(0), 7);
  EXPECT_EQ(m.date, rt::Date::fromYmd(2019, 3, 1));
  EXPECT_EQ(numbers(result.asArray()->at(4)), "1000.00,600.00");
  EXPECT_EQ(numbers(result.asArray()->at(5)), "A1,A2");
  EXPECT_EQ(salesField("A1", "UTALANDO").numberOr(-1), 0);
  EXPECT_EQ(salesField("A2", "UTALANDO").numberOr(-1), 0);
  EXPECT_TRUE(workTablesLeft().empty()) << workTablesLeft().front();
}

bool saidHas(const std::vector<std::string>& said, const std::string& part) {
  for (const auto& s : said)
    if (s.find(part) != std::string::npos) return true;
  return false;
}

TEST_F(SselWindow, AnotherPayerOrCurrencyIsNotMarked) {
  open();
  rt::publics::set("nSzDevPos", Value(19));
  invoice("A1", 7, 1000, 2, "", day(2019, 2, 1), {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}, {"DEVOSSZEG", Value(2.5, 2)}});
  invoice("A2", 8, 1000);
  invoice("A3", 7, 1000);
  Value result;
  run([&] { result = SZLASEL(states(), Value(), Value(true)); },
      [&](gui::FunctionThread& t, gui::Window&) {
        key(t, '+');
        key(t, gui::key::Down);
        key(t, '+');  // another payer
        key(t, gui::key::Down);
        key(t, '+');  // another currency
        last(t, gui::key::CtrlEnter);
      });
  EXPECT_TRUE(saidHas(said, "A partner vagy a fizetési mód eltér a korábban kijelölttől !|Nem vonható össze !")) << joined();
  EXPECT_TRUE(saidHas(said, "Devizanemek nem egyeznek !|A kiválasztott számla devizaneme: , a korábban kijelölté: EUR")) << joined();
  EXPECT_EQ(numbers(result.asArray()->at(5)), "A1");
  EXPECT_EQ(numbers(result.asArray()->at(4)), "2.50");  // in the invoice's currency
  for (const char* n : {"A1", "A2", "A3"}) EXPECT_EQ(salesField(n, "UTALANDO").numberOr(-1), 0) << n;
}

TEST_F(SselWindow, UnmarkingLeavesAnEmptySlotAndZeroesTheWorkingAmount) {
  open();
  for (const char* n : {"A", "B", "C"}) invoice(n, 7, 100);
  Value result, bWhileOpen;
  run([&] { result = SZLASEL(states(), Value(), Value(true)); },
      [&](gui::FunctionThread& t, gui::Window&) {
        key(t, '+');
        key(t, gui::key::Down);
        key(t, '+');
        key(t, gui::key::Down);
        key(t, '+');
        key(t, gui::key::Up);
        key(t, '-');
        key(t, '-');  // not marked any more: nothing changes
        bWhileOpen = salesField("B", "UTALANDO");
        last(t, gui::key::CtrlEnter);
      });
  EXPECT_EQ(bWhileOpen.numberOr(-1), 0);
  EXPECT_EQ(numbers(result.asArray()->at(5)), "A,C,nil");
  EXPECT_EQ(numbers(result.asArray()->at(4)), "100.00,100.00,nil");
}

TEST_F(SselWindow, EscTabAndAnErrorLeaveNoWorkingAmount) {
  struct Case {
    const char* what;
    int leave;    // the keys after the marks
    bool error;   // F9 fails while two invoices are marked
  } cases[] = {{"Esc", gui::key::Esc, false}, {"Tab then Esc: Tab does not accept", gui::key::Tab, false},
               {"an error in a key's routine", 0, true}};
  open();
  invoice("A1", 7, 100);
  invoice("A2", 7, 200);
  // The settled-state routine fails here; the real one is given back afterwards.
  std::optional<rt::FunctionInfo> realSzk;
  if (const rt::FunctionInfo* f = rt::findFunction("SZK")) realSzk = *f;
  struct SzkBack {
    std::optional<rt::FunctionInfo>& f;
    ~SzkBack() {
      if (f) rt::registerFunction(*f);
      else rt::unregisterFunction("SZK");
    }
  } szkBack{realSzk};
  for (const Case& c : cases) {
    rt::registerFunction("SZK", [](rt::Args) -> Value { throw std::runtime_error("SZK failed"); });
    Value result = Value("untouched");
    Value seen1, f8After, f9After;
    const Value mine(rt::CodeBlock::fromFunction([](rt::Args) { return Value("mine"); }));
    run([&] {
          // The caller's own key blocks come back however the window ends.
          util::callIfExists("SETKEY_R", {Value(-7), mine});
          util::callIfExists("SETKEY_R", {Value(-8), mine});
          struct Back {
            Value &f8, &f9;
            ~Back() {
              f8 = util::callIfExists("SETKEY_R", {Value(-7)});
              f9 = util::callIfExists("SETKEY_R", {Value(-8)});
              // Nothing of the test's own stays bound for the tests after it.
              util::callIfExists("SETKEY_R", {Value(-7), Value()});
              util::callIfExists("SETKEY_R", {Value(-8), Value()});
            }
          } back{f8After, f9After};
          result = SZLASEL(states(), Value(), Value(true), Value(true));
        },
        [&](gui::FunctionThread& t, gui::Window&) {
          key(t, '+');
          key(t, gui::key::Down);
          key(t, '+');
          seen1 = salesField("A2", "UTALANDO");
          if (c.error) return last(t, gui::key::fn(9));
          if (c.leave == gui::key::Tab) key(t, gui::key::Tab);
          last(t, gui::key::Esc);
        },
        "számlák", c.error);
    EXPECT_EQ(seen1.numberOr(-1), 200) << c.what;
    EXPECT_TRUE(f8After.isBlock() && f8After.asBlock() == mine.asBlock()) << c.what;
    EXPECT_TRUE(f9After.isBlock() && f9After.asBlock() == mine.asBlock()) << c.what;
    if (!c.error) {
      EXPECT_TRUE(result.isNil()) << c.what << rt::debugString(result);
    }
    EXPECT_EQ(salesField("A1", "UTALANDO").numberOr(-1), 0) << c.what;
    EXPECT_EQ(salesField("A2", "UTALANDO").numberOr(-1), 0) << c.what;
  }
}

TEST_F(SselWindow, ALockHeldElsewhereOrAnotherStationsAmountIsSaidFirst) {
  open();
  invoice("A1", 7, 1000);
  invoice("A2", 7, 500, 2, "", day(2019, 2, 1), {{"UTALANDO", Value(250.0, 2)}});  // another station selects it
  for (const char* ans : {"N", "I"}) {
    said.clear();
    answer = ans;
    Value result;
    {
      OtherWorkstation other(data_ / "SZLAFEJ.DBF", OtherWorkstation::Holds::Record, 1);
      ASSERT_TRUE(other.took());
      run([&] { result = SZLASEL(states(), Value(), Value(true)); },
          [&](gui::FunctionThread& t, gui::Window&) {
            key(t, '+');  // A1: held elsewhere (the question to wait on is answered as the clerk does)
            key(t, gui::key::Down);
            key(t, '+');  // A2: its working amount is named
            last(t, gui::key::CtrlEnter);
            if (std::string(ans) == "N") last(t, gui::key::Esc);
          });
    }
    EXPECT_TRUE(saidHas(said, "kizárólagos használata nem lehetséges")) << joined();
    EXPECT_TRUE(saidHas(said, "(250.00)")) << joined();
    if (std::string(ans) == "N") {
      EXPECT_TRUE(result.isNil()) << rt::debugString(result);  // nothing marked: accepting does nothing
      EXPECT_EQ(salesField("A2", "UTALANDO").numberOr(-1), 250);  // not ours: left as it was
    } else {
      EXPECT_EQ(numbers(result.asArray()->at(5)), "A2");
      EXPECT_EQ(numbers(result.asArray()->at(4)), "500.00");
    }
    EXPECT_EQ(salesField("A1", "UTALANDO").numberOr(-1), 0);
  }
}

TEST_F(SselWindow, ACeilingCutsTheLastAmountAndRefusesMore) {
  open();
  invoice("X1", 7, 90000);
  invoice("X2", 7, 25000);
  invoice("X3", 7, 5000);
  Value result;
  run([&] {
        rt::PrivateScope scope;
        scope.declare("nKomp_Max", Value(100000));
        result = SZLASEL(states(), Value(), Value(true));
      },
      [&](gui::FunctionThread& t, gui::Window&) {
        for (int i = 0; i < 3; ++i) {
          key(t, '+');
          key(t, gui::key::Down);
        }
        last(t, gui::key::CtrlEnter);
      });
  EXPECT_EQ(numbers(result.asArray()->at(5)), "X1,X2");
  EXPECT_EQ(numbers(result.asArray()->at(4)), "90000.00,10000.00");
  EXPECT_TRUE(saidHas(said, "felső határt (100000.00)")) << joined();
  EXPECT_EQ(salesField("X3", "UTALANDO").numberOr(-1), 0);
}

// A value as the tests compare it: scalars trimmed, arrays in braces, NIL as "nil".
std::string shownValue(const Value& v) {
  if (v.isNil()) return "nil";
  if (v.isArray()) {
    std::string s = "{";
    for (size_t i = 0; i < v.asArray()->size(); ++i) s += (i ? "," : "") + shownValue(v.asArray()->items[i]);
    return s + "}";
  }
  if (v.isLogical()) return v.asLogical() ? ".T." : ".F.";
  if (v.isDate()) return v.asDate().dtos();
  return std::string(rt::alltrim(DATATOSTR(v)));
}

TEST_F(SselWindow, EachHandOverGetsTheSelection) {
  struct Case {
    const char* what;
    std::vector<Value> args;  // of SZLASEL
    const char* row;          // the invoice marked
    std::string call;         // what the hand-over got
  };
  const Value st = Value::array({Value(0), Value(2), Value(3), Value(5)});
  const Case cases[] = {
      {"bank document of a kind", {st, Value("+NBM")}, "A1",
       "BBIZ_KARB(0,1,{+NBM,7,20190210,{1000.00},{A1},{}},S,.T.,.F.)"},
      {"bank document for credit notes", {st, Value("-NBM"), Value(), Value(), Value(true)}, "C1",
       "BBIZ_KARB(0,1,{-NBM,7,20190301,{200.00},{C1},{}},S,.T.,.T.)"},
      {"cash voucher", {st, Value("B"), Value(), Value(), Value(false), Value("P")}, "A1",
       "PTAR_KARB(0,1,B,{B,7,20190210,{1000.00},{A1}})"},
      {"cash voucher on a credit note", {st, Value("B"), Value(), Value(), Value(true), Value("P")}, "C1",
       "PTAR_KARB(0,1,K,{B,7,20190301,{200.00},{C1}})"},
      {"existing bank documents", {st, Value(), Value(false), Value(true), Value(false), Value("B")}, "A1",
       "BB_PONT(AT,7,{1000.00},{A1},+,K,)"},
      {"existing bank documents for a credit note", {st, Value(), Value(false), Value(true), Value(true), Value("B")}, "C1",
       "BB_PONT(AT,7,{200.00},{C1},-,K,)"},
      {"existing cash vouchers", {st, Value(), Value(false), Value(true), Value(false), Value("P")}, "A1",
       "PB_PONT(AT,7,{1000.00},{A1},B,K,)"},
  };
  open();
  invoice("A1", 7, 1000, 2, "", day(2019, 2, 10));
  invoice("C1", 7, 200, 2, "Jóváírás A0", day(2019, 3, 1));
  for (const Case& c : cases) {
    std::vector<std::string> calls;
    for (const char* name : {"BBIZ_KARB", "PTAR_KARB", "BB_PONT", "PB_PONT"})
      rt::registerFunction(name, [&calls, name](rt::Args a) {
        std::string s = std::string(name) + "(";
        for (size_t i = 1; i <= a.count(); ++i) s += (i > 1 ? "," : "") + shownValue(a[i]);
        calls.push_back(s + ")");
        return Value();
      });
    Value left;
    run([&] { rt::callFunction("SZLASEL", c.args); },
        [&](gui::FunctionThread& t, gui::Window&) {
          key(t, '+');
          key(t, gui::key::CtrlEnter);
          left = salesField(c.row, "UTALANDO");
          last(t, gui::key::Esc);  // the window stays for the next payment
        });
    EXPECT_EQ(calls, std::vector<std::string>{c.call}) << c.what << " | " << joined();
    EXPECT_EQ(left.numberOr(-1), 0) << c.what;
  }
  // A hand-over this edition lacks is named, never taken for done.
  rt::unregisterFunction("BBIZ_KARB");
  said.clear();
  run([&] { SZLASEL(st, Value("+NBM")); },
      [&](gui::FunctionThread& t, gui::Window&) {
        key(t, '+');
        key(t, gui::key::CtrlEnter);
        last(t, gui::key::Esc);
      });
  EXPECT_TRUE(saidHas(said, "nem érhető el")) << joined();
}

TEST_F(SselWindow, TitlesOfTheWindowAndTheTableBack) {
  struct Case {
    std::vector<Value> args;
    const char* title;
  };
  const Value st = Value::array({Value(0), Value(2), Value(3), Value(5)});
  const Case cases[] = {
      {{st}, "Vevő utalására váró értékesítési számlák"},
      {{st, Value(), Value(), Value(), Value(true)}, "Vevőnek utalandó jóváírás számlák"},
      {{st, Value(), Value(), Value(), Value(false), Value("P")}, "Pénztárbizonylat kiállítására váró értékesítési számlák"},
  };
  open();
  invoice("A1", 7, 1000);
  invoice("C1", 7, 200, 2, "Jóváírás A0");
  const std::string own = TableDesc(rt::publics::get("szlafej")).title();
  for (const Case& c : cases) {
    std::string shown, inOtherTask;
    run([&] { rt::callFunction("SZLASEL", c.args); },
        [&](gui::FunctionThread& t, gui::Window& w) {
          shown = w.title();
          inOtherTask = TableDesc(rt::publics::get("szlafej")).title();
          last(t, gui::key::Esc);
        });
    EXPECT_NE(shown.find(c.title), std::string::npos) << shown;
    EXPECT_EQ(inOtherTask, own);  // the window's title is its task's only
  }
  EXPECT_EQ(TableDesc(rt::publics::get("szlafej")).title(), own);
}

TEST_F(SselWindow, TheReferenceMarkerShowsTheReferenceWhateverItHolds) {
  open();
  std::ofstream(data_ / "SZLASELM.TXT", std::ios::binary) << std::string("\x00\xff\x01", 3);
  selection_detail::resetSelectionMarker();
  invoice("A1", 7, 1000, 2, "REF-77");
  invoice("C1", 7, 200, 2, "Jóváírás A0", day(2019, 2, 1), {{"SZMEGJ", Value("note of C1")}});
  for (bool credit : {false, true}) {
    std::vector<std::string> shown;
    run([&] { SZLASEL(states(), Value(), Value(true), Value(), Value(credit)); },
        [&](gui::FunctionThread& t, gui::Window& w) {
          shown = rows(w, 1);
          last(t, gui::key::Esc);
        });
    EXPECT_EQ(shown, std::vector<std::string>{credit ? "C1 / note of C1" : "A1 / REF-77"});
  }
  selection_detail::resetSelectionMarker();
}

TEST_F(SselWindow, TheAmountTypedIntoTheCellIsChecked) {
  open();
  invoice("A1", 7, 1000);
  salesLink("A1", 400);
  struct Case {
    const char* typed;
    const char* message;  // "" none
    const char* amounts;  // handed back
  } cases[] = {
      {"601", "Az érték (601.00) nem haladhatja meg|a hátralék értékét (600.00)", "600.00"},
      {"600,01", "Az érték (600.01) nem haladhatja meg|a hátralék értékét (600.00)", "600.00"},  // the cell's decimal key
      {"600", "", "600.00"},
      {"-5", "előjele eltér", "600.00"},
      {"250", "", "250.00"},
  };
  for (const Case& c : cases) {
    said.clear();
    Value result;
    run([&] { result = SZLASEL(states(), Value(), Value(true)); },
        [&](gui::FunctionThread& t, gui::Window& w) {
          key(t, '+');
          for (int i = 0; i < 3; ++i) key(t, gui::key::Right);
          key(t, gui::key::Enter);
          std::shared_ptr<gui::Control> get;
          gui::test::pumpUntil([&] {
            for (auto& ctl : gui::test::controls(w))
              if (rt::upper(ctl->className()) == "TDCXGET" && ctl->hasFocus()) get = ctl;
            return get != nullptr;
          }, 10000);
          ASSERT_TRUE(get) << "no cell entry";
          gui::test::sendKeys(get, c.typed);
          gui::test::sendKey(get, gui::key::Enter);
          gui::test::waitReading(t, 20000);
          last(t, gui::key::CtrlEnter);
        });
    if (*c.message) EXPECT_TRUE(saidHas(said, c.message)) << c.typed << " | " << joined();
    else EXPECT_TRUE(said.empty()) << joined();
    EXPECT_EQ(numbers(result.asArray()->at(4)), c.amounts) << c.typed;
    EXPECT_EQ(salesField("A1", "UTALANDO").numberOr(-1), 0) << c.typed;
  }
}

TEST_F(SselWindow, ACallerKeepsTheWorkTableAndTheRowBetweenCalls) {
  open();
  invoice("A1", 7, 100);
  invoice("A2", 7, 200);
  Value second;
  std::vector<std::string> between, shownAgain;
  run([&] {
        rt::PrivateScope scope;
        for (const char* n : {"nWorks", "cIds", "nWorksJ", "cIdsJ"}) scope.declare(n);
        scope.declare("aSzSelVolt", Value::array({}));
        SZLASEL(states());                                     // left on the second row with Esc
        between = workTablesLeft();
        invoice("A3", 7, 300);                                 // not in the kept offer
        second = SZLASEL(states(), Value(), Value(true));      // opens on that row again
        rt::callFunction("SELWDEL", {Value("K")});
      },
      [&](gui::FunctionThread& t, gui::Window& first) {
        key(t, gui::key::Down);
        key(t, gui::key::Esc);
        // The second call's window, not the first one while it is still closing.
        std::shared_ptr<gui::Window> again;
        ASSERT_TRUE(gui::test::pumpUntil([&] {
          again = nullptr;
          if (t.task())
            for (auto& w : gui::Window::windowsOf(*t.task()))
              if (w.get() != &first && w->isVisible() && w->title().find("számlák") != std::string::npos) again = w;
          return again != nullptr;
        }, 20000));
        gui::test::waitReading(t, 20000);
        shownAgain = rows(*again, 1);
        key(t, '+');  // the row the first call was left on
        last(t, gui::key::CtrlEnter);
      });
  EXPECT_FALSE(between.empty());  // kept for the caller
  EXPECT_EQ(shownAgain, (std::vector<std::string>{"A1", "A2"}));
  EXPECT_EQ(numbers(second.asArray()->at(5)), "A2");
  EXPECT_TRUE(workTablesLeft().empty());
}

}  // namespace
}  // namespace vab::testing
