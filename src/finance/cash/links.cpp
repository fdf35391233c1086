#include "finance/cash/links.h"

#include <chrono>
#include <cstdio>
#include <cmath>
#include <thread>

#include "db/access/access.h"
#include "finance/cash/desks.h"
#include "platform/rt/money.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/clock.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/lock_wait.h"
#include "util/workarea_save.h"
#include "finance/cash/value_at.h"

namespace vab::finance::cash {

using rt::Value;
using util::callIfExists;

namespace {

using detail::at;

void messageW(const std::string& text) { callIfExists("RMESSAGEBOX", {callIfExists("MESSAGW"), Value(), Value(text)}); }

// An amount as the question shows it: without leading blanks, whole amounts without decimals.
std::string amountText(double v) {
  const double r = rt::roundHalfAway(v, 2);
  return rt::fixedText(r, r == std::trunc(r) ? 0 : 2);
}

std::string pick3(const char* hu, const char* de, const char* en) { return util::pick3(hu, de, en); }

// The partner of an invoice: the payer (field 6) of a sales invoice, the supplier (field 7) of an
// incoming one; NIL when the invoice is not found.
Value invoicePartner(const Value& invoice, bool sales) {
  const Value desc = rt::publics::get(sales ? "szlafej" : "bszlafej");
  if (desc.isNil()) return {};
  Value save, area;
  if (!DBSET(desc, save, Value(1), &area)) return {};
  table::WorkArea* w = table::workAreas().currentArea();
  Value partner;
  if (w->seek(invoice, false) && !w->eof()) partner = w->fieldGet(sales ? 6 : 7);
  DBREST(save);
  return partner;
}

double linkedTotal(const Value& number) {
  return rt::money::add(callIfExists("SZAMVISZ", {number, Value("-"), Value(), Value("P")}).numberOr(0),
                        callIfExists("SZAMVISZ", {number, Value("+"), Value(), Value("P")}).numberOr(0));
}

// The voucher record locked beside the locks the task holds; tried for a while, as a second
// station's linking holds it only for its question.
bool lockRecord(table::WorkArea& w, uint32_t rec, bool& already) {
  already = w.isLocked(rec) && std::find(w.lockList().begin(), w.lockList().end(), rec) != w.lockList().end();
  if (already) return true;
  return util::waitForLock([&] { return w.dbrlock(rec); }, {15000, 50, false, Value(w.number())});
}

}  // namespace

bool linkRoutinesPresent() {
  for (const char* name : {"SZAMVISZ", "KAPOCS", "SZKESZALL"}) {
    if (rt::functionExists(name)) continue;
    util::callOrSay(name, {}, pick3("A számlák összerendelése (" , "Die Verbindung mit Rechnungen (", "Linking invoices (") +
                                  std::string(name) + ")");
    return false;
  }
  return true;
}

void NINCSADATP() { callIfExists("MMG", {Value(0)}); }

std::string BSZASZOV(const Value& number) {
  const Value desc = rt::publics::get("bszlatet");
  if (desc.isNil()) return "";
  Value save, area;
  if (!DBSET(desc, save, Value(1), &area)) return "";
  table::WorkArea* w = table::workAreas().currentArea();
  std::string text;
  if (w->seek(number, false) && !w->eof()) {
    const int pos = w->fieldPos("BMEGNEV");
    if (pos > 0) text = w->fieldGet(pos).stringOr("");
  }
  DBREST(save);
  return text;
}

void PB_PONT2(const Value& number, const Value& aFizFt, const Value& aSelected, const Value&, const Value& cF,
              const Value& cSzlaT, const Value& cDev) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || !aFizFt.isArray()) return;
  const uint32_t rec = w->recNo();
  std::vector<Value>& fiz = aFizFt.asArray()->items;
  const std::vector<Value> copy = fiz;
  const auto putBack = [&] { fiz = copy; };

  std::vector<double> asked;
  for (const Value& v : fiz)
    if (v.isNumeric()) asked.push_back(v.numberOr(0));
  const double requested = rt::money::sum(asked);
  if (rt::money::same(requested, 0)) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az összerendelendő érték 0,- !")});
    return;
  }
  const std::string want = cF.stringOr("");
  if (w->fieldGet(2).stringOr("") != want) {
    messageW(std::string("A pénztárbizonylat nem ") + (want == "K" ? "kiadási" : "bevételi") + " !");
    return;
  }
  if (!linkRoutinesPresent()) return;
  const std::string dir = cSzlaT.stringOr("") == "K" ? "+" : "-";
  const bool sales = dir == "+";
  const std::string cur = cDev.isString() ? std::string(rt::alltrim(cDev.asString())) : std::string();

  // From the linked total to the links written the voucher is held: a second station waits and
  // then sees this one's links.
  bool already = false;
  if (!lockRecord(*w, rec, already)) {
    messageW("A pénztárbizonylatot más munkahely használja, most nem rendelhető össze !");
    return;
  }
  const auto release = [&] {
    table::workAreas().select(w->number());
    if (!already) w->dbrunlock(rec);
    w->goTo(rec);
  };
  w->goTo(rec);  // read again under the lock
  const double linked = linkedTotal(number);
  table::workAreas().select(w->number());
  w->goTo(rec);
  double value = w->fieldGet(6).numberOr(0);
  const Value vDev = w->fieldGet(17), vRate = w->fieldGet(18);
  if (cur.empty() && !PTFT(vDev)) {
    const int decimals = static_cast<int>(callIfExists("PTDKEREK").numberOr(2));
    value = rt::roundHalfAway(rt::money::times(value, vRate.numberOr(0)), decimals);
  }
  if (PTFT(vDev)) {
    value = rt::money::sub(value, callIfExists("PTKEREKITT", {number}).numberOr(0));
    table::workAreas().select(w->number());
    w->goTo(rec);
  }
  if (rt::money::same(value, linked)) {
    release();
    messageW("A pénztárbizonylat már összerendelt !");
    return;
  }
  const Value voucherPartner = w->fieldGet(4);
  const Value invPartner = invoicePartner(at(aSelected, 1), sales);
  table::workAreas().select(w->number());
  w->goTo(rec);
  if (!(invPartner.numberOr(-1) == voucherPartner.numberOr(-2))) {
    release();
    messageW("A partnerek nem egyeznek meg !");
    return;
  }

  double remainder = rt::money::sub(value, linked);
  bool excess = rt::money::compare(requested, remainder) > 0;
  double linkedAmount = requested;
  std::vector<Value> amounts = fiz, invoices = aSelected.isArray() ? aSelected.asArray()->items : std::vector<Value>{};
  if (excess) {
    amounts.clear();
    invoices.clear();
    linkedAmount = remainder;
    bool added = false;
    for (size_t i = 0; i < fiz.size(); ++i) {
      if (!fiz[i].isNumeric() || fiz[i].numberOr(0) == 0) continue;
      const double part = std::min(fiz[i].numberOr(0), remainder);
      if (rt::money::compare(part, 0) > 0) {
        amounts.push_back(Value::number(part, 2));
        invoices.push_back(at(aSelected, static_cast<int>(i) + 1));
        remainder = rt::money::sub(remainder, part);
        fiz[i] = Value::number(rt::money::sub(fiz[i].numberOr(0), part), 2);
        added = true;
      }
    }
    excess = !added;
  } else {
    for (Value& v : fiz) {
      if (!v.isNumeric()) continue;
      const double part = std::min(v.numberOr(0), remainder);
      remainder = rt::money::sub(remainder, part);
      v = Value::number(rt::money::sub(v.numberOr(0), part), 2);
    }
  }
  if (excess) {
    putBack();
    release();
    return;
  }
  const double unpaid = rt::money::sub(requested, linkedAmount);
  const std::string curText = cur.empty() ? " Ft" : " " + cur;
  const std::string unpaidLine =
      rt::money::same(unpaid, 0) ? "" : "|" + amountText(unpaid) + curText + pick3(" teljesítetlen", " zu Bezahlen", " unpaid");
  const std::string question =
      amountText(linkedAmount) + curText + pick3(" összerendelése elvégezhető ?", " verbinden ?", " can be associated ?") + unpaidLine;
  const std::string answer = callIfExists("RMESSAGEBOX", {callIfExists("MESSAGW"), Value(), Value(question), Value(), Value("IN")}).stringOr("N");
  if (!answer.empty() && std::string("IJY").find(answer[0]) != std::string::npos) {
    const Value inv = Value::array(invoices), amt = Value::array(amounts);
    if (sales && util::logicalIfExists("LKIGI", {}, false)) callIfExists("ITKeszSet", {inv, amt});
    const bool written = callIfExists("KAPOCS", {Value(dir), inv, number, amt, Value(1), Value("P")}).logicalOr(true);
    if (written)
      callIfExists("SZKESZALL", {inv, Value(dir)});
    else
      putBack();
  } else {
    putBack();
  }
  release();
}

void PB_PONT(const Value& cFiz, const Value& x, const Value& aFizFt, const Value& aSelected, const Value& cF,
             const Value& cSzlaT, const Value& cDev) {
  Value dev = cDev;
  if (dev.isString() && !dev.asString().empty() && std::string(rt::alltrim(dev.asString())) == "HUF") dev = Value("");
  PB_PONT3(cFiz, x, aFizFt, aSelected, cF, cSzlaT, dev);
}

void PB_PONT3(const Value& cFiz, const Value& x, const Value& aFizFt, const Value& aSelected, const Value& cF,
              const Value& cSzlaT, const Value& cDev) {
  (void)x;
  const Value head = rt::publics::get("ptarfej");
  Value save, area;
  if (!DBSET(head, save, Value(4), &area)) return;
  const bool sales = cSzlaT.stringOr("") == "K";
  const Value partner = invoicePartner(at(aSelected, 1), sales);
  table::workAreas().select(static_cast<int>(area.numberOr(0)));
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w->seek(partner, false) || w->eof()) {
    callIfExists("RMESSAGEBOX", {Value(), Value("Nincs adat !"), Value("Nincs az adott ügyfél számára kiállított pénztárbizonylat !")});
    DBREST(save);
    return;
  }
  const std::string cur = cDev.isString() ? std::string(rt::alltrim(cDev.asString())) : std::string();
  Value desk;
  if (!cur.empty()) {
    CurrentAreaBack back;
    if (!VANDEVPENZ(Value(cur), &desk)) {
      messageW("Nincs " + cur + " pénztár !");
      table::workAreas().select(w->number());
      DBREST(save);
      return;
    }
  }
  // The partner's vouchers of the kind, desk and with a remainder.
  std::vector<Value> recs;
  const std::string kind = cF.stringOr("");
  std::vector<uint32_t> found;
  for (; !w->eof() && w->fieldGet(4).numberOr(-1) == partner.numberOr(-2); w->skip(1))
    if (!w->deleted() && w->fieldGet(2).stringOr("") == kind && (desk.isNil() || w->fieldGet(15).numberOr(0) == desk.numberOr(0)))
      found.push_back(w->recNo());
  for (const uint32_t r : found) {
    table::workAreas().select(w->number());
    w->goTo(r);
    const Value number = w->fieldGet(1);
    const double amount = w->fieldGet(6).numberOr(0);
    const double linked = linkedTotal(number);
    if (rt::money::compare(rt::money::sub(amount, linked), 0) > 0) recs.push_back(Value::number(r));
  }
  table::workAreas().select(w->number());
  if (recs.empty()) {
    NINCSADATP();
    DBREST(save);
    return;
  }
  // Named after the time of day without its colons; WORKGENA moves on to a free name.
  const int secs = static_cast<int>(rt::clock::secondsSinceMidnight());
  char name[16];
  std::snprintf(name, sizeof name, "%02d%02d%02d", secs / 3600 % 24, secs / 60 % 60, secs % 60);
  Value work{std::string(name)};
  const Value workArea = WORKGENA(work, Value::array(recs));
  table::workAreas().select(w->number());
  if (workArea.isNil()) {
    NINCSADATP();
    DBREST(save);
    return;
  }
  std::string title = "pénztárbizonylatai";
  if (const Value partners = rt::publics::get("partner"); !partners.isNil())
    title = std::string(rt::rtrim(lookup::KODKIF(partners, partner, Value(3)).stringOr(""))) + " pénztárbizonylatai";
  const Value remainderColumn = Value::array(
      {Value("Fennmaradó érték"), rt::CodeBlock::fromFunction([](rt::Args) {
         table::WorkArea* h = table::workAreas().currentArea();
         const Value n = h->fieldGet(1);
         const double amount = h->fieldGet(6).numberOr(0);
         return Value::number(rt::money::sub(amount, linkedTotal(n)), 2);
       }), Value("N"), Value("9999999999.99")});
  const Value columns = Value::array({Value(1), Value(2), Value(3), Value(6), remainderColumn});
  const Value colours = Value::array({rt::CodeBlock::fromFunction([](rt::Args) {
    table::WorkArea* h = table::workAreas().currentArea();
    const double rest = rt::money::sub(h->fieldGet(6).numberOr(0), linkedTotal(h->fieldGet(1)));
    return rt::money::compare(rest, 1) < 0 ? Value::array({Value(1), Value(2)}) : Value::array({Value(3), Value(4)});
  })});
  const Value enter = rt::CodeBlock::fromFunction([=](rt::Args) {
    PB_PONT2(table::workAreas().currentArea()->fieldGet(1), aFizFt, aSelected, cFiz, cF, cSzlaT, Value(cur));
    return Value();
  });
  const Value win = Value::array({Value(2), Value(10), Value(22), Value(67), Value(), Value(true), Value(3), Value(1)});
  callIfExists("KODBROWSE", {head, win, Value::array({Value(title), callIfExists("WMG", {Value("KV")})}), columns, Value(), Value(),
                             Value(), colours, Value(false), Value(), Value(), enter, workArea,
                             Value::array(std::vector<Value>(5, Value(false)))});
  WORKDEL(work, workArea);
  table::workAreas().select(w->number());
  DBREST(save);
}

VAB_REGISTER(finance_cash_links) {
  rt::registerFunction("PB_PONT3", [](rt::Args a) {
    PB_PONT3(a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    return Value();
  }, 0, 7);
  rt::registerFunction("PB_PONT2", [](rt::Args a) {
    PB_PONT2(a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    return Value();
  }, 0, 7);
  rt::registerFunction("PB_PONT", [](rt::Args a) {
    PB_PONT(a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    return Value();
  }, 0, 7);
  rt::registerFunction("NINCSADATP", [](rt::Args) {
    NINCSADATP();
    return Value();
  }, 0, 0);
  rt::registerFunction("BSZASZOV", [](rt::Args a) { return Value(BSZASZOV(a[1])); }, 0, 1);
}

}  // namespace vab::finance::cash
