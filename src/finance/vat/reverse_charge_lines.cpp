// The reverse-charge line collectors: the lines of one document that fall under the domestic
// reverse charge, added into the statement's rows by partner, date and four-character tariff.
// A line whose tariff or weight is missing still counts; it leaves an error line behind.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/vat/reverse_charge_rows.h"
#include "finance/vat/vat_rules.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/value_text.h"

namespace vab::finance {

using rt::Value;

namespace {

constexpr size_t kFirstSlots = 100;
constexpr size_t kMoreSlots = 50;

// A partner code as the row key holds it: codes of one field compare whole.
std::string partnerKey(const Value& code) {
  if (code.isNumeric()) return "N" + rt::fixedText(code.asNumber(), 6);
  return "C" + std::string(rt::rtrim(code.stringOr("")));
}

// The tariff of a row: four characters, as the first four of a tariff field always are.
std::string tariffOf(const Value& v) { return rt::padr(rt::left(v.stringOr(""), 4), 4); }

bool beginsWith(const Value& v, std::string_view prefix) {
  return v.isString() && v.asString().compare(0, prefix.size(), prefix) == 0;
}

// Field 1 of the current line still names the document.
bool sameDocument(const Value& field, const Value& number) {
  if (field.isNumeric() || number.isNumeric()) return field.isNumeric() && number.isNumeric() && field.asNumber() == number.asNumber();
  return rt::rtrim(field.stringOr("")) == rt::rtrim(number.stringOr(""));
}

// A number as an error line writes it: no leading blanks.
std::string numberText(double v, int decimals) { return std::string(rt::alltrim(rt::str(v, 20, decimals))); }

// The amount in forints: converted at the document's rate, rounded to whole forints.
double inForints(double amount, const Value& rate) {
  if (rt::isEmpty(rate) || !rate.isNumeric()) return amount;
  return rt::roundHalfAway(rt::money::times(amount, rate.asNumber()), 0);
}

table::WorkArea* seekDocument(const ReverseChargeDocument& doc) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || !w->seek(doc.number, false) || w->eof()) return nullptr;
  return w;
}

int decimalsOf(table::WorkArea& w, int pos) { return pos > 0 && pos <= w.fieldCount() ? w.fieldDef(pos).dec : 0; }

// The error test of the two collectors whose lines carry their own weight.
void checkOwnWeight(const ReverseChargeDocument& doc, const ReverseChargeRow& row, const std::string& tariff,
                    std::string& errors) {
  const bool noTariff = rt::alltrim(row.tariff).empty();
  const bool noWeight = rt::money::same(row.kg, 0) && sameDocument(row.document, doc.number);
  if (noTariff || noWeight)
    errors += "Hiba: " + std::string(rt::alltrim(DATATOSTR(doc.number))) + " Vtsz:" + tariff + " Kg :" + numberText(row.kg, row.kgDecimals) + "\r\n";
}

}  // namespace

ReverseChargeRows::ReverseChargeRows() : slots_(kFirstSlots) {}

ReverseChargeRow& ReverseChargeRows::rowFor(const Value& partner, const Value& taxNumber, rt::Date date,
                                            const std::string& tariff, const Value& document, bool* opened) {
  std::string key = partnerKey(partner);
  key += '\x1f';
  key += date.dtos();
  key += '\x1f';
  key += tariff;
  if (auto it = index_.find(key); it != index_.end()) {
    if (opened) *opened = false;
    return slots_[it->second];
  }
  if (used_ == slots_.size()) slots_.resize(slots_.size() + kMoreSlots);
  ReverseChargeRow& row = slots_[used_];
  row = ReverseChargeRow{partner, taxNumber, date, tariff, 0, 0, 0, document, 0};
  index_.emplace(std::move(key), used_);
  ++used_;
  if (opened) *opened = true;
  return row;
}

std::vector<ReverseChargeRow> ReverseChargeRows::take() {
  std::vector<ReverseChargeRow> out(std::make_move_iterator(slots_.begin()),
                                    std::make_move_iterator(slots_.begin() + static_cast<std::ptrdiff_t>(used_)));
  slots_.assign(kFirstSlots, {});
  used_ = 0;
  index_.clear();
  return out;
}

const ReverseChargeArticles::Facts& ReverseChargeArticles::of(const Value& article) {
  const std::string key = article.isNumeric() ? "N" + rt::fixedText(article.asNumber(), 6) : "C" + article.stringOr("");
  if (auto it = known_.find(key); it != known_.end()) return it->second;
  Facts f;
  const Value agtor = rt::publics::get("agtor");
  if (TableDesc::isDescriptor(agtor)) {
    // One look-up reads the three fields; a field the article table lacks reads as empty.
    std::vector<Value> fields{Value(std::max(tariffPos_, 1)), Value(std::max(kgPos_, 1)), Value(3)};
    const Value got = lookup::KODKIF(agtor, article, Value::array(fields), Value(false));
    if (got.isArray() && got.asArray()->size() == 3) {
      if (tariffPos_ > 0) f.tariff = got.asArray()->at(1).stringOr("");
      if (kgPos_ > 0) f.factor = got.asArray()->at(2);
      f.unit = got.asArray()->at(3).stringOr("");
    }
  }
  return known_.emplace(key, std::move(f)).first->second;
}

void FATETGYUJT(const ReverseChargeDocument& doc, ReverseChargeRows& rows, ReverseChargeArticles& articles,
                double discount, bool negative, std::string& errors) {
  table::WorkArea* w = seekDocument(doc);
  if (!w) return;
  const int vatPos = w->fieldPos("SZTAFA");
  const double sign = negative ? -1 : 1;
  for (; !w->eof() && sameDocument(w->fieldGet(1), doc.number); w->skip(1)) {
    // The line's own VAT code first: it is cheaper than the product lists.
    if (vatPos > 0 && !beginsWith(w->fieldGet(vatPos), "FA")) continue;
    const Value article = w->fieldGet(3);
    if (!FADOTERM(article)) continue;
    const ReverseChargeArticles::Facts& facts = articles.of(article);
    // An article kept in kilograms weighs its quantity, whatever its factor field holds.
    const bool inKg = rt::rtrim(facts.unit) == "KG";
    const double factor = inKg ? 1 : facts.factor.numberOr(0);
    const std::string tariff = tariffOf(Value(facts.tariff));
    ReverseChargeRow& row = rows.rowFor(doc.partner, doc.taxNumber, doc.date, tariff, doc.number);
    double value = inForints(std::abs(prices::NETAR()), doc.rate) * sign;
    if (discount > 0) value = rt::money::percentOff(value, discount);
    row.net = rt::money::add(row.net, value);
    const double quantity = w->fieldGet(4).numberOr(0);
    const double kg = rt::money::times(quantity, factor);
    row.kg = negative && quantity > 0 ? rt::money::sub(row.kg, kg) : rt::money::add(row.kg, kg);
    if (rt::alltrim(facts.tariff).empty() || rt::money::same(factor, 0))
      errors += "Hiba: " + DATATOSTR(article) + " Vtsz:" + tariff + " Kg szorzó:" +
                (facts.factor.isNumeric() && !inKg ? std::string(rt::alltrim(rt::strDefault(facts.factor.asNumeric())))
                                                   : numberText(factor, 0)) +
                "\r\n";
  }
}

void BFATETGYUJT(const ReverseChargeDocument& doc, ReverseChargeRows& rows, int tariffPos, bool negative,
                 std::string& errors) {
  table::WorkArea* w = seekDocument(doc);
  if (!w || tariffPos <= 0 || tariffPos >= w->fieldCount()) return;
  const int vatPos = w->fieldPos("BAFA"), netPos = w->fieldPos("BNETTO");
  const int weightPos = tariffPos + 1;
  for (; !w->eof() && sameDocument(w->fieldGet(1), doc.number); w->skip(1)) {
    const Value tariffField = w->fieldGet(tariffPos), weight = w->fieldGet(weightPos);
    if (vatPos <= 0 || !beginsWith(w->fieldGet(vatPos), "FA") || rt::isEmpty(tariffField) || rt::isEmpty(weight)) continue;
    const std::string tariff = tariffOf(tariffField);
    ReverseChargeRow& row = rows.rowFor(doc.partner, doc.taxNumber, doc.date, tariff, doc.number);
    double value = inForints(netPos > 0 ? w->fieldGet(netPos).numberOr(0) : 0, doc.rate);
    if (negative) value = -value;
    row.net = rt::money::add(row.net, value);
    row.kg = rt::money::add(row.kg, weight.numberOr(0));
    row.kgDecimals = std::max(row.kgDecimals, decimalsOf(*w, weightPos));
    checkOwnWeight(doc, row, tariff, errors);
  }
}

void PFATETGYUJT(const ReverseChargeDocument& doc, ReverseChargeRows& rows, int weightPos, std::string& errors) {
  table::WorkArea* w = seekDocument(doc);
  if (!w || weightPos <= 1 || weightPos > w->fieldCount()) return;
  const int tariffPos = weightPos - 1;
  for (; !w->eof() && sameDocument(w->fieldGet(1), doc.number); w->skip(1)) {
    if (w->deleted()) continue;
    const Value tariffField = w->fieldGet(tariffPos), weight = w->fieldGet(weightPos);
    if (!beginsWith(w->fieldGet(5), "FA%") || rt::isEmpty(tariffField) || rt::isEmpty(weight)) continue;
    const std::string tariff = tariffOf(tariffField);
    ReverseChargeRow& row = rows.rowFor(doc.partner, doc.taxNumber, doc.date, tariff, doc.number);
    row.net = rt::money::add(row.net, inForints(w->fieldGet(6).numberOr(0), doc.rate));
    row.kg = rt::money::add(row.kg, weight.numberOr(0));
    row.kgDecimals = std::max(row.kgDecimals, decimalsOf(*w, weightPos));
    checkOwnWeight(doc, row, tariff, errors);
  }
}

Value reverseChargeRowValue(const ReverseChargeRow& r) {
  return Value::array({r.partner, r.taxNumber, Value(r.date), Value(r.tariff), Value::number(r.net), Value::number(r.kg),
                       Value::number(r.thousands), r.document});
}

namespace {

// The by-name form of a collector: the rows as an array of eight-element arrays with the used
// count by reference, the error lines added to the caller's private `cHiba`.
template <class Collect>
Value collectByName(rt::Args a, Collect collect) {
  ReverseChargeDocument doc{a[1], a[2], a[3], a[4].isDate() ? a[4].asDate() : rt::Date(), a[5]};
  ReverseChargeRows rows;
  const Value list = a[6];
  const size_t used = static_cast<size_t>(std::max(0.0, a[7].numberOr(0)));
  if (list.isArray()) {
    for (size_t i = 1; i <= std::min(used, list.asArray()->size()); ++i) {
      const Value& e = list.asArray()->at(i);
      if (!e.isArray() || e.asArray()->size() < 8) continue;
      const auto& c = *e.asArray();
      ReverseChargeRow& r = rows.rowFor(c.at(1), c.at(2), c.at(3).isDate() ? c.at(3).asDate() : rt::Date(),
                                        tariffOf(c.at(4)), c.at(8));
      r.net = c.at(5).numberOr(0);
      r.kg = c.at(6).numberOr(0);
    }
  }
  std::string errors;
  collect(doc, rows, errors);
  Value* hiba = rt::varRef("cHiba");
  if (hiba && !errors.empty()) *hiba = Value(hiba->stringOr("") + errors);
  if (list.isArray()) {
    auto& items = list.asArray()->items;
    size_t slots = std::max(items.size(), kFirstSlots);
    while (slots < rows.used()) slots += kMoreSlots;
    items.assign(slots, Value());
    for (size_t i = 0; i < rows.used(); ++i) items[i] = reverseChargeRowValue(rows.at(i));
  }
  if (a.count() >= 7) a.ref(7) = Value(static_cast<int>(rows.used()));
  return Value();
}

int posArg(const Value& v) { return static_cast<int>(v.numberOr(0)); }

}  // namespace

VAB_REGISTER(finance_vat_reverse_charge_lines) {
  using rt::Args;
  rt::registerFunction("FATETGYUJT", [](Args a) {
    ReverseChargeArticles articles(posArg(a[8]), posArg(a[9]));
    const double discount = a[10].numberOr(0);
    const bool negative = a[11].logicalOr(false);
    return collectByName(a, [&](const ReverseChargeDocument& d, ReverseChargeRows& r, std::string& e) {
      FATETGYUJT(d, r, articles, discount, negative, e);
    });
  }, 7, 11);
  rt::registerFunction("BFATETGYUJT", [](Args a) {
    const int tariffPos = posArg(a[8]);
    const bool negative = a[9].logicalOr(false);
    return collectByName(a, [&](const ReverseChargeDocument& d, ReverseChargeRows& r, std::string& e) {
      BFATETGYUJT(d, r, tariffPos, negative, e);
    });
  }, 7, 9);
  rt::registerFunction("PFATETGYUJT", [](Args a) {
    const int weightPos = posArg(a[8]);
    return collectByName(a, [&](const ReverseChargeDocument& d, ReverseChargeRows& r, std::string& e) {
      PFATETGYUJT(d, r, weightPos, e);
    });
  }, 7, 8);
}

}  // namespace vab::finance
