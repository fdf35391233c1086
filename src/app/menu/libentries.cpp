#include "app/menu/libentries.h"

#include "platform/rt/registry.h"
#include "util/byname.h"
#include "ui/texts/lang.h"
#include "util/libraries.h"

namespace vab {

using rt::Value;

namespace {

// A utility entry: the module stays with the program, so nothing is released after the call.
void utilityEntry(const char* entry, std::vector<Value> args = {}) {
  if (const int64_t h = DLLLOAD_R(Value("ZT_UTIL")); h > 0) libraryCall(h, entry, std::move(args));
}

}  // namespace

int64_t BASELOAD() { return DLLLOAD_R(Value("ZT_BASE")); }

void DLLDO(std::string_view entry, std::vector<Value> args) {
  const int64_t h = BASELOAD();
  if (h <= 0) return;
  args.resize(4);
  libraryCall(h, entry, std::move(args));
}

Value ILLETEKBE(const Value& first, const Value& second) {
  const int64_t h = BASELOAD();
  if (h <= 0) return Value();
  return libraryCall(h, "IllBe_", {first, second});
}

VAB_REGISTER(menu_libentries) {
  using rt::Args;
  // Utility entries: no arguments.
  struct Utility {
    const char* name;
    const char* entry;
  };
  for (const Utility& u : {Utility{"CALC_", "Calc"}, Utility{"NAPT_", "Naptar"}, Utility{"ZTNEVNAP_", "ZT_NevNap"}}) {
    const std::string entry = u.entry;
    // The calendar and the calculator write into the entry field they are given (F2 and a
    // double click in an entry hand it over), else into the thread's active one.
    rt::registerEntryPoint(u.name, [entry](Args a) {
      std::vector<Value> args;
      if (a.count() >= 1) args.push_back(a[1]);
      utilityEntry(entry.c_str(), std::move(args));
      return Value();
    }, 0, 1);
  }
  // Base entries: the entry name, how many of the caller's arguments go on, and whether menu
  // rows start it (the system and settings items; the rest are called by the program itself).
  struct Base {
    const char* name;
    const char* entry;
    int args;
    bool menu;
  };
  for (const Base& b : {Base{"REIND", "ReInd_", 1, true}, Base{"PRINTSETUP", "PSetup", 0, false},
                        Base{"FONTSET", "FntSet", 0, false}, Base{"BOOKMARKEDIT", "BMEdit", 1, false},
                        Base{"MENTTOLT", "MentTolt_", 1, true}, Base{"PRKODKER", "PrKdKer_", 1, false},
                        Base{"PO_REND", "PO_Rend_", 0, true}, Base{"OUTPUTMOD", "OutMod_", 0, true},
                        Base{"SORSZ_MOD", "SorSz_Mod_", 0, true}, Base{"MARGOMOD", "MargoMod_", 0, true},
                        Base{"TMPDRVMOD", "TmpDrvMod_", 0, true}, Base{"EZREDMOD1", "EzrMod1_", 1, true},
                        Base{"DBFARCHIV", "DBFArch", 2, true}, Base{"ILLETEKFELV", "IllFelv_", 1, true},
                        Base{"ILLETEKMOD", "IllMod_", 2, true}, Base{"ILLETEKLST", "IllLst_", 2, true},
                        Base{"DBARCHIV", "DBArch_", 5, false}}) {
    const std::string entry = b.entry;
    const int n = b.args;
    rt::NativeFn fn = [entry, n](Args a) {
      std::vector<Value> args;
      for (int i = 1; i <= n; ++i) args.push_back(i <= static_cast<int>(a.count()) ? a[i] : Value());
      if (n <= 4) {
        DLLDO(entry, std::move(args));
      } else if (const int64_t h = BASELOAD(); h > 0) {
        libraryCall(h, entry, std::move(args));
      }
      return Value();
    };
    if (b.menu) rt::registerEntryPoint(b.name, std::move(fn), 0, n);
    else rt::registerFunction(b.name, std::move(fn), 0, n);
  }
  // The table conversion is the engine's DBCONV itself (registered by the engine under that
  // name); the base module's DBConv_ reaches it.
  rt::registerFunction("ILLETEKBE", [](Args a) { return ILLETEKBE(a[1], a[2]); }, 0, 2);
  rt::registerFunction("KEPMOD", [](Args) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(txt("A funció grafikus módban nem használható !", "Die Funktion ist im graphischen Modus nicht benutzbar !",
                                  "The function cannot be used in graphic mode !"))});
    return Value();
  }, 0, 0);
  rt::registerFunction("DLLDO", [](Args a) {
    std::vector<Value> args;
    for (size_t i = 2; i <= std::min<size_t>(a.count(), 5); ++i) args.push_back(a[i]);
    DLLDO(a[1].stringOr(""), std::move(args));
    return Value();
  }, 1, 5);
  rt::registerFunction("BASELOAD", [](Args) { return Value(BASELOAD()); }, 0, 0);
}

}  // namespace vab
