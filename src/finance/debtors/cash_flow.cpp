// The expected cash flow: every open sales invoice placed with what is still to be paid on it on
// its due date (an invoice as income, a credit note as expense), the overdue ones in the
// receivables and debts rows, a retained part on its retention date; then the running balance,
// the totals and the list with its detail keys.
#include "finance/debtors/cash_flow.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/debtors/doc_kinds.h"
#include "finance/settlement/invoice_total.h"
#include "finance/settlement/paid_amount.h"
#include "finance/settlement/run_open.h"
#include "platform/gui/events.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/work_table_files.h"
#include "util/workarea_save.h"

namespace vab::finance::debtors {

using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kPicture = "99,999,999,999";

// One row of the day table while it is built.
struct FlowRow {
  std::string key;
  rt::Date day;  // day rows only
  double income = 0, expense = 0;
  Value balance;  // a number, or a text of blanks
  std::vector<Value> items;
};

Value item(const char* kind, const Value& number, const Value& payer, double amount, const rt::Date& due) {
  return Value::array({Value(kind), number, payer, Value::number(amount, 2), Value(due)});
}

// The day rows, found by their key.
struct DayTable {
  std::vector<FlowRow> rows;
  std::map<std::string, size_t> byKey;

  FlowRow& day(const rt::Date& d) {
    const std::string key = rt::dtoc(d);
    auto it = byKey.find(key);
    if (it != byKey.end()) return rows[it->second];
    byKey.emplace(key, rows.size());
    FlowRow r;
    r.key = key;
    r.day = d;
    r.balance = Value::number(0, 2);
    rows.push_back(std::move(r));
    return rows.back();
  }
};

// The state index of the sales invoice headers: the one whose key is the state field.
int stateOrder(const Value& head) {
  const TableDesc d(head);
  for (int n = 1; n <= d.indexCount(); ++n)
    if (rt::upper(std::string(rt::alltrim(d.index(n).key))) == "LKESZ") return n;
  return 0;
}

rt::Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : rt::Date(); }

double numberOf(const Value& v) { return v.isNumeric() ? v.asNumber() : 0; }

void cellText(Value& cell) {
  if (cell.isNumeric()) cell = Value(rt::transform(cell, kPicture));
}

struct Progress {
  bool open = false;
  ~Progress() {
    if (open) callIfExists("MOZIZ", {Value("U")});
  }
};

}  // namespace

void FELDMOZI(double step, double& count) {
  count = rt::money::add(count, step);
  if (count == std::floor(count)) callIfExists("MOZIZ", {Value::number(count)});
}

Value cashFlowRows(bool withReceivables) {
  const Value head = rt::publics::get("szlafej");
  if (!TableDesc::isDescriptor(head)) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value(txt("Az értékesítési számlák táblája nincs meg !",
                                                              "Die Tabelle der Rechnungen fehlt !", "The invoice table is missing !"))});
    return Value();
  }
  DeletedHidden hidden;
  const rt::Date today = rt::clock::today();
  DayTable days;
  double receivables = 0, debts = 0;
  std::vector<Value> receivableItems, debtItems;

  // Places an open amount on its due date, or in the overdue rows before today.
  auto place = [&](bool credit, const rt::Date& due, const Value& it, double amount) {
    if (due.julian() >= today.julian()) {
      FlowRow& r = days.day(due);
      if (credit) r.expense = rt::money::add(r.expense, amount);
      else r.income = rt::money::add(r.income, amount);
      r.items.push_back(it);
    } else if (credit) {
      debts = rt::money::add(debts, amount);
      debtItems.push_back(it);
    } else {
      receivables = rt::money::add(receivables, amount);
      receivableItems.push_back(it);
    }
  };

  Progress progress;
  {
    auto& areas = table::workAreas();
    CurrentAreaBack areaBack;
    // The links stay open for the pass: every invoice's paid amount is read from them.
    settle::RunOpen linksOpen("kszamban");
    const bool wasOpen = areas.areaOf(TableDesc(head).alias()) > 0;
    const int order = stateOrder(head);
    if (!DBSELECT(head, Value(false), Value(order > 0 ? order : 1))) return Value();
    table::WorkArea& w = *areas.currentArea();
    // A table the caller had open stays open where it stood; one opened here is closed after the pass.
    std::optional<AreaPlaceBack> placeBack;
    if (wasOpen) placeBack.emplace(w);
    if (order == 0) w.setOrder(0);  // no state index: every header is looked at
    const int retainedAt = w.fieldPos("SZVISSZATD");
    const int devPos = static_cast<int>(util::varValue("nSzDevPos").numberOr(0));
    callIfExists("MOZIZ", {Value("E"), Value(txt("Értékesítési számlák", "Rechnungen", "Invoices") + util::varValue("cFeldolg").stringOr(""))});
    progress.open = true;
    int step = 0;
    for (w.goTop(); !w.eof(); w.skip()) {
      const int state = static_cast<int>(numberOf(w.fieldGet(13)));
      if (state >= 6) {
        if (order > 0) break;
        continue;
      }
      callIfExists("MOZIZ", {Value::number(++step)});
      const bool credit = w.fieldGet(7).stringOr("").starts_with("Jóváírás");
      const char* kind = credit ? "S-" : "S+";
      const Value number = w.fieldGet(1);
      const Value payer = w.fieldGet(6);
      const rt::Date due = dateOf(w.fieldGet(4));
      double gross = std::fabs(settle::SZLA_OSSZ());

      // The retained part, due on its own date when that is after today.
      double retained = 0;
      rt::Date retainedOn;
      if (retainedAt > 0 && retainedAt < w.fieldCount()) {
        retainedOn = dateOf(w.fieldGet(retainedAt));
        const double r = numberOf(w.fieldGet(retainedAt + 1));
        if (r != 0 && retainedOn.julian() > today.julian()) {
          retained = r;
          gross = rt::money::sub(gross, retained);
        }
      }

      // What is linked to it already, in forints.
      double paid = numberOf(settle::BANKVISZ(number, Value("+"), Value(), Value("M")));
      if (devPos > 0 && devPos + 1 <= w.fieldCount()) {
        const double rate = numberOf(w.fieldGet(devPos + 1));
        if (rate != 0) paid = rt::roundHalfAway(rt::money::times(paid, rate), 2);
      }
      const double open = rt::money::sub(gross, paid);
      place(credit, due, item(kind, number, payer, open, due), open);
      if (retained != 0) {
        FlowRow& r = days.day(retainedOn);
        if (credit) r.expense = rt::money::add(r.expense, retained);
        else r.income = rt::money::add(r.income, retained);
        r.items.push_back(item(kind, number, payer, retained, due));
      }
    }
    placeBack.reset();
    if (!wasOpen) DB_IO(head, DBIO_CLOSE);
    callIfExists("MOZIZ", {Value("U"), Value(true)});
  }

  // Summing up: the day rows by date, the summary rows at the top, the running balance.
  callIfExists("MOZIZ", {Value("E"), Value(txt("Adatok összesítése", "Summieren", "Summarize")), Value(), Value(),
                         Value::number(static_cast<double>(days.rows.size() + 5)), Value(true)});
  std::vector<FlowRow> rows;
  rows.reserve(days.rows.size() + 5);
  FlowRow provisional;
  provisional.key = rt::dtoc(today) + txt(" pénzeszk.", " Bankbilanz", " bank bal.");
  provisional.balance = Value::number(0, 2);
  rows.push_back(std::move(provisional));
  FlowRow rec;
  rec.key = txt("Kintlévőség", "Kunden Schuld", "Cust.liabilities");
  rec.income = receivables;
  rec.balance = withReceivables ? Value::number(receivables, 2) : Value(" ");
  rec.items = std::move(receivableItems);
  rows.push_back(std::move(rec));
  FlowRow debt;
  debt.key = txt("Tartozás", "Eigene Schuld", "Debt due");
  debt.expense = debts;
  debt.balance = Value::number(rt::money::sub(withReceivables ? receivables : 0, debts), 2);
  debt.items = std::move(debtItems);
  rows.push_back(std::move(debt));
  std::stable_sort(days.rows.begin(), days.rows.end(),
                   [](const FlowRow& a, const FlowRow& b) { return a.day.julian() < b.day.julian(); });
  double balance = numberOf(rows.back().balance);
  for (FlowRow& r : days.rows) {
    balance = rt::money::sub(rt::money::add(balance, r.income), r.expense);
    r.balance = Value::number(balance, 2);
    rows.push_back(std::move(r));
  }
  double incomes = 0, expenses = 0;
  for (const FlowRow& r : rows) {
    incomes = rt::money::add(incomes, r.income);
    expenses = rt::money::add(expenses, r.expense);
  }

  std::vector<Value> out;
  out.reserve(rows.size() + 2);
  for (FlowRow& r : rows)
    out.push_back(Value::array({Value(r.key), Value::number(r.income, 2), Value::number(r.expense, 2), r.balance,
                                Value::array(std::move(r.items))}));
  out.push_back(Value::array({Value(" "), Value(" "), Value(" "), Value(" "), Value::array()}));
  out.push_back(Value::array({Value(util::varValue("cOsszesen").stringOr(txt("Összesen", "Insgesamt", "Total"))),
                              Value::number(incomes, 2), Value::number(expenses, 2), Value("   "), Value::array()}));

  // The key column as wide as its widest key, the provisional row's included; the numbers as text.
  double count = 0;
  size_t width = 0;
  for (const Value& r : out) {
    width = std::max(width, rt::utf8Length(r.asArray()->at(1).asString()));
    FELDMOZI(0.25, count);
  }
  for (Value& r : out) {
    rt::Array& a = *r.asArray();
    a.at(1) = Value(rt::padr(a.at(1).asString(), width));
    for (int c = 2; c <= 4; ++c) cellText(a.at(c));
    FELDMOZI(0.75, count);
  }
  callIfExists("MOZIZ", {Value("U")});
  progress.open = false;
  out.erase(out.begin());
  return Value::array(std::move(out));
}

void XVFORG(const Value& row, const Value& browse) {
  int column = 0;
  if (browse.isObject()) column = static_cast<int>(browse.asObject()->getMember("COLPOS").numberOr(0));
  const Value cell = (column == 2 || column == 3) && row.isArray() && row.asArray()->size() >= static_cast<size_t>(column)
                         ? row.asArray()->at(column)
                         : Value();
  if (!rt::isEmpty(cell)) {
    VFORG(row, column == 3 ? Value(1) : Value());
    return;
  }
  VNINCSADAT();
}

namespace {

// The detail's work table of the cash-flow window, closed and erased however the window ends.
struct DetailTableGone {
  ~DetailTableGone() {
    const Value id = util::varValue("cID");
    if (!id.isString() || id.asString().empty()) return;
    const int area = static_cast<int>(util::varValue("nWork").numberOr(0));
    if (area > 0 && table::workAreas().area(area)) table::workAreas().close(area);
    util::removeTableFiles(util::varValue("cDrive").stringOr("") + id.asString());
  }
};

Value rowBlock(bool expense) {
  return Value(rt::CodeBlock::fromFunction([expense](rt::Args a) {
    VFORG(a[1], expense ? Value(1) : Value());
    return Value();
  }, expense ? "{|aRow|VForg(aRow,1)}" : "{|aRow|VForg(aRow)}"));
}

}  // namespace

void VARHATO(const Value& withReceivables) {
  DeletedHidden hidden;
  rt::PrivateScope scope;
  for (const char* name : {"cID", "DbNev", "DBFile", "nWork", "cDrive"}) scope.declare(name);
  DetailTableGone gone;
  const Value rows = cashFlowRows(withReceivables.isLogical() && withReceivables.asLogical());
  if (!rows.isArray()) return;

  const Value savedKeys = callIfExists("SAVSETK");
  callIfExists("SETKEY_R", {Value(-3), rowBlock(false)});
  callIfExists("SETKEY_R", {Value(-4), rowBlock(true)});
  const Value previousClick = gui::setEventHandler(gui::ev::LbDblClick, Value(rt::CodeBlock::fromFunction([](rt::Args a) {
    XVFORG(a[1], a[2]);
    return Value();
  }, "{|aRow,oBrowse|XVForg(aRow,oBrowse)}")));
  struct KeysBack {
    Value saved, click;
    ~KeysBack() {
      callIfExists("SETKEY_R", {Value(-3), Value()});
      callIfExists("SETKEY_R", {Value(-4), Value()});
      callIfExists("RESTSETK", {saved});
      gui::setEventHandler(gui::ev::LbDblClick, click);
    }
  } keysBack{savedKeys, previousClick};

  const std::string income = util::varValue("cBevetel").stringOr(txt("Bevétel", "Einnahme", "Receipt"));
  const std::string expense = util::varValue("cKiadas").stringOr(txt("Kiadás", "Ausgabe", "Expense"));
  const std::string balance = util::varValue("cEgyenleg").stringOr(txt("Egyenleg", "Bilanz", "Balance"));
  const std::string help = WMG("KP") + ",F4:" + income + ",F5:" + expense;
  const int bottom = static_cast<int>(callIfExists("RMAXROW").numberOr(25)) - 1;
  const Value window = Value::array({Value(1), Value(2), Value(bottom), Value(75), Value(), Value(true), Value(3), Value(1)});
  const Value headings =
      Value::array({Value(rt::padr(txt("Dátum", "Datum", "Date"), 18)), Value(income), Value(expense), Value(balance)});
  util::callOrSay("BVALASZT", {window, Value::array({Value("Várható pénzmozgások"), Value(help)}),
                               rows, headings, Value(true)},
                  txt("A lista", "Die Liste", "The list"));
}

VAB_REGISTER(finance_debtors_cash_flow) {
  using rt::Args;
  rt::registerEntryPoint("VARHATO", [](Args a) {
    VARHATO(a[1]);
    return Value();
  }, 0, 1);
  rt::registerFunction("FELDMOZI", [](Args a) {
    double count = a[2].numberOr(0);
    FELDMOZI(a[1].numberOr(0), count);
    if (a.count() >= 2) a.ref(2) = Value::number(count);
    return Value();
  }, 2, 2);
  rt::registerFunction("XVFORG", [](Args a) {
    XVFORG(a[1], a[2]);
    return Value();
  }, 0, 2);
}

}  // namespace vab::finance::debtors
