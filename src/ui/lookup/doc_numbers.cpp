#include "ui/lookup/doc_numbers.h"

#include <cmath>

#include "db/access/access.h"
#include "db/counters/counters.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::lookup {

using rt::Value;

namespace {

// A number composed with a four-digit year that does not fit the field takes the two-digit
// year form: the century goes, the site and the counter stay whole.
Value fitToField(const Value& n, size_t width) {
  if (n.isString()) {
    const std::string& s = n.asString();
    if (rt::utf8Length(s) > width && rt::utf8Length(s) == 10) return Value(s.substr(2));
    return n;
  }
  const double v = n.numberOr(0);
  if (v >= 1e9 && DATATOSTR(Value::number(v)).size() > width) return Value::number(std::fmod(v, 1e8));
  return n;
}

// Whether a record of the current table carries the number in field nField, a cancelled
// (deleted) one too, or an open document journal holds it. An index on the field alone is used
// when there is one, else the records are read; the position is restored.
bool numberTaken(table::WorkArea& wa, int nField, const Value& number) {
  if (util::logicalIfExists("BIZSZAMNAPLO", {Value(rt::lower(wa.alias())), number}, false)) return true;
  bool& hideDeleted = rt::currentTask().settings.deleted;
  const bool hid = hideDeleted;
  hideDeleted = false;
  struct Back {
    bool& flag;
    bool was;
    ~Back() { flag = was; }
  } back{hideDeleted, hid};
  const uint32_t rec = wa.recNo();
  const int order = wa.order();
  const std::string name = rt::upper(wa.fieldName(nField));
  int byField = 0;
  for (int i = 1; i <= wa.orderCount() && !byField; ++i)
    if (rt::upper(std::string(rt::alltrim(wa.orderKey(i)))) == name) byField = i;
  bool taken = false;
  if (byField) {
    wa.setOrder(byField);
    taken = wa.seek(number, false);
  } else {
    wa.setOrder(0);
    const std::string want = number.isString() ? std::string(rt::rtrim(number.asString())) : std::string();
    for (wa.goTop(); !wa.eof() && !taken; wa.skip()) {
      const Value v = wa.fieldGet(nField);
      taken = number.isString() ? std::string(rt::rtrim(v.stringOr(""))) == want : v.numberOr(-1) == number.numberOr(0);
    }
  }
  wa.setOrder(order);
  wa.goTo(rec);
  return taken;
}

// Open quantity of the article over the order lines of `table`: ordered minus delivered for
// every live line that is not delivered in full.
double openQuantity(const char* table, const Value& article, int deliveredField) {
  VAB_PROC(table);
  auto& areas = table::workAreas();
  const int prev = areas.current();
  table::WorkArea* prevWa = areas.currentArea();
  const uint32_t prevRec = prevWa ? prevWa->recNo() : 0;
  const int prevOrder = prevWa ? prevWa->order() : 0;
  double sum = 0;
  Value desc;
  if (rt::findVar(table, desc) && TableDesc::isDescriptor(desc) && DBSELECT(desc, Value(false), Value(3))) {
    if (table::WorkArea* wa = areas.currentArea(); wa && wa->seek(article, false)) {
      // Exact comparison, trailing blanks included.
      auto same = [&](const Value& v) {
        return article.isString() ? v.isString() && v.asString() == article.asString() : v.numberOr(0) == article.numberOr(-1);
      };
      for (; !wa->eof() && same(wa->fieldGet(3)); wa->skip()) {
        if (wa->deleted()) continue;
        const double ordered = wa->fieldGet(4).numberOr(0), delivered = wa->fieldGet(deliveredField).numberOr(0);
        if (ordered > delivered) sum += ordered - delivered;
      }
    }
  }
  areas.select(prev);
  if (table::WorkArea* wa = areas.currentArea(); wa && prevWa == wa) {
    wa->setOrder(prevOrder);
    wa->goTo(prevRec);
  }
  return sum;
}

}  // namespace

bool SZLASZGEN(const Value& nJel, const Value& aGet, const Value& nElem, const Value& nField, const Value& dDate,
               const Value& nRow, const Value& nCol, const Value& lReserve) {
  VAB_PROC("SZLASZGEN");
  if (nJel.numberOr(0) != 1) return true;
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa || !aGet.isArray()) return true;
  const int field = static_cast<int>(nField.numberOr(0));
  const Value current = wa->fieldGet(field);
  const bool text = current.isString();
  const size_t width = text ? rt::utf8Length(current.asString()) : DATATOSTR(current).size();
  const bool reserve = lReserve.logicalOr(false);
  Value site;
  rt::findVar("nTphKod", site);
  const Value kind(wa->alias());
  const std::string picture(width, '9');
  auto& elem = aGet.asArray()->at(static_cast<size_t>(nElem.numberOr(0)));

  Value number;
  for (;;) {
    number = UJSORSZ(kind, Value(1), dDate, Value(reserve), Value(true), site, Value(text ? "C" : "N"));
    // A reservation the user gave up leaves no number that looks reserved.
    if (reserve && number.isNumeric() && number.asNumber() == 0) {
      elem = text ? Value(std::string(width, ' ')) : Value(0);
      return false;
    }
    number = fitToField(number, width);
    if (!reserve || !numberTaken(*wa, field, number)) break;
  }
  elem = text ? Value(rt::padr(std::string(rt::utf8Mid(number.asString(), 0, width)), width)) : number;
  if (!nRow.isNil()) util::callIfExists("ABLAKIR", {nRow, nCol, elem});
  return true;
}

std::string HMG(int n) {
  switch (n) {
    case 1: return txt("Hibaüzenet !", "Fehlermeldung !", "Error !");
    case 2: return txt("Nincs adat !", "Keine Daten !", "No data !");
    default: return "";
  }
}

double SUMSREND(const Value& article) { return openQuantity("SRENDTET", article, 6); }
double SUMREND(const Value& article) { return openQuantity("RENDTET", article, 7); }

VAB_REGISTER(lookup_doc_numbers) {
  using rt::Args;
  rt::registerFunction("SZLASZGEN", [](Args a) { return Value(SZLASZGEN(a[1], a[2], a[3], a[4], a[5], a[8], a[9], a[10])); }, 1, 10);
  rt::registerFunction("HMG", [](Args a) { return Value(HMG(static_cast<int>(a[1].numberOr(0)))); }, 1, 1);
  rt::registerFunction("SUMSREND", [](Args a) { return Value::number(SUMSREND(a[1])); }, 1, 1);
  rt::registerFunction("SUMREND", [](Args a) { return Value::number(SUMREND(a[1])); }, 1, 1);
}

}  // namespace vab::lookup
