// Two months of sales for the acceptance tests of the sales lists and evaluations: 40 invoices
// with 300 lines, seeded into a data directory that `vab --create-data` made and whose tables are
// described (after FILES). What was written comes back as rows, so a test computes its hand sums
// from them rather than from the tables under test.
//
// The data set, the same on every run:
// - customers 11 to 15 ("Alfa Kft." … "Epszilon Kft."), articles "A001" to "A008" (VAT code "27",
//   "A004" and "A008" " 5"), payment modes "KP" (cash) and "AT" (transfer), all on site 1;
// - invoices "SZ25000001" to "SZ25000040", performance dates from 2 January to 28 February 2025
//   (invoice date the same day, due 8 days later, cash the same day), customer 11 + (i % 5) for
//   the i-th (0-based);
// - 7 lines on the even, 8 on the odd invoices; whole and half quantities, forint unit prices in
//   whole hundreds, settlement prices 80 % of the unit price; no discount anywhere, so every
//   forint value is whole and no rounding rule can move a total;
// - EUR invoices (rate 400, unit prices in euro, multiples of 2.50): the 4th, 12th, 20th, 28th and
//   36th; cash invoices ("KP"): the 2nd, 7th, 17th, 22nd, 27th, 32nd, 37th;
// - the 31st ("SZ25000031") is a credit note: reference "Jóváírás", quantities negative;
// - the 34th ("SZ25000034") is a storno invoice: its header and its lines are deleted records.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/rt/value.h"
#include "platform/table/table.h"
#include "program/new_data_dir.h"

namespace vab::testing {

struct SoldLine {
  std::string invoice;  // the invoice number, 10 characters
  int item = 0;         // line number within the invoice, from 1
  std::string article;
  double quantity = 0;         // negative on the credit note
  double unitPrice = 0;        // in the invoice's currency
  double settlementPrice = 0;  // in forints
  double vatPercent = 0;       // 27 or 5, by the article's VAT code
};

struct SoldInvoice {
  std::string number;
  rt::Date performed, issued, due;
  int customer = 0;
  std::string payment;   // "KP" cash, "AT" transfer
  std::string currency;  // "" for forints, "EUR"
  double rate = 0;       // 0 for forints
  bool credit = false;   // a credit note ("Jóváírás")
  bool storno = false;   // header and lines deleted
  int site = 1;
  std::vector<SoldLine> lines;

  // A line's value in forints: quantity × unit price × rate (1 for forints); whole forints.
  double forintValue(const SoldLine& l) const { return l.quantity * l.unitPrice * (rate > 0 ? rate : 1.0); }
  // Its VAT in forints (the sum of the line VATs, rounded to the forint, as the data are whole).
  double forintVat(const SoldLine& l) const { return std::round(forintValue(l) * l.vatPercent) / 100; }
};

struct SalesHistory {
  std::vector<SoldInvoice> invoices;  // all 40, in number order, the storno one among them

  // Every line of the invoices that `keep` accepts, in invoice and line order.
  template <class Keep>
  std::vector<std::pair<const SoldInvoice*, const SoldLine*>> linesOf(Keep keep) const {
    std::vector<std::pair<const SoldInvoice*, const SoldLine*>> out;
    for (const SoldInvoice& inv : invoices)
      if (keep(inv))
        for (const SoldLine& l : inv.lines) out.emplace_back(&inv, &l);
    return out;
  }
  size_t lineCount() const {
    size_t n = 0;
    for (const SoldInvoice& inv : invoices) n += inv.lines.size();
    return n;
  }
};

namespace sales_history_detail {

inline const char* const kCustomers[] = {"Alfa Kft.", "Béta Bt.", "Gamma Zrt.", "Delta Kkt.", "Epszilon Kft."};
inline const char* const kArticles[] = {"Alma", "Barack", "Cseresznye", "Dió", "Eper", "Füge", "Gesztenye", "Hagyma"};

inline std::string number(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "SZ25%06d", i + 1);
  return b;
}
inline std::string article(int k) {
  char b[16];
  std::snprintf(b, sizeof b, "A%03d", k + 1);
  return b;
}

// The rows of the data set, nothing written.
inline SalesHistory build() {
  SalesHistory h;
  const rt::Date first = rt::Date::fromYmd(2025, 1, 2);
  for (int i = 0; i < 40; ++i) {
    SoldInvoice inv;
    inv.number = number(i);
    inv.performed = inv.issued = rt::addDays(first, (i * 57) / 39);
    inv.customer = 11 + i % 5;
    const bool eur = i % 8 == 3;
    inv.currency = eur ? "EUR" : "";
    inv.rate = eur ? 400 : 0;
    inv.payment = !eur && i % 5 == 1 ? "KP" : "AT";
    inv.due = inv.payment == "KP" ? inv.issued : rt::addDays(inv.issued, 8);
    inv.credit = i == 30;
    inv.storno = i == 33;
    const int count = i % 2 == 0 ? 7 : 8;
    for (int k = 0; k < count; ++k) {
      SoldLine l;
      l.invoice = inv.number;
      l.item = k + 1;
      const int a = (i * 3 + k) % 8;
      l.article = article(a);
      l.quantity = 1 + (i + 2 * k) % 9 + (k % 4 == 3 ? 0.5 : 0.0);
      if (inv.credit) l.quantity = -l.quantity;
      const double huf = 100.0 * (1 + (i * 7 + k * 3) % 20);
      l.unitPrice = eur ? 2.5 * (1 + (i + k) % 6) : huf;
      l.settlementPrice = huf * 0.8;
      l.vatPercent = a == 3 || a == 7 ? 5 : 27;
      inv.lines.push_back(l);
    }
    h.invoices.push_back(std::move(inv));
  }
  return h;
}

}  // namespace sales_history_detail

// Seeds the data set into the current data directory (partners, articles, payment modes, the
// invoice headers and lines) and returns its rows. Call it after FILES, before the program's
// windows open; it leaves no table open.
inline SalesHistory seedSalesHistory() {
  namespace d = sales_history_detail;
  using rt::Value;
  SalesHistory h = d::build();
  std::vector<FieldValues> partners, articles, heads, lines;
  for (int c = 0; c < 5; ++c)
    partners.push_back({{"PSZAM", Value(11 + c)},
                        {"PNEV", Value(d::kCustomers[c])},
                        {"PRNEV", Value(std::string(d::kCustomers[c]).substr(0, std::string(d::kCustomers[c]).find(' ')))},
                        {"PORSZ", Value("HU")},
                        {"PCIM", Value("Budapest|11" + std::to_string(11 + c) + "|Fő utca " + std::to_string(c + 1) + ".")},
                        {"PADO", Value("1234567" + std::to_string(c) + "-2-42")},
                        {"PFIZMOD", Value("AT")}});
  for (int a = 0; a < 8; ++a)
    articles.push_back({{"ASZAM", Value(d::article(a))},
                        {"ANEV", Value(d::kArticles[a])},
                        {"AMEE", Value("db")},
                        {"AAFA", Value(a == 3 || a == 7 ? " 5" : "27")},
                        {"AAR1", Value::number(100.0 * (a + 1), 2)}});
  for (const SoldInvoice& inv : h.invoices) {
    double net = 0, vat = 0, inCurrency = 0;
    for (const SoldLine& l : inv.lines) {
      net += inv.forintValue(l);
      vat += inv.forintVat(l);
      inCurrency += l.quantity * l.unitPrice;
      lines.push_back({{"SZAMLSZM", Value(l.invoice)},
                       {"TETSZ", Value(l.item)},
                       {"CIKKSZAM", Value(l.article)},
                       {"ELMENNY", Value::number(l.quantity, 2)},
                       {"ELEGYSAR", Value::number(l.unitPrice, 2)},
                       {"ARENGEDM", Value::number(0, 1)},
                       {"CFAJTA", Value("1")},
                       {"ELSZAMAR", Value::number(l.settlementPrice, 2)},
                       {"STRAKTAR", Value(1)},
                       {"SZTAFA", Value(l.vatPercent == 5 ? " 5" : "27")}});
    }
    FieldValues head{{"SZAMLSZAM", Value(inv.number)},
                     {"SZALLDAT", Value(inv.performed)},
                     {"SZAMLDAT", Value(inv.issued)},
                     {"FIZHAT", Value(inv.due)},
                     {"VEVOKOD", Value(inv.customer)},
                     {"FIZETOKOD", Value(inv.customer)},
                     {"VRENDSZAM", Value(inv.credit ? "Jóváírás" : "")},
                     {"FIZETMOD", Value(inv.payment)},
                     {"SZOSSZEG", Value::number(net + vat, 2)},
                     {"LKESZ", Value(2)},
                     {"DEVNEM", Value(inv.currency)},
                     {"DEVSZORZ", Value::number(inv.rate, 5)},
                     {"DEVOSSZEG", Value::number(inv.rate > 0 ? inCurrency : 0, 2)},
                     {"KTELEPKOD", Value(inv.site)}};
    heads.push_back(std::move(head));
  }
  seedFields("partner", partners);
  seedFields("agtor", articles);
  seedFields("fizmod", {{{"FIKOD", Value("KP")}, {"FINEV", Value("Készpénz")}}, {{"FIKOD", Value("AT")}, {"FINEV", Value("Átutalás")}}});
  seedFields("szlafej", heads);
  seedFields("szlatet", lines);
  // The storno invoice: its header and lines deleted, as the cancellation leaves them.
  for (const char* name : {"szlafej", "szlatet"}) {
    const Value desc = rt::publics::get(name);
    if (!DBSELECT(desc, Value(true))) {
      ADD_FAILURE() << name;
      continue;
    }
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      for (const SoldInvoice& inv : h.invoices)
        if (inv.storno && rt::rtrim(w->fieldGet(1).stringOr("")) == inv.number) w->deleteRecord();
    DB_IO(desc, DBIO_COMMIT);
    DB_IO(desc, DBIO_CLOSE);
  }
  return h;
}

}  // namespace vab::testing
