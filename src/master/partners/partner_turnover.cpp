// The partner's account card: gathers its invoices and credit notes (with what is still to be
// paid), its delivery notes not invoiced yet and its incoming supplies, and hands them to the
// list. The settled amount of an invoice comes from its payment links and bank documents.
#include "master/partners/partner_turnover.h"

#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/prices/decimals.h"
#include "platform/rt/arrays.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/lookup/advance_checks.h"
#include "ui/lookup/code_lookup.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::partners {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

// The customer-or-payer choice: fixed by the first call in a window (task) and kept for that
// window, so one clerk's answer never decides another window's card.
struct Choice {
  std::mutex m;
  std::map<int, bool> byCustomer;  // by task
};
Choice& choice() {
  static Choice c;
  return c;
}
[[maybe_unused]] const int kChoiceDrop = rt::addTaskEndHook([](int task) {
  std::lock_guard lock(choice().m);
  choice().byCustomer.erase(task);
});

Value pub(const char* name) { return rt::publics::get(name); }
bool isDesc(const Value& v) { return TableDesc::isDescriptor(v); }

int areaOfDesc(const Value& desc) { return isDesc(desc) ? table::workAreas().areaOf(TableDesc(desc).alias()) : 0; }

bool creditNote(const Value& reference) { return rt::utf8Left(reference.stringOr(""), 8) == "Jóváírás"; }

// The selection field holds the partner code (numbers by value, texts without trailing blanks).
bool sameCode(const Value& field, const Value& code) {
  if (field.isNumeric() && code.isNumeric()) return field.asNumber() == code.asNumber();
  if (field.isNumeric() && code.isString()) return field.asNumber() == rt::val(rt::alltrim(code.asString())).value;
  return rt::rtrim(field.stringOr("")) == rt::rtrim(code.stringOr(""));
}

rt::Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : rt::Date(); }

// The order of the current table whose key begins with `prefix`; 0 when none.
int orderByKey(table::WorkArea& w, const char* prefix) {
  for (int n = 1; n <= w.orderCount(); ++n)
    if (rt::upper(rt::alltrim(w.orderKey(n))).starts_with(prefix)) return n;
  return 0;
}

// One table visited for the card: taken as it stands when this thread has it open (and put back
// on its record, order and area afterwards), else opened for the visit.
class Visit {
 public:
  Visit(const Value& desc, int order) {
    auto& areas = table::workAreas();
    callerArea_ = areas.current();
    area_ = areaOfDesc(desc);
    if (area_ > 0) {
      areas.select(area_);
      table::WorkArea& w = *areas.area(area_);
      rec_ = w.recNo();
      order_ = w.order();
      if (order > 0) w.setOrder(order);
      ok_ = true;
      return;
    }
    Value a;
    ok_ = isDesc(desc) && DBSET(desc, save_, Value(order), &a);
    area_ = ok_ ? static_cast<int>(a.numberOr(0)) : 0;
    opened_ = ok_;
    if (ok_) areas.select(area_);
  }
  ~Visit() {
    auto& areas = table::workAreas();
    if (!ok_) return;
    if (opened_) {
      areas.select(area_);
      DBREST(save_);
      return;
    }
    if (table::WorkArea* w = areas.area(area_)) {
      w->setOrder(order_);
      w->goTo(rec_);
    }
    areas.select(callerArea_);
  }
  Visit(const Visit&) = delete;
  Visit& operator=(const Visit&) = delete;

  bool ok() const { return ok_ && table::workAreas().area(area_); }
  table::WorkArea& area() { return *table::workAreas().area(area_); }

 private:
  Value save_;
  int callerArea_ = 0, area_ = 0, order_ = 0;
  uint32_t rec_ = 0;
  bool ok_ = false, opened_ = false;
};

// The progress window over one table's rows of the partner.
struct Progress {
  explicit Progress(const std::string& what) {
    callIfExists("MOZIZ", {Value("E"), Value(what + txt(" feldolgozása", " Bearbeitung", " processing"))});
  }
  ~Progress() { callIfExists("MOZIZ", {Value("U")}); }
  void step() { callIfExists("MOZIZ", {Value::number(++count)}); }
  double count = 0;
};

struct Card {
  Value code;
  bool byCustomer = true;
  bool links = false;
  bool settlementSeen = false;
  std::vector<Value> rows;
};

// The settlement's sign of the invoice under w (a credit note, or an advance invoice that reduces
// the amount, counts against it), where the program has it; the credit-note reference otherwise.
bool reducing(table::WorkArea& w) {
  if (!rt::functionExists("ELOJEL")) return creditNote(w.fieldGet(7));
  auto& areas = table::workAreas();
  const int here = areas.current();
  areas.select(w.number());
  const double sign = rt::callFunction("ELOJEL").numberOr(1);
  areas.select(here);
  return sign < 0;
}

void invoiceRow(Card& c, table::WorkArea& w) {
  const bool credit = reducing(w);
  const double sign = credit ? -1 : 1;
  const Value total = rt::functionExists("SZLA_OSSZ") ? rt::callFunction("SZLA_OSSZ") : w.fieldGet(12);
  const double amount = std::fabs(total.numberOr(0));
  double payable = 0;
  if (!rt::utf8Left(w.fieldGet(10).stringOr(""), 2).starts_with("KP")) {
    if (c.links) {
      payable = sign * (amount - std::fabs(TELJNUM(Value(false))));
    } else if (dateOf(w.fieldGet(18)).empty()) {
      payable = sign * amount;
    } else {
      c.settlementSeen = true;
    }
  }
  c.rows.push_back(Value::array({Value(credit ? "S-" : "S+"), w.fieldGet(1), w.fieldGet(2), w.fieldGet(4), w.fieldGet(10),
                                 Value::number(sign * amount, 2), Value::number(payable, 2), w.fieldGet(18)}));
}

// Reads forward from the partner's first row while the selection field holds its code.
template <class Each>
void readRows(table::WorkArea& w, int field, const Value& code, const std::string& what, Each each) {
  if (!w.seek(code, false)) return;
  Progress p(what);
  for (; !w.eof() && sameCode(w.fieldGet(field), code); w.skip()) {
    p.step();
    each(w);
  }
}

std::string invoicesText() { return txt("Értékesítési számlák", "Rechnungen", "Invoices"); }

// January's copy of last year's invoice headers in the installation that keeps one: the rows
// numbered with an earlier year. A copy that is not there is skipped.
void previousYear(Card& c) {
  const Value szlafej = pub("szlafej");
  if (!isDesc(szlafej)) return;
  Value copy(rt::aclone(*szlafej.asArray()));
  TableDesc d(copy);
  d.head().at(1) = Value(d.file() + "K");
  for (int i = 1; i <= d.indexCount(); ++i) {
    rt::Array& ix = d.indexArray(i);
    std::string tag = ix.at(1).stringOr("");
    if (rt::utf8Length(tag) >= 6) tag = std::string(rt::utf8Left(tag, 5)) + "K" + std::string(rt::substr(tag, 7));
    ix.at(1) = Value(tag);
  }
  if (!VANDBFILE(d.file())) return;
  rt::PrivateScope scope;
  scope.declare("szlafejk", copy);
  Visit v(copy, c.byCustomer ? 3 : 6);
  if (!v.ok()) return;
  const int year = rt::clock::today().year();
  readRows(v.area(), c.byCustomer ? 5 : 6, c.code, invoicesText(), [&](table::WorkArea& w) {
    if (w.deleted()) return;
    const std::string number(rt::alltrim(w.fieldGet(1).stringOr("")));
    if (rt::val(std::string(rt::utf8Left(number, 4))).value < year) invoiceRow(c, w);
  });
}

void invoices(Card& c) {
  Visit v(pub("szlafej"), c.byCustomer ? 3 : 6);
  if (!v.ok()) return;
  readRows(v.area(), c.byCustomer ? 5 : 6, c.code, invoicesText(), [&](table::WorkArea& w) {
    if (!w.deleted()) invoiceRow(c, w);
  });
}

void deliveryNotes(Card& c) {
  if (!VANDBFILE("SZALLFEJ")) return;
  Visit v(pub("szallfej"), 1);
  if (!v.ok()) return;
  table::WorkArea& t = v.area();
  bool byCustomer = c.byCustomer;
  int order = byCustomer ? 0 : orderByKey(t, "FIZETOKOD");
  if (order == 0) {
    // Without an order by payer the notes go by customer code.
    byCustomer = true;
    order = orderByKey(t, "VEVOKOD");
  }
  if (order == 0) return;
  t.setOrder(order);
  readRows(t, byCustomer ? 5 : 6, c.code, txt("Szállítók", "Lieferschein", "Waybills"), [&](table::WorkArea& w) {
    if (w.deleted() || w.fieldGet(13).numberOr(0) >= 8) return;
    const bool credit = creditNote(w.fieldGet(7));
    const double amount = std::fabs(w.fieldGet(12).numberOr(0));
    c.rows.push_back(Value::array({Value(credit ? "T-" : "T+"), w.fieldGet(1), w.fieldGet(2), w.fieldGet(4), w.fieldGet(10),
                                   Value::number(credit ? -amount : amount, 2), Value::number(0, 2)}));
  });
}

void supplies(Card& c) {
  Visit v(pub("Bszfej"), 4);
  if (!v.ok()) return;
  readRows(v.area(), 5, c.code, txt("Beszállítók", "Einlieferung", "Incoming supplies"), [&](table::WorkArea& w) {
    if (w.deleted()) return;
    const Value ref = w.fieldGet(3);
    const bool back = rt::utf8Left(ref.stringOr(""), 8) == "Visszáru";
    c.rows.push_back(Value::array({Value(back ? "F+" : "F-"), Value(DATATOSTR(w.fieldGet(2))), w.fieldGet(4), w.fieldGet(8), ref,
                                   Value::number(0, 2), Value::number(0, 2)}));
  });
}

// Whether the chosen choice is by customer: the run's, else the caller's, else asked.
bool customerOrPayer(Value* arg) {
  auto& c = choice();
  const int task = rt::currentTask().id();
  {
    std::lock_guard lk(c.m);
    if (const auto it = c.byCustomer.find(task); it != c.byCustomer.end()) {
      if (arg) *arg = Value(it->second);
      return it->second;
    }
  }
  bool byCustomer;
  if (arg && arg->isLogical()) {
    byCustomer = arg->asLogical();
  } else {
    // Asked outside the lock: the box waits for the user and other windows run meanwhile.
    const Value answer = callIfExists("RMESSAGEBOX", {Value(), Value(),
                                                      Value(txt("Vevő vagy fizető cég szerinti szelekciót kér ?", "Käufer oder Bezahler Kunde ?",
                                                                "Buyer or Payer customer ?")),
                                                      Value(txt("Vevő/Fizető", "Käufer/Bezahler", "Buyer/Payer")), Value("VF")});
    byCustomer = rt::upper(answer.stringOr("")) == "V";
  }
  std::lock_guard lk(c.m);
  const bool kept = c.byCustomer.emplace(task, byCustomer).first->second;
  if (arg) *arg = Value(kept);
  return kept;
}

}  // namespace

// The descriptor of the bank documents is the bank part's own (FILESBANKBIZ), made here when the
// start-up has not made it and the table is there; the payment links are described by the
// finance catalogue.
void paymentLinkDescriptors() {
  if (isDesc(pub("bankbiz")) || !VANDBFILE("BANKBIZ")) return;
  if (rt::functionExists("FILESBANKBIZ")) rt::callFunction("FILESBANKBIZ");
}

// The finance part's message of a line without detail.
void noTurnoverData() { util::callOrSay("VNINCSADAT", {}, txt("A részletező adat jelzése", "Die Detailmeldung", "The no-detail message")); }

double TELJNUM(const Value& inCurrency) {
  auto& areas = table::workAreas();
  const int here = areas.current();
  table::WorkArea* w = areas.area(here);
  if (!w || w->eof()) return 0;
  struct Back {
    int area;
    ~Back() { table::workAreas().select(area); }
  } back{here};
  const bool currency = inCurrency.isLogical() && inCurrency.asLogical();
  // The settlement's own paid amount (its links, signs and decimals), where the program has it.
  if (rt::functionExists("TELJ")) {
    const Value paid = rt::callFunction("TELJ", {Value("K"), Value(currency)});
    areas.select(here);
    return rt::parseNumber(rt::alltrim(paid.stringOr("0")));
  }
  const double sign = rt::functionExists("ELOJEL") ? rt::callFunction("ELOJEL").numberOr(1) : (creditNote(w->fieldGet(7)) ? -1 : 1);
  areas.select(here);
  const double amount = w->fieldGet(currency ? 21 : 12).numberOr(0);
  const double state = w->fieldGet(13).numberOr(0);
  const int decimals = prices::defaultCurrencyDecimals();
  double settled = 0;
  if (state >= 6) {
    settled = rt::money::sub(amount, lookup::ELOSZKERES());
  } else if (state >= 2 && rt::functionExists("BANKVISZ")) {
    const Value number = w->fieldGet(1);
    const Value docs = rt::callFunction("BANKVISZ", {number, Value("+"), Value(1)});
    const Value values = rt::callFunction("BANKVISZ", {number, Value("+"), Value(2)});
    const Value bankbiz = pub("bankbiz");
    double bank = 0;
    if (docs.isArray() && values.isArray() && isDesc(bankbiz)) {
      const size_t n = std::min(docs.asArray()->size(), values.asArray()->size());
      for (size_t i = 1; i <= n; ++i) {
        const Value doc = docs.asArray()->at(static_cast<int64_t>(i));
        const double statement = lookup::KODKIF(bankbiz, doc, Value(2), Value(false)).numberOr(0);
        const std::string kind = lookup::KODKIF(bankbiz, doc, Value(3), Value(false)).stringOr("");
        if (statement != 0 || rt::substr(kind, 2, 3) == "NBM") bank = rt::money::add(bank, values.asArray()->at(static_cast<int64_t>(i)).numberOr(0));
      }
    }
    areas.select(here);
    const Value cash = rt::callFunction("BANKVISZ", {number, Value("+"), Value(), Value("P")});
    areas.select(here);
    settled = rt::money::add(bank, cash.numberOr(0));
    const double rate = w->fieldGet(20).numberOr(0);
    if (!currency && !rt::isEmpty(w->fieldGet(19)) && rate != 0) settled = rt::roundHalfAway(rt::money::times(settled, rate), decimals);
  }
  if (!currency) settled = rt::roundHalfAway(settled, decimals);
  return settled * sign;
}

void PARTFORG(const Value& code, Value* byCustomer) {
  auto& areas = table::workAreas();
  auto& settings = rt::currentTask().settings;
  struct Deleted {
    bool& flag;
    bool was;
    ~Deleted() { flag = was; }
  } deletedBack{settings.deleted, settings.deleted};
  // Deleted documents are visible to the reads, which skip them themselves.
  settings.deleted = false;
  const Value szlafej = pub("szlafej"), bszfej = pub("Bszfej");
  const bool invoicesOpen = areaOfDesc(szlafej) > 0, suppliesOpen = areaOfDesc(bszfej) > 0;

  if (rt::isEmpty(code)) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A partner kódja hiányzik !")});
    return;
  }
  Card c;
  c.code = code;
  c.byCustomer = customerOrPayer(byCustomer);

  std::string name;
  const int partnerArea = areaOfDesc(pub("partner"));
  int partnerOrder = 0;
  uint32_t partnerRec = 0;
  if (table::WorkArea* p = areas.area(partnerArea)) {
    partnerOrder = p->order();
    partnerRec = p->recNo();
    if (!p->eof()) name = rt::alltrim(p->fieldGet(2).stringOr(""));
  }

  // The payment links count only with all three tables and the routine that reads them.
  c.links = VANDBFILE("KSZAMBAN") && VANDBFILE("BSZAMBAN") && VANDBFILE("BANKBIZ") && rt::functionExists("BANKVISZ") &&
            isDesc(pub("kszamban")) && isDesc(pub("bszamban"));
  if (c.links) paymentLinkDescriptors();

  if (util::logicalIfExists("LVOZOVE", {}, false) && rt::clock::today().month() == 1) previousYear(c);
  invoices(c);
  deliveryNotes(c);
  supplies(c);
  if (!invoicesOpen && areaOfDesc(szlafej) > 0) DB_IO(szlafej, DBIO_CLOSE);
  if (!suppliesOpen && areaOfDesc(bszfej) > 0) DB_IO(bszfej, DBIO_CLOSE);

  if (!c.rows.empty()) {
    const Value keys = callIfExists("SAVSETK");
    PFORGLIST(Value::array(std::move(c.rows)), Value(name), Value(c.links || c.settlementSeen));
    callIfExists("RESTSETK", {keys});
  } else {
    noTurnoverData();
  }
  if (table::WorkArea* p = areas.area(partnerArea); p && partnerOrder != 0 && p->order() != partnerOrder) {
    p->setOrder(partnerOrder);
    p->goTo(partnerRec);
  }
}

namespace turnover_detail {
void resetForTests() {
  std::lock_guard lk(choice().m);
  choice().byCustomer.clear();
}
}  // namespace turnover_detail

VAB_REGISTER(partners_turnover) {
  rt::registerFunction("PARTFORG", [](Args a) {
    Value local = a[2];
    PARTFORG(a[1], a.count() >= 2 ? &a.ref(2) : &local);
    return Value();
  }, 0, 2);
  rt::registerFunction("TELJNUM", [](Args a) { return Value::number(TELJNUM(a[1]), 2); }, 0, 1);
}

}  // namespace vab::partners
