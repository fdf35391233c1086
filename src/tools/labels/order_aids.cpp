// Aids of the order and document forms: the production list of an order, grouped by production
// group, and the recent prices of an article for a partner.
#include <algorithm>

#include "db/access/access.h"
#include "platform/rt/numbers.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "tools/labels/label_common.h"
#include "tools/labels/label_job.h"
#include "tools/labels/labels.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::labels {

using rt::Value;
using util::callIfExists;

namespace {

Value at(const Value& array, size_t i) {
  if (!array.isArray()) return {};
  const auto& items = array.asArray()->items;
  return i >= 1 && i <= items.size() ? items[i - 1] : Value();
}

void code(int n) { PRINTCODES(PR_V(n)); }


struct Kind {
  const char* items;
  int itemOrder;
  const char* header;
  int partnerField, dateField;
  const char* word;
  int most;
  bool reposition;
};

}  // namespace

namespace {

void productionList(const Value& values, const Value& first, const Value& step, const Value& items, int count);

// The list of a stored order (named by the customer order's form, or asked from the menu):
// its items (with a quantity, not deleted) stand in for the crate form's product lines: the
// article's name, the quantity, the unit, and no production identifier. Every product is
// listed in the order's sequence.
void productionListOf(const Value& number) {
  const Value order = Value::number(number.numberOr(0));
  const Value agtor = util::varValue("agtor");
  const Value customer = callIfExists("KODKIF", {util::varValue("rendfej"), order, Value(6), Value(false)});
  if (rt::isEmpty(customer)) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nincs ilyen rendelés !")});
    return;
  }
  constexpr int kStep = 5;
  std::vector<Value> values{order, customer}, items;
  {
    Value save;
    if (!DBSET(util::varValue("rendtet"), save, Value(1))) return;
    table::WorkArea* t = table::workAreas().currentArea();
    if (t && t->seek(order))
      for (; !t->eof() && sameKey(t->fieldGet(1), order); t->skip(1)) {
        if (t->deleted() || t->fieldGet(4).numberOr(0) == 0) continue;
        const Value article = t->fieldGet(3);
        const Value name = callIfExists("KODKIF", {agtor, article, Value(2), Value(false)});
        const Value unit = callIfExists("KODKIF", {agtor, article, Value(3), Value(false)});
        values.push_back(Value(std::string(rt::rtrim(rt::isEmpty(name) ? article.stringOr("") : name.stringOr("")))));
        values.push_back(t->fieldGet(4));
        values.push_back(Value(std::string(rt::rtrim(unit.stringOr("")))));
        values.push_back(Value());
        values.push_back(Value::number(0));
        items.push_back(Value::array({t->fieldGet(2), article}));
      }
    DBREST(save);
  }
  if (items.empty()) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A rendelésnek nincs tétele !")});
    return;
  }
  rt::PrivateScope scope;
  scope.declare("aGetFej", Value::array({Value(), Value(1)}));
  productionList(Value::array(std::move(values)), Value(2), Value(kStep), Value::array(items), static_cast<int>(items.size()) * kStep);
}

}  // namespace

void BEVLISPR(const Value& values, const Value& first, const Value& step, const Value& items) {
  if (values.isNumeric()) {
    productionListOf(values);
    return;
  }
  if (!values.isArray()) {
    const Value number = askOne("Gyártási lista", "Rendelés száma", Value::number(0), "9999999999");
    if (!number.isNil()) productionListOf(number);
    return;
  }
  productionList(values, first, step, items, static_cast<int>(callIfExists("ARUMEZODB").numberOr(1)));
}

namespace {

// The list of the value array's product lines at first + 1, first + 1 + step, ... up to first +
// count.
void productionList(const Value& values, const Value& first, const Value& step, const Value& items, int count) {
  Value fej;
  rt::findVar("aGetFej", fej);
  const bool everything = at(fej, 2).numberOr(0) == 1;
  struct Line {
    Value text, quantity, third, id;
    int key;
  };
  std::vector<Line> lines;
  const int f = static_cast<int>(first.numberOr(0)), s = std::max(1, static_cast<int>(step.numberOr(1)));
  int n = 0;
  for (int i = f + 1; i <= f + count; i += s) {
    if (rt::isEmpty(at(values, static_cast<size_t>(i)))) continue;
    ++n;
    const Value record = at(items, static_cast<size_t>(n));
    if (!record.isArray()) continue;
    const double group = callIfExists("KODKIF", {util::varValue("agtor"), at(record, 2), Value(32), Value(false)}).numberOr(0);
    int key;
    if (everything && group == 3) key = 3;
    else if (group != 3) {
      const double ranks[] = {22, 1, 21, 20};
      const auto hit = std::find(std::begin(ranks), std::end(ranks), group);
      key = hit == std::end(ranks) ? 5 : static_cast<int>(hit - std::begin(ranks)) + 1;
    } else continue;
    lines.push_back({at(values, static_cast<size_t>(i)), at(values, static_cast<size_t>(i) + 1), at(values, static_cast<size_t>(i) + 2),
                     at(values, static_cast<size_t>(i) + 4), key});
  }
  if (!everything) std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.key < b.key; });
  LabelJob job;
  job.page(1);
  job.segment("10.Courier New CE");
  code(2);
  code(5);
  R_SAY(1, 0, Value(orderNumberText(at(values, 1)) + " sz. rendelés"));
  R_SAY(2, 0, callIfExists("KODKIF", {util::varValue("partner"), at(values, 2), Value(2), Value(false)}));
  R_SAY(4, 0, Value("Termék                       Gyárt.azon"));
  code(6);
  int row = 4;
  for (const Line& l : lines) {
    R_SAY(++row, 0, l.text);
    R_SAY(++row, 0, Value(rt::str(l.quantity.numberOr(0), 8, 2)));
    R_SAY(row, R_P_COL().numberOr(0) + 2, l.third);
    R_SAY(row, R_P_COL().numberOr(0), Value(rt::str(l.id.numberOr(0), 11, 0)));
  }
  job.closePage();
  job.preview(callIfExists("TESZTPRN"));
}

}  // namespace

bool KOVCIKK(const Value& key, int field) {
  table::WorkArea* a = table::workAreas().currentArea();
  if (!a) return false;
  Value next;
  if (key.isNumeric()) {
    next = Value::number(key.asNumber() + 1);
  } else {
    std::string s = key.stringOr("");
    if (s.empty()) return false;
    // The last character replaced by the one after it in the code page.
    const size_t len = rt::utf8Length(s);
    const std::string last(rt::right(s, 1));
    s = std::string(rt::left(s, static_cast<int64_t>(len - 1))) + rt::chr(rt::asc(last) + 1);
    next = Value(s);
  }
  a->seek(next, true);
  if (a->eof() || !sameKey(a->fieldGet(field), key)) a->skip(-1);
  return !a->eof() && sameKey(a->fieldGet(field), key);
}

namespace {

// From the menu, with no document line in hand: the clerk names the article and the partner, as
// the line being priced would give them, and the prices found are shown.
void recentPricesAsked() {
  const Value sample = util::varValue("A_KULCS");
  const bool text = !sample.isNumeric();
  const size_t width = text ? std::max<size_t>(rt::utf8Length(sample.stringOr("")), 1) : 0;
  Value article = askOne("Utolsó árak", "Cikkszám", text ? Value(std::string(width, ' ')) : Value(0), text ? "@!" : "99999999");
  if (article.isNil()) return;
  // The item tables hold the article at the article key's width.
  if (text) article = Value(rt::padr(std::string(rt::alltrim(article.stringOr(""))), width));
  const Value partner = askOne("Utolsó árak", "Partner kódja", Value(0), "999999");
  if (partner.isNil()) return;
  const Value list = Value::array();
  RAARGYUJT(list, article, partner);
  if (list.asArray()->items.empty()) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nincs a kérésnek megfelelő adat !")});
    return;
  }
  std::string shown = "Az áru utolsó árai a partnernek:";
  for (const Value& row : list.asArray()->items) shown += "|" + at(row, 1).stringOr("");
  callIfExists("RMESSAGEBOX", {Value(), Value(), Value(shown)});
}

}  // namespace

void RAARGYUJT(const Value& list, const Value& article, const Value& partner) {
  if (!list.isArray()) {
    recentPricesAsked();
    return;
  }
  static const Kind kinds[] = {{"szlatet", 2, "szlafej", 6, 2, " Számla ", 2, true},
                               {"szalltet", 2, "szallfej", 6, 2, " Szállító ", 2, true},
                               {"rendtet", 3, "rendfej", 7, 8, " Rendelés ", 3, false},
                               {"rendteta", 3, "rendfeja", 7, 8, " Ajánlat ", 3, false}};
  const bool deliveryNotes = util::varValue("lSzallVan").logicalOr(false);
  for (const Kind& k : kinds) {
    if (std::string(k.items) == "szalltet" && !deliveryNotes) continue;
    const Value itemDesc = util::varValue(k.items), headDesc = util::varValue(k.header);
    if (!TableDesc::isDescriptor(itemDesc) || !TableDesc::isDescriptor(headDesc)) continue;
    Value save;
    if (!DBSET(itemDesc, save, Value(k.itemOrder))) continue;
    table::WorkArea* t = table::workAreas().currentArea();
    if (t && KOVCIKK(article, 3)) {
      // A header table the caller has open stays on the document it stands on.
      table::WorkArea* head = nullptr;
      uint32_t kept = 0;
      if (k.reposition) {
        const int area = table::workAreas().areaOf(TableDesc(headDesc).alias());
        head = area ? table::workAreas().area(area) : nullptr;
        if (head) kept = head->recNo();
      }
      int found = 0;
      while (!t->eof() && sameKey(t->fieldGet(3), article)) {
        const Value doc = t->fieldGet(1);
        const Value payer = callIfExists("KODKIF", {headDesc, doc, Value(k.partnerField), Value(false)});
        if (!rt::isEmpty(payer) && sameKey(payer, partner)) {
          const Value date = callIfExists("KODKIF", {headDesc, doc, Value(k.dateField), Value(false)});
          const Value discount = t->fieldGet(6);
          std::string text = rt::str(t->fieldGet(5).numberOr(0), 10, 2) + k.word + "(";
          const table::FieldDef def = t->fieldDef(6);
          if (!rt::isEmpty(discount)) text += " Eng:" + rt::str(discount.numberOr(0), def.len, def.dec);
          text += " " + DATATOSTR(date) + ")";
          list.asArray()->items.push_back(Value::array({Value(text)}));
          if (++found >= k.most) break;
        }
        t->skip(-1);
        if (t->bof()) break;
      }
      if (head) head->goTo(kept);
    }
    DBREST(save);
  }
}

VAB_REGISTER(tools_order_aids) {
  using rt::Args;
  rt::registerEntryPoint("BEVLISPR", [](Args a) {
    BEVLISPR(a[1], a[2], a[3], a[4]);
    return Value();
  }, 0, 4);
  rt::registerEntryPoint("RAARGYUJT", [](Args a) {
    RAARGYUJT(a[1], a[2], a[3]);
    return Value();
  }, 0, 3);
  rt::registerFunction("KOVCIKK", [](Args a) { return Value(KOVCIKK(a[1], static_cast<int>(a[2].numberOr(1)))); }, 2, 2);
}

}  // namespace vab::labels
