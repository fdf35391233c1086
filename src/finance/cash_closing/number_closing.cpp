// PENZZARS: every desk closed at once, each by a range of voucher numbers: from the voucher after
// the desk's last closed number to its highest number, which the clerk may lower. One record per
// desk goes to the register, its bounds voucher numbers of the voucher number's own type. An
// empty date register is first set up with number bounds; a register holding date closings is
// refused.
#include <memory>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/access/run_tables.h"
#include "db/engine/engine.h"
#include "finance/cash_closing/closing.h"
#include "finance/cash_closing/closing_detail.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/entry/field_access.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::closing {

using rt::Value;
using util::callIfExists;
using namespace detail;

namespace {

constexpr int kAccept = 3;

// One desk's row of the form (DeskRange).
struct CcloseDeskRange {
  Value code;
  std::string currency;
  std::shared_ptr<Value> first, last;
  double opening = 0;
  uint32_t seenRecord = 0;
};

// The voucher number's type and width: 'N' or 'C'.
std::pair<char, int> voucherNumberType() {
  TableVisit visit("ptarfej", 1);
  table::WorkArea* w = visit.w();
  if (!w) return {0, 0};
  const table::FieldDef f = w->fieldDef(1);
  int width = f.len;
  const Value pic = rt::publics::get("cPBiz_Pic");
  if (pic.isString() && !pic.asString().empty()) width = static_cast<int>(rt::utf8Length(pic.asString()));
  return {f.type == 'C' ? 'C' : 'N', width};
}

// The register ready for number bounds: an empty date register converted, one of the other kind
// refused (said). False: nothing to do.
bool numberRegister() {
  const char kind = registerKind();
  const auto [type, width] = voucherNumberType();
  if (kind == 0 || type == 0) {
    say("A pénztárnapló vagy a pénztárbizonylatok nem nyithatók meg, a zárás nem indítható !");
    return false;
  }
  if (kind == type) return true;
  const Value desc = rt::publics::get("pnaplo");
  bool empty = false;
  {
    TableVisit visit("pnaplo", 1);
    empty = visit.w() && visit.w()->lastRec() == 0;
  }
  if (kind != 'D' || !empty) {
    say(kind == 'D' ? "A pénztárnapló dátumhatárokkal zár,|bizonylatszám szerinti zárás nem indítható !"
                    : std::string("A pénztárnapló ") + (kind == 'C' ? "szöveges" : "numerikus") +
                          " bizonylatszám-határokkal zár,|ezekkel a bizonylatszámokkal zárás nem indítható !");
    return false;
  }
  // The empty date register takes the voucher number's type for its two bounds.
  RunTables held;
  if (!held.takeTable(desc)) return false;
  std::vector<Value> fields;
  {
    table::WorkArea* w = table::workAreas().currentArea();
    TableVisit visit("pnaplo", 1);
    w = visit.w();
    if (!w) return false;
    if (w->lastRec() != 0) {
      say("A pénztárnapló dátumhatárokkal zár,|bizonylatszám szerinti zárás nem indítható !");
      return false;
    }
    for (const table::FieldDef& f : w->structure()) {
      const bool bound = fields.size() < 2;
      fields.push_back(Value::array({Value(f.name), Value(std::string(1, bound ? type : f.type)), Value(bound ? width : f.len),
                                     Value(bound ? 0 : f.dec)}));
    }
  }
  held.release();
  try {
    if (!DBCONV(desc, Value::array(std::move(fields)))) return false;
  } catch (const rt::RuntimeError&) {
    say("A pénztárnapló nem állítható át bizonylatszám-határokra !");
    return false;
  }
  return registerKind() == type;
}

Value valueBlock(const std::shared_ptr<Value>& v) {
  return Value(rt::CodeBlock::fromFunction([v](rt::Args a) {
    if (a.count() >= 1 && !a[1].isNil()) *v = a[1];
    return *v;
  }));
}

// PSORBLK: the check of a row's last number: not below its first and an existing voucher; a
// missing number gets the desk's highest one proposed and the field stays.
Value rowCheck(const CcloseDeskRange& row) {
  const auto first = row.first, last = row.last;
  const Value desk = effectiveDesk(row.code);
  return Value(rt::CodeBlock::fromFunction([first, last, desk](rt::Args) {
    if (emptyNumber(*last) || compareNumbers(*last, *first) < 0) return Value(false);
    Value proposed;
    if (PBVAN(*last, desk, &proposed)) return Value(true);
    if (!proposed.isNil()) {
      *last = proposed;
      // The field under check shows it too.
      entry::GETBUFFER(entry::XGETACTIVE(), proposed);
    }
    return Value(false);
  }, "{||PSORBLK(aPenztar)}"));
}

// Every row valid: the form's read may end without each field's check having run.
bool rowsValid(const std::vector<CcloseDeskRange>& rows) {
  for (const CcloseDeskRange& r : rows)
    if (emptyNumber(*r.last) || compareNumbers(*r.last, *r.first) < 0) return false;
  return true;
}

bool rangeForm(std::vector<CcloseDeskRange>& rows) {
  rt::PrivateScope scope;
  const Value getList = Value::array();
  scope.declare("GetList", getList);
  const int n = static_cast<int>(rows.size());
  const Value win = Value::array({Value(2), Value(2), Value(8 + n - 1), Value(44), Value(), Value(true), Value(4), Value(1)});
  callIfExists("ABLAKNYIT", {win, Value::array({Value("Pénztárzárás"), callIfExists("WMG", {Value("KJ")})})});
  const Value never(rt::CodeBlock::fromFunction([](rt::Args) { return Value(false); }, "{||.F.}"));
  std::vector<Value> helps;
  for (int i = 0; i < n; ++i) {
    CcloseDeskRange& r = rows[static_cast<size_t>(i)];
    callIfExists("SAYGEN", {Value(), Value(), Value(), Value(i + 1), Value(2), Value(r.currency + " bizonylatok")});
    getList.asArray()->items.push_back(callIfExists(
        "GETGEN", {Value(), Value(), Value(), Value(i + 1), Value(16), never, Value(), valueBlock(r.first), Value("aPenztar"), Value()}));
    getList.asArray()->items.push_back(callIfExists(
        "GETGEN", {Value(), Value(), Value(), Value(i + 1), Value(29), Value(), rowCheck(r), valueBlock(r.last), Value("aPenztar"), Value()}));
    helps.emplace_back("DATTOL");
    helps.emplace_back("DATIG");
  }
  callIfExists("HELPCOLLECT", {getList, Value(), Value(), Value(), Value::array(std::move(helps))});
  const int key = rt::functionExists("READMODALR")
                      ? static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(27))
                      : 27;
  callIfExists("HELPCLOSE");
  callIfExists("ABLAKZAR");
  return key == kAccept && rowsValid(rows);
}

}  // namespace

void PENZZARS() {
  if (!TableDesc::isDescriptor(rt::publics::get("ptarfej"))) {
    say("A pénztárbizonylatok ebben a telepítésben nincsenek meg !");
    return;
  }
  if (!numberRegister()) return;
  DeletedHidden hidden;
  // 1. One row per live desk.
  std::vector<CcloseDeskRange> rows;
  {
    TableVisit visit("penztar", 0);
    table::WorkArea* w = visit.w();
    if (w)
      for (w->goTop(); !w->eof(); w->skip(1)) {
        if (w->deleted()) continue;
        CcloseDeskRange r;
        r.code = Value::number(w->fieldGet(1).numberOr(0), 0);
        r.currency = std::string(rt::alltrim(w->fieldGet(4).stringOr("")));
        if (r.currency.empty()) r.currency = "HUF";
        r.first = std::make_shared<Value>();
        r.last = std::make_shared<Value>();
        rows.push_back(std::move(r));
        // A single desk: every voucher and the register's last record are its own.
        if (!severalDesks()) break;
      }
  }
  // 3.-4. The ranges; a desk without new vouchers is left out.
  std::vector<CcloseDeskRange> open;
  for (CcloseDeskRange& r : rows) {
    if (r.code.numberOr(0) == 0) continue;
    const Value desk = effectiveDesk(r.code);
    const LastClosing lc = lastClosingOf(desk);
    Value opening(0);
    const Value closedTo = PZUTAZON(desk, &opening);
    const Value first = rangeStart(desk, closedTo);
    const Value last = PBKERES(desk);
    if (first.isNil() || last.isNil() || compareNumbers(first, last) > 0) continue;
    *r.first = first;
    *r.last = last;
    r.opening = lc.record ? lc.balance : 0;
    r.seenRecord = lc.record;
    open.push_back(r);
  }
  if (open.empty()) {
    say("Nincs az előző zárás óra kiállított bizonylat !");
    return;
  }
  // 5.-6. The form.
  if (!rangeForm(open)) return;
  // 7. The questions.
  const std::vector<Value> prompts = {Value("Listát kér a képernyőre a bizonylatokról ?"), Value("A zárás könyvelhető ?"),
                                      Value("A pénztárnaplót kinyomtatja ?"), Value("A bizonylatok között legyen elválasztó vonal ?")};
  const Value answers = callIfExists(
      "MMESSAGEBOX", {Value::array(prompts), Value::array(std::vector<Value>(4, Value(""))),
                      Value::array(std::vector<Value>(4, Value("IN"))),
                      Value::array({Value("N"), Value("I"), Value("I"), Value("N")}),
                      // A yes/no answer starts "I" where its yes-default is set.
                      Value::array({Value(), Value(true), Value(true), Value()}), Value("Paraméter megadás")});
  if (!answers.isArray() || answers.asArray()->size() < 4) return;
  auto answer = [&](size_t i) { return answers.asArray()->at(i).stringOr("") == "I"; };
  // 8. Desk by desk.
  for (const CcloseDeskRange& r : open) {
    const Value desk = effectiveDesk(r.code);
    if (answer(1)) {
      rt::ShowDeletedScope all(true);
      util::callOrSay("PTAR_DLST", {*r.first, *r.last, r.code}, "A zárási időszak bizonylatai (PTAR_DLST)");
    }
    if (!answer(2)) continue;
    ClosingRecord rec;
    rec.desk = desk;
    rec.currency = r.currency;
    rec.from = *r.first;
    rec.to = *r.last;
    rec.byNumber = true;
    rec.seenRecord = r.seenRecord;
    rec.seenBalance = r.opening;
    if (writeClosing(rec) != ClosingWrite::Written) continue;
    if (answer(3)) {
      rt::ShowDeletedScope all(true);
      util::callOrSay("PKONYV", {*r.first, *r.last, r.code, Value(answer(4))}, "A pénztárnapló nyomtatása (PKONYV)");
    }
  }
}

VAB_REGISTER(finance_cash_closing_by_number) {
  rt::registerEntryPoint("PENZZARS", [](rt::Args) {
    PENZZARS();
    return Value();
  }, 0, 0);
}

}  // namespace vab::finance::closing
