// Finance edit guards and settings: the earlier-day guard of cash vouchers, the cash-voucher
// setting of cash invoices, the marker-file settings and the finance message window.
#include <filesystem>
#include <mutex>
#include <optional>

#include "db/access/access.h"
#include "finance/tables/ledger_checks.h"
#include "finance/tables/ledger_common.h"
#include "finance/tables/ledger_detail.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "sales/helpers/variants.h"
#include "util/byname.h"

namespace vab::finance {

using rt::Value;
using namespace ledger_common;

namespace {

// The settings kept for the run: filled once, under one lock, by the first caller.
struct Kept {
  std::mutex m;
  std::optional<bool> kompkont, afakerd;
  std::optional<int> jcindex, szlaselen;
};
Kept& kept() {
  static Kept k;
  return k;
}

// The kept value, worked out by the first caller. The work (a file look-up, a log line) runs
// outside the lock, since a function thread may yield inside it; the first answer stored stands.
template <class T, class F>
T keptValue(std::optional<T>& slot, F compute) {
  {
    std::lock_guard lock(kept().m);
    if (slot) return *slot;
  }
  const T v = compute();
  std::lock_guard lock(kept().m);
  if (!slot) slot = v;
  return *slot;
}

const char* const kMarker = "SZPBKELL.TXT";

bool plainFileExists(const char* name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(rt::resolveTaskPath(name), ec);
}

}  // namespace

namespace ledger_detail {
void resetSettings() {
  std::lock_guard lock(kept().m);
  kept().kompkont.reset();
  kept().afakerd.reset();
  kept().jcindex.reset();
  kept().szlaselen.reset();
}
}  // namespace ledger_detail

bool RDATELL(int mode, const Value& date) {
  if ((mode != 2 && mode != 3) || !date.isDate() || date.asDate().empty()) return false;
  rt::Date reference = rt::clock::today();
  if (switchOn("FUNKCIO")) reference = rt::addDays(reference, -3);
  if (date.asDate().julian() >= reference.julian()) return false;
  const int lang = util::languageIndex();
  static const char* const prefix[] = {"Korábban rögzített bizonylat, ", "Früheres Schein, ", "Previous voucher, "};
  static const char* const refusal[] = {"nem módosítható !", "unmodifizierbar !", "unchangeable !"};
  static const char* const really[] = {"valóban ", "wirklich ", "really "};
  static const char* const modify[] = {"módosítani", "ändern", "change"};
  static const char* const erase[] = {"törölni", "löschen", "delete"};
  static const char* const tail[] = {" kívánja ?", " ?", " ?"};
  const Value level = rt::publics::get("nIllKulcs");
  // A level that is not set counts as below 9: rights fail closed.
  const bool belowNine = (!level.isNumeric() || level.asNumber() < 9) && !switchOn("DEMIGU");
  if (belowNine || switchOn("KORBIZTILT")) {
    box(std::string(prefix[lang - 1]) + refusal[lang - 1]);
    return true;
  }
  const std::string question =
      std::string(prefix[lang - 1]) + really[lang - 1] + (mode == 2 ? modify : erase)[lang - 1] + tail[lang - 1];
  return !yes(box(question, Value(), Value("IN")));
}

void SZPBVAL() {
  const Value current = rt::publics::get("SMPBizKell");
  const bool found = VANFILE(kMarker);
  const int start = (!current.logicalOr(false) && !found) ? 2 : 1;
  const Value items = Value::array({Value::array({Value("KP számlához kell pénztárbizonylat")}),
                                    Value::array({Value("Nem kell pénztárbizonylat")})});
  const Value notes = Value::array({Value("A KP számla csak a pénztárbizonylat kiállítása után kerül fizetett állapotba"),
                                    Value("A KP számla a kiállításakor automatikusan fizetett állapotba kerül")});
  const Value win = Value::array({Value(7), Value(17), Value(15), Value(60), Value(), Value(true), Value(9), Value(1), Value(-1)});
  const Value chosen = callIfExists("BOXMENU", {items, notes, Value("Válasszon !"), Value(start), win});
  const int choice = static_cast<int>(chosen.numberOr(0));
  const std::string here = rt::resolveTaskPath(kMarker);
  if (choice == 1 || choice == 2) {
    rt::publics::set("SMPBizKell", Value(choice == 1));
    callIfExists("PARSAV");
    std::error_code ec;
    if (choice == 1) {
      rt::writeFileAtomic(here, rt::fromUtf8Subst("Számlához kell pénztárbizonylat", rt::CodePage::Cp852));
    } else {
      // Only the task's own data directory: a copy elsewhere on the path list belongs to others.
      std::filesystem::remove(here, ec);
    }
  } else if (!current.isLogical()) {
    rt::publics::set("SMPBizKell", Value(false));
    callIfExists("PARSAV");
  }
  callIfExists("ABLAKZAR");
}

bool KOMPKONT() {
  return keptValue(kept().kompkont, [] { return VANFILE("KOMPKONT.TXT"); });
}

int JCINDEX() {
  return keptValue(kept().jcindex, [] {
    const double n = markerNumber(FILEPATH("JCINDEX.TXT"), "JCINDEX.TXT");
    return (n >= 0 && n < 1000) ? static_cast<int>(n) : 0;
  });
}

int SZLASELLEN() {
  const std::string path = FILEPATH("SZLASLEN.TXT");
  return keptValue(kept().szlaselen, [&path] {
    const double n = markerNumber(path, "SZLASLEN.TXT");
    return (n > 10 && n < 60) ? static_cast<int>(n) : 0;
  });
}

bool SZAFAKERD() {
  if (!keptValue(kept().afakerd, [] { return VANFILE("AFAKERD.TXT"); })) return false;
  return box("Áfás vagy áfa mentes számla ?", Value("Áfás/Mentes"), Value("AÁM")) == "M";
}

int BMPELTOL() {
  if (!plainFileExists("BMPELTOL.TXT")) return 0;
  const double n = markerNumber("BMPELTOL.TXT", "BMPELTOL.TXT");
  return (n > -1e9 && n < 1e9) ? static_cast<int>(n) : 0;
}

bool LMUNKASZAM() {
  Value v;
  return rt::findVar("lMunkaszam", v) && v.logicalOr(false);
}

Value MESSAGW() {
  return Value::array({Value(21), Value(10), Value(23), Value(67), rt::publics::get("MSGSZIN"), Value(true), Value(5), Value(3)});
}

VAB_REGISTER(finance_edit_guards) {
  using rt::Args;
  rt::registerFunction("RDATELL", [](Args a) { return Value(RDATELL(static_cast<int>(a[1].numberOr(0)), a[2])); }, 0, 2);
  rt::registerEntryPoint("SZPBVAL", [](Args) {
    SZPBVAL();
    return Value();
  }, 0, 0);
  rt::registerFunction("KOMPKONT", [](Args) { return Value(KOMPKONT()); }, 0, 0, true);
  rt::registerFunction("JCINDEX", [](Args) { return Value(JCINDEX()); }, 0, 0, true);
  rt::registerFunction("SZLASELLEN", [](Args) { return Value(SZLASELLEN()); }, 0, 0, true);
  rt::registerFunction("SZAFAKERD", [](Args) { return Value(SZAFAKERD()); }, 0, 0);
  rt::registerFunction("BMPELTOL", [](Args) { return Value(BMPELTOL()); }, 0, 0, true);
  rt::registerFunction("LMUNKASZAM", [](Args) { return Value(LMUNKASZAM()); }, 0, 0, true);
  rt::registerFunction("MESSAGW", [](Args) { return MESSAGW(); }, 0, 0, true);
}

}  // namespace vab::finance
