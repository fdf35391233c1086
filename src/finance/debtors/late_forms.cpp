// KESES_BE and BKESES_BE: the small modal forms of the late payers' lists and of the own late
// payments' list. Each creates the criteria as PRIVATE variables of its task (the list reads
// them by name while the form's call is running), asks them until Esc or the accept key and,
// when accepted, runs its list. The date format, the caller's entry fields and the window are
// given back whichever way the form ends.
#include <string>

#include "db/access/access.h"
#include "finance/debtors/late_common.h"
#include "finance/debtors/late_payers.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab::finance::debtors {

using rt::Value;
using util::callIfExists;
using namespace detail;

namespace {

constexpr int kEsc = 27, kAccept = 3;

struct FormTexts {
  std::string title;
  std::string dateLabel, partnerLabel;
  Value partnerColumn;  // NIL: after the label
  const char* header;   // the header table whose SZFUZLAG the business line selects on
  size_t criteriaRows;
};

// A check block answering the test.
Value valid(std::function<bool()> fn, std::string src) {
  return block([fn = std::move(fn)] { return Value(fn()); }, std::move(src));
}

bool notAfter(const char* lo, const char* hi) {
  const Value a = var(lo), b = var(hi);
  if (rt::isEmpty(b)) return true;
  if (a.isDate() && b.isDate()) return !(b.asDate() < a.asDate());
  return a.numberOr(0) <= b.numberOr(0);
}

bool partnerThere() {
  return util::logicalIfExists("KODELLEDIT", {rt::publics::get("partner"), Value(false), Value(true), Value(), Value(2),
                                              util::varValue("PartFoSp"), Value(2)},
                               true);
}

// The form; true when it was accepted. The criteria live in `scope`, the caller's.
bool lateForm(rt::PrivateScope& scope, const FormTexts& t) {
  rt::DateFormatScope format(rt::currentTask().settings.dateFormat);
  callIfExists("GDATFORMSET", {Value(1)});
  const bool lines = util::logicalIfExists("VANUZLETAG", {Value(true)}, false) && fieldPosIn(t.header, "SZFUZLAG") > 0;
  const bool lineTable = TableDesc::isDescriptor(rt::publics::get("uzletag"));
  scope.declare("dAlsD", Value(rt::Date()));
  scope.declare("dFelsD", Value(rt::Date()));
  scope.declare("alsn", Value(0));
  scope.declare("felsn", Value(0));
  scope.declare("PartTol", Value(0));
  scope.declare("PartIg", Value(0));
  scope.declare("nErtTol", Value(0));
  scope.declare("nErtIg", Value(0));
  scope.declare("lBelf", Value(" "));
  scope.declare("nUzletagB1", lines ? Value(0) : Value());
  scope.declare("nUzletagB2", lines ? Value(0) : Value());
  std::vector<Value> rows;
  for (size_t i = 0; i < t.criteriaRows; ++i) rows.push_back(arr({Value(), Value()}));
  scope.declare("aFelt", arr(rows));
  const bool devizas = util::logicalIfExists("VABPRG", {}, false) && rt::publics::get("lAgExport").logicalOr(false);
  scope.declare("SZ_DEVIZAS", Value(devizas));
  // The window: a row more for each optional row, a column more each side for four-digit years.
  int bottom = 15, left = 16, right = 61;
  if (devizas) ++bottom;
  if (rt::publics::get("SMEvezred").logicalOr(false)) --left, ++right;
  if (lines) ++bottom;
  const Value win = arr({Value(6), Value(left), Value(bottom), Value(right), Value(), Value(true), Value(3), Value(1)});
  Value& getList = scope.declare("GetList", Value::array());
  callIfExists("ABLAKNYIT", {win, arr({Value(t.title), callIfExists("WMG", {Value("Kk")})}), Value(), Value(), Value(2)});
  const std::string allowed = R_NYELVM() == 1 ? " EB" : " EI";
  int key = kEsc;
  while (true) {
    getList = Value::array();
    auto& list = getList.asArray()->items;
    auto say = [](int row, const Value& col, const std::string& text) {
      callIfExists("SAYGEN", {Value(), Value(), Value(), Value(row), col, Value(text)});
    };
    auto get = [&list](int row, const Value& col, const char* name, const Value& check, const Value& picture) {
      list.push_back(callIfExists("GETGEN", {Value(), Value(), Value(), Value(row), col, Value(), check, util::varBlock(name),
                                             Value(name), picture}));
    };
    say(1, Value(2), t.dateLabel);
    get(1, Value(), "dAlsD", Value(), Value());
    get(1, Value(36), "dFelsD", valid([] { return notAfter("dAlsD", "dFelsD"); }, "{||Empty(dFelsD).or.dAlsD<=dFelsD}"), Value());
    say(2, Value(2), txt("Késett napok száma  ", "Verspätung (Tage)  ", "Overdue (days)  "));
    get(2, Value(), "alsn", Value(), Value("9999"));
    get(2, Value(36), "felsn", valid([] { return notAfter("alsn", "felsn"); }, "{||Empty(felsn).or.alsn<=felsn}"), Value("9999"));
    say(3, Value(2), t.partnerLabel);
    get(3, t.partnerColumn, "PartTol", valid([] { return partnerThere(); }, "{||KODELLEDIT(partner,.F.,.T.,NIL,2,PartFoSp,2)}"),
        util::varValue("cPart_Pic"));
    get(3, Value(36), "PartIg", valid([] { return partnerThere() && notAfter("PartTol", "PartIg"); },
                                      "{||KODELLEDIT(partner,.F.,.T.,NIL,2,PartFoSp,2).and.(Empty(PartIg).or.PartTol<=PartIg)}"),
        util::varValue("cPart_Pic"));
    say(4, Value(2), txt("Késedel.kamat értéke", "Verspätungszinswert", "Overdue interest amount"));
    get(4, Value(), "nErtTol", Value(), Value("9999999"));
    get(4, Value(36), "nErtIg", valid([] { return notAfter("nErtTol", "nErtIg"); }, "{||Empty(nErtIg).or.nErtTol<=nErtIg}"),
        Value("9999999"));
    if (var("SZ_DEVIZAS").logicalOr(false)) {
      say(5, Value(2), txt("Belföld/Export ért. ", "Inland/Export Verk. ", "Inland/Export sales "));
      get(5, Value(), "lBelf", valid([allowed] {
        const std::string v = rt::upper(var("lBelf").stringOr(" "));
        const std::string c = v.empty() ? std::string(" ") : v.substr(0, 1);
        return allowed.find(c) != std::string::npos;
      }, "{||GLELL('" + allowed + "',.T.)}"), Value("@!"));
    }
    if (lines && lineTable) {
      auto lineCheck = valid([] {
        return util::logicalIfExists("KODELLEDIT", {rt::publics::get("uzletag"), Value(true), Value(true)}, true);
      }, "{||KODELLEDIT(uzletag,.T.,.T.)}");
      say(6, Value(2), "Üzletág kód         ");
      get(6, Value(), "nUzletagB1", lineCheck, Value("99"));
      get(6, Value(34), "nUzletagB2", lineCheck, Value("99"));
    } else if (lines) {
      say(6, Value(2), "Kirend. kód         ");
      get(6, Value(), "nUzletagB1", Value(), Value("99"));
    }
    callIfExists("HELPCOLLECT", {getList, Value(), Value(), Value(), arr({Value("DATTOL"), Value("DATIG"), Value("NAPTOL"), Value("NAPIG")})});
    key = rt::findFunction("READMODALR") ? static_cast<int>(rt::callFunction("READMODALR", {getList}).numberOr(kEsc)) : kEsc;
    if (key == kEsc || key == kAccept) break;
  }
  callIfExists("HELPCLOSE");
  callIfExists("ABLAKZAR");
  if (key != kAccept) return false;
  // The pairs again: a read may end otherwise than through a field's check.
  return notAfter("dAlsD", "dFelsD") && notAfter("alsn", "felsn") && notAfter("PartTol", "PartIg") && notAfter("nErtTol", "nErtIg");
}

}  // namespace

void KESES_BE(const Value& site, const Value& supplierSide) {
  Value place = rt::isEmpty(site) ? site : Value(0);
  const bool supplier = !rt::isEmpty(supplierSide);
  FormTexts t;
  t.title = supplier ? "Késedelmes kifizetések listája" : txt("Késedelmes fizetők listája", "Spätbezahlerliste", "Overdue payers list");
  t.dateLabel = txt("Fizetési határidők  ", "Zahlungsfrist  ", "Due dates  ");
  t.partnerLabel = supplier ? "Szállító partner kódja" : txt("Fizető partner kódja", "Kundennr", "Customer code");
  t.partnerColumn = Value(23);
  t.header = supplier ? "bszlafej" : "szlafej";
  t.criteriaRows = 11;
  if (supplier && !TableDesc::isDescriptor(rt::publics::get("bszlafej"))) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A szállítói számlák nincsenek nyilvántartva ebben a változatban.")});
    return;
  }
  rt::PrivateScope scope;
  if (!lateForm(scope, t)) return;
  if (supplier) KESES_LEVS(t.title, place);
  else KESES_LEV(t.title, place);
}

void BKESES_BE(const Value& argument) {
  Value arg = rt::isEmpty(argument) ? argument : Value(0);
  if (!TableDesc::isDescriptor(rt::publics::get("bszlafej"))) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A szállítói számlák nincsenek nyilvántartva ebben a változatban.")});
    return;
  }
  FormTexts t;
  t.title = txt("Késedelmes kifizetések listája", "Spätbezahlerliste", "Overdue payers list");
  t.dateLabel = "Teljesítés dátuma   ";
  t.partnerLabel = txt("Fizető partner kódja", "Kundennr", "Customer code");
  t.header = "bszlafej";
  t.criteriaRows = 10;
  rt::PrivateScope scope;
  if (!lateForm(scope, t)) return;
  BKESES_LEV(t.title, arg);
}

VAB_REGISTER(finance_debtors_late_forms) {
  rt::registerEntryPoint("KESES_BE", [](rt::Args a) {
    KESES_BE(a[1], a[2]);
    return Value();
  }, 0, 2);
  rt::registerEntryPoint("BKESES_BE", [](rt::Args a) {
    BKESES_BE(a[1]);
    return Value();
  }, 0, 1);
}

}  // namespace vab::finance::debtors
