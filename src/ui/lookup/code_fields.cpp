#include "ui/lookup/code_fields.h"

#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "ui/entry/code_check.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/lookup/pickers.h"
#include "ui/lookup/switches.h"

namespace vab::lookup {

using rt::Value;
using util::callIfExists;
using namespace common;

namespace {

bool kodell(std::vector<Value> args) { return entry::KODELL(rt::Args{std::span<Value>(args)}); }

Value narrowWindow() { return KODEDITABL(Value(1)); }

// The check of a group code, only where the group table is kept.
bool groupCheck(const char* descName, bool present, const Value& emptyOk, const Value& showText) {
  if (!present) return true;
  const Value table = var(descName);
  const Value picker = block([table] {
    std::vector<Value> args{table, Value(1), Value(true), narrowWindow()};
    return KODEDIT(rt::Args{std::span<Value>(args)});
  }, "{||KODEDIT(aDBase,1,.T.,{1,1,23,45,NIL,.T.,1,1})}");
  return kodell({table, picker, emptyOk, showText, Value(), Value(), Value(true)});
}

}  // namespace

bool KODELLEDIT(rt::Args a) {
  VAB_PROC("KODELLEDIT");
  const Value table = a[1], xBov = a[2], aFld = a[6], nRetField = a[8], bBlock = a[9], nKodField = a[10];
  const Value nInd = rt::isEmpty(a[5]) ? Value(1) : a[5];
  const Value nAblTip = rt::isEmpty(a[7]) ? Value(1) : a[7];
  const Value picker = block([=] {
    std::vector<Value> args{table, nInd, xBov, nAblTip, aFld, Value(), nRetField, bBlock, nKodField};
    return KODEDIT(rt::Args{std::span<Value>(args)});
  }, "{||KODEDIT(aDBase,nInd,xBov,nAblTip,aFld,NIL,nRetField,bBlock,nKodField)}");
  return kodell({table, picker, a[3], a[4], Value(), nRetField, Value(), a[11]});
}

bool KODELLOEDIT(const Value& table, const Value& emptyOk, const Value& showText, const Value& nKifMezo) {
  VAB_PROC("KODELLOEDIT");
  const bool chart = TableDesc::isDescriptor(table) && rt::upper(TableDesc(table).file()).starts_with("FOKSZ");
  if (chart) {
    const Value field = entry::XGETACTIVE();
    const Value value = form::callObj(field, "GetData");
    if (!rt::isEmpty(value)) {
      const Value foksz = var("foksz");
      const Value ledger = KODKIF(foksz, value, Value(3), Value(false));
      if (ledger.isLogical() && !ledger.asLogical()) {
        // A collective account: one of its sub-accounts is chosen in its place.
        if (TableDesc::isDescriptor(foksz)) {
          Value area;
          const int here = table::workAreas().current();
          if (DBSELECT(foksz, {}, {}, {}, &area)) current()->goTop();
          table::workAreas().select(here);
        }
        const Value r = callIfExists("OSZTEDIT", {table, Value(), nKifMezo, Value(std::string(rt::rtrim(value.stringOr(""))))});
        if (r.isArray() && !r.asArray()->items.empty()) form::callObj(field, "SetData", {r.asArray()->at(1)});
      }
    }
  }
  const Value picker = block([table, nKifMezo] { return callIfExists("OSZTEDIT", {table, Value(), nKifMezo}); },
                             "{||OSZTEDIT(aDBase,NIL,nKifMezo)}");
  return kodell({table, picker, emptyOk, showText});
}

bool ACSOPELL(const Value& emptyOk, const Value& showText) {
  VAB_PROC("ACSOPELL");
  return groupCheck("arucsop", VANARUCSOP() || VANDBFILE("ARUCS"), emptyOk, showText);
}

bool VCSOPELL(const Value& emptyOk, const Value& showText) {
  VAB_PROC("VCSOPELL");
  return groupCheck("vevocsop", VANDBFILE("VEVOCSOP"), emptyOk, showText);
}

VAB_REGISTER(lookup_code_fields) {
  using rt::Args;
  rt::registerFunction("KODELLEDIT", [](Args a) { return Value(KODELLEDIT(a)); }, 1, 12);
  rt::registerFunction("KODELLOEDIT", [](Args a) { return Value(KODELLOEDIT(a[1], a[2], a[3], a[4])); }, 1, 4);
  rt::registerFunction("ACSOPELL", [](Args a) { return Value(ACSOPELL(a[1], a[2])); }, 0, 2);
  rt::registerFunction("VCSOPELL", [](Args a) { return Value(VCSOPELL(a[1], a[2])); }, 0, 2);
}

}  // namespace vab::lookup
