// The valued bill-of-materials list. Its rows are the product's own rows in the bill table; the
// quantity per top unit carries the multiplier handed down by the list that opened this one.
#include "stock/bom/valued_list.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "stock/bom/costing.h"
#include "stock/bom/edit_common.h"
#include "stock/bom/rows.h"
#include "stock/bom/maintenance.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::stock::bom {

using rt::Args;
using rt::Value;
using util::callIfExists;
using namespace lookup::common;
using namespace edit;

namespace {

using util::arr;

// The quantity field's picture: its width and decimals.
std::string quantityPicture(const table::WorkArea& w) {
  const auto structure = w.structure();
  if (structure.size() < 3) return "9999999.99";
  const int width = structure[2].len, dec = structure[2].dec;
  if (dec <= 0) return std::string(static_cast<size_t>(std::max(width, 1)), '9');
  return std::string(static_cast<size_t>(std::max(width - dec - 1, 1)), '9') + "." + std::string(static_cast<size_t>(dec), '9');
}

Value money(double v) { return Value::number(rt::roundHalfAway(v, 2), 2); }

std::string shortHeading(const Value& desc, size_t field) {
  const Value h = desc.asArray()->size() >= 3 ? desc.asArray()->at(3) : Value();
  if (!h.isArray() || h.asArray()->size() < field) return "";
  return std::string(rt::rtrim(h.asArray()->at(field).stringOr("")));
}

}  // namespace

Value BEEPA_LST(const Value& nSzam, const Value& canMake, const Value& nSzorArg) {
  VAB_PROC("BEEPA_LST");
  const Value beepul = var("beepul"), agtor = var("agtor");
  if (!TableDesc::isDescriptor(beepul) || !TableDesc::isDescriptor(agtor)) return Value(false);
  const double nSzor = nSzorArg.isNumeric() ? nSzorArg.asNumber() : 1;
  const std::string stockHeading = txt("Készlet;mennyiség", "Lagermenge", "Lagermenge");
  int top = 0;
  if (PROCHIV(Value("BEEPA_LST"))) top = nestedTop(top);
  const Value window = arr({Value(top), Value(0), Value::number(callIfExists("RMAXROW").numberOr(25)), Value(77), Value(),
                            Value(true), Value(3), Value(1)});
  rt::PrivateScope scope;
  scope.declare("ae", arr({Value(0), Value(0)}));
  const Value warehouse = Value::number(callIfExists("ANYAGRAK").numberOr(2));

  Value save;
  if (!DBSET(beepul, save, Value(1))) {
    if (save.isArray()) DBREST(save);
    return Value(false);
  }
  table::WorkArea* w = current();
  if (!w->seek(exactKey(nSzam), false)) {
    say("A kért adat nem létezik !");
    DBREST(save);
    return {};
  }
  const std::string cPic = quantityPicture(*w);

  const auto component = [] { return fieldOfRow(2); };
  const auto quantity = [] { return fieldOfRow(3).numberOr(0); };
  const auto producibleOf = [warehouse](const Value& article) {
    Value ae = var("ae");
    const double n = producible(warehouse, article, ae);
    if (ae.isArray()) rt::assignVar("ae", ae);
    return n;
  };
  std::vector<Value> columns{
      Value(2),
      arr({Value(shortHeading(beepul, 2) + " megnevezése"), block([agtor, component] {
             return Value(std::string(rt::utf8Left(lookup::KODKIF(agtor, component(), Value(2), Value(false)).stringOr(""), 25)));
           }, "{||Left(KodKif(agtor,FieldGet(2),2,.F.),25)}")}),
      arr({Value("1 db-ban lévő;mennyiség"), block([] { return fieldOfRow(3); }, "{||FieldGet(3)}"), Value("N")}),
      arr({agtor, Value(2), Value(3)}),
      arr({Value("1 fő db-ban lévő;mennyiség"), block([quantity, nSzor] { return Value::number(quantity() * nSzor); },
                                                        "{||Transform(FieldGet(3)*nSzor,cPic)}"),
           Value("N"), Value(cPic)}),
      arr({Value(stockHeading), block([warehouse, component] {
             return money(callIfExists("AKTKESZ", {warehouse, component(), Value(true), Value(false)}).numberOr(0));
           }, "{||Val(Str(AKTKESZ(ANYAGRAK(),FieldGet(2),.T.,.F.),10,2))}"), Value("N")}),
      // What the row's part lets the stock make of this product: its stock there over the
      // quantity one unit takes, so that the smallest of the column is the title's maximum.
      arr({Value("Készíthető"), block([warehouse, component, quantity] { return Value::number(rowCovers(warehouse, component(), quantity())); },
                                      "{||KESZM(.T.,ANYAGRAK(),FieldGet(2),@ae,FieldGet(3)),ae[1]}"),
           Value("N")}),
      arr({Value("Ut.beszerz.;egységár"), block([component] { return money(BEEPEGYSAR(component())); },
                                                "{||Val(Str(BEEPEGYSAR(FieldGet(2)),8,2))}"),
           Value("N"), Value("99999.99")}),
      arr({Value("Érték"), block([component, quantity] { return money(BEEPEGYSAR(component()) * quantity()); },
                                 "{||Val(Str(BEEPEGYSAR(FieldGet(2))*FieldGet(3),8,2))}"),
           Value("N"), Value("99999.99")})};
  const Value colour = block([component] {
    const Value c = component();
    if (!rt::isEmpty(c) && VANBEE(c)) return colourPair(true);
    table::WorkArea* t = current();
    if (t && t->deleted()) return arr({Value(15), Value(8)});
    return colourPair(false);
  }, "{||if(VanBee(FieldGet(2)),{1,2},if(Deleted(),{15,8},{3,4}))}");
  const Value colours = Value::array(std::vector<Value>(columns.size(), colour));
  const Value footer = arr({arr({Value(9), blockArgs([nSzam](Args a) {
    return footerText({money(BEEPAR(nSzam)), a[1]});
  }, "{|oCol|ColSumStr(BEEPAR(nSzam),oCol)}")})});

  std::string amount = std::string(rt::alltrim(DATATOSTR(canMake.isNumeric() ? canMake : Value(0))));
  // Unlike the maintenance windows' title, this one has no "termék" before "beépülési jegyzéke".
  const std::string name(rt::alltrim(lookup::KODKIF(agtor, nSzam, Value(2), Value(false)).stringOr("")));
  const std::string title = "A(z) " + CIKK_TO_C(nSzam) + " " + name + " beépülési jegyzéke,\u00A0" + amount + " készíthető maximálisan";
  const Value keys = callIfExists("SAVSETK");
  setKey(F3, block([nSzam] { return Value(BEEPKARB(nSzam, Value(1))); }, "{||BeepKarb(nSzam,1)}"));
  setKey(F5, block([producibleOf, component, quantity, nSzor] {
    const Value c = component();
    const double n = producibleOf(c);
    return BEEPA_LST(c, Value::number(n), Value::number(quantity() * nSzor));
  }, "{||BEEPA_LST(FieldGet(2),KESZM(.T.,ANYAGRAK(),FieldGet(2),@ae,1)[1],FieldGet(3)*nSzor)}"));
  setKey(F9, block([nSzam] { return Value(BEEPKARB(nSzam, Value(3))); }, "{||BeepKarb(nSzam,3)}"));
  const std::string help = WMG("K") + ",Enter:Módosít,F3:Új elem,F5:Alábontás,F9:Töröl,Ctrl+P:Nyomtatás";
  {
    DescView view(beepul);
    view.setTitle(title);
    const Value top = check([nSzam] {
      table::WorkArea* t = current();
      return !t || t->bof() || articleOrder(t->fieldGet(1), nSzam) < 0;
    }, "{||Bof().or.FieldGet(1)<nSzam}");
    const Value bottom = check([nSzam] {
      table::WorkArea* t = current();
      return !t || t->eof() || articleOrder(t->fieldGet(1), nSzam) > 0;
    }, "{||Eof().or.FieldGet(1)>nSzam}");
    const Value enter = block([nSzam] { return Value(BEEPKARB(nSzam, Value(2))); }, "{||BeepKarb(nSzam,2)}");
    Value cols = arr(columns);
    std::vector<Value> args{beepul, window, arr({Value(TableDesc(beepul).title()), Value(help)}), cols, Value(), Value(), Value(),
                            colours, Value(), top, bottom, enter, Value(), Value::array(std::vector<Value>(columns.size(), Value(false))),
                            Value(), Value(), Value(), Value(), footer};
    if (rt::functionExists("KODBROWSE")) rt::callFunction("KODBROWSE", Args(std::span<Value>(args)));
  }
  callIfExists("RESTSETK", {keys});
  DBREST(save);
  return {};
}

VAB_REGISTER(stock_bom_valued_list) {
  rt::registerFunction("BEEPA_LST", [](Args a) { return BEEPA_LST(a[1], a[2], a[3]); }, 1, 3);
}

}  // namespace vab::stock::bom
