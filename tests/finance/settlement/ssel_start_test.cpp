// The supplier selection over an installation's supplier invoices (and the message without
// them), the menu's doors with their own work tables, and which voucher of a date an invoice is
// linked to.
#include "finance/settlement/selection.h"
#include "finance/settlement/ssel_fixture.h"
#include "finance/tables/structures.h"
#include "platform/gui/events.h"
#include "util/value_text.h"

namespace vab::testing {
namespace {

using rt::Value;
using namespace vab::finance::settle;

class SselStart : public SselTest {
 protected:
  // A supplier invoice: own number, supplier's number, payer, gross, state, performance and due date.
  void supplierInvoice(double own, const char* theirs, double payer, double gross, int state, Value perf, Value due) {
    appendRecord("bszlafej", SselRow{{"BSZLASZAM", Value(own, 0)},      {"BSZHIVSZ", Value(theirs)},
                                     {"BSZALLDAT", perf},               {"BSZLADAT", perf},
                                     {"BHATIDO", due},                  {"BVEVOKOD", Value(payer, 0)},
                                     {"BSZALLKOD", Value(payer, 0)},    {"BFIZMOD", Value("AT")},
                                     {"BSZOSSZEG", Value::number(gross, 2)}, {"BKESZ", Value(state)},
                                     {"BFIZETOKOD", Value(payer, 0)}});
  }
  void supplierLink(double own, double value) {
    appendRecord("bszamban", SselRow{{"BSZAMSZAM", Value(own, 0)}, {"BBIZSZAM", Value(1, 0)}, {"BERTEK", Value::number(value, 2)}});
  }
  // A value fitting the field (a text field gets the number as text).
  static Value fit(const char* desc, int field, double n) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(0)));
    const char t = table::workAreas().currentArea()->fieldDef(field).type;
    return t == 'C' ? Value(rt::str(n, static_cast<int>(table::workAreas().currentArea()->fieldDef(field).len), 0)) : Value(n, 0);
  }
};

Value states() { return Value::array({Value(0), Value(2), Value(3), Value(5)}); }

TEST_F(SselStart, SupplierInvoicesOfferedMarkedAndHandedBack) {
  open(true);
  ASSERT_TRUE(TableDesc::isDescriptor(rt::publics::get("bszlafej")));
  supplierInvoice(1, "INV-9", 5, 1000, 2, day(2019, 2, 10), day(2019, 1, 1));
  supplierInvoice(2, "J:INV-3", 5, 200, 2, day(2019, 2, 11), day(2019, 3, 1));
  supplierInvoice(3, "INV-7", 5, 300, 3, day(2019, 3, 1), day(2019, 2, 1));
  supplierLink(3, 300);  // paid
  supplierInvoice(4, "INV-8", 5, 400, 6, day(2019, 3, 1), day(2019, 2, 1));
  supplierInvoice(5, "INV-1", 5, 700, 5, day(2019, 3, 1), day(2019, 1, 15));
  supplierLink(5, 699.99);
  struct Case {
    bool credit;
    const char* firm;
    std::vector<std::string> shown;
    const char* title;
  } cases[] = {
      {false, "DEMO", {"INV-1|700.00|699.99", "INV-9|1,000.00|0.00"}, "Utalandó szállítói számlák"},
      {false, "DEMIGU KFT", {"INV-9|1,000.00|0.00", "INV-1|700.00|699.99"}, "Utalandó szállítói számlák"},  // by due date
      {true, "DEMO", {"J:INV-3|200.00|0.00"}, "Partner utalására váró szállítói jóváírás számlák"},
  };
  for (const Case& c : cases) {
    rt::publics::set("FelhNev", Value(c.firm));
    std::vector<std::string> shown;
    std::string title;
    Value result;
    run([&] { result = BSZLASEL(states(), Value(), Value(true), Value(), Value(c.credit)); },
        [&](gui::FunctionThread& t, gui::Window& w) {
          shown = rows(w, 3);
          title = w.title();
          key(t, '+');
          last(t, gui::key::CtrlEnter);
        });
    EXPECT_NE(title.find(c.title), std::string::npos) << title;
    EXPECT_EQ(shown, c.shown) << c.firm << joined();
    MarkedInvoices m;
    ASSERT_TRUE(markedInvoices(result, m)) << joined();
    ASSERT_EQ(m.invoices.size(), 1u);
    const bool demigu = std::string(c.firm) != "DEMO";
    EXPECT_EQ(m.invoices[0].numberOr(0), c.credit ? 2 : (demigu ? 1 : 5));  // the first row marked
    EXPECT_EQ(m.amounts[0].numberOr(0), c.credit ? 200 : (demigu ? 1000 : 0.01));
    EXPECT_EQ(m.date, c.credit ? rt::Date::fromYmd(2019, 2, 11) : demigu ? rt::Date::fromYmd(2019, 2, 10) : rt::Date::fromYmd(2019, 3, 1));
    EXPECT_EQ(m.payer.numberOr(0), 5);
    EXPECT_EQ(fieldOf("bszlafej", m.invoices[0], "BUTALANDO").numberOr(-1), 0);
  }
  rt::publics::set("FelhNev", Value("DEMO"));
}

TEST_F(SselStart, SupplierHandOvers) {
  open(true);
  supplierInvoice(1, "INV-9", 5, 1000, 2, day(2019, 2, 10), day(2019, 1, 1));
  supplierInvoice(2, "J:INV-3", 5, 200, 2, day(2019, 2, 11), day(2019, 3, 1));
  struct Case {
    std::vector<Value> args;
    std::string call;
  } cases[] = {
      {{states(), Value("-NBM")}, "BBIZ_KARB|0|1|5|1|S|I|N"},
      {{states(), Value("K"), Value(), Value(), Value(false), Value("P")}, "PTAR_KARB|0|1|K|K|5|1|INV-9"},
      {{states(), Value("K"), Value(), Value(), Value(true), Value("P")}, "PTAR_KARB|0|1|B|K|5|2|J:INV-3"},
      {{states(), Value(), Value(false), Value(true), Value(false), Value("B"), Value("VAM")}, "BB_PONT|AT|5|1|-|B|VAM"},
      {{states(), Value(), Value(false), Value(true), Value(true), Value("B"), Value("VAM")}, "BB_PONT|AT|5|2|+|B|"},
      {{states(), Value(), Value(false), Value(true), Value(false), Value("P")}, "PB_PONT|AT|5|1|K|B|"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> calls;
    auto text = [](const Value& v) { return v.isNil() ? std::string() : std::string(rt::alltrim(DATATOSTR(v))); };
    rt::registerFunction("BBIZ_KARB", [&](rt::Args a) {
      const Value d = a[3];
      calls.push_back("BBIZ_KARB|" + text(a[1]) + "|" + text(a[2]) + "|" + text(d.asArray()->at(2)) + "|" +
                      text(d.asArray()->at(5).asArray()->at(1)) + "|" + text(a[4]) + "|" + text(a[5]) + "|" + text(a[6]));
      return Value();
    });
    rt::registerFunction("PTAR_KARB", [&](rt::Args a) {
      const Value d = a[4];
      calls.push_back("PTAR_KARB|" + text(a[1]) + "|" + text(a[2]) + "|" + text(a[3]) + "|" + text(d.asArray()->at(1)) + "|" +
                      text(d.asArray()->at(2)) + "|" + text(d.asArray()->at(5).asArray()->at(1)) + "|" + text(d.asArray()->at(6)));
      return Value();
    });
    for (const char* name : {"BB_PONT", "PB_PONT"})
      rt::registerFunction(name, [&calls, name, text](rt::Args a) {
        calls.push_back(std::string(name) + "|" + text(a[1]) + "|" + text(a[2]) + "|" + text(a[4].asArray()->at(1)) + "|" +
                        text(a[5]) + "|" + text(a[6]) + "|" + (a.count() >= 8 ? text(a[8]) : std::string()));
        return Value();
      });
    run([&] { rt::callFunction("BSZLASEL", c.args); },
        [&](gui::FunctionThread& t, gui::Window&) {
          key(t, '+');
          key(t, gui::key::CtrlEnter);
          last(t, gui::key::Esc);
        });
    EXPECT_EQ(calls, std::vector<std::string>{c.call}) << joined();
  }
}

TEST_F(SselStart, NoSupplierInvoicesKeptIsSaid) {
  open(false);
  ASSERT_FALSE(TableDesc::isDescriptor(rt::publics::get("bszlafej")));
  EXPECT_TRUE(BSZLASEL(states(), Value("-NBM")).isNil());
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "Szállítói számlákat ez a telepítés nem tart nyilván !");
}

TEST_F(SselStart, TheBankDoorAsksUntilEscAndLeavesNoWorkTable) {
  open();
  invoice("A1", 7, 1000);
  struct Case {
    std::vector<int> choices;  // the box's answers in turn
    int windows;               // selections opened
  } cases[] = {{{0}, 0}, {{1, 0}, 1}, {{2, 1, 0}, 2}};
  for (const Case& c : cases) {
    size_t asked = 0;
    std::vector<int> starts;
    std::vector<std::string> titles;
    rt::registerFunction("BOXMENU", [&](rt::Args a) {
      starts.push_back(static_cast<int>(a[4].numberOr(0)));
      EXPECT_EQ(a[3].stringOr(""), "Pénzmozgás iránya");
      return Value(asked < c.choices.size() ? c.choices[asked++] : 0);
    });
    invoice("C1", 7, 300, 2, "Jóváírás A0");
    run([&] { BANKBIZKSB(); },
        c.windows == 0 ? std::function<void(gui::FunctionThread&, gui::Window&)>()
                       : [&](gui::FunctionThread& t, gui::Window& w) {
                           titles.push_back(w.title());
                           for (int i = 1; i < c.windows; ++i) {
                             auto before = gui::Window::topWindowOf(*t.task());
                             key(t, gui::key::Esc);
                             auto next = gui::test::waitWindow(t, "számlák", 20000);
                             if (next) titles.push_back(next->title());
                           }
                           last(t, gui::key::Esc);
                         });
    EXPECT_EQ(starts, std::vector<int>(c.choices.size(), 1));  // entry 1 offered first each time
    EXPECT_EQ(titles.size(), static_cast<size_t>(c.windows));
    EXPECT_TRUE(workTablesLeft().empty()) << workTablesLeft().front();
  }
}

TEST_F(SselStart, PonozoSetsTheStateByHand) {
  open();
  invoice("A1", 7, 1000);
  std::vector<std::string> calls;
  rt::registerFunction("SZK", [&](rt::Args a) {
    calls.push_back(std::string(rt::alltrim(a[1].stringOr(""))) + a[2].stringOr(""));
    return Value();
  });
  run([&] { PONOZO(Value("+"), Value("P")); },
      [&](gui::FunctionThread& t, gui::Window& w) {
        EXPECT_NE(w.title().find("Pénztárbizonylat kiállítására váró értékesítési számlák"), std::string::npos) << w.title();
        key(t, gui::key::fn(9));
        last(t, gui::key::Esc);
      });
  EXPECT_EQ(calls, std::vector<std::string>{"A1+"});
  EXPECT_TRUE(workTablesLeft().empty());
}

TEST_F(SselStart, TheVoucherOfADateMatchesTheInvoiceNumberExactly) {
  open();
  const rt::Date d1 = rt::Date::fromYmd(2024, 5, 2), d2 = rt::Date::fromYmd(2024, 5, 3);
  for (auto [no, d] : {std::pair{5.0, d1}, {6.0, d2}, {7.0, d2}, {8.0, d1}})
    appendRecord("ptarfej", SselRow{{"PTSZAM", fit("ptarfej", 1, no)}, {"PTKIBE", Value("B")}, {"PTDATUM", Value(d)}});
  auto link = [&](const char* invoice, double voucher, double bank = 0) {
    SselRow r{{"KSZAMSZAM", Value(invoice)}, {"KBIZBANK", Value(bank, 0)}, {"KERTEK", Value::number(10, 2)}};
    if (voucher) r.emplace_back("KPENZTSZ", fit("kszamban", 4, voucher));
    appendRecord("kszamban", r);
  };
  link("123", 6);
  link("12", 8);
  link("12", 5);
  link("1234", 7);
  link("99", 0, 3);  // a bank link only
  struct Case {
    const char* invoice;
    rt::Date date;
    double voucher;  // 0: none
  } cases[] = {{"12", d2, 0}, {"123", d2, 6}, {"12", d1, 8}, {"99", d1, 0}, {"1", d1, 0}, {"1234", d2, 7}};
  for (const Case& c : cases) {
    const Value found = VANPBIZ(Value(c.invoice), Value(c.date));
    if (c.voucher == 0) {
      EXPECT_TRUE(rt::isEmpty(found)) << c.invoice << " " << rt::debugString(found);
    } else {
      EXPECT_EQ(rt::parseNumber(rt::alltrim(DATATOSTR(found))), c.voucher) << c.invoice;
    }
  }
  // The finance-side test the invoice header asks: only with a finance program linked.
  rt::publics::set("lPenzugy", Value(false));
  EXPECT_EQ(rt::callFunction("VANPBIZK", {Value("123"), Value(d2)}).logicalOr(true), false);
  rt::publics::set("lPenzugy", Value(true));
  EXPECT_EQ(rt::parseNumber(rt::alltrim(DATATOSTR(rt::callFunction("VANPBIZK", {Value("123"), Value(d2)})))), 6);
  // No bank document of that date: 0, the statement left alone.
  Value statement("kept");
  EXPECT_EQ(VANBSBBIZ(Value(1), Value(d1), &statement).numberOr(-1), 0);
  EXPECT_EQ(statement.stringOr(""), "kept");
}

}  // namespace
}  // namespace vab::testing
