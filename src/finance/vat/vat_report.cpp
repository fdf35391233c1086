// AFAJELENT: the sales invoices of a period whose VAT reaches the year's reporting threshold, by
// partner in the order partners are first met, each partner's rows followed by a subtotal row;
// the partners without a tax number are listed in "jelent.txt" of the data directory. The scan
// always starts at the first header record and only reads; F4 on a row opens its invoice.
#include <algorithm>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/vat/partner_tax_fields.h"
#include "finance/vat/vat_returns.h"
#include "platform/gui/events.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/invoices/signed_totals.h"
#include "ui/lookup/code_lookup.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/value_checks.h"

namespace vab::finance::vat {

using rt::Value;
using util::callIfExists;
using util::callOrSay;

namespace {

constexpr int kF4 = -3;
constexpr const char* kAmount = "9999,999,999";

struct InvoiceEntry {
  Value number;
  double gross = 0, vat = 0;
  Value date;
  std::string kind;
};
struct PartnerEntry {
  Value code;
  double vat = 0;
  int count = 0;
  std::vector<InvoiceEntry> invoices;
};

rt::Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : rt::Date(); }

using rt::text;

std::string numberText(const Value& n) {
  if (n.isNumeric()) return rt::str(n.asNumber(), 10, 0);
  return text(n);
}

std::string dateText(const Value& d) {
  const rt::Date x = dateOf(d);
  return x.empty() ? std::string(10, ' ') : rt::dtoc(x);
}

std::string amountText(double v) { return rt::transform(Value::number(v, 0), kAmount); }

// The partner code as text in `width` characters, right-aligned.
std::string codeText(const Value& code, int width) {
  const std::string c = code.isNumeric() ? rt::fixedText(code.asNumber(), 0) : std::string(rt::alltrim(text(code)));
  return rt::padl(c, static_cast<size_t>(std::max(width, 0)));
}

Value row(std::vector<std::string> cells) {
  std::vector<Value> items;
  for (auto& c : cells) items.emplace_back(std::move(c));
  return Value::array(std::move(items));
}

// The invoice's forint net and gross totals, the header staying current.
void totalsOf(const Value& number, double& net, double& gross) {
  const int area = table::workAreas().current();
  net = sales::SZLAOSSZR(number, Value(true), Value(true), Value(), Value(true));
  table::workAreas().select(area);
  gross = sales::SZLAOSSZR(number, Value(false), Value(), Value(true), Value(true));
  table::workAreas().select(area);
}

// Partner code width of the header table's partner field.
int headerCodeWidth(table::WorkArea* w, int field) {
  if (!w || field < 1 || field > w->fieldCount()) return 4;
  return w->fieldDef(field).len;
}

}  // namespace

double AFA_LIMIT(const Value& date) {
  const rt::Date d = dateOf(date);
  return !d.empty() && d.year() >= 2015 ? 1000000.0 : 2000000.0;
}

void AFAJELSZLA(const Value& nTip, const Value& number) {
  if (rt::isEmpty(number)) return;
  const Value keys = callIfExists("SAVSETK");
  const Value dbl = gui::setEventHandler(gui::ev::LbDblClick, Value());
  if (nTip.numberOr(0) == 1) {
    callOrSay("SZAMLAKARB", {number, Value(4)}, "A számla megtekintése (SZAMLAKARB)");
  } else {
    const double n = number.isNumeric() ? number.asNumber() : rt::parseNumber(rt::alltrim(text(number)));
    callOrSay("BSZKARB", {Value::number(n, 0), Value(4)}, "A beérkező számla megtekintése (BSZKARB)");
  }
  callIfExists("RESTSETK", {keys});
  gui::setEventHandler(gui::ev::LbDblClick, dbl);
}

Value AFAJELENT(const Value& nTip, const Value& dataMode, const Value& periodArg) {
  Value period = periodArg;
  if (!period.isArray()) {
    period = callIfExists("DATBEKER", {Value(rt::clock::today()), Value("Áfa kimutatás időszaka"), Value(true)});
    if (!period.isArray()) return {};
  }
  const Value from = period.asArray()->size() >= 1 ? period.asArray()->at(1) : Value();
  const Value to = period.asArray()->size() >= 2 ? period.asArray()->at(2) : Value();
  const rt::Date dFrom = dateOf(from), dTo = dateOf(to);
  const bool sales = nTip.numberOr(0) == 1;
  const bool data = !rt::isEmpty(dataMode);
  const std::string kind = sales ? "K" : "B";
  rt::PrivateScope scope;
  scope.declare("lVevoi", Value(sales));
  const double limit = AFA_LIMIT(from);

  std::vector<PartnerEntry> partners;
  int partnerWidth = 4;
  const Value desc = rt::publics::get(sales ? "szlafej" : "bszlafej");
  const int back = table::workAreas().current();
  if (TableDesc::isDescriptor(desc) && DBSELECT(desc, Value(false), Value(1))) {
    table::WorkArea* w = table::workAreas().currentArea();
    const int area = table::workAreas().current();
    partnerWidth = headerCodeWidth(w, sales ? 6 : 7);
    callIfExists("MOZIZ", {Value("E"), Value(TableDesc(desc).title() + " feldolgozása")});
    int done = 0;
    for (w->goTop(); !w->eof(); w->skip(1)) {
      callIfExists("MOZIZ", {Value(++done)});
      table::workAreas().select(area);
      // Purchase invoices are not taken: the report of them always comes out empty.
      if (!sales) continue;
      const rt::Date performed = dateOf(w->fieldGet(2));
      if (performed.empty() || (!dFrom.empty() && performed < dFrom) || (!dTo.empty() && performed > dTo)) continue;
      const Value number = w->fieldGet(1);
      double net = 0, gross = 0;
      totalsOf(number, net, gross);
      const double vat = rt::money::sub(gross, net);
      if (rt::money::compare(vat, limit) < 0) continue;
      const Value code = w->fieldGet(6);
      auto it = std::find_if(partners.begin(), partners.end(), [&](const PartnerEntry& p) { return util::sameValue(p.code, code); });
      if (it == partners.end()) it = partners.insert(partners.end(), PartnerEntry{code, 0, 0, {}});
      it->vat = rt::money::add(it->vat, vat);
      it->invoices.push_back({number, gross, vat, w->fieldGet(2), kind});
      ++it->count;
    }
    callIfExists("MOZIZ", {Value("U")});
  }
  if (!sales)
    for (size_t i = partners.size(); i-- > 0;)
      if (rt::money::compare(partners[i].vat, limit) < 0) partners.erase(partners.begin() + static_cast<ptrdiff_t>(i));
  table::workAreas().select(back);

  // The rows.
  int codeWidth = 0;
  const int taxField = PARTADOPOS(&codeWidth);
  const Value partnerDesc = rt::publics::get("partner");
  std::vector<Value> rows;
  std::vector<Value> flags;
  std::string missing;
  double grossSum = 0, vatSum = 0;
  for (const PartnerEntry& p : partners) {
    std::string tax, name;
    if (TableDesc::isDescriptor(partnerDesc)) {
      if (taxField > 0) tax = text(lookup::KODKIF(partnerDesc, p.code, Value(taxField), Value(false)));
      name = text(lookup::KODKIF(partnerDesc, p.code, Value(2), Value(false)));
      table::workAreas().select(back);
    }
    if (rt::isEmpty(Value(tax))) missing += codeText(p.code, partnerWidth) + " adószám hiányzik\r\n";
    grossSum = 0;
    vatSum = 0;
    for (const InvoiceEntry& e : p.invoices) {
      rows.push_back(row({codeText(p.code, codeWidth), name, numberText(e.number), dateText(e.date), tax, amountText(e.gross),
                          amountText(e.vat), e.kind}));
      flags.emplace_back();
      grossSum = rt::money::add(grossSum, e.gross);
      vatSum = rt::money::add(vatSum, e.vat);
    }
    if (!data) {
      rows.push_back(row({std::string(static_cast<size_t>(std::max(codeWidth, 0)), ' '), std::string(rt::utf8Length(name), ' '),
                          std::string(10, ' '), std::string(10, ' '), tax, amountText(grossSum), amountText(vatSum), " "}));
      flags.emplace_back(true);
    }
  }
  if (!missing.empty()) {
    std::string bytes;
    rt::utf8ToCp852(missing, bytes);
    const std::string path = rt::resolveTaskPath("jelent.txt");
    std::string error;
    if (!rt::writeFileAtomic(path, bytes, &error))
      callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A jelent.txt nem írható !|" + error)});
  }
  if (data) return Value::array({Value::array(rows), Value::number(grossSum, 2), Value::number(vatSum, 2)});

  if (rows.empty()) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nincs a kérésnek megefelelő számla az adott időszakban !")});
    return {};
  }
  scope.declare("BVPrnVezS", Value::array(flags));
  const Value tip = nTip;
  const Value open = Value(rt::CodeBlock::fromFunction([tip](rt::Args a) {
    const Value r = a[1];
    AFAJELSZLA(tip, r.isArray() && r.asArray()->size() >= 3 ? r.asArray()->at(3) : Value());
    return Value();
  }, "{|aSor|AFAJELSZLA(nTip,aSor[3])}"));
  const Value keys = callIfExists("SAVSETK");
  callIfExists("SETKEY_R", {Value(kF4), open});
  const Value dbl = gui::setEventHandler(gui::ev::LbDblClick, open);
  const Value headings = Value::array({Value("Partner;kód"), Value("Partner neve"), Value("Számlaszám"), Value("Telj.;dátum"),
                                       Value("Adószám"), Value("Bruttó;érték"), Value("Áfa ;érték"), Value("Biz.;típus")});
  callOrSay("BVALASZT", {Value::array({Value(5), Value(17), Value(15), Value(60), Value(), Value(true), Value(3), Value(1)}),
                         Value::array({Value("Áfa kimutatás"), Value(WMG("KP") + ",F4:Számla megtekintés")}), Value::array(rows),
                         headings, Value(true)},
            "A kimutatás böngészése (BVALASZT)");
  gui::setEventHandler(gui::ev::LbDblClick, dbl);
  callIfExists("RESTSETK", {keys});
  return {};
}

VAB_REGISTER(finance_vat_report) {
  rt::registerEntryPoint("AFAJELENT", [](rt::Args a) { return AFAJELENT(a.count() >= 1 ? a[1] : Value(1), a[2], a[3]); }, 0, 3);
  rt::registerFunction("AFA_LIMIT", [](rt::Args a) { return Value::number(AFA_LIMIT(a[1]), 0); }, 1, 1, true);
  rt::registerFunction("AFAJELSZLA", [](rt::Args a) { return AFAJELSZLA(a[1], a[2]), Value(); }, 2, 2);
}

}  // namespace vab::finance::vat
