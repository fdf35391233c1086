// KONT_LST: the coding list of one cash voucher's items. Enter changes an item; with many items
// F4 adds one, F9 deletes one and F6 splits the VAT off. On Esc the items must add up to the
// voucher amount; wrongly coded items are said and may be left so; with "KOMPKONT.TXT" the voucher
// is then marked as coded. The list's title goes to the browse (the item table's shared
// descriptor keeps its own); the deleted-records setting, the keys and the work area come back.
#include <string>
#include <vector>

#include "finance/cash_closing/voucher_coding.h"
#include "finance/tables/ledger_checks.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "sales/helpers/write_unit.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::closing {

using lookup::common::block;
using lookup::common::setKey;
using rt::Value;
using util::callIfExists;

namespace {

constexpr int kF4 = -3, kF6 = -5, kF9 = -8;

void say(const std::string& text) { callIfExists("RMESSAGEBOX", {MESSAGW(), Value(), Value(text)}); }
bool yes(const Value& answer) {
  const std::string a = answer.isString() ? std::string(rt::alltrim(answer.asString())) : std::string();
  return !a.empty() && std::string("IJY").find(static_cast<char>(std::toupper(static_cast<unsigned char>(a[0])))) != std::string::npos;
}
bool ask(const std::string& text) { return yes(callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text), Value(), Value("IN")})); }
std::string text(const Value& v) { return v.isString() ? v.asString() : std::string(); }

Value colourPair(bool highlight) {
  return highlight ? Value::array({Value(1), Value(2)}) : Value::array({Value(3), Value(4)});
}

// The voucher number as trimmed text.
std::string numberText(const Value& number) {
  if (number.isString()) return std::string(rt::alltrim(number.asString()));
  return std::string(rt::alltrim(DATATOSTR(number)));
}

}  // namespace

void KONT_LST(const Value& number, const Value& amount) {
  table::WorkArea* head = table::workAreas().currentArea();
  const Value items = rt::publics::get("ptartet");
  if (!head || !TableDesc::isDescriptor(items)) return;
  // Enter on an empty list (the cursor past the last voucher) has no voucher to code.
  if (number.isNil()) return;
  const int headArea = head->number();
  // The deleted records are shown for the list's time.
  bool& hide = rt::currentTask().settings.deleted;
  struct DeletedBack {
    bool& hide;
    bool was;
    ~DeletedBack() { hide = was; }
  } deletedBack{hide, hide};
  // A voucher posted in a "KOMPKONT.TXT" installation is not coded again.
  if (KOMPKONT() && head->fieldCount() >= 20 && !rt::alltrim(text(head->fieldGet(20))).empty()) {
    PFELADVOLT();
    return;
  }
  hide = false;
  sales::changeUnitsFinish("PTARKONT");
  table::workAreas().select(headArea);
  const bool kett = util::varValue("lKett").logicalOr(false);
  Value save, area;
  if (!DBSET(items, save, Value(1), &area)) {
    DBREST(save);
    return;
  }
  table::WorkArea* t = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  if (t && t->seek(number, false) && !t->eof() && sales::sameDocumentNumber(t->fieldGet(1), number)) {
    const uint32_t first = t->recNo();
    const bool many = rt::alltrim(DATATOSTR(t->fieldGet(2))).size() > 1 || util::markerFileFound("PBTETBOV.TXT");
    // The list's own keys go back to what they were, also where the key blocks are not saved.
    const Value oldF4 = lookup::common::keyOf(kF4), oldF6 = lookup::common::keyOf(kF6), oldF9 = lookup::common::keyOf(kF9);
    const Value keys = callIfExists("SAVSETK");
    std::string help = WMG("K") + ",Enter:Módosít";
    double top = 8;
    const int itemArea = t->number();
    auto field = [itemArea](int n) {
      table::WorkArea* w = table::workAreas().area(itemArea);
      return w && !w->eof() ? w->fieldGet(n) : Value();
    };
    if (many) {
      if (callIfExists("RMAXROW").numberOr(24) < 30) top -= 14;
      setKey(kF4, block([=] {
        ItemFormArgs a;
        a.number = number;
        a.mode = 1;
        a.amount = amount;
        a.account = field(4);
        a.text = field(5);
        a.title = field(3);
        a.manyItems = Value(true);
        KKIEG_KARB(a);
        return Value();
      }, "{||KKIEG_KARB(nSorsz,1,nOsszeg,PTTFOKSZ,PTTSZOVEG,,PTTKPJOG)}"));
      setKey(kF9, block([=] {
        ItemFormArgs a;
        a.number = number;
        a.mode = 3;
        a.amount = amount;
        a.manyItems = Value(true);
        KKIEG_KARB(a);
        return Value();
      }, "{||KKIEG_KARB(nSorsz,3,nOsszeg,,,,,.T.)}"));
      setKey(kF6, block([=] {
        PAFAGEN(number, amount);
        return Value();
      }, "{||PAFAGEN(nSorsz,nOsszeg)}"));
      help += ",F4:Uj tétel,F9:Töröl,F6:ÁFA tétel gen.";
    }
    std::vector<Value> columns{Value(2), Value(3), Value(4)};
    if (kett) columns.emplace_back(Value(7));
    columns.emplace_back(Value(5));
    columns.emplace_back(Value(6));
    std::vector<Value> colours(columns.size());
    colours[0] = block([=] { return colourPair(t && t->deleted()); }, "{||IIF(Deleted(),{1,2},{3,4})}");
    if (many)
      colours[2] = block([=] { return colourPair(FOKSZJO(text(field(4)), text(field(7)), Value(false))); },
                         "{||IIF(FOKSZJO(PTTFOKSZ,PTTMFOK,.F.),{1,2},{3,4})}");
    const Value before = block([=] {
      table::WorkArea* w = table::workAreas().area(itemArea);
      if (!w || w->bof()) return Value(true);
      return Value(rt::compareValues(w->fieldGet(1), number) < 0);
    }, "{||PTTSOR<nSorsz.or.Bof()}");
    const Value after = block([=] {
      table::WorkArea* w = table::workAreas().area(itemArea);
      if (!w || w->eof()) return Value(true);
      return Value(rt::compareValues(w->fieldGet(1), number) > 0);
    }, "{||PTTSOR>nSorsz.or.Eof()}");
    const Value enter = block([=] {
      ItemFormArgs a;
      a.number = number;
      a.mode = 2;
      a.amount = amount;
      a.manyItems = Value(many);
      KKIEG_KARB(a);
      return Value();
    }, "{||KKIEG_KARB(nSorsz,2,nOsszeg,,,,,lSokTet)}");
    const Value win = Value::array({Value::number(top), Value(kett ? 0 : 2), Value(23), Value(75), Value(), Value(true), Value(3), Value(1)});
    const Value title = Value::array({Value("A(z) " + numberText(number) + " számú bizonylat újrakontírozása"), Value(help)});
    for (;;) {
      table::workAreas().select(itemArea);
      t->goTo(first);
      callIfExists("KODBROWSE", {items, win, title, Value::array(columns), Value(), Value(), Value(), Value::array(colours),
                                 Value(false), before, after, enter, Value(),
                                 Value::array(std::vector<Value>(columns.size(), Value(false)))});
      bool wrong = false;
      if (!KONTSUMEL(number, amount.numberOr(0), 2, 0, 0, &wrong)) {
        say("A tételek összege eltér a bizonylat összegétől !|Javítsa !");
        continue;
      }
      if (!wrong) {
        if (KOMPKONT() && ask("A kontírozás mindegyik tételsorban megfelelő ?")) PFKONTOK(headArea);
        break;
      }
      if (ask("A hibásan kontírozott tétel(ek) van(nak) !|Javítsa !|Ennek ellenére kilép ?")) break;
    }
    callIfExists("RESTSETK", {keys});
    if (many) {
      setKey(kF4, oldF4);
      setKey(kF6, oldF6);
      setKey(kF9, oldF9);
    }
  }
  table::workAreas().select(static_cast<int>(area.numberOr(0)));
  DBREST(save);
  table::workAreas().select(headArea);
  hide = deletedBack.was;
  // The installation's confirmation hook marks the voucher as coded; without it nothing is asked.
  if (head->fieldPos("PTKONTELL") > 0 && rt::functionExists("KontOkMsg") && util::logicalIfExists("KontOkMsg", {}, false))
    PFKONTOK(headArea);
  table::workAreas().select(headArea);
}

VAB_REGISTER(finance_closing_coding_list) {
  rt::registerFunction("KONT_LST", [](rt::Args a) {
    KONT_LST(a[1], a[2]);
    return Value();
  }, 2, 2);
}

}  // namespace vab::finance::closing
