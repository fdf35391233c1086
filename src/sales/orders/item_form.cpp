// The item form of orders and offers: its field list with the checks of each field, the display
// fields of the row's values and the order's running totals, their positions, and the optional
// item fields and installation switches that change the list.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "sales/orders/item_entry.h"
#include "ui/entry/field_access.h"
#include "ui/entry/refusal_note.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"

namespace vab::sales::orders {

using rt::Value;
using util::pick3;
using lookup::common::block;

namespace {

using rt::at;
bool on(const char* name) { return variantOn(name); }
Value entry(const Value& what) {
  std::vector<Value> e(10);
  e[0] = what;
  return Value::array(std::move(e));
}
void setEl(const Value& e, size_t n, const Value& v) { e.asArray()->items[n - 1] = v; }
Value getEl(const Value& e, size_t n) { return at(e, n); }
Value formValue(size_t n) { return at(util::varValue("aGet"), n); }
bool recompute(int from, int to = 0) {
  std::vector<Value> argv{Value(from)};
  if (to) argv.emplace_back(to);
  return rt::callFunction("RKSTETSZAM", rt::Args(std::span<Value>(argv))).logicalOr(true);
}
Value recomputeBlock(int from, int to = 0) {
  return block([from, to] { return Value(recompute(from, to)); },
               "{||RKSTetSzam(" + std::to_string(from) + (to ? "," + std::to_string(to) : std::string()) + ")}");
}
void insertAt(std::vector<Value>& list, size_t pos, const Value& v) {
  if (pos - 1 > list.size()) list.resize(pos - 1);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(pos - 1), v);
}
// A logical argument passed by reference to a check: the PRIVATE of that name is its variable.
bool byRef(const char* fn, std::vector<Value> argv, const std::vector<std::pair<size_t, const char*>>& refs) {
  for (const auto& [i, name] : refs) argv[i - 1] = util::varValue(name);
  const Value r = rt::callFunction(fn, rt::Args(std::span<Value>(argv)));
  for (const auto& [i, name] : refs) rt::assignVar(name, argv[i - 1]);
  return r.logicalOr(false);
}

// The item number a new row of the order would take: one above its highest, deleted rows too.
double nextItemNumber(int itemArea, const Value& number) {
  table::WorkArea* w = table::workAreas().area(itemArea);
  if (!w) return 1;
  const uint32_t rec = w->recNo();
  const int order = w->order();
  w->setOrder(1);
  double highest = 0;
  for (bool found = w->seek(number, false); found && !w->eof() && rt::valuesEqual(w->fieldGet(1), number, true); w->skip(1))
    highest = std::max(highest, w->fieldGet(2).numberOr(0));
  w->setOrder(order);
  w->goTo(rec);
  return highest + 1;
}

}  // namespace

void buildItemForm(const ItemFormContext& c) {
  table::WorkArea* w = table::workAreas().currentArea();
  auto pos = [w](const char* n) { return w ? w->fieldPos(n) : 0; };
  const int fc = w ? w->fieldCount() : 0;
  const int nJel = c.nJel;
  const Value agtor = rt::publics::get("agtor");
  const Value site = c.nTelep, priceLevel = c.nJellAr;
  const int vatPos = c.nRTAfaPos, promoPos = c.nPromoPos, articleArea = c.nAnyagtor;
  const bool gongy = c.lGongyoleg;
  const bool currency = !c.cDev.isNil() && !rt::isEmpty(c.cDev);
  const std::string code(rt::rtrim(c.cDev.stringOr("")));
  const std::string docWord = c.lAj ? pick3("Ajánlat", "Angebot", "Offer") : pick3("Rendelés", "Bestellung", "Order");
  const std::string shortWord = c.lAj ? pick3("Aján.", "Ang.", "Offer") : pick3("Rend.", "Best.", "Order");
  const std::string vatHeading = pick3("ÁFA kulcs", "MWST Satz", "VAT rate");

  std::vector<Value> form;
  {
    Value e = entry(Value(2));
    setEl(e, 7, Value(1));
    form.push_back(e);
  }
  Value article = entry(Value(3));
  setEl(article, 2, block([] { return Value(recompute(6) && rt::callFunction("CZSETIGEN").logicalOr(false)); },
                          "{||RKSTetSzam(6).and.CzSetIgen()}"));
  const int itemArea = w ? w->number() : 0;
  const Value orderNumber = c.nRendSzam;
  setEl(article, 3, block([agtor, site, priceLevel, vatPos, nJel, promoPos, gongy, articleArea, itemArea, orderNumber] {
          // A new row past the 99th item of the order is refused before it is written.
          if (util::varValue("lUjFelv").logicalOr(false) && !orderNumber.isNil() &&
              !rt::callFunction("RTETSZELL", {Value::number(nextItemNumber(itemArea, orderNumber))}).logicalOr(false))
            return Value(false);
          const Value pick(rt::CodeBlock::fromFunction([agtor, site](rt::Args) {
            return rt::callFunction("CIKKEDIT", {agtor, site, Value(), Value(true)});
          }, "{||CikkEdit(agtor,nTelep,,.T.)}"));
          if (!rt::callFunction("AGKODELL", {agtor, pick, priceLevel, Value(), Value(true), Value(vatPos)}).logicalOr(false)) return Value(false);
          if (!recompute(6, 7)) return Value(false);
          if (!rt::callFunction("AGNEMVOLTMEG", {Value(nJel)}).logicalOr(false)) return Value(false);
          table::WorkArea* a = table::workAreas().area(articleArea);
          const Value group = a && a->fieldPos("ACSOP") > 0 ? a->fieldGet("ACSOP") : Value();
          if (!byRef("VEVOENG", {group, Value()}, {{2, "aT"}})) return Value(false);
          return Value(byRef("RKEDVSET", {Value(promoPos), Value(), Value(gongy), Value()}, {{2, "lPromoVan"}, {4, "lGongyVan"}}));
        }, "{||AgKodEll(agtor,{||CikkEdit(agtor,nTelep,,.T.)},nJellAr,,.T.,nRTAfaPos).and. RKSTetSzam(6,7).and.AgNemVoltMeg(nJel).and. "
           "VevoEng((nAnyagtor)->ACSOP,@aT).and. RKEdvSet(nPromoPos,@lPromoVan,l_Gongyoleg,@lGongyVan)}"));
  setEl(article, 4, rt::publics::get("P_ASZAM_"));
  setEl(article, 5, Value::array({agtor, Value(2)}));
  setEl(article, 10, util::varValue("cVKodGetPic"));
  form.push_back(article);

  // Quantity: never 0 (under FEZOFUZ it may be), then the availability line.
  const bool zeroQuantity = on("FEZOFUZ");
  Value quantity = entry(Value(4));
  setEl(quantity, 3, block([site, nJel, zeroQuantity] {
          if (!recompute(8)) return Value(false);
          if (!zeroQuantity && formValue(4).numberOr(0) == 0) {
            entry::refusalNote("A mennyiség nem lehet nulla !");
            return Value(false);
          }
          return Value(byRef("VANARUR", {site, Value(nJel), util::varValue("lPromoVan"), Value()}, {{4, "lPromoOk"}}));
        }, zeroQuantity ? "{||RKSTetSzam(8).and. VanAruR(nTelep,nJel,lPromoVan,@lPromoOk)}"
                        : "{||RKSTetSzam(8).and.aGet[4  ]<>0.and. VanAruR(nTelep,nJel,lPromoVan,@lPromoOk)}"));
  form.push_back(quantity);
  // Unit price: never 0; RIGEP and RIFOPEZI take 0 but no negative price.
  const bool zeroPrice = on("RIGEP") || on("RIFOPEZI");
  Value price = entry(Value(5));
  setEl(price, 3, block([zeroPrice] {
          if (!recompute(8)) return Value(false);
          const double p = formValue(5).numberOr(0);
          if (zeroPrice ? p >= 0 : p != 0) return Value(true);
          entry::refusalNote(zeroPrice ? "Az ár nem lehet negatív !" : "Az ár nem lehet nulla !");
          return Value(false);
        }, zeroPrice ? "{||RKSTetSzam(8).and.aGet[5]>=0}" : "{||RKSTetSzam(8).and.aGet[5]<>0}"));
  form.push_back(price);
  Value discount = entry(Value(6));
  setEl(discount, 3, recomputeBlock(8));
  setEl(discount, 5, recomputeBlock(6));
  form.push_back(discount);

  // The display fields: {heading, {||RGet(FCount()+k)}, "C", FCount()+k, ""}.
  auto display = [&](int k, const std::string& heading) {
    const int slot = fc + k;
    Value e = entry(Value::array({Value(heading), block([slot] { return util::callIfExists("RGET", {Value(slot)}); },
                                                        "{||RGet(FCount()+" + std::to_string(k) + ")}"),
                                  Value("C"), Value(slot), Value("")}));
    setEl(e, 7, Value(1));
    return e;
  };
  {
    Value unit = display(1, at(at(agtor, 3), 3).stringOr(pick3("Menny.egység", "Mengeeinheit", "Unit")));
    setEl(unit, 5, block([] { return rt::callFunction("RTAGKIF", {Value(3)}); }, "{||RTAgKif(3)}"));
    form.push_back(unit);
  }
  {
    Value vat = display(3, vatHeading);
    const Value dev = c.cDev;
    if (vatPos > 0)
      setEl(vat, 5, block([vatPos] {
              table::WorkArea* cur = table::workAreas().currentArea();
              return cur ? cur->fieldGet(vatPos) : Value();
            }, "{||FieldGet(nRTAfaPos)}"));
    else
      setEl(vat, 5, block([dev] { return rt::callFunction("RTAGKIF", {Value(6), dev}); }, "{||RTAgKif(6,cDev)}"));
    form.push_back(vat);
  }
  const Value rate = util::varValue("nDevSzorz");
  auto value = [&](int k, const std::string& heading, const char* kind) {
    Value e = display(k, heading);
    const std::string mode = kind;
    setEl(e, 4, Value("999,999,999.99"));
    setEl(e, 5, block([nJel, mode, rate] {
            table::WorkArea* cur = table::workAreas().currentArea();
            return rt::callFunction("TESZAM", {Value(nJel), cur ? cur->fieldGet(1) : Value(), Value(mode), rate, Value("999,999,999.99")});
          }, std::string("{||TESzam(nJel,FieldGet(1),\"") + kind + "\",nDevSzorz,cPic)}"));
    return e;
  };
  std::string headings[6] = {pick3("Nettó érték", "Nettowert", "Net value"), docWord + " " + pick3("Nettó", "Netto", "Net"),
                             pick3("ÁFA érték", "MWST Wert", "VAT value"), docWord + " " + pick3("ÁFA", "MWST", "VAT"),
                             pick3("Bruttó érték", "Bruttowert", "Gross value"), docWord + " " + pick3("Bruttó", "Brutto", "Gross")};
  if (currency) {
    headings[0] = pick3("Érték", "Wert", "Value") + " " + code;
    headings[1] = shortWord + pick3(" ért.", " Wert", " value") + " " + code;
    headings[2] = headings[3] = pick3("ÁFA", "MWST", "VAT");
    headings[4] = pick3("Érték", "Wert", "Value") + " HUF";
    headings[5] = shortWord + " HUF";
  }
  const int keys[6] = {2, 6, 4, 7, 5, 8};
  const char* kinds[6] = {"N", "SN", "A", "SA", "B", "SB"};
  for (int i = 0; i < 6; ++i) form.push_back(value(keys[i], headings[i], kinds[i]));
  const Value beside = Value::array({Value(0), Value(36)});
  std::vector<Value> positions(form.size());
  for (size_t n : {9, 11, 13}) positions[n - 1] = beside;

  // Optional item fields, each with an empty position at its place.
  auto insert = [&](size_t at, const Value& e) {
    insertAt(form, at, e);
    insertAt(positions, at, Value());
  };
  const Value partner = rt::publics::get("partner");
  const bool zafatline = on("ZAFATLINE"), rizevazit = on("RIZEVAZIT");
  bool columnsAdded = c.columnsBeforeValues > 0;
  if (!c.lAj && pos("RTSZALL") > 0 && !zafatline) {
    if (!rizevazit) {
      Value e = entry(Value(9));
      setEl(e, 3, block([] { return rt::callFunction("SZALLELLP"); }, "{||SzallEllP()}"));
      setEl(e, 5, Value::array({partner, Value(2)}));
      insert(6, e);
    } else {
      insert(6, entry(Value(pos("RTSZALL") - 1)));
      insert(7, entry(Value(pos("RTSZALL"))));
    }
  }
  if (!c.lAj && pos("RTSRKELL") > 0) {
    Value e = entry(Value(pos("RTSRKELL")));
    setEl(e, 2, block([] { return Value(!rt::isEmpty(formValue(9)) && !formValue(9).isNil()); }, "{||!Empty(aGet[9 ])}"));
    setEl(e, 3, block([] {
            const std::string v = vab::entry::GETVAR().stringOr("?");
            return Value(v.size() == 1 && std::string(" IN").find(v) != std::string::npos);
          }, "{||GetVar()$' IN'}"));
    setEl(e, 4, Value("!"));
    setEl(e, 6, Value("I"));
    insert(7, e);
  }
  if (const int p = pos("RTJUTALEK"); p > 0) insert(6, entry(Value(p)));
  if (const int p = pos("RTRENDSZOV"); p > 0) {
    Value e = entry(Value(p));
    setEl(e, 2, block([] { return Value(false); }, "{||.F.}"));
    insert(pos("RTJUTALEK") > 0 ? 7 : 6, e);
  }
  if (const int p = pos("RTKTGHELY"); p > 0) {
    insert(6, entry(Value(p)));
    insert(7, entry(Value(p + 1)));
  }
  if (const int p = pos("RTSZALLKOD"); p > 0) {
    Value e = entry(Value(p));
    setEl(e, 3, block([] { return rt::callFunction("BESZALLELL"); }, "{||BeSzallEll()}"));
    setEl(e, 5, Value::array({partner, Value(2)}));
    insert(6, e);
    Value next = entry(Value(p + 1));
    setEl(next, 3, block([] { return rt::callFunction("ME1ELL", {vab::entry::GETVAR()}); }, "{||Me1Ell(GetVar())}"));
    insert(7, next);
  }
  const size_t p6 = columnsAdded ? 7 : 6;
  if (const int p = pos("RTSZHET"); p > 0 && rt::upper(util::callIfExists("FELHNEV").stringOr("")).rfind("VÓSE", 0) != 0) {
    Value e = entry(Value(p));
    setEl(e, 3, block([] { return Value(vab::entry::GETVAR().numberOr(0) > 0); }, "{||GetVar()>0}"));
    insert(p6, e);
    if (const int ig = pos("IGHET"); ig > 0) {
      insert(p6 + 1, entry(Value(ig)));
      insert(p6 + 2, entry(Value(ig + 1)));
    }
  }
  if (const int p = pos("RTSZALLAZ"); p > 0 && !zafatline) insert(p6, entry(Value(p)));
  if (const int p = pos("RTMEGJ"); p > 0) {
    insert(p6, entry(Value(p)));
    if (on("RIGEP") && !c.lAj && nJel >= 2) {
      insert(p6, entry(Value(p + 1)));
      insert(p6 + 1, entry(Value(p + 2)));
    }
  }
  const int secondUnit = pos("RTMASME");
  if (secondUnit > 0) {
    Value e = entry(Value(secondUnit));
    setEl(e, 2, block([] { return Value(util::logicalIfExists("AGMEEGYVAN", {}, true)); }, "{||AgMeEgyVan()}"));
    setEl(e, 3, block([] {
            const Value meegys = rt::publics::get("meegys");
            const bool ok = rt::callFunction("KODELLEDIT", {meegys, Value(false), Value(true), Value(true), Value(),
                                                             util::callIfExists("MEFLDSPEC"), Value(), rt::publics::get("nMEMezo")})
                                .logicalOr(false);
            return Value(ok && util::logicalIfExists("AGMEEGY", {}, true));
          }, "{||KodEllEdit(meegys,.F. ,.T. ,.T.  ,,MeFldSpec(),,nMEMezo).and.AgMeEgy()}"));
    setEl(e, 4, Value("@!"));
    setEl(e, 5, Value::array({rt::publics::get("meegys"), Value(2)}));
    insert(3, e);
  }
  if (const int p = pos("RTMASMESZ"); p > 0) {
    Value e = entry(Value(p));
    const int unitSlot = secondUnit;
    setEl(e, 2, util::callIfExists("MASMEWBL", {Value(unitSlot)}));
    setEl(e, 3, block([] { return Value(vab::entry::GETVAR().numberOr(0) > 0); }, "{||GetVar()>0}"));
    insert(3, e);
  }
  if (on("SUTU")) {
    Value e = entry(Value(8));
    setEl(e, 3, block([] {
            const Value csommod = rt::publics::get("csommod");
            const Value pick(rt::CodeBlock::fromFunction([csommod](rt::Args) {
              return rt::callFunction("KODEDIT", {csommod, Value(1), Value(true),
                                                  Value::array({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1), Value(1)})});
            }, "{||KodEdit(csommod ,1,.T. ,{ 1, 1,23,45,,.t. ,1 ,1 })}"));
            return rt::callFunction("KODELL", {csommod, pick, Value(false), Value(true)});
          }, "{||KodEll(csommod ,{||KodEdit(csommod ,1,.T. ,{ 1, 1,23,45,,.t. ,1 ,1 })},.F. ,.T. )}"));
    setEl(e, 5, Value::array({rt::publics::get("csommod"), Value(2)}));
    insert(5, e);
  }
  if (const int p = pos("MEGJEGY"); p > 0) insert(10, entry(Value(p)));

  // The stored VAT code is shown and saved with the row.
  if (vatPos > 0)
    for (Value& e : form)
      if (getEl(e, 1).isArray() && at(getEl(e, 1), 1).stringOr("") == vatHeading) {
        setEl(e, 1, Value(vatPos));
        break;
      }
  // The header discount beside the VAT rate.
  if (c.headerDiscount && vatPos == 0)
    for (size_t i = 4; i < form.size(); ++i)
      if (getEl(form[i], 1).isArray() && at(getEl(form[i], 1), 1).stringOr("") == vatHeading) {
        Value e = display(9, "Fej engedmény");
        setEl(e, 4, Value("999.99"));
        setEl(e, 5, block([] { return rt::callFunction("RTSZFENG"); }, "{||RTSzfEng()}"));
        insertAt(form, i + 2, e);
        insertAt(positions, i + 2, Value::array({Value(0), Value(currency ? 31 : 36)}));
        break;
      }
  rt::assignVar("TBFldVez", Value::array(std::move(form)));
  rt::assignVar("TBFldPos", Value::array(std::move(positions)));
}

}  // namespace vab::sales::orders
