// The stock of an article lot by lot: received, used and left, with their values.
#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/utf8.h"
#include "print/lists/work_tables.h"
#include "stock/stocktaking/consignment/consignment.h"
#include "stock/stocktaking/consignment/tools.h"
#include "ui/lookup/code_lookup.h"

namespace vab::stock::consign {

using namespace detail;

namespace {

// The lot window's columns and totals; the lot table is `area`.
void lotColumns(int area, bool femir, std::vector<Value>& cols, std::vector<Value>& sums) {
  const auto left = [area] { return rt::money::sub(num(area, 4), num(area, 5)); };
  const Value date = column("Bizonylat;dátuma", [] { return BBIZDAT(); }, "{||BBIZDAT()}", "D");
  const Value text = column("Bizonylatszám", [] { return Value(BSZAZON()); }, "{||BSZAZON()}", "C");
  const Value bought = column("Beszerzés;értéke", [area] { return money(rt::money::times(num(area, 4), num(area, 8))); }, "{||Round(FieldGet(4)*FieldGet(8),2)}", "N");
  const Value stock = column("Készlet", [left] { return money(left()); }, "{||Round(FieldGet(4)-FieldGet(5),2)}", "N");
  const Value stockValue = column("Készlet;értéke", [area, left] { return money(rt::money::times(left(), num(area, 8))); },
                                  "{||Round((FieldGet(4)-FieldGet(5))*FieldGet(8),2)}", "N");
  cols = {date, text, Value(4), Value(8), bought, Value(5)};
  sums = {Value(4), bought, Value(5), stock, stockValue};
  if (femir) {
    const Value net = column("Készlet érték;n.eladási áron", [area, left] { return money(rt::money::times(left(), num(area, 10))); },
                             "{||Round((FieldGet(4)-FieldGet(5))*FieldGet(10),2)}", "N");
    const Value gross = column("Készlet érték;br.eladási áron", [area, left] {
      const Value vat = lookup::KODKIF(rt::publics::get("agtor"), field(area, 3), Value(6), Value(false));
      const double rate = vat.isString() ? rt::val(vat.asString()).value : vat.numberOr(0);
      return money(rt::money::percentOf(rt::money::times(left(), num(area, 10)), rt::money::add(rate, 100)));
    }, "{||Round((FieldGet(4)-FieldGet(5))*FieldGet(10)*(Val(KODKIF(agtor,FieldGet(3),6,.F.))+100)/100,2)}", "N");
    cols.emplace_back(10);
    for (const Value& c : {stock, stockValue, net, gross}) cols.push_back(c);
    sums.push_back(net);
    sums.push_back(gross);
  } else {
    cols.push_back(stock);
    cols.push_back(stockValue);
  }
  for (int f : {2, 6, 7, 1}) cols.emplace_back(f);
}

// F5 of the lot window for its time.
class F5Bound {
 public:
  explicit F5Bound(const Value& block) : old_(SETKEY_R(kF5, block)) {}
  ~F5Bound() { SETKEY_R(kF5, old_); }
  F5Bound(const F5Bound&) = delete;
  F5Bound& operator=(const F5Bound&) = delete;

 private:
  Value old_;
};

}  // namespace

void KONSZKESZL(const Value& cCikk, const Value& nRsz) {
  VAB_PROC("KONSZKESZL");
  auto& areas = table::workAreas();
  Back back{areas.current()};
  const Value beszall = lots::descriptor("beszall");
  const std::string noData = "Az adott cikkszámhoz nem tartozik bevételezés adminisztráció adat !";
  if (!TableDesc::isDescriptor(beszall)) {
    box(Value("Nincs adat !"), noData);
    return;
  }
  const int area = lots::selectLots(beszall, 4);
  if (area <= 0) return;
  table::WorkArea& b = *areas.area(area);
  const Value article = cCikk;
  b.seek(Value(lots::articleText(b, article)), true);
  if (b.eof() || !lots::sameArticle(b.fieldGet(3), article)) {
    box(Value("Nincs adat !"), noData);
    return;
  }
  const uint32_t first = b.recNo();
  const bool oneSite = !rt::isEmpty(nRsz);
  const double site = nRsz.numberOr(0);

  Value top, bottom;
  ListWork work;
  if (!oneSite) {
    top = fn([area, article](Args) {
      table::WorkArea* w = table::workAreas().area(area);
      return Value(w->bof() || !lots::sameArticle(w->fieldGet(3), article));
    }, "{||Bof().or.BSZCIKK#cCikk}");
    bottom = fn([area, article](Args) {
      table::WorkArea* w = table::workAreas().area(area);
      return Value(w->eof() || !lots::sameArticle(w->fieldGet(3), article));
    }, "{||Eof().or.BSZCIKK#cCikk}");
  } else {
    const lots::DeletedHidden shown;  // the work table leaves deleted lots out either way
    work.area = WORKGEN(work.name,
                   fn([area, article](Args) { return Value(lots::sameArticle(field(area, 3), article)); }, "{||BSZCIKK==cCikk}"),
                   fn([area, site](Args) {
                     table::WorkArea* w = table::workAreas().area(area);
                     return Value(!w->deleted() && lots::numberOf(w->fieldGet(2)) == site);
                   }, "{||FieldGet(2)==nRsz.and.!Deleted()}"),
                   Value(), Value(), Value(), Value(true));
    areas.select(area);
    if (!work.holdsRecords(3)) return;
  }

  std::vector<Value> cols, sums;
  lotColumns(area, lots::femir(), cols, sums);
  const std::string code(rt::alltrim(article.isNumeric() ? lots::articleText(b, article) : article.stringOr("")));
  const std::string name(rt::alltrim(lookup::KODKIF(rt::publics::get("agtor"), article, Value(2), Value(false)).stringOr("")));
  const std::string title = code + " " + name + (hun() ? " beszállításai" : " Zulieferungen");
  const std::string help = util::callIfExists("WMG", {Value("K")}).stringOr("") + ",Enter:" +
                           (hun() ? "Kiszállításai,F5:Bizonylat" : "Auslieferungen,F5:Warenzugang");
  const Value enter = fn([area, nRsz](Args) {
    KONSZKI(field(area, 1), field(area, 6), field(area, 7), nRsz);
    table::workAreas().select(area);
    return Value();
  }, "{||KONSZKI(FieldGet(1),FieldGet(6),FieldGet(7),nRsz)}");
  F5Bound f5(fn([area](Args) {
    const int here = table::workAreas().current();
    table::workAreas().select(area);
    BIZDISP();
    table::workAreas().select(here);
    return Value();
  }, "{||BIZDISP()}"));

  DescView view(beszall);
  view.setTitle(title);
  areas.select(area);
  b.goTo(first);
  const Value columns = Value::array(cols);
  util::callIfExists("KODBROWSE", {view.value(), arr({Value(1), Value(1), Value(23), Value(76), Value(), Value(true), Value(3), Value(1)}),
                                   arr({Value(title), Value(help)}), columns, Value::array(sums), Value(), Value(), Value(), Value(false),
                                   top, bottom, enter, work.area, noEdit(columns)});
  areas.select(area);
}

VAB_REGISTER(stock_consignment_stock) {
  rt::registerFunction("KONSZKESZL", [](Args a) { KONSZKESZL(a[1], a[2]); return Value(); }, 1, 2);
}

}  // namespace vab::stock::consign
