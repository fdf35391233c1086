// A data directory for the invoice settlement tests: sales and supplier invoice headers, both
// link tables, bank documents with their statements and cash vouchers, described as the finance
// catalogue describes them; message boxes recorded (FinMoneyTest), the values kept for a run
// forgotten around each test.
#pragma once

#include <string>
#include <vector>

#include "finance/settlement/paid_amount.h"
#include "finance/settlement/settled_state.h"
#include "finance/tables/finmoney_fixture.h"
#include "platform/rt/strings.h"
#include "util/workarea_save.h"

namespace vab::testing {

class SlinkTest : public FinMoneyTest {
 protected:
  void SetUp() override {
    FinMoneyTest::SetUp();
    makeCatalogueTable("BANKBIZ", (data_ / "BANKBIZ.DBF").string());
    makeCatalogueTable("KIVONAT", (data_ / "KIVONAT.DBF").string());
    makeCatalogueTable("PTARFEJ", (data_ / "PTARFEJ.DBF").string());
    makeCatalogueTable("BSZLAFEJ", (data_ / "BSZLAFEJ.DBF").string());
    rt::publics::set("bankbiz", makeDescriptor({"BANKBIZ", "Bankbizonylat", false, {}}, {}, {},
                                               {ix("BB_SSZ", "BBSORSZAM"), ix("BB_KIV", "BBKIVONAT")}));
    rt::publics::set("kivonat", makeDescriptor({"KIVONAT", "Kivonat", false, {}}, {}, {}, {ix("KIV_SSZ", "KSORSZAM")}));
    rt::publics::set("ptarfej", makeDescriptor({"PTARFEJ", "Pénztárbizonylat", false, {}}, {}, {}, {ix("PTF_SZ", "PTSZAM")}));
    rt::publics::set("bszlafej", makeDescriptor({"BSZLAFEJ", "Beérkező számla", false, {}}, {}, {}, {ix("BLAF_SZ", "BSZLASZAM")}));
    rt::publics::set("nSzDevPos", Value(19));
    finance::settle::resetSettleCaches();
    finance::settle::dropPaidCache();
    // The table layer's retry question: no.
    rt::registerFunction("MESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[2].stringOr("") + "|" + a[3].stringOr(""));
      return Value("N");
    });
  }
  void TearDown() override {
    finance::settle::resetSettleCaches();
    FinMoneyTest::TearDown();
  }

  // A sales invoice of `total` forints (or, with a currency, `total` in it at `rate`).
  void salesInvoice(const char* number, double total, int state = 2, FinMoneyFields more = {}) {
    more.push_back({"SZOSSZEG", Value(total, 2)});
    more.push_back({"LKESZ", Value(state)});
    invoice(number, more);
  }
  void euroInvoice(const char* number, double euros, double rate, int state = 2, FinMoneyFields more = {}) {
    more.push_back({"DEVNEM", Value("EUR")});
    more.push_back({"DEVSZORZ", Value(rate, 5)});
    more.push_back({"DEVOSSZEG", Value(euros, 2)});
    salesInvoice(number, euros * rate, state, more);
  }
  void salesLink(const char* invoice, int bank, double value, int cash = 0) {
    add("kszamban", {{"KSZAMSZAM", Value(invoice)}, {"KBIZBANK", Value(bank)}, {"KERTEK", Value(value, 2)},
                     {"KPENZTSZ", Value(cash)}});
  }
  // A bank document on statement `statement` (0: none) of kind `kind`.
  void bankDoc(int serial, int statement, const char* kind, rt::Date date, double amount = 0, FinMoneyFields more = {}) {
    more.push_back({"BBSORSZAM", Value(serial)});
    more.push_back({"BBKIVONAT", Value(statement)});
    more.push_back({"BBTIPUS", Value(kind)});
    more.push_back({"BBDATUM", Value(date)});
    more.push_back({"BBOSSZEG", Value(amount, 2)});
    add("bankbiz", more);
  }
  void statement(int serial, rt::Date date) { add("kivonat", {{"KSORSZAM", Value(serial)}, {"KDATUM", Value(date)}}); }
  void cashVoucher(int number, rt::Date date, double amount = 0, FinMoneyFields more = {}) {
    more.push_back({"PTSZAM", Value(number)});
    more.push_back({"PTDATUM", Value(date)});
    more.push_back({"PTOSSZEG", Value(amount, 2)});
    add("ptarfej", more);
  }

  // State and settlement date of a sales invoice as stored.
  struct Settled {
    int state = -1;
    std::string date;
  };
  Settled settled(const char* number, bool sales = true) {
    CurrentAreaBack back;
    Settled s;
    const Value desc = rt::publics::get(sales ? "szlafej" : "bszlafej");
    if (!DBSELECT(desc, Value(false), Value(1))) return s;
    table::WorkArea* w = table::workAreas().currentArea();
    for (uint32_t r = 1; r <= w->lastRec(); ++r) {
      w->goTo(r);
      const Value k = w->fieldGet(1);
      const bool same = k.isString() ? rt::rtrim(k.asString()) == number : rt::fixedText(k.numberOr(0), 0) == number;
      if (!same || w->deleted()) continue;
      s.state = static_cast<int>(w->fieldGet(sales ? 13 : 16).numberOr(-1));
      const Value d = w->fieldGet(sales ? 18 : 19);
      s.date = d.isDate() && !d.asDate().empty() ? d.asDate().dtos() : "";
    }
    return s;
  }

  // The live links of the table as "invoice bank cash value" texts, in record order.
  std::vector<std::string> links(bool sales = true) {
    CurrentAreaBack back;
    std::vector<std::string> out;
    if (!DBSELECT(rt::publics::get(sales ? "kszamban" : "bszamban"), Value(false), Value(0))) return out;
    table::WorkArea* w = table::workAreas().currentArea();
    for (uint32_t r = 1; r <= w->lastRec(); ++r) {
      w->goTo(r);
      if (w->deleted()) continue;
      const Value k = w->fieldGet(1);
      out.push_back((k.isString() ? std::string(rt::rtrim(k.asString())) : rt::fixedText(k.numberOr(0), 0)) + " " +
                    rt::fixedText(w->fieldGet(2).numberOr(0), 0) + " " + rt::fixedText(w->fieldGet(4).numberOr(0), 0) + " " +
                    rt::fixedText(w->fieldGet(3).numberOr(0), 2));
    }
    return out;
  }

  // Stands the sales invoice header table on the invoice (current work area).
  table::WorkArea* onInvoice(const char* number, bool sales = true) {
    const Value desc = rt::publics::get(sales ? "szlafej" : "bszlafej");
    if (!DBSELECT(desc, Value(false), Value(1))) return nullptr;
    table::WorkArea* w = table::workAreas().currentArea();
    for (uint32_t r = 1; r <= w->lastRec(); ++r) {
      w->goTo(r);
      const Value k = w->fieldGet(1);
      if (k.isString() ? rt::rtrim(k.asString()) == number : rt::fixedText(k.numberOr(0), 0) == number) return w;
    }
    return nullptr;
  }

  static rt::Date date(int y, int m, int d) { return rt::Date::fromYmd(y, m, d); }
  static Value list(std::vector<Value> v) { return Value::array(std::move(v)); }
};

}  // namespace vab::testing
