#include "tax/online/log_browses.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "db/access/access.h"
#include "platform/gui/controls.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "tax/online/log_tables.h"
#include "tax/online/log_viewers.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::tax {

using rt::Value;
using util::callIfExists;

namespace {

constexpr int F3 = -2, F4 = -3, F5 = -4, F6 = -5, F7 = -6;

std::mutex gNetMutex;
std::optional<bool> gValidator;  // the invoice XML validator can run here: decided once a run

Value block(std::function<Value()> fn, std::string src) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return fn(); }, std::move(src)));
}
Value doNothing() { return block([] { return Value(true); }, "{||.T.}"); }
Value setKey(int key, const Value& blk) { return callIfExists("SETKEY_R", {Value(key), blk}); }

table::WorkArea* current() { return table::workAreas().currentArea(); }
Value fieldOfRow(int n) {
  table::WorkArea* w = current();
  return w && !w->eof() && n <= w->fieldCount() ? w->fieldGet(n) : Value();
}

std::string WMG(const char* letters) { return callIfExists("WMG", {Value(letters)}).stringOr(""); }

bool salesEdition() {
  const std::string code = callIfExists("PROGNEV").stringOr("");
  return code.starts_with("ROZI") || code.starts_with("VAB");
}

// NETFRAMEWORK answers 0 where the invoice XML validator can run.
bool validatorHere() {
  std::lock_guard lock(gNetMutex);
  if (!gValidator) {
    const Value v = rt::functionExists("NETFRAMEWORK") ? rt::callFunction("NETFRAMEWORK") : Value();
    gValidator = v.isNumeric() && v.asNumber() == 0;
  }
  return *gValidator;
}

// F4, F5 and, in the sales editions, F6 of both log browses; the help text they add.
std::string commonKeys() {
  setKey(F4, block([] { OSXMLDISP(); return Value(); }, "{||OSXMLDISP()}"));
  setKey(F5, block([] { OSSZXMLDISP(); return Value(); }, "{||OSSZXMLDISP()}"));
  std::string help = ",F4:Válaszüzenet megtekintése,F5:Számla xml megtekintése";
  if (salesEdition()) {
    setKey(F6, block([] {
      const Value number = fieldOfRow(1);
      return util::callOrSay("SZAMLAKARB", {number, Value(4)}, "A számla megtekintése");
    }, "{||SzamlaKarb(FieldGet(1),4)}"));
    help += ",F6:Számla megtekintése";
  }
  return help;
}

Value window(int top, int left, int bottom, int right, int a, int b) {
  return Value::array({Value(top), Value(left), Value(bottom), Value(right), Value(), Value(true), Value(a), Value(b)});
}

// One false cell-edit flag per column.
Value noEdits(const Value& cols) {
  Value flags = Value::array();
  for (size_t i = 0; i < cols.asArray()->size(); ++i) flags.asArray()->items.emplace_back(false);
  return flags;
}

void browse(const Value& desc, const Value& win, const std::string& title, const std::string& help, const Value& cols,
            const Value& bof, const Value& eof, const Value& edits) {
  callIfExists("KODBROWSE", {desc, win, Value::array({Value(title), Value(help)}), cols, Value(), Value(), Value(), Value(),
                             Value(false), bof, eof, doNothing(), Value(), edits});
}

// A secret field shown by the browse: only whether it holds something.
Value maskedColumn(const char* heading, int field) {
  return Value::array({Value(heading), block([field] {
    return Value(rt::padr(maskedSecret(fieldOfRow(field).stringOr("")), 8));
  }, "{||MaskedSecret(FieldGet(" + std::to_string(field) + "))}"), Value("C")});
}

}  // namespace

void notInstalled() {
  callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az online számla bejelentés táblái ezen a helyen nem találhatók !|"
                                                       "(OSSZAMLA.DBF, OSUGYINT.DBF)")});
}

Value logColumns(int fieldCount) {
  std::vector<Value> cols;
  for (int i = 1; i <= 8; ++i) cols.emplace_back(i);
  // The result of a token row is never shown as it stands.
  cols[4] = Value::array({Value("Eredmény"), block([] {
    const Value r = fieldOfRow(5);
    const std::string text = r.stringOr("");
    if (fieldOfRow(6).numberOr(0) == 5) return Value(rt::padr(maskedSecret(text), rt::utf8Length(text)));
    return Value(text);
  }, "{||IIF(FieldGet(6)==5,MaskedSecret(FieldGet(5)),FieldGet(5))}"), Value("C")});
  if (fieldCount > 8) cols.emplace_back(9);
  return Value::array(std::move(cols));
}

void OSSZLALST() {
  VAB_PROC("OSSZLALST");
  if (!OSSZLADBF()) {
    notInstalled();
    return;
  }
  const Value desc = rt::publics::get("OSSZAMLA");
  if (!DBSELECT(desc, Value(false), Value(1))) return;
  table::WorkArea* w = current();
  const Value cols = logColumns(w ? w->fieldCount() : 8);
  const Value keys = callIfExists("SAVSETK");
  std::string help = ",F3:Bejelentendő számlák ellenőrzése";
  setKey(F3, block([] { return util::callOrSay("OSFELADELL", {}, "A bejelentendő számlák ellenőrzése"); }, "{||OsFeladEll()}"));
  help += commonKeys();
  // The validator's error list has a key of its own: F6 stays the invoice view.
  if (validatorHere()) {
    setKey(F7, block([] { OSSZHIBADISP(); return Value(); }, "{||OSSZHIBADISP()}"));
    help += ",F7:Számla xml hibák megtekintése";
  }
  if (w) w->goTop();
  browse(desc, window(0, 0, 23, 77, 3, 1), TableDesc(desc).title(), WMG("K") + help, cols, Value(), Value(), noEdits(cols));
  callIfExists("RESTSETK", {keys});
}

void OSBEJELLST1(const Value& row) {
  VAB_PROC("OSBEJELLST1");
  const Value first = row.isArray() && row.asArray()->size() >= 1 ? row.asArray()->at(1) : row;
  const std::string number = first.stringOr("");
  OSSZLADBF();
  const Value desc = rt::publics::get("OSSZAMLA");
  Value save;
  if (!DBSET(desc, save, Value(1))) return;
  table::WorkArea* w = current();
  if (!w || number.empty() || !w->seek(Value(number), false)) {
    callIfExists("MMG", {Value(2)});
    DBREST(save);
    return;
  }
  const size_t len = rt::utf8Length(number);
  auto head = [len] { return std::string(rt::utf8Left(fieldOfRow(1).stringOr(""), len)); };
  const Value bof = block([head, number] {
    table::WorkArea* a = current();
    return Value(!a || a->bof() || head() < number);
  }, "{||Bof() .or. FieldGet(1)<cSzSzam}");
  const Value eof = block([head, number] {
    table::WorkArea* a = current();
    return Value(!a || a->eof() || head() > number);
  }, "{||Eof() .or. FieldGet(1)>cSzSzam}");
  const Value cols = logColumns(w->fieldCount());
  {
    // The title is this browse's own: other tasks keep the log's title.
    DescView view(desc);
    view.setTitle(number + " bejelentés napló bejegyzései");
    const Value keys = callIfExists("SAVSETK");
    const std::string help = commonKeys();
    browse(view.value(), window(2, 1, 22, 78, 1, 1), TableDesc(view.value()).title(), WMG("KP") + help, cols, bof, eof,
           noEdits(cols));
    callIfExists("RESTSETK", {keys});
  }
  DBREST(save);
}

void OSUGYINTLST() {
  VAB_PROC("OSUGYINTLST");
  if (!OSSZLADBF() || !VANDBFILE("OSUGYINT")) {
    notInstalled();
    return;
  }
  const Value desc = rt::publics::get("OSUGYINT");
  if (!DBSELECT(desc, Value(false), Value(1))) return;
  if (table::WorkArea* w = current()) w->goTop();
  const Value cols = Value::array({Value(1), Value(2), Value(3), Value(4), maskedColumn("Techn.jelszó", 5),
                                   maskedColumn("XML aláírókulcs", 6), maskedColumn("XML cserekulcs", 7)});
  // New and Change open this table's own form, which never shows a secret.
  rt::PrivateScope scope;
  scope.declare("REditSpec", Value::array({Value::array({Value("OSUGYINT"), Value("OSUGYINTKARB")})}));
  browse(desc, window(0, 0, 23, 77, 3, 1), TableDesc(desc).title(), WMG("KBM"), cols, Value(), Value(),
         Value::array(std::vector<Value>(7)));
}

void OSUGYINTKARB(int mode) {
  VAB_PROC("OSUGYINTKARB");
  const Value desc = rt::publics::get("OSUGYINT");
  table::WorkArea* w = current();
  if (!w || !TableDesc::isDescriptor(desc)) return;
  const bool change = mode == 2 && !w->eof();
  const char* labels[] = {"Kód", "Név", "Adószám", "Techn.felh.név", "Techn.jelszó", "XML aláírókulcs", "XML cserekulcs"};
  auto entered = std::make_shared<std::vector<Value>>(7);
  for (int i = 1; i <= 7; ++i) {
    const size_t width = static_cast<size_t>(w->fieldDef(i).len);
    // A secret is never put back on the screen: an empty entry keeps the stored one.
    (*entered)[i - 1] = Value(rt::padr(change && i <= 4 ? w->fieldGet(i).stringOr("") : std::string(), std::min<size_t>(width, 60)));
  }
  Value oldGetList;
  const bool hadGetList = rt::findVar("GetList", oldGetList);
  const Value getList = Value::array();
  if (hadGetList) rt::assignVar("GetList", getList);
  callIfExists("ABLAKNYIT", {window(6, 5, 16, 75, 3, 1), Value::array({Value(TableDesc(desc).title()), Value(WMG("KJ"))})});
  for (int i = 1; i <= 7; ++i) {
    callIfExists("SAYGEN", {Value(), Value(), Value(), Value(i), Value(1), Value(labels[i - 1])});
    const size_t n = static_cast<size_t>(i - 1);
    const Value link(rt::CodeBlock::fromFunction([entered, n](rt::Args b) {
      if (b.count() >= 1 && !b[1].isNil()) (*entered)[n] = b[1];
      return (*entered)[n];
    }, "{|x| aGet[" + std::to_string(i) + "]}"));
    const Value get = callIfExists("GETGEN", {Value(), Value(), Value(), Value(i), Value(18), Value(), Value(), link,
                                              Value("aGet[" + std::to_string(i) + "]"), Value(i >= 5 ? "@S40" : "@S50")});
    // What is typed for a secret is not shown either.
    if (i >= 5 && get.isObject())
      if (auto field = std::dynamic_pointer_cast<gui::EntryField>(get.asObject())) field->setUnreadable(true);
    getList.asArray()->items.push_back(get);
  }
  const int key = rt::functionExists("READMODALR")
                      ? static_cast<int>(rt::callFunction("READMODALR", {getList}).numberOr(27))
                      : 27;
  callIfExists("ABLAKZAR");
  if (hadGetList) rt::assignVar("GetList", oldGetList);
  if (key != 3) return;
  if (change ? !DB_IO(desc, DBIO_RLOCK) : !DB_IO(desc, DBIO_APPEND)) return;
  w = current();
  for (int i = 1; i <= 7; ++i) {
    const std::string typed(rt::rtrim((*entered)[static_cast<size_t>(i - 1)].stringOr("")));
    if (i <= 4) w->fieldPut(i, Value(typed));
    else if (!typed.empty() || !change) w->fieldPut(i, Value(typed.empty() ? std::string() : scrambledSecret(typed)));
  }
  DB_IO(desc, DBIO_COMMIT);
  DB_IO(desc, DBIO_UNLOCK);
}

namespace log_browses_detail {
void reset() {
  std::lock_guard lock(gNetMutex);
  gValidator.reset();
}
}  // namespace log_browses_detail

VAB_REGISTER(tax_log_browses) {
  using rt::Args;
  rt::registerEntryPoint("OSSZLALST", [](Args) { OSSZLALST(); return Value(); }, 0, 0);
  rt::registerEntryPoint("OSUGYINTLST", [](Args) { OSUGYINTLST(); return Value(); }, 0, 0);
  rt::registerFunction("OSBEJELLST1", [](Args a) { OSBEJELLST1(a[1]); return Value(); }, 1, 2);
  // Called by the browse's row form with the row's key and the mode.
  rt::registerFunction("OSUGYINTKARB", [](Args a) { OSUGYINTKARB(static_cast<int>(a[2].numberOr(1))); return Value(); }, 0, 2);
}

}  // namespace vab::tax
