// The issues drawn on one lot, each through its usage link: the issuing document, its date and
// warehouse, the sale price against the lot's purchase price and the margin.
#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "db/keys/keys.h"
#include "platform/rt/registry.h"
#include "platform/rt/utf8.h"
#include "print/lists/work_tables.h"
#include "stock/stocktaking/consignment/consignment.h"
#include "stock/stocktaking/consignment/tools.h"
#include "ui/lookup/code_lookup.h"
#include "util/workarea_save.h"

namespace vab::stock::consign {

using namespace detail;

namespace {

enum class IssueKind { Movement, Invoice, DeliveryNote };

struct Link {
  Value document, item, batch, quantity;
  IssueKind kind = IssueKind::Movement;
  bool valid = false;
};

Link linkOf(table::WorkArea* w) {
  Link l;
  if (!w || w->eof() || w->fieldCount() < 4) return l;
  l.document = w->fieldGet(1);
  l.item = w->fieldGet(2);
  l.batch = w->fieldGet(3);
  l.quantity = w->fieldGet(4);
  l.valid = true;
  if (lots::numberOf(l.item) == 0) l.kind = IssueKind::Movement;
  else if (w->fieldCount() < 5 || rt::alltrim(w->fieldGet(5).stringOr("")).empty()) l.kind = IssueKind::Invoice;
  else l.kind = IssueKind::DeliveryNote;
  return l;
}

Link currentLink() { return linkOf(table::workAreas().currentArea()); }

Value movementNumber(const Link& l) { return Value::number(lots::numberOf(l.document)); }
const char* headerName(IssueKind k) { return k == IssueKind::DeliveryNote ? "szallfej" : "szlafej"; }
const char* linesName(IssueKind k) { return k == IssueKind::DeliveryNote ? "szalltet" : "szlatet"; }

// A field of the document header (or of the movement) of the link, by KODKIF's value mode.
Value documentField(const Link& l, int movementField, int headerField) {
  const int back = table::workAreas().current();
  Value v;
  if (l.kind == IssueKind::Movement) {
    v = lookup::KODKIF(rt::publics::get("forg"), movementNumber(l), Value(movementField), Value(false));
  } else if (const Value head = rt::publics::get(headerName(l.kind)); TableDesc::isDescriptor(head)) {
    v = lookup::KODKIF(head, l.document, Value(headerField), Value(false));
  }
  table::workAreas().select(back);
  return v;
}

// Runs `at` on the document line of the link (the line table current), when there is one.
template <class F>
void onLine(const Link& l, const Value& document, const Value& item, F at) {
  const Value lines = rt::publics::get(linesName(l.kind));
  if (!TableDesc::isDescriptor(lines)) return;
  Value save;
  if (DBSET(lines, save, Value(1))) {
    table::WorkArea* w = table::workAreas().currentArea();
    const std::string doc(rt::rtrim(document.stringOr("")));
    const double no = lots::numberOf(item);
    if (w && w->seek(document, false)) {
      for (; !w->eof() && std::string(rt::rtrim(w->fieldGet(1).stringOr(""))) == doc; w->skip(1)) {
        if (lots::numberOf(w->fieldGet(2)) != no) continue;
        at(*w);
        break;
      }
    }
  }
  DBREST(save);
}

}  // namespace

Value KBIZDAT() {
  const Link l = currentLink();
  if (!l.valid) return Value(rt::Date());
  const Value d = documentField(l, 5, 2);
  return d.isDate() ? d : Value(rt::Date());
}

void KBIZKARB() {
  const Link l = currentLink();
  if (!l.valid) return;
  const int back = table::workAreas().current();
  switch (l.kind) {
    case IssueKind::Movement:
      util::callOrSay("FORG_KARB", {movementNumber(l), Value(4)}, "Az árumozgás megtekintése");
      break;
    case IssueKind::Invoice:
      util::callOrSay("SZAMLAKARB", {l.document, Value(4)}, "A számla megtekintése");
      break;
    case IssueKind::DeliveryNote:
      util::callOrSay("SZAMLAKARB", {l.document, Value(4), Value(), Value(true)}, "A szállítólevél megtekintése");
      break;
  }
  table::workAreas().select(back);
}

Value KSFRAK() {
  const Link l = currentLink();
  if (!l.valid) return Value();
  return documentField(l, 3, 23);
}

Value KSTRAK() {
  const Link l = currentLink();
  if (!l.valid) return Value();
  if (l.kind == IssueKind::Movement) return documentField(l, 3, 23);
  Value warehouse;
  onLine(l, l.document, l.item, [&](table::WorkArea& w) {
    if (const int p = w.fieldPos("STRAKTAR"); p > 0) warehouse = w.fieldGet(p);
  });
  return warehouse;
}

double BSZAR(const Value& lot) {
  const Value beszall = lots::descriptor("beszall");
  if (!TableDesc::isDescriptor(beszall)) return 0;
  // The lot window may be open on the same table: its record stays where it is.
  Value save;
  double price = 0;
  if (DBSET(beszall, save, Value(1))) {
    table::WorkArea* w = table::workAreas().currentArea();
    const lots::DeletedHidden hidden;
    if (w && w->seek(lots::fitted(*w, 1, lots::numberOf(lot)), false)) price = lots::numberOf(w->fieldGet(8));
  }
  DBREST(save);
  return price;
}

double KSZAR(const Value& document, const Value& item) {
  const Link l = currentLink();
  if (!l.valid) return 0;
  if (l.kind == IssueKind::Movement) return BSZAR(l.batch);
  double price = 0;
  onLine(l, document, item, [&](table::WorkArea&) { price = rt::val(db::SZTERT(0)).value; });
  return price;
}

namespace {

// The heading the invoice header gives its field 7.
std::string referenceHeading() {
  const Value head = rt::publics::get("szlafej");
  if (!TableDesc::isDescriptor(head)) return "Hivatkozási;szám";
  const Value view = taskView(head);
  for (size_t list : {size_t(3), size_t(2)}) {
    if (view.asArray()->size() < list) continue;
    const Value& l = view.asArray()->at(list);
    if (l.isArray() && l.asArray()->size() >= 7 && l.asArray()->at(7).isString()) return l.asArray()->at(7).asString();
  }
  return "Hivatkozási;szám";
}

std::vector<Value> issueColumns(int area, bool withFlag, Value& valueCol, Value& costCol, Value& marginCol) {
  const auto here = [area] { return linkOf(table::workAreas().area(area)); };
  const auto sale = [area, here] {
    const int back = table::workAreas().current();
    table::workAreas().select(area);
    const Link l = here();
    const double s = KSZAR(l.document, l.item);
    table::workAreas().select(back);
    return s;
  };
  const auto purchase = [area] { return BSZAR(field(area, 3)); };
  const auto qty = [area] { return num(area, 4); };
  const Value date = column("Bizonylat;dátuma", [area] {
    const int back = table::workAreas().current();
    table::workAreas().select(area);
    const Value d = KBIZDAT();
    table::workAreas().select(back);
    return d;
  }, "{||KBIZDAT()}", "D");
  valueCol = column("Érték Ft", [=] { return money(qty() * sale()); }, "{||Round(FieldGet(4)*KSZAR(FieldGet(1),FieldGet(2)),2)}", "N");
  costCol = column("Érték;beszerz.áron", [=] { return money(qty() * purchase()); }, "{||Round(FieldGet(4)*BSZAR(FieldGet(3)),2)}", "N");
  marginCol = column("Halmozott;árrés", [=] { return money(qty() * (sale() - purchase())); },
                     "{||Round(FieldGet(4)*(KSZAR(FieldGet(1),FieldGet(2))-BSZAR(FieldGet(3))),2)}", "N");
  const Value reference = column(referenceHeading(), [area] {
    const int back = table::workAreas().current();
    const Value head = rt::publics::get("szlafej");
    Value v = TableDesc::isDescriptor(head) ? lookup::KODKIF(head, field(area, 1), Value(7), Value(false)) : Value("");
    table::workAreas().select(back);
    return v;
  }, "{||KODKIF(szlafej,FieldGet(1),7,.F.)}", "C");
  std::vector<Value> cols{date, Value(1), Value(2), Value(4),
                          column("Eladási ár", [=] { return money(sale()); }, "{||Round(KSZAR(FieldGet(1),FieldGet(2)),2)}", "N"),
                          valueCol,
                          column("Beszerz.ár", [=] { return money(purchase()); }, "{||Round(BSZAR(FieldGet(3)),2)}", "N"),
                          costCol,
                          column("Árrés", [=] { return money(sale() - purchase()); },
                                 "{||Round(KSZAR(FieldGet(1),FieldGet(2))-BSZAR(FieldGet(3)),2)}", "N"),
                          marginCol, reference, Value(3)};
  if (withFlag) cols.emplace_back(5);
  return cols;
}

class KeysSaved {
 public:
  KeysSaved() : saved_(SAVSETK()) {}
  ~KeysSaved() { RESTSETK(saved_); }
  KeysSaved(const KeysSaved&) = delete;
  KeysSaved& operator=(const KeysSaved&) = delete;

 private:
  Value saved_;
};

}  // namespace

void KONSZKI(const Value& nBSorsz, const Value& source, const Value& item, const Value& nRsz) {
  VAB_PROC("KONSZKI");
  auto& areas = table::workAreas();
  Back back{areas.current()};
  const std::string noData = "Az adott cikkszámhoz nem tartozik felhasználás adminisztráció adat !";
  const Value kgykszl = lots::descriptor("kgykszl");
  if (!TableDesc::isDescriptor(kgykszl)) {
    box(Value("Nincs adat !"), noData);
    return;
  }
  const int area = lots::selectLots(kgykszl, 2);
  if (area <= 0) return;
  table::WorkArea& k = *areas.area(area);
  const double lot = lots::numberOf(nBSorsz);
  if (!k.seek(lots::fitted(k, 3, lot), false)) {
    box(Value("Nincs adat !"), noData);
    return;
  }
  const uint32_t first = k.recNo();
  KeysSaved keys;

  Value valueCol, costCol, marginCol;
  const std::vector<Value> cols = issueColumns(area, k.fieldCount() > 4, valueCol, costCol, marginCol);
  const Value sums = arr({Value(4), valueCol, costCol, marginCol});
  const double sourceItem = lots::numberOf(item);
  const std::string title = trimmedText(source) + "/" + rt::str(sourceItem, 3, 0) +
                            (sourceItem == 0 ? " egyéb forgalom bizonylat" : " beszállító") + " felhasználás adminisztrációja";
  const std::string help = util::callIfExists("WMG", {Value("K")}).stringOr("") + ",Enter:" + (hun() ? "Bizonylat" : "Rechnung");
  const Value enter = fn([area](Args) {
    const int here = table::workAreas().current();
    table::workAreas().select(area);
    KBIZKARB();
    table::workAreas().select(here);
    return Value();
  }, "{||KBIZKARB()}");

  Value top, bottom;
  ListWork work;
  if (rt::isEmpty(nRsz)) {
    top = fn([area, lot](Args) {
      table::WorkArea* w = table::workAreas().area(area);
      return Value(w->bof() || lots::numberOf(w->fieldGet(3)) != lot);
    }, "{||KSORSZ<nBSorsz.or.Bof()}");
    bottom = fn([area, lot](Args) {
      table::WorkArea* w = table::workAreas().area(area);
      return Value(w->eof() || lots::numberOf(w->fieldGet(3)) != lot);
    }, "{||KSORSZ>nBSorsz.or.Eof()}");
  } else {
    const double site = nRsz.numberOr(0);
    const bool byLine = util::logicalIfExists("LVOSEFEZ", {}, false);
    work.area = WORKGEN(work.name, fn([area, lot](Args) { return Value(lots::numberOf(field(area, 3)) == lot); }, "{||KSORSZ==nBSorsz}"),
                   fn([area, site, byLine](Args) {
                     const int here = table::workAreas().current();
                     table::workAreas().select(area);
                     const Value w = byLine ? KSTRAK() : KSFRAK();
                     table::workAreas().select(here);
                     return Value(!w.isNil() && lots::numberOf(w) == site);
                   }, byLine ? "{||KSTRAK()==nRsz}" : "{||KSFRAK()==nRsz}"),
                   Value(), Value(), Value(), Value(true));
    areas.select(area);
    if (!work.holdsRecords(2)) return;
  }

  DescView view(kgykszl);
  view.setTitle(title);
  areas.select(area);
  k.goTo(first);
  const Value columns = Value::array(cols);
  util::callIfExists("KODBROWSE", {view.value(), arr({Value(2), Value(2), Value(22), Value(75), Value(), Value(true), Value(3), Value(1)}),
                                   arr({Value(title), Value(help)}), columns, sums, Value(), Value(), Value(), Value(false), top, bottom,
                                   enter, work.area, noEdit(columns)});
  areas.select(area);
}

VAB_REGISTER(stock_consignment_issues) {
  rt::registerFunction("KONSZKI", [](Args a) { KONSZKI(a[1], a[2], a[3], a[4]); return Value(); }, 1, 4);
  rt::registerFunction("KBIZDAT", [](Args) { return KBIZDAT(); }, 0, 0);
  rt::registerFunction("KBIZKARB", [](Args) { KBIZKARB(); return Value(); }, 0, 0);
  rt::registerFunction("KSFRAK", [](Args) { return KSFRAK(); }, 0, 0);
  rt::registerFunction("KSTRAK", [](Args) { return KSTRAK(); }, 0, 0);
  rt::registerFunction("KSZAR", [](Args a) { return Value::number(KSZAR(a[1], a[2])); }, 0, 2);
  rt::registerFunction("BSZAR", [](Args a) { return Value::number(BSZAR(a[1])); }, 1, 1);
}

}  // namespace vab::stock::consign
