// The item grid of the cash voucher entry form: item row 1 and the rows 2..n (PENZTARSOR), one
// entry field per column bound to its aGet element, with the rows' WHEN and VALID rules.
#include "finance/cash/voucher_items.h"
#include "finance/cash/voucher_window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "ui/form/form_values.h"
#include "util/byname.h"

namespace vab::finance::cash {

using rt::Args;
using rt::Value;

namespace {

Value form() { return util::varValue("aGet"); }
Value at(int n) { return elem(form(), static_cast<size_t>(n)); }
using rt::text;
bool textIsFa(int nJcPos) { return text(at(nJcPos + 3)).compare(0, 3, "FA%") == 0; }

Value block(std::function<bool()> fn) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](Args) { return Value(fn()); }));
}

// The get/set block of aGet[n]: with a value it assigns it; it answers the element.
Value elementBlock(int n) {
  return Value(rt::CodeBlock::fromFunction([n](Args a) {
    const Value arr = form();
    if (!arr.isArray() || n < 1) return Value();
    auto& items = arr.asArray()->items;
    if (items.size() < static_cast<size_t>(n)) items.resize(static_cast<size_t>(n));
    if (a.count() >= 1 && !a[1].isNil()) items[static_cast<size_t>(n) - 1] = a[1];
    return items[static_cast<size_t>(n) - 1];
  }));
}

// A check of another part called by name: a missing one is named and the value is not accepted.
bool check(const char* name, std::vector<Value> args, const char* what) {
  return util::callOrSay(name, std::move(args), what).logicalOr(false);
}

bool rowFlag(int nTet) {
  VoucherWindow* w = currentWindow();
  return w && nTet >= 1 && static_cast<size_t>(nTet) <= w->alTet.size() && w->alTet[static_cast<size_t>(nTet) - 1];
}
void setRowFlag(int nTet, bool on) {
  VoucherWindow* w = currentWindow();
  if (!w || nTet < 1) return;
  if (w->alTet.size() < static_cast<size_t>(nTet)) w->alTet.resize(static_cast<size_t>(nTet), false);
  w->alTet[static_cast<size_t>(nTet) - 1] = on;
}
bool atad() { VoucherWindow* w = currentWindow(); return w && w->lAtad; }
bool fokEll() { VoucherWindow* w = currentWindow(); return w && w->lFokEllKell; }
bool fokKell() { VoucherWindow* w = currentWindow(); return !w || w->lFokKell; }
Value buttons() { VoucherWindow* w = currentWindow(); return w ? w->aPButton : Value(); }

// The totals after an amount: the sum, then the currency totals.
bool totals() {
  PPSUM(form(), windowLayout());
  if (rt::functionExists("PTDEVIR")) {
    VoucherWindow* w = currentWindow();
    util::callIfExists("PTDEVIR", {Value(w && w->lValtasKell), Value::number(w ? w->nSzlaOssz : 0, 2)});
  }
  return true;
}

struct Column {
  int offset;
  double col;
  Value when, valid, picture;
  const char* help;
  int itemField;
  bool hotKey = false;
};

void addField(const Value& getList, double row, const Column& c, int nJcPos, const Value& hotKey) {
  const int n = nJcPos + c.offset;
  std::vector<Value> a(17);
  a[3] = Value::number(row);
  a[4] = Value::number(c.col);
  a[5] = c.when;
  a[6] = c.valid;
  a[7] = elementBlock(n);
  a[8] = Value("aGet");
  a[9] = c.picture;
  const Value get = util::callIfExists("GETGEN", std::move(a));
  if (!get.isObject()) return;
  get.asObject()->setMember("Subscript", Value::array({Value(n)}));
  if (getList.isArray()) getList.asArray()->items.push_back(get);
  if (rt::functionExists("FHELPGEN"))
    util::callIfExists("FHELPGEN", {get, Value(n), Value(c.help), Value(c.itemField), c.hotKey ? hotKey : Value()});
}

// The columns of a row; `first` for item row 1.
std::vector<Column> columns(int nJcPos, int nTet, bool first, double c, const ItemLayout& l, const Value& titlePic,
                            bool tema, bool fado) {
  std::vector<Column> out;
  const int rov = l.rovatDb;
  const Value amountPic("999999999.99");
  if (first) {
    out.push_back({0, c, Value(), block([nJcPos] {
                     if (!V_KPJC(false)) return false;
                     return KPJBEIR(form(), nJcPos, nullptr, atad(), windowLayout());
                   }), titlePic, "PTTKPJOG1", 3});
    out.push_back({1, c + 4, block([] { return fokKell(); }),
                   block([] { return check("FSZELL", {Value(fokEll()), Value(false)}, "A főkönyvi szám ellenőrzése"); }),
                   Value(), "PTTFOKSZ1", 4});
    out.push_back({2, c + 14, block([nJcPos] { return PMASODL(form(), nJcPos + 1); }),
                   block([nJcPos] { return FSZELL_P(form(), fokEll(), nJcPos + 1); }), Value(), "PTTFOKM1", 7});
    out.push_back({3, c + 24, Value(), Value(), Value(), "PTTSZOVEG1", 5});
    out.push_back({4, c + 60, block([] { return !atad(); }), block([nJcPos] {
                     return PTERTELL(form(), nJcPos + 4) && totals();
                   }), amountPic, "PTTOSSZEG1", 6});
  } else {
    out.push_back({0, c, block([nJcPos, rov] {
                     const ItemLayout lay = windowLayout();
                     if (!titleOpen(form(), nJcPos, atad(), lay)) return false;
                     return SETPB(buttons(), form(), nJcPos - rov + 1, false, lay);
                   }), block([nJcPos, nTet] {
                     if (!V_KPJC(true)) return false;
                     bool has = false;
                     const ItemLayout lay = windowLayout();
                     KPJBEIR(form(), nJcPos, &has, atad(), lay);
                     setRowFlag(nTet, has);
                     return SETPB(buttons(), form(), lay.fejLen + 2, true, lay);
                   }), titlePic, "PTTKPJOG2", 3, true});
    out.push_back({1, c + 4, block([nTet] { return rowFlag(nTet); }),
                   block([] { return check("FSZELL", {Value(fokEll()), Value(false)}, "A főkönyvi szám ellenőrzése"); }),
                   Value(), "PTTFOKSZ1", 4});
    out.push_back({2, c + 14, block([nJcPos, nTet] { return rowFlag(nTet) && PMASODL(form(), nJcPos + 1); }),
                   block([nJcPos] { return FSZELL_P(form(), fokEll(), nJcPos + 1); }), Value(), "PTTFOKM1", 7});
    out.push_back({3, c + 24, block([nTet] { return rowFlag(nTet); }),
                   block([nJcPos] { return check("VANPAFA", {Value(nJcPos + 3)}, "Az ÁFA tétel szövegének ellenőrzése"); }),
                   Value(), "PTTSZOVEG1", 5});
    out.push_back({4, c + 60, block([nJcPos, nTet] { return rowFlag(nTet) && !textIsFa(nJcPos); }),
                   block([nJcPos] { return PTTOELL(form(), nJcPos + 4) && totals(); }), amountPic, "PTTOSSZEG2", 6});
  }
  const int jobWidth = jobNumberWidth();
  if (tema) {
    out.push_back({5, c + 73, first ? Value() : block([nTet] { return rowFlag(nTet); }), block([] {
                     const Value order = util::callIfExists("TEMASOR");
                     return check("KODELLEDIT", {util::varValue("tema"), Value(true), Value(true), Value(), order,
                                                 util::varValue("aTemaFld")},
                                  "A munkaszám ellenőrzése");
                   }), Value(), "PTTTEMASZ1", 8});
  }
  if (fado) {
    const double tariffCol = c + 73 + (tema ? jobWidth : 0);
    const int fadoPos = l.weightOffset();
    out.push_back({l.tariffOffset(), tariffCol,
                   first ? block([nJcPos] { return textIsFa(nJcPos); })
                         : block([nJcPos, nTet, fadoPos] { return rowFlag(nTet) && PBFADOKELL(form(), nJcPos, fadoPos); }),
                   block([] {
                     return check("KODELLEDIT", {util::varValue("bvtar"), Value(true), Value(false), Value()},
                                  "A vámtarifaszám ellenőrzése");
                   }),
                   Value(), "PTTVTARIFA", l.tariffField()});
    out.push_back({l.weightOffset(), tariffCol + 11,
                   first ? block([nJcPos] { return textIsFa(nJcPos); })
                         : block([nJcPos, nTet] { return rowFlag(nTet) && PBFADOKELL(form(), nJcPos); }),
                   first ? Value() : block([nJcPos, fadoPos] { return at(nJcPos + fadoPos).numberOr(0) > 0; }),
                   Value("99999999"), "PTTTOMEG", l.weightField()});
  }
  return out;
}

}  // namespace

// PENZTARSOR(row, col, nJcPos, ..., nTet, title picture, F6 pair, ..., lTemaSzam, lPFAdo): the
// fields of item row nTet on screen row `row`.
void PENZTARSOR(double row, double col, int nJcPos, int nTet, const Value& titlePic, const Value& f6Pair, bool tema,
                bool fado) {
  const ItemLayout l = windowLayout();
  Value* getList = rt::varRef("GetList");
  const Value list = getList ? *getList : Value();
  for (const Column& c : columns(nJcPos, nTet, false, col, l, titlePic, tema, fado)) addField(list, row, c, nJcPos, f6Pair);
}

int buildItemGrid(int row, int col) {
  VoucherWindow* w = currentWindow();
  const ItemLayout l = windowLayout();
  const Value titlePic = w && w->cJogcPic.isString() ? w->cJogcPic : Value(JOGCPIC());
  const Value f6 = w ? w->f6Handler : Value();
  const bool tema = w ? w->lTemaSzam : l.temaSzam;
  const bool fado = w ? w->lPFAdo : l.pfAdo;
  Value* getList = rt::varRef("GetList");
  if (getList && !getList->isArray()) *getList = Value::array();
  const Value list = getList ? *getList : Value();
  int r = row + 1;
  for (const Column& c : columns(l.rowStart(1), 1, true, col, l, titlePic, tema, fado)) addField(list, r, c, l.rowStart(1), f6);
  ++r;
  if (w) w->alTet.assign(static_cast<size_t>(l.rows), false);
  for (int nTet = 2; nTet <= l.rows; ++nTet, ++r) PENZTARSOR(r, col, l.rowStart(nTet), nTet, titlePic, f6, tema, fado);
  return r;
}

VAB_REGISTER(finance_cash_item_grid) {
  setWindowHook(Hook::ItemGrid, [](VoucherWindow& w) {
    w.rowCounter = buildItemGrid(w.rowCounter, 3);
    return true;
  });
  rt::registerFunction("PENZTARSOR", [](Args a) {
    PENZTARSOR(a[1].numberOr(0), a[2].numberOr(3), static_cast<int>(a[3].numberOr(0)), static_cast<int>(a[7].numberOr(2)),
               a[8], a[9], a[12].logicalOr(false), a[13].logicalOr(false));
    return Value();
  }, 3, 13);
}

}  // namespace vab::finance::cash
