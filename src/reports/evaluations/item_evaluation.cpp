// The item-level sales evaluation over the invoice lines: criteria window, sort dialog, query
// into a work table of the pass, browse with the four totals (or, in the valuation modes, the
// lines valued at a price category of the article master), back to the criteria window until Esc.
//
// The browse title and the "Pénztár" titles of the VOZOV installation are this window's own (a
// view of the shared descriptor for the run); the F5 key, the caller's work area and the deleted-
// record setting come back however the run ends, and each pass's work table is erased before the
// next criteria window.
#include "reports/evaluations/item_evaluation.h"

#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "reports/doclists/criteria_blocks.h"
#include "reports/doclists/item_common.h"
#include "reports/doclists/list_frame.h"
#include "reports/evaluations/criteria_window.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/environment.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::evaluations {

using rt::Args;
using rt::Value;
using util::callIfExists;
using util::logicalIfExists;
using util::varValue;
namespace pub = rt::publics;
namespace common = lookup::common;
using doclists::lineSpec;
using doclists::item_detail::byLanguage;

namespace {

using util::arr;
using util::item;
using util::sizeOf;

table::WorkArea* current() { return table::workAreas().currentArea(); }

// Field n of the current line, NIL without one.
Value lineField(int n) {
  table::WorkArea* wa = current();
  return wa && n >= 1 && n <= wa->fieldCount() ? wa->fieldGet(n) : Value();
}

// Field `field` of the invoice header of the current line (its number in line field 1).
Value headerField(int field) {
  const Value desc = pub::get("szlafej");
  if (!TableDesc::isDescriptor(desc)) return {};
  return lookup::KODKIF(desc, lineField(1), Value(field), Value(false));
}

// Field `field` of the article of the current line (its code in line field 3).
Value articleField(const Value& field) {
  const Value desc = pub::get("agtor");
  if (!TableDesc::isDescriptor(desc)) return {};
  return lookup::KODKIF(desc, lineField(3), field, Value(false));
}

// A look-up spec of the invoice header reached through the line's invoice number.
Value header(int field) { return arr({pub::get("szlafej"), Value(1), Value(field)}); }
// A look-up of partner field `shown` of the partner in header field `partnerField`.
Value headerPartner(int partnerField, int shown) {
  return arr({pub::get("szlafej"), Value(1), arr({pub::get("partner"), Value(partnerField), Value(shown)})});
}
Value article(int field) { return arr({pub::get("agtor"), Value(3), Value(field)}); }

Value computed(const std::string& heading, std::function<Value()> fn, const std::string& src, const char* type) {
  return arr({Value(heading), common::block(std::move(fn), src), Value(type)});
}

// A text result turned into the number it shows.
Value numberOf(const std::string& text) { return Value::number(rt::parseNumber(rt::alltrim(text)), 2); }

std::string amountText(double v, int width) { return rt::padl(rt::fixedText(rt::roundHalfAway(v, 2), 2), static_cast<size_t>(width)); }

int amountWidth() {
  const int w = static_cast<int>(pub::get("Sz_ArLen").numberOr(0));
  return w > 0 ? w : 12;
}

bool switchOn(const char* name) { return logicalIfExists(name, {}, false); }

std::string modeTitle(EvalMode mode) {
  switch (mode) {
    case EvalMode::PriceCategory:
      return "Adójegyes forgalom-kimutatás";
    case EvalMode::DeliveryRound:
      return "Terítőjárat forgalom-kimutatás";
    default:
      return byLanguage("Tételes kimutatás az értékesítésről", "Rechnungspostenselektion", "Invoice item selection");
  }
}

// The criteria rows and their options, built row by row.
struct Rows {
  std::vector<Value> fields, specs;
  void add(Value field, Value spec = {}) {
    fields.push_back(std::move(field));
    specs.push_back(std::move(spec));
  }
};

Value invoiceOrNote() {
  return common::block([] { return Value(rt::isEmpty(headerField(3)) ? "2" : "1"); }, "{||FSZLA_SZALL()}");
}

Value glell(const char* allowed) {
  return common::check([allowed] { return logicalIfExists("GLELL", {Value(allowed)}, true); },
                       std::string("{||GLELL(\"") + allowed + "\")}");
}

// The agent check of the payer's agent row: the agents' table with its picker, empty allowed.
Value agentCheck() {
  return common::check([] {
    const Value d = varValue("uzlkoto");
    if (!TableDesc::isDescriptor(d)) return true;
    return logicalIfExists("KODELLEDIT", {d, Value(true), Value(true)}, true);
  }, "{||KODELLEDIT(uzlkoto,.T.,.T.)}");
}

Value placeCodeCheck() {
  return common::check([] {
    const Value d = varValue("szhtorzs");
    if (!TableDesc::isDescriptor(d)) return true;
    const Value picker = common::block([d] {
      return callIfExists("KODEDIT", {d, Value(1), Value(true),
                                      arr({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1), Value(1)})});
    }, "{||KODEDIT(szhtorzs,1,.T.,{1,1,23,45,NIL,.T.,1,1})}");
    return logicalIfExists("KODELL", {d, picker, Value(true)}, true);
  }, "{||KODELL(szhtorzs,{||KODEDIT(szhtorzs,1,.T.,{1,1,23,45,NIL,.T.,1,1})},.T.)}");
}

// The evaluation's own view of the invoice headers for the run, where the VOZOV installation
// names header field 24 "Pénztár"; null outside a run (the shared titles are never changed).
std::optional<DescView>*& cashierView() {
  static rt::PerTask<std::optional<DescView>*> views;  // each window's own evaluation
  return views.mine();
}

}  // namespace

EvalMode evalModeOf(const Value& first, const Value& second) {
  if (rt::isEmpty(first)) return EvalMode::Standard;
  return rt::isEmpty(second) ? EvalMode::PriceCategory : EvalMode::DeliveryRound;
}

std::string ARUSZOLG() {
  // A code the article table lacks (goods of the other master, services) counts as a service.
  const Value agtor = pub::get("agtor");
  if (!TableDesc::isDescriptor(agtor)) return "S";
  {
    const CurrentAreaBack back;
    const Value code = lineField(3);
    table::WorkArea* a = currentOrOpened(agtor, 1);
    if (!a) return "S";
    const AreaPlaceBack place(*a);
    a->setOrder(1);
    if (rt::isEmpty(code) || !a->seek(code) || a->eof()) return "S";
  }
  const Value keeping = articleField(Value(18));
  double n = 0;
  if (keeping.isNumeric()) n = keeping.asNumber();
  else if (const std::string text = keeping.stringOr(""); !rt::alltrim(text).empty()) n = rt::parseNumber(rt::alltrim(text));
  return n == 0 ? "T" : "S";
}

std::string NET_BR(int kind) {
  rt::PrivateScope scope;
  scope.declare("dTeljDat", headerField(2));
  const Value rate = headerField(20);
  if (rt::isEmpty(rate)) return callIfExists("BRUTTOSZAM", {Value(kind), Value(true)}).stringOr("");
  if (kind == 1) return callIfExists("SZFTSZAME", {Value(1), rate}).stringOr("");
  return amountText(0, amountWidth());
}

std::string ADOAR(int priceField, bool value, const Value& discount) {
  double price = 0;
  {
    const CurrentAreaBack back;
    price = articleField(Value(priceField)).numberOr(0);
  }
  if (!discount.isNil()) price = rt::money::percentOff(price, discount.numberOr(0));
  const double result = value ? rt::money::times(lineField(4).numberOr(0), price) : price;
  return amountText(result, 12);
}

bool RCIKKELL() {
  table::WorkArea* wa = current();
  if (!wa) return true;
  const uint32_t rec = wa->recNo();
  bool ok = true;
  if (rt::alltrim(wa->fieldGet(1).stringOr("")).size() == 10) {
    common::say("Új számlában a mező nem módosítható !");
    const Value get = entry::XGETACTIVE();
    if (get.isObject()) {
      const Value before = form::callObj(get, "GetOriginal");
      form::callObj(get, "SetData", {before});
    }
  } else {
    const Value agtor = pub::get("agtor");
    if (TableDesc::isDescriptor(agtor)) {
      const Value picker = common::block([agtor] {
        return callIfExists("CIKKEDIT", {agtor, varValue("TelepSzam"), Value(), Value(true)});
      }, "{||CIKKEDIT(agtor,TelepSzam,,.T.)}");
      ok = logicalIfExists("KODELL", {agtor, picker, Value(false), Value(), callIfExists("AGLSTSOR"),
                                      arr({Value(1), Value(2), Value(3), Value(4)})},
                           true);
    }
  }
  if (wa->recNo() != rec) wa->goTo(rec);
  return ok;
}

double settlementDiscount() {
  const std::string path = rt::resolveTaskPath("UKEDVEZM.TXT");
  std::ifstream in(path, std::ios::binary);
  if (!in) return 2.5;
  std::string text(std::istreambuf_iterator<char>(in), {});
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n' && c != '\t' && c != 0x1a) return 2.5;
  const std::string_view trimmed = rt::alltrim(text);
  size_t used = 0;
  const double n = rt::parseNumber(trimmed, &used);
  if (used == 0 || n == 0 || n != n) return 2.5;
  return n;
}

Value ERT_KIM2(const Value& first, const Value& second) {
  const EvalMode mode = evalModeOf(first, second);
  const bool valuation = mode != EvalMode::Standard;
  const Value lines = pub::get("szlatet");
  Rows r;
  r.add(header(2), lineSpec(true));
  r.add(computed(byLanguage("Fizetési mód", "Zahlungsweise", "Payment method"),
                 [] { return Value(callIfExists("SLEFT", {headerField(10)}).stringOr("")); },
                 "{||SLEFT(KODKIF(szlafej,FieldGet(1),10,.F.))}", "C"),
        lineSpec(false, Value(), Value("@!")));
  r.add(header(23), lineSpec(true));
  r.add(header(1), lineSpec(true));
  r.add(header(5), lineSpec(false, doclists::partnerCheck(true)));
  r.add(header(6), lineSpec(false, doclists::partnerCheck(true)));
  r.add(Value(3), lineSpec(true, doclists::articleCodeCheck(), pub::get("P_ASZAM_")));
  r.add(article(8), lineSpec(true, doclists::articleGroupCheck(false), Value("@!")));

  bool invoiceOrNoteRow = false;
  if (switchOn("LMEPOV")) {
    r.add(computed("Bolt kód", [] {
                   const std::string no = lineField(1).stringOr("");
                   return Value(no.size() >= 5 ? no.substr(4, 1) : std::string(" "));
                 }, "{||SubStr(FieldGet(1),5,1)}", "C"),
          lineSpec(false, Value(), Value("!")));
  } else if (util::markerFileFound("SZALLITO.TXT") && !logicalIfExists("VANDBFILE", {Value("SZALLFEJ")}, false)) {
    invoiceOrNoteRow = true;
    r.add(arr({Value(byLanguage("Számla=1,Szállító=2", "Rechnung=1,Lieferschein=2", "Invoice=1,Waybill=2")), invoiceOrNote(),
               Value("C")}),
          lineSpec(false, glell(" 12"), Value("9")));
  }
  if (valuation) {
    r = Rows{};
    r.add(header(2), lineSpec(true));
    r.add(Value(3), lineSpec(true, doclists::articleCodeCheck(), pub::get("P_ASZAM_")));
    r.add(header(23), lineSpec(true));
    r.add(header(1), lineSpec(true));
    r.add(article(8), lineSpec(false, doclists::articleGroupCheck(false), Value("@!")));
  }
  if (switchOn("LRAZUN")) r.add(header(26), lineSpec(true));
  const bool kibav = switchOn("LKIBAV");
  if (kibav) {
    r.add(header(24), lineSpec(false, Value(), Value("!")));
    r.add(header(3), lineSpec(true));
    r.add(computed("Kirendeltség", [] { return callIfExists("SZKIREND", {lineField(1)}); }, "{||SZKIREND(FieldGet(1))}", "C"),
          lineSpec(false, Value(), Value("!")));
  }
  if (rt::upper(callIfExists("FELHNEV").stringOr("")).starts_with("VOZOV")) {
    if (cashierView() && !*cashierView() && TableDesc::isDescriptor(pub::get("szlafej"))) {
      std::optional<DescView>& view = *cashierView();
      view.emplace(pub::get("szlafej"));
      rt::Array& titles = view->fieldTitles();
      if (titles.size() >= 24) titles.at(24) = Value("Pénztár");
      if (rt::Array* h = view->headings(); h && h->size() >= 24 && h != &titles) h->at(24) = Value("Pénztár");
    }
    r.add(header(24), lineSpec(true));
  }
  r.add(computed(byLanguage("Termék/Szolg (T/S)", "ArTikel/DienStleistung (T/S)", "ArTicle/Service (T/S)"),
                 [] { return Value(ARUSZOLG()); }, "{||ARUSZOLG()}", "C"),
        lineSpec(false, glell(" TS"), Value("@!")));
  if (util::markerFileFound("VANEXP.TXT")) {
    r.add(computed(byLanguage("Forint/Deviza", "HUF/Devise", "HUF/Currency"),
                   [] { return Value(rt::isEmpty(lineField(20)) ? "F" : "D"); }, "{||IIF(Empty(FieldGet(20)),'F','D')}", "C"),
          lineSpec(false, glell(" FD"), Value("@!")));
  }
  if (switchOn("FOFADO")) {
    r.add(computed("Helység", [] { return callIfExists("SZHELYSEG", {lineField(1)}); }, "{||SZHELYSEG(FieldGet(1))}", "C"));
    r.add(headerPartner(6, 14), lineSpec(false, agentCheck(), Value("@!")));
  }
  if (table::WorkArea* wa = current(); wa && TableDesc::isDescriptor(lines)) {
    // The delivery-place row only where its code table is described.
    if (const int n = wa->fieldPos("SZTMEGJ1"); n > 0 && rt::varExists("szhtorzs")) r.add(Value(n), lineSpec(false, placeCodeCheck()));
  }

  // The window: wider for long article codes, the four-digit years and the document-kind row.
  int left = 16, right = 62, width = 12;
  if (pub::get("lEv2000").logicalOr(false)) {
    left -= 2;
    right += 2;
  }
  const int codeLen = static_cast<int>(callIfExists("AGKODLEN").numberOr(10));
  if (codeLen > 10) {
    left -= codeLen - 10;
    right += codeLen - 10;
    width = codeLen + 1;
  }
  if (invoiceOrNoteRow) {
    left -= 2;
    right += 2;
  }
  const Value window = arr({Value(7), Value(left), Value(12), Value(right), Value(), Value(true), Value(3), Value(1)});
  const std::string title = modeTitle(mode);
  const Value fields = arr(r.fields);
  const Criteria asked = askCriteria(lines, window, title, fields, arr(r.specs), width, 35);
  Value values = asked.values;
  if (!values.isArray()) values = arr({});
  // The site row applies even when it is left empty.
  if (kibav && sizeOf(values) >= 3)
    if (Value site = item(values, 3); site.isArray()) {
      site.asArray()->items.push_back(Value());
      site.asArray()->items.push_back(Value(true));
    }
  return arr({values, fields, Value(title), Value(asked.heading)});
}

namespace {

Value setColumn(const char* set, size_t n) { return item(pub::get(set), n); }

Value vatColumn() {
  return computed(byLanguage("ÁFA", "MWS", "VAT") + " Ft", [] { return numberOf(NET_BR(0)); }, "{||Val(NET_BR(0))}", "N");
}
Value grossColumn() {
  return computed(byLanguage("Bruttó", "Brutto", "Gross") + " Ft", [] { return numberOf(NET_BR(1)); }, "{||Val(NET_BR(1))}", "N");
}

struct Layout {
  std::vector<Value> columns, sums;
  int articleNameColumn = 0;
};

Layout standardColumns() {
  Layout l;
  auto& c = l.columns;
  c.push_back(Value(1));
  c.push_back(headerPartner(5, 3));
  const bool older = rt::upper(programFileName()).find("VABT") != std::string::npos && !varValue("lAgExport").logicalOr(false);
  for (size_t n : older ? std::vector<size_t>{11, 12, 13} : std::vector<size_t>{12, 13, 14}) c.push_back(setColumn("SzlaFoSp", n));
  c.push_back(article(2));
  l.articleNameColumn = static_cast<int>(c.size());
  c.push_back(Value(3));
  c.push_back(setColumn("SzlaTFoSp", 4));
  const Value qty = c.back();
  c.push_back(setColumn("SzlaFoSp", 10));
  const Value value = c.back();
  c.push_back(vatColumn());
  const Value vat = c.back();
  c.push_back(grossColumn());
  l.sums = {qty, value, vat, c.back()};
  if (switchOn("LRAZUN")) c.push_back(header(26));
  if (switchOn("FOLITPEK") || util::markerFileFound("SZALLFIZ.TXT")) c.push_back(headerPartner(6, 3));
  if (switchOn("FOFADO")) {
    c.push_back(computed("Helység", [] { return callIfExists("SZHELYSEG", {lineField(1)}); }, "{||SZHELYSEG(FieldGet(1))}", "C"));
    c.push_back(headerPartner(6, 14));
  }
  return l;
}

Layout valuationColumns(EvalMode mode, int priceField) {
  Layout l;
  auto& c = l.columns;
  c.push_back(Value(1));
  c.push_back(header(2));
  c.push_back(article(2));
  c.push_back(Value(3));
  c.push_back(setColumn("SzlaTFoSp", 4));
  l.sums.push_back(c.back());
  auto price = [priceField](const std::string& heading, bool value, Value discount) {
    std::string src = "{||Val(ADOAR(" + std::to_string(priceField) + (value ? ",.T." : ",") +
                      (discount.isNil() ? "" : "," + rt::fixedText(discount.numberOr(0), 2)) + "))}";
    return computed(heading, [priceField, value, discount] { return numberOf(ADOAR(priceField, value, discount)); }, src, "N");
  };
  if (mode == EvalMode::PriceCategory) {
    c.push_back(price("Adójegyes;egys.ár", false, Value()));
    c.push_back(price("Adójegyes;érték", true, Value()));
    l.sums.push_back(c.back());
    return l;
  }
  const Value discount = Value::number(settlementDiscount());
  c.push_back(price("Nagyker;egys.ár", false, Value()));
  c.push_back(price("Nagyker;érték", true, Value()));
  l.sums.push_back(c.back());
  c.push_back(price("Elszám.;egys.ár", false, discount));
  c.push_back(price("Elszám.;érték", true, discount));
  l.sums.push_back(c.back());
  auto invoiced = [](const std::string& heading, int kind) {
    return computed(heading, [kind] { return numberOf(callIfExists("SZTERT", {Value(kind)}).stringOr("")); },
                    "{||Val(SZTERT(" + std::to_string(kind) + "))}", "N");
  };
  c.push_back(invoiced("Számláz.;egys.ár", 0));
  c.push_back(invoiced("Számlázott;érték", 1));
  l.sums.push_back(c.back());
  return l;
}

// F5 of the browse as the caller had it, given back when the browse closes.
class F5Back {
 public:
  F5Back() : saved_(callIfExists("SETKEY_R", {Value(-4)})) {}
  ~F5Back() { callIfExists("SETKEY_R", {Value(-4), saved_}); }
  F5Back(const F5Back&) = delete;
  F5Back& operator=(const F5Back&) = delete;

 private:
  Value saved_;
};

}  // namespace

void ERT_KIM(const Value& first, const Value& second) {
  VAB_PROC("ERT_KIM");
  const EvalMode mode = evalModeOf(first, second);
  const Value lines = pub::get("szlatet");
  if (!TableDesc::isDescriptor(lines)) {
    common::say(txt("A lista táblája nincs meg: ", "Die Tabelle der Liste fehlt: ", "The list's table is missing: ") + "szlatet");
    return;
  }
  const CurrentAreaBack callerArea;
  rt::PrivateScope scope;
  scope.declare("aFelt", Value());
  scope.declare("aSor", Value());
  scope.declare("lVevoi", Value(true));
  // The cashier titles live as long as the run.
  std::optional<DescView> cashier;
  struct CashierTitles {
    std::optional<DescView>* before;
    explicit CashierTitles(std::optional<DescView>* mine) : before(cashierView()) { cashierView() = mine; }
    ~CashierTitles() { cashierView() = before; }
  } cashierTitles(&cashier);
  if (TableDesc::isDescriptor(pub::get("agtor"))) DBSELECT(pub::get("agtor"), Value(false), Value(1));
  if (!DBSELECT(lines, Value(false), Value(1))) return;
  table::WorkArea* lineArea = current();
  if (!lineArea) return;
  const int lineNo = lineArea->number();
  lineArea->goTop();
  const DeletedHidden hidden;
  int category = 1;

  for (;;) {
    table::workAreas().select(lineNo);
    const Value step = ERT_KIM2(first, second);
    rt::assignVar("aSor", step);
    const Value rows = item(step, 1);
    if (sizeOf(rows) == 0) {
      callIfExists("ABLAKZAR");
      break;
    }
    rt::assignVar("aFelt", rows);
    const Value fields = item(step, 2);
    const std::string title = item(step, 3).stringOr("") + item(step, 4).stringOr("");
    const std::string root = doclists::nameRootNow();
    Layout layout = standardColumns();

    std::vector<Value> sortArgs{varValue("aSor"), Value(static_cast<int>(sizeOf(rows))), arr({Value("  "), Value("  "), Value("  ")})};
    if (rt::functionExists("SORTBEKER")) rt::callFunction("SORTBEKER", Args(std::span<Value>(sortArgs)));
    const Value order = sortArgs[0];
    rt::assignVar("aSor", order);
    callIfExists("ABLAKZAR");

    table::workAreas().select(lineNo);
    const DescView view(lines);
    view.setTitle(title);
    bool valued = false;
    if (mode != EvalMode::Standard) {
      const Value box = arr({Value(6), Value(15), Value(16), Value(55), Value(), Value(true), Value(3), Value(1), Value(-1)});
      const Value entries = arr({Value("1. árkategória"), Value("2. árkategória"), Value("3. árkategória"), Value("4. árkategória")});
      const int chosen =
          static_cast<int>(callIfExists("BOXMENU", {entries, Value(), Value("Kimutatandó árkategória"), Value(category), box})
                               .numberOr(0));
      if (chosen >= 1 && chosen <= 4) {
        category = chosen;
        int priceField = 0;
        if (const Value agtor = pub::get("agtor"); TableDesc::isDescriptor(agtor)) {
          const CurrentAreaBack back;
          if (DBSELECT(agtor, Value(false), Value(1)))
            if (table::WorkArea* a = current()) priceField = a->fieldPos(std::string("AAR").append(std::to_string(chosen)));
        }
        if (priceField > 0) {
          layout = valuationColumns(mode, priceField);
          valued = true;
        }
      }
      callIfExists("ABLAKZAR");
    }

    table::workAreas().select(lineNo);
    doclists::PassTable pass;
    pass.q = doclists::runQuery(order, rows, root, fields, lineNo);
    table::workAreas().select(lineNo);
    if (pass.q.empty()) {
      doclists::sayNoData(pass.q);
      continue;
    }
    Value columns = arr(layout.columns);
    Value flags = callIfExists("MFILL", {columns});
    if (!flags.isArray()) {
      std::vector<Value> f(layout.columns.size(), Value(false));
      flags = arr(std::move(f));
    }
    if (switchOn("LKIBAV")) {
      if (!valued && layout.articleNameColumn > 0 && sizeOf(flags) >= static_cast<size_t>(layout.articleNameColumn)) {
        const Value valid = common::check([] { return RCIKKELL(); }, "{||RCIKKELL()}");
        flags.asArray()->at(static_cast<size_t>(layout.articleNameColumn)) = arr({valid, Value("@!")});
      }
      for (Value c : {header(24), article(8), setColumn("SzlaTFoSp", 7), Value(2)}) {
        columns.asArray()->items.push_back(c);
        flags.asArray()->items.push_back(Value(false));
      }
    }
    const F5Back f5;
    std::string help = WMG("K") + "," + LMG(3);
    if (util::markerFileFound("DMERLEG.TXT")) {
      const Value work = pass.q.area;
      callIfExists("SETKEY_R", {Value(-4), common::block([work] { return util::callOrSay("DUVKimutat", {work},
                                                                                          "Az áfa szerinti kimutatás"); },
                                                         "{||DUVKimutat(nWork)}")});
      help += ",F5:Áfa szerinti kimutatás";
    }
    const Value rmax = callIfExists("RMAXROW");
    const Value window = arr({Value(0), Value(0), rmax.isNumeric() ? rmax : Value(24), Value(79), Value(), Value(true), Value(3), Value(1)});
    const Value sums = arr(layout.sums);
    util::callOrSay("KODBROWSE", {view.value(), window, arr({Value(title), Value(help)}), columns, sums, Value(), Value(), Value(),
                                  Value(false), Value(), Value(), doclists::viewAction("SZAMLAKARB", 1), pass.q.area, flags,
                                  Value(), Value(), Value(), Value(), doclists::footerTotals(columns, sums, pass.q.area)},
                    txt("A lista böngészése", "Das Durchsehen der Liste", "Browsing the list"));
    table::workAreas().select(lineNo);
  }
}

VAB_REGISTER(evaluations_item_evaluation) {
  rt::registerEntryPoint("ERT_KIM", [](Args a) { ERT_KIM(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerFunction("ERT_KIM2", [](Args a) { return ERT_KIM2(a[1], a[2]); }, 0, 2);
  // The line's values read the article and invoice tables, opening them where they are not open:
  // not for restricted texts.
  rt::registerFunction("ARUSZOLG", [](Args) { return Value(ARUSZOLG()); }, 0, 0);
  rt::registerFunction("NET_BR", [](Args a) { return Value(NET_BR(static_cast<int>(a[1].numberOr(0)))); }, 0, 1);
  rt::registerFunction("ADOAR", [](Args a) {
    return Value(ADOAR(static_cast<int>(a[1].numberOr(0)), a[2].logicalOr(false), a[3].isNumeric() ? a[3] : Value()));
  }, 1, 3);
  rt::registerFunction("RCIKKELL", [](Args) { return Value(RCIKKELL()); }, 0, 0);
}

}  // namespace vab::evaluations
