// The screen of the suppliers' invoices: the period asked, fetched from the service (the exchange
// runs on the network worker, the window waits in its own loop), stored, then the two kinds of
// difference listed in a work table's browse; Enter shows a reported invoice's data.
#include <string>

#include "db/access/access.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_name.h"
#include "sales/helpers/dialogs.h"
#include "tax/online/log_browses.h"
#include "tax/online/log_tables.h"
#include "tax/online/v3/inbound.h"
#include "tax/online/v3/interface_version.h"
#include "util/byname.h"
#include "util/work_table_files.h"
#include "util/workarea_save.h"

namespace vab::tax::v3 {

using rt::Value;
using util::callIfExists;

namespace {

void say(const std::string& text) { callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text)}); }

rt::Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : rt::Date(); }

std::string shown(rt::Date d) {
  const std::string s = d.dtos();
  return s.substr(0, 4) + "." + s.substr(4, 2) + "." + s.substr(6, 2);
}

// The data document laid out a tag a line when it came as one line.
std::string readable(std::string xml) {
  if (xml.find('\n') != std::string::npos) return xml;
  for (size_t at = xml.find("><"); at != std::string::npos; at = xml.find("><", at + 2)) xml.insert(at + 1, "\n");
  return xml;
}

// Enter: the reported invoice of the current row, its data as received, read only.
void showData(int workArea) {
  table::WorkArea* w = table::workAreas().area(workArea);
  if (!w || w->eof()) return;
  const uint32_t record = static_cast<uint32_t>(w->fieldGet(9).numberOr(0));
  const std::string number(rt::alltrim(w->fieldGet(4).stringOr("")));
  if (record == 0) {
    say(number + " : ezt a számlát a szállító nem jelentette be, nincs adata az online számla rendszerben.");
    return;
  }
  const Value desc = rt::publics::get("OSBESZLA");
  std::string data;
  {
    Value save;
    if (!OSBESZLADBF() || !DBSET(desc, save, Value(0))) return;
    if (table::WorkArea* t = table::workAreas().currentArea()) {
      t->goTo(record);
      if (!t->eof()) data = t->fieldGet(12).stringOr("");
    }
    DBREST(save);
  }
  table::workAreas().select(workArea);
  const Value win = Value::array({Value(2), Value(0), Value(21), Value(79), Value(), Value(true), Value(3), Value(1)});
  callIfExists("MEDIT", {Value(readable(data)), win, Value(number + " számla adatai"), Value(false), Value(), Value(true)});
  table::workAreas().select(workArea);
}

}  // namespace

void ONLBESZLST() {
  VAB_PROC("ONLBESZLST");
  if (!OSSZLADBF()) {
    notInstalled();
    return;
  }
  if (!online::interfaceVersion3()) {
    say("A szállítói számlák az online számla rendszer 3.0 interfészén kérdezhetők le !");
    return;
  }
  const Value period = sales::DATBEKER(Value(), Value("Szállítói számlák az online számla rendszerből"), Value(true));
  if (!period.isArray() || period.asArray()->size() < 2) return;
  const rt::Date to = dateOf(period.asArray()->at(2));
  rt::Date from = dateOf(period.asArray()->at(1));
  // No start given: the month of the end.
  if (from.empty() && !to.empty()) from = rt::Date::fromYmd(to.year(), to.month(), 1);
  if (from.empty() || to.empty() || to < from) {
    say("Hibás időszak !");
    return;
  }
  const InboundFetch fetched = fetchInboundInvoices(from, to);
  if (!fetched.ok) {
    say(fetched.error + "|A táblában semmi sem változott.");
    return;
  }
  std::string why;
  if (!storeInboundInvoices(fetched.invoices, why)) {
    say(why);
    return;
  }
  const std::vector<InboundDifference> rows = inboundDifferences(from, to);
  const std::string span = shown(from) + " - " + shown(to);
  if (rows.empty()) {
    say(span + " : a bejelentett és az itt rögzített szállítói számlák egyeznek (" +
        std::to_string(fetched.invoices.size()) + " bejelentett számla).");
    return;
  }

  // The differences in a work table of this run.
  util::WorkTableFiles files;
  WorkName wn;
  int area = 0;
  try {
    wn = claimWorkName("WO");
    files.path = wn.path;
    table::createTable(wn.path + ".DBF",
                       {{"W1", 'C', 26, 0}, {"W2", 'C', 8, 0}, {"W3", 'C', 40, 0}, {"W4", 'C', 50, 0}, {"W5", 'D', 8, 0},
                        {"W6", 'N', 15, 2}, {"W7", 'N', 15, 2}, {"W8", 'N', 15, 2}, {"W9", 'N', 10, 0}},
                       table::Engine::DbfNtx);
    table::OpenSpec spec;
    spec.file = wn.path + ".DBF";
    spec.alias = wn.id;
    spec.shared = false;
    spec.engine = table::Engine::DbfNtx;
    area = table::workAreas().use(spec, 0);
  } catch (const rt::RuntimeError&) {
    area = 0;
  }
  if (area <= 0) return;
  files.area = area;
  table::WorkArea& work = *table::workAreas().area(area);
  for (const InboundDifference& d : rows) {
    if (!work.append()) break;
    const bool reported = d.kind == InboundDifference::Kind::ReportedNotRecorded;
    work.fieldPut(1, Value(reported ? "Bejelentve, nincs rögzítve" : "Rögzítve, nincs bejelentve"));
    work.fieldPut(2, Value(d.taxNumber));
    work.fieldPut(3, Value(d.supplierName));
    work.fieldPut(4, Value(d.invoiceNumber));
    work.fieldPut(5, Value(d.date));
    work.fieldPut(6, Value::number(d.net, 2));
    work.fieldPut(7, Value::number(d.vat, 2));
    work.fieldPut(8, Value::number(d.gross, 2));
    work.fieldPut(9, Value::number(d.record, 0));
  }
  work.commit();
  work.goTop();

  std::vector<Value> titles;
  for (const char* t : {"Eltérés", "Adószám", "Szállító", "Számlaszám", "Kelte", "Nettó Ft", "ÁFA Ft", "Bruttó Ft", ""})
    titles.emplace_back(t);
  const Value headings = Value::array(std::move(titles));
  const std::string title = "Szállítói számlák eltérései " + span;
  const Value desc = makeDescriptor(TableHead{wn.id, title, false, {}}, headings, headings);
  std::vector<Value> cols;
  for (int i = 1; i <= 8; ++i) cols.emplace_back(i);
  const Value columns = Value::array(cols);
  const Value enter(rt::CodeBlock::fromFunction([area](rt::Args) {
    showData(area);
    return Value(true);
  }, "{||OnlBeSzAdat()}"));
  const std::string help = callIfExists("WMG", {Value("K")}).stringOr("") + ",Enter:Számla adatai";
  table::workAreas().select(area);
  callIfExists("KODBROWSE", {desc, Value::array({Value(0), Value(0), Value(23), Value(79), Value(), Value(true), Value(3), Value(1)}),
                             Value::array({Value(title), Value(help)}), columns, Value(), Value(), Value(), Value(), Value(false),
                             Value(), Value(), enter, Value(area), Value::array(std::vector<Value>(cols.size(), Value(false)))});
}

VAB_REGISTER(tax_inbound_screen) {
  rt::registerEntryPoint("ONLBESZLST", [](rt::Args) { ONLBESZLST(); return Value(); }, 0, 0);
}

}  // namespace vab::tax::v3
