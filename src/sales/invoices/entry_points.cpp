#include "sales/invoices/entry_points.h"

#include "app/shell/basemenu.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "sales/invoices/invoice_list.h"

namespace vab::sales {

using rt::Value;

void SZFFELV(const Value& lJovair, const Value& lKeziSzam, const Value& lSzall) {
  VAB_PROC("SZFFELV");
  rt::PrivateScope scope;
  scope.declare("lJovair", lJovair);
  // The editor takes any given hand-numbered argument as the hand-numbered form; the menu's
  // call texts spell "no" as .F., which is none.
  const Value keziSzam = lKeziSzam.isLogical() && !lKeziSzam.asLogical() ? Value() : lKeziSzam;
  callOrSay("SZAMLAKARB", {Value(0), Value(1), keziSzam, lSzall}, "A számla felvétele");
}

void SZLAFMOD(const Value& lNyom, const Value& lSzallArg, const Value& lTetMod) {
  VAB_PROC("SZLAFMOD");
  rt::PrivateScope scope;
  Value& dbFile = scope.declare("DB_File", rt::publics::get("szlafej"));
  const bool lSzall = lSzallArg.logicalOr(false);
  if (lSzall && rt::publics::get("lSzallVan").logicalOr(false)) dbFile = rt::publics::get("szallfej");
  SZAMLALST(lNyom, Value(lSzall), lTetMod);
}

VAB_REGISTER(sales_entry_points) {
  rt::registerEntryPoint("SZFFELV", [](rt::Args a) { SZFFELV(a[1], a[2], a[3]); return Value(); }, 0, 3);
  rt::registerEntryPoint("SZLAFMOD", [](rt::Args a) { SZLAFMOD(a[1], a[2], a[3]); return Value(); }, 0, 3);
}

}  // namespace vab::sales
