// The supply item form's field table. The checks run in the order written and stop at the first
// that fails, so the cursor stays in the entry; the computed entries are refreshed through the
// item value routines, which the checks call by name with the entry numbers of this table.
#include "purchase/supplies/item_form.h"

#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "purchase/supplies/item_values.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"

namespace vab::purchase::supplies {

using lookup::common::block;
using rt::Value;
using util::pick3;

namespace {

constexpr const char* kPic = "999,999,999.99";

using rt::at;
Value entry(const Value& what) {
  std::vector<Value> e(10);
  e[0] = what;
  return Value::array(std::move(e));
}
void setEl(const Value& e, size_t n, const Value& v) { e.asArray()->items[n - 1] = v; }
bool recompute(int from, int to = 0) {
  std::vector<Value> argv{Value(from)};
  if (to) argv.emplace_back(to);
  return rt::callFunction("BSTETSZAM", rt::Args(std::span<Value>(argv))).logicalOr(true);
}
std::string recomputeText(int from, int to = 0) {
  return "BSTetSzam(" + std::to_string(from) + (to ? "," + std::to_string(to) : std::string()) + ")";
}
Value recomputeBlock(int from, int to = 0) {
  return block([from, to] { return Value(recompute(from, to)); }, "{||" + recomputeText(from, to) + "}");
}
// The entered value of an item field (the form's aGet holds the item's fields by position).
double entered(int pos) { return at(util::varValue("aGet"), static_cast<size_t>(pos)).numberOr(0); }
bool checked(const char* fn, std::vector<Value> args) {
  return rt::callFunction(fn, rt::Args(std::span<Value>(args))).logicalOr(false);
}
// The article check with its picker of the supply's site.
bool articleKnown(const Value& agtor, const Value& site) {
  const Value pick(rt::CodeBlock::fromFunction([agtor, site](rt::Args) {
    return rt::callFunction("CIKKEDIT", {agtor, site, Value(), Value(true)});
  }, "{||CikkEdit(agtor,nTelepKod,,.T.)}"));
  return checked("AGKODELL", {agtor, pick, Value(), Value(), Value(true)});
}
bool priceProposal() { return checked("ELSZARBEIR", {Value(true)}); }

// The article: known, then what follows from it refreshed, and the settlement-price proposal;
// the domestic form refreshes before the proposal, the foreign one after it.
Value articleValid(const Value& agtor, const Value& site, int from, int to, bool proposalFirst) {
  const std::string text = "{||AgKodEll(agtor,bCikkEdit,,,.T.).and." +
                           (proposalFirst ? "ElszArBeir(.T.).and." + recomputeText(from, to)
                                          : recomputeText(from, to) + ".and.ElszArBeir(.T.)") + "}";
  return block([agtor, site, from, to, proposalFirst] {
    if (!articleKnown(agtor, site)) return Value(false);
    if (proposalFirst) return Value(priceProposal() && recompute(from, to));
    return Value(recompute(from, to) && priceProposal());
  }, text);
}
// The quantity: the values refreshed, never 0, then the stock check of the site or of the
// item's own warehouse.
Value quantityValid(int from, int qtyPos, const Value& site, int warehousePos) {
  const std::string check = warehousePos > 0 ? "VanAruGBR(nRaktPos)" : "VanAruGB(nTelepKod)";
  return block([from, qtyPos, site, warehousePos] {
    if (!recompute(from)) return Value(false);
    if (entered(qtyPos) == 0) return Value(false);
    if (warehousePos > 0) return Value(checked("VANARUGBR", {Value(warehousePos)}));
    return Value(checked("VANARUGB", {site}));
  }, "{||" + recomputeText(from) + ".and.aGet[" + std::to_string(qtyPos) + "]<>0.and." + check + "}");
}
Value priceValid(int from, int pricePos) {
  return block([from, pricePos] { return Value(recompute(from) && entered(pricePos) != 0); },
               "{||" + recomputeText(from) + ".and.aGet[" + std::to_string(pricePos) + "]<>0}");
}

}  // namespace

ItemForm supplyItemForm(const ItemLayout& l) {
  table::WorkArea* w = table::workAreas().currentArea();
  const int fc = l.fieldCount;
  const int qtyPos = w && w->fieldPos("BEMENNY") > 0 ? w->fieldPos("BEMENNY") : 4;
  const int pricePos = w && w->fieldPos("BEEGYSAR") > 0 ? w->fieldPos("BEEGYSAR") : 5;
  const Value agtor = rt::publics::get("agtor");
  const Value site = l.nTelepKod;
  const int nJel = l.nJel;
  const Value multiplier = l.lBelf ? Value(0) : Value::number(l.nDevSzorz);

  auto shownField = [](int n) {
    Value e = entry(Value(n));
    setEl(e, 7, Value(1));
    return e;
  };
  // A computed entry: {heading, {||RGet(FCount()+k)}, "C", FCount()+k, ""}, its value fifth.
  auto computed = [fc](int k, const std::string& heading, const Value& value, bool picture) {
    const int slot = fc + k;
    Value e = entry(Value::array({Value(heading), block([slot] { return util::callIfExists("RGET", {Value(slot)}); },
                                                        "{||RGet(FCount()+" + std::to_string(k) + ")}"),
                                  Value("C"), Value(slot), Value("")}));
    if (picture) setEl(e, 4, Value(kPic));
    setEl(e, 5, value);
    setEl(e, 7, Value(1));
    return e;
  };
  auto teszam = [nJel, multiplier](const char* kind) {
    const std::string k = kind;
    return block([nJel, multiplier, k] {
      table::WorkArea* cur = table::workAreas().currentArea();
      return TESZAM(Value(nJel), cur && !cur->eof() ? cur->fieldGet(1) : Value(), Value(k), multiplier, Value(kPic));
    }, "{||TESzam(nJel,FieldGet(1),'" + k + "'," + (multiplier.numberOr(0) == 0 ? "0" : "nDevSzorz") + ",cPic)}");
  };
  auto articleField = [](const Value& n, const Value& domestic = {}, const Value& alt = {}) {
    std::vector<Value> args{n};
    if (!domestic.isNil()) args.push_back(domestic), args.push_back(alt);
    return block([args] { return rt::callFunction("TAGKIF", args); }, "{||TAgKif(" + std::to_string(static_cast<int>(n.numberOr(0))) + ")}");
  };
  const std::string unitHeading = [&] {
    table::WorkArea* a = TableDesc::isDescriptor(agtor) ? table::workAreas().area(table::workAreas().areaOf(TableDesc(agtor).alias())) : nullptr;
    const int amee = a ? a->fieldPos("AMEE") : 0;
    return amee > 0 ? at(at(agtor, 3), static_cast<size_t>(amee)).stringOr("") : std::string();
  }();

  std::vector<Value> form;
  form.push_back(shownField(2));
  Value article = entry(Value(3));
  setEl(article, 2, recomputeBlock(5));
  setEl(article, 5, Value::array({agtor, Value(2)}));
  form.push_back(article);
  Value quantity = entry(Value(4));
  form.push_back(quantity);
  Value price = entry(Value(5));
  setEl(price, 5, recomputeBlock(5));
  form.push_back(price);
  form.push_back(computed(1, unitHeading, articleField(Value(3)), false));
  std::vector<size_t> beside;
  if (l.lBelf) {
    setEl(article, 3, articleValid(agtor, site, 5, 6, false));
    setEl(article, 4, rt::publics::get("P_ASZAM_"));
    setEl(article, 10, util::varValue("cVKodGetPic"));
    setEl(quantity, 3, quantityValid(7, qtyPos, site, 0));
    setEl(price, 3, priceValid(7, pricePos));
    form.push_back(computed(3, pick3("ÁFA kulcs", "MWST Satz", "VAT perc."), articleField(Value(6), Value(true), Value(l.nAFAE)), false));
    form.push_back(computed(2, pick3("Nettó érték", "Nettowert", "Net value"), teszam("N"), true));
    form.push_back(computed(4, pick3("Számla netto ", "Rechn. netto ", "Invoice net"), teszam("SN"), true));
    form.push_back(computed(5, pick3("ÁFA érték", "WMST Wert", "VAT value"), teszam("A"), true));
    form.push_back(computed(6, pick3("Számla ÁFA   ", "Rechn.MWST W.", "Inv. VAT value"), teszam("SA"), true));
    form.push_back(computed(7, pick3("Bruttó érték", "Bruttowert", "Gross value"), teszam("B"), true));
    form.push_back(computed(8, pick3("Számla brutto", "Rechn. brutto", "Gross Inv. v."), teszam("SB"), true));
    form.push_back(shownField(6));
    form.push_back(computed(9, pick3("Ért.elsz.áron", "Buchungswert", "Booking value"), teszam("E"), true));
    beside = {8, 10, 12, 14};
  } else {
    setEl(article, 3, articleValid(agtor, site, 5, 5, true));
    setEl(quantity, 3, quantityValid(6, qtyPos, site, 0));
    setEl(price, 3, priceValid(6, pricePos));
    const std::string value = pick3("Érték", "Wert", "Value"), invoice = pick3("Számla érték", "Rechnungswert", "Invoice value");
    form.push_back(computed(2, pick3("Egységár Ft", "Einzelpr.Ft", "Unit price"), teszam("F"), true));
    form.push_back(computed(3, value + " " + l.currency, teszam("N"), true));
    form.push_back(computed(4, invoice, teszam("SN"), true));
    form.push_back(computed(5, value + " Ft", teszam("A"), true));
    form.push_back(computed(6, invoice + " Ft", teszam("SA"), true));
    form.push_back(shownField(6));
    form.push_back(computed(7, pick3("Ért.elsz.áron", "Buchungswert", "Booking value"), teszam("E"), true));
    beside = {8, 10, 12};
  }
  std::vector<Value> positions(form.size());
  for (size_t n : beside) positions[n - 1] = Value::array({Value(0), Value(36)});

  // The item's own warehouse third, before the quantity; the checks after it count one further.
  if (l.nRaktPos > 0) {
    Value store = entry(Value(l.nRaktPos));
    if (l.lJovair) {
      setEl(store, 3, block([] { return Value(checked("KRAKTTP", {})); }, "{||KRaktTp()}"));
    } else {
      const Value tphely = rt::publics::get("tphely");
      const int order = TableDesc::isDescriptor(tphely) && TableDesc(tphely).indexCount() >= 2 ? 2 : 1;
      setEl(store, 3, block([tphely, order] {
              return Value(checked("KODELLEDIT", {tphely, Value(true), Value(false), Value(true), Value(order)}));
            }, "{||KodEllEdit(tphely,.T.,.F.,.T.," + std::to_string(order) + ")}"));
    }
    setEl(store, 5, Value::array({rt::publics::get("tphely"), Value(2)}));
    form.insert(form.begin() + 2, store);
    positions.insert(positions.begin() + 2, Value());
    setEl(article, 2, recomputeBlock(6));
    setEl(article, 3, articleValid(agtor, site, 6, 7, false));
    setEl(quantity, 3, quantityValid(7, qtyPos, site, l.nRaktPos));
    setEl(price, 3, priceValid(7, pricePos));
    setEl(price, 5, recomputeBlock(6));
  }
  return {Value::array(std::move(form)), Value::array(std::move(positions))};
}

}  // namespace vab::purchase::supplies
