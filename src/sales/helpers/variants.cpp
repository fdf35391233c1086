#include "sales/helpers/variants.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/environment.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::sales {

using rt::Value;

namespace {

using L = MarkerLook;

bool plainFile(std::string_view file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(rt::resolveTaskPath(file), ec);
}

// VAR.TXT names the installation's own partner invoicing unless it begins with that customer's code.
bool varPartnerInvoices() {
  const std::string path = FILEPATH("VAR.TXT");
  if (path.empty()) return false;
  std::string text;
  rt::readFile(rt::resolveTaskPath(path), text);
  return !text.starts_with("KATOZE");
}

bool siteIsTwo() {
  const Value site = rt::publics::get("TelepSzam");
  return !rt::isEmpty(site) && site.isNumeric() && site.asNumber() == 2;
}

// The program file's name without its directory, upper-cased, holds the letter "I".
bool programNameHasI() {
  const std::string name = std::filesystem::path(programFileName()).filename().string();
  return rt::upper(name).find('I') != std::string::npos;
}

// A table DBSET can reach: open under its alias, or described in the variable of that name.
bool reachable(const char* name) {
  return table::workAreas().areaOf(name) > 0 || TableDesc::isDescriptor(util::varValue(name));
}

// Whether the stock table carries the extended settlement prices: asked of the table itself.
bool stockHasExtendedPrices() {
  Value save;
  if (!reachable("raktar") || !DBSET(Value("raktar"), save, Value(1))) return false;
  const table::WorkArea* a = table::workAreas().currentArea();
  const bool wide = a && a->fieldCount() > 20;
  DBREST(save);
  return wide;
}

std::vector<Variant> build() {
  auto is = [](const char* name) { return [name](const Variant&) { return variantOn(name); }; };
  const auto nemBidom = [] { return markerFound("NEMBIDOM.TXT", L::PathList); };
  return {
      {"LRAZUN", {"RAZUN", "PAZUFI"}, "", L::None, false, {}},
      {"LVOGAP", {"VOGAP"}, "", L::None, false, {}},
      {"LFEMIR", {"FEMIR"}, "FEMIR.TXT", L::Plain, true, {}},
      {"LKAKUNEZI", {"KAKU NEZI"}, "", L::None, false, {}},
      {"LTETNETTO", {}, "TETNETTO.TXT", L::PathList, true, {}},
      {"LKISODU_T", {"DUPO", "KISO"}, "", L::None, false, {}},
      {"FESEMUZI", {"FESE"}, "", L::None, false, {}},
      {"LKATOZE", {"KATOZE", "DUMA", "ZAVOBU"}, "", L::None, true, {}},
      // Asks LKATOZE (filling its kept answer) and narrows nothing in any installation.
      {"KATOZESZUKIT", {}, "", L::None, false, [](const Variant&) { return variantOn("LKATOZE") && false; }},
      {"LKIBAV", {"KIBAV"}, "", L::None, false, {}},
      // The movement voucher's narrow unit-price column and its main-item layout: installations whose
      // customer codes are not known here; off until a code is entered.
      {"LKESKENYAR", {}, "", L::None, false, {}},
      {"LFOTETEL", {}, "", L::None, false, {}},
      // The own-order item list selects by the order's completion and takes its articles from the
      // alternate article table: an installation whose customer code is not known here.
      {"LSRENDKESZ", {}, "", L::None, false, {}},
      {"LMEPOV", {"MÓ-POV"}, "MEPOV.TXT", L::Plain, false, {}},
      {"LBIPIVO", {"B.ILA"}, "BIPIVO.TXT", L::PathList, true, {}},
      {"LNEPO", {"NEPO"}, "NEPOLAKA.TXT", L::PathList, true, {}},
      {"ZAFATLINE", {"ZAFAT", "KAPE GEZ"}, "", L::None, false, {}},
      {"FOFADO", {"FOFA"}, "", L::None, false, {}},
      {"NOPANUZI", {"NOPAN"}, "", L::None, false, {}},
      {"RIFOPEZI", {"RIFOPEZ"}, "", L::None, false, {}},
      {"TOZONAZ", {"TOZONAZ V"}, "", L::None, false, {}},
      {"LFOGASZ", {"5FOPU", "LUZINIZI"}, "", L::None, false, {}},
      {"LVOZOVE", {"VOZOVE-KU"}, "", L::None, true, {}},
      {"NEMATLKOD", {}, "", L::None, true, {}},  // keeps no average rate (firm codes set per installation)
      {"LVOSEFEZ", {"VÉSE"}, "", L::None, false, {}},
      {"RIZEVAZIT", {"RIZEV"}, "", L::None, false, {}},
      {"FOLITPEK", {"FOLIT P", "TE-SU"}, "", L::None, false, {}},
      {"FEZOFUZ", {"FEZOFUZ", "PALOMEZ"}, "", L::None, false, {}},
      {"LLI", {"LI "}, "", L::None, false, {}},
      {"LLITP2", {}, "", L::None, false, [](const Variant&) { return variantOn("LLI") && siteIsTwo(); }},
      {"ZITOGI", {"ZITOGI"}, "", L::None, false, {}},
      {"DEGANUZ", {"DEGANUZ"}, "", L::None, false, {}},
      {"VANAR8", {}, "", L::None, true, is("FEZOFUZ")},
      // On by default: the marker file turns it off.
      {"VANGONGYOLEG", {}, "NEMGONGY.TXT", L::Plain, true, [](const Variant& v) { return !markerFound(v.marker, v.look); }},
      {"LNOKOTUZIT", {"NOKOTUZ"}, "", L::None, false, {}},
      {"LLIG", {"L.I.G."}, "", L::None, false, {}},
      {"LVAR", {"VAR"}, "VAR.TXT", L::PathList, true, {}},
      {"ZALUPUZI", {"ZÖLő-P"}, "", L::None, false, {}},
      {"KELLPARTKOD", {}, "KELLPKOD.TXT", L::PathList, true,
       [](const Variant& v) { return variantOn("LVOZOVE") || markerFound(v.marker, v.look); }},
      {"LVARPARTSZLA", {}, "VAR.TXT", L::PathList, false, [](const Variant&) { return varPartnerInvoices(); }},
      {"LGRLZ", {}, "LELTAROZ.TXT", L::Plain, false,
       [](const Variant& v) { return variantOn("LFEMIR") && !markerFound(v.marker, v.look); }},
      // NEMBIDOM.TXT wins over every code and over EXPSZFRM.TXT.
      {"BIDOMOZI", {"BIDO", "SUTU", "KÜDO", "KüDO", "KATO", "DUMA", "GUNO"}, "EXPSZFRM.TXT", L::PathList, true,
       [nemBidom](const Variant& v) {
         const bool on = variantTest(v);
         return !nemBidom() && on;
       }},
      {"CSAKBIDOMOZI", {"BIDO-M"}, "", L::None, true,
       [nemBidom](const Variant& v) {
         const bool on = variantTest(v) || variantOn("SUTU");
         return !nemBidom() && on;
       }},
      {"SUTU", {"SUTU"}, "", L::None, false, {}},
      // The stock table is not touched outside that customer's installations.
      {"SUTU_UJAR", {}, "", L::None, true, [](const Variant&) { return variantOn("SUTU") && stockHasExtendedPrices(); }},
      {"BUBE", {"B.U.B.E."}, "", L::None, false,
       [](const Variant& v) { return variantTest(v) || variantOn("LUSATIZIT") || variantOn("ZAVOBU"); }},
      {"ZAVOBU", {"ZAVOBU"}, "", L::None, false, {}},
      {"LUSATIZIT", {"LUSATIZ"}, "", L::None, false, {}},
      {"LVOGAPRT", {}, "", L::None, false, [](const Variant&) { return false; }},
      // The movement voucher shows the line's fixed sale price (its settlement price without one).
      {"LFORGROGZAR", {}, "", L::None, false, {}},
      // On by default: that customer's code or the marker file turns it off.
      {"KESZLENGED", {"NEPO"}, "KSZLKELL.TXT", L::PathList, true, [](const Variant& v) { return !variantTest(v); }},
      {"LW_C", {"TIMEP", "DUSO", "FEK"}, "", L::None, false, {}},
      // The postal address list after a batch print of invoices.
      {"TUBEL", {"TUBEL"}, "POSTA_K.TXT", L::PathList, false, {}},
      // The cash register's departments by VAT code.
      {"KABORIM", {"KABORIM"}, "KABORIM.TXT", L::Plain, false, {}},
      // The finance helpers' switches. The customer codes of FUNKCIO's and PASIMIZ's
      // installations, and KAVADAZOTI's second one, are not known here: off until entered.
      {"LSULAVA", {"SULAVA"}, "", L::None, false, {}},
      {"LKIGI", {"KIGI"}, "", L::None, false, {}},
      {"KELLMENTESAFA", {"TOGAGE"}, "MAFAKELL.TXT", L::PathList, true, {}},
      {"FUNKCIO", {}, "", L::None, false, {}},
      {"KAVADAZOTI", {"KAVADAZOTI"}, "", L::None, false, {}},
      {"PASIMIZ", {}, "", L::None, false, {}},
      {"MEDUMEZ", {"MEDUME"}, "", L::None, false, {}},
      {"PAGEVKFT", {"PA-GEV"}, "", L::None, true, {}},
      {"PDFSZLAKELL", {}, "PDFSZLA.TXT", L::PathList, true,
       [](const Variant& v) { return variantOn("PAGEVKFT") || markerFound(v.marker, v.look); }},
      // Forwarding to the work-management program: offered by a program file whose name holds
      // an "I" ("vab" holds none).
      {"VANKULDES", {}, "", L::None, true, [](const Variant&) { return programNameHasI(); }},
      // Earlier-day changes of finance documents below level 9, and the accounts 31.. and 45..
      // taken without a look-up.
      {"DEMIGU", {"DEMIGU"}, "", L::None, false, {}},
      {"VOZOVE", {"VOZOVE"}, "", L::None, false, {}},
      // Earlier-day cash vouchers refused at every level, and the secondary chart's sub-account
      // chooser: installations whose customer codes are not known here; off until entered.
      {"KORBIZTILT", {}, "", L::None, false, {}},
      {"FOKSZMVALASZT", {}, "", L::None, false, {}},
      // The marker-file switches of the document modules, answered once per run.
      {"CSAKEGESZ", {}, "SZPEGESZ.TXT", L::PathList, true, {}},
      {"LSUD", {}, "SUD.TXT", L::PathList, true, {}},
      {"RIGEP", {"RIRIBE"}, "RIGEP.TXT", L::PathList, true, {}},
      // Currency prices convert unless the marker file says not to.
      {"DEVARSET", {}, "ARNEMV.TXT", L::PathList, true, [](const Variant& v) { return !markerFound(v.marker, v.look); }},
      // The foreign-currency invoice variant: that customer's code, or the marker file.
      {"LSZKELLDEVIS", {"LI"}, "SZKDEVIS.TXT", L::PathList, true, {}},
  };
}

// The switches, their index by name, and one kept answer per switch (-1: none yet). The answers
// are atomics: threads that ask a switch for the first time at once may both work it out, and
// the first answer stored stands.
struct Registry {
  std::vector<Variant> list = build();
  std::unordered_map<std::string, size_t> byName;
  std::unique_ptr<std::atomic<int>[]> kept{new std::atomic<int>[list.size()]};
  std::atomic<int> fieldPos{-1};
  Registry() {
    for (size_t i = 0; i < list.size(); ++i) {
      byName.emplace(list[i].name, i);
      kept[i].store(-1);
    }
  }
};
Registry& registry() {
  static Registry r;
  return r;
}

bool answer(size_t i) {
  Registry& r = registry();
  const Variant& v = r.list[i];
  if (v.cached)
    if (const int k = r.kept[i].load(); k >= 0) return k != 0;
  const bool on = v.test ? v.test(v) : variantTest(v);
  if (!v.cached) return on;
  int expected = -1;
  r.kept[i].compare_exchange_strong(expected, on ? 1 : 0);
  return r.kept[i].load() != 0;
}

}  // namespace

const std::vector<Variant>& variants() { return registry().list; }

const Variant* findVariant(std::string_view name) {
  Registry& r = registry();
  const auto it = r.byName.find(rt::upper(name));
  return it == r.byName.end() ? nullptr : &r.list[it->second];
}

bool variantOn(std::string_view name) {
  if (const Variant* v = findVariant(name)) return answer(static_cast<size_t>(v - registry().list.data()));
  // A switch another module keeps (the lot-number installation's) is asked by name.
  return util::logicalIfExists(name, {}, false);
}

bool markerFound(std::string_view file, MarkerLook look) {
  switch (look) {
    case MarkerLook::Plain: return plainFile(file);
    case MarkerLook::PathList: return VANFILE(file);
    case MarkerLook::None: break;
  }
  return false;
}

bool variantTest(const Variant& v) {
  for (const std::string& code : v.codes)
    if (firmBegins(code)) return true;
  return !v.marker.empty() && markerFound(v.marker, v.look);
}

int BUBEGYSZPOS() {
  Registry& r = registry();
  if (const int k = r.fieldPos.load(); k >= 0) return k;
  table::WorkAreas& areas = table::workAreas();
  const table::WorkArea* here = areas.currentArea();
  int pos = 0;
  if (here && rt::upper(here->alias()).starts_with("AGTOR")) {
    pos = here->fieldPos("AGYARISZAM");
  } else {
    Value save;
    if (reachable("agtor") && DBSET(Value("agtor"), save, Value(1))) {
      if (const table::WorkArea* a = areas.currentArea()) pos = a->fieldPos("AGYARISZAM");
      DBREST(save);
    }
  }
  int expected = -1;
  r.fieldPos.compare_exchange_strong(expected, pos);
  return r.fieldPos.load();
}

namespace variants_detail {
void reset() {
  Registry& r = registry();
  for (size_t i = 0; i < r.list.size(); ++i) r.kept[i].store(-1);
  r.fieldPos.store(-1);
}
}  // namespace variants_detail

VAB_REGISTER(sales_variants) {
  const auto& list = registry().list;
  for (size_t i = 0; i < list.size(); ++i) {
    // Those that open a table have a side effect; the rest only look.
    const bool pure = list[i].name != "SUTU_UJAR";
    rt::registerFunction(list[i].name, [i](rt::Args) { return Value(answer(i)); }, 0, 0, pure);
  }
  rt::registerFunction("BUBEGYSZPOS", [](rt::Args) { return Value::number(BUBEGYSZPOS()); }, 0, 0);
}

}  // namespace vab::sales
