// Delivery notes kept among the invoices completed into invoices in place: the list of them,
// the form's fields and checks, and what a saved or a left form leaves in the header.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/rt/dates.h"
#include "platform/rt/strings.h"
#include "sales/conversions/conversions_fixture.h"
#include "sales/conversions/uninvoiced_notes.h"

namespace vab::testing {
namespace {

using rt::Value;

Value no(const char* n) { return Value(rt::padr(n, 10)); }
std::string trim(const Value& v) { return std::string(rt::alltrim(v.stringOr(""))); }

class UninvoicedNotes : public ConversionTest {
 protected:
  void SetUp() override {
    open("uninvoiced");
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(1)}, {"PNEV", Value("Teszt Kft.")}, {"PORSZ", Value("H")}},
                                          {{"PSZAM", Value(2)}, {"PNEV", Value("Test GmbH")}, {"PORSZ", Value("D")}}});
    seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("A1")}, {"ANEV", Value("Zsák")}, {"AAFA", Value("27")}}});
    seedTable("fizmod", std::vector<Row>{{{"FIKOD", Value("H3")}, {"FISZOVEG", Value("30 nap")}, {"FINAP", Value(30)}}});
    note("25100001", 1, 1, "", 0);       // 1: a domestic note
    note("25100002", 2, 1, "EUR", 400);  // 2: a foreign note in a currency
    note("25100003", 1, 2, "", 0);       // 3: an invoice
    note("25100004", 2, 1, "HUF", 1);    // 4: a foreign note in forints
    for (const char* n : {"25100001", "25100003"}) line(n, 2, 100);
    line("25100002", -1, 10);
    line("25100004", -1, 100);
  }
  void note(const char* n, int customer, int status, const char* currency, double rate) {
    seedTable("szlafej", std::vector<Row>{{{"SZAMLSZAM", no(n)}, {"SZALLDAT", Value(ymd(2025, 3, 3))}, {"VEVOKOD", Value(customer)},
                                           {"FIZETOKOD", Value(customer)}, {"LKESZ", Value(status)}, {"DEVNEM", Value(currency)},
                                           {"DEVSZORZ", Value(rate, 5)}, {"DEVOSSZEG", Value(5.0, 2)}, {"KTELEPKOD", Value(1)}}});
  }
  void line(const char* n, double qty, double price) {
    seedTable("szlatet", std::vector<Row>{{{"SZAMLSZM", no(n)}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A1")}, {"ELMENNY", Value(qty, 2)},
                                           {"ELEGYSAR", Value(price, 2)}, {"SZTAFA", Value("27")}}});
  }
  void complete(uint32_t rec) {
    standOn("szlafej", rec);
    sales::SZAMLAKESZ(table::workAreas().currentArea()->fieldGet(1));
  }
  Value stored(uint32_t rec, int field) { return records("szlafej")[rec - 1][static_cast<size_t>(field - 1)]; }
  // The form's field description of header field n.
  Value specOf(int n) {
    for (const Value& s : formSpecs.asArray()->items)
      if (s.asArray()->items[0].numberOr(0) == n) return s;
    return Value();
  }
  bool runs(const Value& s, int item) {
    const Value b = s.asArray()->items[static_cast<size_t>(item - 1)];
    return b.isBlock() ? rt::evalBlock(b).logicalOr(false) : true;
  }

  int formKey = 3;
  std::vector<int> formFields;
  Value formSpecs;
  std::function<void(Value&)> typing;  // what the clerk types into aGet
  std::vector<std::string> printed;
  NamedStandIn form_{"AGETINP", [this](rt::Args a) {
                       formSpecs = a[4];
                       formFields.clear();
                       for (const Value& f : a[4].asArray()->items) formFields.push_back(static_cast<int>(f.asArray()->items[0].numberOr(0)));
                       Value aGet;
                       rt::findVar("aGet", aGet);
                       if (typing) typing(aGet);
                       return Value(formKey);
                     }};
  bool printAnswer = false;
  int printAsked = 0;
  NamedStandIn mmg_{"MMG", [this](rt::Args a) {
                      printAsked += a[1].numberOr(0) == 3;
                      return Value(printAnswer);
                    }};
  NamedStandIn print_{"SZAMLANYOM", [this](rt::Args a) {
                        printed.push_back(trim(a[1]) + (a[2].logicalOr(false) ? " .T." : ""));
                        return Value();
                      }};
};

TEST_F(UninvoicedNotes, ASavedFormMakesTheNoteAnInvoiceWithItsNumberAndItsTotal) {
  typing = [](Value& g) {
    g.asArray()->items[9] = Value("H3");
    g.asArray()->items[8] = Value(rt::padr("111", 34));
  };
  printAnswer = true;
  complete(1);
  EXPECT_EQ(formFields, (std::vector<int>{23, 5, 22, 2, 6, 10, 7, 3, 4, 9, 17, 1}));
  EXPECT_EQ(trim(stored(1, 1)), "25100001");
  EXPECT_EQ(stored(1, 13).numberOr(0), 2);
  EXPECT_EQ(trim(stored(1, 9)), "111");
  EXPECT_EQ(stored(1, 12).numberOr(0), 254);  // 2 × 100 and 27 % VAT, recomputed
  EXPECT_EQ(stored(1, 21).numberOr(0), 5);    // a domestic note's currency value stays
  EXPECT_EQ(records("szlafej").size(), 4u);
  EXPECT_EQ(records("szlatet").size(), 4u);
  EXPECT_EQ(printed, (std::vector<std::string>{"25100001 .T."}));
  EXPECT_EQ(printAsked, 1);
  // An invoice already (another station's meanwhile): refused, nothing asked.
  printed.clear();
  complete(3);
  EXPECT_EQ(boxes.back(), "25100003 szállítót időközben számlázták, nem számlázható ismét !");
  EXPECT_TRUE(printed.empty());
}

TEST_F(UninvoicedNotes, LeavingTheFormKeepsTheNoteAsItWas) {
  typing = [](Value& g) { g.asArray()->items[8] = Value(rt::padr("999", 34)); };
  formKey = 27;
  complete(1);
  EXPECT_EQ(stored(1, 13).numberOr(0), 1);
  EXPECT_EQ(trim(stored(1, 9)), "");
  EXPECT_EQ(stored(1, 12).numberOr(-1), 0);
  EXPECT_TRUE(printed.empty());
  // The record is free again.
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(0)));
  EXPECT_FALSE(table::workAreas().currentArea()->isLocked(1));
}

TEST_F(UninvoicedNotes, TheInvoiceAndDueDatesAreChecked) {
  const rt::Date today = ymd(2025, 3, 10);
  struct Case {
    int field;
    rt::Date perf, invoice, due;
    bool accepted;
  } cases[] = {{3, today - 1, today, today, true},        {3, today, today, today, true},
               {3, today + 1, today, today, false},       {4, today - 40, today - 1, today - 30, false},
               {4, today - 40, today - 40, today - 30, true}, {4, today - 40, today - 40, today - 31, false},
               {4, today - 5, today, today - 1, false}};
  formKey = 27;
  complete(1);
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array(std::vector<Value>(32)));
  for (const auto& c : cases) {
    auto& g = aGet.asArray()->items;
    g[1] = Value(c.perf);
    g[2] = Value(c.invoice);
    g[3] = Value(c.due);
    const Value s = specOf(c.field);
    ASSERT_TRUE(s.isArray());
    if (c.field == 3) {
      // The invoice date's own date check lets dates near today through.
      EXPECT_EQ(runs(s, 3), c.accepted) << rt::dtoc(c.perf) << " " << rt::dtoc(c.invoice);
    } else {
      EXPECT_EQ(runs(s, 3), c.accepted) << rt::dtoc(c.invoice) << " " << rt::dtoc(c.due);
    }
  }
}

TEST_F(UninvoicedNotes, TheCurrencyFieldsComeWithTheMarkerFileOrACurrencyAndOnlyForAForeignCustomer) {
  formKey = 27;
  complete(1);
  EXPECT_EQ(std::count(formFields.begin(), formFields.end(), 19), 0);
  complete(2);  // a currency on the record
  EXPECT_EQ(formFields, (std::vector<int>{23, 5, 22, 2, 6, 10, 7, 3, 4, 9, 17, 19, 20, 1}));
  std::ofstream(data_ / "DEVIZAS.TXT") << "1";
  complete(1);
  EXPECT_EQ(formFields, (std::vector<int>{23, 5, 22, 2, 6, 10, 7, 3, 4, 9, 17, 19, 20, 1}));
  // Entry only for a foreign customer; an empty rate is refused.
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array(std::vector<Value>(32)));
  Value& lExp = scope.declare("lExp", Value());
  scope.declare("lMagyarDev", Value(false));
  NamedStandIn rate{"DSZSETK", [](rt::Args) { return Value(true); }};
  for (int customer : {1, 2}) {
    aGet.asArray()->items[4] = Value(customer);
    EXPECT_EQ(runs(specOf(19), 2), customer == 2);
    EXPECT_EQ(lExp.logicalOr(false), customer == 2);
    EXPECT_EQ(runs(specOf(20), 2), customer == 2);
  }
  aGet.asArray()->items[19] = Value(0.0, 5);
  EXPECT_FALSE(runs(specOf(20), 3));
  aGet.asArray()->items[19] = Value(390.0, 5);
  EXPECT_TRUE(runs(specOf(20), 3));
}

TEST_F(UninvoicedNotes, AForeignCustomersTotalsAreStoredAsAbsoluteValues) {
  std::ofstream(data_ / "DEVIZAS.TXT") << "1";
  typing = [](Value& g) { g.asArray()->items[19] = Value(390.0, 5); };  // a new rate: the totals are worked out again
  complete(2);
  EXPECT_EQ(stored(2, 13).numberOr(0), 2);
  EXPECT_EQ(printAsked, 1);
  EXPECT_TRUE(printed.empty());  // answered no: saved, not printed
  EXPECT_GT(stored(2, 12).numberOr(0), 0);
  EXPECT_GT(stored(2, 21).numberOr(0), 0);
  EXPECT_NE(stored(2, 21).numberOr(0), 5);
  // A forint document leaves its currency value alone.
  typing = [](Value& g) { g.asArray()->items[19] = Value(2.0, 5); };
  complete(4);
  EXPECT_GT(stored(4, 12).numberOr(0), 0);
  EXPECT_EQ(stored(4, 21).numberOr(0), 5);
  // The rate unchanged: the totals are not worked out again.
  typing = {};
  note("25100005", 2, 1, "EUR", 400);
  complete(5);
  EXPECT_EQ(stored(5, 13).numberOr(0), 2);
  EXPECT_EQ(stored(5, 12).numberOr(-1), 0);
}

TEST_F(UninvoicedNotes, TheListShowsTheNotesAwaitingInvoicingOnly) {
  Value bounds, title, shownTitle, enter;
  std::vector<std::string> listed;
  int browsed = 0;
  NamedStandIn browse{"KODBROWSE", [&](rt::Args a) {
                        ++browsed;
                        title = a[3].asArray()->items[0];
                        shownTitle = TableDesc(a[1]).head().at(2);
                        bounds = Value::array({a[10], a[11]});
                        enter = a[12];
                        // The rows in the key order of the status index, as the list walks them.
                        table::WorkArea* w = table::workAreas().currentArea();
                        std::vector<std::string> rows;
                        for (w->goTop(); !w->eof(); w->skip()) {
                          if (w->hidden()) continue;
                          if (rt::evalBlock(a[10]).logicalOr(false) || rt::evalBlock(a[11]).logicalOr(false)) continue;
                          rows.push_back(trim(w->fieldGet(1)));
                        }
                        listed = rows;
                        return Value();
                      }};
  const Value before = TableDesc(rt::publics::get("szlafej")).head().at(2);
  sales::SZAMLAZ();
  EXPECT_EQ(browsed, 1);
  EXPECT_EQ(trim(title), "Számlázatlan szállítók listája");
  EXPECT_EQ(trim(shownTitle), "Számlázatlan szállítók listája");
  EXPECT_EQ(listed, (std::vector<std::string>{"25100001", "25100002", "25100004"}));
  EXPECT_TRUE(rt::valuesEqual(TableDesc(rt::publics::get("szlafej")).head().at(2), before, true));
  // No note awaiting invoicing: no list, the message.
  for (uint32_t r : {1u, 2u, 4u}) {
    standOn("szlafej", r);
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->rlock());
    w->fieldPut(13, Value(2));
    w->commit();
    w->unlockAll();
  }
  sales::SZAMLAZ();
  EXPECT_EQ(browsed, 1);
  EXPECT_EQ(boxes.back(), "Nincs számlázásra váró szállító !");
}

}  // namespace
}  // namespace vab::testing
