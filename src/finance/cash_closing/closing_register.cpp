// PNAPLO_LST: the register of the closings in a browse (one desk's closings or every desk's,
// deleted ones on request in the highlight colour); Enter shows the vouchers of a closing, F4
// prints its cash book again, F9 deletes it (PN_TOROL) when it is its desk's last closing.
#include <unistd.h>

#include <string>
#include <vector>

#include "app/menu/dispatch.h"
#include "db/access/access.h"
#include "finance/cash_closing/closing.h"
#include "finance/cash_closing/closing_detail.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/lock_wait.h"
#include "util/workarea_save.h"

namespace vab::finance::closing {

using rt::Value;
using util::callIfExists;
using namespace detail;

namespace {

constexpr int kF4 = -3;
constexpr int kF9 = -8;
constexpr int kLockTries = 200;

// The deletion needs the right the menu gives the closing by date; a right that cannot be told
// refuses (only the unrestricted level passes).
bool closingRight() {
  Value required = menuRightOf("PENZZAR()");
  Value user;
  rt::findVar("nIllKulcs", user);
  if (required.isString()) {
    const std::string t(rt::alltrim(required.asString()));
    if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos) required = Value(rt::val(t));
  }
  if (required.isNil()) return user.isNumeric() && user.asNumber() >= 9;
  return ILLVIZSG(required, user);
}

// Whether `record` of the register is its desk's last closing (deleted ones hidden). Leaves the
// area on `record`.
bool isLastClosing(table::WorkArea& w, uint32_t record) {
  DeletedHidden hidden;
  w.goTo(record);
  if (w.eof() || w.deleted()) {
    w.goTo(record);
    return false;
  }
  const double desk = w.fieldGet(7).numberOr(0);
  bool last = false;
  w.goBottom();
  if (severalDesks()) {
    for (; !w.eof() && !w.bof(); w.skip(-1))
      if (w.fieldGet(7).numberOr(-1) == desk) {
        last = w.recNo() == record;
        break;
      }
  } else {
    last = !w.eof() && w.recNo() == record;
  }
  w.goTo(record);
  return last;
}

// The day a deletion is checked against the closed periods: the closing's last day, or for a
// voucher-range closing the day of its last voucher (of its desk, up to its last number).
rt::Date checkedDay(const Value& bound, const Value& desk) {
  if (bound.isDate()) return bound.asDate();
  DeletedHidden hidden;
  TableVisit visit("ptarfej", 1);
  table::WorkArea* h = visit.w();
  if (!h) return {};
  if (!h->seek(keyFor(*h, bound), true)) {
    if (h->eof()) h->goBottom();
  }
  for (; !h->eof() && !h->bof(); h->skip(-1)) {
    if (compareNumbers(h->fieldGet(1), bound) > 0 || h->deleted() || !deskMatches(*h, desk)) continue;
    const Value d = h->fieldGet(3);
    return d.isDate() ? d.asDate() : rt::Date();
  }
  return {};
}

bool deletionAllowed(table::WorkArea& w) {
  if (util::logicalIfExists("LVOGAP", {}, false)) return true;
  const rt::Date day = checkedDay(w.fieldGet(2), w.fieldGet(7));
  if (day.empty()) return true;
  // NAPDELL says its own refusal; without it the closed periods cannot be told: refused.
  if (!rt::functionExists("NAPDELL")) {
    say("A lezárt időszakok nem ellenőrizhetők, a zárás nem törölhető !");
    return false;
  }
  return rt::callFunction("NAPDELL", {Value(day)}).logicalOr(false);
}

}  // namespace

void PN_TOROL(const Value& desc) {
  const Value browse = callIfExists("GETKBROWS");
  table::WorkArea* w = currentOrOpened(desc.isNil() ? rt::publics::get("pnaplo") : desc, 1);
  if (!w) return;
  const int area = w->number();
  const uint32_t record = w->recNo();
  if (!closingRight()) {
    say(util::pick3("Az adott funkció kezdeményezésére nem illetékes !", "Kein Befugniss um dieses Function zu starten !",
                    "You are not authorized to use this function !"), {.title = rt::Value(util::pick3("Illetékességi szint hiba", "Befugnissfehler", "Insufficient privileges"))});
    return;
  }
  if (record == 0 || record > w->lastRec() || !isLastClosing(*w, record)) {
    say("Csak az utolsó zárás törölhető !");
    return;
  }
  if (!deletionAllowed(*w)) {
    table::workAreas().select(area);
    w->goTo(record);
    return;
  }
  table::workAreas().select(area);
  w->goTo(record);
  if (!askYes("Valóban törölni kívánja  ?", {.title = rt::Value("Törlés !")})) return;
  // The test again and the zeroing under the register's lock, committed before it is let go: a
  // closing of the desk meanwhile either follows this deletion or makes it refused.
  const bool held = util::waitForLock([&] { return w->flock(); }, {kLockTries * 50, 50, false, Value(w->number()), DBIO_FLOCK});
  if (!held) {
    say("A pénztárnaplót más munkahely zárolja, a zárás most nem törölhető !");
    return;
  }
  bool deleted = false;
  {
    struct Unlock {
      table::WorkArea* w;
      ~Unlock() { w->unlockAll(); }
    } unlock{w};
    if (!isLastClosing(*w, record)) {
      say("Csak az utolsó zárás törölhető !");
    } else {
      for (int f = 3; f <= 6; ++f) w->fieldPut(f, Value::number(0, 2));
      w->deleteRecord();
      w->commit();
      deleted = true;
    }
  }
  table::workAreas().select(area);
  w->goTo(record);
  if (deleted && browse.isObject()) form::callObj(browse, "RefreshAll");
}

void PNAPLO_LST() {
  const Value desc = rt::publics::get("pnaplo");
  if (!TableDesc::isDescriptor(desc)) {
    say("A pénztárnapló nem nyitható meg !");
    return;
  }
  // 1. Deleted closings shown on request.
  const bool showDeleted = askYes(util::pick3("A törölt zárásokat is listázza ?", "Gelöschte Kassensalden auflisten ?", "List deleted balances ?"));
  rt::Settings& set = rt::currentTask().settings;
  const bool deletedWas = set.deleted;
  set.deleted = !showDeleted;
  struct DeletedBack {
    rt::Settings& set;
    bool was;
    ~DeletedBack() { set.deleted = was; }
  } deletedBack{set, deletedWas};
  // 2.
  Value save, areaValue;
  if (!DBSET(desc, save, Value(1), &areaValue)) return;
  table::WorkArea* w = table::workAreas().area(static_cast<int>(areaValue.numberOr(0)));
  if (!w) {
    DBREST(save);
    return;
  }
  // 3.-4. Columns and scope.
  std::vector<Value> cols;
  Value bBof, bEof;
  w->goTop();
  if (!severalDesks()) {
    cols = {Value(1), Value(2), Value(3), Value(4), Value(5), Value(6)};
  } else {
    const Value chosen = util::callOrSay("PENZTARBE", {Value(), Value(true)}, "A pénztár választás (PENZTARBE)");
    const double desk = chosen.numberOr(0);
    const bool currency = rt::publics::get("DEVIZAS").logicalOr(false) && util::logicalIfExists("VANDEVPENZ", {}, false);
    cols = {Value(1), Value(2), Value(7)};
    if (currency) cols.emplace_back(8);
    for (int f = 3; f <= 6; ++f) cols.emplace_back(f);
    const Value penztar = rt::publics::get("penztar");
    cols.push_back(Value::array({Value(util::pick3("Pénztár neve", "Kassenname", "Checkout")),
                                 Value(rt::CodeBlock::fromFunction([penztar](rt::Args) {
                                   table::WorkArea* cur = table::workAreas().currentArea();
                                   if (!cur) return Value(std::string(15, ' '));
                                   CurrentAreaBack back;
                                   return lookup::KODKIF(penztar, cur->fieldGet(7), Value(2), Value(false));
                                 }, "KODKIF(penztar,PNPENZTAR,2)")),
                                 Value("C"), Value("")}));
    if (desk > 0 && desk < 99) {
      if (!w->seek(Value::number(desk, 0), false)) {
        say("Nincs zárás adat az adott pénztárban !", {.title = rt::Value("Nincs adat !")});
        DBREST(save);
        return;
      }
      bBof = Value(rt::CodeBlock::fromFunction([desk](rt::Args) {
        table::WorkArea* cur = table::workAreas().currentArea();
        return Value(!cur || cur->bof() || cur->fieldGet(7).numberOr(0) < desk);
      }, "{||Bof() .OR. PNPENZTAR<nPenztar}"));
      bEof = Value(rt::CodeBlock::fromFunction([desk](rt::Args) {
        table::WorkArea* cur = table::workAreas().currentArea();
        return Value(!cur || cur->eof() || cur->fieldGet(7).numberOr(0) > desk);
      }, "{||Eof() .OR. PNPENZTAR>nPenztar}"));
    }
  }
  // 5. F4 the cash book of the row, F9 its deletion.
  auto rowArgs = [] {
    table::WorkArea* cur = table::workAreas().currentArea();
    if (!cur) return std::vector<Value>{};
    return std::vector<Value>{cur->fieldGet(1), cur->fieldGet(2), cur->fieldGet(7)};
  };
  const Value f4(rt::CodeBlock::fromFunction([rowArgs](rt::Args) {
    const std::vector<Value> a = rowArgs();
    if (a.empty()) return Value();
    CurrentAreaBack back;
    util::callOrSay("PKONYV", a, "A pénztárnapló nyomtatása (PKONYV)");
    return Value();
  }, "{||PKONYV(PNDATUM,PNZDATUM,PNPENZTAR)}"));
  const Value f9(rt::CodeBlock::fromFunction([desc](rt::Args) {
    PN_TOROL(desc);
    return Value();
  }, "{||PN_TOROL(pnaplo)}"));
  const Value previousF4 = callIfExists("SETKEY_R", {Value(kF4), f4});
  const Value previousF9 = callIfExists("SETKEY_R", {Value(kF9), f9});
  struct KeysBack {
    Value f4, f9;
    ~KeysBack() {
      callIfExists("SETKEY_R", {Value(kF4), f4});
      callIfExists("SETKEY_R", {Value(kF9), f9});
    }
  } keysBack{previousF4, previousF9};
  // 6. The browse.
  const Value enter(rt::CodeBlock::fromFunction([rowArgs](rt::Args) {
    const std::vector<Value> a = rowArgs();
    if (a.empty()) return Value();
    CurrentAreaBack back;
    util::callOrSay("PTAR_DLST", a, "A zárási időszak bizonylatai (PTAR_DLST)");
    return Value();
  }, "{||PTAR_DLST(PNDATUM,PNZDATUM,PNPENZTAR)}"));
  const Value colour(rt::CodeBlock::fromFunction([](rt::Args) {
    table::WorkArea* cur = table::workAreas().currentArea();
    return cur && cur->deleted() ? Value::array({Value(1), Value(2)}) : Value::array({Value(3), Value(4)});
  }, "{||IIf(Deleted(),{1,2},{3,4})}"));
  const std::string help =
      WMG("K") + util::pick3(",Bizonylatok:Enter,F4:Pénztárnapló nyomtatás,F9:Törlés", ",Belege:Enter,F4:Kassensaldo drucken,F9:Löschen",
                             ",Vouchers:Enter,F4:Print cash balance,F9:Delete");
  const Value win = Value::array({Value(0), Value(0), Value(23), Value(77), Value(), Value(true), Value(3), Value(1)});
  const Value title = Value(TableDesc(desc).title());
  const Value sums = Value::array({Value(4), Value(5)});
  callIfExists("KODBROWSE", {desc, win, Value::array({title, Value(help)}), Value::array(cols), sums, Value(), Value(),
                             Value::array(std::vector<Value>(cols.size(), colour)), Value(false), bBof, bEof, enter, Value(),
                             Value::array(std::vector<Value>(cols.size(), Value(false)))});
  // 7.
  if (table::WorkArea* cur = table::workAreas().area(static_cast<int>(areaValue.numberOr(0)))) table::workAreas().select(cur->number());
  DBREST(save);
}

VAB_REGISTER(finance_cash_closing_register) {
  rt::registerEntryPoint("PNAPLO_LST", [](rt::Args) {
    PNAPLO_LST();
    return Value();
  }, 0, 0);
  rt::registerFunction("PN_TOROL", [](rt::Args a) {
    PN_TOROL(a[1]);
    return Value();
  }, 0, 1);
}

}  // namespace vab::finance::closing
