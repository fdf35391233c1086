// The bank-rate lookup: one currency at one bank for one day, in the rate model of bank rates.
#include "master/currencies/bank_lookup.h"

#include <mutex>
#include <optional>

#include "db/access/access.h"
#include "master/currencies/rate_tables.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::currencies {

using rt::Value;

namespace {

// The bank every lookup uses when "MNBARF.TXT" is there: read on the first lookup of the run.
std::mutex gBankMutex;
std::optional<std::string> gDefaultBank;  // "" when the file is not there
bool gBankRead = false;

std::string defaultBank() {
  std::lock_guard lock(gBankMutex);
  if (!gBankRead) {
    gBankRead = true;
    const std::string found = FILEPATH("MNBARF.TXT");
    if (!found.empty()) {
      std::string text;
      if (!rt::readFile(realPath(found), text)) text.clear();
      const std::string first = text.substr(0, text.find_first_of("\r\n"));
      gDefaultBank = rt::padr(rt::alltrim(first), 5);
    } else {
      gDefaultBank.reset();
    }
  }
  return gDefaultBank.value_or("\x01");
}

bool haveDefaultBank(std::string& bank) {
  const std::string b = defaultBank();
  if (b == "\x01") return false;
  bank = b;
  return true;
}

double num(table::WorkArea& w, int col) { return w.fieldGet(col).numberOr(0); }

// An empty (or zero) unit counts as one.
double unitOf(table::WorkArea& w) {
  const double u = num(w, arfcol::kEgys);
  return u == 0 ? 1 : u;
}

Value zeroOf(const std::string& kind) {
  if (kind == "O") return Value::array({Value(0), Value(0), Value(0)});
  return Value(0);
}

struct Call {
  std::string currency, bank, kind, base;
  rt::Date date;
  bool ask = false, pair = false, entryAllowed = true;
  bool cross = false;  // a rate in another base currency than the forint
};

// The asked kind of rate of the current ARF record, per one unit; false when a cross rate cannot
// be formed (the base currency's rate is missing).
bool ARFTOLT(Value& rate, table::WorkArea& w, const Call& c) {
  rate = Value(0);
  const double unit = unitOf(w);
  const std::string kind = c.cross ? "X" : c.kind;
  if (kind == "V" || kind == "E") {
    rate = Value::number(num(w, kind == "V" ? arfcol::kVetel : arfcol::kElad) / unit);
  } else if (kind == "K" || kind == "U") {
    rate = Value::number(num(w, kind == "K" ? arfcol::kKozep : arfcol::kUsd) / unit);
  } else if (kind == "O") {
    rate = Value::array({Value::number(num(w, arfcol::kVetel) / unit), Value::number(num(w, arfcol::kElad) / unit),
                         Value::number(num(w, arfcol::kUsd) / unit)});
  } else if (kind == "X") {
    const double usd = num(w, arfcol::kUsd);
    // The base currency's own rate, of one number (the three-part kind takes the middle rate).
    const std::string baseKind = c.kind == "O" ? "K" : c.kind;
    if (c.base == "USD" && usd != 0) {
      rate = Value::number(usd / unit);
    } else if (usd == 0) {
      const double forints = num(w, c.kind == "V" ? arfcol::kVetel : c.kind == "E" ? arfcol::kElad : arfcol::kKozep);
      const Value baseRate = ARFVISZFL(Value(c.base), Value(c.bank), Value(c.date), Value(baseKind), Value(c.ask),
                                       Value(false), Value(c.entryAllowed));
      if (baseRate.numberOr(0) == 0) return false;
      rate = Value::number(forints / unit / baseRate.asNumeric().value);
    } else {
      const Value baseRate = ARFVISZFL(Value(c.base), Value(c.bank), Value(c.date), Value(baseKind), Value(c.ask),
                                       Value(false), Value(c.entryAllowed), Value("USD"));
      if (baseRate.numberOr(0) == 0) return false;
      rate = Value::number(usd / unit / baseRate.asNumeric().value);
    }
  }
  return true;
}

// The bank-rate entry of that day and bank; the caller looks again afterwards.
void openEntry(const Call& c, bool fillIn) {
  std::vector<Value> args{Value(c.date), Value(c.bank)};
  if (fillIn) args.emplace_back(true);
  util::callOrSay("DEVFELV1", std::move(args), "A bankárfolyamok rögzítése");
}

Value messageWindow() {
  const Value w = util::callIfExists("MESSAGW");
  if (w.isArray()) return w;
  return Value::array({Value(21), Value(10), Value(23), Value(67)});
}

}  // namespace

Value ARFVISZFL(const Value& currencyArg, const Value& bankArg, const Value& dateArg, const Value& kindArg,
                const Value& askArg, const Value& pairArg, const Value& entryArg, const Value& baseArg,
                Value* outDate) {
  Call c;
  c.currency = currencyArg.stringOr("");
  c.bank = bankArg.stringOr("");
  haveDefaultBank(c.bank);
  // The key holds the bank in its five characters.
  c.bank = rt::padr(c.bank, 5);
  c.date = dateArg.isDate() ? dateArg.asDate() : rt::Date();
  c.kind = kindArg.isString() && !kindArg.asString().empty() ? rt::upper(kindArg.asString().substr(0, 1)) : "O";
  c.ask = askArg.logicalOr(false);
  c.pair = pairArg.logicalOr(false);
  c.entryAllowed = entryArg.isLogical() ? entryArg.asLogical() : true;
  c.base = baseArg.isString() ? baseArg.asString() : "HUF";
  if (outDate) *outDate = Value(c.date);
  // The forint asked in another base: that base's rate in forints.
  if (c.currency == "HUF") {
    c.currency = c.base;
    c.base = "HUF";
  }
  c.cross = c.base != "HUF";

  Value save, area;
  const int callerArea = table::workAreas().current();
  const Value arf = rt::publics::get("arf");
  if (!TableDesc::isDescriptor(arf)) return Value(0);
  if (!DBSET(arf, save, Value(kArfBdi), &area)) {
    table::workAreas().select(callerArea);
    return Value(0);
  }
  table::WorkArea* wp = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  if (!wp) {
    DBREST(save);
    return Value(0);
  }
  table::WorkArea& w = *wp;
  DeletedHidden hidden;
  auto finish = [&](const Value& result) {
    table::workAreas().select(w.number());
    DBREST(save);
    return result;
  };
  const std::string dayKey = c.bank + c.currency + dateKeyText(c.date);
  auto exactHit = [&](Value& rate) {
    w.setOrder(kArfBdi);
    return w.seek(Value(dayKey)) && ARFTOLT(rate, w, c);
  };

  Value rate = zeroOf(c.kind);
  if (exactHit(rate)) return finish(rate);

  rt::Date known = c.date;
  // The plain form lets the clerk enter the day's rates first (never where entry is not allowed).
  if (!c.pair && c.entryAllowed) openEntry(c, false);
  if (exactHit(rate)) {
    // A rate the entry has just supplied: of the asked day.
  } else {
    rate = zeroOf(c.kind);
    w.setOrder(kArfBd);
    const std::string pairKey = rt::upper(c.bank + c.currency);
    if (w.seek(Value(pairKey))) {
      // The last known rate: the latest date not after the asked one (of one date, the first
      // added). A rate dated after the asked day is never taken.
      bool any = false;
      known = w.fieldGet(arfcol::kDat).isDate() ? w.fieldGet(arfcol::kDat).asDate() : rt::Date();
      for (; !w.eof() && rt::upper(rt::padr(w.fieldGet(arfcol::kBank).stringOr(""), 5) +
                                   w.fieldGet(arfcol::kDev).stringOr("")) == pairKey;
           w.skip(1)) {
        const Value dv = w.fieldGet(arfcol::kDat);
        const rt::Date d = dv.isDate() ? dv.asDate() : rt::Date();
        if (d > c.date) continue;
        if (!any || d > known) {
          Value r;
          ARFTOLT(r, w, c);
          rate = r;
          known = d;
          any = true;
        }
      }
      if (outDate) *outDate = Value(known);
      if (c.ask) {
        const std::string shown = rate.isArray() ? std::string(rt::ltrim(rt::strDefault(rate.asArray()->at(1).asNumeric())))
                                                 : std::string(rt::strDefault(rate.asNumeric()));
        const std::string text = "Az adott napra, bankra és devizára nincsen adat!|Az utolsó ismert árfolyam dátuma: " +
                                 rt::dtoc(known) + ",| értéke: " + shown + ".";
        // Without the entry there is nothing to supply: only accept or none.
        const bool canSupply = c.entryAllowed;
        const std::string answer =
            rt::upper(util::callIfExists("RMESSAGEBOX", {messageWindow(), Value(), Value(text),
                                                         Value(canSupply ? "Pótolja/Elfogadja/Nem" : "Elfogadja/Nem"),
                                                         Value(canSupply ? "PEN" : "EN")})
                          .stringOr(""));
        if (answer == "E") {
          // the last known rate stands
        } else if (answer == "P") {
          openEntry(c, true);
          Value supplied;
          if (exactHit(supplied)) {
            rate = supplied;
            known = c.date;
          } else {
            rate = zeroOf(c.kind);
          }
        } else {
          rate = zeroOf(c.kind);  // "Nem", or the box left with Esc
        }
      }
    } else if (!c.pair) {
      // The bank has no rate of this currency at all; the entry (where allowed) has been open
      // once already: said, and the answer is none.
      util::callIfExists("RMESSAGEBOX", {messageWindow(), Value(), Value("Az adott bankra és devizára nincsen adat !")});
    }
  }
  if (outDate) *outDate = Value(known);
  if (c.pair) return finish(Value::array({rate, Value(known)}));
  return finish(rate);
}

namespace currencies_detail {
void resetLookupForTests() {
  std::lock_guard lock(gBankMutex);
  gBankRead = false;
  gDefaultBank.reset();
}
}  // namespace currencies_detail

VAB_REGISTER(master_bank_lookup) {
  // ARFTOLT(@rate, currency, bank, date, kind, ask, pair form, entry allowed, base) on the current
  // ARF record; a base other than the forint asks for the cross rate.
  rt::registerFunction(
      "ARFTOLT",
      [](rt::Args a) {
        table::WorkArea* w = table::workAreas().currentArea();
        if (!w || w->eof()) return Value(false);
        Call c;
        c.currency = a[2].stringOr("");
        c.bank = rt::padr(a[3].stringOr(""), 5);
        c.date = a[4].isDate() ? a[4].asDate() : rt::Date();
        c.kind = a[5].isString() && !a[5].asString().empty() ? rt::upper(a[5].asString().substr(0, 1)) : "O";
        c.ask = a[6].logicalOr(false);
        c.pair = a[7].logicalOr(false);
        c.entryAllowed = a[8].isLogical() ? a[8].asLogical() : true;
        c.base = a[9].isString() ? a[9].asString() : "HUF";
        c.cross = c.base != "HUF";
        Value rate;
        const bool ok = ARFTOLT(rate, *w, c);
        if (a.count() >= 1) a.ref(1) = rate;
        return Value(ok);
      },
      1, 9);
  rt::registerFunction(
      "ARFVISZFL",
      [](rt::Args a) {
        Value out;
        const Value r = ARFVISZFL(a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], &out);
        if (a.count() >= 9) a.ref(9) = out;
        return r;
      },
      1, 9);
}

}  // namespace vab::currencies
