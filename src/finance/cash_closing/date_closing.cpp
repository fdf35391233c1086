// PENZZAR: the closing of one desk's period by date range. The period starts the day after the
// desk's last closing (the first voucher's day when there is none) and ends on the day the clerk
// enters; after the optional voucher list and the question "A zárás könyvelhető ?" one record is
// written to the register, and the cash book of the period may be printed.
#include <memory>
#include <string>

#include "db/access/access.h"
#include "finance/cash_closing/closing.h"
#include "finance/cash_closing/closing_detail.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::closing {

using rt::Value;
using util::callIfExists;
using namespace detail;

namespace {

constexpr int kAccept = 3;

// The first voucher's day in date order (of any desk); the empty date when none is recorded.
rt::Date firstVoucherDay() {
  DeletedHidden hidden;
  TableVisit visit("ptarfej", 2);
  table::WorkArea* w = visit.w();
  if (!w) return {};
  for (w->goTop(); !w->eof(); w->skip(1)) {
    if (w->deleted()) continue;
    const Value d = w->fieldGet(3);
    if (d.isDate() && !d.asDate().empty()) return d.asDate();
  }
  return {};
}

Value dateBlock(const std::shared_ptr<Value>& v) {
  return Value(rt::CodeBlock::fromFunction([v](rt::Args a) {
    if (a.count() >= 1 && !a[1].isNil()) *v = a[1];
    return *v;
  }));
}

// The form of the period: the start shown, the end entered (not before the start). True when
// accepted; `to` then holds the end.
bool periodForm(const rt::Date& from, rt::Date& to) {
  const bool fourDigits = rt::publics::get("SMEvezred").logicalOr(false);
  rt::PrivateScope scope;
  const Value getList = Value::array();
  scope.declare("GetList", getList);
  const Value win = Value::array({Value(2), Value(2), Value(8), Value(fourDigits ? 46 : 44), Value(), Value(true), Value(4), Value(1)});
  callIfExists("ABLAKNYIT", {win, Value::array({Value("Pénztárzárás"), callIfExists("WMG", {Value("KJ")})})});
  auto start = std::make_shared<Value>(Value(from));
  auto end = std::make_shared<Value>(Value(to));
  callIfExists("SAYGEN", {Value(), Value(), Value(), Value(1), Value(4), Value("Dátumhatárok")});
  const Value never(rt::CodeBlock::fromFunction([](rt::Args) { return Value(false); }, "{||.F.}"));
  getList.asArray()->items.push_back(callIfExists(
      "GETGEN", {Value(), Value(), Value(), Value(1), Value(15), never, Value(), dateBlock(start), Value("dTol"), Value()}));
  const Value notBefore(rt::CodeBlock::fromFunction([start, end](rt::Args) {
    return Value(end->isDate() && !end->asDate().empty() && !(end->asDate() < start->asDate()));
  }, "{||dIg>=dTol}"));
  getList.asArray()->items.push_back(callIfExists(
      "GETGEN", {Value(), Value(), Value(), Value(1), Value(fourDigits ? 29 : 27), Value(), notBefore, dateBlock(end), Value("dIg"), Value()}));
  callIfExists("HELPCOLLECT", {getList, Value(), Value(), Value(), Value::array({Value("DATTOL"), Value("DATIG")})});
  const int key = rt::functionExists("READMODALR")
                      ? static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(27))
                      : 27;
  callIfExists("HELPCLOSE");
  callIfExists("ABLAKZAR");
  // The end is checked again: a read ended otherwise than through the field's check.
  const bool ok = key == kAccept && end->isDate() && !end->asDate().empty() && !(end->asDate() < from);
  if (ok) to = end->asDate();
  return ok;
}

}  // namespace

void PENZZAR() {
  const char kind = registerKind();
  if (kind == 0) {
    say("A pénztárnapló nem nyitható meg, a zárás nem indítható !");
    return;
  }
  if (kind != 'D') {
    say("A pénztárnapló bizonylatszám-határokkal zár,|dátum szerinti zárás nem indítható !");
    return;
  }
  // 1. The desk.
  Value desk(0);
  std::string currency;
  if (severalDesks()) {
    desk = util::callOrSay("PENZTARBE", {}, "A pénztár választás (PENZTARBE)");
    if (desk.numberOr(0) == 0) return;
    desk = Value::number(desk.numberOr(0), 0);
    currency = std::string(rt::alltrim(lookup::KODKIF(rt::publics::get("penztar"), desk, Value(4), Value(false)).stringOr("")));
  }
  // 2.-5. The start and the opening balance.
  DeletedHidden hidden;
  const LastClosing last = lastClosingOf(desk);
  rt::Date from;
  if (last.record && last.bound.isDate() && !last.bound.asDate().empty()) from = last.bound.asDate() + 1;
  if (from.empty()) {
    from = firstVoucherDay();
    if (from.empty()) {
      say("Nincs rögzített pénztárbizonylat !|A zárás nem indítható !", {.title = rt::Value("Nincs adat !")});
      return;
    }
  }
  // 6.-8. The form, in the screen's date format.
  rt::DateFormatScope format(rt::currentTask().settings.dateFormat);
  callIfExists("GDATFORMSET", {Value(1)});
  rt::Date to = rt::clock::today();
  if (!periodForm(from, to)) return;
  // 9.-10. The voucher list (the totals are made under the register's lock when written).
  if (askYes("Listát kér a bizonylatokról ?")) {
    rt::ShowDeletedScope all(true);
    util::callOrSay("PTAR_DLST", {Value(from), Value(to), desk}, "A zárási időszak bizonylatai (PTAR_DLST)");
  }
  // 11. The record, under the register's lock.
  if (!askYes("A zárás könyvelhető ?")) return;
  ClosingRecord rec;
  rec.desk = desk;
  rec.currency = currency;
  rec.from = Value(from);
  rec.to = Value(to);
  rec.seenRecord = last.record;
  rec.seenBalance = last.record ? last.balance : 0;
  if (writeClosing(rec) != ClosingWrite::Written) return;
  // 12. The cash book of the period.
  if (askYes("A pénztárnaplót kinyomtatja ?", {.title = rt::Value("Nyomtatás")})) {
    rt::ShowDeletedScope all(true);
    util::callOrSay("PKONYV", {Value(from), Value(to), desk}, "A pénztárnapló nyomtatása (PKONYV)");
  }
}

VAB_REGISTER(finance_cash_closing_by_date) {
  rt::registerEntryPoint("PENZZAR", [](rt::Args) {
    PENZZAR();
    return Value();
  }, 0, 0);
  rt::registerFunction("PZAR", [](rt::Args a) {
    const ClosingTotals t = PZAR(a[1], a[2], a[3]);
    return Value::array({Value::number(t.receipts, 2), Value::number(t.expenses, 2), Value::number(t.net, 2)});
  }, 2, 3);
  rt::registerFunction("PZARS", [](rt::Args a) {
    const ClosingTotals t = PZARS(a[1], a[2], a[3]);
    return Value::array({Value::number(t.receipts, 2), Value::number(t.expenses, 2), Value::number(t.net, 2)});
  }, 2, 3);
  rt::registerFunction("PZUTAZON", [](rt::Args a) {
    Value opening = a[2];
    const Value r = PZUTAZON(a[1], &opening);
    if (a.count() >= 2) a.ref(2) = opening;
    return r;
  }, 0, 2);
  rt::registerFunction("PBKERES", [](rt::Args a) { return PBKERES(a[1]); }, 0, 1);
  rt::registerFunction("PBVAN", [](rt::Args a) {
    return Value(PBVAN(a[1], a[2]));
  }, 1, 2);
}

}  // namespace vab::finance::closing
