#include "stock/movement_prints/movement_voucher.h"
#include "platform/rt/call.h"
#include "stock/movements/movement_list.h"

#include <string>
#include <vector>

#include "app/shell/basemenu.h"
#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/forms/stock_common.h"
#include "stock/movements/movement_entry.h"
#include "stock/posting/stock_update.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

namespace {

constexpr int kF5 = -4, kF6 = -5;

using rt::call;
Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }
Value setKey(int key, const Value& b) { return call("SETKEY_R", {Value(key), b}); }
table::WorkArea* current() { return table::workAreas().currentArea(); }
Value field(int n) {
  table::WorkArea* wa = current();
  return wa && !wa->eof() && n <= wa->fieldCount() ? wa->fieldGet(n) : Value();
}
Value lookupCol(const char* desc, int key, int shown) { return arr({rt::publics::get(desc), Value(key), Value(shown)}); }
Value window() {
  return arr({Value(0), Value(0), call("RMAXROW"), Value(77), Value(), Value(true), Value(3), Value(1)});
}
Value colours() {
  return block([] {
    table::WorkArea* wa = current();
    return wa && wa->deleted() ? arr({Value(1), Value(2)}) : arr({Value(3), Value(4)});
  }, "{||IIF(Deleted(),{1,2},{3,4})}");
}
Value noEdits(const Value& columns) { return call("MFILL", {columns}); }
Value sumsOf(const Value& columns) {
  std::vector<Value> s;
  for (int i = 9; i <= 12 && i <= static_cast<int>(columns.asArray()->size()); ++i) s.push_back(columns.asArray()->at(i));
  return arr(std::move(s));
}
bool less(const Value& a, const Value& b) {
  if (a.isString() || b.isString()) return rt::rtrim(a.stringOr("")) < rt::rtrim(b.stringOr(""));
  return a.numberOr(0) < b.numberOr(0);
}

// The movement table's title, replaced for one browse and put back on every way out.
class TitleSwap {
 public:
  TitleSwap(const Value& desc) : head_(TableDesc(desc).head()), old_(head_.at(2)) {}
  void set(const std::string& t) { head_.at(2) = Value(t); }
  ~TitleSwap() { head_.at(2) = old_; }
  TitleSwap(const TitleSwap&) = delete;
  TitleSwap& operator=(const TitleSwap&) = delete;

 private:
  rt::Array& head_;
  Value old_;
};

Value browse(const Value& forg, const Value& head, const Value& columns, const Value& sums, const Value& top, const Value& bottom,
             const Value& enter, const Value& edits) {
  return call("KODBROWSE", {forg, window(), head, columns, sums, Value(), Value(), colours(), Value(false), top, bottom, enter,
                            Value(), edits});
}

}  // namespace

void FORG_MOD(const Value& nKod) { FORG_LST(Value(0), nKod); }

void FORG_LST(const Value& nSzam, const Value& nKod, const Value& lBiz) {
  VAB_PROC("FORG_LST");
  const Value forg = rt::publics::get("forg");
  if (!TableDesc::isDescriptor(forg)) return;
  TitleSwap title(forg);
  const int mode = static_cast<int>(nKod.numberOr(4));
  const Value enter = block([mode] { return Value(FORG_KARB(field(1), Value(mode))); }, "{||FORG_KARB(FieldGet(1),nKod)}");
  const Value fo = rt::publics::get("FORGFoSp");
  const auto foAt = [&](int i) { return fo.isArray() && fo.asArray()->size() >= static_cast<size_t>(i) ? fo.asArray()->at(i) : Value(); };
  std::vector<Value> general{Value(1), lookupCol("mozgas", 2, 4), Value(3), Value(4), lookupCol("agtor", 6, 2), Value(5), Value(7), Value(8),
                             foAt(7), foAt(8), foAt(9), foAt(10)};
  if (!DBSELECT(forg, Value(false), Value(1))) return;
  table::WorkArea* wa = current();
  wa->goTop();
  std::string help = call("WMG", {Value("K")}).stringOr("") + "," + call("LMG", {Value(mode - 1)}).stringOr("");
  if (wa->fieldCount() > 8) general.emplace_back(9);
  if (wa->fieldCount() > 9) {
    general.push_back(lookupCol("tphely", 10, 2));
    general.push_back(lookupCol("partner", 11, 3));
  }
  Value columns = arr(general);
  const bool wholeTable = nSzam.isNumeric() && nSzam.asNumber() == 0;
  if (wholeTable) {
    title.set(byLanguage({"Áruforgalom lista", "Warenumsatzliste", "Detailed goods turnover list"}));
    const Value oldF5 = call("SETKEY_R", {Value(kF5)}), oldF6 = call("SETKEY_R", {Value(kF6)});
    const Value print = block([lBiz] { FORGNYOM(field(rt::isEmpty(lBiz) ? 1 : 9), lBiz); return Value(); },
                              "{||FORGNYOM(FieldGet(IIF(Empty(lBiz),1,9)),lBiz)}");
    Value start, sums, onEnter = enter;
    if (!rt::isEmpty(lBiz)) {
      wa->setOrder(5);
      start = block([] { return call("KBRGOBOTTOM"); }, "{||KBRGOBOTTOM()}");
      const Value aMezok0 = columns;
      columns = arr({Value(9), Value(5),
                     arr({Value(byLanguage({"Átvevő", "Empfänger", "Receiver"})), block([] { return Value(FORGATV(Value("+"))); }, "{||FORGATV('+')}"),
                          Value("C")}),
                     arr({Value(byLanguage({"Átadó", "Absender", "Sender"})), block([] { return Value(FORGATV(Value("-"))); }, "{||FORGATV('-')}"),
                          Value("C")})});
      title.set(byLanguage({"Telepek közötti áruforgalom lista", "Warenumsatz zwischen Sitze", "Goods traffic between sites"}));
      help = call("WMG", {Value("K")}).stringOr("") +
             byLanguage({",Enter:Bizonylat nyomtatás,F5:Megtekint,F6:Adattovábbítás", ",Enter:Beleg drucken,F5:Ansehen,F6:Datenübermittlung",
                         ",Enter:Print voucher,F5:View,F6:Data forwarding"});
      onEnter = print;
      setKey(kF5, block([aMezok0] { FORGMEGT(field(9), aMezok0); return Value(); }, "{||FORGMEGT(FieldGet(9),aMezok0)}"));
      setKey(kF6, block([] { return callOrSay("FORGTOV", {field(9)}, "Adattovábbítás"); }, "{||FORGTOV(FieldGet(9))}"));
    } else {
      setKey(kF5, print);
      sums = sumsOf(columns);
      help += "," + std::string("F5:") + byLanguage({"Bizonylat nyom.", "Beleg drucken", "Print voucher"});
    }
    bool& hide = rt::currentTask().settings.deleted;
    const bool was = hide;
    if (mode == 3) hide = false;
    Value edits = noEdits(columns);
    const std::string firm = rt::upper(std::string(rt::alltrim(util::callIfExists("FELHNEV").stringOr(""))));
    if (firm.starts_with("VOJ") && columns.asArray()->size() >= 8 && rt::isEmpty(lBiz)) {
      std::string mask = rt::str(field(8).numberOr(0), 12, 2);
      for (char& c : mask)
        if (c != '.' && c != ',') c = '9';
      edits.asArray()->at(8) = arr({block([] { return Value(FARMOD()); }, "{||FARMOD()}"),
                                    call("PIC_GEN", {Value(mask)})});
    }
    browse(forg, arr({Value(TableDesc(forg).title()), Value(help), start}), columns, sums, Value(), Value(), onEnter, edits);
    setKey(kF5, oldF5);
    setKey(kF6, oldF6);
    if (mode == 3) hide = was;
  } else {
    title.set(util::callIfExists("CIKK_ES_NEV", {nSzam}).stringOr(std::string(rt::rtrim(nSzam.stringOr("")))) +
              byLanguage({"forgalma", "Umsatz", "turnover"}));
    wa->setOrder(2);
    wa->goTop();
    if (wa->seek(nSzam, false)) {
      const Value articleCols = arr({Value(1), Value(2), Value(3), Value(4), Value(5), foAt(7), foAt(8), foAt(9), foAt(10)});
      const Value top = block([nSzam] { return Value(current()->bof() || less(field(6), nSzam)); }, "{||bof().or.FieldGet(6)<nSzam}");
      const Value bottom = block([nSzam] { return Value(current()->eof() || less(nSzam, field(6))); }, "{||eof().or.FieldGet(6)>nSzam}");
      browse(forg, arr({Value(TableDesc(forg).title()), Value(help)}), articleCols, sumsOf(columns), top, bottom, enter,
             noEdits(articleCols));
    }
  }
}

void FORGMEGT(const Value& voucher, const Value& columns) {
  table::WorkArea* wa = current();
  if (!wa) return;
  const uint32_t rec = wa->recNo();
  const int order = wa->order();
  wa->setOrder(6);
  wa->goTop();
  wa->goTo(rec);
  const Value forg = rt::publics::get("forg");
  const Value top = block([voucher] { return Value(current()->bof() || less(field(9), voucher)); }, "{||bof().or.FieldGet(9)<cBizsSzam}");
  const Value bottom = block([voucher] { return Value(current()->eof() || less(voucher, field(9))); }, "{||eof().or.FieldGet(9)>cBizsSzam}");
  const Value view = block([] { return Value(FORG_KARB(field(1), Value(4))); }, "{||FORG_KARB(FieldGet(1),4)}");
  browse(forg, arr({Value(TableDesc(forg).title()), call("WMG", {Value("KS")})}), columns, sumsOf(columns), top, bottom, view,
         noEdits(columns));
  wa = current();
  wa->setOrder(order);
  wa->goTo(rec);
}

std::string FORGATV(const Value& direction) {
  const int here = table::workAreas().current();
  const std::string type(rt::alltrim(lookup::KODKIF(rt::publics::get("mozgas"), field(2), Value(3), Value(false)).stringOr("")));
  table::workAreas().select(here);
  const Value in = field(4), out = field(3), site = field(10), partner = field(11);
  const auto name = [&](const char* desc, const Value& code) {
    const std::string n = lookup::KODKIF(rt::publics::get(desc), code, Value(2), Value(false)).stringOr("");
    table::workAreas().select(here);
    return n;
  };
  std::string r;
  if (direction.stringOr("") == "+") {
    if (!rt::isEmpty(in)) r = name("tphely", in);
    else if (type.starts_with("-") && !rt::isEmpty(site)) r = name("tphely", site);
    else if (type.starts_with("-") && !rt::isEmpty(partner)) r = name("partner", partner);
  } else {
    if (!rt::isEmpty(out)) r = name("tphely", out);
    else if (type.starts_with("+") && !rt::isEmpty(site)) r = name("tphely", site);
  }
  return rt::padr(r, 20);
}

bool FARMOD() {
  table::WorkArea* wa = current();
  if (!wa || !rt::isEmpty(field(3)) || rt::isEmpty(field(4))) return false;
  const Value typed = entry::GETVAR();
  if (typed.numberOr(0) <= 0) return false;
  const Value forg = rt::publics::get("forg");
  const bool heldBefore = wa->isLocked(wa->recNo());
  if (!heldBefore && !DB_IO(forg, DBIO_RLOCK)) return false;
  // The stored record is read under the lock: another workstation may have changed it.
  const Value warehouse = field(4), article = field(6), qty = field(7), oldPrice = field(8);
  const auto post = [&](const Value& price, bool in, bool ordinary) {
    StockMove m;
    m.warehouse = warehouse;
    m.article = article;
    m.quantity = qty.numberOr(0);
    m.price = price.numberOr(0);
    m.in = in;
    m.ordinary = ordinary;
    m.sourceDoc = field(1);
    return stockPosting()(m, postingContextHere());
  };
  // The old value taken back, the new one posted: the stock value moves by the difference.
  bool ok = post(oldPrice, false, false);
  if (ok && !post(typed, true, true)) {
    post(oldPrice, true, true);
    ok = false;
  }
  if (ok) {
    wa->fieldPut(8, typed);
    DB_IO(forg, DBIO_COMMIT);
  }
  if (!heldBefore) DB_IO(forg, DBIO_UNLOCK);
  return ok;
}

VAB_REGISTER(stock_movement_list) {
  rt::registerEntryPoint("FORG_MOD", [](Args a) { FORG_MOD(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("FORG_LST", [](Args a) { FORG_LST(a[1], a[2], a[3]); return Value(); }, 0, 3);
  rt::registerFunction("FORGMEGT", [](Args a) { FORGMEGT(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerFunction("FORGATV", [](Args a) { return Value(FORGATV(a[1])); }, 0, 1);
  rt::registerFunction("FARMOD", [](Args) { return Value(FARMOD()); }, 0, 0);
}

}  // namespace vab::stock
