// What the clerk sees of the document's lines: the line browse's columns, the line form's field
// list and where its document totals stand, the footer sums, the colour of a deleted line and
// the bounds of the document's lines. Optional line fields (warehouse, VAT code, remark, size
// group) and the document's currency shape them, in a fixed order.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/prices/price_list.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/invoices/screen_texts.h"
#include "sales/lines/article_fields.h"
#include "sales/lines/editor_setup.h"
#include "sales/lines/line_helpers.h"
#include "sales/lines/line_values.h"
#include "ui/entry/field_access.h"
#include "ui/entry/refusal_note.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"

namespace vab::sales::lines {

using rt::Value;

namespace {

using rt::at;

using util::pick3;

using lookup::common::block;

// An entry of the line form: element 1 the field or display spec, the rest NIL until set.
Value entry(const Value& what) {
  std::vector<Value> e(10);
  e[0] = what;
  return Value::array(std::move(e));
}
void setEl(const Value& e, size_t n, const Value& v) { e.asArray()->items[n - 1] = v; }

// The article table's short heading n.
std::string articleHeading(const Value& agtor, size_t n) { return at(at(agtor, 3), n).stringOr(""); }

int fieldCount() {
  table::WorkArea* w = table::workAreas().currentArea();
  return w ? w->fieldCount() : 0;
}

bool evalTrue(const Value& v) { return v.logicalOr(false); }

// A line of no quantity is no sale: letters typed into the quantity come to 0 as well. The clerk
// is told and the entry stays, so that the next figure typed is the quantity, not the price.
bool quantityGiven() {
  const Value line = util::varValue("aGet");
  if (!line.isArray() || at(line, 4).numberOr(0) != 0) return true;
  entry::refusalNote("A mennyiség nem lehet nulla !");
  return false;
}

void insertAt(std::vector<Value>& list, size_t pos, const Value& v) {
  if (pos - 1 > list.size()) list.resize(pos - 1);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(pos - 1), v);
}

// The amount columns show, and sum in their footers, with thousands and two decimals, as the
// line's own unit price does.
constexpr const char* kAmount = "999,999,999.99";

}  // namespace

// The headings of the line editor, picked once per opening in the user's language.
struct LineHeadings {
  std::string unit = pick3("Menny.egység", "Mengeeinheit", "Unit");
  std::string vatRate = pick3("ÁFA kulcs", "MWST Satz", "VAT rate");
  std::string headerDiscount = pick3("Szlafej eng.", "R.Kopf Rabat", "Invoice dscnt");
  std::string netValue = pick3("Nettó érték", "Nettowert", "Net value");
  std::string docNet = pick3("Számla netto ", "Rechn. netto ", "Invoice net");
  std::string vatValue = pick3("ÁFA érték", "MWST Wert", "VAT value");
  std::string docVat = pick3("Számla ÁFA   ", "Rechn.MWST W.", "Inv.VAT value");
  std::string grossValue = pick3("Bruttó érték", "Brutto Wert", "Gross value");
  std::string docGross = pick3("Számla brutto", "Rechn. brutto", "Inv. gross v.");
  std::string net = pick3("Nettó", "Netto", "Net");
  std::string gross = pick3("Bruttó", "Brutto", "Gross");
  std::string vat = pick3("ÁFA", "MWST", "VAT");
  std::string docValue = pick3("Számla érték", "Rechnungwert", "Invoice value");
  std::string value = pick3("Érték", "Wert", "Value");
  std::string vatFt = pick3("ÁFA Ft", "MWS Ft", "VAT Ft");
  std::string unitPriceFt = pick3("Egységár Ft", "Einzelpr.Ft", "Unit price");
  std::string articleName = pick3("Áru megnevezése", "Artikelbezeichnung", "Article description");
};

void LineEditor::buildColumns() {
  const LineHeadings h;
  const Value agtor = MELYAGTOR();
  const int nJel = args_.nJel;
  // The lines' area when a block runs, not when it is built: a new document's lines move to
  // their work table after the columns are made.
  const std::shared_ptr<int> lineArea = lineFileNow_;
  const Value rate = nSzorzo;
  const int afae = nAFAE;
  const bool domestic = lBelfoldi;
  const int vatPos = nSzTAfaPos;
  const int headerArea = nSzlaFej;
  const Value priceLevel = args_.nJellAr;
  const Value site = args_.nTelepKod;
  const Value pickArticle = bCikkEdit;
  const Value number = args_.nSzlSzam;
  table::WorkArea* lw = table::workAreas().area(nSzlaTetFile);
  nRaktPos = lw ? lw->fieldPos("STRAKTAR") : 0;
  const int remarkPos = remarks && lw ? MEGJMEZOPOS() : 0;
  const bool currency = !rt::isEmpty(cDevNem) && !cDevNem.isNil();

  // 1: the base columns.
  std::vector<Value> cols{Value(2), Value(3), Value(4), Value(5), Value(6)};
  cols.push_back(Value::array({Value(articleHeading(agtor, 3)), block([] { return AGKIF(Value(3)); }, "{||AgKif(3 )}"), Value("C")}));
  cols.push_back(Value::array({Value(h.netValue), block([nJel, lineArea] {
                                 return Value::number(rt::val(ARSZAM(Value(nJel), Value(*lineArea))).value);
                               }, "{||Val(ArSzam(nJel,nSzlaTetFile))}"),
                               Value("N"), Value(kAmount)}));
  const Value nameField = rt::publics::get("nAgMezo");
  cols.push_back(Value::array({Value(h.articleName), block([nameField] { return AGKIF(nameField); }, "{||AgKif(nAgMezo)}"), Value("C")}));
  cols.push_back(Value::array({Value(articleHeading(agtor, 6)), block([vatPos, nJel, headerArea] {
                                 if (vatPos == 0) return MAGKIF(Value(6), Value(nJel), Value(headerArea));
                                 table::WorkArea* w = table::workAreas().currentArea();
                                 return w ? w->fieldGet(vatPos) : Value();
                               }, "{||if(nSzTAfaPos=0,MAgKif(6 ,nJel,nSzlaFej),FieldGet(nSzTAfaPos))}"),
                               Value("C")}));
  if (lForint) {
    cols.push_back(Value::array({Value(h.vatFt), block([] { return Value::number(rt::val(prices::BRUTTOSZAM(0, false)).value); },
                                                       "{||Val(BruttoSzam(0))}"),
                                 Value("N"), Value(kAmount)}));
    cols.push_back(Value::array({Value(h.gross), block([] { return Value::number(rt::val(prices::BRUTTOSZAM(1, false)).value); },
                                                       "{||Val(BruttoSzam(1))}"),
                                 Value("N"), Value(kAmount)}));
  } else {
    cols.push_back(Value::array({Value(h.value + " Ft"), block([rate] { return Value::number(rt::val(prices::SZFTSZAM(1, rate)).value); },
                                                               "{||Val(SzFtSzam(1,nSzorzo))}"),
                                 Value("N"), Value(kAmount)}));
    cols.push_back(Value::array({Value(h.unitPriceFt), block([rate] { return Value::number(rt::val(prices::SZFTSZAM(0, rate)).value); },
                                                             "{||Val(SzFtSzam(0,nSzorzo))}"),
                                 Value("N"), Value(kAmount)}));
  }

  // 2-3: the line form; variant B has the remark as entry 6 and every later entry one down.
  Value aMellePos = Value::array({Value(0), Value(36)});
  const bool b = remarkPos > 0;
  const int d = b ? 1 : 0;
  const int fc = fieldCount();
  auto computed = [&](int k, const std::string& heading) {
    const int slot = fc + k;
    return entry(Value::array({Value(heading), block([slot] { return util::callIfExists("RGET", {Value(slot)}); },
                                                     "{||RGet(FCount()+k)}"),
                               Value("C"), Value(slot), Value("")}));
  };
  auto recompute = [](int from, int to) {
    return block([from, to] { return Value(KSTETSZAM(Value(from), to ? Value(to) : Value())); }, "{||KSTetSzam(n)}");
  };
  std::vector<Value> form;
  {
    Value e = entry(Value(2));
    setEl(e, 5, block([lineArea] { KSTETFILE(Value(*lineArea)); return Value(); }, "{||KSTetFile(nSzlaTetFile)}"));
    setEl(e, 7, Value(1));
    form.push_back(e);
  }
  Value articleEntry = entry(Value(3));
  setEl(articleEntry, 2, recompute(6 + d, 0));
  const int after = 6 + d, afterTo = 8 + d;
  setEl(articleEntry, 3, block([agtor, pickArticle, priceLevel, vatPos, domestic, after, afterTo] {
          const bool ok = rt::callFunction("AGKODELL", {agtor, pickArticle, priceLevel, Value(), Value(true), Value(vatPos), Value(domestic)})
                              .logicalOr(false);
          if (!ok) return Value(false);
          if (!KSTETSZAM(Value(after), Value(afterTo))) return Value(false);
          return Value(KEDVSET());
        }, "{||AgKodEll(agtor,bCikkEdit,nJellAr,,.T.,nSzTAfaPos,lBelfoldi).and. KSTetSzam(6,8).and.KedvSet()}"));
  setEl(articleEntry, 4, rt::publics::get("P_ASZAM_"));
  setEl(articleEntry, 5, Value::array({agtor, Value(2)}));
  setEl(articleEntry, 10, util::varValue("cVKodGetPic"));
  form.push_back(articleEntry);
  const int valuesFrom = 9 + d;
  Value quantityEntry = entry(Value(4));
  setEl(quantityEntry, 3, block([valuesFrom, site] {
          if (!quantityGiven() || !KSTETSZAM(Value(valuesFrom))) return Value(false);
          if (!VANARUG(site)) return Value(false);
          return Value(prices::AGNEMVOLTMEG());
        }, "{||KSTetSzam(9).and. VanAruG(nTelepKod).and.AgNemVoltMeg()}"));
  form.push_back(quantityEntry);
  Value priceEntry = entry(Value(5));
  setEl(priceEntry, 3, recompute(valuesFrom, 0));
  form.push_back(priceEntry);
  Value discountEntry = entry(Value(6));
  setEl(discountEntry, 3, recompute(valuesFrom, 0));
  setEl(discountEntry, 5, recompute(6 + d, 0));
  form.push_back(discountEntry);
  if (b) form.push_back(entry(Value(remarkPos)));
  {
    Value e = computed(1, h.unit);
    setEl(e, 5, block([] { return TAGKIF(Value(3)); }, "{||TAgKif(3 )       }"));
    setEl(e, 7, Value(1));
    form.push_back(e);
  }
  Value vatEntry = computed(2, h.vatRate);
  if (vatPos == 0) {
    setEl(vatEntry, 5, block([domestic, afae] { return TAGKIF(Value(6), Value(domestic), Value(afae)); }, "{||TAgKif(6 ,lBelfoldi,nAFAE)}"));
  } else {
    setEl(vatEntry, 5, block([vatPos] {
            table::WorkArea* w = table::workAreas().currentArea();
            return w ? w->fieldGet(vatPos) : Value();
          }, "{||FieldGet(nSzTAfaPos)}"));
  }
  setEl(vatEntry, 7, Value(1));
  form.push_back(vatEntry);
  {
    Value e = computed(3, h.headerDiscount);
    setEl(e, 4, Value("999.99"));
    setEl(e, 5, block([] { return TSZFENG(); }, "{||TSzfEng()}"));
    setEl(e, 7, Value(1));
    form.push_back(e);
  }
  auto valueBlock = [nJel, rate, afae, domestic](const char* kind) {
    const std::string k = kind;
    return block([nJel, rate, afae, domestic, k] {
      table::WorkArea* w = table::workAreas().currentArea();
      const Value doc = w && w->fieldCount() >= 1 ? w->fieldGet(1) : Value();
      return TESZAM(Value(nJel), doc, Value(k), rate, Value(afae), Value(domestic));
    }, "{||TESzam(nJel,FieldGet(1),kind,nSzorzo,nAFAE,lBelfoldi)}");
  };
  const std::string valueHeadings[6] = {h.netValue, h.docNet, h.vatValue, h.docVat, h.grossValue, h.docGross};
  const char* kinds[6] = {"N", "SN", "A", "SA", "B", "SB"};
  // A value column of the line form, its value computed by TESzam of its kind.
  auto valueEntry = [&](int k, const std::string& heading, const char* kind) {
    Value e = computed(k, heading);
    setEl(e, 4, Value("999,999,999.99"));
    setEl(e, 5, valueBlock(kind));
    setEl(e, 7, Value(1));
    return e;
  };
  for (int i = 0; i < 6; ++i) form.push_back(valueEntry(4 + i, valueHeadings[i], kinds[i]));
  if (b) cols.push_back(Value(remarkPos));

  // 4: the footer sums.
  std::vector<Value> sums;
  auto sum = [](int col, int kind, const Value& r, bool inCurrency) {
    return Value::array({Value(col), Value(rt::CodeBlock::fromFunction([kind, r, inCurrency](rt::Args a) {
                           return Value(TETSUMSTR(Value(kind), r, a[1], inCurrency ? Value(true) : Value()));
                         }, "{|oCol|TetSumStr(n,,oCol)}"))});
  };
  nErtekPos = 0;
  if (currency) {
    nErtekPos = b ? 10 : 9;
    sums = {sum(7, 1, rate, true), sum(10, 2, rate, false)};
    aMellePos = Value::array({Value(0), Value(33)});
  } else {
    sums = {sum(7, 1, Value(), false), sum(10, 2, Value(), false), sum(11, 3, Value(), false)};
  }

  // 5: positions; the document totals beside the line value of the same kind.
  std::vector<Value> pos(form.size());
  for (int n : {8, 10, 12, 14}) pos[static_cast<size_t>(n + d - 1)] = aMellePos;

  // 6: a corrective invoice takes any quantity.
  if (lHelyesbit) setEl(form[2], 3, block([] { return Value(true); }, "{||.T.}"));
  // 7: the line's own VAT code is edited.
  if (vatPos > 0) setEl(form[static_cast<size_t>(7 + d - 1)], 1, Value(vatPos));

  // 8: the line's warehouse.
  if (nRaktPos > 0) {
    const int rp = nRaktPos;
    insertAt(cols, 3, Value(rp));
    Value e = entry(Value(rp));
    setEl(e, 3, block([] { return Value(util::callOrSay("KRAKTTP", {}, pick3("A raktár választása", "Die Lagerwahl", "The warehouse choice"))
                                            .logicalOr(false)); },
                      "{||KRaktTp()}"));
    setEl(e, 5, Value::array({rt::publics::get("tphely"), Value(2)}));
    insertAt(form, 3, e);
    insertAt(pos, 3, Value());
    for (Value& s : sums) s.asArray()->items[0] = Value::number(s.asArray()->at(1).numberOr(0) + 1);
    // The partner's standing discount fills the line here too, as it does without a warehouse.
    setEl(form[1], 3, block([agtor, priceLevel, vatPos, domestic] {
            const Value allSites(rt::CodeBlock::fromFunction([agtor](rt::Args) {
              return util::callIfExists("CIKKEDIT", {agtor, Value(0), Value(), Value(true)});
            }, "{||CikkEdit(agtor,0,,.T.)}"));
            if (!rt::callFunction("AGKODELL", {agtor, allSites, priceLevel, Value(), Value(true), Value(vatPos), Value(domestic)}).logicalOr(false))
              return Value(false);
            return Value(KEDVSET());
          }, "{||AgKodEll(agtor,{||CikkEdit(agtor,0,,.T.)},nJellAr,,.T.,nSzTAfaPos,lBelfoldi).and.KedvSet()}"));
    // A corrective invoice keeps lines of no quantity.
    const bool corrective = lHelyesbit;
    setEl(form[3], 3, block([valuesFrom, rp, corrective] {
            if ((!corrective && !quantityGiven()) || !KSTETSZAM(Value(valuesFrom))) return Value(false);
            return Value(VANARUGR(Value(rp)));
          }, "{||KSTetSzam(9).and.VanAruGR(nRaktPos)}"));
    if (nErtekPos) nErtekPos += 1;
  }

  // 9: the size group, for documents in a currency only. Its sums stay under the columns they
  // total: the group moves those columns by seven.
  const int p = lw ? lw->fieldPos("SZMERET") : 0;
  if (p > 0 && !lForint) {
    for (int f : {p + 6, p + 7, p + 4, p + 3, p + 2, p + 1, p}) {
      insertAt(cols, 11, Value(f));
      Value e = entry(Value(f));
      if (f == p + 3) setEl(e, 3, recompute(10, 0));
      if (f == p + 4) {
        setEl(e, 2, block([] { return Value(util::varValue("aGet").isArray() && at(util::varValue("aGet"), 15).numberOr(0) > 0); },
                          "{||aGet[15]>0}"));
        setEl(e, 3, block([] {
                const Value v = entry::GETVAR();
                const std::string s = v.stringOr("");
                return Value(!s.empty() && std::string("IN").find(s) != std::string::npos);
              }, "{||GetVar()$'IN'}"));
        setEl(e, 4, Value("!"));
      }
      insertAt(form, 6, e);
      insertAt(pos, 6, Value());
    }
    for (Value& s : sums) {
      const double col = s.asArray()->at(1).numberOr(0);
      if (col >= 11) s.asArray()->items[0] = Value::number(col + 7);
    }
    setEl(form[1], 3, block([agtor, pickArticle, priceLevel, vatPos, domestic, after, afterTo] {
            const bool ok = rt::callFunction("AGKODELL", {agtor, pickArticle, priceLevel, Value(), Value(true), Value(vatPos), Value(domestic)})
                                .logicalOr(false);
            if (!ok || !KSTETSZAM(Value(after), Value(afterTo)) || !KEDVSET()) return Value(false);
            return Value(SULYBEALL());
          }, "{||AgKodEll(agtor,bCikkEdit,nJellAr,,.T.,nSzTAfaPos,lBelfoldi).and. KSTetSzam(6,8).and.KedvSet().and.SulyBeall()}"));
    if (nErtekPos) nErtekPos += 7;
  }

  // 10: the bounds of the document's lines.
  auto docField = [] {
    table::WorkArea* w = table::workAreas().currentArea();
    return w && w->fieldCount() >= 1 ? w->fieldGet(1) : Value();
  };
  bTetBof = block([docField, number] {
    table::WorkArea* w = table::workAreas().currentArea();
    return Value(!w || w->bof() || rt::compareValues(docField(), number) < 0);
  }, "{||Bof().or.Fieldget(1 )<nSzlSzam}");
  bTetEof = block([docField, number] {
    table::WorkArea* w = table::workAreas().currentArea();
    return Value(!w || w->eof() || rt::compareValues(docField(), number) > 0);
  }, "{||Fieldget(1 )>nSzlSzam.or.Eof()}");

  // 11: the value entries of a document in a currency.
  if (currency) {
    const size_t n = static_cast<size_t>(nErtekPos) - 1;
    const std::string code = cDevNem.stringOr("");
    auto heading = [&](size_t i, const std::string& text) {
      Value spec = at(form[n + i], 1);
      spec.asArray()->items[0] = Value(text);
    };
    heading(0, h.value + " " + code);
    heading(1, h.docValue + " " + code);
    heading(2, h.vat);
    heading(3, h.vat);
    heading(4, h.value + " HUF");
    heading(5, h.docValue + " HUF");
    if (afae > 0 || domestic) {
      const std::string cur[6] = {h.net + " " + code, h.docNet + " " + code, h.vat + " " + code,
                                  h.docVat + " " + code, h.gross + " " + code, h.docGross + " " + code};
      const char* curKinds[6] = {"C", "SC", "D", "SD", "E", "SE"};
      for (size_t i = 0; i < 6; ++i) {
        heading(i, cur[i]);
        setEl(form[n + i], 5, valueBlock(curKinds[i]));
      }
      const std::string ft[6] = {h.netValue + " Ft", h.docNet + " Ft", h.vatValue + " Ft",
                                 h.docVat + " Ft", h.grossValue + " Ft", h.docGross + " Ft"};
      for (int i = 0; i < 6; ++i) {
        form.push_back(valueEntry(10 + i, ft[i], kinds[i]));
        pos.push_back(i % 2 ? aMellePos : Value());
      }
    } else {
      heading(0, h.value + " " + code);
      setEl(form[n], 5, valueBlock("C"));
      heading(1, h.docValue + " " + code);
      setEl(form[n + 1], 5, valueBlock("SC"));
    }
  }

  columns = Value::array(std::move(cols));
  colorRule = Value::array({block([] {
    table::WorkArea* w = table::workAreas().currentArea();
    const bool gone = w && w->deleted();
    return Value::array({Value(gone ? 1 : 3), Value(gone ? 2 : 4)});
  }, "{||if(Deleted(),{1,2},{3,4})}")});
  rt::assignVar("TBFldVez", Value::array(std::move(form)));
  rt::assignVar("TBFldPos", Value::array(std::move(pos)));
  rt::assignVar("aTetSumBlock", Value::array(std::move(sums)));
  (void)evalTrue;
}

}  // namespace vab::sales::lines
