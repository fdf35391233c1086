#include "purchase/supplies/order_jobs.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/print/printer_device.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/text/paper.h"
#include "print/text/printer_codes.h"
#include "purchase/supplies/order_invoiced.h"
#include "sales/helpers/output_device.h"
#include "sales/order_intake/order_reports.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/value_text.h"

namespace vab::purchase::supplies {

using rt::Args;
using rt::Value;

const char* const kJobColumns =
    "Munkaszám  Rend.időpont  Rend.tárgya                      Telj.hi.      Menny.  Me.    Egységár      Összár";
const char* const kJobColumns2 =
    "Megrendelő               Témafelelős                                                           Kiszámlázott";

namespace {

constexpr const char* kTitle = "Folyamatban lévő munkák";
constexpr const char* kPicture = "999,999,999";

double kPos() { return util::varValue("K_POS").numberOr(0); }
double row() { return R_P_ROW().numberOr(0); }
double col() { return R_P_COL().numberOr(0); }
void say(double r, double c, const std::string& text) { R_SAY(r, c, Value(text)); }

size_t width(const std::string& s) { return rt::utf8Length(s); }

// A field of a code table's record, through the look-up; empty when the table is not kept here.
std::string looked(const char* table, const Value& code, int field) {
  const Value desc = rt::publics::get(table);
  if (!TableDesc::isDescriptor(desc) || !VANDBFILE(TableDesc(desc).file())) return "";
  const int back = table::workAreas().current();
  const Value v = lookup::KODKIF(desc, code, Value(field), Value(false));
  table::workAreas().select(back);
  return v.isString() ? v.asString() : DATATOSTR(v);
}

Value headerField(const Value& headers, const Value& number, int field) {
  if (!TableDesc::isDescriptor(headers)) return Value();
  const int back = table::workAreas().current();
  const Value v = lookup::KODKIF(headers, number, Value(field), Value(false));
  table::workAreas().select(back);
  return v;
}

// The item's remark in its 30 columns: its first line where the table keeps it, blanks where not.
std::string remark(table::WorkArea& items) {
  const int p = items.fieldPos("RTMEGJ");
  std::string text = p > 0 ? items.fieldGet(p).stringOr("") : std::string();
  if (const size_t nl = text.find_first_of("\r\n"); nl != std::string::npos) text.resize(nl);
  return rt::padr(rt::utf8Left(text, 30), 30);
}

void rule(double r, int len) {
  if (graphicPrint()) {
    say(r, kPos(), "");
    RVONAL(Value(2), len, r, Value::number(kPos()));
  } else {
    std::string line;
    for (int i = 0; i < len; ++i) line += "═";
    say(r, kPos(), line);
  }
}

std::string blanks(size_t n) { return std::string(n, ' '); }

}  // namespace

void LUZRENDFEJ(const Value& page, const Value& columnLine) {
  VAB_PROC("LUZRENDFEJ");
  const std::string line = columnLine.stringOr(kJobColumns);
  const int len = static_cast<int>(width(line));
  const int n = static_cast<int>(page.numberOr(1));
  const double k = kPos();
  if (n > 1) {
    if (graphicPrint()) {
      RPAGECLOSE(Value::number(k));
      RPAGEINIT(Value(n));
      ZTEGMENTINIT(Value(SMPRFONT_G()));
    } else {
      print::PrinterDevice::eject();
    }
    say(1, 44 + k, kTitle);
    say(1, len - 8, rt::str(n, 2) + ".lap");
  } else {
    say(0, k, rt::publics::get("FelhNev").stringOr(""));
    say(0, k + len - 10, rt::dtoc(rt::clock::today()));
    say(1, k + (len - static_cast<double>(width(kTitle))) / 2, kTitle);
    // The order-item table's title, from its second line on, each line centred.
    const Value items = rt::publics::get("rendtet");
    if (TableDesc::isDescriptor(items)) {
      const std::string title = TableDesc(items).title(), mark = rt::chr(255);
      size_t from = title.find(mark);
      while (from != std::string::npos) {
        from += mark.size();
        const size_t end = title.find(mark, from);
        const std::string part(rt::alltrim(title.substr(from, end == std::string::npos ? std::string::npos : end - from)));
        say(row() + 1, k + (len - static_cast<double>(width(part))) / 2, part);
        from = end;
      }
    }
  }
  rule(row() + 2, len);
  say(row() + 2, k, line);
  say(row() + 1, k, kJobColumns2);
  rule(row() + 1, len);
}

void LUZRENDPR(const Value& selection, const Value& headers) {
  VAB_PROC("LUZRENDPR");
  table::WorkAreas& areas = table::workAreas();
  // The order items: the table the caller stands in, else the order-item table of this task.
  const int workArea = static_cast<int>(selection.numberOr(0));
  const bool useWork = workArea > 1 && areas.area(workArea) != nullptr;
  int itemsArea = areas.current();
  if (itemsArea == workArea || !areas.area(itemsArea)) {
    const Value rendtet = rt::publics::get("rendtet");
    itemsArea = TableDesc::isDescriptor(rendtet) ? areas.areaOf(TableDesc(rendtet).alias()) : 0;
  }
  table::WorkArea* items = areas.area(itemsArea);
  if (!items) return;
  table::WorkArea* work = useWork ? areas.area(workArea) : nullptr;
  const int callerArea = areas.current();

  rt::PrivateScope scope;
  scope.declare("oPrint");
  Value& oWin = scope.declare("oWin");
  scope.declare("oLapTxt");
  scope.declare("K_POS", Value(10));
  const bool graphic = graphicPrint();
  const std::string line = kJobColumns;
  if (graphic) {
    oWin = util::callIfExists("PRNTJELZ", {Value(true)});
    RPRINTINIT();
    if (PAPIRSZEL(Value(std::string(148, ' ')))) {
      util::callIfExists("ABLAKZAR");
      RPRINTCLOSE();
      return;
    }
    RPAGEINIT(Value(1));
    ZTEGMENTINIT(Value(SMPRFONT_G()));
  } else {
    rt::assignVar("K_POS", Value(5));
    if (!PRINTEROK()) return;
    oWin = util::callIfExists("PRNTJELZ");
    sales::SETDEVICEP();
    if (PAPIRSZEL(Value(line))) {
      sales::SETDEVICES();
      util::callIfExists("ABLAKZAR");
      return;
    }
  }
  const double k = kPos();
  const uint32_t workWas = work ? work->recNo() : 0;
  const uint32_t itemWas = items->recNo();
  const int invoicedAt = invoicedValueField(*items);

  // Positions the item table on the walk's item; false at the walk's end.
  const auto onItem = [&]() {
    if (!work) return !items->eof();
    if (work->eof()) return false;
    items->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
    return true;
  };
  if (work) work->goTop();
  else items->goTop();

  int page = 1;
  LUZRENDFEJ(Value(page), Value(line));
  int rows = 5;
  const int last = RPMAXROW() - 3;
  double ordered = 0, invoiced = 0;
  while (onItem()) {
    if (!items->eof() && !items->deleted()) {
      areas.select(itemsArea);
      const Value number = items->fieldGet(1);
      const Value date = headerField(headers, number, 3), deadline = headerField(headers, number, 8);
      const Value customer = headerField(headers, number, 6), agent = headerField(headers, number, 17);
      const double unit = sales::order_intake::RENDTERT(headers, 0);
      const double value = sales::order_intake::RENDTERT(headers, 1);
      const std::string unitName = looked("agtor", items->fieldGet(3), 3);
      const std::string customerName = looked("partner", customer, 2);
      const std::string agentName = rt::isEmpty(agent) ? std::string() : looked("ugynokok", agent, 2);
      areas.select(itemsArea);
      const Value qty = items->fieldGet(4);
      say(row() + 1, k, DATATOSTR(number));
      say(row(), col() + 2, DATATOSTR(date));
      say(row(), col() + 2, remark(*items));
      say(row(), col() + 2, DATATOSTR(deadline));
      say(row(), col() + 2, DATATOSTR(qty));
      say(row(), col() + 2, unitName);
      R_SAY(row(), col(), Value::number(unit), Value(kPicture));
      R_SAY(row(), col(), Value::number(value), Value(kPicture));
      // Name and person in their columns, so the invoiced value stands under its heading.
      say(row() + 1, k, rt::padr(rt::utf8Left(customerName, 24), 24));
      say(row(), col() + 1, rt::padr(agentName, 30));
      if (invoicedAt > 0) {
        const Value got = items->fieldGet(invoicedAt);
        R_SAY(row(), col() + 38, got, Value(kPicture));
        invoiced = rt::money::add(invoiced, got.numberOr(0));
      } else {
        say(row(), col() + 38, blanks(width(kPicture)));
      }
      say(row() + 1, k, "");
      ordered = rt::money::add(ordered, value);
      rows += 3;
    }
    if (rows >= last) {
      LUZRENDFEJ(Value(++page), Value(line));
      rows = 5;
    }
    if (work) work->skip(1);
    else items->skip(1);
  }
  const std::string total = std::string(kPicture) + ",999";
  say(row() + 1, k + 72, "Rendelés   összesen:");
  R_SAY(row(), col(), Value::number(ordered), Value(total));
  say(row() + 1, k + 72, "Számlázott összesen:");
  if (invoicedAt > 0) R_SAY(row(), col(), Value::number(invoiced), Value(total));
  else say(row(), col(), blanks(width(total)));

  if (work) work->goTo(workWas);
  items->goTo(itemWas);
  areas.select(callerArea);
  util::callIfExists("ABLAKZAR");
  if (graphic) {
    RPAGECLOSE();
    util::callIfExists("RPREVIEW");
    RPRINTCLOSE();
  } else {
    PRINTCODES(PR_V(6));
    PRINTCODES(PR_V(1));
    PRINTCODES(PR_V(4));
    print::PrinterDevice::eject();
    sales::SETDEVICES();
  }
}

VAB_REGISTER(purchase_supplies_order_jobs) {
  rt::registerFunction("LUZRENDPR", [](Args a) { LUZRENDPR(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerFunction("LUZRENDFEJ", [](Args a) { LUZRENDFEJ(a[1], a[2]); return Value(); }, 0, 2);
}

}  // namespace vab::purchase::supplies
