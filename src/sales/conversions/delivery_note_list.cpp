#include "sales/conversions/delivery_note_list.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "sales/conversions/conversion_blocks.h"
#include "sales/conversions/conversion_common.h"
#include "sales/conversions/note_invoice.h"
#include "sales/invoices/doc_state.h"
#include "sales/invoices/order_link.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;
using util::callOrSay;
using namespace lookup::common;

namespace {

// The record-number field of the work table of the listed notes (WORKGEN makes it; not a
// field of the delivery-note table).
constexpr const char* kRecordField = "REKSZAM";

constexpr int F5 = -4, F7 = -6, F9 = -8, Plus = '+', Minus = '-';

// The reference values of a marking: set by the first note marked into an empty list, shared by
// every list of the run.
struct Reference {
  double payer = 0;
  std::string mode;  // first two characters of the payment mode
  double discount = 0;
};
std::mutex gMutex;
Reference gRef;

std::vector<Value>& entries(Value& marked) {
  if (!marked.isArray()) marked = Value::array();
  return marked.asArray()->items;
}
std::string noteNumber(table::WorkArea* w) { return w->fieldGet(1).stringOr(""); }
Value entryNumber(const Value& e) { return e.isArray() && !e.asArray()->items.empty() ? e.asArray()->items[0] : Value(); }

int findEntry(const Value& marked, const std::string& number) {
  if (!marked.isArray()) return -1;
  const auto& items = marked.asArray()->items;
  for (size_t i = 0; i < items.size(); ++i)
    if (entryNumber(items[i]).stringOr("\x01") == number) return static_cast<int>(i);
  return -1;
}
bool anyLeft(const Value& marked) {
  if (!marked.isArray()) return false;
  for (const Value& e : marked.asArray()->items)
    if (!rt::isEmpty(entryNumber(e))) return true;
  return false;
}
void unmark(Value& marked, const std::string& number) {
  const int i = findEntry(marked, number);
  if (i >= 0) entries(marked)[static_cast<size_t>(i)].asArray()->items[0] = Value(std::string(number.size(), ' '));
}
double discountOf(table::WorkArea* w) {
  const int p = w->fieldPos("SZFENG");
  return p > 0 ? w->fieldGet(p).numberOr(0) : 0;
}
std::string modeOf(table::WorkArea* w) { return std::string(rt::left(w->fieldGet(10).stringOr(""), 2)); }

}  // namespace

bool KIVAL(const Value& marked) {
  table::WorkArea* w = conv::deliveryNotesArea();
  return w && !w->eof() && findEntry(marked, noteNumber(w)) >= 0;
}

void VALASZT(Value& marked, const std::string& mark) {
  table::WorkArea* w = conv::deliveryNotesArea();
  if (!w || w->eof()) return;
  const std::string number = noteNumber(w);
  const bool plus = mark == "+";
  if (plus && w->fieldGet(13).numberOr(0) == 9) {
    conv::say("Korábban már leszámlázott szállító !");
    return;
  }
  const Value entry = Value::array({Value(number), Value(w->recNo())});
  if (!anyLeft(marked)) {
    if (plus) {
      {
        std::lock_guard lock(gMutex);
        gRef = {w->fieldGet(6).numberOr(0), modeOf(w), discountOf(w)};
      }
      marked = Value::array({entry});
    }
  } else if (plus) {
    if (findEntry(marked, number) < 0) {
      Reference ref;
      {
        std::lock_guard lock(gMutex);
        ref = gRef;
      }
      const char* refused = nullptr;
      if (w->fieldGet(6).numberOr(0) != ref.payer) refused = "A szállítókon szereplő partner kódok nem egyeznek";
      else if (w->fieldGet(10).stringOr("").rfind(ref.mode, 0) != 0) refused = "A szállítók fizetési módja nem egyezik";
      else if (discountOf(w) != ref.discount) refused = "A szállítók fej árengedménye nem egyezik";
      if (refused) {
        conv::say(std::string(refused) + ",|nem vonhatók össze !");
        return;
      }
      entries(marked).push_back(entry);
    }
  } else {
    unmark(marked, number);
    if (!anyLeft(marked)) marked = Value::array();
  }
  // The list shows the note's mark at once.
  if (const Value browse = callIfExists("GETKBROWS"); browse.isObject()) form::callObj(browse, "RefreshCurrent");
}

void SZMINDJELOL(Value& marked, const std::string& mark, const Value& work) {
  table::WorkArea* w = conv::deliveryNotesArea();
  table::WorkArea* t = work.isNumeric() ? table::workAreas().area(static_cast<int>(work.asNumber())) : nullptr;
  if (!w || !t) return;
  const uint32_t noteRec = w->recNo(), workRec = t->recNo();
  const int recField = std::max(1, t->fieldPos(kRecordField));
  std::vector<std::string> skipped;
  for (t->goTop(); !t->eof(); t->skip()) {
    w->goTo(static_cast<uint32_t>(t->fieldGet(recField).numberOr(0)));
    if (w->eof()) continue;
    const std::string number = noteNumber(w);
    if (mark == "+") {
      if (findEntry(marked, number) >= 0) continue;
      // The single marking's checks stand for these notes too: an invoiced note, or one that
      // cannot go on one invoice with the notes marked before, is named and left out.
      Reference ref;
      bool first = !anyLeft(marked);
      {
        std::lock_guard lock(gMutex);
        if (first && w->fieldGet(13).numberOr(0) != 9) gRef = {w->fieldGet(6).numberOr(0), modeOf(w), discountOf(w)};
        ref = gRef;
      }
      if (w->fieldGet(13).numberOr(0) == 9 || w->fieldGet(6).numberOr(0) != ref.payer ||
          w->fieldGet(10).stringOr("").rfind(ref.mode, 0) != 0 || discountOf(w) != ref.discount) {
        skipped.push_back(std::string(rt::rtrim(number)));
        continue;
      }
      entries(marked).push_back(Value::array({Value(number), Value(w->recNo())}));
    } else {
      unmark(marked, number);
    }
  }
  w->goTo(noteRec);
  t->goTo(workRec);
  if (mark == "-" && !anyLeft(marked)) marked = Value::array();
  if (!skipped.empty()) {
    std::string list;
    for (const auto& s : skipped) list += (list.empty() ? "" : ", ") + s;
    conv::say("Nem jelölt szállítók (számlázott vagy nem vonható össze):|" + list);
  }
  if (const Value browse = callIfExists("GETKBROWS"); browse.isObject()) form::callObj(browse, "RefreshAll");
}

Value SAVSET_(const Value& pair) {
  if (pair.isArray() && pair.asArray()->items.size() >= 2) {
    setKey(Plus, pair.asArray()->items[0]);
    setKey(Minus, pair.asArray()->items[1]);
    return pair;
  }
  const Value plus = keyOf(Plus), minus = keyOf(Minus);
  setKey(Plus, Value());
  setKey(Minus, Value());
  return Value::array({plus, minus});
}

void SZALLLST1(const Value& /*unused*/) {
  const Value keys = callIfExists("SAVSETK");
  auto marked = std::make_shared<Value>(Value::array());
  rt::PrivateScope scope;
  scope.declare("SMINUSZNEM", Value(true));
  const std::string title = R_NYELV("Szállító lista", "Lieferscheinliste", "Waybill list");
  std::string help = WMG("K") + ",Enter:" + R_NYELV("Módosít", "Ändern", "Change", "Ispravka") + ",+/-:Kijelöl" + ",F5:" +
                     R_NYELV("Számla előállítás", "Fakturieren", "Generate invoice");
  auto& settings = rt::currentTask().settings;
  const bool hidden = settings.deleted;
  const Value desc = doc::descriptor("szallfej");
  const auto finish = [&] {
    settings.deleted = hidden;
    callIfExists("RESTSETK", {keys});
  };
  if (!TableDesc::isDescriptor(desc)) {
    conv::deliveryNotesNotKept();
    finish();
    return;
  }
  if (!DBSELECT(desc, Value(false), Value(1))) {
    finish();
    return;
  }
  settings.deleted = true;
  table::WorkArea* notes = table::workAreas().currentArea();
  const int notesNo = table::workAreas().current();

  // The partner to invoice, or none.
  auto partner = std::make_shared<Value>(Value(0));
  callIfExists("ABLAKNYIT", {Value::array({Value(10), Value(20), Value(16), Value(65), Value(), Value(true), Value(3), Value(1)}),
                             Value::array({Value("Számlázandó partner"), Value(WMG("KJ"))})});
  int key = 27;
  {
    rt::PrivateScope form;
    const Value getList = Value::array();
    form.declare("GetList", getList);
    const Value valid = conv::partnerCodeCheck();
    const Value data = Value(rt::CodeBlock::fromFunction([partner](rt::Args b) {
      if (b.count() >= 1 && !b[1].isNil()) *partner = b[1];
      return *partner;
    }));
    while (rt::functionExists("READMODALR")) {
      callIfExists("SAYGEN", {Value(), Value(), Value(), Value(1), Value(2), Value("Számlázandó partner kódja")});
      getList.asArray()->items.push_back(callIfExists("GETGEN", {Value(), Value(), Value(), Value(1), Value(25), Value(), valid, data,
                                                                 Value("nPartKod"), rt::publics::get("cPart_Pic")}));
      callIfExists("HELPCOLLECT", {getList, Value(), Value(), Value(), Value::array({Value("PSZAM")})});
      key = static_cast<int>(rt::callFunction("READMODALR", {getList}).numberOr(27));
      getList.asArray()->items.clear();
      if (key == 27 || key == 3) break;
    }
  }
  callIfExists("ABLAKZAR");
  if (key != 3) {
    finish();
    return;
  }
  const double payer = partner->numberOr(0);

  // The notes to list, in a work table named by the time of day.
  table::workAreas().select(notesNo);
  Value workName = Value(rt::strtran(rt::clock::timeString(), ":"));
  Value work;
  const Value whileBlock = conv::untilEndOfTable();
  if (payer == 0) {
    notes->goTop();
    work = WORKGEN(workName, whileBlock, conv::notInvoicedYet(), conv::payerOfNote());
  } else {
    notes->setOrder(3);
    if (notes->seek(Value(payer, 0), false))
      work = WORKGEN(workName, whileBlock, block([payer] {
        table::WorkArea* a = current();
        return Value(a->fieldGet(6).numberOr(0) == payer && a->fieldGet(13).numberOr(0) < 8);
      }, "{||FieldGet(6)==nPartKod.AND.FieldGet(13)<8}"));
  }
  if (notes->order() != 1) notes->setOrder(1);
  table::WorkArea* t = work.isNumeric() ? table::workAreas().area(static_cast<int>(work.asNumber())) : nullptr;
  if (t) t->goTop();
  if (!t || t->eof()) {
    callIfExists("MMG", {Value(2)});
  } else {
    notes->goTo(static_cast<uint32_t>(t->fieldGet(std::max(1, t->fieldPos(kRecordField))).numberOr(0)));
    table::workAreas().select(notesNo);
    const Value enter = conv::noteEditAction();
    setKey(F5, block([marked] {
      const Value parked = SAVSET_();
      SZSZAMLAGEN(*marked);
      SAVSET_(parked);
      return Value();
    }, "{||SZSZAMLAGEN(@aSzallito)}"));
    if (payer != 0) {
      setKey(F7, block([marked, work] { SZMINDJELOL(*marked, "+", work); return Value(); }, "{||SZMINDJELOL(@aSzallito,\"+\",nWork)}"));
      setKey(F9, block([marked, work] { SZMINDJELOL(*marked, "-", work); return Value(); }, "{||SZMINDJELOL(@aSzallito,\"-\",nWork)}"));
      help += ",F7:Mindet kijelöl,F9:Mindet visszavon";
    }
    setKey(Plus, block([marked] { VALASZT(*marked, "+"); return Value(); }, "{||VALASZT(@aSzallito,\"+\")}"));
    setKey(Minus, block([marked] { VALASZT(*marked, "-"); return Value(); }, "{||VALASZT(@aSzallito,\"-\")}"));

    const Value partnerDesc = doc::descriptor("partner");
    std::string partnerHeading;
    if (TableDesc::isDescriptor(partnerDesc)) {
      const auto& items = TableDesc(partnerDesc).array().items;
      if (items.size() >= 3 && items[2].isArray() && items[2].asArray()->items.size() >= 3) partnerHeading = items[2].asArray()->items[2].stringOr("");
      else if (items.size() >= 2 && items[1].isArray() && items[1].asArray()->items.size() >= 3) partnerHeading = items[1].asArray()->items[2].stringOr("");
    }
    auto partnerName = [&](int field) {
      return Value::array({Value(partnerHeading), block([field] {
        table::WorkArea* w = conv::deliveryNotesArea();
        return w ? lookup::KODKIF(doc::descriptor("partner"), w->fieldGet(field), Value(3), Value(false)) : Value();
      }, "{||KODKIF(partner,FieldGet(" + std::to_string(field) + "),3,.F.)}"), Value("C")});
    };
    const Value foSp = var("SzlafFoSp");
    const Value value = foSp.isArray() && foSp.asArray()->size() >= 12
                            ? foSp.asArray()->at(12)
                            : Value::array({Value("Számla;összege"), block([] {
                                return callIfExists("VALTRANSFORM", {Value::number(callIfExists("SZFEJSZORZO").numberOr(1) *
                                                                                   std::abs(fieldOfRow(12).numberOr(0))),
                                                                     Value("9999999999.99")});
                              }, "{||VALTRANSFORM(SZFEJSZORZO()*Abs(FieldGet(12)),\"9999999999.99\")}"), Value("N")});
    Value columns = Value::array({Value(1), partnerName(6), Value(2), Value(7), value, Value(10), Value(13), Value(23), partnerName(5),
                                  Value(22), Value(17)});
    Value sums = var("SzlafSumSp");
    std::vector<Value> colours(columns.asArray()->items.size(), Value());
    colours[0] = conv::noteStateColour();
    colours[1] = conv::markedNoteColour(marked);
    const Value edits = Value::array(std::vector<Value>(columns.asArray()->items.size(), Value(false)));
    callOrSay("KODBROWSE", {desc, Value::array({Value(0), Value(0), Value(24), Value(77), Value(), Value(true), Value(3), Value(1)}),
                            Value::array({Value(title), Value(help)}), columns, sums, Value(), Value(), Value::array(colours), Value(), Value(),
                            Value(), enter, work, edits},
              "A szállító lista");
    setKey(Plus, Value());
    setKey(Minus, Value());
    setKey(F5, Value());
    setKey(F7, Value());
    setKey(F9, Value());
  }
  WORKDEL(workName, work);
  finish();
}

namespace delivery_list_detail {
void reset() {
  std::lock_guard lock(gMutex);
  gRef = {};
}
}  // namespace delivery_list_detail

VAB_REGISTER(sales_delivery_note_list) {
  rt::registerEntryPoint("SZALLLST1", [](rt::Args a) { SZALLLST1(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("VALASZT", [](rt::Args a) {
    if (a.count() < 1) return Value();
    VALASZT(a.ref(1), a[2].stringOr("+"));
    return Value();
  }, 1, 2);
  rt::registerFunction("SZMINDJELOL", [](rt::Args a) {
    if (a.count() < 1) return Value();
    SZMINDJELOL(a.ref(1), a[2].stringOr("+"), a[3]);
    return Value();
  }, 1, 3);
  rt::registerFunction("KIVAL", [](rt::Args a) { return Value(KIVAL(a[1])); }, 0, 1);
  rt::registerFunction("SAVSET_", [](rt::Args a) { return SAVSET_(a[1]); }, 0, 1);
}

}  // namespace vab::sales
