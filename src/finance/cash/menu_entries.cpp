// The menu's doors to cash vouchers: new vouchers one after another (PTAR_FELV), the voucher
// list for modifying, deleting and viewing (PTAR_MOD), and a new voucher for invoices chosen in
// the invoice selection (PPK).
#include <string>

#include "app/screen/winstack.h"
#include "db/access/access.h"
#include "finance/cash/voucher_window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/workarea_save.h"
#include "util/value_text.h"

namespace vab::finance::cash {

using rt::Value;

namespace {

Value choiceWindow() {
  return Value::array({Value(8), Value(20), Value(12), Value(57), Value(), Value(true), Value(9), Value(1), Value(-1)});
}

int languageOf() {
  const int n = static_cast<int>(util::varValue("R_Nyelv").numberOr(1));
  return n >= 1 && n <= 3 ? n : 1;
}

// No desk to record in: a message, no window.
bool deskMissing() {
  const Value desks = rt::publics::get("penztar");
  if (!TableDesc::isDescriptor(desks)) return true;
  Value save;
  if (!DBSET(desks, save, Value(0))) return true;
  table::WorkArea* w = table::workAreas().currentArea();
  bool none = true;
  if (w)
    for (w->goTop(); !w->eof(); w->skip(1))
      if (!w->deleted()) {
        none = false;
        break;
      }
  DBREST(save);
  return none;
}

// Without the finance part (PENZUGY.TXT) the cash vouchers are not kept at all; with it, no desk
// is set up yet.
void sayNoDesk() {
  if (!TableDesc::isDescriptor(rt::publics::get("ptarfej")) || !TableDesc::isDescriptor(rt::publics::get("penztar"))) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A pénztárbizonylatok ebben a telepítésben nincsenek meg !")});
    return;
  }
  util::callIfExists("RMESSAGEBOX", {Value(), Value(),
                                     Value(util::pick3("Nincs pénztár megadva !", "Keine Kasse angegeben !", "No cash desk defined !"))});
}

}  // namespace

void PTAR_FELV(const Value& kindArg) {
  std::string kind = kindArg.stringOr("B");
  if (kind != "K") kind = "B";
  if (deskMissing()) return sayNoDesk();
  const int lang = languageOf();
  static const char* kinds[3][2] = {{"Bevételi", "Kiadási"}, {"Einnahme", "Ausgabe"}, {"Receipt", "Expense"}};
  static const char* voucher[3] = {" pénztárbizonylat", " Kassenschein", " cash record"};
  static const char* entry[3] = {" rögzítés", " Eingabe", " input"};
  static const char* title[3] = {"Bevétel/Kiadás", "Einnahme/Ausgabe", "Receipt/Expense"};
  const std::string e1 = std::string(kinds[lang - 1][0]) + voucher[lang - 1];
  const std::string e2 = std::string(kinds[lang - 1][1]) + voucher[lang - 1];
  const Value items = Value::array({Value(e1), Value(e2)});
  const Value helps = Value::array({Value(e1 + entry[lang - 1]), Value(e2 + entry[lang - 1])});
  int last = kind == "K" ? 2 : 1;
  for (;;) {
    const std::string firm = FELHNEV();
    if (firm.starts_with("MIPO") || firm.starts_with("RUK") || !FILEPATH("PTARBFEL.TXT").empty()) {
      const Value chosen = util::callOrSay("BOXMENU", {items, helps, Value(title[lang - 1]), Value(last), choiceWindow()},
                                           util::pick3("A választó ablak", "Das Auswahlfenster", "The choice box"));
      ABLAKZAR();
      const int c = static_cast<int>(chosen.numberOr(0));
      kind = c == 2 ? "K" : "B";
      if (c == 1 || c == 2) last = c;
    }
    if (!PTAR_KARB(Value(0), 1, Value(kind))) return;
  }
}

void PTAR_MOD(const Value& mode) {
  if (deskMissing()) return sayNoDesk();
  util::callOrSay("PTAR_LST", {mode}, util::pick3("A pénztárbizonylatok listája", "Die Liste der Kassenscheine", "The voucher list"));
}

void PPK(const Value& sideArg) {
  if (deskMissing()) return sayNoDesk();
  const bool sales = sideArg.stringOr("") == "B";
  const std::string side = sales ? "Értékesítési" : "Beérkező";
  const std::string first = sales ? " bevétel" : " kiadás";
  const std::string second = sales ? " kiadás" : " bevétel";
  const std::string c1 = side + " számlához", c2 = side + " jóváíráshoz";
  const Value items = Value::array({Value(c1), Value(c2)});
  const Value helps = Value::array({Value(c1 + first + "i pénztárbizonylat"), Value(c2 + second + "i pénztárbizonylat")});
  rt::PrivateScope scope;
  for (const char* n : {"nWorks", "cIds", "nWorkb", "cIdb", "nWorksJ", "cIdsJ", "nWorkbJ", "cIdbJ"}) scope.declare(n);
  const Value chosen = util::callOrSay("BOXMENU", {items, helps, Value("Számlakapcsolat jellege"), Value(1), choiceWindow(), Value(2)},
                                       util::pick3("A választó ablak", "Das Auswahlfenster", "The choice box"));
  ABLAKZAR();
  const int c = static_cast<int>(chosen.numberOr(0));
  if (c != 1 && c != 2) return;
  const Value states = Value::array({Value(0), Value(2), Value(3), Value(5)});
  util::callOrSay(sales ? "SZLASEL" : "BSZLASEL", {states, Value(sales ? "B" : "K"), Value(), Value(), Value(c == 2), Value("P")},
                  util::pick3("A számlák kiválasztása", "Die Rechnungsauswahl", "The invoice selection"));
  // The work tables the selections left.
  for (auto [name, area] : {std::pair{"cIdb", "nWorkb"}, {"cIds", "nWorks"}, {"cIdbJ", "nWorkbJ"}, {"cIdsJ", "nWorksJ"}}) {
    const Value n = util::varValue(name);
    if (!rt::isEmpty(n)) util::callIfExists("WORKDEL", {n, util::varValue(area)});
  }
  rt::assignVar("nWorkb", Value());
  rt::assignVar("nWorks", Value());
}

VAB_REGISTER(cash_menu_entries) {
  rt::registerEntryPoint("PTAR_FELV", [](rt::Args a) { return PTAR_FELV(a[1]), Value(); }, 0, 1);
  rt::registerEntryPoint("PTAR_MOD", [](rt::Args a) { return PTAR_MOD(a[1]), Value(); }, 1, 1);
  rt::registerEntryPoint("PPK", [](rt::Args a) { return PPK(a[1]), Value(); }, 0, 1);
}

}  // namespace vab::finance::cash
