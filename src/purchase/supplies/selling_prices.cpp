#include "purchase/supplies/selling_prices.h"

#include <optional>
#include <string>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/lines/article_fields.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/firm_name.h"
#include "util/value_checks.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::purchase::supplies {

using rt::Value;

namespace {

using util::given;
using util::num;
using util::sameValue;
bool flag(const char* name) { return util::varValue(name).logicalOr(false); }
using rt::at;
// A field by name, else by its place in the article table.
int articleField(table::WorkArea& a, const char* name, int pos) {
  const int p = a.fieldPos(name);
  return p > 0 ? p : pos;
}
double numberAt(table::WorkArea& a, int pos) { return pos >= 1 && pos <= a.fieldCount() ? num(a.fieldGet(pos)) : 0; }

// The record lock of the current record of `a`: one already held stays, one taken here is given
// back by release().
struct RecordHold {
  table::WorkArea& a;
  bool ok = false, own = false;
  explicit RecordHold(table::WorkArea& area) : a(area) {
    if (a.eof()) return;
    if (a.isLocked(a.recNo())) {
      ok = true;
      return;
    }
    ok = own = DB_IO(Value(a.number()), DBIO_RLOCK);
  }
  void release() {
    if (!own) return;
    DB_IO(Value(a.number()), DBIO_COMMIT);
    DB_IO(Value(a.number()), DBIO_UNLOCK);
    own = false;
  }
  ~RecordHold() { release(); }
};

// The article work area of the item form or the item table's relation.
table::WorkArea* articleArea() {
  const int n = sales::lines::ACTAGTOR();
  return n ? table::workAreas().area(n) : nullptr;
}

bool yesAnswer(const Value& answer) {
  const std::string a = rt::upper(answer.stringOr(""));
  return !a.empty() && std::string("IYJ").find(a[0]) != std::string::npos;
}

}  // namespace

void BELADAR_S1(const Value& areaArg, const Value& purchasePrice, const Value& marginPos, const Value& code) {
  VAB_PROC("BELADAR_S1");
  auto& areas = table::workAreas();
  // The article table's work area: its number, its alias or its descriptor.
  int areaNo = static_cast<int>(num(areaArg));
  if (TableDesc::isDescriptor(areaArg)) areaNo = areas.areaOf(TableDesc(areaArg).alias());
  else if (areaArg.isString() && given(areaArg)) areaNo = areas.areaOf(areaArg.asString());
  if (areaNo == 0) {
    Value save, got;
    if (!DBSET(rt::publics::get("agtor"), save, Value(1), &got)) {
      DBREST(save);
      return;
    }
    areaNo = static_cast<int>(num(got));
    table::WorkArea* a = areas.area(areaNo);
    if (!a || !a->seek(code, false)) {
      DBREST(save);
      return;
    }
    DBREST(save, Value(true));
  }
  table::WorkArea* art = areas.area(areaNo);
  if (!art || art->eof()) return;
  const int m1 = static_cast<int>(num(marginPos));
  const Value rounding = art->fieldPos("AKEREKIT") > 0 ? art->fieldGet("AKEREKIT") : Value();
  const int places = rounding.isNumeric() ? static_cast<int>(rounding.asNumber()) : 0;
  if (m1 < 1 || m1 > art->fieldCount() || !given(art->fieldGet(m1))) return;

  const double price = num(purchasePrice);
  auto priceAt = [&](int marginField) {
    return rt::roundHalfAway(rt::money::percentOf(price, rt::money::add(100, numberAt(*art, marginField))), places);
  };
  const int ar1 = articleField(*art, "AAR1", 7), elszar = articleField(*art, "AELSZAR", 13);
  const int others[] = {articleField(*art, "AAR2", 15), articleField(*art, "AAR3", 16), articleField(*art, "AAR4", 17)};
  const double newFirst = priceAt(m1);
  bool yes = true;
  if (rt::money::compare(newFirst, numberAt(*art, ar1)) < 0) {
    const std::string name = art->fieldPos("ANEV") > 0 ? art->fieldGet("ANEV").stringOr("") : std::string();
    const std::string text = name + "|Régi ár : besz.:" + rt::str(numberAt(*art, elszar), 12, 2) + " elad.:" +
                             rt::str(numberAt(*art, ar1), 12, 2) + "|Új   ár : besz.:" + rt::str(price, 12, 2) +
                             " elad.:" + rt::str(newFirst, 12, 2);
    yes = yesAnswer(util::callIfExists(
        "RMESSAGEBOX", {Value(), Value(), Value(std::string(rt::alltrim(text)) + "|Kívánja módósítai ?"), Value(), Value("IN")}));
  }
  // "N" keeps the article as it was: the question showed the settlement price beside price I.
  if (!yes) return;
  // With an article code the record is locked here; with an area the caller holds it.
  std::optional<RecordHold> hold;
  if (given(code)) {
    hold.emplace(*art);
    if (!hold->ok) return;
  }
  art->fieldPut(ar1, Value::number(newFirst, 2));
  for (int k = 2; k <= 4; ++k) {
    const int mk = m1 + k - 1;
    const bool margin = mk <= art->fieldCount() && given(art->fieldGet(mk));
    art->fieldPut(others[k - 2], Value::number(margin ? priceAt(mk) : 0, 2));
  }
  art->fieldPut(elszar, Value::number(price, 2));
  if (hold) hold->release();
}

bool ELSZARBEIR(const Value& lForm) {
  const bool femir = flag("lFemir");
  table::WorkArea* art = articleArea();
  if (given(lForm)) {
    const Value active = entry::XGETACTIVE();
    Value aGet = util::varValue("aGet");
    auto put = [&aGet](size_t n, const Value& v) {
      entry::GETSET(Value::number(static_cast<double>(n)), v);
      if (aGet.isArray() && aGet.asArray()->size() >= n) aGet.asArray()->items[n - 1] = v.isNil() ? Value::number(0, 2) : v;
    };
    if (active.isObject() && form::callObj(active, "Changed").logicalOr(false)) {
      put(5, Value());
      put(6, Value());
    }
    if (!given(at(aGet, 5)) && !femir && art && !art->eof()) {
      const double settlement = numberAt(*art, articleField(*art, "AELSZAR", 13));
      if (settlement > 0) {
        put(5, Value::number(settlement, 2));
        put(6, Value::number(settlement, 2));
      }
      const double last = numberAt(*art, articleField(*art, "AUBESZAR", 9));
      if (firmBegins("FOLIT") && last > 0) put(5, Value::number(last, 2));
    }
    return true;
  }
  table::WorkArea* item = table::workAreas().currentArea();
  if (!item || item->eof() || femir || !art || art->eof()) return true;
  const int pricePos = item->fieldPos("BEEGYSAR") > 0 ? item->fieldPos("BEEGYSAR") : 5;
  const double settlement = numberAt(*art, articleField(*art, "AELSZAR", 13));
  if (given(item->fieldGet(pricePos)) || !(settlement > 0)) return true;
  RecordHold hold(*item);
  if (hold.ok) item->fieldPut(pricePos, Value::number(settlement, 2));
  return true;
}

bool ARELL1(const Value& priceArg) {
  VAB_PROC("ARELL1");
  const double price = num(priceArg);
  auto& areas = table::workAreas();
  const int area = areas.current();
  table::WorkArea* item = areas.currentArea();
  if (price < 0 || !item || item->eof()) return price >= 0;
  const int order = item->order();
  const uint32_t rec = item->recNo();
  const Value code = item->fieldGet(3);
  // The latest item of the article: no later one follows it in article order.
  uint32_t last = rec;
  item->setOrder(2);
  item->goTo(rec);
  for (; !item->eof() && sameValue(item->fieldGet(3), code); item->skip(1)) last = item->recNo();
  item->setOrder(order);
  item->goTo(rec);
  if (last != rec) return true;
  table::WorkArea* art = articleArea();
  if (!art) return true;
  // The article of the item, wherever the article table stood.
  const int key = articleField(*art, "ASZAM", 1);
  const uint32_t artRec = art->recNo();
  const int artOrder = art->order();
  bool found = !art->eof() && sameValue(art->fieldGet(key), code);
  if (!found) {
    art->setOrder(1);
    found = art->seek(code, false);
  }
  if (found) {
    areas.select(art->number());
    RecordHold hold(*art);
    // The price being entered is the item's new one.
    if (hold.ok) art->fieldPut(articleField(*art, "AUBESZAR", 9), Value::number(price, 2));
  }
  if (art->order() != artOrder) art->setOrder(artOrder);
  if (art->recNo() != artRec) art->goTo(artRec);
  areas.select(area);
  return true;
}

bool ARELL_B(const Value& priceArg) {
  if (flag("lJovair")) return true;
  const double price = num(priceArg);
  if (flag("lFemir")) return rt::money::compare(price, 0.1) >= 0;
  return price >= 0;
}

VAB_REGISTER(purchase_supply_selling_prices) {
  using rt::Args;
  rt::registerFunction("BELADAR_S1", [](Args a) { BELADAR_S1(a[1], a[2], a[3], a[4]); return Value(); }, 3, 4);
  rt::registerFunction("ELSZARBEIR", [](Args a) { return Value(ELSZARBEIR(a[1])); }, 0, 1);
  rt::registerFunction("ARELL1", [](Args a) { return Value(ARELL1(a[1])); }, 1, 1);
  rt::registerFunction("ARELL_B", [](Args a) { return Value(ARELL_B(a[1])); }, 1, 1);
}

}  // namespace vab::purchase::supplies
