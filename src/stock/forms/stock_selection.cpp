#include "stock/forms/stock_selection.h"

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "app/shell/basemenu.h"
#include "db/access/access.h"
#include "platform/rt/call.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/forms/stock_choice.h"
#include "stock/forms/stock_common.h"
#include "stock/forms/stock_record_form.h"
#include "util/byname.h"
#include "util/array_values.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

namespace {

constexpr int kF3 = -2, kF4 = -3, kF5 = -4, kF6 = -5;

using rt::call;
Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }
using util::item;
Value field(int n) {
  table::WorkArea* wa = table::workAreas().currentArea();
  return wa && n <= wa->fieldCount() ? wa->fieldGet(n) : Value();
}
Value setKey(int key, const Value& b) { return call("SETKEY_R", {Value(key), b}); }
void setPrivate(const char* name, const Value& v) {
  if (Value* p = rt::varRef(name)) *p = v;
}

// Element n of the stock column set, run on the current record.
double stockColumn(size_t n) {
  const Value c = item(rt::publics::get("RaktFoSp"), n);
  const Value b = item(c, 2);
  return b.isBlock() ? VAL_X(rt::evalBlock(b)) : 0;
}

// A value rounded to two decimals that must fit `width` characters; 0 when it does not.
double fitted(double v, int width) {
  const double r = rt::roundHalfAway(v, 2);
  return static_cast<int>(rt::fixedText(r, 2).size()) > width ? 0 : r;
}

Value computed(const std::string& heading, std::function<Value()> fn, const std::string& src, const char* type = "N") {
  return arr({Value(heading), block(std::move(fn), src), Value(type)});
}

Value byName(const char* name, std::vector<int> fields, const std::string& what, const std::string& src) {
  return block([name, fields, what] {
    std::vector<Value> args;
    for (int f : fields) args.push_back(field(f));
    return callOrSay(name, std::move(args), what);
  }, src);
}

Value noEdit(size_t n) {
  std::vector<Value> flags;
  for (size_t i = 0; i < n; ++i) flags.emplace_back(false);
  return arr(std::move(flags));
}

bool firmIs(const char* name) { return rt::upper(util::callIfExists("FELHNEV").stringOr("")).starts_with(name); }

const char* kBatchHeading = "Érték br.elad.áron";

}  // namespace

std::string VANKESZL() { return stockColumn(4) != 0 ? "1" : "0"; }

double ATLAGAR() {
  const double qty = stockColumn(4);
  return qty == 0 ? 0 : stockColumn(5) / qty;
}

double DEVKESZAR(const Value& toForint) {
  const Value agtor = rt::publics::get("agtor");
  const Value article = field(2);
  double v = rt::money::times(stockColumn(4), util::callIfExists("KODKIF", {agtor, article, Value(9), Value(false)}).numberOr(0));
  if (rt::isEmpty(toForint)) return v;
  const std::string currency(rt::alltrim(util::callIfExists("KODKIF", {agtor, article, Value(10), Value(false)}).stringOr("")));
  // A price kept without a currency is a forint price; one with no usable rate has no forint value.
  if (currency.empty() || rt::upper(currency) == "HUF") return v;
  const Value deviza = rt::publics::get("deviza");
  const double unit = util::callIfExists("KODKIF", {deviza, Value(currency), Value(3), Value(false)}).numberOr(0);
  const double rate = util::callIfExists("KODKIF", {deviza, Value(currency), Value(4), Value(false)}).numberOr(0);
  return unit == 0 || rate == 0 ? 0 : v * rate / unit;
}

Value RAKT_LEV2(const Value& xRovid) {
  VAB_PROC("RAKT_LEV2");
  const bool full = rt::isEmpty(xRovid);
  const Value fo = rt::publics::get("RaktFoSp");
  const auto& foItems = fo.isArray() ? fo.asArray()->items : std::vector<Value>{};
  const Value tphely = rt::publics::get("tphely"), agtor = rt::publics::get("agtor");
  std::vector<Value> cols, attrs;
  const size_t count = full ? foItems.size() : std::min<size_t>(5, foItems.size());
  for (size_t i = 0; i < count; ++i) {
    cols.push_back(foItems[i]);
    switch (i + 1) {
      case 1:
        attrs.push_back(arr({Value(true), block([] { return Value(util::logicalIfExists("AGKOD_E", {}, true)); }, "{||AGKOD_E()}")}));
        break;
      case 2:
        attrs.push_back(arr({Value(true), block([tphely] {
          return Value(util::logicalIfExists("KODELLEDIT", {tphely, Value(false), Value(true)}, true));
        }, "{||KODELLEDIT(tphely,.F.,.T.)}")}));
        break;
      case 3: attrs.emplace_back(); break;
      case 4: attrs.push_back(arr({Value(true), Value(), Value(), Value("AKTME")})); break;
      case 5: attrs.push_back(arr({Value(true), Value(), Value(), Value("AKTERT")})); break;
      case 6: attrs.push_back(arr({Value(true), Value(), Value(), Value("ERTAKTAR")})); break;
      default: attrs.push_back(arr({Value(true)}));
    }
  }
  if (!full && rt::publics::get("lEgzaktAr").logicalOr(false) && rt::publics::get("lFemir").logicalOr(false)) {
    cols.push_back(computed(kBatchHeading, [] {
      const Value sums = util::callIfExists("ARUKERT", {field(1), field(2)});
      return Value::number(fitted(item(sums, 2).numberOr(0), 12));
    }, "{||Str(ARUKERT(FieldGet(1),FieldGet(2))[2],12,2)}"));
    attrs.push_back(arr({Value(true)}));
  }
  cols.push_back(arr({agtor, Value(2), Value(8)}));
  attrs.push_back(arr({Value(), block([] { return Value(util::logicalIfExists("ACSOPELL", {Value(true), Value(true)}, true)); },
                                      "{||ACSOPELL(.T.,.T.)}"),
                       Value("@!"), Value(), Value(), Value(), Value(true)}));
  cols.push_back(computed("0 készl.kell=0/nem=1", [] { return Value(VANKESZL()); }, "{||VANKESZL()}", "C"));
  attrs.push_back(arr({Value(), Value(), Value(), Value("NKESZL")}));
  const Value win = full ? arr({Value(1), Value(1), Value(13), Value(70), Value(), Value(true), arr({Value(-6), Value(0)}), Value(1)})
                         : arr({Value(6), Value(7), Value(13), Value(70), Value(), Value(true), arr({Value(-6), Value(0)}), Value(1)});
  const Value raktar = rt::publics::get("raktar");
  DBSELECT(raktar, Value(), Value(1));
  const Value columns = arr(cols);
  std::vector<Value> args{Value(0), raktar, win, Value(RA_WMG(Value("5"))), columns, arr(attrs), Value(15), Value(35), Value(), Value(), Value("")};
  const Value criteria = rt::callFunction("GENLEV", Args(std::span<Value>(args)));
  return arr({criteria, columns, args[10]});
}

void RAKT_LEV(const Value& xRovid) {
  VAB_PROC("RAKT_LEV");
  const bool full = rt::isEmpty(xRovid);
  const Value raktar = rt::publics::get("raktar"), agtor = rt::publics::get("agtor");
  rt::Array& head = TableDesc(raktar).head();
  const Value oldTitle = head.at(2);
  rt::PrivateScope scope;
  scope.declare("aFelt", Value());
  scope.declare("aSor", Value());
  // The keys this list binds are the caller's again when it ends.
  const Value oldF3 = call("SETKEY_R", {Value(kF3)}), oldF5 = call("SETKEY_R", {Value(kF5)}), oldF6 = call("SETKEY_R", {Value(kF6)});
  while (DBSELECT(raktar, Value(), Value(1))) {
    const Value step = RAKT_LEV2(xRovid);
    setPrivate("aSor", step);
    Value criteria = item(step, 1);
    if (!criteria.isArray() || criteria.asArray()->size() == 0) {
      call("ABLAKZAR");
      break;
    }
    setPrivate("aFelt", criteria);
    Value columns = item(step, 2);
    std::string title = oldTitle.stringOr("") + byLanguage({" leválogatás", " selektion", " selection"}) + item(step, 3).stringOr("");
    head.at(2) = Value(title);
    std::string name = rt::clock::timeString();
    std::erase(name, ':');
    const Value lstBase = rt::publics::get("RaktLstSp"), sumBase = rt::publics::get("RaktSumSp");
    Value listColumns = arr(lstBase.isArray() ? lstBase.asArray()->items : std::vector<Value>{});
    Value sums = arr(sumBase.isArray() ? sumBase.asArray()->items : std::vector<Value>{});
    Value promptFlag;
    if (full) {
      std::vector<Value> lek{Value(1), Value()};
      if (rt::callFunction("LEKMMG", Args(std::span<Value>(lek))).logicalOr(false)) {
        const Value extra = call("AGTOR_LEV2", {Value(static_cast<int>(criteria.asArray()->size()))});
        const Value more = item(extra, 1);
        if (more.isArray() && more.asArray()->size() > 0) {
          criteria = call("TOMBSUM", {criteria, more});
          setPrivate("aFelt", criteria);
          const Value& last = extra.asArray()->items.back();
          title += item(extra, 4).isString() ? item(extra, 4).stringOr("") : last.stringOr("");
          head.at(2) = Value(title);
          listColumns = call("TOMBSUMS", {listColumns, call("FLDSPECADD", {Value("AgtorLstSp"), Value("agtor"), Value(2)})});
          setPrivate("aSor", item(extra, 2));
          columns = call("TOMBSUM", {columns, call("FLDSPECADD", {Value("aSor"), Value("agtor"), Value(2)})});
        } else {
          lek[1] = call("LEKABLZAR", {lek[1]});
        }
      }
      promptFlag = lek[1];
    }
    std::vector<Value> sortArgs{Value(), Value(static_cast<int>(criteria.asArray()->size()))};
    rt::callFunction("SORTBEKER", Args(std::span<Value>(sortArgs)));
    const Value order = sortArgs[0];
    setPrivate("aSor", order);
    call("LEKABLZAR", {promptFlag});
    call("ABLAKZAR");
    if (!full) {
      const Value fo = rt::publics::get("RaktFoSp");
      std::vector<Value> c(columns.asArray()->items.begin(), columns.asArray()->items.end() - 1);
      std::vector<Value> s{item(fo, 4), item(fo, 5)};
      if (rt::publics::get("lFemir").logicalOr(false))
        for (Value& col : c)
          if (col.isArray() && col.asArray()->size() >= 2 && item(col, 1).stringOr("") == kBatchHeading) {
            // A heading of its own for the list, shared with no criteria window.
            col = arr({Value("Érték bruttó;eladási áron"), item(col, 2), item(col, 3)});
            s.push_back(col);
          }
      if (firmIs("SULAVA")) {
        const Value cur = computed("Érték;devizában", [] { return Value::number(fitted(DEVKESZAR(), 11)); }, "{||Round(DEVKESZAR(),2)}");
        const Value huf = computed("Érték;forintosítva", [] { return Value::number(fitted(DEVKESZAR(Value(1)), 12)); }, "{||Round(DEVKESZAR(1),2)}");
        c.push_back(cur);
        c.push_back(huf);
        s.push_back(cur);
        s.push_back(huf);
      }
      c.push_back(computed(byLanguage({"Átlagár", "Durchschnittspreis", "Average price"}), [] { return Value::number(fitted(ATLAGAR(), 11)); },
                           "{||Round(ATLAGAR(),2)}"));
      c.push_back(arr({agtor, Value(2), Value(9)}));
      listColumns = arr(c);
      sums = arr(s);
    }
    table::WorkArea* stockArea = table::workAreas().currentArea();
    const int stockNo = stockArea ? stockArea->number() : 0;
    std::vector<Value> genArgs{order, criteria, Value(name), columns};
    const Value area = rt::callFunction("TEMPLSTGEN", Args(std::span<Value>(genArgs)));
    name = genArgs[2].stringOr(name);
    const int areaNo = static_cast<int>(area.numberOr(0));
    table::WorkArea* work = areaNo > 0 ? table::workAreas().area(areaNo) : nullptr;
    if (!work || work->lastRec() == 0) {
      // A run the clerk stopped gives nothing and says nothing.
      if (!area.isNil()) call("MMG", {Value(2)});
    } else {
      DBSELECT(raktar, Value(), Value(1));
      const Value enter = block([] { return Value(RAKT_KARB(field(1), field(2), Value(4))); }, "{||RAKT_KARB(FieldGet(1),FieldGet(2),4)}");
      std::string help = call("WMG", {Value("K")}).stringOr("") + "," + call("LMG", {Value(3)}).stringOr("");
      const Value oldF4 = setKey(kF4, byName("FORGLISTA", {1, 2}, byLanguage({"A forgalmi lista", "Die Umsatzliste", "The turnover list"}),
                                             "{||FORGLISTA(FieldGet(1),FieldGet(2))}"));
      help += ",F4:" + byLanguage({"Forgalom lista", "Umsatzliste", "Turnover list"});
      if (rt::publics::get("lEgzaktAr").logicalOr(false)) {
        setKey(kF5, byName("KONSZKESZL", {2}, byLanguage({"A bizonylatonkénti készlet", "Der Bestand je Beleg", "The stock per document"}),
                           "{||KONSZKESZL(FieldGet(2))}"));
        help += ",F5:" + byLanguage({"Rakt.forg.", "Lagerumsatz", "Stocks turnover"});
        setKey(kF3, byName("ARUKESZLE", {1, 2}, byLanguage({"A tételes készlet", "Der Chargenbestand", "The batch stock"}),
                           "{||ARUKESZLE(FieldGet(1),FieldGet(2))}"));
        help += ",F3:" + byLanguage({"Árak", "Preise", "Prices"});
      }
      setKey(kF6, byName("ARUFORG", {1, 2}, byLanguage({"Az áruforgalom", "Der detaillierte Umsatz", "The turnover in detail"}),
                         "{||ARUFORG(FieldGet(1),FieldGet(2))}"));
      help += ",F6:" + byLanguage({"Áruforgalom", "Detaillierte Umsatz", "Turnover in detail"});
      title += call("GLEVSORT", {raktar, columns, order}).stringOr("");
      head.at(2) = Value(title);
      call("KODBROWSE", {raktar, arr({Value(0), Value(0), call("RMAXROW"), Value(77), Value(), Value(true), Value(3), Value(1)}),
                         arr({Value(title), Value(help)}), listColumns, sums, Value(), Value(), Value(), Value(false), Value(), Value(), enter,
                         area, noEdit(listColumns.asArray()->size())});
      setKey(kF4, oldF4);
    }
    // The stock table itself is never a work table to delete.
    if (areaNo > 0 && areaNo != stockNo) call("WORKDEL", {Value(name), area});
    head.at(2) = oldTitle;
  }
  head.at(2) = oldTitle;
  setKey(kF3, oldF3);
  setKey(kF5, oldF5);
  setKey(kF6, oldF6);
}

VAB_REGISTER(stock_selection) {
  rt::registerEntryPoint("RAKT_LEV", [](Args a) { RAKT_LEV(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("RAKT_LEV2", [](Args a) { return RAKT_LEV2(a[1]); }, 0, 1);
  rt::registerFunction("VANKESZL", [](Args) { return Value(VANKESZL()); }, 0, 0);
  // Callers that pass a warehouse and an article get the current record's price all the same.
  rt::registerFunction("ATLAGAR", [](Args) { return Value::number(ATLAGAR()); }, 0, 3);
  rt::registerFunction("DEVKESZAR", [](Args a) { return Value::number(DEVKESZAR(a[1])); }, 0, 1);
}

}  // namespace vab::stock
