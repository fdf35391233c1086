#include "sales/lines/line_values.h"

#include <string>

#include "master/prices/decimals.h"
#include "master/prices/entry_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "print/report/task_part.h"
#include "sales/invoices/totals.h"
#include "util/callstack.h"

namespace vab::sales::lines {

using rt::Value;

namespace {

// The line as it was when it was taken up; NIL members after a reset. Each sum's figure of the
// line is kept as that sum computes it, so a line left as it was adds nothing to any sum.
struct LineValueSnapshot {
  Value item;
  Value net;       // forint net, as the net sum takes it
  Value vat;       // forint VAT, as the VAT sum takes it
  Value gross;     // forint gross
  Value grossCur;  // gross in the document currency
  Value netCur;    // net in the document currency
};

// The document totals as last read from the stored lines; NIL members after a reset.
struct DocumentTotalsCache {
  Value net, gross, netCur, grossCur;
};

// One pair per function thread: two line editors open at once keep apart.
struct LineValueCaches {
  LineValueSnapshot snap;
  DocumentTotalsCache tot;
};

LineValueCaches& caches() { return report::taskPart<LineValueCaches>(); }

bool isEmptyArg(const Value& v) { return v.isNil() || rt::isEmpty(v); }
using rt::num;

Value element(const char* list, size_t pos) {
  Value v;
  if (!rt::findVar(list, v) || !v.isArray() || v.asArray()->size() < pos) return Value();
  return v.asArray()->at(pos);
}

// The header discount of the document being edited (aFejGet[nFejEngPos]); 0 without one.
double headerDiscount() {
  Value pos;
  if (!rt::findVar("nFejEngPos", pos) || pos.numberOr(0) <= 0) return 0;
  return num(element("aFejGet", static_cast<size_t>(pos.numberOr(0))));
}

bool sameItem(const Value& a, const Value& b) {
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  if (a.isString() && b.isString()) return a.asString() == b.asString();
  return false;
}

// The document's totals through the header totals, read again from the stored lines.
void readTotals(DocumentTotalsCache& tot, const Value& number, bool forint, const Value& rate, const Value& altField,
                bool domestic) {
  table::WorkAreas& areas = table::workAreas();
  const int area = areas.current();
  table::WorkArea* here = areas.currentArea();
  const uint32_t rec = here ? here->recNo() : 0;
  Value netCur, grossCur;
  TotalsCall call;
  call.number = number;
  if (forint) {
    call.net = true;
    call.force = true;
    tot.net = Value::number(SZLAOSSZ(call));
    call.net = false;
    call.force = false;
    tot.gross = Value::number(SZLAOSSZ(call));
  } else {
    call.net = true;
    call.force = true;
    call.rewrite = true;
    call.currency = &netCur;
    call.rate = num(rate);
    tot.net = Value::number(SZLAOSSZ(call));
    TotalsCall gross;
    gross.number = number;
    gross.rewrite = true;
    tot.gross = Value::number(SZLAOSSZ(gross));
    if (!isEmptyArg(altField) || domestic) {
      TotalsCall curNet;
      curNet.number = number;
      curNet.net = true;
      curNet.currency = &netCur;
      SZLAOSSZ(curNet);
      TotalsCall curGross;
      curGross.number = number;
      curGross.currency = &grossCur;
      SZLAOSSZ(curGross);
    } else {
      grossCur = netCur;
    }
  }
  tot.netCur = netCur.isNumeric() ? netCur : Value::number(0);
  tot.grossCur = grossCur.isNumeric() ? grossCur : Value::number(0);
  areas.select(area);
  if (table::WorkArea* back = areas.currentArea(); back && back == here && rec > 0) back->goTo(rec);
}

}  // namespace

Value TESZAM(const Value& nJelArg, const Value& number, const Value& kindArg, const Value& rate, const Value& altField,
             const Value& domesticArg) {
  LineValueCaches& c = caches();
  const bool refilling = VOLTPROC(Value("GETUPDATE"));
  const double nJel = num(nJelArg);
  if (nJel == 0) {
    c = LineValueCaches{};
    return Value(true);
  }
  const bool domestic = domesticArg.logicalOr(false);
  const std::string kind = kindArg.stringOr("");
  auto GB = [&](int k) { return prices::GBRUTTOSZAM(k, rate, altField, domesticArg); };
  const int devKerek = prices::defaultCurrencyDecimals();
  const double rateNum = num(rate);

  // Forint or currency: by the rate; for delivery-note lines by the header's currency.
  bool forint = isEmptyArg(rate);
  if (table::WorkArea* here = table::workAreas().currentArea(); here && rt::upper(here->alias()).rfind("SZALL", 0) == 0) {
    const Value currency = element("aFejGet", 19);
    forint = isEmptyArg(currency) || (currency.isString() && currency.asString().rfind("HUF", 0) == 0);
  }

  // The line's forint net of a currency line, to the default currency decimals.
  auto forintNet = [&] { return rt::roundHalfAway(rt::money::times(prices::GNETAR(), rateNum), devKerek); };
  // The line's figures as the net and the VAT sums take them; the net less the header discount,
  // as the stored document net is.
  auto sumNet = [&] {
    const double net = isEmptyArg(rate) ? prices::GNETAR() : prices::GNETARDFT(rateNum);
    return net * (100 - headerDiscount()) / 100;
  };
  auto sumVat = [&] {
    if (forint) return GB(0);
    const double gross = GB(1);
    const double net = forintNet();
    return gross - net;
  };

  // The snapshot of the line: on a line not seen before, and whenever the form is refilled.
  const Value item = element("aGet", 2);
  const bool newLine = isEmptyArg(c.snap.item) || !sameItem(item, c.snap.item);
  if (newLine || refilling) {
    LineValueSnapshot& s = c.snap;
    s.net = Value::number(sumNet());
    s.vat = Value::number(sumVat());
    s.gross = Value::number(GB(1));
    s.grossCur = Value::number(GB(3));
    const double vatCur = GB(2);
    s.netCur = Value::number(rt::money::sub(num(s.grossCur), vatCur));
    s.item = item;
  }

  // The stored totals: on the first sum asked, on another line while entering, on a refill.
  const bool sumKind = kind.rfind('S', 0) == 0;
  if ((sumKind && c.tot.net.isNil()) || (nJel < 3 && newLine) || refilling)
    readTotals(c.tot, number, forint, rate, altField, domestic);

  const bool pending = nJel < 3;
  const LineValueSnapshot& s = c.snap;
  const DocumentTotalsCache& t = c.tot;
  if (kind == "N") return Value::number(forint ? prices::GNETAR() : forintNet());
  if (kind == "A") return Value::number(forint ? prices::GBRUTTOSZAM(0, Value(), Value(), domesticArg) : GB(0));
  if (kind == "B") return Value::number(GB(1));
  if (kind == "C") return Value::number(prices::GNETAR());
  if (kind == "D") return Value::number(GB(2));
  if (kind == "E") return Value::number(GB(3));
  if (kind == "SN") {
    const double delta = pending ? rt::money::sub(sumNet(), num(s.net)) : 0;
    return Value::number(rt::money::add(num(t.net), delta));
  }
  if (kind == "SA") {
    const double delta = pending ? rt::money::sub(sumVat(), num(s.vat)) : 0;
    return Value::number(rt::money::add(rt::money::sub(num(t.gross), num(t.net)), delta));
  }
  if (kind == "SB") {
    const double delta = pending ? rt::money::sub(GB(1), num(s.gross)) : 0;
    return Value::number(rt::money::add(num(t.gross), delta));
  }
  if (kind == "SC") {
    double delta = 0;
    if (pending) {
      const double gross = GB(3);
      const double vat = GB(2);
      delta = rt::money::sub(rt::money::sub(gross, vat), num(s.netCur));
    }
    return Value::number(rt::money::add(num(t.netCur), delta));
  }
  if (kind == "SD") {
    const double delta = pending ? rt::money::add(rt::money::sub(GB(2), num(s.grossCur)), num(s.netCur)) : 0;
    return Value::number(rt::money::add(rt::money::sub(num(t.grossCur), num(t.netCur)), delta));
  }
  if (kind == "SE") {
    const double delta = pending ? rt::money::sub(GB(3), num(s.grossCur)) : 0;
    return Value::number(rt::money::add(num(t.grossCur), delta));
  }
  return Value();
}

}  // namespace vab::sales::lines
