// One invoice's lines collected for the tax-audit export and the online invoice report. The line
// arithmetic (discounts, rounding) is the price module's; the VAT code by the performance date,
// the advance-payment test and the quantity text come by name from their own modules.
#include "tax/exports/line_collection.h"

#include <cmath>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "db/keys/keys.h"
#include "finance/tables/money.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/invoices/signed_totals.h"  // ELOSZSZAM
#include "tax/exports/supply_period.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/words.h"
#include "util/workarea_save.h"

namespace vab::tax::exports {

using rt::Value;

namespace {

// Where the optional fields stand, found at the first collection of the run.
struct Positions {
  int vat = 0, text = 0, note = 0, noteDate = 0, plate = 0, engine = 0, completion = 0, registered = 0;
  int aafa = 0, aitj = 0, tariff = 0, exportVat = 0;
};

std::mutex gMutex;
std::optional<Positions> gPositions;

Positions positions() {
  std::lock_guard lock(gMutex);
  if (gPositions) return *gPositions;
  Positions p;
  {
    TableVisit lines("szlatet", 1);
    table::WorkArea* w = lines.w();
    if (!w) return p;  // nothing kept: the next collection looks again
    p.vat = w->fieldPos("SZTAFA");
    p.text = w->fieldPos("TMEGJ");
    if (p.text == 0) p.text = w->fieldPos("SZTMEGJ");
    p.note = w->fieldPos("SZTSZALL");
    p.noteDate = w->fieldPos("SZTSZDAT");
    p.plate = w->fieldPos("GKRENDSZAM");
    p.engine = w->fieldPos("GKHENGURT");
    p.completion = w->fieldPos("GKTELJ");
    p.registered = w->fieldPos("GKERRVDAT");
  }
  {
    TableVisit articles("agtor", 1);
    table::WorkArea* a = articles.w();
    if (!a) return p;
    p.aafa = a->fieldPos("AAFA");
    p.aitj = a->fieldPos("AITJ");
    p.tariff = a->fieldPos("AVAMTARIFA");
    if (p.tariff == 0) p.tariff = a->fieldPos("AVTAR");
    p.exportVat = a->fieldPos("AAFAE");
  }
  gPositions = p;
  return p;
}

bool beginsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string textOf(const Value& v) { return v.isString() ? v.stringOr("") : std::string(); }

Value item(const Value& list, size_t n) {
  return list.isArray() && list.asArray()->size() >= n ? list.asArray()->at(static_cast<int64_t>(n)) : Value();
}

// The quantity as the tax files write it (no decimal part when its decimals are all zeros).
std::string quantityText(double qty, int decimals) {
  const Value v = rt::functionExists("LSTRX")
                      ? rt::callFunction("LSTRX", {Value(qty, decimals), Value(12), Value(decimals)})
                      : util::callOrSay("LSTRX", {}, "A tételek mennyisége");
  return std::string(rt::alltrim(v.stringOr("")));
}

bool forwarding() { return util::logicalIfExists("LFURO", {}, false); }

// The line description: an article's name, or for a free-text article ("* ") the line's text,
// one line of at most 250 characters cut at a word boundary, "Egyéb" when empty.
std::string description(const std::string& name, table::WorkArea& w, const Positions& p) {
  if (!beginsWith(name, "* ")) return std::string(rt::rtrim(name));
  std::string text = p.text > 0 ? std::string(rt::alltrim(textOf(w.fieldGet(p.text)))) : name;
  text = rt::strtran(text, "\r\n", " ");
  if (!rt::substr(text, 256).empty()) {  // longer than 255 characters
    std::string rest;
    DARABOL(text, rest, 250);
  }
  if (rt::alltrim(text).empty()) return "Egyéb";
  return text;
}

Value line(std::vector<Value> items) { return Value::array(std::move(items)); }

}  // namespace

Value SZLATGYUJT(const LineTotals& totals, int kind, bool domestic, double rate, std::string& advance,
                 std::string& reverse, bool online);

namespace {

// The lines of the advance invoices a final invoice names ("R:" or "E:" and the numbers), each
// with its quantity marked "-" and its amounts negated; the header record is restored after.
void deductAdvances(const std::string& ref, const LineTotals&, bool domestic, double rate, std::string& reverse,
                    bool foreign, std::vector<Value>& result) {
  if (!beginsWith(ref, "R:") && !beginsWith(ref, "E:")) return;
  TableVisit visit("szlafej", 1);
  table::WorkArea* h = visit.w();
  if (!h) return;
  const int numberPos = h->fieldPos("SZAMLSZAM");
  Value length(h->fieldDef(numberPos > 0 ? numberPos : 1).len);
  Value number(std::string(rt::substr(ref, 3, length.asInt())));
  if (rt::functionExists("ELOSZLASZAM")) {
    Value argv[] = {number, length};
    const Value normalised = rt::callFunction("ELOSZLASZAM", rt::Args(std::span<Value>(argv)));
    if (normalised.isString()) number = normalised;
    if (argv[1].isNumeric()) length = argv[1];
  }
  const int64_t len = length.asInt();
  std::string rest(rt::substr(ref, 3 + len));
  if (rt::alltrim(number.stringOr("")).empty() || rt::val(number.stringOr("")).value <= 1000000) return;
  for (;;) {
    const Value key(rt::padr(rt::rtrim(number.stringOr("")), static_cast<size_t>(len)));
    table::workAreas().select(h->number());
    if (h->seek(key, false)) {
      LineTotals t;
      t.foreign = foreign;
      // The advance invoice's own totals, as the invoice totals give them (signs dropped).
      auto total = [&number](bool net, Value* currency) {
        Value argv[] = {number, Value(net), Value(), Value(), Value(), Value()};
        const double v = rt::callFunction("SZLAOSSZR", rt::Args(std::span<Value>(argv))).numberOr(0);
        if (currency) *currency = argv[5];
        return std::fabs(v);
      };
      Value grossCur, netCur;
      t.gross = total(false, &grossCur);
      t.net = total(true, &netCur);
      t.vat = t.gross - t.net;
      if (foreign) {
        t.grossCur = std::fabs(grossCur.numberOr(0));
        t.netCur = std::fabs(netCur.numberOr(0));
        t.vatCur = t.grossCur - t.netCur;
      }
      table::workAreas().select(h->number());
      h->seek(key, false);
      std::string scratch;
      const Value lines = SZLATGYUJT(t, 0, domestic, rate, scratch, reverse, false);
      for (const Value& l : lines.asArray()->items) {
        auto& f = l.asArray()->items;
        f[1] = Value("-" + f[1].stringOr(""));
        for (size_t pos : {4u, 6u, 12u, 14u})
          if (f[pos - 1].isNumeric()) f[pos - 1] = Value(-f[pos - 1].numberOr(0), 2);
        result.push_back(l);
      }
    } else {
      rest.clear();
    }
    if (rt::alltrim(rest).empty()) break;
    Value next(std::string(rt::substr(rest, 2, len)));
    if (rt::functionExists("SZSZAMKIEG")) next = rt::callFunction("SZSZAMKIEG", {next});
    number = next;
    rest = std::string(rt::substr(rest, 2 + len));
  }
  table::workAreas().select(h->number());
}

}  // namespace

namespace detail {
void resetLineCollection() {
  std::lock_guard lock(gMutex);
  gPositions.reset();
}
}  // namespace detail

int OSMENNYDEC() {
  if (forwarding()) return 2;
  TableVisit visit("szlatet", 1);
  table::WorkArea* w = visit.w();
  return w && w->fieldCount() >= 4 ? w->fieldDef(4).dec : 0;
}

Value SZLATGYUJT(const LineTotals& totals, int kind, bool domestic, double rate, std::string& advance,
                 std::string& reverse, bool online) {
  std::vector<Value> result;
  const int qtyDec = OSMENNYDEC();
  table::WorkArea* header = table::workAreas().currentArea();
  if (!header || header->eof()) return Value::array();
  // The lines' prices read the invoice's currency from this header, not by a look-up each.
  const prices::KnownLineHeader known(*header);
  rt::PrivateScope scope;
  scope.declare("dTeljDat", header->fieldGet(2));
  const bool creditNote = beginsWith(textOf(header->fieldGet(7)), "Jóváírás");
  const double sign = creditNote || kind == 2 ? -1 : 1;
  const std::string number = textOf(header->fieldGet(1));
  const double discount = db::SZF_ENG();
  const std::string ref = sales::ELOSZSZAM();
  const bool foreign = rate != 0;
  const int curDec = finance::DEVKEREK();
  const bool rozi = util::callIfExists("PROGNEV").stringOr("") == "ROZI";
  const Positions p = positions();
  double sum4 = 0, sum6 = 0, sum12 = 0, sum14 = 0, largest = 0;
  size_t largestAt = 0;  // 1-based index into result, 0: none
  std::string lastVat;
  Value lastVehicle;
  {
    TableVisit visit("szlatet", 1);
    table::WorkArea* w = visit.w();
    if (w && w->seek(Value(number), false)) {
      for (; !w->eof() && textOf(w->fieldGet(1)) == number; w->skip(1)) {
        const double qty = w->fieldGet(4).numberOr(0);
        if (!w->deleted() && qty != 0) {
          const Value code = w->fieldGet(3);
          const bool advanceArticle = util::logicalIfExists("OSELOLEGKOD", {code}, false);
          if (advanceArticle) advance = qty < 0 ? "2" : "1";
          std::vector<Value> fields{Value(2), Value(3)};
          if (p.aafa) fields.emplace_back(p.aafa);
          if (p.aitj) fields.emplace_back(p.aitj);
          if (p.tariff) fields.emplace_back(p.tariff);
          if (p.exportVat) fields.emplace_back(p.exportVat);
          const Value art = lookup::KODKIF(rt::publics::get("agtor"), code, Value::array(fields), Value(false));
          table::workAreas().select(w->number());
          size_t at = 3;
          const std::string name = textOf(item(art, 1)), unit(rt::rtrim(textOf(item(art, 2))));
          const std::string storedVat = p.aafa ? textOf(item(art, at++)) : std::string();
          const std::string aitj = p.aitj ? std::string(rt::rtrim(textOf(item(art, at++)))) : std::string();
          const std::string tariff = p.tariff ? std::string(rt::rtrim(textOf(item(art, at++)))) : std::string();
          const std::string exportVat = p.exportVat ? textOf(item(art, at++)) : std::string();
          std::string vat;
          if (p.vat) {
            vat = textOf(w->fieldGet(p.vat));
          } else {
            const Value adjusted = util::callIfExists("AFAELL2006", {Value(storedVat)});
            table::workAreas().select(w->number());
            vat = adjusted.isString() ? adjusted.stringOr("") : storedVat;
          }
          if (rt::alltrim(vat) == "FA") reverse = "true";
          if (!domestic && !p.vat) {
            if (rt::val(vat).value > 0) vat = " 0";
            if (p.exportVat) vat = exportVat;
          }
          const std::string t(rt::alltrim(vat));
          if (rt::val(vat).value == 0 && t != "FA" && t != "AK" && t != "AN") vat = "0";
          vat = std::string(rt::alltrim(vat));
          double net = util::callIfExists("OSNETAR").numberOr(0);
          double price = util::callIfExists("OSKEREKAR").numberOr(0);
          table::workAreas().select(w->number());
          if (kind == 1 || advanceArticle || qty < 0 || w->fieldGet(5).numberOr(0) < 0) {
            if (rozi && creditNote) {
              net *= sign;
              price *= sign;
            }
          } else {
            net = sign * std::fabs(net);
            price = sign * std::fabs(price);
          }
          double tax = rt::roundHalfAway(rt::money::percentOf(net, rt::val(vat).value), foreign ? curDec : 0);
          double net12 = 0, price13 = 0, tax14 = 0;
          if (foreign) {
            net12 = net;
            price13 = price;
            tax14 = tax;
            net = rt::roundHalfAway(rt::money::times(net, rate), curDec);
            price = rt::roundHalfAway(rt::money::times(price, rate), curDec);
            tax = rt::roundHalfAway(rt::money::times(tax, rate), curDec);
          }
          Value vehicle;
          if (p.plate && p.engine)
            vehicle = Value::array({w->fieldGet(p.engine), p.completion ? w->fieldGet(p.completion) : Value(),
                                    p.registered ? w->fieldGet(p.registered) : Value()});
          std::string productCode = aitj;
          if (!tariff.empty()) productCode = tariff;
          result.push_back(line({Value(description(name, *w, p)), Value(quantityText(qty, qtyDec)), Value(unit),
                                 Value(net, 2), Value(price, 2), Value(tax, 2), Value(advance), Value(productCode),
                                 Value(vat), vehicle, Value(static_cast<long long>(w->recNo())),
                                 foreign ? Value(net12, 2) : Value(), foreign ? Value(price13, 2) : Value(),
                                 foreign ? Value(tax14, 2) : Value(), code,
                                 p.note && p.noteDate ? w->fieldGet(p.note) : Value(),
                                 p.note && p.noteDate ? w->fieldGet(p.noteDate) : Value()}));
          lastVat = vat;
          lastVehicle = vehicle;
          sum4 += net;
          sum6 += tax;
          if (foreign) {
            sum12 += net12;
            sum14 += tax14;
          }
          if (std::fabs(net) > largest) {
            largest = std::fabs(net);
            largestAt = result.size();
          }
        }
        if (p.text) {
          const std::string text(rt::rtrim(textOf(w->fieldGet(p.text))));
          if (!text.empty()) FOLYTELJIDOSZ(text);
          table::workAreas().select(w->number());
        }
      }
    }
  }
  if (online) deductAdvances(ref, totals, domestic, rate, reverse, foreign, result);
  if (discount > 0) {
    const double n4 = totals.net - sum4, n6 = totals.vat - sum6;
    const double n12 = foreign ? totals.netCur - sum12 : 0, n14 = foreign ? totals.vatCur - sum14 : 0;
    result.push_back(line({Value("Árengedmény"), Value("1"), Value("DB"), Value(n4, 2), Value(n4, 2), Value(n6, 2),
                           Value(""), Value(""), Value(lastVat), lastVehicle, Value(0), foreign ? Value(n12, 2) : Value(),
                           foreign ? Value(n12, 2) : Value(), foreign ? Value(n14, 2) : Value(), Value("ENGEDMENY"),
                           Value(), Value()}));
    sum4 += n4;
    sum6 += n6;
    sum12 += n12;
    sum14 += n14;
  }
  if (online && largestAt > 0) {
    struct Pair {
      double sum, header;
      size_t pos;
      const char* label;
    };
    std::vector<Pair> pairs{{sum4, totals.net, 4, " netto"}, {sum6, totals.vat, 6, " afa  "}};
    if (foreign) {
      pairs.push_back({sum12, totals.netCur, 12, " Dev netto"});
      pairs.push_back({sum14, totals.vatCur, 14, " Dev afa  "});
    }
    for (const Pair& pr : pairs) {
      const double diff = rt::roundHalfAway(pr.sum - pr.header, 6);
      if (std::fabs(diff) <= 0.1) continue;
      Value& slot = result[largestAt - 1].asArray()->items[pr.pos - 1];
      slot = Value(rt::roundHalfAway(slot.numberOr(0) - diff, 6), 2);
      if (rt::varExists("cVoltMod"))
        rt::assignVar("cVoltMod", Value(util::varValue("cVoltMod").stringOr("") + number + pr.label + rt::str(diff, 12, 2) + "\r\n"));
    }
  }
  return Value::array(std::move(result));
}

VAB_REGISTER(tax_exports_line_collection) {
  rt::registerFunction("OSMENNYDEC", [](rt::Args) { return Value(OSMENNYDEC()); }, 0, 0);
}

}  // namespace vab::tax::exports
