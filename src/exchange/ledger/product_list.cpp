// A manufacturer's product list from a chosen workbook: the purchase and sale prices of the
// articles that exist, and the articles that do not exist yet recorded.
#include <cmath>
#include <filesystem>
#include <optional>

#include "db/access/access.h"
#include "exchange/ledger/sheet_common.h"
#include "exchange/ledger/sheet_imports.h"
#include "platform/gui/controls.h"
#include "platform/office/sheet_app.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::ledger {

using office::SheetCell;
using rt::Value;

namespace {

constexpr int kName = 2, kUnit = 3, kAccount = 4, kVat = 6, kSale = 7, kPurchase = 9, kCurrency = 10, kCalculated = 12;

struct Product {
  Value code;
  std::string name;
  std::optional<double> purchase;  // an empty cell: the stored price stays
  std::optional<double> sale;      // an empty cell (or 0): no sale price
  std::string tariff;
};

// A number turned into text without decimals in `width`, leading blanks dropped.
std::string numberCode(double v, int width) { return std::string(rt::ltrim(rt::str(v, width, 0))); }

std::string cellCode(const SheetCell& c, int width) {
  return c.kind == SheetCell::Kind::Number ? numberCode(c.number, width) : c.text;
}

bool differs(double a, double b) { return std::fabs(a - b) >= 0.005; }

// The counters of one table: purchase prices, sale prices, new rows.
struct Counts {
  int purchase = 0, sale = 0, added = 0;
};

void update(const Value& desc, table::WorkArea& wa, const Product& p, bool addMissing, int tariffField, Counts& n) {
  table::workAreas().select(wa.number());
  if (wa.seek(p.code, false)) {
    const bool purchase = p.purchase && differs(wa.fieldGet(kPurchase).numberOr(0), *p.purchase);
    const bool sale = p.sale && differs(wa.fieldGet(kSale).numberOr(0), *p.sale);
    if (!purchase && !sale) return;
    if (!DB_IO(desc, DBIO_RLOCK)) return;
    if (purchase) {
      wa.fieldPut(kPurchase, Value::number(*p.purchase, 2));
      wa.fieldPut(kCalculated, Value::number(*p.purchase, 2));
      ++n.purchase;
    }
    if (sale) {
      wa.fieldPut(kSale, Value::number(*p.sale, 2));
      ++n.sale;
    }
    DB_IO(desc, DBIO_COMMIT);
    DB_IO(desc, DBIO_UNLOCK);
    return;
  }
  if (!addMissing || !DB_IO(desc, DBIO_APPEND)) return;
  wa.fieldPut(1, p.code);
  wa.fieldPut(kName, Value(p.name));
  wa.fieldPut(kUnit, Value("DB"));
  wa.fieldPut(kAccount, Value("911"));
  wa.fieldPut(kVat, Value("27"));
  if (p.sale) wa.fieldPut(kSale, Value::number(*p.sale, 2));
  wa.fieldPut(kPurchase, Value::number(p.purchase.value_or(0), 2));
  wa.fieldPut(kCurrency, Value("HUF"));
  wa.fieldPut(kCalculated, Value::number(p.purchase.value_or(0), 2));
  if (tariffField > 0 && tariffField <= wa.fieldCount() && !p.tariff.empty()) wa.fieldPut(tariffField, Value(p.tariff));
  DB_IO(desc, DBIO_COMMIT);
  DB_IO(desc, DBIO_UNLOCK);
  ++n.added;
}

}  // namespace

void productListImport(const std::string& path) {
  VAB_PROC("EXCARAKT");
  // Row 1 holds the headings; the product rows (columns A to M) run to the end of the used range.
  const auto block = sheets::usedRows(path, 2, 13);
  if (!block) return;
  const std::vector<std::vector<SheetCell>>& rows = *block;
  const Value agtor = rt::publics::get("agtor");
  const Value ragtor = VANDBFILE("RAGTOR") ? rt::publics::get("ragtor") : Value();
  table::WorkArea* second = nullptr;
  if (TableDesc::isDescriptor(ragtor)) {
    Value area;
    if (DBSELECT(ragtor, Value(false), Value(1), Value(), &area)) second = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  }
  Value area;
  if (!DBSELECT(agtor, Value(false), Value(1), Value(), &area)) return;
  table::WorkArea* first = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  if (!first) return;
  const size_t width = static_cast<size_t>(first->fieldDef(1).len);
  const int tariffField = first->fieldPos("AVAMTARIFA");
  Counts inFirst, inSecond;
  util::callIfExists("MOZIZ", {Value("E"), Value("Adatok aktualizálása folyik"), Value(), Value(), Value::number(double(rows.size()))});
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::vector<SheetCell>& r = rows[i];
    const std::string code = cellCode(r[0], 10);
    const std::string name = r[1].kind == SheetCell::Kind::Number ? numberCode(r[1].number, 10) : r[1].text;
    if (!rt::alltrim(code).empty() && !rt::alltrim(name).empty() && !r[3].empty()) {
      Product p;
      p.code = Value(sheets::fitted(code, width));
      p.name = name;
      if (!r[8].empty() && !(r[8].kind == SheetCell::Kind::Text && rt::alltrim(r[8].text).empty())) p.purchase = sheets::cellNumber(r[8]);
      if (!r[12].empty() && !(r[12].kind == SheetCell::Kind::Text && rt::alltrim(r[12].text).empty())) {
        const double sale = sheets::cellNumber(r[12]);
        // A sale price of 0 is no price: a stored one is never cleared by the list.
        if (sale != 0) p.sale = sale;
      }
      p.tariff = std::string(rt::alltrim(cellCode(r[11], 12)));
      update(agtor, *first, p, second == nullptr, tariffField, inFirst);
      if (second) update(ragtor, *second, p, true, tariffField, inSecond);
    }
    util::callIfExists("MOZIZ", {Value::number(double(i + 1))});
  }
  util::callIfExists("MOZIZ", {Value("U")});
  std::string text;
  const std::pair<int, const char*> lines[] = {{inFirst.purchase, " db Beszerz.ár"}, {inFirst.sale, " db Elad.ár"},
                                               {inFirst.added, " db Új adatsor"}, {inSecond.purchase, " db Beszerz.ár (RAgtörzs)"},
                                               {inSecond.sale, " db Elad.ár (RAgtörzs)"}, {inSecond.added, " db Új adatsor (RAgtörzs)"}};
  for (const auto& [count, label] : lines)
    if (count != 0) text += std::to_string(count) + label + "\r\n";
  text += text.empty() ? "Nem történt frissítés." : "frissítés történt.";
  text += "\r\n\r\nA feldolgozás befejeződött.";
  sheets::plainBox(text);
}

void EXCARAKT() {
  gui::FileDialogOptions o;
  o.title = "Megnyitás";
  o.filters = {{"Gyártói terméklista (*.XLS)", "*.XLS;*.XLSX;*.xls;*.xlsx"}};
  const std::optional<std::string> file = gui::fileDialog(o);
  if (!file || file->empty()) {
    sheets::say("Nem választott ki állományt !");
    return;
  }
  productListImport(*file);
}

VAB_REGISTER(ledger_product_list) {
  rt::registerEntryPoint("EXCARAKT", [](rt::Args) { EXCARAKT(); return Value(); }, 0, 0);
}

}  // namespace vab::ledger
