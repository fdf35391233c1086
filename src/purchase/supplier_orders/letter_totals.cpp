#include "purchase/supplier_orders/letter_totals.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/text/printer_codes.h"
#include "purchase/supplier_orders/earlier_items.h"
#include "purchase/supplier_orders/letter.h"
#include "sales/helpers/amount_width.h"
#include "sales/order_print/dates_words.h"
#include "sales/order_print/letter_helpers.h"
#include "sales/order_print/letter_parts.h"
#include "sales/variants/captions.h"
#include "util/byname.h"

namespace vab::purchase::supplier_orders {

using rt::Value;
using namespace sales::order_print::letter_parts;

void addToGroup(VatGroups& groups, const std::string& code, double rate, double net, int decimals) {
  auto it = std::find_if(groups.begin(), groups.end(), [&](const VatGroup& g) { return g.code == code; });
  if (it == groups.end()) it = groups.insert(groups.end(), VatGroup{rate, static_cast<int>(groups.size()) + 1, code, 0, 0});
  it->net = rt::money::add(it->net, net);
  it->vat = rt::money::add(it->vat, rt::roundHalfAway(rt::money::percentOf(net, rate), decimals));
}

double roundGroupNets(VatGroups& groups, double totalIn, int decimals) {
  // The remainder is compared at the amount decimals: the total is taken at them as well, so
  // the printed nets add up to the printed total.
  const double total = rt::roundHalfAway(totalIn, decimals);
  if (groups.empty()) return total;
  std::vector<double> moved(groups.size(), 0);
  double remainder = total;
  for (size_t i = 0; i < groups.size(); ++i) {
    const double rounded = rt::roundHalfAway(groups[i].net, decimals);
    moved[i] = std::fabs(rt::money::sub(groups[i].net, rounded));
    groups[i].net = rounded;
    remainder = rt::money::sub(remainder, rounded);
  }
  if (rt::money::same(remainder, 0)) return total;
  size_t most = groups.size();
  for (size_t i = 0; i < groups.size(); ++i)
    if (moved[i] > 0 && (most == groups.size() || moved[i] > moved[most])) most = i;
  if (most < groups.size()) groups[most].net = rt::money::add(groups[most].net, remainder);
  return total;
}

namespace {

double K() { return varNumber("K_POS"); }
void at(double r, double c, const std::string& text) { say(r, K() + c, text); }

std::string amount(double v) {
  return sales::SZAMLENELL(Value(rt::transform(Value::number(v, 2), "999,999,999.99")), Value(11), Value(true), Value(true));
}

}  // namespace

void printTotalsAndClosing(SupplierLetter& l) {
  // 1. The rule under the items.
  if (l.graphic) {
    const double r = row() + 1;
    RVONAL(Value(1), l.compressed ? 123 : 88, r, Value::number(K()));
    R_P_ROW(Value::number(r));
  } else {
    at(row() + 1, 0, rt::replicate("─", 88));
  }

  // 2. The totals; the header table from here on.
  double total = 0;
  for (const VatGroup& g : l.groups) total = rt::money::add(total, g.net);
  double vatTotal = 0;
  selectArea(l.headerArea);
  table::WorkArea* h = table::workAreas().area(l.headerArea);
  const uint32_t headerRec = h->recNo();

  // 3. The columns of compressed rows.
  const double captionCol = l.compressed ? 65 : 30, amountCol = l.compressed ? 93 : 58;

  // 4. The note's lines; the page when they would not fit.
  const std::string note = trimmed(h->fieldGet(11));
  const double noteLines = note.empty() ? 0 : static_cast<double>(rt::mlCount(note, 79));
  if (row() >= l.rows - 2 - std::min<double>(noteLines, 20)) pageBreak(l, false);
  h->goTo(headerRec);

  if (l.domestic) {
    // 5. The breakdown by VAT code.
    total = roundGroupNets(l.groups, total, l.decimals);
    if (!l.fofado) {
      say(row() + 1, 0, " ");
      for (VatGroup& g : l.groups) g.vat = rt::roundHalfAway(rt::money::percentOf(g.net, g.rate), l.decimals);
      VatGroups sorted = l.groups;
      std::stable_sort(sorted.begin(), sorted.end(), [](const VatGroup& a, const VatGroup& b) { return a.code < b.code; });
      for (const VatGroup& g : sorted) {
        const double r = row() + 1;
        at(r, captionCol, trimmed(g.code).empty() ? std::string("Adómentes:") : g.code + " % ÁFA :");
        at(r, amountCol - 11, amount(g.net));
        at(r, amountCol + 6, amount(g.vat));
        at(r, amountCol + 19, amount(rt::money::add(g.net, g.vat)));
        vatTotal = rt::money::add(vatTotal, g.vat);
        total = rt::money::add(total, g.vat);
      }
    }
  } else {
    // 6. A foreign supplier: the subtotal without VAT.
    codes(5);
    const double r = row() + 2;
    at(r, captionCol, sales::IDSTR(8, l.language));
    if (!l.fofado) {
      at(r, amountCol - 11, amount(rt::money::sub(total, vatTotal)));
      at(r, amountCol + 6, amount(vatTotal));
    }
    at(r, amountCol + 19, amount(total));
    codes(6);
  }

  // 7. The grand total, its caption in the letter's language.
  codes(5);
  std::string caption = l.language == 1 ? std::string("Végösszeg :") : sales::IDSTR(9, l.language);
  if (l.language != 1 && !l.currency.empty()) caption = rt::strtran(caption, ":", l.currency + " :");
  {
    const double r = row() + 2;
    at(r, captionCol, caption);
    at(r, amountCol + 19, amount(total));
  }
  codes(6);

  // 8. Compressed rows end: the letter's own pitch and margin again.
  if (l.graphic && l.compressed) {
    rt::callFunction("PRSETBAZISNEXT");
    codes(2);
    codes(4);
    rt::assignVar("K_POS", util::varValue("nK_Pos0"));
    ZTEGMENTINIT(Value("12.Courier New"));
  }

  // 9. The note and the closing text together on the page, or a new one.
  const double closingLines = sales::order_print::RENDVEG(Value(1));
  if (row() + std::min<double>(noteLines, 10) + 1 + closingLines + 1 > l.rows) pageBreak(l, false);
  h->goTo(headerRec);

  // 10. The order's note.
  if (noteLines > 0) {
    say(row() + 1, K(), "");
    const std::string stored = h->fieldGet(11).stringOr("");
    for (size_t i = 1; i <= static_cast<size_t>(noteLines); ++i) {
      if (row() + 1 > l.rows) {
        pageBreak(l, false);
        h->goTo(headerRec);
      }
      at(row() + 1, 0, trimmed(rt::memoLine(stored, 100, i)));
    }
  }

  // 11. The delivery address of the BUSUT installation.
  if (l.busut) {
    const int p = h->fieldPos("SSZIRSZAM");
    if (p > 0 && p + 4 <= h->fieldCount() && !trimmed(h->fieldGet(p)).empty()) {
      std::string text = "Szállítási cím: " + trimmed(h->fieldGet(p)) + " " + trimmed(h->fieldGet(p + 1)) + ", " + trimmed(h->fieldGet(p + 2));
      if (!trimmed(h->fieldGet(p + 3)).empty()) text += ", Tel:" + trimmed(h->fieldGet(p + 3));
      if (!trimmed(h->fieldGet(p + 4)).empty()) text += ", Megj: " + trimmed(h->fieldGet(p + 4));
      at(row() + 1, 0, text);
    }
  }

  // 12. Place and date.
  const Value site = h->fieldGet(h->fieldPos("STELEPKOD") > 0 ? h->fieldPos("STELEPKOD") : 1);
  const std::string place = sales::order_print::FELHSZEKH(site);
  selectArea(l.headerArea);
  at(row() + 2, 0, place + "," + sales::order_print::MDY(rt::clock::today()));

  // 13. The closing text, the same for requests.
  sales::order_print::RENDVEG();
  selectArea(l.headerArea);
  h->goTo(headerRec);

  // 14. The earlier orders' open items.
  if (l.earlier) SRTETNYOM(l.page, l.language, l.request, l.posWidth, l.letter, l.rows, l.local);
}

}  // namespace vab::purchase::supplier_orders
