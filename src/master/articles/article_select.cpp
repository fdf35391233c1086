// The article selection list (AGTOR_LEV): each pass asks the criteria and the sort order, builds
// the list of matching articles in a work table named after the time of day, browses it in the
// variant's columns and deletes it. Every pass starts from the call's own column lists, so a
// pass never sees what an earlier one inserted, and the shared list column set stays as it was.
#include "master/articles/article_select.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/articles/article_values.h"
#include "platform/rt/call.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/lookup_common.h"
#include "ui/lookup/switches.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/array_values.h"

namespace vab::articles {

using rt::Args;
using rt::Value;
using util::callIfExists;
using namespace lookup::common;

namespace {

constexpr int kF6 = -5;
// The below-minimum row of the first criteria window.
constexpr size_t kBelowMinimumRow = 20;

using rt::call;
using util::item;
using util::sizeOf;
bool flag(const char* name) { return var(name).logicalOr(false); }
Value code() { return fieldOfRow(1); }
Value site() { return Value::number(lookup::TELEP_KOD()); }

Value asShown(double v, int width, int decimals) { return Value::number(rt::val(rt::str(v, width, decimals)).value, decimals); }
Value quantityShown(const Value& v) { return VALTRANSFORM(v.isNumeric() ? v : Value(0), var("Sz_MePic").stringOr("9999999.99")); }
Value column(const std::string& head, Value blk) { return Value::array({Value(head), std::move(blk), Value("N")}); }

Value supplyColumn(const char* head, const char* name, int width, int decimals) {
  return column(head, block([name, width, decimals] { return asShown(callIfExists(name).numberOr(0), width, decimals); },
                            std::string("{||Val(str(") + name + "()," + std::to_string(width) + "," + std::to_string(decimals) + "))}"));
}

// The columns every variant starts from, and the stock-quantity column among them.
struct BaseColumns {
  std::vector<Value> list;
  Value stockQty;
  size_t stockPos = 0;  // 1-based
};

BaseColumns baseColumns(bool withOrders) {
  BaseColumns b;
  b.list = {Value(1), Value(2)};
  if (withOrders) {
    b.list.push_back(Value::array({Value(txt("Saját rend.", "Eigene Best", "Supplier;orders")), block([] {
      return quantityShown(callIfExists("SUMSREND", {code()}));
    }, "{||VALTRANSFORM(SUMSREND(ASZAM),Sz_MePic)}"), Value("N")}));
    b.list.push_back(Value::array({Value(txt("Vevői rend.", "Kundenbest.", "Customer;orders")), block([] {
      return quantityShown(callIfExists("SUMREND", {code()}));
    }, "{||VALTRANSFORM(SUMREND(ASZAM),Sz_MePic)}"), Value("N")}));
  }
  b.stockQty = column(txt("Klt. menny.", "Lagermenge", "Stock amount"), block([] {
    return quantityShown(callIfExists("AKTKESZC", {site(), code(), Value(true)}));
  }, "{||VALTRANSFORM(AKTKESZC(TELEP_KOD(),ASZAM,.T.),Sz_MePic)}"));
  b.stockPos = b.list.size() + 1;
  b.list.push_back(b.stockQty);
  b.list.push_back(column(txt("Klt. érték", "Lagerwert", "Stock value"), block([] {
    return asShown(callIfExists("AKTKESZC", {site(), code(), Value(false)}).numberOr(0), 12, 2);
  }, "{||Val(str(AKTKESZC(TELEP_KOD(),ASZAM,.F.),12,2))}")));
  b.list.push_back(column(txt("Klt.akt.ért", "Lagerw(ak.)", "Stock value(ak.)"), block([] {
    const double qty = callIfExists("AKTKESZC", {site(), code(), Value(true)}).numberOr(0);
    return asShown(rt::money::times(fieldOfRow(13).numberOr(0), qty), 12, 2);
  }, "{||Val(str(FieldGet(13)*AKTKESZC(TELEP_KOD(),ASZAM,.T.),12,2))}")));
  for (int f : {3, 8, 4, 5, 6, 9, 10, 11, 12, 13, 14, 7, 15, 16, 17, 18, 19}) b.list.emplace_back(f);
  return b;
}

std::vector<Value> priceList() {
  const bool hun = flag("lHun");
  const std::string p = hun ? "Fogy.ár   " : "V.preis   ";
  std::vector<Value> cols{Value(1), Value(2), Value(3)};
  cols.push_back(column(hun ? "Akt.menny." : "Akt.Menge ", block([] {
    return quantityShown(callIfExists("AKTKESZ", {Value(0), code(), Value(true), Value(false)}));
  }, "{||VALTRANSFORM(AKTKESZ(0,ASZAM,.T.,.F.),Sz_MePic)}")));
  cols.emplace_back(6);
  for (int f : {7, 15, 16, 17}) {
    cols.emplace_back(f);
    cols.push_back(column(p, block([f] { return Value::number(BRAR(f), 2); }, "{||BRAR(" + std::to_string(f) + ")}")));
  }
  return cols;
}

std::vector<Value> fields(std::initializer_list<int> numbers) {
  std::vector<Value> out;
  for (int f : numbers) out.emplace_back(f);
  return out;
}

Value falseFlags(size_t n) { return Value::array(std::vector<Value>(n, Value(false))); }

// Inserts at position p (1-based), or at the end of a shorter list.
std::vector<Value>::iterator insertAt(std::vector<Value>& cols, size_t p) {
  return cols.begin() + static_cast<std::ptrdiff_t>(std::min(p - 1, cols.size()));
}

}  // namespace

void AGTOR_LEV(const Value& nListTip, bool withOrders) {
  VAB_PROC("AGTOR_LEV");
  const Value agtor = var("agtor");
  if (!TableDesc::isDescriptor(agtor)) return;
  // 0: called without a variant; -1: a value outside the variants.
  const int tip = nListTip.isNil() ? 0 : nListTip.isNumeric() && nListTip.asNumber() >= 1 && nListTip.asNumber() <= 5 ? static_cast<int>(nListTip.asInt()) : -1;
  const BaseColumns base = baseColumns(withOrders);
  const size_t insertPos = withOrders ? 10 : 8;

  const Value savedKeys = callIfExists("SAVSETK");
  rt::PrivateScope scope;
  Value& aAr = scope.declare("aAr", Value::array(std::vector<Value>(4)));
  if (!DBSELECT(agtor, Value(false), Value(1))) {
    callIfExists("RESTSETK", {savedKeys});
    return;
  }
  // The barcode list and the consignment stock would both want F5: the barcode list, bound
  // last, is the one the key runs, so only its caption is shown.
  const bool barcodes = flag("lVanEan") && !flag("lFemir");
  const bool consignment = (flag("lFemir") || flag("lEgzaktAr")) && !barcodes;

  for (;;) {
    const Value asked = call("AGTOR_LEV2", {Value(0)});
    Value criteria = item(asked, 1);
    if (sizeOf(criteria) == 0) {
      call("ABLAKZAR");
      break;
    }
    const Value firstCriteria = criteria;
    Value criteriaFields = item(asked, 2);
    std::string heading = item(asked, 3).stringOr("") + item(asked, 4).stringOr("");
    Value promptFlag;
    if (util::logicalIfExists("CSAKBIDOMOZI", {}, false)) {
      std::vector<Value> lek{Value(7), Value()};
      const bool wanted = rt::callFunction("LEKMMG", Args(std::span<Value>(lek))).logicalOr(false);
      promptFlag = lek[1];
      if (wanted) {
        const Value extra = call("AGTOR_LEV22", {Value(static_cast<int>(sizeOf(criteria)))});
        const Value more = item(extra, 1);
        if (sizeOf(more) > 0) {
          criteria = call("TOMBSUM", {criteria, more});
          criteriaFields = call("TOMBSUM", {criteriaFields, item(extra, 2)});
          heading += item(extra, 4).stringOr("");
        } else {
          promptFlag = call("LEKABLZAR", {promptFlag});
        }
      }
    }
    std::string name = rt::strtran(call("TIME").stringOr("000000"), ":", "");
    std::vector<Value> sortArgs{Value(), Value(static_cast<int>(sizeOf(criteria)))};
    rt::callFunction("SORTBEKER", Args(std::span<Value>(sortArgs)));
    const Value order = sortArgs[0];
    call("LEKABLZAR", {promptFlag});
    call("ABLAKZAR");

    std::vector<Value> genArgs{order, criteria, Value(name), criteriaFields};
    const Value area = rt::callFunction("TEMPLSTGEN", Args(std::span<Value>(genArgs)));
    name = genArgs[2].stringOr(name);
    const int areaNo = static_cast<int>(area.numberOr(0));
    table::WorkArea* work = areaNo > 0 ? table::workAreas().area(areaNo) : nullptr;
    if (!work || work->lastRec() == 0) {
      call("MMG", {Value(2)});
      call("WORKDEL", {Value(name), area});
      continue;
    }
    DBSELECT(agtor, Value(false), Value(1));
    const table::WorkArea* art = current();
    const int fieldCount = art ? art->fieldCount() : 0;

    setKey(F3, block([] { return callIfExists("RAKT_LST", {Value(0), code(), Value(4)}); }, "{||RAKT_LST(0,ASZAM,4)}"));
    setKey(F4, block([] { return callIfExists("FORGLISTA", {Value(0), code()}); }, "{||FORGLISTA(0,ASZAM)}"));
    std::string f5Caption;
    if (consignment) {
      setKey(F5, block([] { return callIfExists("KONSZKESZL", {code()}); }, "{||KONSZKESZL(ASZAM)}"));
      f5Caption = ",F5:Rakt.forg.";
    }
    Value enter = block([] { return callIfExists("AGTOR_KARB", {code(), Value(4)}); }, "{||AGTOR_KARB(ASZAM,4)}");
    std::string title = heading + call("GLEVSORT", {agtor, criteriaFields, order}).stringOr("");
    std::string help = "," + LMG(3) + ",F3:" + txt("Készlet", "Bestände", "Stocks") + ",F4:" + txt("Forgalom", "Umsatz", "Turnover") +
                       f5Caption;

    // The variant.
    bool hasList = true;
    std::vector<Value> cols, totals, colours;
    Value edits;
    const std::string priceHelp = ",Enter:Ár módosítás,F3:Ár felszedés,F4:Ár beírás";
    switch (tip) {
      case 0: {
        const Value set = var("AgtorLstSp");
        if (set.isArray()) cols = set.asArray()->items;
        hasList = !cols.empty();
        break;
      }
      case 1:
        cols = base.list;
        if (fieldCount >= 20) cols.emplace_back(20);
        for (size_t i = 3; i < base.stockPos + 3; ++i) totals.push_back(base.list[i - 1]);
        colours.assign(base.stockPos, Value());
        colours.front() = block([] { const table::WorkArea* wa = current(); return colourPair(wa && wa->deleted()); },
                                "{||if(Deleted(),{1,2},{3,4})}");
        colours.back() = block([] { return colourPair(!KSZELL()); }, "{||if(KSzEll(),{3,4},{1,2})}");
        edits = falseFlags(cols.size());
        break;
      case 2:
        cols = priceList();
        title = "Árjegyzék";
        edits = falseFlags(cols.size());
        break;
      case 3:
      case 4: {
        const bool settlement = tip == 4;
        cols = settlement ? fields({1, 2, 13}) : fields({1, 2, 7, 15, 16, 17});
        edits = falseFlags(cols.size());
        help = priceHelp;
        for (Value& p : aAr.asArray()->items) p = Value(0);
        const Value which = settlement ? Value(1) : Value();
        setKey(F3, block([which] { return callIfExists("AGARFELSZ", {which}); }, settlement ? "{||AGARFELSZ(1)}" : "{||AGARFELSZ()}"));
        setKey(F4, block([which] { return callIfExists("AGARBEIR", {which}); }, settlement ? "{||AGARBEIR(1)}" : "{||AGARBEIR()}"));
        enter = block([tip] { return callIfExists("AG_KARB1", {Value(tip)}); }, "{||AG_KARB1(nListTip)}");
        break;
      }
      case 5:
        cols = fields({1, 7, 15, 16, 17, 2});
        edits = Value::array({Value(false), Value(), Value(), Value(), Value(), Value(false)});
        help = ",F4:Ár módosítás";
        setKey(F4, block([area] { return callIfExists("ARKORR", {area}); }, "{||ARKORR(nWork)}"));
        break;
      default:
        hasList = false;
        break;
    }

    if (barcodes) {
      setKey(F5, block([] { return callIfExists("EANDISP", {code()}); }, "{||EANDISP(ASZAM)}"));
      help += ",F5:Ean kódok";
    }
    if (hasList && util::logicalIfExists("LSULAVA", {}, false)) {
      auto pos = insertAt(cols, insertPos);
      if (art && art->fieldPos("ABESZALL") > 0) pos = cols.insert(pos, Value(art->fieldPos("ABESZALL")));
      pos = cols.insert(pos, supplyColumn("Dev.sz.", "BSZUTDEV", 9, 5));
      pos = cols.insert(pos, supplyColumn("Készl.érték;ut.dev.sz-val", "BSZKESZLERT", 12, 2));
      const Value stockAtRate = *pos;
      pos = cols.insert(pos, supplyColumn("Ut.száll.;értéke", "BSZUTERT", 12, 2));
      const Value lastValue = *pos;
      cols.insert(pos, supplyColumn("Ut.száll.;menny.", "BSZUTME", 12, 2));
      if (!totals.empty()) {
        totals.push_back(stockAtRate);
        totals.push_back(lastValue);
      }
    }
    const Value stockQty = base.stockQty;
    setKey(kF6, block([area, stockQty] { return callIfExists("LELTARIV", {area, stockQty}); }, "{||LELTARIV(nWork,aMezok[3])}"));
    help += ",F6:Leltári ív";
    if (hasList && util::logicalIfExists("CSAKBIDOMOZI", {}, false))
      for (int f = 25; f <= 38 && f <= fieldCount; ++f) cols.emplace_back(f);
    if (hasList && !rt::isEmpty(item(item(firstCriteria, kBelowMinimumRow), 1))) cols.insert(insertAt(cols, insertPos), Value(14));

    {
      DescView view(agtor);  // the list's title in this task only
      view.setTitle(title);
      const Value win = Value::array({Value(0), Value(0), Value::number(callIfExists("RMAXROW").numberOr(24)), Value(77), Value(),
                                      Value(true), Value(3), Value(1)});
      callIfExists("KODBROWSE", {view.value(), win, Value::array({Value(title), Value(WMG("K") + help)}),
                                 hasList ? Value::array(cols) : Value(), totals.empty() ? Value() : Value::array(totals), Value(),
                                 Value(), colours.empty() ? Value() : Value::array(colours), Value(false), Value(), Value(), enter,
                                 area, edits});
    }
    call("WORKDEL", {Value(name), area});
  }
  callIfExists("RESTSETK", {savedKeys});
}

VAB_REGISTER(articles_select) {
  rt::registerEntryPoint("AGTOR_LEV", [](Args a) { AGTOR_LEV(a[1], a.count() >= 2); return Value(); }, 0, 2);
}

}  // namespace vab::articles
