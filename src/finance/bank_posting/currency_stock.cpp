// The currency stock walks over the bank documents (BBDEVKESZL, BBDEVKUJRA), the rate preset of
// the bank form (SETBBDEVKESZL) and the hold that lets one walk per own account run at a time.
#include "finance/bank_posting/currency_stock.h"

#include <atomic>
#include <cctype>
#include <map>
#include <mutex>

#include "db/access/access.h"
#include "db/trace/trace.h"
#include "finance/bank_posting/bank_checks.h"
#include "finance/bank_posting/bank_switches.h"
#include "finance/bank_posting/bank_tables.h"
#include "finance/cash/value_at.h"
#include "finance/tables/form_helpers.h"
#include "finance/tables/walk_holds.h"
#include "platform/gui/fiber.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/progress.h"
#include "docstore/write_unit.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::bank {

using cash::detail::at;
using rt::Value;

namespace {

constexpr const char* kRewriteKind = kStockRewriteKind;

void (*gWriteHook)(uint32_t) = nullptr;

// The fields the walks use, through the field map of the open table (0 where it has none).
struct StockFields {
  int serial, statement, kind, notice, forint, account, currency, amount, rate, secondAmount, secondRate, mark;
  explicit StockFields(table::WorkArea& t) : StockFields(fieldsOf(t)) {}
  explicit StockFields(const BankFields& m)
      : serial(m.field(kSorszam)),
        statement(m.field(kKivonat)),
        kind(m.field(kTipus)),
        notice(m.field(kKozlem)),
        forint(m.field(kOsszeg)),
        account(m.field(kCsekk)),
        currency(m.field(kDeviza)),
        amount(m.field(kDevertek)),
        rate(m.field(kDevszorz)),
        secondAmount(m.field(kSzdevert)),
        secondRate(m.field(kSzdevsz)),
        mark(m.feljel) {}
};

double num(table::WorkArea& t, int pos) { return pos > 0 && pos <= t.fieldCount() ? t.fieldGet(pos).numberOr(0) : 0; }
std::string text(table::WorkArea& t, int pos) { return pos > 0 && pos <= t.fieldCount() ? t.fieldGet(pos).stringOr("") : ""; }

std::string pad3(std::string s) {
  s = rt::padr(s, 3);
  return s;
}

// The account currency: BANKDEVNEM of the account (three blanks for forints).
std::string accountCurrency(const std::string& account) {
  const int back = table::workAreas().current();
  const std::string c = pad3(BANKDEVNEM(account));
  table::workAreas().select(back);
  return c;
}

// The account's decimals for forint amounts (DKEREK of the account).
int accountDecimals(const std::string& account) {
  const int back = table::workAreas().current();
  const int d = DKEREK(account);
  table::workAreas().select(back);
  return d;
}

// An account whose SBANK rate field is above 990 keeps the own rates of its outgoing documents
// when later documents are rewritten.
bool keepsOwnRatesOnRewrite(const std::string& account) {
  const int back = table::workAreas().current();
  const bool keep = rateMarkerAbove990(SDSZORZO(account));
  table::workAreas().select(back);
  return keep;
}

bool moneyIn(table::WorkArea& t, const StockFields& f) { return text(t, f.kind).starts_with("+"); }
bool xNotice(table::WorkArea& t, const StockFields& f) { return rt::upper(rt::ltrim(text(t, f.notice)).substr(0, 1)) == "X"; }

// What one document carries for the stock.
struct DocAmounts {
  double amount = 0, rate = 0, forint = 0;
  int ratePos = 0;
};

DocAmounts readAmounts(table::WorkArea& t, const StockFields& f, const std::string& cDev, int decimals) {
  DocAmounts d;
  const bool own = pad3(text(t, f.currency)) == cDev;
  d.amount = num(t, own ? f.amount : f.secondAmount);
  d.rate = num(t, own ? f.rate : f.secondRate);
  d.ratePos = own ? f.rate : f.secondRate;
  d.forint = num(t, f.forint);
  if (rt::money::same(d.forint, 0)) d.forint = rt::roundHalfAway(rt::money::times(d.amount, d.rate), decimals);
  return d;
}

// One walk over BANKBIZ (the current work area), in index order 1 or along a work table.
class BankWalk {
 public:
  BankWalk(table::WorkArea& t, table::WorkArea* work, const std::string& account, int pos)
      : t_(t), wk_(work), f_(t), account_(account), pos_(pos) {
    hand_ = t_.recNo();
    handEof_ = t_.eof();
    handLocked_ = !handEof_ && t_.isLocked(hand_);
    order_ = t_.order();
    if (wk_) row_ = wk_->recNo();
    t_.setOrder(1);
    cDev_ = accountCurrency(account);
    decimals_ = accountDecimals(account);
    trace_ = TRACEKELL();
  }

  // Back where the caller stood, in its order, the record in hand locked as it was: the window
  // keeps its record locked while it is open, and each write here took and released only its
  // own record's lock. A record the caller did not hold (the form of a new document, the list)
  // is left unlocked.
  void finish() {
    DB_IO(Value(t_.number()), DBIO_COMMIT);
    t_.setOrder(order_);
    if (wk_) {
      wk_->goTo(row_);
      follow();
    } else {
      t_.goTo(handEof_ ? t_.lastRec() + 1 : hand_);
    }
    if (handLocked_ && !t_.eof() && !t_.isLocked(t_.recNo())) t_.dbrlock(t_.recNo());
  }

  bool ofAccount() {
    return !t_.eof() && !t_.deleted() && rt::rtrim(text(t_, f_.account)) == rt::rtrim(account_);
  }
  bool inStatement() { return num(t_, f_.statement) != 0; }
  bool stockFilled() { return num(t_, pos_) != 0; }
  BankStock stored(double keptRate) {
    BankStock s;
    s.stock = num(t_, pos_);
    s.forint = num(t_, pos_ + 1);
    s.rate = stockAverage(s.stock, s.forint, keptRate);
    return s;
  }
  DocAmounts amounts() { return readAmounts(t_, f_, cDev_, decimals_); }

  void next() {
    if (wk_) {
      wk_->skip(1);
      follow();
    } else {
      t_.skip(1);
    }
  }
  bool atEnd() { return wk_ ? wk_->eof() : t_.eof(); }

  // The stock of the current document; for money out also its rate and forint amount where they
  // changed. A handed-over document whose rate or amount changes is marked changed since ("M").
  // `wait`: a record another holds is waited for (then asked about); else it is passed over.
  bool write(const BankStock& s, const DocAmounts& d, bool out, bool setRate, bool mayTrace, bool wait = true) {
    bool took = false;
    if (gWriteHook) gWriteHook(t_.recNo());
    if (!wait && !t_.isLocked(t_.recNo())) {
      if (!t_.dbrlock(t_.recNo())) return false;
      took = true;
    } else if (!holdRecord(t_, took)) {
      return false;
    }
    t_.fieldPut(pos_, Value::number(s.stock, 2));
    t_.fieldPut(pos_ + 1, Value::number(s.forint, 2));
    Value change;
    if (out) {
      if (setRate && d.ratePos > 0 && !rt::money::same(num(t_, d.ratePos), s.rate)) {
        change = Value::array({Value(d.ratePos), Value::number(num(t_, d.ratePos), 5), Value::number(s.rate, 5)});
        t_.fieldPut(d.ratePos, Value::number(s.rate, 5));
      }
      if (f_.forint > 0 && !rt::money::same(num(t_, f_.forint), d.forint)) {
        change = Value::array({Value(f_.forint), Value::number(num(t_, f_.forint), 2), Value::number(d.forint, 2)});
        t_.fieldPut(f_.forint, Value::number(d.forint, 2));
      }
      if (!change.isNil() && f_.mark > 0 && rt::alltrim(text(t_, f_.mark)) == "X") t_.fieldPut(f_.mark, Value("M"));
    }
    if (mayTrace && trace_ && !change.isNil())
      GTRACE(Value::array({Value(t_.alias()), Value::number(static_cast<double>(t_.recNo())), Value(DATATOSTR(t_.keyValue())), change}),
             Value("M"));
    if (took) t_.dbrunlock(t_.recNo());
    return true;
  }

  table::WorkArea& t_;
  table::WorkArea* wk_;
  StockFields f_;
  std::string account_;
  std::string cDev_;
  int pos_;
  int decimals_ = 2;
  uint32_t hand_ = 0;
  bool handEof_ = false;
  bool handLocked_ = false;
  int order_ = 0;
  uint32_t row_ = 0;
  bool trace_ = false;

 private:
  void follow() {
    if (wk_->eof()) {
      t_.goTo(t_.lastRec() + 1);
      return;
    }
    t_.goTo(static_cast<uint32_t>(wk_->fieldGet(1).numberOr(0)));
  }
};

table::WorkArea* walkTable(int nKeszlPos) {
  table::WorkArea* t = table::workAreas().currentArea();
  if (!t || nKeszlPos <= 0 || nKeszlPos >= t->fieldCount()) return nullptr;
  return t;
}

BankStock notRun() {
  BankStock a;
  a.ok = false;
  return a;
}

// Rewrites stopped part way (a kill, a lost station) are made whole before a walk reads stocks.
// Both marks belong to the window whose save or repair set them: another window's save that
// ends first neither ends this one's word nor leaves its own behind for every window.
struct RewriteMarks {
  bool repairing = false;
  bool finished = false;  // set while a StoppedRewritesFinished lives
};
RewriteMarks& rewriteMarks() {
  static rt::PerTask<RewriteMarks> marks;
  return marks.mine();
}
void finishStoppedRewrites() {
  RewriteMarks& marks = rewriteMarks();
  if (marks.repairing || marks.finished) return;
  struct Repairing {
    bool& on;
    explicit Repairing(bool& b) : on(b) { on = true; }
    ~Repairing() { on = false; }
  } repairing(marks.repairing);
  const int back = table::workAreas().current();
  docstore::changeUnitsFinish(kRewriteKind);
  table::workAreas().select(back);
}

// `whole`: every write was made (a record given up on leaves the rewrite for its repair).
BankStock rewrite(table::WorkArea& t, const std::string& cBankszla, int nKeszlPos, bool lDeleted, bool* whole = nullptr) {
  BankStock a;
  bool all = true;
  BankWalk w(t, nullptr, cBankszla, nKeszlPos);
  if (w.handEof_) {
    w.finish();
    return a;
  }
  const bool keepRates = keepsOwnRatesOnRewrite(cBankszla);
  if (lDeleted) {
    // skip(-1) from the first record stays on it with bof set: every record before is tested.
    t.skip(-1);
    for (;;) {
      if (t.recNo() != w.hand_ && w.ofAccount()) {
        a = w.stored(0);
        break;
      }
      if (t.bof()) break;
      t.skip(-1);
    }
    t.goTo(w.hand_);
  }
  for (; !t.eof(); w.next()) {
    if (!w.ofAccount()) continue;
    DocAmounts d = w.amounts();
    if (t.recNo() == w.hand_) {
      a = w.stored(a.rate);
    } else if (moneyIn(t, w.f_)) {
      a.stock = rt::money::add(a.stock, d.amount);
      a.forint = rt::money::add(a.forint, d.forint);
      a.rate = stockAverage(a.stock, a.forint, a.rate);
      all = w.write(a, d, false, false, true) && all;
    } else {
      const bool own = xNotice(t, w.f_) || keepRates;
      a.stock = rt::money::sub(a.stock, d.amount);
      d.forint = rt::roundHalfAway(rt::money::times(d.amount, own ? d.rate : a.rate), w.decimals_);
      a.forint = rt::money::sub(a.forint, d.forint);
      const double outRate = a.rate;
      if (!own) a.rate = stockAverage(a.stock, a.forint, a.rate);
      BankStock written = a;
      written.rate = outRate;
      // The rate field gets the average the currency went out at.
      all = w.write(written, d, true, !own, true) && all;
    }
  }
  w.finish();
  if (whole) *whole = all;
  return a;
}

}  // namespace

Value BankStock::value() const {
  return Value::array({Value::number(stock, 2), Value::number(forint, 2), Value::number(rate, 5)});
}

double stockAverage(double stock, double forint, double kept) {
  if (std::abs(stock) < 0.01) return kept;
  return rt::money::quotient(forint, stock, 5);
}

double BBDEVOSSZ(const std::string& accountCurrency, double& rate, int& ratePos, double& forint) {
  table::WorkArea* t = table::workAreas().currentArea();
  if (!t || t->eof()) {
    rate = forint = 0;
    ratePos = 0;
    return 0;
  }
  const StockFields f(*t);
  const std::string account = text(*t, f.account);
  const DocAmounts d = readAmounts(*t, f, pad3(accountCurrency), accountDecimals(account));
  rate = d.rate;
  ratePos = d.ratePos == 0 ? 0 : d.ratePos == f.rate ? kDevszorz : kSzdevsz;
  forint = d.forint;
  return d.amount;
}

int stockFieldPos() {
  table::WorkArea* t = table::workAreas().currentArea();
  if (!t) return 0;
  const BankFields m = fieldsOf(*t);
  return m.keepsStock() && m.keszlFt == m.keszl + 1 ? m.keszl : 0;
}

StoppedRewritesFinished::StoppedRewritesFinished() : was_(rewriteMarks().finished) { rewriteMarks().finished = true; }
StoppedRewritesFinished::~StoppedRewritesFinished() { rewriteMarks().finished = was_; }

AccountStockHold::AccountStockHold(const std::string& cBankszla, int area)
    : hold_(walkHoldPath(cBankszla, area, "BBDEV", 40, "0")) {}

BankStock BBDEVKESZL(const std::string& cBankszla, int nJel, int nKeszlPos, const Value& nPlusz, int nWork, bool lOwnRates) {
  table::WorkArea* t = walkTable(nKeszlPos);
  table::WorkArea* wk = nWork > 0 ? table::workAreas().area(nWork) : nullptr;
  if (!t || (nWork > 0 && !wk)) return notRun();
  finishStoppedRewrites();
  AccountStockHold hold(cBankszla, t->number());
  if (!hold.held()) return notRun();
  BankStock a;
  BankWalk w(*t, wk, cBankszla, nKeszlPos);
  const bool listMode = wk != nullptr;
  // A new document already appended (no nPlusz, a current record): the stock before it is what
  // the documents before its own record hold, whatever other stations appended after it.
  const bool appended = nJel == 1 && nPlusz.numberOr(0) == 0 && !w.handEof_ && !listMode;
  uint32_t start = 0;
  bool found = false;
  uint32_t firstRow = 0;
  // The records the search back passed, the nearest first, and whether each is a document of
  // the account in a statement: the pass forward goes over the same records again, and reads
  // only those (documents outside statements, often most of the end of the table, are read once).
  std::vector<std::pair<uint32_t, bool>> passed;
  if (listMode) {
    if (!t->eof()) {
      start = t->recNo();
      found = true;
      if (w.row_ == 1) {
        const DocAmounts d = w.amounts();
        if (!rt::money::same(d.amount, 0) || !rt::money::same(d.forint, 0)) {
          BankStock own;
          own.stock = d.amount;
          own.forint = d.forint;
          if (gWriteHook) gWriteHook(t->recNo());
          bool took = false;
          if (holdRecord(*t, took)) {
            t->fieldPut(nKeszlPos, Value::number(own.stock, 2));
            t->fieldPut(nKeszlPos + 1, Value::number(own.forint, 2));
            if (took) t->dbrunlock(t->recNo());
          }
        }
      } else {
        firstRow = w.row_ - 1;
      }
      a = w.stored(0);
    }
  } else {
    if (appended) {
      t->skip(-1);
      if (t->recNo() == w.hand_) t->goTo(t->lastRec() + 1);  // nothing before it
    } else if (t->eof() || nJel == 1) {
      t->goBottom();
    }
    const bool kompenz = rt::upper(cBankszla).find("KOMPENZ") != std::string::npos;
    // The search only reads, under the account's hold: its records a block at a time (the
    // documents outside statements at the end of the table cost no read each).
    table::BlockReads blocks(t->file(), false);
    while (!t->eof()) {
      const bool counts = w.ofAccount() && w.inStatement();
      passed.push_back({t->recNo(), counts});
      if (counts && (kompenz || w.stockFilled()) && (!appended || t->recNo() < w.hand_)) {
        found = true;
        start = t->recNo();
        a = w.stored(0);
        break;
      }
      if (t->bof()) break;
      t->skip(-1);
      if (t->bof()) {
        // skip(-1) from the first record stays on it: it was tested already.
        break;
      }
    }
    if (!found) t->goTop();
  }
  // The end of the pass.
  uint32_t end = 0;
  if (!listMode) {
    const uint32_t count = t->lastRec();
    if (appended) end = w.hand_;
    else if (nJel == 1) end = count + static_cast<uint32_t>(std::max(0.0, nPlusz.numberOr(0)));
    else end = w.handEof_ ? count + 1 : w.hand_ + 1;
  }
  if (listMode) MOZIZ(Value("E"), Value("Átértékelés"), Value(wk->number()));
  // One document of the account in a statement, the current record.
  auto step = [&] {
    const bool isStart = found && t->recNo() == start;
    DocAmounts d = w.amounts();
    const bool writeIt = !w.stockFilled() || (nJel == 2 && t->recNo() == w.hand_) || listMode;
    if (moneyIn(*t, w.f_)) {
      if (!isStart) {
        a.stock = rt::money::add(a.stock, d.amount);
        a.forint = rt::money::add(a.forint, d.forint);
      }
      a.rate = stockAverage(a.stock, a.forint, a.rate);
      // In a save or a change a document another station holds (its own save under way, its
      // window open) is passed over: it writes its own stock.
      if (writeIt) w.write(a, d, false, false, listMode, listMode);
    } else {
      const bool own = xNotice(*t, w.f_) || lOwnRates;
      if (!isStart) {
        a.stock = rt::money::sub(a.stock, d.amount);
        d.forint = rt::roundHalfAway(rt::money::times(d.amount, own ? d.rate : a.rate), w.decimals_);
        a.forint = rt::money::sub(a.forint, d.forint);
      }
      const double outRate = a.rate;
      if (own) a.rate = stockAverage(a.stock, a.forint, a.rate);
      if (writeIt) {
        BankStock written = a;
        written.rate = outRate;
        w.write(written, d, true, !own, listMode, listMode);
      }
    }
  };
  double stepped = firstRow;
  bool ended = false;
  if (!listMode) {
    // First the records the search passed, in the walking order: the pass ends at the first
    // record at or beyond its end, whatever it is.
    for (auto p = passed.rbegin(); p != passed.rend() && !ended; ++p) {
      if (p->first >= end) {
        ended = true;
      } else if (p->second) {
        t->goTo(p->first);
        step();
      }
    }
    // Then whatever follows the record the search started from (appended since by others).
    if (!ended && !passed.empty()) {
      t->goTo(passed.front().first);
      t->skip(1);
    }
  }
  while (!ended && (listMode ? !w.atEnd() : (!t->eof() && t->recNo() < end))) {
    if (w.ofAccount() && w.inStatement()) step();
    w.next();
    if (listMode) MOZIZ(Value::number(++stepped));
  }
  if (listMode) MOZIZ(Value("U"));
  w.finish();
  return a;
}

BankStock BBDEVKUJRA(const std::string& cBankszla, int nKeszlPos, bool lDeleted) {
  table::WorkArea* t = walkTable(nKeszlPos);
  if (!t) return notRun();
  finishStoppedRewrites();
  AccountStockHold hold(cBankszla, t->number());
  if (!hold.held()) return notRun();
  if (t->eof()) {
    BankStock a;
    return a;
  }
  // The rewrite as one change: a run stopped part way is made whole from its start document.
  docstore::ChangeUnit change;
  change.kind = kRewriteKind;
  change.headerTable = "bankbiz";
  change.lineTable = "bankbiz";
  const StockFields f(*t);
  change.number = Value::number(num(*t, f.serial));
  change.before = Value::array();
  change.extra = Value::array({Value(cBankszla), Value(nKeszlPos), Value::number(static_cast<double>(t->recNo())), Value(lDeleted)});
  const bool journalled = docstore::changeUnitBegin(change);
  BankStock a;
  if (journalled) {
    // Left part way: its journal waits for a repair, which the next walk makes even here.
    if (!docstore::changeUnitWrite(change, [&] {
          bool whole = true;
          a = rewrite(*t, cBankszla, nKeszlPos, lDeleted, &whole);
          return whole;
        }))
      rewriteMarks().finished = false;
  } else
    a = rewrite(*t, cBankszla, nKeszlPos, lDeleted);
  return a;
}

bool SETBBDEVKESZL(const std::string& cBankszla, int nJel, int nKeszlPos, const Value& nPlusz, bool lTypeX) {
  table::WorkArea* t = table::workAreas().currentArea();
  // aGet positions are those of the full field list.
  const bool form = t != nullptr;
  const int ratePos = form ? kDevszorz : 0;
  const int currencyPos = kDeviza;
  const int noticePos = kKozlem;
  const BankStock s = BBDEVKESZL(cBankszla, nJel, nKeszlPos, nPlusz);
  const Value aGet = util::varValue("aGet");
  auto get = [&](int n) { return at(aGet, n); };
  if (!NEMATLAGAR()) {
    if (s.ok && ratePos > 0 && (!lTypeX || get(ratePos).numberOr(0) <= 0))
      util::callIfExists("GETSET", {Value(ratePos), Value::number(s.rate, 5)});
  } else if (ratePos > 0) {
    util::callIfExists("BSZSET", {get(currencyPos), get(ratePos)});
  }
  if (!lTypeX) return false;
  return rt::upper(rt::ltrim(get(noticePos).stringOr("")).substr(0, 1)) == "X";
}

namespace stock_detail {
void setWriteHook(void (*hook)(uint32_t)) { gWriteHook = hook; }
}  // namespace stock_detail

namespace {

// The repair of a rewrite stopped part way: the same rewrite from the same start document, over
// what the documents hold now.
bool repairRewrite(const docstore::ChangeUnit& u) {
  const Value& x = u.extra;
  if (!x.isArray() || x.asArray()->size() < 4) return true;  // nothing to go on: dropped
  const Value desc = rt::publics::get("bankbiz");
  if (!TableDesc::isDescriptor(desc)) return false;
  CurrentAreaBack areaBack;
  Value save, area;
  if (!DBSET(desc, save, Value(1), &area)) {
    DBREST(save);
    return false;
  }
  table::WorkArea* t = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  bool ok = false;
  if (t) {
    const std::string account = at(x, 1).stringOr("");
    const int pos = static_cast<int>(at(x, 2).numberOr(0));
    t->goTo(static_cast<uint32_t>(at(x, 3).numberOr(0)));
    const StockFields f(*t);
    if (t->eof() || !rt::money::same(num(*t, f.serial), u.number.numberOr(0))) {
      ok = true;  // the document is gone (the table packed): nothing to start from
    } else if (pos > 0 && pos < t->fieldCount()) {
      AccountStockHold hold(account, t->number());
      if (hold.held()) {
        const bool wasLocked = t->isLocked(t->recNo());
        bool whole = true;
        rewrite(*t, account, pos, at(x, 4).logicalOr(false), &whole);
        if (!wasLocked && !t->eof()) t->dbrunlock(t->recNo());
        ok = whole;
      }
    } else {
      ok = true;
    }
  }
  DBREST(save);
  return ok;
}

}  // namespace

VAB_REGISTER(finance_bank_currency_stock) {
  docstore::registerChangeUnitRepair(kRewriteKind, repairRewrite);
  rt::registerFunction(
      "BBDEVOSSZ",
      [](rt::Args a) {
        double rate = 0, forint = 0;
        int pos = 0;
        const double amount = BBDEVOSSZ(a[1].stringOr(""), rate, pos, forint);
        if (a.count() >= 2) a.ref(2) = Value::number(rate, 5);
        if (a.count() >= 3) a.ref(3) = Value(pos);
        if (a.count() >= 4) a.ref(4) = Value::number(forint, 2);
        return Value::number(amount, 2);
      },
      1, 4);
  rt::registerFunction(
      "BBDEVKESZL",
      [](rt::Args a) {
        const BankStock s = BBDEVKESZL(a[1].stringOr(""), static_cast<int>(a[2].numberOr(2)), static_cast<int>(a[3].numberOr(0)), a[4],
                                       static_cast<int>(a[5].numberOr(0)), !rt::isEmpty(a[6]));
        return s.ok ? s.value() : Value();
      },
      3, 6);
  rt::registerFunction(
      "BBDEVKUJRA",
      [](rt::Args a) {
        const BankStock s = BBDEVKUJRA(a[1].stringOr(""), static_cast<int>(a[2].numberOr(0)), !rt::isEmpty(a[3]));
        return s.ok ? s.value() : Value();
      },
      2, 3);
  rt::registerFunction(
      "SETBBDEVKESZL",
      [](rt::Args a) {
        return Value(SETBBDEVKESZL(a[1].stringOr(""), static_cast<int>(a[2].numberOr(1)), static_cast<int>(a[3].numberOr(0)), a[4],
                                   !rt::isEmpty(a[5])));
      },
      3, 5);
}

}  // namespace vab::finance::bank
