#include "stock/movement_prints/movement_voucher.h"
#include "platform/rt/call.h"
#include "stock/movements/movement_entry.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/basemenu.h"
#include "db/access/access.h"
#include "db/counters/counters.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/forms/stock_common.h"
#include "stock/bom/consumption.h"
#include "stock/bom/rows.h"
#include "stock/forms/stock_record_form.h"
#include "stock/movements/movement_posting.h"
#include "stock/movements/movement_rules.h"
#include "stock/movements/movement_state.h"
#include "stock/movements/movement_unit.h"
#include "stock/movements/stock_check.h"
#include "ui/dialog_words.h"
#include "ui/entry/field_access.h"
#include "ui/entry/refusal_note.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

namespace {

using rt::call;

using vab::say;

// A quantity of none or less: the clerk is told, the entry stays.
Value refusedQuantity() {
  entry::refusalNote("A mennyiség nullánál nagyobb szám legyen !");
  return Value(false);
}

Value entrySpec(Value ref, Value when = {}, Value valid = {}, Value picture = {}, Value expl = {}) {
  return Value::array({std::move(ref), std::move(when), std::move(valid), std::move(picture), std::move(expl)});
}

void setSpec(const Value& spec, size_t n, const Value& v) {
  auto& items = spec.asArray()->items;
  if (items.size() < n) items.resize(n);
  items[n - 1] = v;
}

Value typed() { return entry::GETVAR(); }
bool flag(const char* name) { return util::varValue(name).logicalOr(false); }

// A material-consumption (bill-of-materials) movement code.
bool materialCode(const Value& code) { return bom::L_BEEMOZG(code); }

// Stock keeping switched off for the article in aGet[6] (the ledger module's check says so);
// without that module no article is refused.
bool stockKeepingOff() { return rt::functionExists("KESZLKI") && call("KESZLKI").logicalOr(false); }

// The quantity that the material warehouse can make of the article; NIL when the movement is
// no material consumption of an article with a bill of materials.
std::optional<double> producible() {
  if (!materialCode(getAt(2)) || !bom::VANBEE(getAt(6))) return std::nullopt;
  const Value made = call("KESZM", {Value(true), Value::number(ANYAGRAK()), getAt(6), Value::array({Value(0), Value(0)}),
                                    Value(1)});
  return made.isArray() && made.asArray()->size() >= 1 ? made.asArray()->at(1).numberOr(0) : made.numberOr(0);
}

// The movement table's titles of fields 10 and 11 for the time of one form, in the task's own
// view of the descriptor.
class PartyTitles {
 public:
  PartyTitles(const Value& forg, bool receipt) : view_(forg) {
    rt::Array& titles = view_.fieldTitles();
    if (titles.size() < 11) return;
    titles.at(10) = Value(receipt ? byLanguage({"Átadó telep", "Absender Sitz", "Sender site"})
                                  : byLanguage({"Átvevő telep", "Empfänger Sitz", "Receiver site"}));
    titles.at(11) = Value(receipt ? byLanguage({"Átadó partner", "Absender Kunde", "Sender customer"})
                                  : byLanguage({"Átvevő partner", "Empfänger Kunde", "Receiver customer"}));
  }
  const Value& value() const { return view_.value(); }

 private:
  DescView view_;
};

void askPrint(const Value& number) {
  if (util::logicalIfExists("FOLITPEK", {}, false)) return;
  const std::string a = call("RMESSAGEBOX", {Value(), Value(byLanguage({"Nyomtatás", "Drucken", "Print"})),
                                             Value(byLanguage({"Bizonylatot nyomtat ?", "Beleg drucken ?", "Print voucher ?"})),
                                             Value(), Value("IN")})
                            .stringOr("");
  if (!a.empty() && std::string("IYJiyj").find(a[0]) != std::string::npos)
    FNYOM(number);
}

}  // namespace

bool openPeriod(const Value& date, const Value& number) {
  if (rt::functionExists("NAPDELL")) return call("NAPDELL", {date, number, Value(11), Value(true)}).logicalOr(false);
  if (!rt::functionExists("NAPLUTDAT") || !date.isDate() || date.asDate().empty()) return true;
  const Value last = call("NAPLUTDAT");
  if (last.isDate() && !last.asDate().empty() && date.asDate() <= last.asDate()) {
    say("Lezárt időszak !");
    return false;
  }
  return true;
}

bool FORG_KARB(const Value& nSzam, const Value& nJelV) {
  VAB_PROC("FORG_KARB");
  const int nJel = static_cast<int>(nJelV.numberOr(4));
  if (ARCHIVNEM(nJel)) return false;
  const Value forg = rt::publics::get("forg");
  Value save;
  if (!DBSET(forg, save, Value(1))) {
    DBREST(save);
    return false;
  }
  table::WorkArea* wa = table::workAreas().currentArea();
  const int areaNo = wa->number();
  const Value titleList = TableDesc::isDescriptor(forg) ? TableDesc(forg).array().at(2) : Value();
  const size_t nMezoDb = titleList.isArray() ? titleList.asArray()->size() : static_cast<size_t>(wa->fieldCount());

  rt::PrivateScope scope;
  scope.declare("aGet", Value::array(std::vector<Value>(nMezoDb + 1)));
  scope.declare("lKiMozg", Value(false));
  scope.declare("lBeMozg", Value(false));
  scope.declare("lJovair", Value(false));

  // Locals the field rules share; the rules may outlive this call in a caller's hands.
  struct Locals {
    Value nTelep = Value(0), nRegiCikk = Value("");
  };
  const auto loc = std::make_shared<Locals>();
  const Value aElszAr = Value::array({Value(), Value()});
  const auto fail = [&] {
    DBREST(save);
    return false;
  };

  bool locked = false;
  if (nJel > 1) {
    // An empty list gives no voucher number to look for.
    if (!nSzam.isNumeric() || !wa->seek(nSzam, false)) {
      say(byLanguage({"Nincs ilyen számú forgalom bizonylat !", "Kein Beleg mit solcher Nummer !", "No voucher with such a number"}));
      return fail();
    }
    if (wa->deleted()) {
      say(byLanguage({"Törölt bizonylat !", "Gelöschter Beleg !", "Deleted voucher !"}));
      return fail();
    }
    if (nJel == 2 && flag("lEgzaktAr")) {
      say(byLanguage({"Az adott árkezelési technikában módosítani nem,|csak törölni lehet a bizonylatot !",
                      "Bei dieser Methode der Preisverwaltung, Änderungen sind verboten,|Belege dürfen nur gelöscht werden !",
                      "Given the current price-handling method, modification is prohibited,|vouchers may only be deleted !"}));
      return fail();
    }
    if (nJel == 2 || nJel == 3) {
      if (materialCode(wa->fieldGet(2))) {
        if (nJel == 2) {
          call("RMESSAGEBOX", {Value(), call("WMG", {Value("H")}), Value(FO_WMG(Value("6")))});
          return fail();
        }
        say(FO_WMG(Value("7")));
      }
      if (!openPeriod(wa->fieldGet(5), wa->fieldGet(1))) return fail();
      if (!DB_IO(forg, DBIO_RLOCK)) return fail();
      locked = true;
    }
  }

  // The form's entries.
  const Value tphely = rt::publics::get("tphely"), agtor = rt::publics::get("agtor");
  const int siteOrder = tphely.isArray() && tphely.asArray()->size() > 4 ? 2 : 1;
  const Value always;
  const Value out = block([] { return Value(flag("lKiMozg")); }, "{||lKiMozg}");
  const Value in = block([] { return Value(flag("lBeMozg")); }, "{||lBeMozg}");
  const Value siteCheck = block([tphely, siteOrder] {
    return call("KODELLEDIT", {tphely, Value(true), Value(false), Value(true), Value(siteOrder)});
  }, "{||KODELLEDIT(tphely,.T.,.F.,.T.,nOrd)}");
  const auto isTrue = [](const Value& v) { return v.logicalOr(false); };

  const Value storedQty = nJel > 1 ? wa->fieldGet(7) : Value(0);
  std::vector<Value> rows;
  Value numberRow = entrySpec(Value(1));
  setSpec(numberRow, 7, Value(1));
  rows.push_back(numberRow);
  Value dateRow = entrySpec(Value(5), always, block([] {
    const Value d = typed();
    return Value(util::logicalIfExists("DATELL1", {d}, true) && openPeriod(d));
  }, "{||DATELL1(GETVAR()).and.NAPDELL(GETVAR())}"));
  setSpec(dateRow, 6, Value(rt::clock::today()));
  rows.push_back(dateRow);
  rows.push_back(entrySpec(Value(2), always, block([] {
    if (!call("KODELLEDIT", {rt::publics::get("mozgas"), Value(true), Value(false), Value(true)}).logicalOr(false)) return Value(false);
    return Value(KIVETELL());
  }, "{||KODELLEDIT(mozgas,.T.,.F.,.T.).and.KIVETELL()}"), Value(), Value::array({rt::publics::get("mozgas"), Value(2)})));
  rows.push_back(entrySpec(Value(3), out, block([siteCheck, loc, isTrue] {
    if (!isTrue(rt::evalBlock(siteCheck))) return Value(false);
    setAt(3, typed());
    SETTPH(loc->nTelep);
    return Value(JORAK(typed()));
  }, "{||KODELLEDIT(tphely,.T.,.F.,.T.,nOrd).and.SETTPH(@nTelep).and.JORAK(GETVAR())}"), Value(), Value::array({tphely, Value(2)})));
  rows.push_back(entrySpec(Value(4), in, block([siteCheck, isTrue] {
    if (!isTrue(rt::evalBlock(siteCheck))) return Value(false);
    const Value w = typed();
    if (!rt::isEmpty(getAt(3)) && w.numberOr(0) == getAt(3).numberOr(0)) return Value(false);
    return Value(JORAK(w));
  }, "{||KODELLEDIT(tphely,.T.,.F.,.T.,nOrd).and.GETVAR()#aGet[3].and.JORAK(GETVAR())}"), Value(), Value::array({tphely, Value(2)})));
  // A layout that keeps a sale price asks the price before the quantity, takes an issue's price
  // from the article's prices and skips the stock-keeping and bill-of-materials checks.
  const int salePriceField = wa->fieldCount() >= 12 ? wa->fieldPos("FELADAR") : 0;
  const bool salePrice = salePriceField > 0;
  Value articleRow = salePrice ? entrySpec(Value(6), always, block([agtor, loc] {
    const Value picker = block([agtor, site = loc->nTelep] { return call("CIKKEDIT", {agtor, site}); }, "{||CIKKEDIT(agtor,nTelep)}");
    if (!call("KODELL", {agtor, picker, Value(false), Value(true)}).logicalOr(false)) return Value(false);
    setAt(6, typed());
    if (flag("lKiMozg")) {
      const Value chosen = util::callIfExists("ARVALASZT", {Value(), Value(table::workAreas().current()), Value(1)});
      if (chosen.isNumeric() && chosen.asNumber() > 0) {
        setAt(8, chosen);
        entry::GETSET(Value(8), chosen);
      }
    }
    return Value(true);
  }, "{||KODELL(agtor,{||CIKKEDIT(agtor,nTelep)},.F.,.T.).and.(!lKiMozg.or.ARVALASZT(,Select(),1))}"),
                              util::varValue("P_ASZAM_"), Value::array({agtor, Value(2)}))
                              : entrySpec(Value(6), always, block([agtor, loc] {
    const Value picker = block([agtor, site = loc->nTelep] { return call("CIKKEDIT", {agtor, site}); }, "{||CIKKEDIT(agtor,nTelep)}");
    if (!call("AGKODELL", {agtor, picker, Value(), Value(), Value(true)}).logicalOr(false)) return Value(false);
    setAt(6, typed());
    if (stockKeepingOff()) return Value(false);
    if (rt::isEmpty(getAt(3))) {
      const auto made = producible();
      return Value(!made || *made > 0);
    }
    return Value(VANARU(getAt(3), getAt(6), Value(0), Value(0), Value(), Value(true), Value(), 6));
  }, "{||AGKODELL(agtor,{||CIKKEDIT(agtor,nTelep)},,,.T.).and.!KESZLKI().and.ARUELL()}"),
                              util::varValue("P_ASZAM_"), Value::array({agtor, Value(2)}));
  setSpec(articleRow, 10, util::varValue("cVKodGetPic"));
  rows.push_back(articleRow);
  const Value plainQtyCheck = block([nJel, storedQty] {
    const Value q = typed();
    if (q.numberOr(0) <= 0) return refusedQuantity();
    setAt(7, q);
    if (flag("lKiMozg") && !rt::isEmpty(getAt(3))) {
      if (!VANARU(getAt(3), getAt(6), q, nJel == 1 ? Value(0) : storedQty, Value(), Value(), Value(), 4)) return Value(false);
      setAt(7, typed());
    }
    return Value(FERTEKIR());
  }, "{||GETVAR()>0.and.(!lKiMozg.or.MENNYELL()).and.FERTEKIR()}");
  if (salePrice) rows.push_back(entrySpec(Value(7), always, plainQtyCheck, Value(true)));
  else rows.push_back(entrySpec(Value(7), always, block([loc, nJel, aElszAr, storedQty] {
    const Value q = typed();
    if (q.numberOr(0) <= 0) return refusedQuantity();
    setAt(7, q);
    FARIR(loc->nRegiCikk, Value(nJel), aElszAr);
    bool ok = true;
    if (rt::isEmpty(getAt(3))) {
      const auto made = producible();
      ok = !made || *made >= q.numberOr(0);
    } else {
      const Value booked = nJel == 1 ? Value(0) : storedQty;
      ok = VANARU(getAt(3), getAt(6), q, booked, Value(), Value(), Value(), 4);
      setAt(7, typed());
    }
    if (ok) FERTEKIR();
    return Value(ok);
  }, "{||GETVAR()>0.and.FARIR(nRegiCikk,nJel,aElszAr).and.MENNYELL().and.FERTEKIR()}"), Value(true)));
  const Value priceValid = block([] {
    if (typed().numberOr(0) <= 0) {
      entry::refusalNote("Az ár nullánál nagyobb szám legyen !");
      return Value(false);
    }
    setAt(8, typed());
    return Value(FERTEKIR());
  }, "{||GETVAR()>0.and.FERTEKIR()}");
  const Value recompute = nJel > 2 ? block([] { return Value(FERTEKIR(Value(true))); }, "{||FERTEKIR(.T.)}") : Value();
  rows.push_back(entrySpec(Value(8),
                           salePrice ? block([] { return Value(flag("lBeMozg")); }, "{||lBeMozg}")
                                     : block([] { return Value(flag("lBeMozg") && flag("lEgzaktAr")); }, "{||lBeMozg.and.lEgzaktAr}"),
                           priceValid, Value(), recompute));
  if (salePrice) {
    std::swap(rows[rows.size() - 2], rows[rows.size() - 1]);
    rows.push_back(entrySpec(Value(salePriceField), in, block([salePriceField] {
      if (typed().numberOr(0) <= 0) return Value(false);
      setAt(static_cast<size_t>(salePriceField), typed());
      return Value(true);
    }, "{||GETVAR()>0}")));
  }

  // The other party of a movement that came from another site or partner.
  std::optional<PartyTitles> titles;
  if (nJel > 1 && wa->fieldCount() > 8 && TableDesc::isDescriptor(forg) && TableDesc(forg).array().at(2).isArray() &&
      (!rt::isEmpty(wa->fieldGet(10)) || !rt::isEmpty(wa->fieldGet(11)))) {
    titles.emplace(forg, movementDirection(wa->fieldGet(2)) == "+");
    rows.push_back(entrySpec(Value(10), block([] { return Value(rt::isEmpty(getAt(11))); }, "{||Empty(aGet[11])}"),
                             block([tphely] {
                               if (!call("KODELLEDIT", {tphely, Value(false), Value(true), Value(true)}).logicalOr(false)) return Value(false);
                               setAt(10, typed());
                               return Value(FORGRAKTELL());
                             }, "{||KODELLEDIT(tphely,.F.,.T.,.T.).and.FORGRAKTELL()}"),
                             Value(), Value::array({tphely, Value(2)})));
    rows.push_back(entrySpec(Value(11), block([] { return Value(rt::isEmpty(getAt(10))); }, "{||Empty(aGet[10])}"),
                             block([] { return Value(FPARTELL()); }, "{||FPARTELL()}"), Value(),
                             Value::array({rt::publics::get("partner"), Value(2)})));
    const Value never = block([] { return Value(false); }, "{||.F.}");
    setSpec(rows[2], 2, never);
    if (rt::isEmpty(wa->fieldGet(3))) setSpec(rows[3], 2, never);
    if (rt::isEmpty(wa->fieldGet(4))) setSpec(rows[4], 2, never);
  }
  if (nJel > 1 && wa->fieldCount() > 8 && !rt::isEmpty(wa->fieldGet(9))) {
    Value voucher = entrySpec(Value(9));
    setSpec(voucher, 7, Value(1));
    rows.push_back(voucher);
  }
  if (nJel > 2 && wa->fieldCount() > 12 && rt::publics::get("nIllKulcs").isNumeric() && rt::publics::get("nIllKulcs").numberOr(0) == 9) {
    rows.push_back(entrySpec(Value(12)));
    rows.push_back(entrySpec(Value(13)));
  }
  const size_t valueSlot = nMezoDb + 1;
  const Value valueRef = Value::array({Value(call("R_IDSTR", {Value(21)}).stringOr("Érték")),
                                       block([valueSlot] { return getAt(valueSlot); }, "{||aGet[nMezoDb+1]}"), Value("N"),
                                       Value::number(static_cast<double>(valueSlot)), Value("ERTEK")});
  rows.push_back(entrySpec(valueRef, block([] { return Value(false); }, "{||.F.}"), Value(), Value("999,999,999.99")));
  std::vector<Value> positions(rows.size());
  positions.back() = Value::array({Value(0), Value(35)});
  const Value fields = Value::array(std::move(rows));

  setAt(valueSlot, Value(0));
  call("AGETGEN", {titles ? titles->value() : forg, fields, Value(nJel), Value(20)});
  Value first;
  if (nJel == 1) {
    const Value saved = util::varValue("aGetSav");
    if (saved.isArray() && saved.asArray()->size() >= 5 && !rt::isEmpty(saved.asArray()->at(5))) {
      for (int i = 2; i <= 5; ++i) setAt(static_cast<size_t>(i), saved.asArray()->at(i));
      first = Value(5);
    }
    Value proposal;
    if (rt::publics::get("lKulcsDbf").logicalOr(false)) {
      proposal = UJSORSZ(Value("FORG"), Value(1), Value(), Value(false));
    } else {
      bool& hide = rt::currentTask().settings.deleted;
      const bool was = hide;
      hide = false;
      wa->goBottom();
      proposal = Value::number(wa->eof() ? 1 : wa->fieldGet(1).numberOr(0) + 1);
      hide = was;
    }
    setAt(1, proposal);
  } else {
    loc->nRegiCikk = wa->fieldGet(6);
    KIVETELL(Value(true));
    setAt(valueSlot, Value::number(rt::money::times(wa->fieldGet(8).numberOr(0), wa->fieldGet(7).numberOr(0)), 2));
  }

  const uint32_t here = wa->recNo();
  const Value win = Value::array({Value(2), Value(5), Value(10), Value(72), Value(), Value(true), Value(3), Value(1)});
  const std::string title = byLanguage({"Árumozgás ", "Sonstige Umsatz ", "Other flow of goods "}) +
                            call("LMG", {Value(nJel), Value(true)}).stringOr("");
  const int key = static_cast<int>(
      call("AGETINP", {titles ? titles->value() : forg, win, Value(title), fields, Value(nJel), Value::array(std::move(positions)), Value(true), first}).numberOr(27));
  table::workAreas().select(areaNo);
  wa = table::workAreas().currentArea();
  if (wa->recNo() != here && save.isArray() && save.asArray()->size() >= 4) save.asArray()->at(4) = Value(wa->recNo());
  titles.reset();

  bool result = false, written = false;
  if ((nJel == 1 || nJel == 2) && key == 3) {
    if (nJel == 1) {
      const Value saved = util::varValue("aGetSav");
      if (saved.isArray() && saved.asArray()->size() >= 5)
        for (int i = 2; i <= 5; ++i) saved.asArray()->at(i) = getAt(static_cast<size_t>(i));
    }
    // The movement is one unit: numbered, written with its values and posted, or not kept.
    const bool material = materialCode(getAt(2));
    MovementUnit unit;
    unit.kind = "FORG_KARB";
    MovementOp op;
    op.kind = nJel == 1 ? MovementOp::Kind::Add : MovementOp::Kind::Change;
    op.number = nJel == 1 ? Value() : wa->fieldGet(1);
    op.fill = [&, nJel, material](table::WorkArea& w) {
      call("AGETFELD", {fields, Value(nJel)});
      if (util::logicalIfExists("SUTU_UJAR", {}, false) && aElszAr.asArray()->at(1).isNumeric()) {
        if (w.fieldPos("FAR2") > 0) w.fieldPut("FAR2", aElszAr.asArray()->at(1));
        if (w.fieldPos("FAR3") > 0) w.fieldPut("FAR3", aElszAr.asArray()->at(2));
      }
      const Value user = rt::publics::get("nRogz");
      if (w.fieldPos("FROGZDAT") > 0 && !rt::isEmpty(user) && (nJel == 1 || rt::isEmpty(w.fieldGet("FROGZDAT")))) {
        w.fieldPut("FROGZDAT", Value(rt::clock::today()));
        w.fieldPut("FROGZKOD", user);
      }
      if (material) {
        std::string digits;
        for (char c : call("DTOC", {w.fieldGet(5)}).stringOr(""))
          if (c != '.') digits += c;
        w.fieldPut(9, Value("GY" + digits));
      }
    };
    unit.ops.push_back(std::move(op));
    if (writeMovementUnit(unit) == MovementOutcome::Written) {
      table::workAreas().select(areaNo);
      wa = table::workAreas().currentArea();
      wa->goTo(unit.ops[0].record);
      setAt(1, unit.ops[0].number);
      const Posted now = Posted::of(*wa);
      if (now.price.numberOr(0) != getAt(8).numberOr(0)) setAt(8, now.price);
      if (nJel == 1 && material) {
        bom::ANYAGOZ(Value::number(ANYAGRAK()), now.article, now.qty, now.price, Value(rt::isEmpty(now.out) ? "+" : "-"), Value("u"),
                     Value(), Value(), now.code, now.date);
      }
      askPrint(now.number);
      result = written = true;
    }
  } else if (nJel == 3 && locked) {
    if (call("MMG", {Value(1)}).logicalOr(false)) {
      // What stands posted is taken back, whatever the article's stock mark says now.
      MovementUnit unit;
      unit.kind = "FORG_KARB";
      MovementOp op;
      op.kind = MovementOp::Kind::Remove;
      op.number = wa->fieldGet(1);
      unit.ops.push_back(std::move(op));
      if (writeMovementUnit(unit) == MovementOutcome::Written) {
        result = true;
        setVar("lTor", Value(true));
      }
    }
  }
  if (!written) call("AGETMEGJR");
  call("ABLAKZAR");
  table::workAreas().select(areaNo);
  if (locked) DB_IO(forg, DBIO_UNLOCK);
  DBREST(save);
  return result;
}

void FORG_FELV() {
  rt::PrivateScope scope;
  scope.declare("aGetSav", Value::array(std::vector<Value>(14)));
  while (FORG_KARB(Value(0), Value(1))) {
  }
}

VAB_REGISTER(stock_movement_entry) {
  rt::registerFunction("FORG_KARB", [](Args a) { return Value(FORG_KARB(a[1], a[2])); }, 0, 2);
  rt::registerEntryPoint("FORG_FELV", [](Args) { FORG_FELV(); return Value(); }, 0, 0);
}

}  // namespace vab::stock
