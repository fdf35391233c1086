#include "sales/order_intake/discounts.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "docstore/write_unit.h"
#include "ui/browse/record_list.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::sales::order_intake {

using rt::Value;

namespace {

using Visit = TableVisit;

// The text comparison of conditions: the left text equals the right one over its length.
bool begins(const Value& left, const Value& right) {
  return left.stringOr("").starts_with(right.stringOr(""));
}

Value keyOf(table::WorkArea& w, int field, const Value& v) {
  if (!v.isString()) return v;
  return Value(rt::padr(v.asString(), static_cast<size_t>(w.fieldDef(field).len)));
}

bool sameKey(const Value& stored, const Value& key) {
  if (stored.isNumeric() && key.isNumeric()) return stored.asNumber() == key.asNumber();
  return stored.isString() && key.isString() && rt::rtrim(stored.asString()) == rt::rtrim(key.asString());
}

struct Article {
  bool found = false;
  double vat = 0;
  Value price = Value::number(0);
  bool noDiscount = false;  // a value in field 28: no volume discount
};

Article article(const Value& code) {
  Article a;
  Visit v("agtor", 1);
  table::WorkArea* w = v.w();
  if (!w || !code.isString()) return a;
  if (!w->seek(keyOf(*w, 1, code), false)) return a;
  a.found = true;
  const std::string vat(rt::alltrim(w->fieldGet(6).stringOr("")));
  a.vat = rt::isDigitFirst(vat) ? rt::val(vat).value : 0;
  a.price = w->fieldGet(7);
  a.noDiscount = w->fieldCount() >= 28 && !rt::isEmpty(w->fieldGet(28));
  return a;
}

Value arrayOf(std::vector<Value> items) { return Value::array(std::move(items)); }

// ---- the gift rules of the run ----

struct GiftRule {
  Value code, total, first, second;
};
using GiftRules = std::vector<GiftRule>;

std::mutex gGiftMutex;
std::shared_ptr<const GiftRules> gGifts;  // aAjandek: set once, by the first call that finds the table

std::shared_ptr<const GiftRules> giftRules() {
  {
    std::lock_guard<std::mutex> lock(gGiftMutex);
    if (gGifts) return gGifts;
  }
  if (!VANDBFILE("ajandek")) return nullptr;
  describeGiftTable();
  // Read outside the lock (a table read may wait for the table); the first list published
  // stays the run's, so every thread gives gifts by the same rules.
  auto rules = std::make_shared<GiftRules>();
  {
    Visit v("ajandek", 1);
    table::WorkArea* w = v.w();
    if (!w) return nullptr;
    std::vector<std::pair<uint32_t, GiftRule>> byRecord;
    for (w->goTop(); !w->eof(); w->skip(1)) {
      if (w->deleted()) continue;
      // A condition code is the beginning of the codes it stands for, without the blanks that
      // pad it to the field's width.
      const auto code = [w](int f) { return Value(std::string(rt::rtrim(w->fieldGet(f).stringOr("")))); };
      byRecord.push_back({w->recNo(), {w->fieldGet(1), w->fieldGet(2), code(3), code(4)}});
    }
    std::sort(byRecord.begin(), byRecord.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [rec, rule] : byRecord) rules->push_back(std::move(rule));
  }
  std::lock_guard<std::mutex> lock(gGiftMutex);
  if (!gGifts) gGifts = std::move(rules);
  return gGifts;
}

bool contains(const Value& lines, const Value& code) {
  if (!lines.isArray()) return false;
  for (const Value& l : lines.asArray()->items)
    if (l.isArray() && l.asArray()->size() >= 1 && begins(l.asArray()->at(1), code)) return true;
  return false;
}

void addGift(const Value& lines, const Value& code) {
  lines.asArray()->items.push_back(arrayOf({code, Value(1), article(code).price, Value(100)}));
}

// The item table on the order's first line; null when the order has none.
table::WorkArea* itemsAt(Visit& v, const Value& number) {
  table::WorkArea* w = v.w();
  if (!w || !w->seek(keyOf(*w, 1, number), false)) return nullptr;
  return w;
}

// One field written under the record's lock; a refused lock writes nothing.
void writeLocked(const Value& desc, table::WorkArea& w, int field, const Value& v) {
  if (!DB_IO(desc, DBIO_RLOCK)) return;
  w.fieldPut(field, v);
  DB_IO(desc, DBIO_COMMIT);
  DB_IO(desc, DBIO_UNLOCK);
}

}  // namespace

void describeGiftTable() {
  // The dictionary run leaves the gift table undescribed: its catalogue layout serves.
  if (TableDesc::isDescriptor(rt::publics::get("ajandek"))) return;
  db::describe("AJANDEK", {"Ajándékok", "Geschenke", "Gifts"},
               {{{"Ajándék cikkszám", "Geschenkartikel", "Gift article"}},
                {{"Értékhatár", "Wertgrenze", "Order total from"}},
                {{"Feltétel cikk 1", "Bedingungsartikel 1", "Condition article 1"}},
                {{"Feltétel cikk 2", "Bedingungsartikel 2", "Condition article 2"}}});
}

double RKEDVTABL(double total) {
  if (rt::money::compare(total, 30000) >= 0) return 15;
  if (rt::money::compare(total, 20000) >= 0) return 10;
  if (rt::money::compare(total, 10000) >= 0) return 5;
  return 0;
}

double FRENDBROSSZ(const Value& number, const Value& pairs) {
  double total = 0;
  struct Line {
    Value code, qty, price, discount;
  };
  std::vector<Line> lines;
  {
    Visit v("rendtet", 1);
    if (table::WorkArea* w = itemsAt(v, number))
      for (; !w->eof() && sameKey(w->fieldGet(1), number); w->skip(1))
        if (!w->deleted()) lines.push_back({w->fieldGet(3), w->fieldGet(4), w->fieldGet(5), w->fieldGet(6)});
  }
  for (const Line& l : lines) {
    if (rt::money::compare(l.discount.numberOr(0), 100) < 0) {
      const double net = rt::money::times(l.qty.numberOr(0), l.price.numberOr(0));
      const double gross = rt::roundHalfAway(rt::money::percentOf(net, 100 + article(l.code).vat), 0);
      total = rt::money::add(total, gross);
    }
    if (pairs.isArray()) pairs.asArray()->items.push_back(arrayOf({l.code, l.discount}));
  }
  return total;
}

double RHAVIKEDV(const Value& customer, const Value& refDate) {
  if (!refDate.isDate() || refDate.asDate().empty()) return 0;
  const rt::Date d = refDate.asDate();
  const int y = d.month() == 1 ? d.year() - 1 : d.year(), m = d.month() == 1 ? 12 : d.month() - 1;
  const std::string key = rt::padl(std::to_string(y), 4, "0") + rt::padl(std::to_string(m), 2, "0");
  std::vector<Value> numbers;
  {
    Visit v("rendfej", 2);
    table::WorkArea* w = v.w();
    if (w && w->seek(customer, false, true)) {
      for (; !w->bof() && sameKey(w->fieldGet(6), customer); w->skip(-1)) {
        const Value date = w->fieldGet(3);
        if (!w->deleted() && date.isDate() && date.asDate().dtos().starts_with(key)) numbers.push_back(w->fieldGet(2));
      }
    }
  }
  double sum = 0;
  for (const Value& n : numbers) sum = rt::money::add(sum, FRENDBROSSZ(n));
  return RKEDVTABL(sum);
}

void RKEDVSZAM(const Value& lines, double total) {
  if (!lines.isArray()) return;
  const double d = RKEDVTABL(total);
  for (const Value& l : lines.asArray()->items) {
    if (!l.isArray() || l.asArray()->size() < 4) continue;
    const Article a = article(l.asArray()->at(1));
    if (a.found && !a.noDiscount) l.asArray()->at(4) = Value::number(d);
  }
}

void RAJANDEK(const Value& lines, double total) {
  if (!lines.isArray()) return;
  // The conditions read the lines as they were given, not the gifts added meanwhile.
  const Value given = arrayOf(lines.asArray()->items);
  if (const auto rules = giftRules()) {
    for (const GiftRule& r : *rules) {
      bool due = false;
      if (rt::isEmpty(r.total) && rt::isEmpty(r.first)) due = true;
      else if (!rt::isEmpty(r.total)) due = rt::money::compare(total, r.total.numberOr(0)) >= 0;
      else due = contains(given, r.first) && (rt::isEmpty(r.second) || contains(given, r.second));
      if (due) addGift(lines, r.code);
    }
    return;
  }
  addGift(lines, Value("22001050"));
  if (rt::money::compare(total, 10000) >= 0) addGift(lines, Value("22001051"));
  if (contains(given, Value("22001077"))) addGift(lines, Value("00489018"));
  if (contains(given, Value("22001052")) && contains(given, Value("22001053"))) addGift(lines, Value("22001121"));
}

void RKEDVSZAMR(const Value& number, const Value& customer, const Value& date, const Value& reference) {
  const Value pairs = Value::array();
  const double total = FRENDBROSSZ(number, pairs);
  double d = std::max(RKEDVTABL(total), RHAVIKEDV(customer, date));
  RAJANDEK(pairs, total);
  if (rt::upper(reference.stringOr("")).starts_with("D")) d = 25;

  const Value desc = rt::publics::get("rendtet");
  int added = 0;
  std::vector<Value> gifts;
  {
    Visit v("rendtet", 1);
    table::WorkArea* w = itemsAt(v, number);
    double highest = 0;
    if (w) {
      // Every line is visited, deleted ones too, for the highest item number; only the live
      // discounted lines take the discount.
      std::vector<uint32_t> discounted;
      for (; !w->eof() && sameKey(w->fieldGet(1), number); w->skip(1)) {
        highest = std::max(highest, w->fieldGet(2).numberOr(0));
        if (w->deleted() || rt::money::compare(w->fieldGet(6).numberOr(0), 100) >= 0) continue;
        if (!article(w->fieldGet(3)).noDiscount) discounted.push_back(w->recNo());
      }
      // The gift lines as they will be written, numbered after the order's highest item so that
      // a gift never shares a line's number; checked against their fields before anything is
      // written (a 100th item, a price too wide): refused whole, nothing changed.
      const auto& items = pairs.asArray()->items;
      for (const Value& gift : items) {
        if (gift.asArray()->size() != 4) continue;
        const Value code = gift.asArray()->at(1);
        bool onOrder = false;
        for (const Value& t : items)
          if (t.asArray()->size() == 2 && rt::money::same(t.asArray()->at(2).numberOr(0), 100) && begins(t.asArray()->at(1), code))
            onOrder = true;
        if (onOrder) continue;
        highest += 1;
        gifts.push_back(Value::array({number, Value::number(highest), code, Value(1), gift.asArray()->at(3), Value(100)}));
        const std::string why = docstore::recordMisfit(*w, gifts.back(), 1, "A(z) " + rt::fixedText(highest, 0) + ". tétel (ajándék)");
        if (!why.empty()) {
          rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value(why + "|Az ajándék tételek nem kerültek a rendelésre.")});
          return;
        }
      }
      for (const uint32_t rec : discounted) {
        w->goTo(rec);
        writeLocked(desc, *w, 6, Value::number(d, 1));
      }
    }
    for (const Value& gift : gifts) {
      if (!v.w()) break;
      table::WorkArea* a = v.w();
      if (!DB_IO(desc, DBIO_APPEND)) continue;
      for (int k = 1; k <= 6; ++k) a->fieldPut(k, gift.asArray()->at(static_cast<size_t>(k)));
      DB_IO(desc, DBIO_COMMIT);
      DB_IO(desc, DBIO_UNLOCK);
      ++added;
      const Value state = rt::callFunction("GETTBROWSDATA");
      if (state.isObject()) {
        const Value list = state.asObject()->getMember("CWBFILENEV");
        if (list.isArray()) browse::WBADD(list, Value(static_cast<long long>(a->recNo())));
      }
    }
  }
  if (added > 0) {
    const Value grid = rt::callFunction("GETTBROWS");
    if (grid.isObject()) form::callObj(grid, "RefreshAll");
  }
}

void PKEDVGEN(const Value& firstRecord) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || rt::isEmpty(firstRecord)) return;
  const uint32_t back = w->recNo();
  const Value number = w->fieldGet(1);
  const Value head = util::varValue("aFejGet");
  const Value customer = head.isArray() && head.asArray()->size() >= 6 ? head.asArray()->at(6) : Value();
  const Value area(w->number());
  std::vector<uint32_t> open;
  w->goTo(static_cast<uint32_t>(firstRecord.numberOr(0)));
  for (; !w->eof() && sameKey(w->fieldGet(1), number); w->skip(1))
    if (w->fieldGet(6).numberOr(0) == 0) open.push_back(w->recNo());
  for (const uint32_t rec : open) {
    w->goTo(rec);
    const double p = rt::callFunction("PARTKEDVAD", {customer, w->fieldGet(3)}).numberOr(0);
    if (p <= 0 || !DB_IO(area, DBIO_RLOCK)) continue;
    w->fieldPut(6, Value::number(p, 1));
    DB_IO(area, DBIO_COMMIT);
    DB_IO(area, DBIO_UNLOCK);
  }
  w->goTo(back);
  const Value grid = rt::callFunction("GETTBROWS");
  if (grid.isObject()) {
    form::callObj(grid, "RefreshAll");
    rt::callFunction("TFOOTINGFRISS", {grid, util::varValue("aTetSumBlock")});
  }
}

namespace discounts_detail {
void resetGiftRules() {
  std::lock_guard<std::mutex> lock(gGiftMutex);
  gGifts.reset();
}
}  // namespace discounts_detail

VAB_REGISTER(sales_order_discounts) {
  using rt::Args;
  rt::registerFunction("RKEDVTABL", [](Args a) { return Value::number(RKEDVTABL(a[1].numberOr(0))); }, 1, 1);
  rt::registerFunction("FRENDBROSSZ", [](Args a) { return Value::number(FRENDBROSSZ(a[1], a[2])); }, 1, 2);
  rt::registerFunction("RHAVIKEDV", [](Args a) { return Value::number(RHAVIKEDV(a[1], a[2])); }, 2, 2);
  rt::registerFunction("RKEDVSZAM", [](Args a) {
    RKEDVSZAM(a[1], a[3].numberOr(0));
    return Value();
  }, 1, 4);
  rt::registerFunction("RAJANDEK", [](Args a) {
    RAJANDEK(a[1], a[2].numberOr(0));
    return Value();
  }, 1, 2);
  rt::registerFunction("RKEDVSZAMR", [](Args a) {
    RKEDVSZAMR(a[1], a[2], a[3], a[4]);
    return Value();
  }, 1, 4);
  rt::registerFunction("PKEDVGEN", [](Args a) {
    PKEDVGEN(a[1]);
    return Value();
  }, 0, 1);
}

}  // namespace vab::sales::order_intake
