// The currency stock check list PBDEVKELL: the vouchers of one currency desk with the stock and
// its forint value stored on each, over a work table of their record numbers (in voucher-number
// or date order); F5 recomputes the expense rates and the stocks, F6 the stocks only, from the
// voucher under the cursor on (PBDEVUSZ). The list's title goes to the browse (the shared
// descriptor stays as it is); the work table goes on every way out.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/cash/desks.h"
#include "finance/cash/voucher_window.h"
#include "finance/cash_closing/currency_stock.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "sales/invoices/closed_period.h"
#include "ui/dialog_words.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::closing {

using rt::Value;

namespace {

constexpr int kDate = 3;          // PTDATUM
constexpr int kPostingMark = 20;  // the posting mark of the installation whose vouchers carry it there

using vab::say;

using vab::yes;

Value ask(const std::string& text) { return util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text), Value("IN")}); }

// The work table's name: the time of day without its colons.
std::string workName() {
  const int secs = static_cast<int>(rt::clock::secondsSinceMidnight());
  char name[16];
  std::snprintf(name, sizeof name, "%02d%02d%02d", secs / 3600 % 24, secs / 60 % 60, secs % 60);
  return name;
}

// The record numbers of the desk's live vouchers, in voucher-number order or (stable) by date.
std::vector<Value> deskVouchers(table::WorkArea& t, double desk, bool byDate) {
  struct Row {
    rt::Date date;
    uint32_t recno;
  };
  std::vector<Row> rows;
  for (t.goTop(); !t.eof(); t.skip(1)) {
    if (t.deleted() || t.fieldCount() < 15 || t.fieldGet(15).numberOr(0) != desk) continue;
    const Value d = t.fieldGet(kDate);
    rows.push_back({d.isDate() ? d.asDate() : rt::Date(), t.recNo()});
  }
  if (byDate) std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.date < b.date; });
  std::vector<Value> out;
  out.reserve(rows.size());
  for (const Row& r : rows) out.push_back(Value::number(r.recno));
  return out;
}

}  // namespace

void PBDEVKELL() {
  Value work{workName()};
  const Value head = rt::publics::get("ptarfej");
  if (!TableDesc::isDescriptor(head)) {
    say("A pénztárbizonylatok ebben a telepítésben nincsenek meg !");
    return;
  }
  Value save, area;
  if (!DBSET(head, save, Value(1), &area)) return say("A pénztárbizonylatok nem nyithatók meg !");
  struct Back {
    Value& save;
    ~Back() { DBREST(save); }
  } back{save};
  table::WorkArea* t = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  if (!t) return;
  const int nKeszlPos = t->fieldPos("PTDKESZL");
  const Value desk = cash::PENZTARBE(Value(false));
  table::workAreas().select(t->number());
  if (desk.isNil()) return say("Nincs pénztár megadva !");  // no desk at all
  if (desk.numberOr(0) == 0) return;
  const std::string cDev = cash::DEVSET(lookup::KODKIF(rt::publics::get("penztar"), desk, Value(4), Value(false)));
  table::workAreas().select(t->number());
  if (cDev == "HUF") return say("Ft pénztárnál nincs ellenőrzési lehetőség !");
  if (nKeszlPos <= 0) return say(cDev + " pénztárnál nincs devizakészlet-nyilvántartás !");
  t->goTop();
  const std::string order = ask("A bizonylatok rögzítésénél eltért a dátum szerinti sorrendtől ?").stringOr("");
  table::workAreas().select(t->number());
  const std::vector<Value> found = deskVouchers(*t, desk.numberOr(0), rt::upper(order.substr(0, 1)) == "I");
  const Value workArea = found.empty() ? Value() : WORKGENA(work, Value::array(found));
  table::workAreas().select(t->number());
  if (workArea.isNil()) {
    say("Nincs adott devizanemű pénztárbizonylat !");
    if (!found.empty()) WORKDEL(work);
    return;
  }
  struct WorkGone {
    Value& work;
    Value area;
    ~WorkGone() { WORKDEL(work, area); }
  } workGone{work, workArea};
  // The keys: F5 (rates and stocks) unless the installation leaves the rates alone, F6 (stocks).
  const Value keys = util::callIfExists("SAVSETK");
  struct KeysBack {
    Value keys;
    ~KeysBack() { util::callIfExists("RESTSETK", {keys}); }
  } keysBack{keys};
  std::string help = WMG("KSP");
  const int nWork = static_cast<int>(workArea.numberOr(0));
  auto recompute = [cDev, nKeszlPos, nWork](Value stockOnly) {
    return rt::CodeBlock::fromFunction([=](rt::Args) {
      PBDEVUSZ(cDev, nKeszlPos, stockOnly, nWork);
      const Value browse = util::callIfExists("GETKBROWS");
      if (browse.isObject()) form::callObj(browse, "RefreshAll");
      return Value();
    });
  };
  const std::string firm = rt::upper(FELHNEV());
  if (!firm.starts_with("VOGAP ALU") && !firm.starts_with("FEMUS")) {
    util::callIfExists("SETKEY_R", {Value(-4), Value(recompute(Value()))});
    help += ",F5:Átszámol az adott bizonylattól";
  }
  util::callIfExists("SETKEY_R", {Value(-5), Value(recompute(Value(true)))});
  help += ",F6:Egyenleget javít az adott bizonylattól";
  const Value forintColumn = Value::array({Value("Forint összeg"), rt::CodeBlock::fromFunction([](rt::Args) {
                                             table::WorkArea* v = table::workAreas().currentArea();
                                             if (!v || v->eof()) return Value::number(0, 2);
                                             return Value::number(forintOf(v->fieldGet(6).numberOr(0), v->fieldGet(18).numberOr(0)), 2);
                                           }),
                                           Value("N"), Value("9999999999.99")});
  const Value columns = Value::array({Value(1), Value(2), Value(3), Value(6), Value(18), forintColumn, Value(nKeszlPos),
                                      Value(nKeszlPos + 1)});
  const Value view = rt::CodeBlock::fromFunction([](rt::Args) {
    CurrentAreaBack areaBack;
    table::WorkArea* v = table::workAreas().currentArea();
    if (v && !v->eof()) cash::PTAR_KARB(v->fieldGet(1), 4);
    return Value();
  });
  const Value win = Value::array({Value(1), Value(1), Value(23), Value(77), Value(), Value(true), Value(3), Value(1)});
  util::callIfExists("KODBROWSE", {head, win, Value::array({Value("Pénztárbizonylatok pénzkészlet adatokkal"), Value(help)}),
                                   columns, Value(), Value(), Value(), Value(), Value(false), Value(), Value(), view, workArea,
                                   Value::array(std::vector<Value>(8, Value(false)))});
  table::workAreas().select(t->number());
}

void PBDEVUSZ(const std::string& cDev, int nKeszlPos, const Value& lCsakKeszlArg, int nWork) {
  const bool stockOnly = !lCsakKeszlArg.isNil() && lCsakKeszlArg.logicalOr(true);
  const std::string question = std::string("Az adott pénztárbizonylattól|újraszámítja ") +
                               (stockOnly ? "a készleteket ?" : "az árfolyamot és a készleteket ?");
  if (!yes(util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(question), Value("IN")}))) return;
  table::WorkArea* t = table::workAreas().currentArea();
  if (!t || t->eof()) return;
  bool allowed = true;
  if (util::logicalIfExists("LVOGAP", {}, false) && !stockOnly) {
    allowed = t->fieldCount() >= kPostingMark && rt::alltrim(t->fieldGet(kPostingMark).stringOr("")).empty();
  } else if (util::logicalIfExists("ONLFELAD", {}, false)) {
    allowed = true;
  } else if (!stockOnly) {
    const int back = table::workAreas().current();
    allowed = sales::NAPDELL(t->fieldGet(kDate));
    table::workAreas().select(back);
  }
  if (!allowed) {
    say("Feladott bizonylat nem értékelhető át !");
    return;
  }
  PTDEVKESZL(cDev, 2, nKeszlPos, Value(), true, stockOnly, nWork);
}

VAB_REGISTER(finance_closing_stock_check) {
  rt::registerEntryPoint(
      "PBDEVKELL",
      [](rt::Args) {
        PBDEVKELL();
        return Value();
      },
      0, 0);
  rt::registerFunction(
      "PBDEVUSZ",
      [](rt::Args a) {
        PBDEVUSZ(a[1].stringOr(""), static_cast<int>(a[2].numberOr(0)), a[3], static_cast<int>(a[4].numberOr(0)));
        return Value();
      },
      2, 4);
}

}  // namespace vab::finance::closing
