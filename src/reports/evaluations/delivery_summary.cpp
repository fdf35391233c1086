#include "reports/evaluations/delivery_summary.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "reports/doclists/list_frame.h"
#include "reports/evaluations/courier_files.h"
#include "reports/evaluations/criteria_window.h"
#include "reports/evaluations/summary_print.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/hungarian.h"
#include "util/value_text.h"
#include "util/workarea_save.h"
#include "util/array_values.h"
#include "print/job/job.h"

namespace vab::evaluations {

using rt::Args;
using rt::Value;
using util::callIfExists;
using util::varValue;
using lookup::common::block;
using lookup::common::check;

namespace {

constexpr const char* kCrLf = "\r\n";

using util::arr;
using util::item;
using util::textOf;
table::WorkArea* areaNo(int n) { return n > 0 ? table::workAreas().area(n) : nullptr; }
Value fieldAt(table::WorkArea* w, int pos) { return w && pos >= 1 && pos <= w->fieldCount() && !w->eof() ? w->fieldGet(pos) : Value(); }

using namespace summary_print;

double leftPos() { return varValue("K_POS").numberOr(5); }

std::string aliasHere() {
  table::WorkArea* w = table::workAreas().currentArea();
  return w ? rt::upper(w->alias()) : std::string();
}

// The article as the summary reads it.
struct Article {
  std::string name, unit;
  double weight = 0;
};
Article article(const std::string& code, int weightPos) {
  Article a;
  const CurrentAreaBack back;
  Value area;
  if (!DBSELECT(varValue("agtor"), Value(false), Value(1), Value(), &area)) return a;
  table::WorkArea* w = areaNo(static_cast<int>(area.numberOr(0)));
  if (!w || !w->seek(Value(code), false)) return a;
  a.name = textOf(fieldAt(w, 2));
  a.unit = textOf(fieldAt(w, 3));
  if (weightPos > 0) a.weight = fieldAt(w, weightPos).numberOr(0);
  return a;
}

std::string customerName(const Value& code) {
  const CurrentAreaBack back;
  Value area;
  if (!DBSELECT(varValue("partner"), Value(false), Value(1), Value(), &area)) return {};
  table::WorkArea* w = areaNo(static_cast<int>(area.numberOr(0)));
  return w && w->seek(code, false) ? textOf(fieldAt(w, 2)) : std::string();
}

// The CSV quantity: two decimals, decimal comma, no blanks.
std::string csvQuantity(double q) { return rt::strtran(rt::alltrim(rt::str(q, 10, 2)), ".", ","); }

struct Run {
  bool printer = true, graphic = false, nopanuzi = false, fofado = false;
  int page = 1;
  double lastRow = 60;
  int registrationPos = 0, weightPos = 0, headerNo = 0;
  std::string criteria, paymentMode, registration = std::string(10, ' ');
  std::string csv;
  bool firstBlock = true;

  void heading() {
    table::workAreas().select(headerNo);
    KOSSZLISTFEJ(page, registration, registrationPos, criteria, paymentMode);
  }
  void newPage() { summary_print::nextPage(graphic, ++page, true); }
  void pageTest() {
    if (row() >= lastRow) {
      newPage();
      heading();
    }
  }

  void output(std::vector<SummaryItem> items, const std::vector<SummaryDocument>& docs, bool invoices) {
    if (printer) {
      if (!firstBlock) newPage();
      heading();
    }
    firstBlock = false;
    if (nopanuzi)
      std::stable_sort(items.begin(), items.end(), [](const SummaryItem& a, const SummaryItem& b) { return HUPPER(a.name) < HUPPER(b.name); });
    const double k = leftPos();
    double total = 0;
    for (const SummaryItem& it : items) {
      if (printer) pageTest();
      const Article a = article(it.code, weightPos);
      if (a.name.empty()) continue;
      if (!printer) {
        csv += it.code + ";" + TO_WIN(rt::alltrim(it.name)) + ";" + csvQuantity(it.quantity) + ";" + TO_WIN(a.unit) + kCrLf;
        continue;
      }
      if (nopanuzi || fofado) say(row() + 1, k, Value(it.code + "  " + rt::padr(it.name, 58)));
      else say(row() + 1, k, Value(rt::padr(a.name, weightPos > 0 ? 55 : 68)));
      say(row(), col(), Value::number(it.quantity, 2), "99,999,999.99");
      say(row(), col() + 2, Value(a.unit));
      if (weightPos > 0) {
        const double w = a.weight * it.quantity;
        say(row(), col() + 2, Value::number(w, 2), "999,999.99");
        total += w;
      }
    }
    if (!printer || weightPos == 0) return;
    say(row() + 1, k + 62, Value("Össz.tömeg:     " + rt::transform(Value::number(total, 2), "999,999.99")));
    say(row() + 1, k, Value(std::string(invoices ? "Számlák" : "Szállítók") + " listája"));
    for (const SummaryDocument& d : docs) {
      pageTest();
      say(row() + 1, k, d.number);
      say(row(), col(), Value(rt::transform(Value::number(d.weight, 2), "999,999.99") + " kg"));
      say(row(), col() + 2, Value(customerName(d.customer)));
    }
  }
};

// The order pick list of the NOPANUZI criteria: number, customer, dates, payment mode, status.
Value orderPicker(const Value& desc) {
  return check([desc] {
    const Value columns = arr({Value(2), arr({varValue("partner"), Value(6), Value(3)}), Value(3), Value(8), Value(9), Value(14)});
    const Value bottom = block([] { return callIfExists("KBRGOBOTTOM"); }, "{||KBRGOBOTTOM()}");
    return util::logicalIfExists("KODELLEDIT", {desc, Value(false), Value(true), Value(), Value(), columns, Value(), Value(2), bottom}, true);
  }, "{||KODELLEDIT(aDbFile,.F.,.T.,NIL,NIL,aFldSpec,NIL,2,{||KBRGOBOTTOM()})}");
}

Value invoicePicker(const Value& desc) {
  Value columns = varValue("SzlafFoSp");
  if (columns.isArray() && !columns.asArray()->items.empty())
    columns = arr(std::vector<Value>(columns.asArray()->items.begin() + 1, columns.asArray()->items.end()));
  return check([desc, columns] {
    const Value bottom = block([] { return callIfExists("KBRGOBOTTOM"); }, "{||KBRGOBOTTOM()}");
    return util::logicalIfExists("KODELLEDIT", {desc, Value(false), Value(true), Value(), Value(), columns, Value(), Value(), bottom}, true);
  }, "{||KODELLEDIT(aDbFile,.F.,.T.,NIL,NIL,aOszlop,NIL,NIL,{||KBRGOBOTTOM()})}");
}

Value vehicleCheck() {
  return check([] {
    const Value d = varValue("gklist");
    if (!TableDesc::isDescriptor(d)) return true;
    const Value picker = block([d] {
      return callIfExists("KODEDIT", {d, Value(1), Value(false), arr({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1), Value(1)})});
    }, "{||KODEDIT(gklist,1,.F.,{1,1,23,45,NIL,.T.,1,1})}");
    return util::logicalIfExists("KODELL", {d, picker, Value(true), Value(true)}, true);
  }, "{||KODELL(gklist,{||KODEDIT(gklist,1,.F.,{1,1,23,45,NIL,.T.,1,1})},.T.,.T.)}");
}

Value paymentCheck() {
  return check([] {
    const Value fizmod = varValue("fizmod");
    if (!TableDesc::isDescriptor(fizmod)) return true;
    const Value picker = block([fizmod] {
      return callIfExists("KODEDIT", {fizmod, Value(1), Value(false), Value(1), callIfExists("FIZMFLDSPEC"), Value(), varValue("nFMMezo")});
    }, "{||KODEDIT(fizmod,1,.F.,1,FIZMFLDSPEC(),,nFMMezo)}");
    return util::logicalIfExists("KODELL", {fizmod, picker, Value(true), Value(true), Value(), varValue("nFMMezo")}, true);
  }, "{||KODELL(fizmod,{||KODEDIT(fizmod,1,.F.,1,FIZMFLDSPEC(),,nFMMezo)},.T.,.T.,,nFMMezo)}");
}

}  // namespace

void KOSSZARU(std::vector<SummaryDocument>& docs, std::vector<SummaryItem>& items, int weightPos) {
  table::WorkArea* header = table::workAreas().currentArea();
  if (!header || header->eof()) return;
  const std::string alias = rt::upper(header->alias());
  const bool orders = alias.starts_with("REND");
  const char* lineTable = alias.starts_with("SZLA") ? "szlatet" : orders ? "rendtet" : "szalltet";
  const Value key = header->fieldGet(orders ? 2 : 1);
  docs.push_back({key, header->fieldGet(orders ? 6 : 5), 0});
  SummaryDocument& doc = docs.back();
  const CurrentAreaBack back;
  Value area;
  if (!DBSELECT(varValue(lineTable), Value(false), Value(), Value(), &area)) return;
  table::WorkArea* lines = areaNo(static_cast<int>(area.numberOr(0)));
  if (!lines) return;
  const int order = lines->order();
  const uint32_t rec = lines->recNo();
  lines->setOrder(1);
  if (lines->seek(key, false)) {
    for (; !lines->eof() && rt::valuesEqual(lines->fieldGet(1), key, false); lines->skip(1)) {
      if (lines->deleted()) continue;
      const std::string code = textOf(lines->fieldGet(3));
      const double qty = lines->fieldGet(4).numberOr(0);
      auto it = std::find_if(items.begin(), items.end(), [&](const SummaryItem& s) { return s.code == code; });
      if (it == items.end()) {
        items.push_back({code, 0, article(code, 0).name});
        it = items.end() - 1;
      }
      it->quantity += qty;
      if (weightPos > 0) doc.weight += article(code, weightPos).weight * qty;
    }
  }
  lines->setOrder(order);
  lines->goTo(rec);
}

void KOSSZLISTFEJ(int page, const std::string& registration, int registrationPos, const std::string& criteria,
                  const std::string& paymentMode) {
  const bool fofado = db::switchOn("FOFADO");
  const int width = fofado ? 96 : 88;
  const double k = leftPos();
  std::string title = registrationPos != 0 ? "Terítési" : aliasHere().starts_with("REND") ? "Rendelés" : "Számla";
  title += " összesítő " + std::string(rt::rtrim(registration));
  if (!paymentMode.empty()) title += " " + paymentMode;
  say(1, k, Value(codeText(5) + FELHNEV()));
  say(1, k + width - 18, Value(rt::dtoc(rt::clock::today()) + rt::str(page, 3) + ".lap"));
  code(5);
  const auto centred = [&](const std::string& s) { return k + static_cast<double>((width - static_cast<int>(rt::utf8Length(s))) / 2); };
  say(row() + 1, centred(title), Value(title));
  say(row() + 1, centred(criteria), Value(criteria));
  say(row() + 1, k, Value(""));
  code(6);
  const bool graphic = summary_print::graphicChosen();
  const auto rule = [&](const char* ch) {
    if (graphic) {
      callIfExists("RVONAL", {Value(2), Value(width - 1), Value::number(row() + 1), Value::number(k)});
      say(row() + 1, k, Value(""));
    } else {
      say(row() + 1, k, Value(repeat(ch, width - 1)));
    }
  };
  rule("═");
  const bool byVehicle = registrationPos != 0 && !fofado;
  say(row() + 1, k, Value(byVehicle ? "Árunév" : "Cikkszám + Árunév"));
  if (byVehicle) say(row(), k + 58, Value("Mennnyiség Me.e.   Tömeg (kg)"));
  else say(row(), k + (fofado ? 79 : 71), Value("Mennnyiség Me.e."));
  rule("─");
}

void KISZALLOSSZ(const Value& aDbFile) {
  VAB_PROC("KISZALLOSSZ");
  rt::PrivateScope scope;
  scope.declare("oPrint");
  scope.declare("oWin");
  scope.declare("oLapTxt");
  scope.declare("K_POS", Value(5));
  PrintRunBack printBack;
  Value desc = aDbFile;
  if (desc.isString()) desc = rt::alltrim(desc.asString()).empty() ? Value() : varValue(rt::alltrim(desc.asString()));
  std::string table;
  if (TableDesc::isDescriptor(desc)) table = textOf(item(item(desc, 1), 1));
  if (table.empty() || !TableDesc::isDescriptor(varValue(table))) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Állomány megadás hiányzik !")});
    return;
  }
  const std::string upperName = rt::upper(table);
  const bool orders = upperName.starts_with("REND"), invoices = upperName.starts_with("SZLA");
  const CurrentAreaBack back;
  Run run;
  run.nopanuzi = db::switchOn("NOPANUZI");
  run.fofado = db::switchOn("FOFADO");
  if (run.nopanuzi)
    run.printer = rt::upper(callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nyomtatóra vagy csv állományba"), Value("Nyomtató/Csv"), Value("NC")})
                                .stringOr("")) != "C";
  callIfExists("KROWPOS", {Value(FILEPATH("PRKSOSSZ.TXT"))});
  Value area;
  if (DBSELECT(varValue("agtor"), Value(false), Value(1), Value(), &area))
    if (table::WorkArea* a = areaNo(static_cast<int>(area.numberOr(0)))) run.weightPos = a->fieldPos("ATOMEG");
  if (!DBSELECT(desc, Value(false), Value(2), Value(), &area)) return;
  run.headerNo = static_cast<int>(area.numberOr(0));
  table::WorkArea* header = areaNo(run.headerNo);
  if (!header) return;
  run.registrationPos = header->fieldPos("SZRENDSZAM");

  std::vector<Value> fields, specs;
  if (!run.nopanuzi) {
    fields.emplace_back(2);
    specs.push_back(arr({Value(true)}));
  } else if (orders) {
    fields = {Value(2), Value(8), Value(14)};
    specs = {arr({Value(true), orderPicker(desc)}), arr({Value(true)}), arr({Value(false), Value(1), Value(1)})};
  } else {
    fields.emplace_back(1);
    specs.push_back(arr({Value(true), invoicePicker(desc)}));
    header->setOrder(1);
  }
  if (run.registrationPos > 0) {
    fields.emplace_back(run.registrationPos);
    specs.push_back(arr({Value(), TableDesc::isDescriptor(varValue("gklist")) ? vehicleCheck() : Value(), Value("@!")}));
  }
  if (run.fofado) {
    fields.emplace_back(10);
    specs.push_back(arr({Value(), paymentCheck(), Value("@!")}));
  }
  std::string title = "Termék összesítő ";
  Value window = arr({Value(7), Value(16), Value(12), Value(62), Value(), Value(true), Value(3), Value(1)});
  if (orders) {
    title += "a rendelések alapján";
    window.asArray()->at(4) = Value(66);
  } else {
    title += invoices ? "a számlák alapján" : "a szállítólevelek alapján";
  }
  const Criteria asked = askCriteria(desc, window, title, arr(fields), arr(specs), 14, 35, "A leválogatás");
  Value values = asked.values;
  callIfExists("ABLAKZAR");
  if (!values.isArray() || values.asArray()->items.empty()) return;
  run.criteria = asked.heading;
  Value sort = arr({Value("2")});
  if (fields.size() == 1) {
    fields.push_back(arr({varValue("partner"), Value(orders ? 6 : 5), Value(2)}));
    values.asArray()->items.push_back(arr({Value(""), Value("")}));
    if (run.nopanuzi) sort = arr({Value("1")});
  }
  if (run.fofado) run.paymentMode = std::string(rt::alltrim(textOf(item(item(values, values.asArray()->size()), 1))));

  doclists::PassTable pass;
  table::workAreas().select(run.headerNo);
  pass.q = doclists::runQuery(sort, values, doclists::nameRootNow(), arr(fields), run.headerNo);
  table::workAreas().select(run.headerNo);
  if (pass.q.empty()) {
    doclists::sayNoData(pass.q);
    return;
  }
  const std::vector<uint32_t> records = chosenRecords(pass.q);

  std::string& device = rt::currentTask().settings.device;
  if (run.printer) {
    run.graphic = summary_print::graphicChosen();
    if (run.graphic) {
      rt::assignVar("oWin", callIfExists("PRNTJELZ", {Value(true)}));
      callIfExists("RPRINTINIT", {Value(true)});
      callIfExists("RPAGEINIT", {Value(1)});
      callIfExists("RSEGMENTINIT", {Value(kFont)});
      code(2);
      run.lastRow = callIfExists("G_SOR_LAP").numberOr(64) - 4;
    } else {
      if (!callIfExists("PRINTEROK").logicalOr(false)) return;
      rt::assignVar("oWin", callIfExists("PRNTJELZ"));
      device = "PRINTER";
      code(2);
      run.lastRow = 60;
    }
  } else {
    run.lastRow = 100000;
    run.csv = TO_WIN("Árukód;Megnevezés;Mennyiség;Menny.egys.") + kCrLf;
  }

  std::vector<SummaryItem> items;
  std::vector<SummaryDocument> docs;
  const auto registrationOf = [&]() { return run.registrationPos > 0 ? textOf(fieldAt(header, run.registrationPos)) : std::string(); };
  for (size_t i = 0; i <= records.size(); ++i) {
    const bool end = i == records.size();
    if (!end) header->goTo(records[i]);
    const std::string reg = end ? std::string() : registrationOf();
    if (end || (run.registrationPos > 0 && i > 0 && reg != run.registration) || (run.registrationPos > 0 && i == 0)) {
      if (!items.empty()) run.output(items, docs, invoices);
      if (end) break;
      run.registration = reg;
      items.clear();
      docs.clear();
      header->goTo(records[i]);
    }
    table::workAreas().select(run.headerNo);
    KOSSZARU(docs, items, run.weightPos);
  }

  if (!run.printer) {
    writeNewCsv(csvFolder() + "Ossz" + std::string(rt::right(rt::clock::today().dtos(), 6)), rt::fromUtf8Subst(run.csv, rt::CodePage::Cp1250), false);
  } else {
    summary_print::finish(run.graphic);
    if (!run.graphic) callIfExists("ABLAKZAR");
  }
}

VAB_REGISTER(evaluations_delivery_summary) {
  rt::registerEntryPoint("KISZALLOSSZ", [](Args a) { KISZALLOSSZ(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("KOSSZLISTFEJ", [](Args a) {
    KOSSZLISTFEJ(static_cast<int>(a[1].numberOr(1)), a[2].stringOr(""), static_cast<int>(a[3].numberOr(0)), a[4].stringOr(""), a[5].stringOr(""));
    return Value();
  }, 3, 5);
}

}  // namespace vab::evaluations
