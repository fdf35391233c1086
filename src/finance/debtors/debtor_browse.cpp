// The debtor list's browse: the selected sales invoice headers shown through the work table,
// with the reminder state of each invoice and the keys that print the payment notices (FIZFEL),
// hand a partner's invoices to the lawyer (FIZFELUGYV) or take a notice back (FFELVISSZA). A
// notice covers the current row and the following rows of the same paying partner: the work
// table's sort field carries the partner's code after the short name. With bank items a second
// work table holds each paying partner's unmatched bank amount on the partner's first row in
// record order; it is claimed by an exclusive create and erased however the browse ends.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/debtors/debtor_list.h"
#include "finance/debtors/debtor_run.h"
#include "finance/settlement/paid_amount.h"
#include "platform/gui/window.h"
#include "platform/gui/events.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "print/lists/work_name.h"
#include "ui/browse/kbrowse_registry.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/work_table_files.h"
#include "util/array_values.h"

namespace vab::finance::debtors::detail {

using rt::Value;
using util::callIfExists;
using util::callOrSay;
using lookup::common::block;
using lookup::common::setKey;

namespace {

constexpr int kF2 = -1, kF5 = -4, kF6 = -5, kF7 = -6, kF9 = -8;

using util::arr;
std::string tri(const char* hu, const char* de, const char* en) { return R_NYELV(hu, de, en); }

double numberOf(const Value& v) {
  if (v.isNumeric()) return v.numberOr(0);
  if (v.isString()) return rt::parseNumber(std::string(rt::alltrim(v.asString())));
  return 0;
}

// A column computed on the current header, with the header area selected while it runs.
Value column(const std::string& heading, int head, std::function<Value()> fn, const char* type, std::string src) {
  return arr({Value(heading), block([head, fn = std::move(fn)] {
    const int was = table::workAreas().current();
    table::workAreas().select(head);
    Value v = fn();
    table::workAreas().select(was);
    return v;
  }, std::move(src)), Value(type)});
}

// The reminder mark as its twelve characters: the level stands at the last of them, also when
// the header's field is wider.
Value markOf(int head) {
  const Value m = headerField(head, 8);
  return m.isString() ? Value(rt::padr(m.asString(), 12)) : m;
}

// The state's name from the state table where the installation keeps one, else its code.
Value stateColumn(const Value& szamlal) {
  if (!TableDesc::isDescriptor(szamlal)) return Value(13);
  const std::string file = TableDesc(szamlal).file();
  if (!VANFILE(file.find('.') == std::string::npos ? file + ".DBF" : file)) return Value(13);
  return arr({szamlal, Value(13), Value(2)});
}

void refreshAll() {
  const Value b = browse::GETKBROWS();
  if (b.isObject()) form::callObj(b, "RefreshAll");
}

// One payment notice of `level` from the current row on; the print choices of the first notice
// are kept for the rest of the run.
void notice(DebtorRun& run, const char* level) {
  table::WorkArea* work = table::workAreas().area(run.workArea);
  if (!work || work->eof()) return;
  if (!rt::functionExists("FIZFEL")) {
    callOrSay("FIZFEL", {}, "A fizetési felszólítás nyomtatása (FIZFEL)");
    return;
  }
  const int was = table::workAreas().current();
  std::vector<Value> args{Value(run.workArea), Value::number(static_cast<double>(work->recNo())), headerField(run.headerArea, 6),
                          Value(level), run.lKozvNyom, run.lKKamatIs, run.lPDF, run.cSaveDir};
  rt::callFunction("FIZFEL", rt::Args(std::span<Value>(args)));
  run.lKozvNyom = args[4];
  run.lKKamatIs = args[5];
  run.lPDF = args[6];
  run.cSaveDir = args[7];
  table::workAreas().select(was);
  refreshAll();
}

// The bank work table: one row per row of the debtor work table, W1 the unmatched bank amount
// of the paying partner on the partner's first row in record order.
struct BankTable {
  util::WorkTableFiles files;
  int area = 0;
  int parent = 0;  // the debtor work table, related to this one while it lives
  ~BankTable() {
    if (table::WorkArea* w = parent ? table::workAreas().area(parent) : nullptr) w->clearRelations();
  }

  bool build(DebtorRun& run) {
    WorkName wn;
    try {
      wn = claimWorkName("WD");
    } catch (const rt::RuntimeError&) {
      return false;
    }
    files.path = wn.path;
    try {
      table::createTable(wn.path + ".DBF", {{"W1", 'N', 13, 2}}, table::Engine::DbfNtx);
      table::OpenSpec spec;
      spec.file = wn.path + ".DBF";
      spec.alias = wn.id;
      spec.shared = false;
      spec.engine = table::Engine::DbfNtx;
      area = table::workAreas().use(spec, 0);
    } catch (const rt::RuntimeError&) {
      area = 0;
    }
    if (area <= 0) return false;
    files.area = area;
    rt::assignVar("cID1", Value(wn.id));
    rt::assignVar("DBFile1", makeDescriptor(TableHead{wn.id, "", false, {}}));
    rt::assignVar("nWork1", Value(area));
    table::WorkArea& bank = *table::workAreas().area(area);
    table::WorkArea& work = *table::workAreas().area(run.workArea);
    table::WorkArea& head = *table::workAreas().area(run.headerArea);
    const uint32_t rows = work.lastRec();
    for (uint32_t i = 0; i < rows; ++i) bank.append();
    bank.commit();
    if (!run.dFelsD.isDate() || run.dFelsD.asDate().empty()) {
      run.dFelsD = Value(rt::clock::today());
      if (rt::varExists("dFelsD")) rt::assignVar("dFelsD", run.dFelsD);
    }
    // In record order: the order the rows were selected in, not the sorted one.
    const uint32_t back = work.recNo();
    std::vector<double> seen;
    for (uint32_t i = 1; i <= rows; ++i) {
      work.goTo(i);
      bank.goTo(i);
      head.goTo(static_cast<uint32_t>(work.fieldGet(1).numberOr(0)));
      const double partner = head.fieldGet(6).numberOr(0);
      if (std::find(seen.begin(), seen.end(), partner) != seen.end()) continue;
      seen.push_back(partner);
      const Value amount = callIfExists("BIPIVOBANK", {Value::number(partner), run.dFelsD});
      table::workAreas().select(run.headerArea);
      if (!rt::isEmpty(amount) && numberOf(amount) > 0) bank.fieldPut(1, Value::number(rt::roundHalfAway(numberOf(amount), 2), 2));
    }
    bank.commit();
    work.goTo(back);
    work.addRelation(area, "RECNO()");
    parent = run.workArea;
    table::workAreas().select(run.headerArea);
    return true;
  }
};

}  // namespace

void browseDebtors(DebtorRun& run) {
  const int head = run.headerArea;
  const rt::Date today = rt::clock::today();
  const std::string firm = FELHNEV();
  const bool taverodi = firm.compare(0, 8, "TAVERODI") == 0;

  // The standard columns.
  const Value partner = rt::publics::get("partner");
  const Value szamlal = rt::publics::get("szamlal");
  const Value setCols = rt::publics::get("SzlafFoSp");
  // The signed invoice amount of the header's column set where the set has it.
  Value gross(12);
  if (setCols.isArray() && setCols.asArray()->size() >= 12) {
    const Value& e = setCols.asArray()->at(12);
    if (e.isNumeric() || (e.isArray() && e.asArray()->size() >= 2 && e.asArray()->at(2).isBlock())) gross = e;
  }
  const Value open = column(tri("Tartozás", "Schuld", "Debt"), head, [] {
    return Value::number(rt::roundHalfAway(numberOf(Value(settle::FIZET(Value("K")))), 2), 2);
  }, "N", "{||Val(FIZET('K'))}");
  const std::vector<Value> set{Value(3), gross, open};
  const Value lookupName = arr({partner, Value(6), Value(3)});
  const Value previous = column(tri("Előző f.;dátuma", "Vorige Auf;forderung", "Previous;notice"), head,
                                [head] { return callIfExists("FELDAT", {markOf(head)}); }, "C", "{||FELDAT(SZBANK)}");
  const Value level = column(tri("F.;sz", "Auf;nr", "Not;nr"), head,
                             [head] { return callIfExists("FELSZAM", {markOf(head)}); }, "C", "{||FELSZAM(SZBANK)}");
  const Value late = column(tri("Késés;(nap)", "Spät;(Tage)", "Late;(days)"), head, [head, today] {
    const Value due = headerField(head, 4);
    return Value(static_cast<double>(daysLate(due.isDate() ? due.asDate() : rt::Date(), today)), 0);
  }, "N", "{||Date()-FIZHAT}");
  std::vector<Value> cols{lookupName, set[0], set[1], set[2], previous, level, late, Value(4), Value(1),
                          stateColumn(szamlal), Value(6)};
  std::vector<Value> sums{set[1], set[2]};
  if (run.onlyOverdue && run.interest) {
    auto interest = [head](bool expected) {
      return [expected] {
        const Value v = expected ? callIfExists("KKAMAT", {Value(), Value(true), Value(true)}) : callIfExists("KKAMAT", {Value(), Value(true)});
        return Value::number(rt::roundHalfAway(numberOf(v), 2), 2);
      };
    };
    const Value due = column(tri("Kamat;összege", "Interes-;senwert", "Interest;amount"), head, interest(false), "N", "{||KKAMAT(NIL,.T.)}");
    const Value expected =
        column(tri("Várható kamat;összege", "Interes-;senwert", "Interest;amount"), head, interest(true), "N", "{||KKAMAT(NIL,.T.,.T.)}");
    cols.push_back(due);
    cols.push_back(expected);
    sums.push_back(due);
    sums.push_back(expected);
  }
  // The short list of the bank-items variant.
  if (run.withBank) {
    cols = {cols[0], cols[1], cols[2], cols[3], cols[6], cols[7], cols[8]};
    sums = {set[1], set[2]};
  }
  if (run.currencyColumns) {
    if (run.exportColumn) cols.emplace_back(29);
    cols.emplace_back(19);
    const Value value = Value(21);
    const Value paid = column(tri("Fizetve;devizában", "Bezahlt;in Währung", "Paid;in currency"), head, [] {
      return Value::number(rt::roundHalfAway(numberOf(Value(settle::FIZET(Value("K"), Value(true), Value(true)))), 2), 2);
    }, "N", "{||Val(FIZET('K',.T.,.T.))}");
    const Value rest = column(tri("Hátralék;devizában", "Rest;in Währung", "Open;in currency"), head, [] {
      return Value::number(rt::roundHalfAway(numberOf(Value(settle::FIZET(Value("K"), Value(true)))), 2), 2);
    }, "N", "{||Val(FIZET('K',.T.))}");
    for (const Value& c : {value, paid, rest}) {
      cols.push_back(c);
      sums.push_back(c);
    }
  }

  // 1. The help line and the reminder keys.
  std::string help = WMG("K") + ",Enter:" + tri("Számla megtekintés", "Rechnung ansehen", "View invoice");
  if (run.onlyOverdue && !run.withCode) {
    if (run.level != "M" && !run.withBank) {
      std::string full = tri(",F2:Nyomtatás pozicionálás,F5:Első felszólítás,F6:Második felsz.,F7:Harmadik felsz.,F9:Visszaáll.",
                             ",F2:Druck positionieren,F5:Erste Aufforderung,F6:Zweite Auff.,F7:Dritte Auff.,F9:Zurückstellen",
                             ",F2:Print positioning,F5:1st notice,F6:2nd notice,F7:3rd notice,F9:Reset");
      if (taverodi) full = rt::strtran(full, "Harmadik felsz.", "Ügyvédnél");
      help = WMG("K") + ",Enter:Számla" + full;
      setKey(kF2, block([] {
        return callOrSay("NYPOSSET", {Value("Fizetési felszólítás pozícionálása"), Value("FIZFELSP.TXT"), Value(0), Value(5)},
                         "A nyomtatási pozíció beállítása (NYPOSSET)");
      }, "{||NYPOSSET('Fizetési felszólítás pozícionálása','FIZFELSP.TXT',0,5)}"));
      setKey(kF5, block([&run] { return notice(run, "1"), Value(); }, "{||FIZFEL(nWork,(nWork)->(Recno()),FieldGet(6),'1')}"));
      setKey(kF6, block([&run] { return notice(run, "2"), Value(); }, "{||FIZFEL(nWork,(nWork)->(Recno()),FieldGet(6),'2')}"));
      if (taverodi) {
        setKey(kF7, block([&run] {
          table::WorkArea* work = table::workAreas().area(run.workArea);
          if (!work || work->eof()) return Value();
          callOrSay("FIZFELUGYV", {Value(run.workArea), Value::number(static_cast<double>(work->recNo())), headerField(run.headerArea, 6)},
                    "Az ügyvédnek átadás (FIZFELUGYV)");
          return Value();
        }, "{||FizFelUgyv(nWork,(nWork)->(Recno()),FieldGet(6))}"));
      } else {
        setKey(kF7, block([&run] { return notice(run, "3"), Value(); }, "{||FIZFEL(nWork,(nWork)->(Recno()),FieldGet(6),'3')}"));
      }
      setKey(kF9, block([&run] {
        table::WorkArea* work = table::workAreas().area(run.workArea);
        if (!work || work->eof()) return Value();
        const int was = table::workAreas().current();
        table::workAreas().select(run.headerArea);
        callOrSay("FFELVISSZA", {}, "A felszólítás visszaállítása (FFELVISSZA)");
        table::workAreas().select(was);
        return Value();
      }, "{||FFelVissza()}"));
    } else if (run.level == "M") {
      help += ",F5:" + tri("Fizetési felszólítás", "Zahlungsaufforderung", "Payment notice");
      setKey(kF5, block([&run] { return notice(run, "2"), Value(); }, "{||FIZFEL(nWork,(nWork)->(Recno()),FieldGet(6),'2')}"));
    }
  }

  // 2. Enter: the invoice for viewing.
  const Value enter = block([head] {
    const int was = table::workAreas().current();
    const Value number = headerField(head, 1);
    callOrSay("SZAMLAKARB", {number, Value(4)}, "A számla megtekintése (SZAMLAKARB)");
    table::workAreas().select(was);
    return Value();
  }, "{||SZAMLAKARB(SZAMLSZAM,4)}");

  // 3. The bank amounts.
  BankTable bank;
  if (run.withBank && bank.build(run)) {
    const int bankArea = bank.area, workArea = run.workArea;
    const Value c = arr({Value("E.banki forg."), block([bankArea, workArea] {
      table::WorkArea* b = table::workAreas().area(bankArea);
      table::WorkArea* w = table::workAreas().area(workArea);
      if (!b || !w || w->eof()) return Value();
      b->goTo(w->recNo());
      const int was = table::workAreas().current();
      Value v = callIfExists("EBANKFORG", {Value(bankArea)});
      table::workAreas().select(was);
      return v;
    }, "{||EBankForg(nWork1)}"), Value("N")});
    cols.push_back(c);
    sums.push_back(c);
  }
  table::workAreas().select(head);

  // 4. The title for the time of the browse: the list title and the criteria.
  DescView view(run.header);
  const std::string title = run.title + run.extension;
  view.setTitle(title);
  // 5. The reference number first.
  if (run.withReference) cols.insert(cols.begin(), Value(7));
  // 6. Automatic: the screen list with subtotals at once.
  Value start;
  if (run.automatic) {
    if (rt::varExists("SLFajta")) rt::assignVar("SLFajta", Value(1));
    start = block([] {
      const Value grid = browse::GETKBROWS();
      if (auto c = grid.isObject() ? std::dynamic_pointer_cast<gui::Control>(grid.asObject()) : nullptr)
        gui::postKey(c, gui::key::ctrlLetter('O'));
      return Value();
    }, "{||PostAppEvent(xbeP_Keyboard,15,,browse::GETKBROWS())}");
  }
  // 7. The browse.
  const Value columns = arr(cols);
  table::workAreas().select(head);
  callOrSay("KODBROWSE",
            {view.value(), arr({Value(1), Value(0), Value(24), Value(77), Value(), Value(true), Value(3), Value(1)}),
             arr({Value(title), Value(help), start}), columns, arr(sums), Value(), Value(), Value(), Value(false), Value(), Value(),
             enter, Value(run.workArea), Value::array(std::vector<Value>(cols.size(), Value(false)))},
            "A tartozók listája");
  table::workAreas().select(head);
}

}  // namespace vab::finance::debtors::detail
