// The movements of an article at one storage place: every lot received there as an increase,
// the issues drawn on it under it, a running stock value at purchase prices, the cumulative
// cost of goods sold and the margins.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/rt/dates.h"
#include "platform/rt/money.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/utf8.h"
#include "stock/stocktaking/consignment/consignment.h"
#include "stock/stocktaking/consignment/tools.h"
#include "ui/lookup/code_lookup.h"
#include "util/workarea_save.h"

namespace vab::stock::consign {

using namespace detail;

namespace {

// The picture of a numeric field: its width with "9" for every digit place.
std::string pictureOf(const table::FieldDef& f) {
  if (f.len <= 0) return "9999999999";
  std::string p(static_cast<size_t>(f.len), '9');
  if (f.dec > 0 && f.dec < f.len) p[static_cast<size_t>(f.len - f.dec - 1)] = '.';
  return p;
}

std::string shown(double v, int width) { return rt::str(rt::roundHalfAway(v, 2), width, 2); }
std::string blanks(size_t n) { return std::string(n, ' '); }
long long cents(double v) { return rt::money::units(v, 2); }
std::string centsText(long long c) { return rt::str(static_cast<double>(c) / 100, 12, 2); }
std::string dateText(const Value& d) { return d.isDate() ? rt::dtoc(d.asDate()) : std::string(); }

std::string siteName(double warehouse) {
  const int back = table::workAreas().current();
  const Value tphely = rt::publics::get("tphely");
  std::string n = TableDesc::isDescriptor(tphely)
                      ? std::string(rt::alltrim(lookup::KODKIF(tphely, Value::number(warehouse), Value(2), Value(false)).stringOr("")))
                      : std::string();
  table::workAreas().select(back);
  return n;
}

const std::vector<std::string>& headings() {
  static const std::vector<std::string> h{"Növekedés;dátuma", "Bizonylat;száma", "Mennyiség", "Egységár", "Érték Ft",
                                          "Csökkenés;dátuma", "Bizonylat;száma", "Tétel;szám", "Mennyiség", "Eladási ár",
                                          "Érték Ft", "Érték;beszerz.áron", "Hamozott;ELÁBÉ", "Készlet;egyenleg", "Árrés",
                                          "Halmozott;árrés"};
  return h;
}

}  // namespace

std::vector<std::vector<std::string>> movementRows(const std::vector<BatchSnapshot>& batches, double warehouse,
                                                   const std::string& qtyPicture, const std::string& pricePicture) {
  std::vector<std::vector<std::string>> rows;
  const Value kgykszl = lots::descriptor("kgykszl");
  Value save;
  const bool links = TableDesc::isDescriptor(kgykszl) && DBSET(kgykszl, save, Value(2));
  table::WorkArea* k = links ? table::workAreas().currentArea() : nullptr;
  const std::string valuePicture = "99" + pricePicture;
  long long balance = 0;  // in fillér: exact over any number of rows
  double cost = 0;
  for (const BatchSnapshot& b : batches) {
    if (b.warehouse != warehouse) continue;
    std::vector<std::string> row(16);
    row[0] = dateText(b.date);
    row[1] = rt::padr(b.text, 15);
    row[2] = rt::transform(Value::number(b.received, 3), qtyPicture);
    row[3] = rt::transform(Value::number(b.price, 2), pricePicture);
    const double value = rt::roundHalfAway(rt::money::times(b.received, b.price), 2);
    row[4] = rt::transform(Value::number(value, 2), valuePicture);
    row[12] = blanks(12);
    balance += cents(value);
    row[13] = centsText(balance);
    rows.push_back(row);
    if (!k) continue;
    const double lot = lots::numberOf(b.batch);
    bool firstIssue = true;
    for (bool f = k->seek(lots::fitted(*k, 3, lot), false); f && !k->eof() && lots::numberOf(k->fieldGet(3)) == lot; k->skip(1)) {
      if (k->deleted()) continue;
      if (!firstIssue) {
        std::vector<std::string> more(16);
        more[0] = blanks(10);
        more[1] = blanks(15);
        more[2] = blanks(rt::utf8Length(qtyPicture));
        more[3] = blanks(rt::utf8Length(pricePicture));
        more[4] = blanks(rt::utf8Length(pricePicture) + 2);
        rows.push_back(more);
      }
      firstIssue = false;
      std::vector<std::string>& r = rows.back();
      const Value doc = k->fieldGet(1), item = k->fieldGet(2);
      const double q = lots::numberOf(k->fieldGet(4));
      r[5] = dateText(KBIZDAT());
      r[6] = doc.stringOr("");
      r[7] = trimmedText(item);
      r[8] = trimmedText(k->fieldGet(4));
      const double sale = KSZAR(doc, item);
      const bool sold = lots::numberOf(item) != 0;
      const double bought = rt::money::times(q, b.price);
      if (sold) cost = rt::money::add(cost, bought);
      r[9] = shown(sale, 11);
      r[10] = shown(rt::money::times(q, sale), 12);
      r[11] = shown(bought, 12);
      r[12] = sold ? shown(cost, 12) : blanks(12);
      balance -= cents(bought);
      r[13] = centsText(balance);
      r[14] = shown(rt::money::sub(sale, b.price), 11);
      r[15] = shown(rt::money::times(q, rt::money::sub(sale, b.price)), 12);
    }
  }
  if (links) DBREST(save);
  return rows;
}

void KONSZFORG(const Value& article, double warehouse, const std::vector<BatchSnapshot>& batches, const std::string& qtyPicture,
               const std::string& pricePicture) {
  VAB_PROC("KONSZFORG");
  Back back{table::workAreas().current()};
  const std::string name(rt::alltrim(lookup::KODKIF(rt::publics::get("agtor"), article, Value(2), Value(false)).stringOr("")));
  const std::string title = name + " " + siteName(warehouse) + " tárolóhelyi forglama";
  std::vector<Value> rows;
  for (const auto& r : movementRows(batches, warehouse, qtyPicture, pricePicture)) {
    std::vector<Value> cells;
    for (const std::string& c : r) cells.emplace_back(c);
    rows.push_back(Value::array(std::move(cells)));
  }
  std::vector<Value> heads;
  for (const std::string& h : headings()) heads.emplace_back(h);
  util::callIfExists("BVALASZT", {arr({Value(5), Value(10), Value(17), Value(67), Value(), Value(true), Value(3), Value(1)}),
                                  arr({Value(title), util::callIfExists("WMG", {Value("KP")})}), Value::array(std::move(rows)),
                                  Value::array(std::move(heads)), Value(true)});
}

void KONSZLIST(const Value& article) {
  VAB_PROC("KONSZLIST");
  auto& areas = table::workAreas();
  Back back{areas.current()};
  const std::string noData = "Nincs forgalom adat !";
  const Value beszall = lots::descriptor("beszall");
  Value save, areaV;
  if (!TableDesc::isDescriptor(beszall) || !DBSET(beszall, save, Value(4), &areaV)) {
    if (TableDesc::isDescriptor(beszall)) DBREST(save);
    box(Value(), noData);
    return;
  }
  const int area = static_cast<int>(areaV.numberOr(0));
  table::WorkArea& b = *areas.area(area);
  const std::string qtyPicture = pictureOf(b.fieldDef(4)), pricePicture = pictureOf(b.fieldDef(8));
  std::vector<BatchSnapshot> batches;
  std::vector<double> sites;
  b.seek(Value(lots::articleText(b, article)), true);
  for (; !b.eof() && lots::sameArticle(b.fieldGet(3), article); b.skip(1)) {
    if (b.deleted()) continue;
    BatchSnapshot s;
    s.batch = b.fieldGet(1);
    s.warehouse = lots::numberOf(b.fieldGet(2));
    s.received = lots::numberOf(b.fieldGet(4));
    s.price = lots::numberOf(b.fieldGet(8));
    s.source = b.fieldGet(6);
    s.sourceItem = b.fieldGet(7);
    s.date = BBIZDAT();
    s.text = BSZAZON();
    areas.select(area);
    batches.push_back(s);
    if (std::find(sites.begin(), sites.end(), s.warehouse) == sites.end()) sites.push_back(s.warehouse);
  }
  const auto done = [&] {
    areas.select(area);
    DBREST(save);
  };
  if (batches.empty()) {
    done();
    box(Value(), noData);
    return;
  }
  if (sites.size() == 1) {
    KONSZFORG(article, sites[0], batches, qtyPicture, pricePicture);
    done();
    return;
  }
  std::sort(sites.begin(), sites.end());
  // The entries carry their warehouse by position: a number wider than the three characters
  // the text shows still maps to its own storage place.
  std::vector<Value> entries;
  for (double s : sites) entries.push_back(arr({Value(rt::str(s, 3, 0) + "  " + siteName(s)), Value(qtyPicture), Value(pricePicture)}));
  const Value items = Value::array(std::move(entries));
  for (;;) {
    const Value chosen = util::callIfExists("BOXMENU", {items, Value(), Value("Tárolóhely választás"), Value(1),
                                                        arr({Value(6), Value(15), Value(16), Value(55), Value(), Value(true), Value(3),
                                                             Value(1), Value(-1)})});
    util::callIfExists("ABLAKZAR");
    const int n = chosen.isNumeric() ? static_cast<int>(chosen.asNumber()) : 0;
    if (n <= 0 || static_cast<size_t>(n) > sites.size()) break;
    KONSZFORG(article, sites[static_cast<size_t>(n - 1)], batches, qtyPicture, pricePicture);
  }
  done();
}

VAB_REGISTER(stock_consignment_movements) {
  rt::registerFunction("KONSZLIST", [](Args a) { KONSZLIST(a[1]); return Value(); }, 1, 1);
}

}  // namespace vab::stock::consign
