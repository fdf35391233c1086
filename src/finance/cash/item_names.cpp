// The item routines of the cash voucher under their names: each works on the calling task's
// PRIVATE aGet in the window's layout.
#include "finance/cash/voucher_items.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "util/byname.h"

namespace vab::finance::cash {

using rt::Args;
using rt::Value;

namespace {

Value form() { return util::varValue("aGet"); }
int intArg(const Value& v, int def = 0) { return v.isNumeric() ? static_cast<int>(v.numberOr(def)) : def; }
bool flag(const Value& v) { return v.logicalOr(false); }

// The layout with the caller's column switches (absent: the table's own).
ItemLayout layoutWith(const Value& tema, const Value& fado) {
  ItemLayout l = windowLayout();
  l.temaSzam = flag(tema);
  l.pfAdo = flag(fado);
  return l;
}

}  // namespace

VAB_REGISTER(finance_cash_items) {
  rt::registerFunction("GETTOR", [](Args a) {
    GETTOR(form(), layoutWith(a[1], a[2]));
    return Value();
  }, 0, 2);
  rt::registerFunction("TETOLVASO", [](Args a) {
    TETOLVASO(form(), windowLayout(), intArg(a[2]));
    return Value(true);
  }, 0, 2);
  rt::registerFunction("TETIRO", [](Args a) { return Value(TETIRO(form(), layoutWith(a[1], a[2]))); }, 0, 2);
  rt::registerFunction("TETTOR", [](Args a) { return Value(TETTOR(a[1])); }, 1, 1);
  rt::registerFunction("PTETOSSZ", [](Args) { return Value::number(PTETOSSZ(form(), windowLayout()), 2); }, 0, 0);
  rt::registerFunction("PPSUM", [](Args) { return Value(PPSUM(form(), windowLayout())); }, 0, 0);
  rt::registerFunction("PBTOSSZIR", [](Args a) { return Value(PBTOSSZIR(form(), intArg(a[1]))); }, 1, 1);

  rt::registerFunction("PTVANJOGC", [](Args a) { return Value(PTVANJOGC(form(), intArg(a[1]), windowLayout())); }, 1, 1);
  rt::registerFunction("SETPB", [](Args a) {
    return Value(SETPB(a[1], form(), intArg(a[2]), flag(a[3]), windowLayout()));
  }, 1, 3);
  rt::registerFunction("PTERTELL", [](Args a) { return Value(PTERTELL(form(), intArg(a[1]))); }, 1, 1);
  rt::registerFunction("PTTOELL", [](Args a) { return Value(PTTOELL(form(), intArg(a[1]))); }, 1, 1);
  rt::registerFunction("PBFADOKELL", [](Args a) { return Value(PBFADOKELL(form(), intArg(a[1]), intArg(a[2]))); }, 1, 2);

  rt::registerFunction("V_KPJC", [](Args a) { return Value(V_KPJC(flag(a[1]), flag(a[2]))); }, 0, 2);
  rt::registerFunction("KPJCSZUR", [](Args) { return Value(KPJCSZUR()); }, 0, 0);
  rt::registerFunction("JOGCPIC", [](Args) { return Value(JOGCPIC()); }, 0, 0);
  rt::registerFunction("VANCHAR", [](Args) { return Value(VANCHAR()); }, 0, 0);
  rt::registerFunction("KPJBEIR", [](Args a) {
    bool has = false;
    KPJBEIR(form(), intArg(a[1]), &has, flag(a[3]), windowLayout());
    if (a.count() >= 2) a.ref(2) = Value(has);
    return Value(true);
  }, 1, 3);
  rt::registerFunction("KPJBEIR1", [](Args) { return Value(KPJBEIR1(form())); }, 0, 1);
  rt::registerFunction("PMASODKELL", [](Args a) { return Value(PMASODKELL(a[1].stringOr(""))); }, 1, 1);
  rt::registerFunction("PMASODL", [](Args a) { return Value(PMASODL(form(), intArg(a[1]), !rt::isEmpty(a[2]))); }, 1, 2);
  rt::registerFunction("FSZELL_P", [](Args a) { return Value(FSZELL_P(form(), flag(a[1]), intArg(a[2]))); }, 2, 2);
  rt::registerFunction("OTOSE", [](Args a) { return Value(OTOSE(form(), a[1], a[2], a[3])); }, 1, 3);

  rt::registerFunction("KERJCKERES", [](Args a) {
    return KERJCKERES(a[1].stringOr(""), a[2].numberOr(0));
  }, 2, 2);
  rt::registerFunction("PBKEREKIT", [](Args a) {
    bool done = a[1].logicalOr(false);
    PBKEREKIT(form(), done, windowLayout());
    if (a.count() >= 1) a.ref(1) = Value(done);
    return Value();
  }, 0, 1);
  rt::registerFunction("POST_F7", [](Args) {
    POST_F7();
    return Value();
  }, 0, 0);
}

}  // namespace vab::finance::cash
