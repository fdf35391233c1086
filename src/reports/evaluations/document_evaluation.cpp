#include "reports/evaluations/document_evaluation.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/keys/keys.h"
#include "finance/tables/money.h"
#include "master/partners/form_aids.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "reports/doclists/criteria_blocks.h"
#include "reports/doclists/list_frame.h"
#include "reports/evaluations/criteria_window.h"
#include "reports/evaluations/invoice_values.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/entry_check.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::evaluations {

using rt::Args;
using rt::Value;
using util::callIfExists;
using util::varValue;
using lookup::common::block;
using lookup::common::check;

namespace {

using util::arr;
using util::item;
using util::sizeOf;
using util::textOf;

table::WorkArea* current() { return table::workAreas().currentArea(); }
Value fieldOf(int n) {
  table::WorkArea* w = current();
  return w && n <= w->fieldCount() ? w->fieldGet(n) : Value();
}
bool deletedHere() {
  table::WorkArea* w = current();
  return w && w->deleted();
}
int headerFieldPos(const char* name) {
  table::WorkArea* w = current();
  return w ? w->fieldPos(name) : 0;
}

bool on(const char* name) { return db::switchOn(name); }
std::string yesLetter() { return txt("I", "J", "Y"); }

Value expr(const std::string& title, std::function<Value()> fn, const std::string& src, const char* type) {
  return arr({Value(title), block(std::move(fn), src), Value(type)});
}

// A criteria entry whose value must be one of the letters of `set` (a blank sets no condition).
Value letters(const std::string& set) {
  return check([set] { return GLELL(Value(set)); }, "{||GLELL(\"" + set + "\")}");
}

// KODELLEDIT over the code table in the variable `table`: picker flag, an empty code allowed, the
// text shown (NIL: the fourth argument left out).
Value codeCheck(const char* table, bool picker, bool shown) {
  const std::string src = std::string("{||KODELLEDIT(") + table + (picker ? ",.T." : ",.F.") + ",.T." + (shown ? ",.T." : ",NIL") + ")}";
  return check([table, picker, shown] {
    const Value d = varValue(table);
    if (!TableDesc::isDescriptor(d)) return true;
    return util::logicalIfExists("KODELLEDIT", {d, Value(picker), Value(true), shown ? Value(true) : Value()}, true);
  }, src);
}

Value placeCheck() {
  return check([] {
    const Value d = varValue("szhtorzs");
    if (!TableDesc::isDescriptor(d)) return true;
    const Value picker = block([d] {
      return callIfExists("KODEDIT", {d, Value(1), Value(true), arr({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1), Value(1)})});
    }, "{||KODEDIT(szhtorzs,1,.T.,{1,1,23,45,NIL,.T.,1,1})}");
    return util::logicalIfExists("KODELL", {d, picker, Value(true)}, true);
  }, "{||KODELL(szhtorzs,{||KODEDIT(szhtorzs,1,.T.,{1,1,23,45,NIL,.T.,1,1})},.T.)}");
}

using doclists::lineSpec;

struct Rows {
  std::vector<Value> specs, options;
  void add(const Value& spec, const Value& option) {
    specs.push_back(spec);
    options.push_back(option);
  }
  void clear() {
    specs.clear();
    options.clear();
  }
};

Value shopCodeRow() {
  return expr("Bolt kód", [] { return Value(std::string(rt::substr(textOf(fieldOf(1)), 5, 1))); }, "{||SubStr(FieldGet(1),5,1)}", "C");
}

void widen(Value& window, int by) {
  rt::Array& w = *window.asArray();
  w.at(2) = Value::number(w.at(2).numberOr(0) - by);
  w.at(4) = Value::number(w.at(4).numberOr(0) + by);
}

// The signed (credit-note) absolute value.
double signedAbs(double v) { return db::SZFEJSZORZO() * std::abs(v); }

Value money(double v, const char* picture = "9999999999.99") { return VALTRANSFORM(Value::number(v, 2), picture); }

Value numberColumn(const std::string& title, std::function<double()> fn, const std::string& src, const char* picture = "9999999999.99") {
  return arr({Value(title), block([fn = std::move(fn), picture] { return money(fn(), picture); }, src), Value("N")});
}

Value columnOfSet(const Value& set, size_t n) { return item(set, n); }

std::string titleOf(const Value& column) { return textOf(item(column, 1)); }

}  // namespace

Value ERT_KIMF2(const Value& lBrutto, const Value& lNapi) {
  VAB_PROC("ERT_KIMF2");
  const Value desc = varValue("szlafej");
  if (!TableDesc::isDescriptor(desc)) return arr({arr({}), arr({}), Value(""), Value("")});
  const CurrentAreaBack back;
  table::WorkArea* header = currentOrOpened(desc, 1);
  if (!header) return arr({arr({}), arr({}), Value(""), Value("")});
  // The cash desk's titles are this window's own.
  const bool vozov = firmBegins("VOZOV");
  std::unique_ptr<DescView> cashDesk;
  if (vozov) {
    cashDesk = std::make_unique<DescView>(desc);
    rt::Array& titles = cashDesk->fieldTitles();
    if (titles.size() >= 24) titles.at(24) = Value("Pénztár");
    if (rt::Array* heads = cashDesk->headings(); heads && heads->size() >= 24) heads->at(24) = Value("Pénztár");
  }
  const bool lmepov = on("LMEPOV"), lkibav = on("LKIBAV");
  const bool fourDigits = varValue("lEv2000").logicalOr(false);
  Value window = arr({Value(7), Value(16), Value(12), Value(62), Value(), Value(true), Value(3), Value(1)});
  if (fourDigits) widen(window, 2);

  Rows r;
  r.add(Value(2), lineSpec(true));
  r.add(expr(txt("Fizetési mód (röv.)", "Zahlungsweise", "Payment type"), [] { return Value(finance::SLEFT(fieldOf(10))); },
             "{||SLEFT(FieldGet(10))}", "C"),
        lineSpec(false, {}, Value("@!")));
  r.add(Value(23), lineSpec(true, doclists::siteCheck()));
  r.add(Value(1), lineSpec(true));
  r.add(Value(5), lineSpec(false, doclists::partnerCheck(true)));
  r.add(Value(6), lineSpec(false, doclists::partnerCheck(true)));
  r.add(expr(txt("Stornó (I/N)", "Storno (J/N)", "Credit note (Y/N)"), [] { return Value(deletedHere() ? yesLetter() : "N"); },
             "{||IIF(Deleted(),'I','N')}", "C"),
        lineSpec(false, letters(" IYJN"), Value("!")));
  r.add(expr(callIfExists("TELJEVHOSZ").stringOr("Telj.év.hó"), [] {
          const Value d = fieldOf(2);
          return Value(d.isDate() ? db::EVHO(d.asDate()) : std::string());
        }, "{||EVHO(FieldGet(2))}", "C"),
        lineSpec(true, {}, callIfExists("TELJEVHOP").isString() ? callIfExists("TELJEVHOP") : Value("9999.99"), Value("EVHO")));
  r.add(Value(4), lineSpec(true));
  if (lmepov) r.add(shopCodeRow(), lineSpec(false, {}, Value("!")));
  if (!lmepov && VANFILE("SZALLITO.TXT") && !VANDBFILE("SZALLFEJ")) {
    r.add(expr(txt("Számla=1,Szállító=2", "Rechnung=1,Lieferschein=2", "Invoice=1,Waybill=2"), [] { return Value(SZLA_SZALL()); },
               "{||SZLA_SZALL()}", "C"),
          lineSpec(false, letters(" 12"), Value("9")));
    if (fourDigits) widen(window, 2);
  }
  if (varValue("lAgExport").logicalOr(false)) r.add(Value(19), lineSpec(false, doclists::currencyCheck(), Value("@!")));
  // Of the two agent fields the one further right.
  const int agent = std::max(headerFieldPos("UGYNOK"), headerFieldPos("SZUGYNOK"));
  if (VANDBFILE("UGYNOKOK") && agent > 0) r.add(Value(agent), lineSpec(false, codeCheck("ugynokok", true, true)));
  if (on("LFEMIR"))
    r.add(expr("Előleg nélkül (I/N)", [] { return Value(textOf(fieldOf(10)).rfind("EL", 0) == 0 ? "N" : "I"); },
               "{||IIF(FieldGet(10)='EL','N','I')}", "C"),
          lineSpec(false, letters(" IN"), Value("!")));
  if (lkibav) {
    r.add(Value(24), lineSpec(false, {}, Value("!")));
    r.add(Value(3), lineSpec(true));
    r.add(expr("Kirendeltség", [] { return Value(finance::SZKIREND(fieldOf(1))); }, "{||SZKIREND(FieldGet(1))}", "C"),
          lineSpec(false, {}, Value("!")));
  }
  if (util::logicalIfExists("VANBANKBIZ", {}, false))
    r.add(expr(txt("Hátralék van (I/N)", "Rückstand ist (J/N)", "Arrears is (Y/N)"), [] {
            const double open = rt::val(callIfExists("FIZET", {Value("K")}).stringOr("")).value;
            return Value(open > 0 ? yesLetter() : "N");
          }, "{||IIF(Val(FIZET('K'))>0,'I','N')}", "C"),
          lineSpec(false, letters(" IYJN"), Value("!")));
  if (vozov) {
    r.add(Value(24), lineSpec(true, {}, Value("99")));
    const Value d = desc;
    r.add(expr("Nagyker/Kisker", [d] { return callIfExists("NagyKisKer", {d}); }, "{||NagyKisKer(szlafej)}", "C"),
          lineSpec(false, letters(" NK"), Value("!")));
    r.add(Value(10), lineSpec(false, doclists::paymentModeCheck(), Value("@!"), {}, Value(true)));
  }
  if (on("FOFADO")) {
    r.add(expr("Helység", [] { return Value(SZHELYSEG()); }, "{||SZHELYSEG(FieldGet(1))}", "C"), Value());
    r.add(arr({varValue("partner"), Value(6), Value(14)}), lineSpec(false, codeCheck("uzlkoto", true, false), Value("@!")));
  }
  const bool nopanuzi = on("NOPANUZI");
  if (nopanuzi && !rt::isEmpty(lBrutto) && !lBrutto.isNil()) {
    r.clear();
    const Value partner = varValue("partner");
    for (int f : {1, 2, 3}) r.add(Value(f), lineSpec(true));
    r.add(Value(5), lineSpec(false, doclists::partnerCheck(true)));
    r.add(Value(10), lineSpec(false, doclists::paymentModeCheck(), Value("@!")));
    for (int f : {5, 14, 6}) r.add(arr({partner, Value(5), Value(f)}), Value());
    window.asArray()->at(4) = Value::number(window.asArray()->at(4).numberOr(0) + 6);
  }
  if (nopanuzi)
    r.add(expr("Szla megr.mód (AEFPDJ)", [] { return Value(NOPASZMEGRTIP()); }, "{||NOPASZMEGRTIP()}", "C"),
          lineSpec(false, letters(" AEFPDJ"), Value("!")));
  if (const int p = headerFieldPos("SZPOSTAZ"); p > 0) r.add(Value(p), lineSpec(false, letters(" IN"), Value("!")));
  if (const int p = headerFieldPos("SZMUNKASZ"); p > 0) r.add(Value(p), lineSpec(false, codeCheck("munkasz", true, true)));
  if (!rt::isEmpty(lNapi) && !lNapi.isNil()) {
    r.clear();
    r.add(Value(2), lineSpec(true));
  }
  // The delivery-place row only where its code table is described.
  if (const int p = headerFieldPos("SZHELY"); p > 0 && rt::varExists("szhtorzs")) r.add(Value(p), lineSpec(false, placeCheck()));
  if (VANDBFILE("ugynokok") && headerFieldPos("UGYNOK") == 0 && headerFieldPos("SZUGYNOK") == 0)
    r.add(Value(14), lineSpec(false, codeCheck("ugynokok", true, true)));

  const std::string title = txt("Kimutatás az értékesítésről", "Rechnungsbericht", "Sales report");
  Value specs = arr(r.specs);
  const Criteria asked = askCriteria(desc, window, title, specs, arr(r.options), 12, 35, txt("A leválogatás", "Die Selektion", "The selection"));
  Value values = asked.values;
  if (!values.isArray()) values = arr({});
  if (sizeOf(values) > 0 && lkibav && sizeOf(values) >= 3) {
    Value& third = values.asArray()->at(3);
    if (third.isArray()) {
      third.asArray()->items.emplace_back("");
      third.asArray()->items.emplace_back(true);
    }
  }
  // A field of the work table that was no criterion: the window's own rows stay as they were.
  if (!rt::isEmpty(lNapi) && !lNapi.isNil()) {
    specs = arr(specs.asArray()->items);
    specs.asArray()->items.push_back(shopCodeRow());
  }
  return arr({values, specs, Value(title), Value(asked.heading)});
}

namespace {

struct Layout {
  std::vector<Value> columns, sums;
};

Layout buildColumns(bool brutto, const Value& criteriaSpecs) {
  Layout l;
  auto& c = l.columns;
  auto& s = l.sums;
  const Value partner = varValue("partner");
  const Value foSp = varValue("SzlafFoSp");
  const Value customerName = arr({partner, Value(5), Value(3)});
  const bool lmepov = on("LMEPOV");
  const Value signedTotalCol = columnOfSet(foSp, 12), netCol = columnOfSet(foSp, 13), vatCol = columnOfSet(foSp, 14);
  if (firmBegins("B.IL")) {
    for (const Value& v : {Value(1), customerName, Value(2), Value(3), Value(4), Value(10)}) c.push_back(v);
    c.push_back(numberColumn(titleOf(signedTotalCol), [] {
      if (deletedHere() || util::logicalIfExists("ELOSZLA", {}, false)) return 0.0;
      return signedAbs(fieldOf(12).numberOr(0));
    }, "{||VALTRANSFORM(IIF(Deleted(),0,IIF(ELOSZLA(),0,SZFEJSZORZO()*Abs(FieldGet(12)))),\"9999999999.99\")}"));
    c.push_back(numberColumn(txt("Nettó érték", "Nettowert", "Netto value"), [] {
      if (util::logicalIfExists("ELOSZLA", {}, false)) return 0.0;
      return signedAbs(callIfExists("C_OSSZ", {fieldOf(1), Value(true)}).numberOr(0));
    }, "{||VALTRANSFORM(IIF(ELOSZLA(),0,SZFEJSZORZO()*Abs(C_OSSZ(FieldGet(1),.T.))),\"9999999999.99\")}"));
    c.push_back(numberColumn(txt("Összes ÁFA", "MWST Total", "VAT Total"), [] {
      if (util::logicalIfExists("ELOSZLA", {}, false)) return 0.0;
      const double gross = callIfExists("C_OSSZ", {fieldOf(1), Value(false)}).numberOr(0);
      const double net = callIfExists("C_OSSZ", {fieldOf(1), Value(true)}).numberOr(0);
      return signedAbs(rt::roundHalfAway(gross - net, 2));
    }, "{||VALTRANSFORM(IIF(ELOSZLA(),0,SZFEJSZORZO()*Abs(C_OSSZ(FieldGet(1),.F.)-C_OSSZ(FieldGet(1),.T.))),\"9999999999\")}",
                             "9999999999"));
    c.push_back(expr("", [] { return deletedHere() ? Value(rt::padr("STORNO", 12)) : fieldOf(7); },
                     "{||IIF(Deleted(),PadR('STORNO',12),FieldGet(7))}", "C"));
    s = {c[6], c[7], c[8]};
  } else {
    for (const Value& v : {Value(1), customerName, Value(2), Value(3), Value(4), Value(10), signedTotalCol, netCol, vatCol}) c.push_back(v);
    if (lmepov) {
      c.push_back(numberColumn(txt("Kerekítve", "Gerundet", "Rounded value"), [] { return KPSZLAERT(); },
                               "{||VALTRANSFORM(KPSZLAERT(),\"9999999999.99\")}"));
      c.push_back(numberColumn("Bankkártya", [] {
        return rt::padr(rt::left(textOf(fieldOf(10)), 3), 3) == "KPB" ? signedAbs(fieldOf(12).numberOr(0)) : 0.0;
      }, "{||VALTRANSFORM(IIF(FieldGet(10)=='KPB',SZFEJSZORZO()*Abs(FieldGet(12)),0),\"9999999999.99\")}"));
      c.push_back(numberColumn("Étk.utalv.", [] { return rt::val(textOf(fieldOf(8))).value; },
                               "{||VALTRANSFORM(Val(FieldGet(8)),\"9999999999.99\")}"));
      c.push_back(numberColumn("Készpénz", [] { return KPSZLAKP(); }, "{||VALTRANSFORM(KPSZLAKP(),\"9999999999.99\")}"));
    } else {
      c.push_back(numberColumn(txt("Kerekítve", "Gerundet", "Rounded value"),
                               [] { return finance::KPKEREK5(signedAbs(fieldOf(12).numberOr(0))); },
                               "{||VALTRANSFORM(KPKEREK5(SZFEJSZORZO()*Abs(FieldGet(12))),\"9999999999.99\")}"));
    }
    s.assign(c.begin() + 6, c.end());
    if (util::logicalIfExists("VANBANKBIZ", {}, false)) {
      const Value telj = varValue("abTelj"), fizet = varValue("abFizet");
      if (fizet.isArray()) c.insert(c.begin() + 9, fizet);
      if (telj.isArray()) c.insert(c.begin() + 9, telj);
      if (fizet.isArray()) s.push_back(fizet);
      if (telj.isArray()) s.push_back(telj);
    }
  }
  if (on("LKIBAV")) c.push_back(Value(24));
  if (const int p = headerFieldPos("SZMUNKASZ"); p > 0) c.push_back(Value(p));
  if (on("FOFADO")) {
    c.push_back(expr("Helység", [] { return Value(SZHELYSEG()); }, "{||SZHELYSEG(FieldGet(1))}", "C"));
    c.push_back(arr({partner, Value(6), Value(14)}));
  }
  const bool nopanuzi = on("NOPANUZI");
  if (nopanuzi && brutto) {
    c = {Value(1), customerName, Value(2), Value(3)};
    const char* titles[] = {"Nettó ;érték", "Bruttó;érték", "Nettó ;kedv.érték", "Bruttó;kedv.érték"};
    for (int k = 1; k <= 4; ++k)
      c.push_back(numberColumn(titles[k - 1], [k] { return SZBRUTTOE(k); },
                               "{||VALTRANSFORM(SZBRUTTOE(" + std::string(k == 4 ? ".T." : ".F.") + "," + std::to_string(k) + "),\"999999999.99\")}",
                               "999999999.99"));
    const size_t n = sizeOf(criteriaSpecs);
    if (n >= 2) {
      c.push_back(item(criteriaSpecs, n - 2));
      c.push_back(item(criteriaSpecs, n - 1));
    }
    s = {c[4], c[5], c[6], c[7]};
  }
  if (nopanuzi)
    c.push_back(expr("Számla megr.;mód (AEFPDJ)", [] { return Value(NOPASZMEGRTIP()); }, "{||NOPASZMEGRTIP()}", "C"));
  if (varValue("lAgExport").logicalOr(false) && !nopanuzi) {
    for (size_t k : {18u, 19u, 20u})
      if (const Value col = columnOfSet(foSp, k); !col.isNil()) c.push_back(col);
    if (const Value col = columnOfSet(foSp, 18); !col.isNil()) s.push_back(col);
  }
  if (VANDBFILE("ugynokok")) c.push_back(Value(14));
  return l;
}

// The value columns 7 to 9 reduced by the advance invoice the header refers to.
void advanceReduced(Layout& l) {
  for (int k = 1; k <= 3; ++k) {
    Value& col = l.columns[static_cast<size_t>(5 + k)];
    const std::string title = titleOf(col);
    const char* picture = k == 3 ? "9999999999" : "9999999999.99";
    const Value replaced = numberColumn(title, [k] { return signedAbs(callIfExists("SZLAOSSZ_E", {Value(k)}).numberOr(0)); },
                                        "{||VALTRANSFORM(SZFEJSZORZO()*Abs(SZLAOSSZ_E(" + std::to_string(k) + ")),\"" + picture + "\")}", picture);
    for (Value& s : l.sums)
      if (s.isArray() && col.isArray() && s.asArray() == col.asArray()) s = replaced;
    col = replaced;
  }
}

}  // namespace

void ERT_KIMF(const Value& lPostaz, const Value& lNapi, const Value& lFix) {
  VAB_PROC("ERT_KIMF");
  const Value desc = varValue("szlafej");
  if (!TableDesc::isDescriptor(desc)) return;
  const bool napi = !lNapi.isNil() && !rt::isEmpty(lNapi);
  const bool fix = !lFix.isNil() && !rt::isEmpty(lFix);
  const bool postaz = !lPostaz.isNil() && !rt::isEmpty(lPostaz);
  const CurrentAreaBack callerArea;
  // Deleted (storno) records shown for the time of the report, the window's own setting back
  // however it ends.
  const rt::ShowDeletedScope shown(true);
  const Value colour = block([] { return lookup::common::colourPair(deletedHere()); }, "{||IIF(Deleted(),{1,2},{3,4})}");
  rt::PrivateScope scope;
  scope.declare("aFelt", Value());
  scope.declare("aSor", Value());
  scope.declare("lVevoi", Value(true));
  if (!DBSELECT(desc, Value(false), Value(1))) return;
  table::WorkArea* header = current();
  if (!header) return;
  const int headerNo = header->number();
  header->goTop();
  bool brutto = false;
  if (on("NOPANUZI"))
    brutto = rt::upper(callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Bruttó értéken kíván kimutatást készíteni ?"), Value(), Value("IN")})
                           .stringOr("")) != "N";
  // The cash desk's titles of the criteria are the window's own for the whole run.
  std::unique_ptr<DescView> cashDesk;
  if (firmBegins("VOZOV")) {
    cashDesk = std::make_unique<DescView>(desc);
    rt::Array& titles = cashDesk->fieldTitles();
    if (titles.size() >= 24) titles.at(24) = Value("Pénztár");
    if (rt::Array* heads = cashDesk->headings(); heads && heads->size() >= 24) heads->at(24) = Value("Pénztár");
  }

  for (;;) {
    Value values, specs;
    std::string heading;
    forgetInvoiceValues();
    if (!fix) {
      const Value asked = ERT_KIMF2(Value(brutto), napi ? Value(true) : Value());
      if (Value* p = rt::varRef("aSor")) *p = asked;
      values = item(asked, 1);
      if (sizeOf(values) == 0) {
        callIfExists("ABLAKZAR");
        break;
      }
      specs = item(asked, 2);
      heading = textOf(item(asked, 3)) + textOf(item(asked, 4));
    } else {
      values = arr({arr({Value(rt::Date()), Value(rt::Date())}), arr({Value(" "), Value(" ")})});
      specs = arr({Value(2), shopCodeRow()});
      heading = "Napi kisker forgalom";
    }
    if (Value* p = rt::varRef("aFelt")) *p = values;
    const std::string root = doclists::nameRootNow();
    table::workAreas().select(headerNo);
    Layout layout = buildColumns(brutto, specs);

    Value order;
    if (!napi) {
      std::vector<Value> sortArgs{varValue("aSor"), Value(static_cast<int>(sizeOf(values))),
                                  arr({Value("  "), Value("  "), Value("  ")})};
      if (rt::functionExists("SORTBEKER")) rt::callFunction("SORTBEKER", Args(std::span<Value>(sortArgs)));
      order = sortArgs[0];
    } else {
      const Value dates = item(values, 1);
      const bool fromOnly = !rt::isEmpty(item(dates, 1)) && rt::isEmpty(item(dates, 2));
      order = fix || fromOnly ? arr({Value("2")}) : arr({Value("2"), Value("1")});
    }
    if (Value* p = rt::varRef("aSor")) *p = order;
    if (!fix) callIfExists("ABLAKZAR");

    if (VANFILE("ELOLEG.TXT") && rt::functionExists("SZLAOSSZ_E") && layout.columns.size() >= 9 &&
        rt::upper(callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az előleg értékkel csökkentett listát kér ?"), Value(), Value("IN")})
                      .stringOr("")) == "I")
      advanceReduced(layout);

    table::workAreas().select(headerNo);
    Value edits;
    if (const int p = header->fieldPos("SZPOSTAZ"); postaz && p > 0) {
      layout.columns.insert(layout.columns.begin() + 1, Value(p));
      edits = callIfExists("MFILL", {arr(layout.columns)});
      if (edits.isArray() && edits.asArray()->size() >= 2)
        edits.asArray()->at(2) = arr({letters("IN"), Value("!")});
    }
    const Value columns = arr(layout.columns);

    // The heading is this window's: another window listing the invoices keeps its own title.
    const DescView view(desc);
    view.setTitle(heading);
    doclists::PassTable pass;
    pass.q = doclists::runQuery(order, values, root, specs, headerNo);
    table::workAreas().select(headerNo);
    if (pass.q.empty()) {
      doclists::sayNoData(pass.q);
    } else {
      Value opening;
      std::unique_ptr<rt::PrivateScope> daily;
      if (napi) {
        daily = std::make_unique<rt::PrivateScope>();
        daily->declare("nSListFaj", Value(1));
        opening = block([] { return callIfExists("POSTAPPEVENT", {Value(1048580), Value(15), Value(), callIfExists("GETKBROWS")}); },
                        "{||PostAppEvent(xbeP_Keyboard,15,,GetKBrows())}");
      }
      const Value enter = doclists::viewAction("SZAMLAKARB", 1);
      const Value maxRow = callIfExists("RMAXROW");
      const Value window = arr({Value(0), Value(0), maxRow.isNumeric() ? maxRow : Value(24), Value(79), Value(), Value(true), Value(3), Value(1)});
      const std::string help = WMG("K") + "," + LMG(3);
      util::callOrSay("KODBROWSE", {view.value(), window, arr({Value(heading), Value(help), Value(), opening}), columns, arr(layout.sums),
                                    Value(), Value(), arr({colour}), Value(false), Value(), Value(), enter, pass.q.area, edits,
                                    Value(), Value(), Value(), Value(), doclists::footerTotals(columns, arr(layout.sums), pass.q.area)},
                      txt("A lista böngészése", "Das Durchsehen der Liste", "Browsing the list"));
    }
    table::workAreas().select(headerNo);
    if (fix) break;
  }
}

VAB_REGISTER(evaluations_document_evaluation) {
  rt::registerFunction("ERT_KIMF2", [](Args a) { return ERT_KIMF2(a[1], a[2]); }, 0, 2);
  rt::registerEntryPoint("ERT_KIMF", [](Args a) { ERT_KIMF(a[1], a[2], a[3]); return Value(); }, 0, 3);
}

}  // namespace vab::evaluations
