#include "tax/online/print_hooks.h"

#include <cmath>
#include <filesystem>
#include <mutex>
#include <optional>

#include "db/access/access.h"
#include "finance/tables/money.h"
#include "master/partners/country.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/task.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/invoice_print/print_language.h"
#include "sales/online/reporting_rules.h"
#include "tax/exports/invoice_number.h"
#include "tax/online/invoice_document.h"
#include "tax/online/issued_document.h"
#include "tax/online/log_tables.h"
#include "tax/online/station_key.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::tax {

using rt::Value;
namespace pub = rt::publics;

namespace {

std::mutex gMutex;
std::optional<bool> gTestStart;  // "OSZTESZT.TXT" found at the first call
std::optional<bool> gActive;     // the print hook works in this run

using rt::text;
std::string trimmed(const Value& v) { return std::string(rt::rtrim(text(v))); }

table::WorkArea* header() { return table::workAreas().currentArea(); }
Value headerField(int pos) {
  table::WorkArea* h = header();
  return h && pos >= 1 && pos <= h->fieldCount() ? h->fieldGet(pos) : Value();
}

// One visit to the log in order 1 on the rows of invoice `number`: DBSET before, DBREST after,
// and the log closed again when this task did not have it open. `fn` gets the log's work area
// on the first row of the invoice (found) or where the seek left it (not found).
template <class Fn>
void visitLog(const std::string& number, Fn fn) {
  const Value desc = pub::get("OSSZAMLA");
  if (!TableDesc::isDescriptor(desc)) return;
  CurrentAreaBack back;
  const bool wasOpen = table::workAreas().areaOf(TableDesc(desc).alias()) != 0;
  Value save;
  if (!DBSET(desc, save, Value(1))) return;
  table::WorkArea* w = table::workAreas().currentArea();
  if (w) {
    const std::string key = rt::padr(number, static_cast<size_t>(w->fieldDef(1).len));
    const bool found = !rt::alltrim(number).empty() && w->seek(Value(key), false);
    fn(*w, found, key);
  }
  DBREST(save);
  if (!wasOpen) DB_IO(desc, DBIO_CLOSE);
}

bool logKnows(const std::string& number) {
  return !rt::alltrim(number).empty() && BEJELVOLT(number);
}

// The closed row appended for the current invoice.
bool appendClosed(const std::string& number) {
  return writeLogRow({{1, Value(number)}, {2, Value(1)}, {3, Value(rt::clock::today())}, {4, Value(rt::clock::timeString())},
                      {5, Value("Lezárt")}});
}

// The invoice data document of the invoice just closed, kept as it is issued: the report sends
// it so, whatever the master data say later. One the schema refuses is not kept (the send says
// why); one that cannot be written is built when the invoice is sent, and the clerk is told so.
void keepAsIssued(const std::string& number) {
  CurrentAreaBack back;
  const std::optional<online::IssuedDocument> doc = online::issuedInvoiceData(number);
  if (!doc || online::keepIssuedDocument(number, *doc)) return;
  util::callIfExists("RMESSAGEBOX",
                     {Value(), Value(),
                      Value(number + " számla kiállított adatai nem menthetők el (" + online::issuedDocumentPath(number) +
                            ") !|A bejelentés a beküldéskori adatokból készül.")});
}

}  // namespace

rt::Date ONLSZLADAT() {
  std::lock_guard lock(gMutex);
  if (!gTestStart) {
    std::error_code ec;
    gTestStart = std::filesystem::exists(std::filesystem::path(rt::taskDataDir()) / "OSZTESZT.TXT", ec);
  }
  return *gTestStart ? rt::Date::fromYmd(2018, 4, 1) : rt::Date::fromYmd(2018, 7, 1);
}

double OSBRUTTO_LIMIT(const rt::Date& on) {
  return sales::online::reportingRuleAt(on.empty() ? rt::clock::today() : on).minTotal;
}

double OSAFA_LIMIT(const rt::Date& on) {
  return sales::online::reportingRuleAt(on.empty() ? rt::clock::today() : on).minVat;
}

PayerTaxData payerTaxData(const Value& code) {
  PayerTaxData p;
  const Value partner = util::varValue("partner");
  if (!TableDesc::isDescriptor(partner) || rt::isEmpty(code)) return p;
  CurrentAreaBack back;
  const int taxPos = sales::ADOSZPOS();
  // Field 3 stands in for a missing tax-number field: its answer is then thrown away.
  const Value got = lookup::KODKIF(partner, code,
                                   Value::array({Value(partners::ORSZPOS()), Value(taxPos > 0 ? taxPos : 3), Value(3)}),
                                   Value(false));
  if (!got.isArray() || got.asArray()->size() < 3) return p;
  const auto& items = got.asArray()->items;
  p.country = text(items[0]);
  if (taxPos > 0) p.taxNumber = text(items[1]);
  p.shortName = text(items[2]);
  return p;
}

bool domesticBusiness(const PayerTaxData& payer) {
  return partners::domesticCountry(payer.country) && !sales::online::privatePayer(payer.taxNumber);
}

double vatContent(const Value& number) {
  CurrentAreaBack back;
  const int headerArea = table::workAreas().current();
  const double gross = util::callIfExists("SZLAOSSZR", {number, Value(false), Value(), Value(true), Value(true)}).numberOr(0);
  table::workAreas().select(headerArea);
  const double net = util::callIfExists("SZLAOSSZR", {number, Value(true), Value(true), Value(), Value(true)}).numberOr(0);
  return rt::roundHalfAway(gross - net, 2);
}

std::string referredInvoice() {
  if (finance::SPECSZLA() <= 0) return {};
  table::WorkArea* h = header();
  const int pos = h ? h->fieldPos("SZMEGJ") : 0;
  return pos > 0 ? exports::SZSZAMKERES(trimmed(h->fieldGet(pos))) : std::string();
}

bool reportedInLog(const std::string& number) {
  if (!OSSZLADBF()) return false;
  bool done = false;
  visitLog(number, [&](table::WorkArea& w, bool found, const std::string& key) {
    for (; found && !w.eof() && text(w.fieldGet(1)) == key && !done; w.skip(1))
      done = trimmed(w.fieldGet(5)).starts_with("DONE");
  });
  return done;
}

bool ONLSZLAKELL(bool over) {
  if (!OSSZLADBF()) return false;
  const std::string number = trimmed(headerField(1));
  const std::string referred = referredInvoice();
  const bool referredKnown = !referred.empty() && logKnows(referred);
  if (!over) return referredKnown;
  return !reportedInLog(number);
}

void ONLSZLABEJEGYZ() {
  if (!OSSZLADBF()) return;
  const std::string number = trimmed(headerField(1));
  if (number.empty()) return;
  bool known = false;
  visitLog(number, [&](table::WorkArea&, bool found, const std::string&) { known = found; });
  if (!known)
    writeLogRow({{1, Value(number)}, {3, Value(rt::clock::today())}, {4, Value(rt::clock::timeString())}}, 0, false);
}

void ONLSZLANYOMOK() {
  bool active = false;
  {
    std::unique_lock lock(gMutex);
    if (!gActive) {
      lock.unlock();
      // The log's descriptors are built at the same moment; the answer is the same whichever
      // thread computes it first.
      const bool on = OSSZLADBF() && !(rt::clock::today() < ONLSZLADAT());
      lock.lock();
      if (!gActive) gActive = on;
    }
    active = *gActive;
  }
  if (!active) return;
  const std::string number = trimmed(headerField(1));
  if (number.empty()) return;

  bool found = false, closedNow = false;
  visitLog(number, [&](table::WorkArea& w, bool hit, const std::string&) {
    found = hit;
    if (!hit || !rt::isEmpty(w.fieldGet(2))) return;
    // The registration row becomes the closed one; read again under the lock, so a second
    // station printing the same invoice leaves the row it closed alone.
    const Value desc = pub::get("OSSZAMLA");
    const uint32_t rec = w.recNo();
    if (!DB_IO(desc, DBIO_RLOCK)) return;
    w.goTo(rec);
    if (rt::isEmpty(w.fieldGet(2))) {
      w.fieldPut(2, Value(1));
      w.fieldPut(3, Value(rt::clock::today()));
      w.fieldPut(4, Value(rt::clock::timeString()));
      w.fieldPut(5, Value("Lezárt"));
      if (w.fieldCount() > 8) w.fieldPut(9, Value(OSUSERAZON(w.fieldDef(9).len)));
      closedNow = DB_IO(desc, DBIO_COMMIT);
    }
    DB_IO(desc, DBIO_UNLOCK);
  });
  if (found) {
    if (closedNow) keepAsIssued(number);
    return;
  }

  // Without a registration row: the invoice is closed when the rule in force on its date reports
  // its payer and its VAT content reaches the rule's threshold, or when it corrects or cancels an
  // invoice the log knows.
  const PayerTaxData payer = payerTaxData(headerField(6));
  const Value issued = headerField(3);
  const rt::Date on = issued.isDate() && !issued.asDate().empty() ? issued.asDate() : rt::clock::today();
  const sales::online::ReportingRule& rule = sales::online::reportingRuleAt(on);
  if (!sales::online::payerReported(rule, partners::domesticCountry(payer.country), payer.taxNumber)) return;
  bool close = rule.minVat <= 0 || std::fabs(vatContent(headerField(1))) >= rule.minVat;
  if (!close) {
    const std::string referred = referredInvoice();
    close = !referred.empty() && logKnows(referred);
  }
  if (close && appendClosed(number)) keepAsIssued(number);
}

bool ONLSZLAVOLT() {
  if (!OSSZLADBF()) return false;
  const std::string number = trimmed(headerField(1));
  bool found = false;
  visitLog(number, [&](table::WorkArea&, bool hit, const std::string&) { found = hit; });
  return found;
}

namespace print_hooks_detail {
void reset() {
  std::lock_guard lock(gMutex);
  gTestStart.reset();
  gActive.reset();
}
}  // namespace print_hooks_detail

VAB_REGISTER(tax_print_hooks) {
  using rt::Args;
  auto dateArg = [](Args a) { return a.count() >= 1 && a[1].isDate() ? a[1].asDate() : rt::Date(); };
  rt::registerFunction("ONLSZLADAT", [](Args) { return Value(ONLSZLADAT()); }, 0, 0);
  rt::registerFunction("OSBRUTTO_LIMIT", [dateArg](Args a) { return Value::number(OSBRUTTO_LIMIT(dateArg(a))); }, 0, 1);
  rt::registerFunction("OSAFA_LIMIT", [dateArg](Args a) { return Value::number(OSAFA_LIMIT(dateArg(a))); }, 0, 1);
  rt::registerFunction("ONLSZLAKELL", [](Args a) { return Value(ONLSZLAKELL(a[1].logicalOr(false))); }, 0, 1);
  rt::registerFunction("ONLSZLABEJEGYZ", [](Args) { ONLSZLABEJEGYZ(); return Value(); }, 0, 0);
  rt::registerFunction("ONLSZLANYOMOK", [](Args) { ONLSZLANYOMOK(); return Value(); }, 0, 0);
  rt::registerFunction("ONLSZLAVOLT", [](Args) { return Value(ONLSZLAVOLT()); }, 0, 0);
}

}  // namespace vab::tax
