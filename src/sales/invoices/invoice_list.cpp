#include "sales/invoices/invoice_list.h"

#include <string>
#include <vector>

#include "app/shell/basemenu.h"
#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/keys/keys.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/invoices/screen_texts.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;
using namespace lookup::common;

namespace {

constexpr int F6 = -5;  // F6: key code -5
constexpr int CtrlU = 21;

Value number() { return fieldOfRow(1); }

// The signed total of the row: the header's absolute total with the credit-note sign.
double signedTotal() { return db::SZFEJSZORZO() * std::abs(fieldOfRow(12).numberOr(0)); }

Value numericColumn(const std::string& heading, std::function<Value()> fn, const std::string& src) {
  return Value::array({Value(heading), block(std::move(fn), src), Value("N")});
}

}  // namespace

void SZAMLALST(const Value& lNyomArg, const Value& lSzallArg, const Value& lTetMod) {
  VAB_PROC("SZAMLALST");
  const Value lNyom = lNyomArg;
  const bool modeGiven = !lNyom.isNil();
  const bool maintenance = lNyom.isNumeric();
  const int mode = maintenance ? static_cast<int>(lNyom.asInt()) : 0;
  const bool printList = lNyom.isLogical() && lNyom.asLogical();
  const bool lSzall = lSzallArg.logicalOr(false);
  const bool delivery = lSzall && var("lSzallVan").logicalOr(false);
  Value desc = var(delivery ? "szallfej" : "szlafej");
  if (!TableDesc::isDescriptor(desc)) return;

  // 1. The hot keys F2..F10 put aside (and cleared).
  const Value keys = callIfExists("SAVSETK");
  // 3. Cancelled documents shown for the time of the list.
  bool& hide = rt::currentTask().settings.deleted;
  const bool hid = hide;
  hide = false;
  auto& areas = table::workAreas();
  table::WorkArea* was = areas.currentArea();
  const int wasOrder = was ? was->order() : -1;
  // 4. Names from the partners; the documents by date when no mode was given, else by number.
  DBSELECT(var("partner"), Value(false), Value(1));
  if (!DBSELECT(desc, Value(false), Value(modeGiven ? 1 : 2))) {
    hide = hid;
    callIfExists("RESTSETK", {keys});
    return;
  }
  table::WorkArea* docs = areas.currentArea();
  const int copiesPos = docs->fieldPos("SZLAPLD");
  docs->goTop();

  // The columns.
  const Value partner = var("partner");
  auto partnerName = [partner](int field) {
    return Value::array({partner, Value(field), Value(3)});
  };
  const Value foSp = var("SzlafFoSp");
  Value signedCol = foSp.isArray() && foSp.asArray()->size() >= 12
                        ? foSp.asArray()->at(12)
                        : numericColumn(db::tr({"Számla;összege", "Bez. Summe", "Value"}),
                                        [] { return VALTRANSFORM(Value::number(signedTotal()), "9999999999.99"); },
                                        "{||VALTRANSFORM(Abs(FieldGet(12))*SZFEJSZORZO(),\"9999999999.99\")}");
  const Value rounded = numericColumn(txt("Kerekítve", "Gerundet", "Rounded value"), [] {
    Value v = Value::number(signedTotal());
    if (rt::functionExists("KPKEREK5")) v = rt::callFunction("KPKEREK5", {v});
    return VALTRANSFORM(v, "9999999999.99");
  }, "{||VALTRANSFORM(KPKEREK5(Abs(FieldGet(12))*SZFEJSZORZO()),\"9999999999.99\")}");
  std::vector<Value> cols{Value(1),        Value(23),       Value(2), Value(3),  partnerName(5), Value(7), signedCol,
                          rounded,         Value(4),        Value(10), partnerName(6), Value(13), Value(22), Value(17)};
  // 1. The print list shows the printed copies second.
  const bool copiesColumn = printList && copiesPos > 0;
  if (copiesColumn) cols.insert(cols.begin() + 1, Value(copiesPos));
  // 2. The installation that shows the cash customer and marks credited invoices.
  if (firmBegins("MUROKA")) {
    cols.back() = Value(24);
    const int at = copiesColumn ? 6 : 5;
    const rt::Array& titles = *TableDesc(var("szlafej")).array().at(2).asArray();
    const std::string heading = titles.size() >= 7 ? titles.at(7).stringOr("") : std::string();
    cols[static_cast<size_t>(at)] = Value::array({Value(heading), block([] {
      table::WorkArea* a = current();
      const std::string ref = a ? a->fieldGet(7).stringOr("") : std::string();
      if (callIfExists("JOVAIRT", {fieldOfRow(1), fieldOfRow(6)}).logicalOr(false))
        return Value(rt::padr("! Jóváírt !", rt::utf8Length(ref)));
      return Value(ref);
    }, "{||IIF(JOVAIRT(FieldGet(1),FieldGet(6)),PadR(\"! Jóváírt !\",Len(FieldGet(7))),FieldGet(7))}"),
                                                  Value("C")});
  }
  // 3. Settlement columns in front of the rounded total, while the routines that compute them
  // are there (a column calling a missing one would end the list with an error).
  const bool bank = !delivery && callIfExists("VANBANKBIZ").logicalOr(false);
  const bool settlementColumns = bank && rt::functionExists("TELJ") && rt::functionExists("FIZET");
  std::vector<Value> sums{signedCol, rounded};
  if (settlementColumns) {
    const Value telj = var("abTelj"), fizet = var("abFizet");
    const size_t at = copiesColumn ? 8 : 7;
    cols.insert(cols.begin() + static_cast<long>(at), fizet);
    cols.insert(cols.begin() + static_cast<long>(at), telj);
    sums.push_back(fizet);
    sums.push_back(telj);
  }
  Value columns = Value::array(cols);
  Value sumSpec = Value::array(sums);

  // Row colours.
  const Value colours = block([delivery, mode, copiesColumn, copiesPos] {
    table::WorkArea* a = current();
    bool marked = a && a->deleted();
    if (a && mode != 3) {
      if (delivery) marked = marked || a->fieldGet(13).numberOr(0) == 9;
      else if (copiesColumn) marked = marked || a->fieldGet(copiesPos).numberOr(0) > 0;
    }
    return colourPair(marked);
  }, "{||IIF(Deleted(),{1,2},{3,4})}");

  // Enter, start block, keys and the key-help line by mode.
  Value enter, start;
  std::string help;
  const Value tetMod = lTetMod;
  if (maintenance) {
    enter = block([lNyom, lSzall, tetMod] {
      return callOrSay("SZAMLAKARB", {number(), lNyom, Value(), Value(lSzall), tetMod}, "A számla karbantartása");
    }, "{||SZAMLAKARB(FieldGet(1),lNyom,,lSzall,lTetMod)}");
    if (mode == 2) start = block([] { return callIfExists("KBRGOBOTTOM"); }, "{||KBRGOBOTTOM()}");
    help = WMG("K") + "," + LMG(mode - 1);
  } else {
    if (printList) {
      enter = block([lSzall] { return callOrSay("SZAMLANYOM", {number(), Value(), Value(lSzall)}, "A számla nyomtatása"); },
                    "{||SZAMLANYOM(FieldGet(1),,lSzall)}");
    } else {
      enter = block([] { return callOrSay("SZBORITPR", {number()}, "A boríték nyomtatása"); }, "{||SZBORITPR(FieldGet(1))}");
    }
    start = block([] { return callIfExists("KBRGOBOTTOM"); }, "{||KBRGOBOTTOM()}");
    help = WMG("Kn");
    setKey(F2, block([lSzall] { return callOrSay("SZAMLAKARB", {number(), Value(4), Value(), Value(lSzall)}, "A számla megtekintése"); },
                     "{||SZAMLAKARB(FieldGet(1),4,,lSzall)}"));
    help += ",F2:" + R_NYELV("Megnéz", "Ansehen", "View", "Videti");
    if (!delivery) {
      setKey(F5, block([] { return callOrSay("SZAMLANYOM", {number(), Value(), Value(true)}, "A számla nyomtatása"); },
                       "{||SZAMLANYOM(FieldGet(1),,.T.)}"));
      help += ",F5:" + txt("Szállító nyomtatás", "Lieferschein drucken", "Print waybill");
    }
    if (printList) {
      setKey(F6, block([] { return callOrSay("BORITPR", {fieldOfRow(6)}, "A boríték nyomtatása"); }, "{||BORITPR(FieldGet(6))}"));
      setKey(F7, block([] { return callOrSay("SZNYMENU", {}, "A nyomtatás beállítása"); }, "{||SZNYMENU()}"));
      help += txt(",F6:Boríték,F7:Nyomtatás beállítása", ",F6:Umschlag,F7:Druckeinstellung", ",F6:Envelope,F7:Print setup");
      setKey(CtrlU, block([] { return callOrSay("SZNYDOK", {}, "A nyomtatott példányok törlése"); }, "{||SZNYDOK()}"));
    }
    if (var("SMPtarGep").logicalOr(false)) {
      setKey(F9, block([] { return callOrSay("SPTARGEPIR", {fieldOfRow(12)}, "A pénztárgép"); }, "{||SPTARGEPIR(FieldGet(12))}"));
      help += ",F9:Blokk";
    }
  }
  if (bank) {
    setKey(F3, block([] { return callOrSay("KSTBIZKERES", {}, "A teljesítés hozzárendelése"); }, "{||KSTBIZKERES()}"));
    setKey(F4, block([] { return callOrSay("SZFIZET", {number(), Value("+")}, "A kiegyenlítések"); }, "{||SZFIZET(FieldGet(1),\"+\")}"));
    help += txt(",F3:Teljesítés hozzárendelés,F4:Kiegyenlítések", ",F3:Bezahlung verbinden,F4:Ausgleichungen",
                ",F3:Bind payment,F4:Payments");
  }
  if (delivery && callIfExists("LSULAVA").logicalOr(false)) {
    setKey(F6, block([] { PRPROFORMA(number()); return Value(); }, "{||PRPROFORMA(FieldGet(1))}"));
    help += ",F6:Proforma számla nyomtatás";
  }
  if (mode == 4 && !delivery && rt::functionExists("ONLSZELES"))
    setKey(F2, block([] { return callOrSay("OSSZLALSTKULD", {number()}, "Az online számlabejelentés"); },
                     "{||OSSZLALSTKULD(FieldGet(1))}"));

  // 7. The browse under the table's own title, which is put back afterwards.
  Value& title = descTitle(desc);
  const Value savedTitle = title;
  const Value win = Value::array({Value(0), Value(0), Value(24), Value(77), Value(), Value(true), Value(3), Value(1)});
  const Value edits = Value::array(std::vector<Value>(columns.asArray()->size(), Value(false)));
  callOrSay("KODBROWSE", {desc, win, Value::array({savedTitle, Value(help), start}), columns, sumSpec, Value(), Value(), colours,
                          Value(), Value(), Value(), enter, Value(), edits},
            "A bizonylatlista");
  title = savedTitle;

  // 8. Everything as it was.
  setKey(CtrlU, Value());
  hide = hid;
  if (wasOrder >= 0 && was) was->setOrder(wasOrder);
  callIfExists("RESTSETK", {keys});
}

VAB_REGISTER(sales_invoice_list) {
  rt::registerFunction("SZAMLALST", [](rt::Args a) { SZAMLALST(a[1], a[2], a[3]); return Value(); }, 0, 3);
}

}  // namespace vab::sales
