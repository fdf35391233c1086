#include "sales/variants/captions.h"

#include <array>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/value_text.h"

namespace vab::sales {

using rt::Value;

namespace {

constexpr std::array<std::array<const char*, 3>, 22> kCaptions{{
    {".lap", ".Seite", ".page"},
    {"S Z Á M L A", " RECHNUNG ", "I N V O I C E"},
    {"Szállító", "Verkäufer", "Supplier"},
    {"Vevő", "Käufer", "The Consignee"},
    {"Banksz.szám", "Konto Nr.", "Conto"},
    {"Adóig.szám", "Reg.Nr.", "VAT No"},
    {"Példány", "Auflagenhöhe", "Copy"},
    {"Összesen :", "Betrag :", "Subtotal :"},
    {"A számla végösszege :", "Total :", "Total :"},
    {"Megjegyzés :", "Bemerkung :", "Note :"},
    {"ÁFA", "MWS", "VAT"},
    {"Rendelés-visszaigazolás", "Auftragsbestätigung", "Confirmation of Order"},
    {"Ajánlat", "Angebot", "Offer"},
    {"Megrendelő", "Kunde", "Customer"},
    {"Ajánlatkérő", "Kunde", "Buyer"},
    {"Megrendelés", "Bestellung", "Order"},
    {"Ajánlatkérés", "Anfrage", "Inquiry"},
    {"Szállítólevél", "Lieferschein", "Packing list"},
    {"Jóváírás", "Gutschrift", "Credit note"},
    {"EU adószám", "EU Ust-Id.Nr.", "EU VAT Id.No."},
    {"Ügyintézőnk  : ", "Kontakt      : ", "Our contact  : "},
    {"Ügyintézőjük : ", "Kontakt : ", "Your contact : "},
}};

constexpr std::array<const char*, 4> kLetters{"M", "N", "A", "O"};

}  // namespace

// Russian documents print the English captions: the Russian caption table's texts are not
// in this system's character set.
std::string IDSTR(int caption, int language) {
  if (caption < 1 || caption > static_cast<int>(kCaptions.size())) return {};
  const int lang = language == 4 ? 3 : (language >= 1 && language <= 3 ? language : 1);
  if (caption == 4 && lang == 3) {
    const std::string firm = FELHNEV();
    if (firm.starts_with("VAB-S") || firm.starts_with("ZAVOBU MED")) return "Customer";
  }
  return kCaptions[static_cast<size_t>(caption - 1)][static_cast<size_t>(lang - 1)];
}

int NYELVPOS(std::string_view code) {
  if (code.empty() || code == "M") return 1;
  for (size_t i = 0; i < kLetters.size(); ++i)
    if (code == kLetters[i]) return static_cast<int>(i) + 1;
  return 1;
}

std::string OROSZSZOV(int caption) {
  const Value desc = rt::publics::get("oroszszv");
  if (!TableDesc::isDescriptor(desc) || !VANDBFILE("OROSZSZV")) return {};
  auto& areas = table::workAreas();
  const int back = areas.current();
  std::string text;
  if (DBSELECT(desc)) {
    table::WorkArea* w = areas.currentArea();
    if (w && caption >= 1 && static_cast<uint32_t>(caption) <= w->lastRec() && w->fieldCount() >= 2) {
      w->goTo(static_cast<uint32_t>(caption));
      text = w->fieldGet(2).stringOr("");
    }
  }
  areas.select(back);
  return text;
}

std::string IDKODNEV(const Value& table, const Value& language, const Value& code) {
  std::string letter = language.stringOr("");
  if (language.isNumeric()) {
    const int n = static_cast<int>(language.asNumber());
    letter = n >= 1 && n <= 4 ? kLetters[static_cast<size_t>(n - 1)] : "";
  }
  const bool units = TableDesc::isDescriptor(table) && rt::upper(TableDesc(table).file()).starts_with("MEEG");
  std::string text = lookup::KODKIF(table, code, Value(units ? 1 : 2), Value(false)).stringOr("");
  auto& areas = table::workAreas();
  const int at = TableDesc::isDescriptor(table) ? areas.areaOf(TableDesc(table).alias()) : 0;
  table::WorkArea* w = at ? areas.area(at) : nullptr;
  if (w && w->fieldCount() >= 2) {
    const int pos = w->fieldPos(w->fieldDef(2).name + letter);
    if (pos > 0) {
      const std::string variant = lookup::KODKIF(table, code, Value(pos), Value(false)).stringOr("");
      if (!std::string(rt::alltrim(variant)).empty()) text = variant;
    }
  }
  return std::string(rt::alltrim(text));
}

VAB_REGISTER(sales_captions) {
  rt::registerFunction("IDSTR", [](rt::Args a) {
    return Value(IDSTR(static_cast<int>(a[1].numberOr(0)), static_cast<int>(a[2].numberOr(1))));
  }, 1, 2);
  rt::registerFunction("NYELVPOS", [](rt::Args a) { return Value(NYELVPOS(a[1].stringOr(""))); }, 0, 1, true);
  rt::registerFunction("OROSZSZOV", [](rt::Args a) { return Value(OROSZSZOV(static_cast<int>(a[1].numberOr(0)))); }, 1, 1);
  rt::registerFunction("IDKODNEV", [](rt::Args a) { return Value(IDKODNEV(a[1], a[2], a[3])); }, 3, 3);
}

}  // namespace vab::sales
