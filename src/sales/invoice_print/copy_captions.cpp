#include "sales/invoice_print/copy_captions.h"

#include <filesystem>
#include <mutex>
#include <optional>

#include "app/menu/menurights.h"
#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/dbf.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/print_switches.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/environment.h"
#include "util/fieldput.h"

namespace vab::sales {

using rt::Value;

namespace {

constexpr int kRecordedPos = 15;  // "Rögzítés dátuma"
constexpr int kSapPos = 28;       // the KAVADAZOTI installation's hand-over mark

std::mutex gMutex;
std::optional<bool> gOrigCopy, gCertified;

table::WorkArea* header() { return table::workAreas().currentArea(); }

using vab::say;

std::string numberText(double n) { return std::string(rt::alltrim(rt::str(n, 10, 0))); }

// The VOZOVE installation counts PDF invoices apart.
bool vozovePdf() { return variantOn("LVOZOVE") && PDFSZLA(); }

}  // namespace

bool invoiceReported() {
  table::WorkArea* h = header();
  if (!h || h->fieldCount() < 3) return false;
  const Value from = util::callIfExists("ONLSZLADAT");
  const Value issued = h->fieldGet(3);
  return from.isDate() && issued.isDate() && !(issued.asDate() < from.asDate()) &&
         util::logicalIfExists("ONLSZLAVOLT", {}, false);
}

void NYOMPLDOK(const Value& posArg) {
  table::WorkArea* h = header();
  const int pos = static_cast<int>(posArg.numberOr(0));
  if (!h || pos <= 0 || pos > h->fieldCount()) return;
  if (vozovePdf()) return;
  // Read, raised and written under the record lock: two stations printing at once count twice.
  const bool held = h->isLocked(h->recNo());
  if (!held && !DB_IO(Value(h->number()), DBIO_RLOCK)) return;
  h->goTo(h->recNo());  // the counter as it is on disk now
  const double next = h->fieldGet(pos).numberOr(0) + 1;
  if (next < 10) {
    FIELDPUT_R(pos, Value::number(next));
    SZDATBEIR(Value::number(next));
    DB_IO(Value(h->number()), DBIO_COMMIT);
  }
  if (!held) DB_IO(Value(h->number()), DBIO_UNLOCK);
}

void SZDATBEIR(const Value& counter) {
  table::WorkArea* h = header();
  if (!h || counter.numberOr(0) != 1 || h->fieldCount() < kRecordedPos) return;
  const Value recorded = h->fieldGet(kRecordedPos);
  if (recorded.isDate() && recorded.asDate().empty()) FIELDPUT_R(kRecordedPos, Value(rt::clock::today()));
}

bool EREDETIMASOLAT() {
  {
    std::lock_guard lock(gMutex);
    if (gOrigCopy) return *gOrigCopy;
  }
  const bool on = variantOn("LVOGAP") || VANFILE("SZPESZOV.TXT");
  std::lock_guard lock(gMutex);
  if (!gOrigCopy) gOrigCopy = on;
  return *gOrigCopy;
}

std::string SZLAOPLD() {
  const std::string path = FILEPATH("SZLAOPLD.TXT");
  if (path.empty()) return {};
  std::string text;
  rt::readFile(rt::resolveTaskPath(path), text);
  const double n = rt::val(rt::alltrim(text)).value;
  return n == 0 ? std::string() : "/" + numberText(n);
}

bool SZLATPLD() {
  {
    std::lock_guard lock(gMutex);
    if (gCertified) return *gCertified;
  }
  const bool on = VANFILE("SZLATPLD.TXT");
  std::lock_guard lock(gMutex);
  if (!gCertified) gCertified = on;
  return *gCertified;
}

std::string SZPLDSZOV(const Value& typeArg) {
  const int type = static_cast<int>(typeArg.numberOr(0));
  table::WorkArea* h = header();
  const int pos = h ? h->fieldPos("SZLAPLD") : 0;
  const double counter = pos > 0 ? h->fieldGet(pos).numberOr(0) : 0;
  std::string number, base = ". példány", caption;
  if (pos > 0) {
    // The counter stops at 9, so the copy after it is the tenth: written out, never cut to one
    // character.
    number = numberText(counter + 1) + SZLAOPLD();
    Value own;
    if (rt::findVar("cSzlaPld", own) && VANFILE("CSZLAPLD.TXT")) {
      number = own.stringOr("");
      if (rt::val(number).value == 0) return number;
    }
  }
  if (const Value pl = util::varValue("SMPLSzov"); pl.isLogical() && pl.asLogical()) base = ". eredeti nyomtatás";
  if (type == 2) {
    if (VANFILE("EREDETI.TXT")) caption = number + ". " + (number == "1" ? "(eredeti) " : "") + "példány";
    else caption = number + base;
    if (EREDETIMASOLAT()) caption = number + ". példány (eredeti)";
  } else if (type == 3) {
    if (!number.empty() && !SZLATPLD()) caption = number + base;
    else caption = "HITELES SZÁMLA MÁSOLAT";
    if (EREDETIMASOLAT()) caption = number + ". példány (másolati)";
  }
  if (variantOn("LVOZOVE") && PDFSZLA() && counter >= 1) {
    number = numberText(counter) + SZLAOPLD();
    caption = number + (rt::val(number).value == 1 ? ". eredeti példány" : ". példány");
  }
  return caption;
}

void SZNYDFILE() {
  const Value titles = Value::array({Value("Dátum"), Value("Idő"), Value("Számlaszám"), Value("Személy"), Value("Keletk.;dátuma")});
  rt::publics::set("SzNyDOK", makeDescriptor({"SZNYDOK", "Száma nyomtatás dokumentáló", false, Value()}, titles, titles));
  if (VANDBFILE("SZNYDOK")) return;
  const std::string found = FILEPATH("SZLAFEJ.DBF");
  if (found.empty()) return;
  // The log lies beside the header table: only the file's own name changes.
  std::filesystem::path path(rt::resolveTaskPath(found));
  std::string name = path.filename().string();
  const size_t at = rt::upper(name).find("SZLAFEJ");
  if (at == std::string::npos) return;
  name.replace(at, 7, "SZNYDOK");
  path.replace_filename(name);
  const Value engine = WORKDBE();
  std::optional<table::Engine> e;
  if (engine.isString() && !engine.asString().empty()) e = table::engineByName(engine.asString());
  table::createTable(path.string(),
                     {{"SZNYDAT", 'D', 8, 0}, {"SZNYIDO", 'C', 5, 0}, {"SZNYSZLA", 'C', 10, 0}, {"SZNYSZEM", 'N', 4, 0},
                      {"SZNYRDAT", 'D', 8, 0}},
                     e);
}

void SZNYDOK(const Value& mode) {
  auto& areas = table::workAreas();
  table::WorkArea* h = header();
  if (!h) return;
  if (util::logicalIfExists("KAVADAZOTI", {}, false) && h->fieldCount() >= kSapPos && !rt::isEmpty(h->fieldGet(kSapPos))) {
    say("SAP feladás megtörtént !");
    return;
  }
  const int area = areas.current();
  SZNYDFILE();
  areas.select(area);
  const int pos = h->fieldPos("SZLAPLD");
  if (pos <= 0) return;
  const Value number = h->fieldGet(1);
  const Value recorded = h->fieldCount() >= kRecordedPos ? h->fieldGet(kRecordedPos) : Value();
  if (invoiceReported()) {
    say("Bejelentett számla !");
    return;
  }
  const bool reset = rt::isEmpty(mode) || mode.isNil();
  if (reset) {
    // Resetting makes the next print count as the first: only with full rights, when confirmed.
    if (!fullRightsOrSay()) return;
    const std::string answer =
        util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A számla nyomtatott példányainak száma nullázható ?"),
                                           Value(), Value("IN")})
            .stringOr("");
    areas.select(area);
    if (answer != "I") return;
  }
  const Value log = rt::publics::get("SzNyDOK");
  if (!DBSELECT(log, Value(false)) || !DB_IO(log, DBIO_APPEND)) {
    areas.select(area);
    return;
  }
  table::WorkArea* l = areas.currentArea();
  l->fieldPut("SZNYDAT", Value(rt::clock::today()));
  l->fieldPut("SZNYIDO", Value(rt::clock::timeString().substr(0, 5)));
  std::string n = number.stringOr("");
  if (!reset && !n.empty()) n[0] = 'S';
  l->fieldPut("SZNYSZLA", Value(n));
  if (const Value op = util::varValue("nRogz"); op.isNumeric() && !rt::isEmpty(op)) l->fieldPut("SZNYSZEM", op);
  if (recorded.isDate()) l->fieldPut("SZNYRDAT", recorded);
  DB_IO(log, DBIO_COMMIT);
  DB_IO(log, DBIO_UNLOCK);
  DB_IO(log, DBIO_CLOSE);
  areas.select(area);
  if (reset) FIELDPUT_R(pos, Value(0));
}

namespace copy_captions_detail {
void reset() {
  std::lock_guard lock(gMutex);
  gOrigCopy.reset();
  gCertified.reset();
}
}  // namespace copy_captions_detail

VAB_REGISTER(sales_invoice_print_copies) {
  using rt::Args;
  rt::registerFunction("NYOMPLDOK", [](Args a) { return NYOMPLDOK(a[1]), Value(); }, 0, 1);
  rt::registerFunction("SZDATBEIR", [](Args a) { return SZDATBEIR(a[1]), Value(); }, 0, 1);
  rt::registerFunction("SZPLDSZOV", [](Args a) { return Value(SZPLDSZOV(a[1])); }, 0, 1);
  rt::registerFunction("EREDETIMASOLAT", [](Args) { return Value(EREDETIMASOLAT()); }, 0, 0);
  rt::registerFunction("SZLAOPLD", [](Args) { return Value(SZLAOPLD()); }, 0, 0);
  rt::registerFunction("SZLATPLD", [](Args) { return Value(SZLATPLD()); }, 0, 0);
  rt::registerFunction("SZNYDFILE", [](Args) { return SZNYDFILE(), Value(); }, 0, 0);
  rt::registerFunction("SZNYDOK", [](Args a) { return SZNYDOK(a[1]), Value(); }, 0, 1);
}

}  // namespace vab::sales
