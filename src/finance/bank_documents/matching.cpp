// Matching existing bank documents with the invoices a partner's selection chose: the payer's
// documents with an unlinked remainder, the one whose remainder equals a single invoice pointed
// out, and the linking of the invoices into the current document's remainder.
#include "finance/bank_documents/matching.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "db/access/access.h"
#include "finance/bank_documents/statements.h"
#include "finance/bank_posting/bank_tables.h"
#include "finance/bank_posting/value_reads.h"
#include "finance/cash/links.h"
#include "finance/tables/money.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/lock_wait.h"
#include "util/work_table_files.h"
#include "util/workarea_save.h"

namespace vab::finance::bank {

using rt::Value;
using reads::item;
using reads::yes;
using util::callIfExists;
using lookup::common::block;
using lookup::common::say;

namespace {

// The partner codes of two installations' rules (what they stand for is the installation's
// data): the customs payer whose documents pay customs invoices, and the partner whose bank-cost
// receipts count against its payments.
constexpr double kCustomsPayer = 4811;
constexpr double kCostPartner = 2779;

void messageW(const std::string& text) { callIfExists("RMESSAGEBOX", {callIfExists("MESSAGW"), Value(), Value(text)}); }

// xBase "=" of texts: the left one begins with the right one.
bool textEquals(const std::string& left, const std::string& right) { return left.rfind(right, 0) == 0; }

// The bank links of a document on both invoice sides, as stored.
double linkedTotal(const Value& serial) {
  return rt::money::add(SZAMVISZ(serial, "+", "B"), SZAMVISZ(serial, "-", "B"));
}

// The partner of an invoice: the payer (field 6) of a sales invoice, the supplier (field 7) of a
// supplier invoice; NIL when it is not found.
Value invoicePartner(const Value& invoice, bool sales) {
  const Value desc = rt::publics::get(sales ? "szlafej" : "bszlafej");
  if (!TableDesc::isDescriptor(desc) || invoice.isNil()) return {};
  CurrentAreaBack back;
  TableVisit visit(sales ? "szlafej" : "bszlafej", 1);
  table::WorkArea* h = visit.w();
  if (!h || !h->seek(invoiceKey(*h, invoice), false) || h->eof()) return {};
  return h->fieldGet(sales ? 6 : 7);
}

// A 13-wide two-decimal text of an amount.
std::string text13(double v) { return rt::str(rt::roundHalfAway(v, 2), 13, 2); }

// The amount a matching row shows: BBOSSZEG, or its absolute value under the cost-partner rule.
double rowAmount(bool absolute) {
  const double v = bankField(kOsszeg).numberOr(0);
  return absolute ? std::fabs(v) : v;
}

double currencyAmount() { return rt::parseNumber(BBIZDOSSZ()); }

bool lockRecord(table::WorkArea& w, uint32_t rec, bool& already) {
  const std::vector<uint32_t> held = w.lockList();
  already = std::find(held.begin(), held.end(), rec) != held.end();
  if (already) return true;
  return util::waitForLock([&] { return w.dbrlock(rec); }, {3000, 30, false, Value(w.number())});
}

std::string timeName() {
  const int secs = static_cast<int>(rt::clock::secondsSinceMidnight());
  char name[16];
  std::snprintf(name, sizeof name, "%02d%02d%02d", secs / 3600 % 24, secs / 60 % 60, secs % 60);
  return name;
}

}  // namespace

std::string BBIZDOSSZ() {
  return text13(bankField(kDevertek).numberOr(0)) + " " + bankField(kDeviza).stringOr("   ");
}

double documentRemainder(bool absolute) {
  const double amount = rowAmount(absolute);
  // Through the 13-wide two-decimal text, as the list shows it.
  return rt::parseNumber(text13(rt::money::sub(amount, linkedTotal(bankField(kSorszam)))));
}

void BB_PONT2(const Value& serial, const Value& aFizFt, const Value& aSelected, const Value&, const Value&, const Value& cSzlTip,
              const Value& cBankDev, const Value& lVam) {
  table::WorkArea* w = bankArea();
  if (!w || !aFizFt.isArray()) return;
  table::workAreas().select(w->number());
  const uint32_t rec = w->recNo();
  std::vector<Value>& fiz = aFizFt.asArray()->items;
  const auto sumOf = [&] {
    double s = 0;
    for (const Value& v : fiz)
      if (v.isNumeric()) s = rt::money::add(s, v.asNumber());
    return s;
  };
  double requested = sumOf();
  if (rt::money::same(requested, 0)) {
    say("Az összerendelendő érték 0,- !");
    return;
  }
  const bool sales = cSzlTip.stringOr("") == "K";
  const std::string side = sales ? "+" : "-";
  const bool devizas = rt::publics::get("DEVIZAS").logicalOr(false);
  const std::string bankDev = cBankDev.isString() ? cBankDev.asString() : std::string();
  bool converted = false;
  if (devizas) {
    const Value header = rt::publics::get(sales ? "szlafej" : "bszlafej");
    const int pos = sales ? static_cast<int>(rt::publics::get("nSzDevPos").numberOr(0)) : 20;
    if (TableDesc::isDescriptor(header) && pos > 0) {
      const double docRate = bankField(kDevszorz).numberOr(0);
      CurrentAreaBack back;
      TableVisit visit(sales ? "szlafej" : "bszlafej", 1);
      table::WorkArea* h = visit.w();
      for (size_t i = 0; h && i < fiz.size(); ++i) {
        if (!fiz[i].isNumeric()) continue;
        if (!h->seek(invoiceKey(*h, item(aSelected, i + 1)), false) || h->eof() || h->fieldCount() <= pos) continue;
        const std::string code = h->fieldGet(pos).stringOr("");
        // An absent selection currency equals no code, an empty one every code.
        if (cBankDev.isString() && textEquals(code, bankDev)) continue;
        const double rate = rt::isEmpty(cBankDev) || cBankDev.isNil() ? h->fieldGet(pos + 1).numberOr(0) : docRate;
        fiz[i] = Value::number(rt::roundHalfAway(rt::money::times(fiz[i].asNumber(), rate), 0), 2);
        converted = true;
      }
    }
    requested = sumOf();
  }
  const std::vector<Value> copy = fiz;
  const auto putBack = [&] { fiz = copy; };
  if (!cash::linkRoutinesPresent()) return;

  // From the linked total to the links written the document is held: a second station linking
  // the same remainder waits and then sees this one's links.
  bool already = false;
  if (!lockRecord(*w, rec, already)) {
    messageW("A bankbizonylatot más munkahely használja, most nem rendelhető össze !");
    return;
  }
  const auto release = [&] {
    table::workAreas().select(w->number());
    if (!already) w->dbrunlock(rec);
    w->goTo(rec);
  };
  w->goTo(rec);
  const double linked = linkedTotal(serial);
  table::workAreas().select(w->number());
  w->goTo(rec);
  const std::string trimmedDev(rt::alltrim(bankDev));
  const double amount = (trimmedDev.empty() || trimmedDev == "HUF" || converted) ? std::fabs(bankField(kOsszeg).numberOr(0))
                                                                                 : std::fabs(currencyAmount());
  if (rt::money::same(amount, linked)) {
    release();
    messageW("A bizonylat már összerendelt !");
    return;
  }
  if (rt::isEmpty(lVam) || lVam.isNil()) {
    const Value docPartner = bankField(kParner);
    const Value invPartner = invoicePartner(item(aSelected, 1), sales);
    table::workAreas().select(w->number());
    w->goTo(rec);
    if (invPartner.numberOr(-1) != docPartner.numberOr(-2)) {
      release();
      messageW("A partnerek nem egyeznek meg !");
      return;
    }
  }
  double remainder = rt::money::sub(amount, linked);
  double toLink = requested;
  std::vector<Value> invoices, shares;
  if (rt::money::compare(requested, remainder) > 0) {
    toLink = remainder;
    double left = remainder;
    for (size_t i = 0; i < fiz.size(); ++i) {
      if (!fiz[i].isNumeric() || rt::money::same(fiz[i].asNumber(), 0)) continue;
      const double part = std::min(fiz[i].asNumber(), left);
      if (rt::money::compare(part, 0) <= 0) continue;
      invoices.push_back(item(aSelected, i + 1));
      shares.push_back(Value::number(part, 2));
      fiz[i] = Value::number(rt::money::sub(fiz[i].asNumber(), part), 2);
      left = rt::money::sub(left, part);
    }
    if (invoices.empty()) {
      putBack();
      release();
      return;
    }
  } else {
    for (size_t i = 0; i < fiz.size(); ++i) {
      if (!fiz[i].isNumeric()) continue;
      invoices.push_back(item(aSelected, i + 1));
      shares.push_back(Value::number(fiz[i].asNumber(), 2));
      fiz[i] = Value::number(0, 2);
    }
  }
  const double unpaid = rt::money::sub(requested, toLink);
  const std::string cur = trimmedDev.empty() ? std::string(" Ft") : " " + bankDev;
  const auto shown = [](double v) { return std::string(rt::alltrim(rt::str(rt::roundHalfAway(v, 2), 11, 2))); };
  std::string question = shown(toLink) + cur + util::pick3(" összerendelése elvégezhető ?", " verbinden ?", " can be associated ?");
  if (!rt::money::same(unpaid, 0))
    question += "|" + shown(unpaid) + cur + util::pick3(" teljesítetlen", " zu Bezahlen", " unpaid");
  if (yes(callIfExists("RMESSAGEBOX", {Value(), Value(), Value(question), Value(), Value("IN")}))) {
    const Value inv = Value::array(invoices), amt = Value::array(shares);
    if (sales && util::logicalIfExists("LKIGI", {}, false) && rt::functionExists("ITKeszSet")) callIfExists("ITKeszSet", {inv, amt});
    const bool written = callIfExists("KAPOCS", {Value(side), inv, serial, amt, Value(1), Value(""), cBankDev}).logicalOr(true);
    if (written)
      callIfExists("SZKESZALL", {inv, Value(side)});
    else
      putBack();
  } else {
    putBack();
  }
  release();
}

void BB_PONT(const Value& cFiz, const Value& partner, const Value& aFizFt, const Value& aSelected, const Value& cF,
             const Value& cSzlTip, const Value& cBankDev, const Value& lVam) {
  const Value desc = bankbiz();
  if (!TableDesc::isDescriptor(desc)) {
    say("A bankbizonylatok ebben a telepítésben nincsenek meg !");
    return;
  }
  DeletedHidden hidden;
  CurrentAreaBack back;
  Value save, area;
  if (!DBSET(desc, save, Value(3), &area)) return;
  table::WorkArea* w = table::workAreas().currentArea();
  const auto restore = [&] {
    table::workAreas().select(w->number());
    DBREST(save);
  };
  const bool sales = cSzlTip.stringOr("") == "K";
  const Value payer = (rt::isEmpty(lVam) || lVam.isNil()) ? invoicePartner(item(aSelected, 1), sales) : Value::number(kCustomsPayer);
  table::workAreas().select(w->number());
  if (payer.isNil() || !w->seek(Value::number(payer.numberOr(0)), false) || w->eof()) {
    say("Nincs az adott ügyfél számára kiállított bankbizonylat !");
    restore();
    return;
  }
  const std::string dir = cF.stringOr("");
  const std::string dev = cBankDev.isString() ? std::string(rt::alltrim(cBankDev.asString())) : std::string();
  const bool withCurrency = !dev.empty();
  const bool costRule = util::logicalIfExists("LVOGAP", {}, false) && dir == "-" && partner.numberOr(-1) == kCostPartner;
  const auto remainderOfRow = [withCurrency, costRule] {
    if (!withCurrency) return documentRemainder(costRule);
    const double cur = costRule ? std::fabs(currencyAmount()) : currencyAmount();
    return rt::parseNumber(text13(rt::money::sub(cur, linkedTotal(bankField(kSorszam)))));
  };
  // The payer's documents of the direction with a remainder.
  std::vector<Value> recs;
  std::vector<uint32_t> candidates;
  for (; !w->eof() && w->fieldGet(fieldsOf(*w).field(kParner)).numberOr(-1) == payer.numberOr(-2); w->skip(1))
    candidates.push_back(w->recNo());
  for (const uint32_t r : candidates) {
    table::workAreas().select(w->number());
    w->goTo(r);
    if (w->deleted()) continue;
    const std::string kind = bankField(kTipus).stringOr("");
    bool fits = textEquals(kind, dir);
    if (costRule && (textEquals(kind, "+EBK") || textEquals(kind, "+ABK"))) fits = true;
    if (!fits) continue;
    if (rt::money::compare(remainderOfRow(), 0) > 0) recs.push_back(Value::number(r));
  }
  table::workAreas().select(w->number());
  if (recs.empty()) {
    cash::NINCSADATP();
    restore();
    return;
  }
  util::WorkTableFiles files;
  Value work{timeName()};
  const Value workArea = WORKGENA(work, Value::array(recs));
  table::workAreas().select(w->number());
  if (workArea.isNil()) {
    cash::NINCSADATP();
    restore();
    return;
  }
  if (table::WorkArea* wa = table::workAreas().area(static_cast<int>(workArea.numberOr(0)))) {
    files.area = wa->number();
    std::string path = wa->file().path();
    if (path.size() > 4) path.resize(path.size() - 4);
    files.path = path;
  }
  std::string title = "bankbizonylatai";
  if (const Value partners = rt::publics::get("partner"); TableDesc::isDescriptor(partners))
    title = std::string(rt::rtrim(lookup::KODKIF(partners, payer, Value(3), Value(false)).stringOr(""))) + " bankbizonylatai";
  table::workAreas().select(w->number());
  // One chosen invoice: the first document whose remainder is the invoice's amount and which has
  // no link on the invoice side yet is pointed out.
  if (aFizFt.isArray() && aFizFt.asArray()->size() == 1) {
    const double wanted = item(aFizFt, 1).numberOr(0);
    table::WorkArea* wa = table::workAreas().area(static_cast<int>(workArea.numberOr(0)));
    for (size_t i = 0; wa && i < recs.size(); ++i) {
      w->goTo(static_cast<uint32_t>(recs[i].asNumber()));
      if (!rt::money::same(remainderOfRow(), wanted)) continue;
      if (!rt::money::same(SZAMVISZ(bankField(kSorszam), sales ? "+" : "-", "B"), 0)) continue;
      title += " EGYEZŐ VAN !!";
      wa->goTo(static_cast<uint32_t>(i + 1));
      break;
    }
    table::workAreas().select(w->number());
  }
  // Columns.
  const Value remainderColumn =
      Value::array({Value("Fennmaradó;érték"), block([remainderOfRow] { return Value::number(remainderOfRow(), 2); }, "{||BBIZMARAD()}"),
                    Value("N")});
  // The title is the list's own, for this task only.
  DescView view(desc);
  view.setTitle(title);
  Value heading = item(Value::array(view.fieldTitles().items), 15);
  if (!heading.isString()) heading = Value("Összeg");
  std::vector<Value> columns{Value(1), Value(3), Value(5)};
  if (!withCurrency) {
    columns.push_back(costRule ? Value::array({heading, block([] { return Value::number(rowAmount(true), 2); }, "{||Abs(BBOSSZEG)}"),
                                               Value("N")})
                               : Value(15));
    columns.push_back(remainderColumn);
  } else {
    columns.push_back(Value::array({heading, block([costRule] {
                                      if (!costRule) return Value(BBIZDOSSZ());
                                      const std::string t = BBIZDOSSZ();
                                      return Value(text13(std::fabs(rt::parseNumber(t))) + std::string(rt::right(t, 4)));
                                    }, "{||BBIZDOSSZ()}"), Value("C")}));
    columns.push_back(remainderColumn);
    columns.push_back(Value(15));
  }
  const Value colours = Value::array({block([remainderOfRow] { return lookup::common::colourPair(rt::money::compare(remainderOfRow(), 1) < 0); },
                                            "{||IIF(BBIZMARAD()<1,{1,2},{3,4})}")});
  const Value enter = block([=] {
    CurrentAreaBack keep;
    BB_PONT2(bankField(kSorszam), aFizFt, aSelected, cFiz, cF, cSzlTip, cBankDev, lVam);
    return Value();
  }, "{||BB_PONT2(BBSORSZAM,@aFizFt,aSelected,cFiz,cF,cSzlTip,cBankDev,lVam)}");
  const Value previousF4 = lookup::common::keyOf(lookup::common::F4);
  lookup::common::setKey(lookup::common::F4, block([] {
    CurrentAreaBack keep;
    util::callOrSay("BBIZ_KARB", {bankField(kSorszam), Value(4)}, "A bankbizonylat ablaka (BBIZ_KARB)");
    return Value();
  }, "{||BBIZ_KARB(BBSORSZAM,4)}"));
  const Value win = withCurrency ? Value::array({Value(2), Value(5), Value(22), Value(72), Value(), Value(true), Value(3), Value(1)})
                                 : Value::array({Value(2), Value(10), Value(22), Value(67), Value(), Value(true), Value(3), Value(1)});
  table::workAreas().select(w->number());
  util::callOrSay("KODBROWSE",
                  {view.value(), win, Value::array({Value(title), Value(WMG("KV") + ",F4:Megnéz")}), Value::array(columns), Value(), Value(),
                   Value(), colours, Value(false), Value(), Value(), enter, workArea,
                   Value::array(std::vector<Value>(columns.size(), Value(false)))},
                  "A bankbizonylatok listája");
  lookup::common::setKey(lookup::common::F4, previousF4);
  WORKDEL(work, workArea);
  files.area = 0;
  restore();
}

VAB_REGISTER(finance_bank_matching) {
  using rt::Args;
  rt::registerFunction("BBIZDOSSZ", [](Args) { return Value(BBIZDOSSZ()); }, 0, 0);
  rt::registerFunction("BB_PONT", [](Args a) {
    BB_PONT(a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    return Value();
  }, 0, 8);
  rt::registerFunction("BB_PONT2", [](Args a) {
    BB_PONT2(a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    return Value();
  }, 0, 8);
}

}  // namespace vab::finance::bank
