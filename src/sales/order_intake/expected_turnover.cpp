#include "sales/order_intake/expected_turnover.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "sales/order_intake/open_item_heads.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::sales::order_intake {

using rt::Value;
using util::callIfExists;
using open_items::OrderHeads;
using open_items::openQuantity;
using namespace lookup::common;

namespace {

// The window of both lists.
Value listWindow() {
  return Value::array({Value(5), Value(10), Value(17), Value(67), Value(), Value(true), Value(3), Value(1)});
}

std::string quantityPicture() { return var("Sz_MePic").stringOr("9999999.99"); }

// A text padded with blanks or cut to `width` characters.
std::string fitted(std::string_view s, size_t width) {
  const size_t n = rt::utf8Length(s);
  return n >= width ? std::string(rt::utf8Left(s, width)) : std::string(s) + std::string(width - n, ' ');
}

// An article code as the item tables hold it, for the seek and the comparison of each item.
std::string articleKey(const Value& cArticle) { return std::string(rt::rtrim(cArticle.stringOr(""))); }
bool sameArticle(table::WorkArea& items, const std::string& article) {
  return std::string(rt::rtrim(items.fieldGet(3).stringOr(""))) == article;
}
bool seekArticle(table::WorkArea& items, const std::string& article) {
  const int width = items.fieldDef(3).len;
  items.seek(Value(rt::padr(article, static_cast<size_t>(std::max(width, 0)))), false);
  return !items.eof() && sameArticle(items, article);
}

// The open quantity of the current customer-order item; in its second unit where the item
// table records one.
double customerQuantity(table::WorkArea& items, bool lMasme) {
  const double open = openQuantity(items, 4, 7);
  if (lMasme && rt::functionExists("RT_MENNY")) return rt::callFunction("RT_MENNY", {Value(2)}).numberOr(open);
  return open;
}

// The F4 block of the thread kept for a list's time and put back however the list ends.
struct KeyKept {
  int key;
  Value old;
  explicit KeyKept(int k) : key(k), old(keyOf(k)) {}
  ~KeyKept() { setKey(key, old); }
  KeyKept(const KeyKept&) = delete;
  KeyKept& operator=(const KeyKept&) = delete;
};

// The processing notice, closed however the collection ends.
struct Notice {
  explicit Notice(const std::string& text) { rt::callFunction("MUKJELZ", {Value(text)}); }
  ~Notice() { rt::callFunction("ABLAKZAR"); }
  Notice(const Notice&) = delete;
  Notice& operator=(const Notice&) = delete;
};

struct Item {
  std::vector<Value> cells;
  std::string date;
  double quantity = 0;
  TurnoverKind kind = kCustomerOrderRow;
};

// The open items of the article in one item table, with their order's deadline, partner and
// note; `deadlineField`, `partnerField`, `noteField` are fields of the header table.
void collect(std::vector<Item>& out, const Value& itemsDesc, const Value& headsDesc, int delivered, int deadlineField,
             int partnerField, int noteField, TurnoverKind kind, const std::string& article, size_t kindWidth, bool lNote) {
  Value save;
  if (!TableDesc::isDescriptor(itemsDesc) || !DBSET(itemsDesc, save, Value(3))) return;
  table::WorkArea& items = *current();
  const bool lMasme = kind == kCustomerOrderRow && items.fieldPos("RTMASME") > 0;
  OrderHeads heads(headsDesc);
  const Value partner = var("partner");
  const std::string kindText = fitted(kind == kCustomerOrderRow ? txt("Megrendelés", "Bestellung", "Cust.order")
                                                                : txt("Száll.megr.", "Lieferantbest", "Suppl.order"),
                                      kindWidth);
  for (bool on = seekArticle(items, article); on && !items.eof() && sameArticle(items, article); items.skip(1)) {
    if (items.deleted() || !(openQuantity(items, 4, delivered) > 0)) continue;
    Item it;
    it.kind = kind;
    it.quantity = kind == kCustomerOrderRow ? customerQuantity(items, lMasme) : openQuantity(items, 4, delivered);
    const Value number = items.fieldGet(1);
    const Value deadline = heads.field(number, deadlineField);
    // No deadline: a blank date, as wide as a date's text.
    it.date = deadline.isDate() && !deadline.asDate().empty() ? DATATOSTR(deadline) : std::string(rt::utf8Length(DATATOSTR(Value(rt::Date()))), ' ');
    const Value code = heads.field(number, partnerField);
    const Value name = TableDesc::isDescriptor(partner) ? lookup::KODKIF(partner, code, Value(3), Value(false)) : Value("");
    it.cells = {Value(kindText), Value::number(it.quantity, 2), Value(0), Value(it.date), name, number};
    if (lNote) it.cells.emplace_back(fitted(heads.field(number, noteField).stringOr(""), 20));
    out.push_back(std::move(it));
  }
  DBREST(save);
}

}  // namespace

Value expectedTurnoverRows(const Value& nWarehouse, const Value& cArticle, bool& lNote) {
  const size_t kindWidth = R_NYELVM() == 1 ? 12 : 13;
  lNote = variantOn("RIFOPEZI") || variantOn("BUSUT");
  const std::string article = articleKey(cArticle);
  std::vector<Item> items;
  collect(items, var("rendtet"), var("rendfej"), 7, 8, 6, 13, kCustomerOrderRow, article, kindWidth, lNote);
  collect(items, var("srendtet"), var("srendfej"), 6, 7, 6, 11, kSupplierOrderRow, article, kindWidth, lNote);
  // Deadline order by the date text: the year-first format makes it the date order, and an
  // order without a deadline (blank text) comes first.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.date < b.date; });

  const double stock = rt::callFunction("AKTKESZC", {nWarehouse, cArticle, Value(true)}).numberOr(0);
  const std::string pic = quantityPicture(), balancePic = "99" + pic;
  std::vector<Value> rows;
  // The stock row's blanks give the date, partner, order-number and note columns their widths.
  std::vector<Value> first{Value(fitted(txt("Akt.készlet", "Lagermenge", "Stock amount"), kindWidth)), Value(rt::transform(Value::number(stock, 2), pic)),
                           Value(rt::transform(Value::number(stock, 2), balancePic)), Value(std::string(10, ' ')), Value(std::string(15, ' ')),
                           Value(std::string(rt::utf8Length(DATATOSTR(Value(0))), ' '))};
  if (lNote) first.emplace_back(std::string(20, ' '));
  first.emplace_back(static_cast<int>(kStockRow));
  rows.push_back(Value::array(std::move(first)));
  // The running balance in hundredths: quantities have two decimals, and no float rest turns
  // a zero balance negative.
  long long balance = rt::money::units(stock, 2);
  for (Item& it : items) {
    const long long q = rt::money::units(it.quantity, 2);
    balance += it.kind == kSupplierOrderRow ? q : -q;
    it.cells[1] = Value(rt::transform(Value::number(it.quantity, 2), pic));
    it.cells[2] = Value(rt::transform(Value::number(static_cast<double>(balance) / 100, 2), balancePic));
    it.cells.emplace_back(static_cast<int>(it.kind));
    rows.push_back(Value::array(std::move(it.cells)));
  }
  return Value::array(std::move(rows));
}

void RENDLISTA(const Value& nWarehouse, const Value& cArticle) {
  VAB_PROC("RENDLISTA");
  std::vector<Value> headings{Value(txt("Típus", "Typ", "Type")),      Value(txt("Mennyiség", "Menge", "Amount")),
                              Value(txt("Egyenleg", "Bilanz", "Balance")), Value(txt("Dátum", "Datum", "Date")),
                              Value(txt("Partner", "Kunde", "Customer")), Value(txt("Rend.szám", "Bestell.nr.", "Order no."))};
  bool lNote = false;
  Value rows;
  {
    const Notice notice(txt("Feldolgozás folyik", "Datenbearbeitung", "Data processing"));
    rows = expectedTurnoverRows(nWarehouse, cArticle, lNote);
  }
  if (lNote) headings.emplace_back(variantOn("BUSUT") ? "Negjegyzés" : "Megjegyz./Megrend.száma");
  const Value colours = Value::array({Value(), Value(), Value("{|x|if(TColor1(3),{-1,15},{7,8})}")});
  const KeyKept f4(F4);
  const Value article = cArticle;
  setKey(F4, blockArgs([article](rt::Args a) {
    RENDMEGNEZ(a[1], article);
    return Value();
  }, "{|aRow|RendMegNez(aRow,nSzam)}"));
  const Value agtor = var("agtor");
  const std::string name(rt::rtrim(TableDesc::isDescriptor(agtor) ? lookup::KODKIF(agtor, cArticle, Value(2), Value(false)).stringOr("") : ""));
  const std::string title = R_NYELVM() == 1 ? name + " várható forgalma" : name;
  const std::string help = WMG("KP") + ",F4:" + txt("Rendelés", "Bestellung", "Order");
  rt::callFunction("BVALASZT", {listWindow(), Value::array({Value(title), Value(help)}), rows, Value::array(std::move(headings)), Value(true),
                                colours, Value(), Value(), Value(true)});
}

void RENDMEGNEZ(const Value& aRow, const Value& cArticle) {
  VAB_PROC("RENDMEGNEZ");
  if (!aRow.isArray() || aRow.asArray()->items.size() < 6) return;
  const auto& cells = aRow.asArray()->items;
  const int kind = cells.back().isNumeric() ? static_cast<int>(cells.back().asInt()) : kStockRow;
  // No second level from the opened window.
  const KeyKept f4(F4);
  setKey(F4, Value());
  if (kind == kCustomerOrderRow) {
    rt::callFunction("RENDFKARB", {cells[5], Value(4), Value(false)});
  } else if (kind == kSupplierOrderRow) {
    util::callOrSay("SRENDFKARB", {cells[5], Value(4), Value(false)},
                    txt("A szállítói rendelés megtekintése", "Die Lieferantenbestellung", "The supplier order"));
  } else {
    rt::callFunction("RAKT_LST", {Value(0), cArticle, Value(4)});
  }
}

Value RKGYUJT(const Value& dPeriodEnd, const Value& cArticle, bool& lNegative) {
  table::WorkAreas& areas = table::workAreas();
  const int here = areas.current();
  std::vector<Value> row(6);
  const std::string article = articleKey(cArticle);
  const rt::Date end = dPeriodEnd.isDate() ? dPeriodEnd.asDate() : rt::Date();
  const double stock = rt::callFunction("AKTKESZC", {Value(0), cArticle, Value(true)}).numberOr(0);
  // Sums in hundredths, as the quantities are kept.
  auto due = [&](const char* itemsName, const char* headsName, int delivered, int deadlineField, bool customer) {
    long long sum = 0;
    const Value desc = var(itemsName);
    if (!TableDesc::isDescriptor(desc) || !DBSELECT(desc, Value(false), Value(3))) return sum;
    table::WorkArea& items = *areas.currentArea();
    const bool lMasme = customer && items.fieldPos("RTMASME") > 0;
    OrderHeads heads(var(headsName));
    for (bool on = seekArticle(items, article); on && !items.eof() && sameArticle(items, article); items.skip(1)) {
      if (items.deleted() || !(openQuantity(items, 4, delivered) > 0)) continue;
      if (end < heads.date(items.fieldGet(1), deadlineField)) continue;
      sum += rt::money::units(customer ? customerQuantity(items, lMasme) : openQuantity(items, 4, delivered), 2);
    }
    return sum;
  };
  const long long ordered = due("rendtet", "rendfej", 7, 8, true);
  const long long supplied = due("srendtet", "srendfej", 6, 7, false);
  const long long balance = rt::money::units(stock, 2) - ordered + supplied;
  row[2] = Value::number(stock, 2);
  row[3] = Value::number(static_cast<double>(ordered) / 100, 2);
  row[4] = Value::number(static_cast<double>(supplied) / 100, 2);
  row[5] = Value::number(static_cast<double>(balance) / 100, 2);
  lNegative = balance < 0;
  if (areas.area(here)) areas.select(here);
  return Value::array(std::move(row));
}

Value RDATBEKER(bool& lRunningOut) {
  VAB_PROC("RDATBEKER");
  auto dDatumIg = std::make_shared<Value>(Value(rt::Date()));
  auto cIN = std::make_shared<Value>(Value("I"));
  auto slot = [](std::shared_ptr<Value> v) {
    return Value(rt::CodeBlock::fromFunction([v](rt::Args b) {
      if (b.count() >= 1 && !b[1].isNil()) *v = b[1];
      return *v;
    }));
  };
  const Value oldFormat = rt::callFunction("GDATFORMSET", {Value(1)});
  const std::string title = "Vizsgált időszak vége";
  rt::callFunction("ABLAKNYIT", {Value::array({Value(5), Value(20), Value(12), Value(60), Value(), Value(true), Value(3), Value(1)}),
                   Value::array({Value(title), Value(WMG("KJ"))}), Value(), Value(), Value(2)});
  rt::PrivateScope scope;
  const Value getList = Value::array();
  scope.declare("GetList", getList);
  const Value dateValid = check([dDatumIg] { return dDatumIg->isDate() && !dDatumIg->asDate().empty() && !(dDatumIg->asDate() < rt::clock::today()); },
                                "{|| dDatumIg>=Date()}");
  const Value answerValid = check([cIN] {
    const std::string a = cIN->stringOr("");
    return a == "I" || a == "N";
  }, "{|| cIN$'IN'}");
  Value result;
  for (;;) {
    rt::callFunction("SAYGEN", {Value(), Value(), Value(), Value(1), Value(2), Value(title)});
    getList.asArray()->items.push_back(
        rt::callFunction("GETGEN", {Value(), Value(), Value(), Value(1), Value(22), Value(), dateValid, slot(dDatumIg), Value("dDatumIg")}));
    rt::callFunction("SAYGEN", {Value(), Value(), Value(), Value(2), Value(2), Value("Csak a kifogyó árut (I/N)")});
    getList.asArray()->items.push_back(rt::callFunction("GETGEN", {Value(), Value(), Value(), Value(2), Value(22), Value(), answerValid, slot(cIN), Value("cIN"), Value("!")}));
    rt::callFunction("HELPCOLLECT", {getList, Value(), Value(), Value(), Value::array({Value("EGYENLDAT"), Value("EGYENLDAT")})});
    const int key = static_cast<int>(rt::callFunction("READMODALR", {getList}).numberOr(27));
    rt::callFunction("HELPCLOSE");
    getList.asArray()->items.clear();
    if (key == 27) break;
    if (key == 3) {
      lRunningOut = cIN->stringOr("") == "I";
      result = *dDatumIg;
      break;
    }
  }
  rt::callFunction("ABLAKZAR");
  if (oldFormat.isString()) rt::callFunction("GDATFORMSET", {oldFormat});
  return result;
}

void RKESZLLIST() {
  VAB_PROC("RKESZLLIST");
  bool lRunningOut = false;
  const Value dEnd = RDATBEKER(lRunningOut);
  if (!dEnd.isDate() || dEnd.asDate().empty()) return;
  const std::string cPic = "9" + quantityPicture();
  const Value agtor = var("agtor");
  if (!TableDesc::isDescriptor(agtor) || !DBSELECT(agtor, Value(false), Value(1))) return;
  table::WorkAreas& areas = table::workAreas();
  const int articlesArea = areas.current();
  table::WorkArea* articles = areas.area(articlesArea);
  articles->goTop();
  std::vector<Value> rows;
  rt::callFunction("MOZIZ", {Value("E"), Value("Rendelések összesítése")});
  double counted = 0;
  while (!articles->eof()) {
    if (!articles->deleted()) {
      bool lNegative = false;
      const Value code = articles->fieldGet(1);
      Value row = RKGYUJT(dEnd, code, lNegative);
      areas.select(articlesArea);
      auto& cells = row.asArray()->items;
      cells[0] = code;
      cells[1] = Value(std::string(rt::utf8Left(articles->fieldGet(2).stringOr(""), 40)));
      if ((!lRunningOut || cells[5].numberOr(0) < 0) && rt::money::compare(rt::money::add(cells[3].numberOr(0), cells[4].numberOr(0)), 0) > 0) {
        for (size_t i = 2; i < 6; ++i) cells[i] = Value(rt::transform(cells[i], cPic));
        rows.push_back(row);
      }
    }
    articles->skip(1);
    rt::callFunction("MOZIZ", {Value::number(++counted)});
  }
  rt::callFunction("MOZIZ", {Value("U")});
  if (rows.empty()) {
    say("Nincs a kérésnek megfelelő adat !");
    return;
  }
  const Value headings = Value::array({Value("Árukód"), Value("Árunév"), Value("Aktuális;készlet"), Value("Rendelt;mennyiség"),
                                       Value("Szállítói;megrend."), Value("Egyenleg")});
  Value colours;
  if (!lRunningOut)
    colours = Value::array({Value(), Value(), Value(), Value(), Value(), Value("{|x|if(TColor1(6),{-1,15},{7,8})}")});
  const KeyKept f4(F4);
  setKey(F4, blockArgs([](rt::Args a) {
    if (a[1].isArray() && !a[1].asArray()->items.empty()) RENDLISTA(Value(0), a[1].asArray()->items[0]);
    return Value();
  }, "{|aRow|RendLista(0,aRow[1])}"));
  std::string title = "Készlet lista rendelés adatokkal";
  // Character 255 of the stored code page: a non-breaking space.
  if (lRunningOut) title += "\u00A0(csak a negatív készletbe forduló áruk)";
  rt::callFunction("BVALASZT", {listWindow(), Value::array({Value(title), Value(WMG("KP") + ",F4:Részletek")}), Value::array(std::move(rows)),
                                headings, Value(true), colours, Value(), Value(), Value(true)});
}

bool TCOLOR1(int nCol) {
  const Value cell = rt::callFunction("TCOLOR", {Value(nCol)});
  if (cell.isNumeric()) return cell.asNumber() > 0;
  return rt::val(rt::alltrim(cell.stringOr(""))).value > 0;
}

VAB_REGISTER(sales_order_intake_expected_turnover) {
  using rt::Args;
  rt::registerFunction("RENDLISTA", [](Args a) { RENDLISTA(a[1], a[2]); return Value(); }, 2, 2);
  rt::registerFunction("RENDMEGNEZ", [](Args a) { RENDMEGNEZ(a[1], a[2]); return Value(); }, 2, 2);
  rt::registerEntryPoint("RKESZLLIST", [](Args) { RKESZLLIST(); return Value(); }, 0, 0);
  rt::registerFunction("RKGYUJT", [](Args a) {
    bool negative = a.count() >= 3 ? a[3].logicalOr(false) : false;
    const Value row = RKGYUJT(a[1], a[2], negative);
    if (a.count() >= 3) a.ref(3) = Value(negative);
    return row;
  }, 2, 3);
  rt::registerFunction("RDATBEKER", [](Args a) {
    bool runningOut = a.count() >= 1 ? a[1].logicalOr(false) : false;
    const Value end = RDATBEKER(runningOut);
    if (a.count() >= 1 && !end.isNil()) a.ref(1) = Value(runningOut);
    return end;
  }, 0, 1);
  rt::registerFunction("TCOLOR1", [](Args a) { return Value(TCOLOR1(static_cast<int>(a[1].numberOr(0)))); }, 1, 1);
}

}  // namespace vab::sales::order_intake
