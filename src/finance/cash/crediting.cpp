// Crediting cash vouchers: PTJOVAIR lists the vouchers that meet the criteria and F5 (PT_JOVA)
// writes the crediting voucher of the one under the cursor, a voucher of the other kind with the
// same items and amounts, today's date and its own number. The crediting voucher is stored as a
// new voucher of the window is: one document write unit (number, items, header), its number
// drawn in the series of the credited voucher's desk and the new kind, so a station stopped part
// way leaves nothing half written and two stations crediting at once draw two numbers.
#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/cash/desks.h"
#include "finance/cash/voucher_items.h"
#include "finance/cash/voucher_save.h"
#include "finance/cash/voucher_window.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/lists/genlev.h"
#include "print/lists/query_select.h"
#include "print/lists/work_tables.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::cash {

using rt::Value;
using util::callIfExists;

namespace {

bool yesAnswer(const Value& answer) {
  const std::string a = rt::upper(rt::alltrim(answer.stringOr("")));
  return !a.empty() && std::string("IJY").find(a[0]) != std::string::npos;
}

table::WorkArea* headerArea() {
  const Value desc = rt::publics::get("ptarfej");
  if (!TableDesc::isDescriptor(desc)) return nullptr;
  return table::workAreas().area(table::workAreas().areaOf(TableDesc(desc).alias()));
}

}  // namespace

std::string VANJOGCIM(const Value& title) {
  std::string result = "ZZZ";
  const std::string wanted = title.isString() ? title.asString() : std::string();
  if (rt::alltrim(wanted).empty()) return result;
  table::WorkArea* h = headerArea();
  if (!h) return result;
  const Value number = h->fieldGet(1);
  CurrentAreaBack back;
  TableVisit items("ptartet", 1);
  table::WorkArea* t = items.w();
  if (!t) return result;
  const uint32_t rec = t->recNo();
  if (t->seek(number, false)) {
    for (; !t->eof() && rt::valuesEqual(t->fieldGet(1), number, true); t->skip(1)) {
      if (!t->deleted() && rt::rtrim(t->fieldGet(3).stringOr("")) == rt::rtrim(wanted)) {
        result = wanted;
        break;
      }
    }
  }
  t->goTo(rec);
  return result;
}

bool PT_JOVA(const Value& number) {
  table::WorkArea* h = headerArea();
  if (!h || h->eof()) return false;
  const uint32_t credited = h->recNo();
  const int area = h->number();
  struct Back {
    int area;
    uint32_t rec;
    ~Back() {
      if (table::WorkArea* a = table::workAreas().area(area)) {
        table::workAreas().select(area);
        a->goTo(rec);
      }
    }
  } back{area, credited};
  rt::PrivateScope scope;
  if (!yesAnswer(callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A jóváíró bizonylat készítés folytatható ?"), Value(), Value("IN")})))
    return false;
  // The crediting voucher in the form's values: the credited header, the other kind, today.
  VoucherWindow w;
  w.nJel = 1;
  w.aGet = scope.declare("aGet", Value::array(std::vector<Value>(static_cast<size_t>(aGetSize()))));
  const ItemLayout l = windowLayout();
  GETTOR(w.aGet, l);
  for (int i = 1; i <= P_FEJ_LEN() && i <= h->fieldCount(); ++i) aGetPut(w.aGet, i, h->fieldGet(i));
  const std::string oldKind = h->fieldGet(kKind).stringOr("");
  w.cBeKi = oldKind == "K" ? "B" : "K";
  w.cIrany = w.cBeKi == "B" ? "+" : "-";
  w.nPenztar = h->fieldCount() >= kDesk ? h->fieldGet(kDesk) : Value();
  const Value currency = h->fieldCount() >= kCurrency ? h->fieldGet(kCurrency) : Value();
  w.cDev = currency.isString() && !rt::alltrim(currency.asString()).empty() ? std::string(rt::alltrim(currency.asString())) : "HUF";
  w.lFt = PTFT(Value(w.cDev));
  w.lAzonEves = rt::alltrim(util::varValue("cPBiz_Pic").stringOr("")).size() > 0 &&
                util::varValue("cPBiz_Pic").stringOr("").size() > 6;
  // The items of the credited voucher (its deleted ones left out).
  aGetPut(w.aGet, kNumber, number);
  const int found = TETOLVASO(w.aGet, l);
  if (found > l.rows) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A bizonylat tételei nem férnek a jóváíró bizonylatba !")});
    return false;
  }
  table::workAreas().select(area);
  h->goTo(credited);
  aGetPut(w.aGet, kNumber, Value(0));
  aGetPut(w.aGet, kKind, Value(w.cBeKi));
  aGetPut(w.aGet, kDate, Value(rt::clock::today()));
  aGetPut(w.aGet, kFulfilment, Value(rt::clock::today()));
  if (found > 0) {
    const int p = l.rowStart(1) + kRowText;
    const std::string text(rt::alltrim(aGetAt(w.aGet, p).stringOr("")));
    const std::string full = aGetAt(w.aGet, p).stringOr("");
    const size_t loaded = rt::utf8Length(full);
    const size_t width = loaded > 0 ? loaded : 35;  // the text field as loaded, padded to its width
    if (rt::utf8Length(text) + 8 < width) aGetPut(w.aGet, p, Value(rt::padr(text + " jóváír.", width)));
  }
  // The number series of the credited voucher's desk and the new kind.
  std::string series = util::varValue("cTphKod").stringOr("");
  if (w.lAzonEves) series = SORSZGEN(w.nPenztar, Value(w.cBeKi));
  scope.declare("cTphKod", Value(series));
  const bool written = saveVoucher(w);
  if (w.locked) {
    if (table::WorkArea* a = headerArea()) a->dbrunlock(static_cast<uint32_t>(w.lockedRecord));
    w.locked = false;
  }
  if (!written) return false;
  if (yesAnswer(callIfExists("RMESSAGEBOX", {Value(), Value("Nyomtatás !"), Value("Bizonylat nyomtatás indítható ?"), Value(), Value("IN")})))
    util::callOrSay("PTARBNY", {aGetAt(w.aGet, kNumber)}, "A pénztárbizonylat nyomtatása (PTARBNY)");
  return true;
}

void PTJOVAIR() {
  const Value head = rt::publics::get("ptarfej");
  if (!TableDesc::isDescriptor(head)) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A pénztárbizonylatok ebben a telepítésben nincsenek meg !")});
    return;
  }
  if (!DBSELECT(head, Value(false), Value(1))) return;  // DBSELECT has said why
  table::WorkArea* h = table::workAreas().currentArea();
  const int area = h->number();
  const std::string title = "Pénztárbitonylatok jóváírása";
  // The criteria: date, partner code, partner name, kind, legal title.
  Value titleCrit = Value::array({Value("Jogcím"), Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value("   "); })), Value("C")});
  const Value criteria = Value::array({Value(3), Value(4), Value(5), Value(2), titleCrit});
  const Value kindValid = rt::CodeBlock::fromFunction([](rt::Args) { return callIfExists("GLELL", {Value(" BK")}); });
  const Value partnerValid = rt::CodeBlock::fromFunction([](rt::Args) {
    return callIfExists("KODELLEDIT", {rt::publics::get("partner"), Value(false), Value(true), Value(), Value(2),
                                       util::varValue("PartFoSp"), Value(2)});
  });
  const Value titleValid = rt::CodeBlock::fromFunction([](rt::Args) {
    // Without a legal-title table there is nothing to check the title against: the criterion
    // still selects by the items' own title codes.
    if (!VANDBFILE("KPJC")) return Value(true);
    return callIfExists("KODELLEDIT", {rt::publics::get("kpjc"), Value(true), Value(true), Value(true), callIfExists("JCINDEX")});
  });
  const Value specs = Value::array({Value::array({Value(true)}), Value::array({Value(true), partnerValid}), Value(),
                                    Value::array({Value(), kindValid, Value("!")}), Value::array({Value(), titleValid, Value("999")})});
  std::vector<Value> genArgs{Value(0), head,
                             Value::array({Value(7), Value(17), Value(13), Value(60), Value(), Value(true), Value(3), Value(1)}),
                             Value(title), criteria, specs, Value(12), Value(22)};
  // By name, as the other lists ask for their criteria.
  const Value felt = rt::callFunction("GENLEV", rt::Args(std::span<Value>(genArgs)));
  callIfExists("ABLAKZAR");
  if (!felt.isArray() || felt.asArray()->items.empty()) return;
  // A voucher meets the title criterion when it has an item of the title entered.
  const Value row5 = felt.asArray()->size() >= 5 ? felt.asArray()->at(5) : Value();
  const Value entered = row5.isArray() && !row5.asArray()->items.empty() ? row5.asArray()->at(row5.asArray()->size()) : row5;
  titleCrit.asArray()->at(2) = Value(rt::CodeBlock::fromFunction([entered](rt::Args) { return Value(VANJOGCIM(entered)); }));
  const int secs = static_cast<int>(rt::clock::secondsSinceMidnight());
  char name[16];
  std::snprintf(name, sizeof name, "%02d%02d%02d", secs / 3600 % 24, secs / 60 % 60, secs % 60);
  std::string work(name);
  table::workAreas().select(area);
  h->goTop();
  DeletedHidden hidden;
  const Value workArea = TEMPLSTGEN(Value(), felt, work, criteria);
  table::workAreas().select(area);
  // Without any criterion the list is the table itself: no work table then.
  const bool own = workArea.isNumeric() && static_cast<int>(workArea.asNumber()) == area;
  table::WorkArea* wa = workArea.isNumeric() ? table::workAreas().area(static_cast<int>(workArea.asNumber())) : nullptr;
  if (!wa || wa->lastRec() == 0) {
    callIfExists("MMG", {Value(2)});
  } else {
    const Value enter = rt::CodeBlock::fromFunction([](rt::Args) {
      CurrentAreaBack back;
      if (table::WorkArea* a = headerArea()) PTAR_KARB(a->fieldGet(1), 4);
      return Value();
    });
    const Value f5 = rt::CodeBlock::fromFunction([](rt::Args) {
      CurrentAreaBack back;
      if (table::WorkArea* a = headerArea()) PT_JOVA(a->fieldGet(1));
      return Value();
    });
    const Value previousF5 = callIfExists("SETKEY_R", {Value(-4), f5});
    struct KeyBack {
      Value previous;
      ~KeyBack() { callIfExists("SETKEY_R", {Value(-4), previous}); }
    } keyBack{previousF5};
    const Value columns = Value::array({Value(1), Value(2), Value(3), Value(4), Value(6), Value(5)});
    const std::string help = WMG("KP") + "," + LMG(3) + ",F5:Jóváírás";
    // The list's title goes to the browse; the shared descriptor keeps its own.
    callIfExists("KODBROWSE", {head, Value::array({Value(0), Value(0), Value(24), Value(77), Value(), Value(true), Value(3), Value(1)}),
                               Value::array({Value(title), Value(help)}), columns, Value(), Value(), Value(), Value(), Value(false),
                               Value(), Value(), enter, own ? Value() : workArea, Value::array(std::vector<Value>(6, Value(false)))});
  }
  if (workArea.isNumeric() && !own) WORKDEL(Value(work), workArea);
  table::workAreas().select(area);
}

VAB_REGISTER(finance_cash_crediting) {
  rt::registerEntryPoint("PTJOVAIR", [](rt::Args) {
    PTJOVAIR();
    return Value();
  }, 0, 0);
  rt::registerFunction("PT_JOVA", [](rt::Args a) { return PT_JOVA(a[1]), Value(); }, 1, 1);
  rt::registerFunction("VANJOGCIM", [](rt::Args a) { return Value(VANJOGCIM(a[1])); }, 1, 1);
}

}  // namespace vab::finance::cash
