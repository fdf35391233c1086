// The settled state of an invoice set by hand (SZK), and the amount a card payment really
// brought corrected on its link and bank document line (KPBMOD, BANKTELJMOD).
#include <cctype>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "db/access/access.h"
#include "finance/settlement/links.h"
#include "finance/settlement/paid_amount.h"
#include "finance/settlement/settle_detail.h"
#include "finance/settlement/settled_state.h"
#include "finance/tables/money_common.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "docstore/write_unit.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::settle {

using rt::Value;
namespace mc = money_common;
using namespace detail;

namespace {

// One field read in a modal window: `title`, the `label` and the field, read until Esc (false) or
// a confirmation `accept` takes. The caller's entry list comes back afterwards.
template <class Accept>
bool readOne(const Value& spec, const char* title, const char* keys, const char* label, int labelCol, int fieldCol,
             const char* name, const Value& picture, std::shared_ptr<Value> value, Accept accept) {
  const Value callerList = form::AGETLIST();
  const Value callerActive = form::OGETACTIVE();
  bool confirmed = false;
  {
    rt::PrivateScope scope;
    const Value getList = Value::array();
    scope.declare("GetList", getList);
    util::callIfExists("ABLAKNYIT", {spec, Value::array({Value(title), Value(WMG(keys))})});
    util::callIfExists("SAYGEN", {Value(), Value(), Value(), Value(1), Value(labelCol), Value(label)});
    const Value bind(rt::CodeBlock::fromFunction([value](rt::Args b) {
      if (b.count() >= 1 && !b[1].isNil()) *value = b[1];
      return *value;
    }, std::string("{|x|IIf(x==NIL,") + name + "," + name + ":=x)}"));
    const Value get = util::callIfExists("GETGEN", {Value(), Value(), Value(), Value(1), Value(fieldCol), Value(), Value(), bind,
                                                    Value(name), picture});
    getList.asArray()->items.push_back(get);
    form::SETAGETLIST(getList);
    form::SETOGETACTIVE(get);
    if (rt::functionExists("READMODALR")) {
      for (;;) {
        const int key = static_cast<int>(rt::callFunction("READMODALR", {getList}).numberOr(27));
        if (key == 27) break;
        if (key == 3 && accept(*value)) {
          confirmed = true;
          break;
        }
      }
    }
    getList.asArray()->items.clear();
    util::callIfExists("ABLAKZAR");
  }
  form::SETAGETLIST(callerList);
  form::SETOGETACTIVE(callerActive);
  return confirmed;
}

int chosenCode(const Value& picked) {
  if (picked.isArray()) return picked.asArray()->size() ? mc::smallInt(picked.asArray()->at(1), 0) : 0;
  return mc::smallInt(picked, 0);
}

bool yes(const std::string& answer) {
  return !answer.empty() && std::string_view("IJY").find(static_cast<char>(std::toupper(static_cast<unsigned char>(answer[0])))) !=
                                std::string_view::npos;
}

// NAPDELL1 on the bank document, as its coding screen asks it.
bool mayChangeBankDocument(const Value& serial) {
  if (!TableDesc::isDescriptor(rt::publics::get("bankbiz"))) return true;
  Value date, posted;
  {
    TableVisit visit("bankbiz", 1);
    table::WorkArea* b = visit.w();
    if (!b || b->fieldCount() < 5) return true;
    const Value key = keyFor(*b, 1, serial);
    if (!b->seek(key, false) || !sameKey(b->fieldGet(1), key)) return true;
    date = b->fieldGet(5);
    if (const int p = b->fieldPos("BBFELJEL"); p > 0) posted = b->fieldGet(p);
  }
  if (!NAPDELL1(date, posted)) return true;
  const Value answer = util::callIfExists(
      "RMESSAGEBOX", {util::callIfExists("MESSAGW"), Value(),
                      Value("A bankbizonylat lezárt időszakba esik vagy már feladott !|Módosítja mégis ?"), Value(), Value("IN")});
  return yes(answer.stringOr("N"));
}

}  // namespace

double BANKTELJMOD(const Value& start, const Value& maximum) {
  auto amount = std::make_shared<Value>(Value::number(start.numberOr(0)));
  const double most = maximum.numberOr(0);
  const Value spec = Value::array({Value(2), Value(2), Value(8), Value(44), Value(), Value(true), Value(3), Value(1)});
  const bool ok = readOne(spec, "Bankkártyás pénzbefolyás", "KJ", "Beérkezett összeg", 2, 21, "nOsszeg", Value("9999999"),
                          amount, [most](const Value& v) {
                            const double x = v.numberOr(0);
                            return x > 0 && rt::money::compare(x, most) <= 0;
                          });
  return ok ? amount->numberOr(0) : 0;
}

void SZK(const Value& invoice, const Value& dir, const Value& current) {
  const bool supplier = !salesDir(dir);
  rt::PrivateScope scope;
  const int floor = current.isNil() ? 1 : current.isNumeric() ? mc::smallInt(current, 5) : 5;
  scope.declare("nKesz", Value(floor));
  const Value states = rt::publics::get("szamlal");
  if (!TableDesc::isDescriptor(states)) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A számla állapotok táblája nincs meg (SZAMLAL) !")});
    return;
  }
  bool written = false;
  {
    Value save, area;
    if (!DBSET(states, save, Value(1), &area)) return;
    table::WorkArea* w = table::workAreas().area(static_cast<int>(area.numberOr(0)));
    if (!w) {
      DBREST(save);
      return;
    }
    const std::string oldText = w->filterText();
    const rt::BlockPtr oldBlock = w->filterBlock();
    // Only the states above the current one (or above 1): a state is raised by hand, never lowered.
    w->setFilter(rt::CodeBlock::fromFunction([floor](rt::Args) {
                   table::WorkArea* a = table::workAreas().currentArea();
                   return Value(a && a->fieldGet(1).numberOr(0) > floor);
                 }, current.isNil() ? "FieldGet(1)>1" : "FieldGet(1)>nKesz"),
                 current.isNil() ? "FieldGet(1)>1" : "FieldGet(1)>nKesz");
    w->goTop();
    const Value win = Value::array({Value(5), Value(22), Value(12), Value(55), Value(), Value(true), Value(3), Value(1)});
    const Value columns = Value::array({Value(supplier ? 3 : 2)});
    const Value picked = util::callIfExists("KODBROWSE", {states, win, Value::array({Value("Készültség"), Value(WMG("KV"))}),
                                                          columns, Value(), Value(1)});
    const int code = chosenCode(picked);
    if (code > 0) {
      if (code == 6) {
        auto date = std::make_shared<Value>(Value(rt::Date()));
        const Value spec = Value::array({Value(8), Value(20), Value(14), Value(62), Value(), Value(true), Value(3), Value(1)});
        const bool ok = readOne(spec, "Teljesítés dátuma", "KJ", "A pénzügyi teljesítés dátuma", 2, 22, "ptdat", Value(), date,
                                [](const Value&) { return true; });
        if (ok && date->isDate() && !date->asDate().empty()) {
          SZAMKESZ(invoice, Value(6), Value(supplier ? "-" : "+"), *date);
          written = true;
        }
      } else {
        SZAMKESZ(invoice, Value(code), Value(supplier ? "-" : "+"));
        written = true;
      }
    }
    table::workAreas().select(w->number());
    if (oldBlock) w->setFilter(oldBlock, oldText);
    else w->clearFilter();
    DBREST(save);
  }
  if (written) util::callIfExists("REFRESHBROWSE", {rt::publics::get(supplier ? "bszlafej" : "szlafej")});
}

namespace {

// The card payment's correction as one change: the link's amount, the bank document's amount
// and the invoice's settled state, each written as a value of its own (never as a difference),
// so that a repair after a kill makes them again and changes nothing that was written.
constexpr const char* kCardCorrectionKind = "KPBMOD";

// The invoice in or out of the settled state by the link's new amount.
void settleByLink(const Value& invoice, double amount, const rt::Date& docDate) {
  TableVisit visit("szlafej", 1);
  table::WorkArea* h = visit.w();
  if (!h || h->fieldCount() < 18) return;
  const Value key = keyFor(*h, 1, invoice);
  if (!h->seek(key, false) || !sameKey(h->fieldGet(1), key)) return;
  const int state = mc::smallInt(h->fieldGet(13), 0);
  const int cmp = rt::money::compare(amount, h->fieldGet(12).numberOr(0));
  if (cmp < 0 && state == 6) SZAMKESZ(invoice, Value(2), Value("+"), Value(rt::Date()));
  else if (cmp == 0 && state < 6) SZAMKESZ(invoice, Value(6), Value("+"), Value(docDate));
}

// Puts `v` into field `field` of record `record`, the record held for the write (a lock this
// write takes is let go after it).
bool putHeld(table::WorkArea& w, uint32_t record, int field, const Value& v) {
  bool taken = false;
  if (!holdRecord(w, record, taken)) return false;
  w.goTo(record);
  w.fieldPut(field, v);
  w.commit();
  if (taken) w.dbrunlock(record);
  return true;
}

// The correction's writes from its journal: extra {link record, new link amount, bank record
// (0: none), the bank document's amount after, invoice}.
bool cardCorrectionWrites(const docstore::ChangeUnit& u) {
  auto at = [&u](size_t n) { return u.extra.isArray() && u.extra.asArray()->size() >= n ? u.extra.asArray()->at(n) : Value(); };
  const auto linkRecord = static_cast<uint32_t>(at(1).numberOr(0));
  const double amount = at(2).numberOr(0);
  const auto bankRecord = static_cast<uint32_t>(at(3).numberOr(0));
  CurrentAreaBack back;
  {
    TableVisit visit("kszamban", 1);
    table::WorkArea* w = visit.w();
    if (!w || linkRecord == 0 || linkRecord > w->lastRec() || !putHeld(*w, linkRecord, 3, Value(amount, 2))) return false;
  }
  dropPaidCache();
  rt::Date docDate;
  if (bankRecord != 0) {
    TableVisit visit("bankbiz", 1);
    table::WorkArea* b = visit.w();
    if (!b || bankRecord > b->lastRec() || !putHeld(*b, bankRecord, 15, Value(at(4).numberOr(0), 2))) return false;
    b->goTo(bankRecord);
    const Value d = b->fieldGet(5);
    docDate = d.isDate() ? d.asDate() : rt::Date();
  }
  settleByLink(at(5), amount, docDate);
  return true;
}

}  // namespace

void KPBMOD(bool& changed) {
  table::WorkArea* link = mc::current();
  if (link) {
    // A correction a stopped station left is made whole first.
    docstore::changeUnitsFinish(kCardCorrectionKind);
    table::workAreas().select(link->number());
  }
  if (!link || link->eof() || link->fieldCount() < 4) return;
  const Value invoice = link->fieldGet(1), serial = link->fieldGet(2);
  const double old = link->fieldGet(3).numberOr(0);
  const Value headers = rt::publics::get("szlafej");
  if (!TableDesc::isDescriptor(headers) || rt::isEmpty(serial)) return;
  const std::string mode = lookup::KODKIF(headers, invoice, Value(10), Value(false)).stringOr("");
  const double invoiceAmount = lookup::KODKIF(headers, invoice, Value(12), Value(false)).numberOr(0);
  table::workAreas().select(link->number());
  if (!mc::startsWith(mode, "KPB")) return;
  // A bank document of a closed period or already posted changes only when the clerk says so.
  if (!mayChangeBankDocument(serial)) return;
  table::workAreas().select(link->number());
  const double amount = BANKTELJMOD(Value(old, 2), Value(invoiceAmount, 2));
  table::workAreas().select(link->number());
  if (amount == 0) return;
  const uint32_t record = link->recNo();
  // The bank document line moves by what the link changed (the other invoices it pays keep
  // theirs): both records are held before either is written, so that one held by another
  // station changes nothing.
  std::optional<TableVisit> visit;
  table::WorkArea* b = nullptr;
  uint32_t r = 0;
  bool mine = false;
  if (TableDesc::isDescriptor(rt::publics::get("bankbiz"))) {
    visit.emplace("bankbiz", 1);
    b = visit->w();
    if (b && b->fieldCount() >= 15) {
      const Value key = keyFor(*b, 1, serial);
      if (b->seek(key, false) && sameKey(b->fieldGet(1), key)) {
        r = b->recNo();
        if (!holdRecord(*b, r, mine)) {
          util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A bankbizonylat más munkahelyen zárolt, az összeg nem módosult !")});
          return;
        }
      }
    }
  }
  struct Release {
    table::WorkArea* w;
    uint32_t r;
    bool mine;
    ~Release() {
      if (w && mine) w->dbrunlock(r);
    }
  } release{b, r, mine};
  table::workAreas().select(link->number());
  bool taken = false;
  if (!holdRecord(*link, record, taken)) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A kapcsolat más munkahelyen zárolt, az összeg nem módosult !")});
    return;
  }
  struct LinkRelease {
    table::WorkArea* w;
    uint32_t r;
    bool taken;
    ~LinkRelease() {
      if (taken) w->dbrunlock(r);
    }
  } linkRelease{link, record, taken};
  link->goTo(record);
  const double before = link->fieldGet(3).numberOr(0);
  double bankAfter = 0;
  if (r != 0) {
    b->goTo(r);
    bankAfter = rt::money::add(b->fieldGet(15).numberOr(0), rt::money::sub(amount, before));
  }
  // Its journal before the first write: a station stopped part way is finished by the next
  // correction on any station.
  docstore::ChangeUnit cu;
  cu.kind = kCardCorrectionKind;
  cu.headerTable = "kszamban";
  cu.lineTable = "bankbiz";
  cu.number = serial;
  cu.before = Value::array();
  cu.extra = Value::array({Value(static_cast<long long>(record)), Value(amount, 2), Value(static_cast<long long>(r)), Value(bankAfter, 2), invoice});
  if (!docstore::changeUnitBegin(cu)) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A módosítás naplója nem írható, az összeg nem módosult !")});
    table::workAreas().select(link->number());
    return;
  }
  changed = true;
  if (!docstore::changeUnitWrite(cu, [&cu] { return cardCorrectionWrites(cu); }))
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A módosítás félbemaradt, a következő módosításkor befejeződik !")});
  table::workAreas().select(link->number());
  util::callIfExists("GETKBROWS");
}

VAB_REGISTER(finance_settle_hand_state) {
  using rt::Args;
  rt::registerFunction("SZK", [](Args a) {
    SZK(a[1], a[2], a.count() >= 3 ? a[3] : Value());
    return Value();
  }, 2, 3);
  rt::registerFunction("KPBMOD", [](Args a) {
    bool changed = a[1].logicalOr(false);
    KPBMOD(changed);
    if (a.count() >= 1) a.ref(1) = Value(changed);
    return Value();
  }, 0, 1);
  docstore::registerChangeUnitRepair(kCardCorrectionKind, cardCorrectionWrites);
  rt::registerFunction("BANKTELJMOD", [](Args a) { return Value::number(BANKTELJMOD(a[1], a[2])); }, 2, 2);
}

}  // namespace vab::finance::settle
