#include "tax/online/report_check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "app/menu/menurights.h"
#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/online/reporting_rules.h"
#include "tax/exports/invoice_number.h"
#include "tax/online/log_browses.h"
#include "tax/online/log_tables.h"
#include "ui/dialog_words.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::tax {

using rt::Value;
using util::callIfExists;

namespace {

constexpr int F2 = -1, F3 = -2, F4 = -3, F6 = -5, F7 = -6, F9 = -8;
constexpr const char* kMarker = "OSKezdRn.txt";

// Positions of a processing row.
enum Pos : size_t { kNumber = 1, kName, kDate, kGross, kVat, kStatus, kLogDate, kLogTime, kQueued };

Value& at(const Value& row, size_t i) { return row.asArray()->at(i); }
std::string text(const Value& v) { return std::string(rt::rtrim(v.stringOr(""))); }
bool statusIs(const Value& row, std::string_view s) { return at(row, kStatus).stringOr("").starts_with(s); }

using vab::say;

Value block(std::function<Value(rt::Args)> fn, std::string src) {
  return Value(rt::CodeBlock::fromFunction(std::move(fn), std::move(src)));
}

void redraw(const Value& browse) {
  if (!browse.isObject()) return;
  std::vector<Value> none;
  browse.asObject()->callMethod("REFRESHALL", rt::Args(std::span<Value>(none)));
}

// Reported: logged, and one of its rows is a successful report.
bool reported(const std::string& number) {
  bool notDone = true;
  return !rt::rtrim(number).empty() && BEJELVOLT(number, &notDone) && !notDone;
}

// The log's number as a value: a month letter at the fifth place does not count.
double numberValue(const Value& f) {
  if (!f.isString()) return f.numberOr(0);
  const std::string s = f.asString();
  if (rt::utf8Length(s) > 5) {
    const std::string fifth(rt::substr(s, 5, 1));
    if (fifth.size() == 1 && std::isalpha(static_cast<unsigned char>(fifth[0])))
      return rt::parseNumber(std::string(rt::substr(s, 1, 4)) + std::string(rt::substr(s, 6)));
  }
  return rt::parseNumber(s);
}

struct Marker {
  double first = 0, next = 0;
  bool found = false;
};

std::string markerPath() { return rt::resolveTaskPath(GETAKTPATH() + kMarker); }

Marker readMarker() {
  Marker m;
  std::string body;
  if (!rt::readFile(markerPath(), body)) return m;
  m.found = true;
  const size_t nl = body.find('\n');
  m.first = std::trunc(rt::parseNumber(body.substr(0, nl)));
  if (nl != std::string::npos) m.next = std::trunc(rt::parseNumber(body.substr(nl + 1)));
  return m;
}

void writeMarker(double first, double next) {
  const std::string body = rt::fixedText(first, 0) + "\r\n" + rt::fixedText(next, 0);
  std::string why;
  if (!rt::writeFileAtomic(markerPath(), body, &why)) say(std::string(kMarker) + " írása nem sikerült !|" + why);
}

// The yes letter of any of the program's languages.
bool yes(const Value& answer) {
  const std::string a = rt::upper(answer.stringOr(""));
  return !a.empty() && std::string("IJYD").find(a[0]) != std::string::npos;
}

// Working days since `date` as the background task counts them; 0 when it cannot tell.
double workingDaysSince(const Value& date) { return callIfExists("OSMUNKANAP", {date}).numberOr(0); }

// The background task leaves an invoice whose queued row is older than two working days: it
// stays to be sent (F3 queues it anew) and is listed at every exit until then.
bool tooOldForTheTask(const Value& date) { return date.isDate() && !date.asDate().empty() && workingDaysSince(date) > 2; }

struct Screen {
  std::vector<Value> rows;
  std::vector<uint32_t> records;
  std::vector<bool> failed;  // a step of its report was taken and did not end in an accepted report
};

// The invoice pass: the candidates from the header record `w` stands on to the end.
// The thresholds are the reporting rule's in force on the invoice date, as for the print.
double limitOn(const char* which, const Value& date) { return rt::callFunction(which, {date}).numberOr(0); }

void invoicePass(table::WorkArea& w, Screen& s, double& first, double& next, bool progress, const rt::Date& startDay) {
  const Value partner = rt::publics::get("partner");
  const Value selector = Value::array({callIfExists("ORSZPOS"), callIfExists("ADOSZPOS"), Value(3)});
  const int printed = w.fieldPos("SZLAPLD"), note = w.fieldPos("SZMEGJ");
  const double count = w.lastRec();
  if (progress) callIfExists("MOZIZ", {Value("E"), Value("Számlák feldolgozása"), Value(), Value(), Value::number(count)});
  double step = 0;
  while (!w.eof()) {
    const Value date = w.fieldGet(3);
    const std::string number = w.fieldGet(1).stringOr("");
    const bool inTime = date.isDate() && !date.asDate().empty() && date.asDate().julian() >= startDay.julian() && printed > 0 &&
                        w.fieldGet(printed).numberOr(0) > 0;
    // Registered by its print and not accepted yet: due whatever its buyer (a private person, a
    // foreign firm), so that no check passes over it.
    bool notDone = false;
    const bool registered = inTime && !rt::rtrim(number).empty() && BEJELVOLT(number, &notDone) && notDone;
    const bool due = inTime && (registered || w.fieldGet(12).numberOr(0) >= limitOn("OSBRUTTO_LIMIT", date) ||
                                util::logicalIfExists("ELOZMBEJEL", {}, false) || reported(number));
    if (due) {
      const Value payer = lookup::KODKIF(partner, w.fieldGet(6), selector, Value(false));
      if (first == 0) first = w.recNo();
      const std::string country = payer.isArray() ? payer.asArray()->at(1).stringOr("") : std::string();
      const std::string tax(rt::alltrim(payer.isArray() ? DATATOSTR(payer.asArray()->at(2)) : std::string()));
      const bool domestic = country.starts_with("HU") || country.starts_with("H ") || country == "H";
      // The payers the rule in force on the invoice date reports (from 2021.01.04 every one), and
      // every invoice the log registered.
      if (registered || sales::online::payerReported(sales::online::reportingRuleAt(date.asDate()), domestic, tax)) {
        const double gross = callIfExists("SZLAOSSZR", {Value(number), Value(false), Value(), Value(true), Value(true)}).numberOr(0);
        const double vat = gross - callIfExists("SZLAOSSZR", {Value(number), Value(true), Value(true), Value(), Value(true)}).numberOr(0);
        bool add = registered || std::abs(vat) >= limitOn("OSAFA_LIMIT", date);
        if (!add && callIfExists("SPECSZLA").numberOr(0) == 1 && note > 0)
          add = reported(exports::SZSZAMKERES(w.fieldGet(note).stringOr("")));
        if (add) {
          s.rows.push_back(Value::array({Value(number), payer.isArray() ? payer.asArray()->at(3) : Value(""), date, Value(gross, 0),
                                         Value(vat, 0), Value("Küldendő "), Value(std::string(10, ' ')), Value(std::string(8, ' ')),
                                         Value::array()}));
          s.records.push_back(w.recNo());
          s.failed.push_back(false);
        }
      }
    }
    w.skip(1);
    const double here = w.eof() ? count + 1 : w.recNo();
    next = std::min(here, count - 2);
    if (progress) callIfExists("MOZIZ", {Value::number(++step)});
  }
}

// The log pass: each listed invoice's state from its log rows; the earliest log date.
void logPass(table::WorkArea& log, Screen& s, rt::Date& earliest) {
  std::map<std::string, size_t> byNumber;
  for (size_t i = 0; i < s.rows.size(); ++i) byNumber.emplace(text(at(s.rows[i], kNumber)), i);
  callIfExists("MOZIZ", {Value("E"), Value("Adatbeküldések feldolgozása"), Value(), Value(), Value::number(static_cast<double>(log.lastRec()))});
  double step = 0;
  for (log.goTop(); !log.eof(); log.skip(1)) {
    callIfExists("MOZIZ", {Value::number(++step)});
    if (numberValue(log.fieldGet(1)) <= 100000) continue;
    const Value date = log.fieldGet(3);
    if (date.isDate() && !date.asDate().empty() && date.asDate().julian() < earliest.julian()) earliest = date.asDate();
    const auto it = byNumber.find(text(log.fieldGet(1).isString() ? log.fieldGet(1) : Value(DATATOSTR(log.fieldGet(1)))));
    if (it == byNumber.end()) continue;
    const Value& row = s.rows[it->second];
    const std::string result = text(log.fieldGet(5));
    // A step of the report (a token, a post, a query) that was no accepted report.
    const double kind = log.fieldGet(6).numberOr(0);
    if (kind >= 1 && kind <= 6 && !result.starts_with("DONE")) s.failed[it->second] = true;
    if (result.empty() || result.starts_with("Lezárt")) {
      if (tooOldForTheTask(date) && statusIs(row, "Külden")) continue;
      std::string status = "Újraküld.";
      if (statusIs(row, "Beküldött") || !at(row, kQueued).asArray()->items.empty()) {
        at(row, kQueued).asArray()->items.push_back(Value::number(static_cast<double>(log.recNo())));
        status = "2x bejel.";
      }
      at(row, kStatus) = Value(status);
    } else if (result.starts_with("DONE")) {
      at(row, kStatus) = Value("Beküldött");
    } else {
      continue;
    }
    at(row, kLogDate) = Value(DATATOSTR(date));
    at(row, kLogTime) = log.fieldGet(4);
  }
}

void showList(Screen& s) {
  const Value szlafej = rt::publics::get("szlafej");
  const rt::Array* heads = db::headingsOf(szlafej);
  auto heading = [&](size_t i) { return heads && i <= heads->size() ? heads->at(i) : Value(""); };
  const bool sales = [] {
    const std::string code = callIfExists("PROGNEV").stringOr("");
    return code.starts_with("ROZI") || code.starts_with("VAB");
  }();
  const Value keys = callIfExists("SAVSETK");
  const Value rows = Value::array(s.rows);
  auto setKey = [](int k, Value b) { callIfExists("SETKEY_R", {Value(k), std::move(b)}); };
  setKey(F3, block([](rt::Args a) { return util::callOrSay("OSPOTBEJEL", {a[1], a[2]}, "Az utólagos bejelentés"); },
                   "{|aSor,oBrowse| OsPotBejel(aSor,oBrowse)}"));
  setKey(F4, block([](rt::Args a) { OSBEJELLST1(a[1]); return Value(); }, "{|aSor,oBrowse| OsBejelLst1(aSor,oBrowse)}"));
  setKey(F9, block([rows](rt::Args a) { OSDUPLTORL(rows, a[2]); return Value(); }, "{|aSor,oBrowse| OsDuplTorl(aSorok,oBrowse)}"));
  setKey(F2, block([rows](rt::Args) { return util::callOrSay("SZLAXMLUTOELL", {rows}, "A számlák utólagos xml ellenőrzése"); },
                   "{|| SzlaXmlUtoEll(aSorok)}"));
  setKey(F7, block([](rt::Args a) { annulFromList(a[1]); return Value(); }, "{|aSor| OnlSzlaKuld(aSor[1],,.T.)}"));
  std::string help = callIfExists("WMG", {Value("KP")}).stringOr("") + ",F3:Utólagos bejelentés,F4:Számla forgalom naplója";
  if (sales) {
    setKey(F6, block([](rt::Args a) {
      return util::callOrSay("SZAMLAKARB", {a[1].isArray() ? a[1].asArray()->at(1) : Value(), Value(4)}, "A számla megtekintése");
    }, "{|aSor| SzamlaKarb(aSor[1],4)}"));
    help += ",F6:Számla megtekintése";
  }
  help += ",F9:Újraküldött számlák lerendezése";

  rt::PrivateScope scope;
  scope.declare("aAVPicture", Value::array({Value(), Value(), Value(), Value("99,999,999,999"), Value("99,999,999,999"), Value(),
                                            Value(), Value(), Value()}));
  scope.declare("aSorok", rows);
  const Value colour = Value(rt::CodeBlock::fromFunction([](rt::Args) {
    return OSSZLACOLOR(callIfExists("TCOLOR", {Value(6)}).stringOr(""));
  }, "OSSZLACOLOR(TCOLOR(6))"));
  const Value colours = Value::array({Value(), Value(), Value(), Value(), Value(), colour, Value(), Value(), Value()});
  const Value headings = Value::array({heading(1), Value("Partner neve"), heading(3), Value("Számla;bruttó"), Value("Áfa;értéke"),
                                       Value("Státusz"), Value("Beküldés;dátuma"), Value("Időpont"), Value("")});
  const Value win = Value::array({Value(1), Value(0), Value(23), Value(79), callIfExists("ABROWSESZIN"), Value(true), Value(3), Value(1)});
  callIfExists("BVALASZT", {win, Value::array({Value("Online számla bejelentés kimutatás"), Value(help)}), rows, headings, Value(true),
                            colours, Value(), Value(), Value(true)});
  callIfExists("RESTSETK", {keys});
}

}  // namespace

Value OSSZLACOLOR(const std::string& status) {
  if (status.starts_with("Beküldött")) return Value::array({Value(1), Value(12)});
  if (status.starts_with("2x")) return Value::array({Value(1), Value(3)});
  return Value::array({Value(1), Value(7)});
}

void OSDUPLTORL(const Value& rows, const Value& browse) {
  VAB_PROC("OSDUPLTORL");
  const Value desc = rt::publics::get("OSSZAMLA");
  table::WorkArea* log = table::workAreas().currentArea();
  if (!rows.isArray() || !log || rt::upper(log->alias()) != "OSSZAMLA") return;
  for (const Value& row : rows.asArray()->items) {
    if (!row.isArray() || !statusIs(row, "2x") || at(row, kQueued).asArray()->items.empty()) continue;
    // A row another station holds is not written over: the invoice stays "2x bejel." for a
    // later F9.
    bool settled = true;
    for (const Value& rec : at(row, kQueued).asArray()->items) {
      log->goTo(static_cast<uint32_t>(rec.numberOr(0)));
      if (log->eof()) continue;
      if (!DB_IO(desc, DBIO_RLOCK)) {
        settled = false;
        continue;
      }
      log->fieldPut(5, Value("DONE."));
      DB_IO(desc, DBIO_COMMIT);
      DB_IO(desc, DBIO_UNLOCK);
    }
    if (settled) at(row, kStatus) = Value("Beküldött");
  }
  DB_IO(desc, DBIO_COMMIT);
  redraw(browse);
}

void annulFromList(const Value& row) {
  if (!row.isArray() || row.asArray()->size() < 1) return;
  const std::string number = text(at(row, kNumber));
  if (number.empty() || !fullRightsOrSay()) return;
  const Value answer = callIfExists("RMESSAGEBOX", {Value(), Value(),
                                                    Value("A(z) " + number + " számla technikai érvénytelenítését kéri a NAV-tól ?"),
                                                    Value(), Value("NI")});
  if (!yes(answer)) return;
  // The owner chooses the code and gives the reason; Esc asks nothing of the service.
  const Value chosen = util::callOrSay("ONLSZLAERVENYT", {Value(number)}, "A technikai érvénytelenítés adatai");
  if (!chosen.isArray() || chosen.asArray()->size() < 2) return;
  util::callOrSay("ONLSZLAKULD", {at(row, kNumber), Value(), Value(true), chosen.asArray()->at(2), chosen.asArray()->at(1)},
                  "A számla technikai érvénytelenítése");
}

void OSFELADELL(const Value& atExitArg) {
  VAB_PROC("OSFELADELL");
  const bool atExit = atExitArg.logicalOr(false);
  // At exit a station without the report says nothing; from the menu the clerk learns why.
  if (FILEPATH("OSSZAMLA.DBF").empty()) {
    if (!atExit) notInstalled();
    return;
  }
  if (callIfExists("PROGNEV").stringOr("").starts_with("ROZI") && util::logicalIfExists("SzallitoVan", {}, false)) return;
  // The duty's first day and its thresholds are the reporting rules' own.
  for (const char* f : {"ONLSZLADAT", "OSBRUTTO_LIMIT", "OSAFA_LIMIT"})
    if (!rt::functionExists(f)) {
      if (!atExit) util::callOrSay(f, {}, "Az online számlabejelentés szabályai");
      return;
    }
  const Value startDay = rt::callFunction("ONLSZLADAT");
  if (!startDay.isDate()) return;
  OSSZLADBF();
  const Value logDesc = rt::publics::get("OSSZAMLA");
  table::WorkArea* cur = table::workAreas().currentArea();
  if (!cur || rt::upper(cur->alias()) != "OSSZAMLA")
    if (!DBSELECT(logDesc, Value(false), Value(1))) return;

  Screen s;
  double first = 0, next = 0;
  {
    Value save;
    if (!DBSET(rt::publics::get("szlafej"), save, Value(0))) return;
    table::WorkArea& w = *table::workAreas().currentArea();
    w.goTop();
    const double count = w.lastRec();
    const Marker m = readMarker();
    double start = 0;
    if (m.found) {
      if (m.first > 0 && m.first <= count) first = m.first;
      if (m.next > 0 && m.next < count) next = m.next;
      start = atExit ? next : first;
      if (start == 0 || start > count) start = 1;
      w.goTo(static_cast<uint32_t>(start));
    }
    const bool progress = !m.found || count - start > 20;
    invoicePass(w, s, first, next, progress, startDay.asDate());
    DBREST(save);
    if (progress) callIfExists("MOZIZ", {Value("U")});
  }
  writeMarker(first, next);
  if (!atExit && s.rows.empty()) {
    say("Nem volt a NAV rendszerébe beküldendő számla !");
    return;
  }

  table::WorkArea* log = table::workAreas().currentArea();
  if (!log) return;
  rt::Date earliest = rt::Date::fromYmd(2099, 12, 31);
  logPass(*log, s, earliest);
  bool unsent = false;
  std::optional<uint32_t> smallest;
  // Not accepted: never sent, or sent (queued, failed) without an accepted report yet. The next
  // exit-time check starts at the earliest of them, so it names them until they are accepted.
  Screen pending;
  for (size_t i = 0; i < s.rows.size(); ++i) {
    if (statusIs(s.rows[i], "Külden")) unsent = true;
    if (statusIs(s.rows[i], "Beküldött") || statusIs(s.rows[i], "2x")) continue;
    smallest = std::min(smallest.value_or(s.records[i]), s.records[i]);
    pending.rows.push_back(s.rows[i]);
    pending.records.push_back(s.records[i]);
    pending.failed.push_back(s.failed[i]);
  }
  callIfExists("MOZIZ", {Value("U")});
  if (smallest) next = *smallest;
  if (smallest) writeMarker(first, next);
  if (!atExit && rt::clock::today().julian() - earliest.julian() < 31)
    say("Kérjük ellenőrizze a számlák meglétét a NAV online rendszerében is !|(Az ellenőrzést a működés első hónapjában célszerű elvégezni !)");
  if (atExit) {
    // At exit the clerk learns of every invoice not accepted yet, the failed ones first.
    if (pending.rows.empty()) return;
    Screen shown;
    for (bool failedFirst : {true, false})
      for (size_t i = 0; i < pending.rows.size(); ++i)
        if (pending.failed[i] == failedFirst) {
          shown.rows.push_back(pending.rows[i]);
          shown.records.push_back(pending.records[i]);
          shown.failed.push_back(pending.failed[i]);
        }
    showList(shown);
    util::callOrSay("ONLSZLATASK", {Value(true)}, "A bejelentendő számlák beküldése");
    return;
  }
  showList(s);
  if (unsent) util::callOrSay("ONLSZLATASK", {Value(true)}, "A bejelentendő számlák beküldése");
}

VAB_REGISTER(tax_report_check) {
  using rt::Args;
  rt::registerEntryPoint("OSFELADELL", [](Args a) { OSFELADELL(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("OSDUPLTORL", [](Args a) { OSDUPLTORL(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerFunction("OSSZLACOLOR", [](Args a) { return OSSZLACOLOR(a[1].stringOr("")); }, 1, 1, true);
}

}  // namespace vab::tax
