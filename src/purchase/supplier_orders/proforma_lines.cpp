#include "purchase/supplier_orders/proforma_lines.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/prices/stored_lines.h"
#include "platform/print/printer_device.h"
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
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/invoice_print/print_job.h"
#include "sales/order_print/order_lines.h"
#include "ui/lookup/code_lookup.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/words.h"

namespace vab::purchase::supplier_orders {

using rt::Value;

namespace {

constexpr const char* kFont = "12.Courier New";
constexpr double kWidth = 75;
constexpr double kLastRow = 60;
constexpr size_t kShortName = 26;
constexpr const char* kAmount = "999999999.99";

double row() { return R_P_ROW().numberOr(0); }
double col() { return R_P_COL().numberOr(0); }
void say(double r, double c, const std::string& text) { R_SAY(r, c, Value(text)); }
std::string pic(double v, const char* picture) { return rt::transform(Value::number(v, 2), picture); }
std::string trimmed(const Value& v) { return std::string(rt::alltrim(v.isString() ? v.asString() : std::string())); }

double privateNumber(const char* name) {
  Value v;
  return rt::findVar(name, v) ? v.numberOr(0) : 0;
}

// The descriptor a name stands for (a PUBLIC, or a PRIVATE of a caller).
Value descriptor(const char* name) {
  Value v;
  if (rt::findVar(name, v) && TableDesc::isDescriptor(v)) return v;
  v = rt::publics::get(name);
  return TableDesc::isDescriptor(v) ? v : Value();
}

// An empty currency prints as forints.
std::string shownCurrency(const std::string& currency) {
  return rt::alltrim(currency).empty() ? std::string("Ft ") : rt::padr(currency, 3);
}

// One VAT rate met among the items: its net sum and, once worked out, its tax.
struct RateSlot {
  double rate = 0;
  double net = 0;
  double vat = 0;
};

// A field of an article, its empty value when the article or the field is not there.
Value articleField(const Value& code, int field) {
  if (field <= 0) return Value("");
  const Value v = lookup::KODKIF(descriptor("agtor"), code, Value(field), Value(false));
  return v.isNil() ? Value("") : v;
}

struct LinePrint {
  bool domestic = true;
  std::string currency;
  int nameField = 2;
  int counter = 0;
  std::vector<RateSlot> rates;

  // Past the last row: the next page begins, with the heading.
  void pageCheck() {
    if (row() <= kLastRow) return;
    if (graphicPrint()) {
      RPAGECLOSE(Value::number(privateNumber("K_POS")));
      const int page = static_cast<int>(privateNumber("nLap")) + 1;
      rt::assignVar("nLap", Value(page));
      RPAGEINIT(Value(page));
      ZTEGMENTINIT(Value(kFont));
    } else {
      print::PrinterDevice::eject();
    }
    PTETFEJLEC(Value(currency), Value(domestic));
  }

  void item(table::WorkArea& t) {
    const double quantity = t.fieldGet(4).numberOr(0);
    if (quantity == 0) return;
    const double price = t.fieldGet(5).numberOr(0);
    const double value = rt::roundHalfAway(rt::money::times(quantity, price), 2);
    const Value code = t.fieldGet(3);
    const int itemArea = table::workAreas().current();

    // The article's texts first: the look-ups select their own tables.
    const std::string name = trimmed(articleField(code, nameField));
    const std::string vatCode = articleField(code, 6).stringOr("");
    const std::string tariff = trimmed(articleField(code, 5));
    std::string unit = articleField(code, 3).stringOr("");
    if (!domestic) unit = lookup::KODKIF(descriptor("meegys"), Value(unit), Value(3), Value(false)).stringOr("");
    table::workAreas().select(itemArea);

    pageCheck();
    say(row() + 1, 0, rt::str(++counter, 2));
    say(row(), 3, name);
    const std::string codeLine = std::string(rt::rtrim(code.stringOr("") + "  " + tariff));
    const bool longName = rt::utf8Length(name) > kShortName;
    if (longName) say(row() + 1, 3, codeLine);
    const double r = row();
    say(r, 30, vatCode);
    R_SAY(r, 34, t.fieldGet(4));
    say(r, 45, std::string(rt::utf8Left(unit, 5)));
    R_SAY(r, col(), t.fieldGet(5));
    say(r, col() + 3, pic(value, kAmount));
    if (!longName) say(row() + 1, 3, codeLine);

    const double rate = prices::vatPercentOf(Value(vatCode));
    auto slot = std::find_if(rates.begin(), rates.end(), [rate](const RateSlot& s) { return s.rate == rate; });
    if (slot == rates.end()) slot = rates.insert(rates.end(), RateSlot{rate, 0, 0});
    slot->net = rt::money::add(slot->net, value);
  }

  void rule() {
    const double r = row() + 1;
    if (graphicPrint()) {
      RVONAL(Value(1), kWidth, r, Value(0));
      R_P_ROW(Value::number(r));
    } else {
      say(r, 0, rt::replicate("─", static_cast<size_t>(kWidth)));
    }
  }

  // Net, the tax of each rate from its net sum, and the gross total; the net stays the sum of the
  // printed line values, to the fillér.
  double domesticTotals(double total) {
    double r = row() + 2;
    say(r, 30, "Számla összege (netto) :");
    sales::sayBetween(r, 63, pic(total, kAmount), 5, 6);
    std::stable_sort(rates.begin(), rates.end(), [](const RateSlot& a, const RateSlot& b) { return a.rate < b.rate; });
    say(row() + 1, 0, " ");
    for (RateSlot& s : rates) s.vat = rt::roundHalfAway(rt::money::percentOf(s.net, s.rate), 0);
    if (rates.size() > 1) {
      for (const RateSlot& s : rates) {
        r = row() + 1;
        say(r, 32, rt::str(s.rate, 2) + " % " + "adóalap :");
        say(r, 50, pic(s.net, kAmount));
        if (s.vat > 0) {
          r = row() + 1;
          say(r, 32, "Forgalmi adó " + rt::str(s.rate, 2) + " % :");
          say(r, 63, pic(s.vat, kAmount));
        }
        total = rt::money::add(total, s.vat);
      }
    } else if (rates.size() == 1) {
      const RateSlot& s = rates.front();
      r = row() + 1;
      say(r, 30, "Ált. forgalmi adó " + rt::str(s.rate, 2) + " % :");
      say(r, 62, pic(s.vat, "9999999999.99"));
      total = rt::money::add(total, s.vat);
    }
    return total;
  }
};

}  // namespace

std::optional<std::string> askProformaCurrency() {
  rt::PrivateScope scope;
  scope.declare("cDev", Value("   "));
  const Value getList = Value::array();
  scope.declare("GetList", getList);
  std::string& device = rt::currentTask().settings.device;
  const std::string deviceBefore = device;
  device = "SCREEN";
  struct Back {
    std::string& device;
    const std::string before;
    ~Back() { device = before; }
  } back{device, deviceBefore};

  const Value currencies = descriptor("aDevFile").isNil() ? descriptor("deviza") : descriptor("aDevFile");
  const Value spec = Value::array({Value(2), Value(4), Value(4), Value(43), Value(), Value(true), Value(3), Value(1)});
  util::callIfExists("ABLAKNYIT", {spec, Value::array({Value("Devizanem"), Value(WMG("VJ"))})});
  const Value valid(rt::CodeBlock::fromFunction([currencies](rt::Args) {
    return Value(util::logicalIfExists("KODELLEDIT", {currencies, Value(true), Value(false), Value(true), Value(),
                                                      Value::array({Value(1), Value(2), Value(3)})},
                                       true));
  }, "{||KODELLEDIT(aDevFile,.T.,.F.,.T.,NIL,{1,2,3})}"));
  getList.asArray()->items.push_back(util::callIfExists(
      "GETGEN", {Value(), Value(), Value(), Value(3), Value(10), Value(), valid, util::varBlock("cDev"), Value("cDev"), Value("!!!")}));

  // Only a code of the list, accepted with PgDn, ends the question; Esc gives the print up.
  std::optional<std::string> out;
  while (true) {
    const int key = static_cast<int>(util::callIfExists("READMODALR", {getList}).numberOr(27));
    if (key == 27) break;
    Value code;
    rt::findVar("cDev", code);
    const std::string text = rt::upper(trimmed(code));
    if (key == 3 && !text.empty() && TableDesc::isDescriptor(currencies) &&
        !rt::isEmpty(lookup::KODKIF(currencies, Value(text), Value(1), Value(false)))) {
      out = rt::padr(text, 3);
      break;
    }
  }
  getList.asArray()->items.clear();
  util::callIfExists("ABLAKZAR");
  return out;
}

void PTETFEJLEC(const Value& currencyArg, const Value& domesticArg) {
  const std::string currency = shownCurrency(currencyArg.stringOr(""));
  const bool domestic = domesticArg.logicalOr(true);
  const bool graphic = graphicPrint();
  const double r = row() + 2;
  const std::string doubleRule = rt::replicate("═", static_cast<size_t>(kWidth));
  if (graphic) {
    RVONAL(Value(2), kWidth, row() + 1, Value::number(privateNumber("K_POS")));
    R_P_ROW(Value::number(r));
  } else {
    say(r, 0, doubleRule);
  }
  if (domestic) {
    say(row() + 1, 0, "Tét. Termék megnevezése       ÁFA    Menny. Menny.   Egységár   Számlaérték");
    say(row() + 1, 0, "sz. Cikkszám    ITJ/SZJ        %             egys.     " + currency + "/Me           " + currency);
  } else {
    say(row() + 1, 0, "Pos. Artikel Bezeichnung      ÁFA    Menge   Menge   Preis/Stk.  Rechn.Wert");
    say(row() + 1, 0, "   Artikel Nr.  ITJ/SZJ        %             Einh.     " + currency + "              " + currency);
  }
  if (graphic) {
    const double below = row() + 1;
    RVONAL(Value(2), kWidth, below, Value::number(privateNumber("K_POS")));
    R_P_ROW(Value::number(below));
  } else {
    say(row() + 1, 0, doubleRule);
  }
}

int AGNEVN() {
  const Value desc = descriptor("agtor");
  if (desc.isNil()) return 0;
  const int back = table::workAreas().current();
  int pos = 0;
  if (DBSELECT(desc, Value(false))) {
    if (const table::WorkArea* a = table::workAreas().currentArea()) pos = a->fieldPos("ANEVN");
  }
  table::workAreas().select(back);
  return pos;
}

void printProformaLines(const Value& number, bool domestic, const std::string& currency) {
  auto& areas = table::workAreas();
  const int back = areas.current();
  struct AreaBack {
    int area;
    ~AreaBack() { table::workAreas().select(area); }
  } areaBack{back};

  // The supplier-order items, whatever table pair the task's letters were pointed at.
  const Value itemDesc = descriptor("srendtet");
  Value itemArea;
  table::WorkArea* t = nullptr;
  if (!itemDesc.isNil() && DBSELECT(itemDesc, Value(false), Value(1), Value(), &itemArea))
    t = areas.area(static_cast<int>(itemArea.numberOr(0)));
  if (!t || !t->seek(number, false) || t->eof()) {
    rt::callFunction("RMESSAGEBOX", {Value(), Value(WMG("H")), Value("A tételek nem találhatók !")});
    return;
  }
  const uint32_t first = t->recNo();

  LinePrint p;
  p.domestic = domestic;
  p.currency = currency;
  // Without a German name field, a foreign partner gets the Hungarian name.
  if (!domestic) {
    const int german = AGNEVN();
    if (german > 0) p.nameField = german;
  }
  areas.select(t->number());
  t->goTo(first);
  PTETFEJLEC(Value(currency), Value(domestic));
  for (areas.select(t->number()); !t->eof(); t->skip(1)) {
    const Value here = t->fieldGet(1);
    if (here.numberOr(0) != number.numberOr(0)) break;
    if (t->deleted()) continue;
    const uint32_t rec = t->recNo();
    p.item(*t);
    areas.select(t->number());
    t->goTo(rec);
  }
  p.pageCheck();

  double total = 0;
  for (const RateSlot& s : p.rates) total = rt::money::add(total, s.net);
  p.rule();
  if (domestic) total = p.domesticTotals(total);

  double r = row() + 2;
  say(r, 30, domestic ? "Számla összege (brutto):" : "Total :");
  sales::sayBetween(r, 63, pic(total, kAmount), 5, 6);

  r = row() + 2;
  say(r, 0, "Azaz ");
  const std::string words = domestic ? BETUVEL(total) : BETUVELD(total, Value(currency));
  sales::order_print::sayAmountWords(r, 5, words);
}

bool PRONYOM(const Value& number, const Value& domesticArg) {
  const bool domestic = domesticArg.logicalOr(true);
  std::string currency = "   ";
  if (!domestic) {
    const std::optional<std::string> chosen = askProformaCurrency();
    if (!chosen) return false;
    currency = *chosen;
  }
  printProformaLines(number, domestic, currency);
  return true;
}

VAB_REGISTER(purchase_proforma_lines) {
  rt::registerFunction("PRONYOM", [](rt::Args a) { return Value(PRONYOM(a[1], a[2])); }, 1, 2);
  rt::registerFunction("PTETFEJLEC", [](rt::Args a) {
    PTETFEJLEC(a[1], a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("AGNEVN", [](rt::Args) { return Value(AGNEVN()); }, 0, 0);
}

}  // namespace vab::purchase::supplier_orders
