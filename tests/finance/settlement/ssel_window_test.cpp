// The customer-invoice selection driven as a clerk: what it offers, marking and unmarking under
// the record lock, the working amounts on every way out, the acceptance and its hand-overs.
#include "finance/settlement/selection.h"
#include "finance/settlement/ssel_fixture.h"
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
    std::vector<std::string> shown;
  } cases[] = {
      // A negative invoice is in both lists; a credit note only in its own.
      {false, {"A1|1,000.00|0.00", "A7|300.00|0.00", "A8|100,000.00|99,999.99"}},
      {true, {"A6|200.00|0.00", "A7|300.00|0.00"}},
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
  for (const Case& c : cases) {
    std::vector<std::string> shown;
    run([&] { SZLASEL(states(), Value(), Value(true), Value(), Value(c.credit)); },
        [&](gui::FunctionThread& t, gui::Window& w) {
          shown = rows(w, 3);
          last(t, gui::key::Esc);
        });
    EXPECT_EQ(shown, c.shown) << c.credit << joined();
  }
  EXPECT_TRUE(workTablesLeft().empty());  // no caller keeps them: erased with the window
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

using rt::Value;
using namespace vab::finance::settle;

std::string numbers(const Value& a) {
  std::string s;
  if (!a.isArray()) return "<none>";
  for (const Value& v : a.asArray()->items) s += (s.empty() ? "" : ",") + (v.isNil() ? std::string("nil") : std::string(rt::alltrim(DATATOSTR(v))));
  return s;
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

}  // namespace
}  // namespace vab::testing
