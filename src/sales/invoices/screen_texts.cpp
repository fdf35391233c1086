#include "sales/invoices/screen_texts.h"

#include <array>
#include <string>

#include "app/shell/basemenu.h"
#include "db/access/access.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::sales {

using rt::Value;

namespace {

struct Text {
  const char* code;
  std::array<const char*, 3> text;  // Hungarian, German, English
};

constexpr Text kTexts[] = {
    {"1", {"Számla adat ", "Rechnungsdaten ", "Invoice data "}},
    {"2", {"Számla megjegyzések", "Rechnungsbemerkungen", "Invoice notes"}},
    {"3", {"Nemlétező számlaszám", "Falsche Rechnungsnummer", "Bad invoice nr."}},
    {"4", {"A keresett számla száma:", "Rechnungsnummer:", "Invoice nr.:"}},
    {"5", {"Számla leválogatás", "Rechnungselektion", "Invoice selection"}},
    {"6", {"STORNIROZOTT SZÁMLA", "Stornierte Rechnung", "Credit note"}},
    {"7", {".sz.számla", ". Rechnung", ". invoice"}},
    {"8", {"Már nem módosíthatja !", "Unveränderbar !", "Unchangeable !"}},
    {"9", {"NYOMTATOTT SZÁMLA", "Gedruckte Rechnung", "Printed invoice"}},
    {"11", {".sz.szállító", ".Lieferschein", "waybill"}},
    {"12", {"A keresett száll. száma:", "Rechnungsnummer:", "Waybill nr.:"}},
    {"13", {"Szállító ", "Lieferschein ", "Waybill "}},
    {"15", {"Kinyomtatott számla már nem módosítható !", "Gedruckte Rechnungen sind unveränderbar !",
            "Printed invoices are unchangeable !"}},
};

void box(const std::string& text) {
  util::callIfExists("RMESSAGEBOX", {Value(), Value(WMG("H")), Value(text)});
}

}  // namespace

std::string SZ_WMG(std::string_view code) {
  const int lang = util::languageIndex();
  for (const Text& t : kTexts)
    if (code == t.code) return t.text[static_cast<size_t>(lang >= 1 && lang <= 3 ? lang - 1 : 0)];
  return {};
}

// The number is looked for in the real header table, cancelled documents included: a cancelled
// invoice keeps its number, and a work copy of the header knows none of the stored ones.
bool NINCSSZLA(const Value& number) {
  VAB_PROC("NINCSSZLA");
  const std::string n = number.stringOr("");
  if (std::string(rt::alltrim(n)).empty()) return false;
  if (static_cast<unsigned char>(n[0]) >= static_cast<unsigned char>('9')) {
    box("KP számlaszám nem kezdődhet 9 vagy alfás karakterrel !");
    return false;
  }
  auto& areas = table::workAreas();
  const int back = areas.current();
  table::WorkArea* here = areas.currentArea();
  const bool delivery = here && rt::upper(here->alias()).rfind("SZAL", 0) == 0;
  const Value desc = rt::publics::get(delivery ? "szallfej" : "szlafej");
  bool free = true;
  if (TableDesc::isDescriptor(desc)) {
    const int headerArea = areas.areaOf(TableDesc(desc).alias());
    table::WorkArea* h = headerArea ? areas.area(headerArea) : nullptr;
    const uint32_t rec = h ? h->recNo() : 0;
    const int order = h ? h->order() : 0;
    if (DBSELECT(desc, Value(false), Value(1))) {
      h = areas.currentArea();
      bool& hide = rt::currentTask().settings.deleted;
      const bool hid = hide;
      hide = false;
      if (h->lastRec() > 0 && h->seek(Value(rt::padr(rt::rtrim(n), static_cast<size_t>(h->fieldDef(1).len))), false))
        free = false;
      hide = hid;
      if (headerArea) {
        h->setOrder(order);
        h->goTo(rec);
      }
    }
  }
  areas.select(back);
  if (!free) box("Van már ilyen számlaszám !");
  return free;
}

void PRPROFORMA(const Value& number) {
  rt::PrivateScope scope;
  scope.declare("Proforma");
  table::WorkArea* a = table::workAreas().currentArea();
  const Value doc = a ? a->fieldGet(1) : number;
  callOrSay("SZAMLANYOM", {doc, Value(), Value(true)}, "A számla nyomtatása");
}

// A lock this routine takes is given back; one the caller held stays.
std::string ARSZAM(const Value&, const Value& area) {
  VAB_PROC("ARSZAM");
  auto& areas = table::workAreas();
  const int n = static_cast<int>(area.numberOr(0));
  if (n > 0 && areas.current() != n) areas.select(n);
  table::WorkArea& a = areas.need("ARSZAM");
  const int width = firmBegins("B.I") ? 12 : 11;
  double value = 0;
  const uint32_t rec = a.recNo();
  if (rec >= 1 && rec <= a.lastRec() && !a.eof()) {
    const bool held = a.isLocked(rec);
    bool took = false;
    if (!held) took = a.dbrlock(rec) || DB_IO(Value(a.number()), DBIO_RLOCK);
    value = prices::NETAR();
    if (took) a.dbrunlock(rec);
  } else {
    value = prices::NETAR();
  }
  return rt::str(value, width, 2);
}

VAB_REGISTER(sales_screen_texts) {
  using rt::Args;
  rt::registerFunction("SZ_WMG", [](Args a) { return Value(SZ_WMG(a[1].stringOr(""))); }, 0, 1, true);
  rt::registerFunction("NINCSSZLA", [](Args a) { return Value(NINCSSZLA(a[1])); }, 0, 1);
  rt::registerFunction("UTKPSZLA", [](Args) { return Value(); }, 0, 0);
  rt::registerFunction("PRPROFORMA", [](Args a) { PRPROFORMA(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("ARSZAM", [](Args a) { return Value(ARSZAM(a[1], a[2])); }, 0, 2);
}

}  // namespace vab::sales
