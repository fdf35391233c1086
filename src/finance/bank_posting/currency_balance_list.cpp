// BBDEVKELL: the bank documents of one foreign-currency own account in statement order with the
// stock and stock value each carries; F5 recomputes rates and stocks, F6 the stocks only, from
// the document under the cursor on (BBDEVUSZ). The list's title lives in the task's view of the
// descriptor; the keys come back and the work table goes on every way out.
#include <algorithm>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/bank_posting/bank_checks.h"
#include "finance/bank_posting/bank_tables.h"
#include "finance/bank_posting/coding_rules.h"
#include "finance/bank_posting/currency_stock.h"
#include "finance/bank_posting/value_reads.h"
#include "finance/tables/form_helpers.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "sales/invoices/closed_period.h"
#include "ui/dialog_words.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::bank {

using lookup::common::block;
using rt::Value;
using reads::text;
using util::callIfExists;

namespace {

constexpr int kF5 = -4, kF6 = -5, kF11 = -40;

using vab::say;
using vab::yes;

std::string workName() {
  std::string stamp = rt::clock::timeString().substr(0, 8);
  std::erase(stamp, ':');
  return "BD" + stamp;
}

// The title of a descriptor (its head's element 2).
std::string descTitle(const Value& desc) {
  const Value head = desc.isArray() && desc.asArray()->size() > 0 ? desc.asArray()->at(1) : Value();
  return head.isArray() && head.asArray()->size() > 1 ? text(head.asArray()->at(2)) : std::string();
}

// The statement date of the current document (KIVONAT column 3 by its statement).
Value statementDate(table::WorkArea& t, const BankFields& m) {
  const Value statement = m.get(t, kKivonat);
  const Value kiv = kivonat();
  if (statement.numberOr(0) == 0 || !TableDesc::isDescriptor(kiv)) return Value(rt::Date());
  const int back = table::workAreas().current();
  const Value v = lookup::KODKIF(kiv, statement, Value(3), Value(false));
  table::workAreas().select(back);
  return v.isDate() ? v : Value(rt::Date());
}

// The value date of a document: its statement's date, else its own date.
Value valueDate(table::WorkArea& t, const BankFields& m) {
  const Value d = statementDate(t, m);
  if (d.isDate() && !d.asDate().empty()) return d;
  return m.get(t, kDatum);
}

}  // namespace

std::vector<Value> balanceListRows(const std::string& cBankszla, bool byDirection) {
  struct Row {
    std::string key;
    uint32_t recno;
  };
  std::vector<Row> rows;
  table::WorkArea* t = table::workAreas().currentArea();
  if (!t) return {};
  const BankFields m = fieldsOf(*t);
  const std::string account(rt::rtrim(cBankszla));
  const uint32_t back = t->recNo();
  for (t->goTop(); !t->eof(); t->skip(1)) {
    if (t->deleted() || std::string(rt::rtrim(text(m.get(*t, kCsekk)))) != account || m.get(*t, kKivonat).numberOr(0) == 0) continue;
    rows.push_back({balanceOrderKey(statementDate(*t, m), text(m.get(*t, kTipus)), m.get(*t, kSorszam).numberOr(0), byDirection),
                    t->recNo()});
  }
  t->goTo(back);
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
  std::vector<Value> out;
  out.reserve(rows.size());
  for (const Row& r : rows) out.push_back(Value::number(static_cast<double>(r.recno)));
  return out;
}

void BBDEVUSZ(const std::string& cBankszla, int nKeszlPos, int nWork, bool lStockOnly) {
  const std::string question = std::string("Az adott bankbizonylattól|újraszámítja ") +
                               (lStockOnly ? "a készleteket ?" : "az árfolyamot és a készleteket ?");
  if (!yes(callIfExists("RMESSAGEBOX", {Value(), Value(), Value(question), Value(), Value("IN")}))) return;
  table::WorkArea* t = table::workAreas().currentArea();
  if (!t || t->eof()) return;
  const BankFields m = fieldsOf(*t);
  bool allowed = true;
  if (util::logicalIfExists("LVOGAP", {}, false) && !lStockOnly) {
    allowed = rt::isEmpty(m.get(*t, kFeladJel));
  } else if (util::logicalIfExists("ONLFELAD", {}, false)) {
    allowed = true;
  } else if (!lStockOnly) {
    const int back = table::workAreas().current();
    allowed = sales::NAPDELL(valueDate(*t, m));
    table::workAreas().select(back);
  }
  if (!allowed) {
    say("Feladott bizonylat nem értékelhető át !");
    return;
  }
  BBDEVKESZL(cBankszla, 2, nKeszlPos, Value(), nWork, lStockOnly);
}

void BBDEVKELL() {
  const Value desc = bankbiz();
  const Value accounts = sbank();
  if (!TableDesc::isDescriptor(desc) || !TableDesc::isDescriptor(accounts)) {
    say("A bankbizonylatok ebben a telepítésben nincsenek meg !");
    return;
  }
  // The own account: its number and currency.
  Value chosen;
  {
    Value save, area;
    if (!DBSET(accounts, save, Value(0), &area)) {
      DBREST(save);
      return;
    }
    const Value win = Value::array({Value(3), Value(2), Value(24), Value(41), Value(), Value(true), Value(3), Value(1)});
    chosen = callIfExists("KODBROWSE", {accounts, win, Value::array({Value(descTitle(accounts)), Value(WMG("KV"))}),
                                        Value::array({Value(1), Value(5), Value(3)}), Value(), Value(1), Value(5)});
    DBREST(save);
  }
  if (!chosen.isArray() || chosen.asArray()->size() == 0 || rt::isEmpty(chosen.asArray()->at(1))) return;
  const std::string cBankszla = text(chosen.asArray()->at(1));
  const std::string currency = chosen.asArray()->size() >= 2 ? std::string(rt::alltrim(text(chosen.asArray()->at(2)))) : "";
  if (currency.empty() || rt::upper(currency) == "HUF") {
    say("Ft bankszánlánál nincs ellenőrzési lehetőség !");
    return;
  }
  const BankListVisit visit(desc, 1);
  table::WorkArea* t = visit.w();
  if (!t) return;
  const int bankArea = t->number();
  const int nKeszlPos = stockFieldPos();
  if (nKeszlPos <= 0) {
    say("A bankbizonylatokban nincs devizakészlet-nyilvántartás !");
    return;
  }
  const BankFields m = fieldsOf(*t);
  const bool byDirection = util::markerFileFound("BBATERTE.TXT");
  table::workAreas().select(bankArea);
  Value work{workName()};
  const std::vector<Value> rows = balanceListRows(cBankszla, byDirection);
  table::workAreas().select(bankArea);
  const Value workArea = rows.empty() ? Value() : WORKGENA(work, Value::array(rows));
  table::workAreas().select(bankArea);
  if (workArea.isNil()) {
    say("Nincs adott devizanemű bankbizonylat !");
    return;
  }
  struct WorkGone {
    Value& work;
    Value area;
    ~WorkGone() { WORKDEL(work, area); }
  } workGone{work, workArea};
  const int nWork = static_cast<int>(workArea.numberOr(0));
  // The title for the list's time.
  DescView view(desc);
  const std::optional<Value> ledger = sbankField(cBankszla, "SFOKSZAM");
  view.setTitle("Bankbizonylatok készlet adatokkal (" + currency + " " + std::string(rt::alltrim(cBankszla)) + " " +
                std::string(rt::alltrim(ledger ? text(*ledger) : std::string())) + ")");
  rt::PrivateScope scope;
  scope.declare("aOrdNev", Value::array({Value("Dátum+azon.")}));
  scope.declare("aOrdMezo", Value::array({block([byDirection] {
    table::WorkArea* w = table::workAreas().currentArea();
    if (!w || w->eof()) return Value(std::string());
    const BankFields mm = fieldsOf(*w);
    return Value(balanceOrderKey(statementDate(*w, mm), text(mm.get(*w, kTipus)), mm.get(*w, kSorszam).numberOr(0), byDirection));
  }, "{||DtoS(KODKIF(kivonat,BBKIVONAT,3,.F.))+Str(BBSORSZAM,10)}")}));
  // The keys for the list's time.
  const Value keys = callIfExists("SAVSETK");
  struct KeysBack {
    Value keys;
    ~KeysBack() { callIfExists("RESTSETK", {keys}); }
  } keysBack{keys};
  std::string help = WMG("KSP");
  auto recompute = [cBankszla, nKeszlPos, nWork](bool stockOnly) {
    return block([=] {
      BBDEVUSZ(cBankszla, nKeszlPos, nWork, stockOnly);
      const Value browse = callIfExists("GETKBROWS");
      if (browse.isObject()) form::callObj(browse, "RefreshAll");
      return Value();
    }, stockOnly ? "{||BBDevUSz(cBankszla,nKeszlPos,nWork,.T.)}" : "{||BBDevUSz(cBankszla,nKeszlPos,nWork)}");
  };
  if (!NEMATLAGAR()) {
    lookup::common::setKey(kF5, recompute(false));
    help += ",F5:Átszámol az adott bizonylattól";
  }
  lookup::common::setKey(kF6, recompute(true));
  help += ",F6:Egyenleget javít az adott bizonylattól";
  lookup::common::setKey(kF11, block([nWork] {
    util::callOrSay("BBDevFokEll", {Value(nWork)}, "A devizakészlet főkönyvi ellenőrzése");
    return Value();
  }, "{||BBDevFokEll(nWork)}"));
  const std::string cDev = rt::padr(currency, 3);
  const Value amountColumn = Value::array({Value("Dev.összeg"), block([cDev] {
                                             double rate = 0, forint = 0;
                                             int pos = 0;
                                             return Value::number(BBDEVOSSZ(cDev, rate, pos, forint), 2);
                                           }, "{||BBDEVOSSZ(cDev)}"),
                                           Value("N"), Value("999999999.99")});
  const Value rateColumn = Value::array({Value("Dev.szorzó"), block([cDev] {
                                           double rate = 0, forint = 0;
                                           int pos = 0;
                                           BBDEVOSSZ(cDev, rate, pos, forint);
                                           return Value::number(rate, 5);
                                         }, "{||nRate}"),
                                         Value("N"), Value("9999.99999")});
  std::vector<Value> columns{Value(m.field(kSorszam)), Value(m.field(kKivonat))};
  const Value kiv = kivonat();
  if (TableDesc::isDescriptor(kiv)) columns.push_back(Value::array({kiv, Value(m.field(kKivonat)), Value(3)}));
  columns.push_back(Value(m.field(kTipus)));
  columns.push_back(amountColumn);
  columns.push_back(rateColumn);
  columns.push_back(Value(m.field(kOsszeg)));
  columns.push_back(Value(nKeszlPos));
  columns.push_back(Value(nKeszlPos + 1));
  columns.push_back(Value(m.field(kKozlem)));
  const Value view4 = block([bankArea] {
    CurrentAreaBack areaBack;
    table::WorkArea* w = table::workAreas().area(bankArea);
    if (w && !w->eof()) util::callOrSay("BBIZ_KARB", {w->fieldGet(1), Value(4)}, "A bankbizonylat megtekintése");
    return Value();
  }, "{||BBIZ_KARB(BBSORSZAM,4)}");
  const Value win = Value::array({Value(1), Value(1), Value(23), Value(77), Value(), Value(true), Value(3), Value(1)});
  table::workAreas().select(bankArea);
  callIfExists("KODBROWSE", {view.value(), win, Value::array({Value(descTitle(view.value())), Value(help)}),
                             Value::array(columns), Value(), Value(), Value(), Value(), Value(false), Value(), Value(), view4, workArea,
                             Value::array(std::vector<Value>(columns.size(), Value(false)))});
  table::workAreas().select(bankArea);
}

VAB_REGISTER(finance_bank_currency_balance_list) {
  rt::registerEntryPoint("BBDEVKELL", [](rt::Args) {
    BBDEVKELL();
    return Value();
  }, 0, 0);
  rt::registerFunction("BBDEVUSZ", [](rt::Args a) {
    BBDEVUSZ(a[1].stringOr(""), static_cast<int>(a[2].numberOr(0)), static_cast<int>(a[3].numberOr(0)), !rt::isEmpty(a[4]));
    return Value();
  }, 3, 4);
}

}  // namespace vab::finance::bank
