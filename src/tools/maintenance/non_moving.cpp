// NEMMOZOG: the articles without stock that have not moved since a day. An article qualifies
// when its stock summed over every warehouse is 0 and no live document line of any kind
// (invoice, delivery note, incoming supply, goods movement, customer and supplier order) is dated
// on or after the day; each row tells where the article's earlier lines were ("Számla:2,
// Forgalom:1"). The rows are shown marked in the array picker.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "stock/posting/stock_query.h"
#include "ui/lookup/code_lookup.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::tools {

using rt::Args;
using rt::Value;

namespace {

// The document areas in the order they are searched: the item table with its order on the
// article, the article field, and where the line's date is (the header and its date field, or
// the line's own field when there is no header).
struct Area {
  const char* name;
  const char* items;
  int order;
  int articleField;
  const char* header;  // nullptr: the date is the line's own field
  int dateField;
};

constexpr Area kAreas[] = {
    {"Számla", "szlatet", 2, 3, "szlafej", 2},      {"Szállító", "szalltet", 2, 3, "szallfej", 2},
    {"Beszáll.", "bsztet", 2, 3, "bszfej", 4},      {"Forgalom", "forg", 2, 6, nullptr, 5},
    {"Rendelés", "rendtet", 3, 3, "rendfej", 3},    {"Saj.rend.", "srendtet", 3, 3, "srendfej", 3},
};
constexpr int kDeliveryNotes = 2;
constexpr size_t kWidestAreas = 60;

constexpr size_t kAreaCount = std::size(kAreas);

// What one run of the list learns once: whether the delivery notes' lines are there (their
// table's file, as at the start of the run), and the day of each document whose lines it met
// (a header stays as it is while the list reads).
struct Seen {
  bool deliveryNotes = VANDBFILE("SZALLTET");
  std::unordered_map<std::string, rt::Date> byText[kAreaCount];
  std::unordered_map<double, rt::Date> byNumber[kAreaCount];
};

rt::Date dayOf(const Value& v) { return v.isDate() ? v.asDate() : rt::Date(); }

rt::Date lineDate(int n, table::WorkArea& items, Seen& seen) {
  const Area& area = kAreas[n - 1];
  if (!area.header) return dayOf(items.fieldGet(area.dateField));
  const Value header = util::varValue(area.header);
  if (header.isNil()) return {};
  const Value number = items.fieldGet(1);
  auto read = [&] { return dayOf(lookup::KODKIF(header, number, Value(area.dateField), Value(false))); };
  if (number.isString()) {
    auto& days = seen.byText[n - 1];
    if (auto it = days.find(number.asString()); it != days.end()) return it->second;
    return days.emplace(number.asString(), read()).first->second;
  }
  if (number.isNumeric()) {
    auto& days = seen.byNumber[n - 1];
    if (auto it = days.find(number.asNumber()); it != days.end()) return it->second;
    return days.emplace(number.asNumber(), read()).first->second;
  }
  return read();
}

void grow(std::vector<Value>& rows, size_t first, size_t step) {
  if (rows.capacity() == 0) rows.reserve(first);
  else if (rows.size() == rows.capacity()) rows.reserve(rows.capacity() + step);
}

}  // namespace

// NEMVOLTFORG(article, day, @lines): true when no area holds a live line of the article dated on
// or after the day; `lines` receives the earlier lines as {area, record number} pairs, in area
// order and within an area in index order.
bool NEMVOLTFORG(const Value& article, rt::Date since, Value& lines, Seen& seen) {
  std::vector<Value> found;
  grow(found, 100, 50);
  const std::string code(rt::rtrim(article.stringOr("")));
  for (int n = 1; n <= static_cast<int>(kAreaCount); ++n) {
    const Area& area = kAreas[n - 1];
    if (n == kDeliveryNotes && !seen.deliveryNotes) continue;
    if (util::varValue(area.items).isNil()) continue;
    TableVisit visit(area.items, area.order);
    table::WorkArea* t = visit.w();
    if (!t || code.empty()) continue;
    const size_t width = area.articleField <= t->fieldCount() ? static_cast<size_t>(t->fieldDef(area.articleField).len) : code.size();
    if (!t->seek(Value(rt::padr(code, std::max(width, code.size()))), false)) continue;
    for (; !t->eof() && std::string(rt::rtrim(t->fieldGet(area.articleField).stringOr(""))) == code; t->skip(1)) {
      if (!t->deleted() && !(lineDate(n, *t, seen) < since)) {
        lines = Value::array({});
        return false;
      }
      grow(found, 100, 50);
      found.push_back(Value::array({Value(n), Value(static_cast<int>(t->recNo()))}));
    }
  }
  lines = Value::array(std::move(found));
  return true;
}

// TERFELD(lines): "Számla:3,Forgalom:1" for runs of pairs of the same area, "" for none.
std::string TERFELD(const Value& lines) {
  std::string text;
  int current = 0, count = 0;
  if (lines.isArray()) {
    for (const Value& pair : lines.asArray()->items) {
      const int area = pair.isArray() && !pair.asArray()->items.empty() ? static_cast<int>(pair.asArray()->items[0].numberOr(0)) : 0;
      if (area != current) {
        if (count > 0) text += ":" + std::to_string(count) + ",";
        if (area >= 1 && area <= static_cast<int>(std::size(kAreas))) text += kAreas[area - 1].name;
        count = 0;
        current = area;
      }
      ++count;
    }
  }
  if (count > 0) text += ":" + std::to_string(count);
  return text;
}

// NEMMOZOG(day): the day as a date or as a text in the current date format; without one the
// clerk is asked for it.
void NEMMOZOG(const Value& arg) {
  rt::Date since;
  if (arg.isDate()) {
    since = arg.asDate();
  } else if (arg.isString()) {
    since = rt::ctod(rt::alltrim(arg.stringOr("")));
    if (since.empty()) {
      util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Hibás dátum: \"" + arg.stringOr("") + "\"")});
      return;
    }
  } else {
    const Value asked = util::callIfExists(
        "DATBEKER", {Value(rt::clock::today() - 365), Value("Nem mozgó áruk: mozgás nélkül ettől a naptól")});
    if (!asked.isDate() || asked.asDate().empty()) return;
    since = asked.asDate();
  }
  const Value agtor = util::varValue("agtor");
  if (!TableDesc::isDescriptor(agtor)) return;
  auto& areas = table::workAreas();
  const bool wasOpen = areas.areaOf(TableDesc(agtor).alias()) > 0;
  if (!DBSELECT(agtor, Value(false), Value(1))) return;
  const int articlesNo = areas.current();
  table::WorkArea* a = areas.currentArea();
  // A table this thread already had open is walked on from where it stands.
  if (a && !wasOpen) a->goTop();
  util::callIfExists("MOZIZ", {Value("E"), Value("Készlettel és forgalommal nem rendelkező áruk kigyűjtése")});
  Seen seen;
  std::vector<Value> rows;
  std::vector<std::string> texts;
  size_t widest = 0;
  int done = 0;
  for (; a && !a->eof(); a->skip(1)) {
    const Value code = a->fieldGet(1);
    if (stock::AKTKESZC(Value(0), code, true) == 0) {
      Value lines;
      const bool still = NEMVOLTFORG(code, since, lines, seen);
      areas.select(articlesNo);
      if (still) {
        grow(rows, 200, 50);
        texts.push_back(TERFELD(lines));
        widest = std::max(widest, rt::utf8Length(texts.back()));
        rows.push_back(Value::array({code, a->fieldGet(2), Value(), Value(true)}));
      }
    }
    util::callIfExists("MOZIZ", {Value(++done)});
  }
  util::callIfExists("MOZIZ", {Value("U")});
  if (rows.empty()) {
    util::callIfExists("RMESSAGEBOX",
                       {Value(), Value(), Value(rt::dtoc(since) + " óta nincs készlettel és forgalommal nem rendelkező áru.")});
    return;
  }
  widest = std::min(widest, kWidestAreas);
  for (size_t i = 0; i < rows.size(); ++i) rows[i].asArray()->items[2] = Value(rt::padr(texts[i], widest));
  const Value window = Value::array({Value(1), Value(0), Value(24), Value(77), Value(), Value(true), Value(3), Value(1)});
  const Value colours = Value::array({Value("{|x|if(TColor(4),{7,8},{15,8})}")});
  util::callIfExists("BVALASZT", {window, Value::array({Value(rt::dtoc(since) + " óta nem mozó áruk listája !"), Value(WMG("K+/-"))}),
                                  Value::array(std::move(rows)),
                                  Value::array({Value("Árukód"), Value("Áru neve"), Value("Előző mozgás területe")}), Value(true),
                                  colours});
}

VAB_REGISTER(tools_non_moving) {
  rt::registerEntryPoint("NEMMOZOG", [](Args a) {
    NEMMOZOG(a[1]);
    return Value();
  }, 0, 1);
  rt::registerFunction("NEMVOLTFORG", [](Args a) {
    Value lines;
    Seen seen;
    const bool still = NEMVOLTFORG(a[1], a[2].isDate() ? a[2].asDate() : rt::Date(), lines, seen);
    if (a.count() >= 3) a.ref(3) = lines;
    return Value(still);
  }, 2, 3);
  rt::registerFunction("TERFELD", [](Args a) { return Value(TERFELD(a[1])); }, 1, 1, true);
}

}  // namespace vab::tools
