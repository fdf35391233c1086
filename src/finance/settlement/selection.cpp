// The one window behind both invoice selections: the offer copied into a work table by the state
// index, the line browse over it, marking and unmarking under the record lock, the amounts typed
// into the cell, and the acceptance that returns the selection or hands it on.
#include "finance/settlement/selection.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/settlement/amount_entry.h"
#include "finance/settlement/settle_detail.h"
#include "platform/gui/events.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "ui/dialog_words.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::settle {

using rt::Args;
using rt::Value;

namespace selection_detail {

Value field(int n) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || n < 1 || n > w->fieldCount()) return {};
  return w->fieldGet(n);
}

Value say(const std::string& text, const Value& answers) {
  return util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text), Value(), answers});
}

namespace {
std::mutex gMarkerMutex;
int gMarker = -1;  // "SZLASELM.TXT" found: -1 not yet looked up
}  // namespace

bool referenceColumn() {
  std::lock_guard lock(gMarkerMutex);
  if (gMarker < 0) gMarker = FILEPATH("SZLASELM.TXT").empty() ? 0 : 1;
  return gMarker == 1;
}

void resetSelectionMarker() {
  std::lock_guard lock(gMarkerMutex);
  gMarker = -1;
}

struct OfferRun::State {
  std::map<std::string, Value> names;  // by the partner code's type letter and text
  bool paidLooked = false;
  rt::NativeFn paid;  // empty: BANKVISZ is not there
};

namespace {
// The innermost offer of each window: another window's offer starting or ending between two
// reads of this one neither hands it that window's names nor ends its own.
OfferRun::State*& tOffer() {
  static rt::PerTask<OfferRun::State*> offers;
  return offers.mine();
}

// A partner code as a key of the names read: NIL for a code of no kept type.
std::optional<std::string> codeKey(const Value& code) {
  if (code.isString()) return "C" + code.asString();
  if (code.isNumeric()) return "N" + std::string(rt::alltrim(rt::str(code.asNumber(), 20, 6)));
  return std::nullopt;
}
}  // namespace

OfferRun::OfferRun() : outer_(tOffer()) { tOffer() = new State; }
OfferRun::~OfferRun() {
  OfferRun::State*& mine = tOffer();
  delete mine;
  mine = outer_;
}

Value partnerName(int codeField) {
  const Value partner = rt::publics::get("partner");
  if (!TableDesc::isDescriptor(partner)) return Value("");
  const Value code = field(codeField);
  OfferRun::State* offer = tOffer();
  std::optional<std::string> key = offer ? codeKey(code) : std::nullopt;
  if (key)
    if (auto it = offer->names.find(*key); it != offer->names.end()) return it->second;
  const int here = table::workAreas().current();
  const Value name = lookup::KODKIF(partner, code, Value(3), Value(false));
  table::workAreas().select(here);
  if (key) offer->names.emplace(std::move(*key), name);
  return name;
}

Value paidByLinks(const Value& number, const char* dir) {
  OfferRun::State* offer = tOffer();
  if (!offer) return util::callIfExists("BANKVISZ", {number, Value(dir), Value(), Value("M")});
  if (!offer->paidLooked) {
    offer->paidLooked = true;
    if (const rt::FunctionInfo* fi = rt::findFunction("BANKVISZ")) offer->paid = fi->fn;
    else rt::functionExists("BANKVISZ");  // noted as asked for but missing
  }
  if (!offer->paid) return {};
  std::vector<Value> args{number, Value(dir), Value(), Value("M")};
  return offer->paid(rt::Args(std::span<Value>(args)));
}

bool nbmKind(const Value& cFizkod) { return cFizkod.isString() && cFizkod.asString().size() >= 4 && cFizkod.asString().substr(1, 3) == "NBM"; }
Value blk(std::function<Value(Args)> fn) { return Value(rt::CodeBlock::fromFunction(std::move(fn))); }

Value stateName(const Value& code, int nameField) {
  const Value states = rt::publics::get("szamlal");
  if (!TableDesc::isDescriptor(states) || !VANDBFILE(TableDesc(states).file())) return Value("");
  const int here = table::workAreas().current();
  const Value name = lookup::KODKIF(states, code, Value(nameField), Value(false));
  table::workAreas().select(here);
  return name;
}

namespace {

using vab::yes;

double money2(double v) { return rt::roundHalfAway(v, 2); }
std::string moneyText(double v) { return std::string(rt::alltrim(rt::str(v, 15, 2))); }

double varNumber(const char* name) { return util::varValue(name).numberOr(0); }

// The memvar's value when it exists, is a number and greater than 1 (a compensation's limit).
Value limitVar(const char* name) {
  const Value v = util::varValue(name);
  return v.isNumeric() && v.asNumber() > 1 ? v : Value();
}

// A hot key bound for the window, the previous block back however the window ends.
class KeyBinding {
 public:
  KeyBinding(int key, const Value& block) : key_(key) {
    previous_ = util::callIfExists("SETKEY_R", {Value(key), block});
  }
  ~KeyBinding() { util::callIfExists("SETKEY_R", {Value(key_), previous_}); }
  KeyBinding(const KeyBinding&) = delete;
  KeyBinding& operator=(const KeyBinding&) = delete;

 private:
  int key_;
  Value previous_;
};

// The invoice's link total of every kind.
double paidOf(const Side& s, const Value& number) { return money2(paidByLinks(number, s.dir).numberOr(0)); }

// The window's state, shared by its blocks.
struct Window {
  const Side& side;
  Call call;
  Value head;
  int headArea = 0;
  Value aSelected = arr({}), aFizFt = arr({}), aRecno = arr({}), aKellFt = arr({});
  Value cVevo, cFizmod;
  Value nKompMax, nPartKodL;
  Value nWork, cID;
  bool ownsWork = false;  // no caller keeps the work table: the window erases it
  Value browse, lastKey;
  bool acceptAsked = false;
  Value nRet;

  Window(const Side& s, const Call& c) : side(s), call(c) {}

  table::WorkArea* headWa() const { return table::workAreas().area(headArea); }
  Value cDev() const { return util::varValue("cDev"); }
  double total() const { return varNumber("OsszFt"); }
  void setTotal(double v) const { rt::assignVar("OsszFt", Value::number(money2(v), 2)); }
  void hook() const { util::callIfExists(side.totalsHook, {util::varValue("OsszFt"), cDev()}); }
  // The total as the sum of the amounts to pay, in fillér.
  void recount() const {
    long long cents = 0;
    for (const Value& v : aFizFt.asArray()->items)
      if (!v.isNil()) cents += rt::money::units(v.numberOr(0), 2);
    setTotal(static_cast<double>(cents) / 100);
    hook();
  }
  int positionOf(const Value& number) const {
    const auto& items = aSelected.asArray()->items;
    for (size_t i = 0; i < items.size(); ++i)
      if (!items[i].isNil() && rt::valuesEqual(items[i], number, true)) return static_cast<int>(i) + 1;
    return 0;
  }
  // The working amount of the record under its lock, committed before the unlock.
  bool writeWork(uint32_t rec, double amount) const {
    table::WorkArea* w = headWa();
    if (!w) return false;
    table::AreaScope scope(headArea);
    const uint32_t back = w->recNo();
    w->goTo(rec);
    bool ok = false;
    if (!w->eof() && DB_IO(head, DBIO_RLOCK)) {
      w->fieldPut(side.workField, Value::number(amount, 2));
      DB_IO(head, DBIO_COMMIT);
      DB_IO(head, DBIO_UNLOCK);
      ok = true;
    }
    w->goTo(back);
    return ok;
  }
  // Every marked invoice's working amount back to 0.
  void clearWork() const {
    for (const Value& r : aRecno.asArray()->items)
      if (!r.isNil()) writeWork(static_cast<uint32_t>(r.numberOr(0)), 0);
  }
};

// The working amounts of a window go back to 0 however it ends, an error included.
struct WorkReset {
  Window& w;
  ~WorkReset() {
    try {
      w.clearWork();
    } catch (...) {
    }
  }
};

void markCurrent(Window& win) {
  table::WorkArea* w = win.headWa();
  if (!w || w->eof()) return;
  const Side& s = win.side;
  const int payerPos = w->fieldPos(s.payerField);
  const Value payer = payerPos > 0 ? w->fieldGet(payerPos) : Value();
  const Value dev = s.currency();
  if (ALEN(win.aSelected) == 0) {
    win.cVevo = payer;
    win.cFizmod = w->fieldGet(10);
    rt::assignVar("cDev", dev);
  } else {
    if (!rt::valuesEqual(payer, win.cVevo, true)) {
      util::callIfExists("PARTHIBA");
      return;
    }
    if (!dev.isNil() && !rt::valuesEqual(Value(std::string(rt::rtrim(dev.stringOr("")))),
                                         Value(std::string(rt::rtrim(win.cDev().stringOr("")))), true)) {
      util::callIfExists("DEVHIBA", {dev, win.cDev()});
      return;
    }
  }
  const Value number = w->fieldGet(1);
  if (win.positionOf(number) > 0) return;

  // The record under its lock: the preset from what it holds now and its links.
  if (!DB_IO(win.head, DBIO_RLOCK)) {
    say("Az adott bizonylat kizárólagos használata nem lehetséges,|éppen szerkesztés alatt áll, próbálja meg később !");
    return;
  }
  struct Unlock {
    const Value& head;
    ~Unlock() { DB_IO(head, DBIO_UNLOCK); }
  } unlock{win.head};
  const double other = money2(w->fieldGet(s.workField).numberOr(0));
  if (other != 0) {
    const Value a = say("A számlán egy másik munkahely kijelölése van folyamatban (" + moneyText(other) +
                            ") !|Mégis kijelöli ?",
                        Value("IN"));
    if (!yes(a)) return;
  }
  double amount = money2(std::abs(s.amount()) - paidOf(s, number));
  if (!win.nKompMax.isNil()) {
    const double room = money2(win.nKompMax.asNumber() - win.total());
    if (room <= 0) {
      say("A kiegyenlítendő összeg elérte a felső határt (" + moneyText(win.nKompMax.asNumber()) + ") !");
      return;
    }
    if (rt::money::compare(rt::money::add(win.total(), amount), win.nKompMax.asNumber()) > 0) amount = room;
  }
  auto& sel = win.aSelected.asArray()->items;
  size_t slot = 0;
  while (slot < sel.size() && !sel[slot].isNil()) ++slot;
  auto put = [&](Value& array, const Value& v) {
    auto& items = array.asArray()->items;
    if (items.size() <= slot) items.resize(slot + 1);
    items[slot] = v;
  };
  put(win.aSelected, number);
  put(win.aFizFt, Value::number(amount, 2));
  put(win.aRecno, Value(static_cast<int>(w->recNo())));
  w->fieldPut(s.workField, Value::number(amount, 2));
  DB_IO(win.head, DBIO_COMMIT);
  win.setTotal(win.total() + amount);
  win.hook();
}

void unmarkCurrent(Window& win) {
  table::WorkArea* w = win.headWa();
  if (!w || w->eof()) return;
  const int pos = win.positionOf(w->fieldGet(1));
  if (pos == 0) return;
  const uint32_t rec = static_cast<uint32_t>(win.aRecno.asArray()->at(pos).numberOr(0));
  ADELSLOT(win.aSelected, pos);
  ADELSLOT(win.aFizFt, pos);
  ADELSLOT(win.aRecno, pos);
  if (win.aKellFt.asArray()->size() >= static_cast<size_t>(pos)) ADELSLOT(win.aKellFt, pos);
  win.writeWork(rec, 0);
  win.recount();
}

// The latest performance date of the marked invoices, their working amounts back to 0.
rt::Date acceptedDate(Window& win) {
  rt::Date latest;
  table::WorkArea* w = win.headWa();
  const uint32_t back = w->recNo();
  const auto& recs = win.aRecno.asArray()->items;
  for (const Value& r : recs) {
    if (r.isNil()) continue;
    w->goTo(static_cast<uint32_t>(r.numberOr(0)));
    const Value d = w->fieldGet(win.side.perfDateField);
    if (d.isDate() && d.asDate() > latest) latest = d.asDate();
  }
  w->goTo(back);
  win.clearWork();
  return latest;
}

std::string timeId() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

void closeArticleTables() {
  for (const char* t : {"agtor1", "agtor"}) {
    const Value d = rt::publics::get(t);
    if (TableDesc::isDescriptor(d)) DB_IO(d, DBIO_CLOSE);
  }
}

// The state index of the header table: the last whose key is the state field (or its legacy key).
int stateOrder(const Side& s, const Value& head, table::WorkArea& w) {
  const TableDesc d(head);
  const std::string name = rt::upper(w.fieldName(s.stateField));
  int order = 0;
  for (int n = 1; n <= d.indexCount(); ++n) {
    const std::string key = rt::upper(std::string(rt::alltrim(d.index(n).key)));
    if (key == name || key.starts_with(s.stateKey)) order = n;
  }
  return order;
}

}  // namespace

Value runSelection(const Side& s, const Call& callIn) {
  VAB_PROC(s.frame);
  const Value head = rt::publics::get(s.headVar);
  if (!TableDesc::isDescriptor(head)) {
    say(s.missingText);
    return {};
  }
  Window win(s, callIn);
  win.head = head;
  Call& c = win.call;
  c.lVissza = callIn.lVissza;

  DeletedHidden hidden;
  std::optional<AreaPlaceBack> placeBack;
  if (table::WorkArea* cur = table::workAreas().currentArea()) placeBack.emplace(*cur);
  CurrentAreaBack areaBack;

  rt::PrivateScope scope;
  scope.declare("SMINUSZNEM", Value(true));
  scope.declare("cDev");
  scope.declare("aOrdMezo");
  scope.declare("aOrdNev");
  scope.declare("oXbp");
  scope.declare("aTetSumBlock");
  scope.declare("OsszFt", Value::number(0, 2));
  scope.declare("OsszAfa", Value::number(0, 2));

  const std::string firm = FELHNEV();
  const bool vogapFemus = firm.starts_with("VOGAP") || firm.starts_with("FEMUS");
  win.nKompMax = limitVar("nKomp_Max");
  win.nPartKodL = limitVar("nPart_Kod");
  const Value resume = util::varValue(s.resumeVar);
  const bool lVolt = resume.isArray() && resume.asArray()->size() >= 3 &&
                     resume.asArray()->at(3).logicalOr(false) == c.lJova;

  auto noData = [&] {
    util::callIfExists("MMG", {Value(0)});
    util::callIfExists("SELWDEL", {Value(s.kind)});
    closeArticleTables();
    return Value();
  };

  if (!DBSELECT(head, Value(false), Value(1))) return noData();
  win.headArea = table::workAreas().current();
  table::WorkArea* w = win.headWa();
  const int order = stateOrder(s, head, *w);
  if (order == 0) return noData();
  w->setOrder(order);
  bool found = false;
  if (c.aKesz.isArray())
    for (const Value& st : c.aKesz.asArray()->items)
      if (!st.isNil() && w->seek(st, false)) {
        found = true;
        break;
      }
  if (!found) return noData();

  // The offer in a work table.
  const int stateField = s.stateField;
  const Value bWhile = blk([stateField](Args) { return Value(field(stateField).numberOr(0) < 6); });
  const Value bFor = s.filter(c, win.nPartKodL);
  std::vector<Value> keys, names;
  s.orders(c, keys, names);
  if (vogapFemus) {
    // The export or currency invoice flag is shown and sortable.
    const int f = s.dir[0] == '+' ? 29 : 27;
    keys.push_back(blk([f](Args) { return field(f); }));
    names.push_back(Value(s.dir[0] == '+' ? "Export számla" : "Deviza számla"));
  }
  rt::assignVar("aOrdMezo", arr(keys));
  rt::assignVar("aOrdNev", arr(names));
  const char* worksVar = c.lJova ? s.worksJVar : s.worksVar;
  const char* idsVar = c.lJova ? s.idsJVar : s.idsVar;
  win.nWork = util::varValue(worksVar);
  win.ownsWork = !rt::varExists(worksVar);
  struct WorkErase {
    Window& w;
    ~WorkErase() {
      if (w.ownsWork && !w.cID.isNil()) util::callIfExists("WORKDEL", {w.cID, w.nWork});
    }
  } workErase{win};
  if (win.nWork.isNil() || !table::workAreas().area(static_cast<int>(win.nWork.numberOr(0)))) {
    Value id(timeId());
    table::workAreas().select(win.headArea);
    {
      // Every offered invoice's links are read: the link table stays open while the offer is made.
      detail::RunOpen linksOpen(s.dir[0] == '+' ? "kszamban" : "bszamban");
      OfferRun run;
      win.nWork = WORKGEN(id, bWhile, bFor, arr(keys));
    }
    win.cID = id;
    if (!win.ownsWork) {
      rt::assignVar(worksVar, win.nWork);
      rt::assignVar(idsVar, id);
    }
  } else {
    win.cID = util::varValue(idsVar);
    win.ownsWork = false;
  }
  if (win.nWork.isNil()) {
    win.cID = Value();
    return noData();
  }
  const int work = static_cast<int>(win.nWork.numberOr(0));
  WorkReset reset{win};

  // Texts of this window, for its task only.
  DescView view(head);
  view.setTitle(s.title(c));
  if (rt::Array* h = view.headings()) {
    if (h->size() < static_cast<size_t>(s.workField)) h->items.resize(static_cast<size_t>(s.workField));
    h->items[static_cast<size_t>(s.workField) - 1] = Value("Fizetendő");
  }
  {
    rt::Array& t = view.fieldTitles();
    if (t.size() < static_cast<size_t>(s.workField)) t.items.resize(static_cast<size_t>(s.workField));
    t.items[static_cast<size_t>(s.workField) - 1] = Value("Fizetendő");
  }

  // Where the list opens.
  if (table::WorkArea* wk = table::workAreas().area(work)) {
    if (lVolt) {
      wk->setOrder(static_cast<int>(resume.asArray()->at(1).numberOr(1)));
      wk->goTo(static_cast<uint32_t>(resume.asArray()->at(2).numberOr(1)));
    } else {
      wk->setOrder(s.startOrder(c));
      wk->goTop();
    }
    w->goTo(static_cast<uint32_t>(wk->fieldGet(1).numberOr(0)));
  }
  auto notePosition = [&] {
    if (!rt::varExists(s.resumeVar)) return;
    table::WorkArea* wk = table::workAreas().area(work);
    rt::assignVar(s.resumeVar, arr({Value(wk ? wk->order() : 1), Value(wk ? static_cast<int>(wk->recNo()) : 0), Value(c.lJova)}));
  };
  notePosition();

  // Hot keys.
  const Value headRef = head;
  const int headArea = win.headArea;
  auto onHead = [headArea](const std::function<Value()>& fn) {
    return blk([headArea, fn](Args) {
      table::AreaScope scope(headArea);
      return fn();
    });
  };
  std::string help = std::string(util::callIfExists("WMG", {Value("KS+j")}).stringOr(""));
  std::vector<std::pair<int, Value>> sideKeys;
  std::string sideHelp;
  s.sideKeys(c, sideKeys, sideHelp, Value());
  const char* formName = s.formName;
  sideKeys.emplace_back(-6, onHead([formName] {
    return util::callOrSay(formName, {field(1), Value(2), Value(true)}, "A számla karbantartása");
  }));
  Value orderBlock = util::callIfExists("ORDVALTBLK", {win.nWork, arr(names), Value(true)});
  if (!orderBlock.isBlock())
    orderBlock = blk([](Args) { return util::callOrSay("ORDVALTBLK", {}, "A rendezettség választása"); });
  sideKeys.emplace_back(-7, orderBlock);
  help += sideHelp;
  std::vector<std::unique_ptr<KeyBinding>> bound;
  for (auto& [key, block] : sideKeys) bound.push_back(std::make_unique<KeyBinding>(key, block));

  // Columns.
  const bool marker = s.dir[0] == '+' && referenceColumn();
  const bool medumez = s.dir[0] == '+' && util::logicalIfExists("MEDUMEZ", {}, false);
  const int shownField = s.numberShownField;
  const Value aSel = win.aSelected;
  std::vector<Value> cols;
  std::string firstHeading = s.dir[0] == '+' ? "Számlaszám" : "Szállítói számlaszám";
  if (const rt::Array* h = view.headings(); h && h->size() >= static_cast<size_t>(shownField) && h->at(shownField).isString() &&
                                            !rt::isEmpty(h->at(shownField)))
    firstHeading = h->at(shownField).asString();
  cols.push_back(arr({Value(firstHeading),
                      blk([aSel, shownField, marker, medumez](Args) {
                        const std::string mark = KIVELEM(aSel, field(1)) ? "->" : "  ";
                        const Value n = field(shownField);
                        std::string text = n.isNumeric() ? rt::str(n.asNumber(), 8, 0) : n.stringOr("");
                        if (marker) {
                          const std::string ref = field(7).stringOr("");
                          text = std::string(rt::rtrim(text)) + " / " +
                                 std::string(rt::rtrim(ref.starts_with("Jóváír") ? field(17).stringOr("") : ref));
                          text = rt::padr(text, 25);
                        } else if (medumez) {
                          text += "/" + DATATOSTR(field(22));
                        }
                        return Value(mark + text);
                      }),
                      Value("C")}));
  const Side* sp = &s;
  cols.push_back(arr({Value("Számla;összege"), blk([sp](Args) { return Value::number(money2(std::abs(sp->amount())), 2); }),
                      Value("N"), Value("9999999999.99")}));
  cols.push_back(arr({Value(s.paidTitle(c)), blk([sp](Args) { return Value::number(paidOf(*sp, field(1)), 2); }), Value("N"),
                      Value("9999999999.99")}));
  cols.push_back(Value(s.workField));
  for (Value& t : s.tailColumns(c)) cols.push_back(t);
  if (vogapFemus) cols.push_back(Value(s.dir[0] == '+' ? 29 : 27));

  const Value colors = arr({blk([stateField](Args) {
                              return field(stateField).numberOr(0) >= 6 ? arr({Value(1), Value(2)}) : arr({Value(3), Value(4)});
                            }),
                            blk([sp](Args) {
                              const bool domestic = sp->currency().isNil() || rt::isEmpty(sp->currency());
                              return sp->dir[0] == '+' ? (domestic ? arr({Value(3), Value(4)}) : arr({Value(1), Value(2)}))
                                                       : (domestic ? arr({Value(3), Value(4)}) : arr({Value(1), Value(2)}));
                            })});
  rt::assignVar("aTetSumBlock", arr({arr({Value(3), blk([](Args) {
                                            const Value d = util::varValue("cDev");
                                            return Value(rt::isEmpty(d) ? std::string("HUF") : d.stringOr(""));
                                          })}),
                                     arr({Value(4), blk([](Args a) { return util::callIfExists("SUMSTR", {a[1]}); })})}));

  // The amount cell.
  Window* wp = &win;
  const Value bOssz = blk([wp](Args) {
    wp->recount();
    return Value();
  });
  std::vector<Value> cells(cols.size(), Value(false));
  const bool salesSide = s.dir[0] == '+';
  cells[3] = blk([wp, bOssz, salesSide](Args a) {
    const Value pos(wp->positionOf(field(1)));
    return Value(salesSide ? FTELL(a[1], wp->aSelected, wp->aFizFt, wp->aRecno, pos, wp->cVevo, bOssz, wp->aKellFt)
                           : BFTELL(a[1], wp->aSelected, wp->aFizFt, wp->aRecno, pos, wp->cVevo, bOssz));
  });
  const Value viewBlock = onHead([formName] {
    return util::callOrSay(formName, {field(1), Value(4)}, "A számla karbantartása");
  });
  const Value continueBlock = blk([wp](Args) {
    wp->acceptAsked = true;
    return Value(9);
  });
  const Value footer = blk([wp](Args) {
    wp->hook();
    return Value();
  });
  const Value title = arr({Value(TableDesc(taskView(head)).title()), Value(help), footer});
  const Value columns = arr(cols);
  const Value cellBlocks = arr(cells);

  auto runBrowse = [&]() {
    table::workAreas().select(win.headArea);
    std::vector<Value> argv{head,
                            arr({Value(0), Value(0), util::callIfExists("RMAXROWS").isNumeric() ? util::callIfExists("RMAXROWS") : Value(22),
                                 Value(77), Value(), Value(true), Value(3), Value(1)}),
                            title, columns, win.browse, continueBlock, Value(true), colors, Value(false), Value(), Value(),
                            viewBlock, Value(work), cellBlocks, Value(""), Value(), win.lastKey};
    const Value r = rt::callFunction("TETBROWSE", Args(std::span<Value>(argv)));
    win.browse = argv[4];
    win.lastKey = argv[16];
    table::workAreas().select(win.headArea);
    return r;
  };
  // The browse left open by a returned key is ended as Esc would end it.
  auto closeBrowse = [&] {
    if (!win.browse.isObject() || rt::isEmpty(util::callIfExists("GETTBROWSDATA"))) return;
    if (auto g = std::dynamic_pointer_cast<gui::Control>(win.browse.asObject())) gui::postKey(g, 27);
    runBrowse();
  };
  struct BrowseGone {
    Window& w;
    ~BrowseGone() {
      if (!w.browse.isObject() || rt::isEmpty(util::callIfExists("GETTBROWSDATA"))) return;
      if (auto g = std::dynamic_pointer_cast<gui::Control>(w.browse.asObject()))
        if (gui::Window* top = g->window()) top->destroy();
    }
  } browseGone{win};

  for (;;) {
    win.acceptAsked = false;
    const Value r = runBrowse();
    if (!r.isNumeric()) {
      if (r.isLogical() && r.asLogical()) continue;
      win.browse = Value();
      break;
    }
    const int key = static_cast<int>(r.asNumber());
    if (key == 43) {
      markCurrent(win);
    } else if (key == 45) {
      unmarkCurrent(win);
    } else if (key == 9 && win.acceptAsked) {
      if (NINCSSEL(win.aSelected)) continue;
      const rt::Date dDat = acceptedDate(win);
      const Value dateValue(dDat);
      if (c.lVissza) {
        closeBrowse();
        closeArticleTables();
        notePosition();
        util::callIfExists(s.totalsHook);
        const Value result = arr({c.cFizkod, win.cVevo, dateValue, win.aFizFt, win.aSelected});
        // Nothing is marked any more: the working amounts are 0 already.
        win.aRecno = arr({});  // the result keeps the others
        return result;
      }
      closeArticleTables();
      const std::vector<Value> data{c.cFizkod, win.cVevo, dateValue, win.aFizFt, win.aSelected};
      const Value kell = win.aKellFt;
      win.nRet = s.handOver(c, data, win.cFizmod, kell);
      const bool many = win.aFizFt.asArray()->size() > 1;
      // Emptied in place: the blocks of the list hold these arrays.
      for (const Value* a : {&win.aKellFt, &win.aSelected, &win.aFizFt, &win.aRecno}) a->asArray()->items.clear();
      if (rt::varExists("OsszFtVN")) rt::assignVar("OsszFtVN", util::varValue("OsszFt"));
      win.setTotal(0);
      win.hook();
      if (many) form::callObj(win.browse, "RefreshAll");
    }
  }
  notePosition();
  if (rt::varExists("OsszFtVN") && rt::isEmpty(win.nRet)) rt::assignVar("OsszFtVN", Value::number(0, 2));
  closeArticleTables();
  util::callIfExists(s.totalsHook);
  return {};
}

}  // namespace selection_detail

bool markedInvoices(const Value& result, MarkedInvoices& out) {
  if (!result.isArray() || result.asArray()->size() < 5) return false;
  const rt::Array& a = *result.asArray();
  out = MarkedInvoices{};
  out.kind = a.at(1);
  out.payer = a.at(2);
  if (a.at(3).isDate()) out.date = a.at(3).asDate();
  const Value amounts = a.at(4), numbers = a.at(5);
  if (!amounts.isArray() || !numbers.isArray()) return false;
  const size_t n = std::min(amounts.asArray()->size(), numbers.asArray()->size());
  for (size_t i = 0; i < n; ++i) {
    const Value& num = numbers.asArray()->items[i];
    if (num.isNil()) continue;
    out.invoices.push_back(num);
    out.amounts.push_back(amounts.asArray()->items[i]);
  }
  return true;
}

}  // namespace vab::finance::settle
