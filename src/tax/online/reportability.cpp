#include "tax/online/reportability.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "db/access/access.h"
#include "finance/tables/money.h"
#include "master/partners/country.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/task.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/online/reporting_rules.h"
#include "tax/exports/invoice_number.h"
#include "tax/online/log_tables.h"
#include "tax/online/station_key.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::tax {

using rt::Value;
namespace fs = std::filesystem;
namespace pub = rt::publics;

namespace {

constexpr const char* kQueuedFile = "OSPOTLAS.TXT";

using rt::text;
std::string trimmed(const Value& v) { return std::string(rt::rtrim(text(v))); }

Value headerField(int pos) {
  table::WorkArea* h = table::workAreas().currentArea();
  return h && pos >= 1 && pos <= h->fieldCount() ? h->fieldGet(pos) : Value();
}

using vab::say;

using vab::askYes;

fs::path queuedFile() { return fs::path(rt::taskDataDir()) / kQueuedFile; }

// "OSPOTLAS.TXT" holds the earliest previous log date of an invoice queued again: the date of
// the row being queued goes in when there is no file, or when it is earlier than a readable one.
void noteQueuedDate(const rt::Date& previous) {
  if (previous.empty()) return;
  const fs::path file = queuedFile();
  std::error_code ec;
  if (fs::exists(file, ec)) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const rt::Date kept = rt::ctod(rt::alltrim(all.str()));
    if (kept.empty() || !(previous < kept)) return;
  }
  // Written beside it and renamed: a background task reading it never sees half a date.
  fs::path part = file;
  part += "." + std::to_string(::getpid()) + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << rt::dtoc(previous);
    if (!out.flush()) {
      fs::remove(part, ec);
      return;
    }
  }
  fs::rename(part, file, ec);
  if (ec) fs::remove(part, ec);
}

}  // namespace

ReportCheck OSSZLAKULDENDO() {
  ReportCheck r;
  const Value issued = headerField(3);
  const rt::Date start = ONLSZLADAT();
  if (!issued.isDate() || issued.asDate() < start) return r;
  const rt::Date on = issued.asDate();
  r.payer = payerTaxData(headerField(6));
  r.domestic = partners::domesticCountry(r.payer->country);
  // The thresholds and the payer rule of the day, as the print's gate takes them.
  const sales::online::ReportingRule& rule = sales::online::reportingRuleAt(on);
  const bool candidate = sales::online::payerReported(rule, r.domestic, r.payer->taxNumber) &&
                         (rule.minTotal <= 0 || headerField(12).numberOr(0) >= rule.minTotal);
  if (!candidate) return r;
  const Value number = headerField(1);
  CurrentAreaBack back;
  const int headerArea = table::workAreas().current();
  r.gross = util::callIfExists("SZLAOSSZR", {number, Value(false), Value(), Value(true), Value(true)}).numberOr(0);
  table::workAreas().select(headerArea);
  const double net = util::callIfExists("SZLAOSSZR", {number, Value(true), Value(true), Value(), Value(true)}).numberOr(0);
  table::workAreas().select(headerArea);
  r.vat = rt::roundHalfAway(r.gross - net, 2);
  r.due = rule.minVat <= 0 || std::fabs(r.vat) >= rule.minVat;
  return r;
}

void OSSZLALSTKULD(const std::string& number) {
  table::WorkArea* h = table::workAreas().currentArea();
  if (!h || !rt::upper(h->alias()).starts_with("SZLA")) return;
  OSSZLADBF();
  if (rt::upper(rt::taskDataDir()).find("PROBA") != std::string::npos) {
    say("Próba környezetből nem lehet NAV bejelentést tenni !");
    return;
  }
  std::string own(rt::rtrim(number));
  if (own.empty()) own = trimmed(headerField(1));
  if (reportedInLog(own)) {
    say("Korábban már sikeresen bejelentett számla !");
    return;
  }
  const ReportCheck check = OSSZLAKULDENDO();
  if (!check.due) {
    const std::string tax = check.payer ? std::string(rt::alltrim(check.payer->taxNumber)) : std::string();
    if (!check.payer || (check.domestic && tax.empty())) {
      say("Nem adóalanynak kiállított számla !|Nem lehet bejelenteni !");
      return;
    }
    if (!check.domestic) {
      say("Külföldi partnernek kiállított számla !|Nem lehet bejelenteni !");
      return;
    }
    if (!askYes("A bejelentési határ alatti adótartalmú számla !|Ennek ellenére bejelenti ?")) return;
  }
  CurrentAreaBack back;
  util::callOrSay("ONLSZLAKULD", {Value(own)}, "Az online számlabejelentés");
}

void OSPOTBEJEL(const Value& row, const Value& browse) {
  if (!row.isArray() || row.asArray()->size() < 9) return;
  rt::Array& r = *row.asArray();
  const std::string status = text(r.at(6));
  const Value& duplicates = r.at(9);
  const bool noDuplicates = rt::isEmpty(duplicates) || (duplicates.isArray() && duplicates.asArray()->size() == 0);
  if (!(status.starts_with("Küldendő") || (status.starts_with("Újraküld.") && noDuplicates))) {
    say("Bejelentett számla, újraküldés nem lehetséges !");
    return;
  }
  if (!OSSZLADBF()) return;
  const std::string number = trimmed(r.at(1));
  if (number.empty()) return;
  const Value desc = pub::get("OSSZAMLA");
  CurrentAreaBack back;
  const bool wasOpen = table::workAreas().areaOf(TableDesc(desc).alias()) != 0;
  Value save;
  if (!DBSET(desc, save, Value(1))) return;
  table::WorkArea* w = table::workAreas().currentArea();
  bool written = false;
  if (w) {
    const std::string key = rt::padr(number, static_cast<size_t>(w->fieldDef(1).len));
    bool ready = false;
    if (w->seek(Value(key), false, true)) {
      const uint32_t rec = w->recNo();
      DB_IO(desc, DBIO_RLOCK);
      w->goTo(rec);
      const Value previous = w->fieldGet(3);
      noteQueuedDate(previous.isDate() ? previous.asDate() : rt::Date());
      ready = true;
    } else if (DB_IO(desc, DBIO_APPEND)) {
      w->fieldPut(1, Value(number));
      ready = true;
    }
    if (ready) {
      w->fieldPut(2, Value(1));
      w->fieldPut(3, Value(rt::clock::today()));
      w->fieldPut(4, Value(rt::clock::timeString()));
      if (w->fieldCount() > 8) w->fieldPut(9, Value(OSUSERAZON(w->fieldDef(9).len)));
      DB_IO(desc, DBIO_COMMIT);
      DB_IO(desc, DBIO_UNLOCK);
      written = true;
    }
  }
  DBREST(save);
  if (!wasOpen) DB_IO(desc, DBIO_CLOSE);
  if (!written) return;
  r.at(6) = Value("Pótbeküld");
  if (browse.isObject()) browse.asObject()->callMethod("refreshAll", rt::Args());
}

bool ELOZMBEJEL() {
  if (finance::SPECSZLA() <= 0) return false;
  table::WorkArea* h = table::workAreas().currentArea();
  const int notePos = h ? h->fieldPos("SZMEGJ") : 0;
  const std::string referred = notePos > 0 ? exports::SZSZAMKERES(trimmed(h->fieldGet(notePos))) : std::string();
  const Value performed = headerField(2);
  if (referred.empty() || !performed.isDate() || !(rt::Date::fromYmd(2019, 3, 31) < performed.asDate())) return false;
  bool notDone = true;
  return BEJELVOLT(referred, &notDone) && !notDone;
}

VAB_REGISTER(tax_reportability) {
  using rt::Args;
  rt::registerFunction("OSSZLAKULDENDO", [](Args a) {
    const ReportCheck c = OSSZLAKULDENDO();
    if (a.count() >= 1) a.ref(1) = Value::number(c.gross);
    if (a.count() >= 2) a.ref(2) = Value::number(c.vat);
    if (a.count() >= 3) a.ref(3) = Value(c.domestic);
    if (a.count() >= 4 && c.payer)
      a.ref(4) = Value::array({Value(c.payer->country), Value(c.payer->taxNumber), Value(c.payer->shortName)});
    return Value(c.due);
  }, 0, 4);
  rt::registerFunction("OSSZLALSTKULD", [](Args a) {
    OSSZLALSTKULD(a[1].isString() ? a[1].asString() : std::string());
    return Value();
  }, 0, 1);
  rt::registerFunction("OSPOTBEJEL", [](Args a) { OSPOTBEJEL(a[1], a[2]); return Value(); }, 1, 2);
  rt::registerFunction("ELOZMBEJEL", [](Args) { return Value(ELOZMBEJEL()); }, 0, 0);
}

}  // namespace vab::tax
