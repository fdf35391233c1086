#include "ui/help/helptable.h"

#include <atomic>
#include <filesystem>

#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/gui/fiber.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/workarea_save.h"

namespace vab {

using rt::Value;

namespace {

std::atomic<bool> gHelpOn{true};

table::WorkArea* current() { return table::workAreas().currentArea(); }


// The key as stored: upper case, cut or padded to the key field's width.
std::string helpKey(const std::string& key, table::WorkArea& wa) {
  const int width = wa.structure().at(0).len;
  return rt::padr(rt::left(rt::upper(key), width), static_cast<size_t>(width));
}

// A new row for the key, committed and unlocked at once; false when the append failed.
bool appendKey(const std::string& key) {
  table::WorkArea* wa = current();
  const Value area(wa->number());
  if (!DB_IO(area, DBIO_APPEND)) return false;
  current()->fieldPut(1, Value(std::string(rt::left(key, 10))));
  DB_IO(area, DBIO_COMMIT);
  DB_IO(area, DBIO_UNLOCK);
  return true;
}

bool fileHere(const std::string& name) { return rt::findInDir(rt::taskDataDir(), name).has_value(); }

// Merges the delivered supplement into the help table. The supplement's files go only when
// every row got in; otherwise the next start merges them again.
void mergeSupplement(const Value& help) {
  // The supplement's memo file is the engine's: DBT beside NTX tables, FPT beside CDX ones.
  const std::string memo = LCDX(help) ? "HELPKIEG.FPT" : "HELPKIEG.DBT";
  if (!fileHere("HELPKIEG.DBF") || !fileHere(memo)) return;
  TableDesc desc(help);
  Value kieg = makeDescriptor(TableHead{"HELPKIEG", desc.title(), false, desc.engine()});
  Value kiegArea, helpArea;
  if (!DBSELECT(kieg, Value(false), Value(1), {}, &kiegArea)) return;
  if (!DBSELECT(help, Value(false), Value(1), {}, &helpArea)) {
    DB_IO(kieg, DBIO_CLOSE);
    return;
  }
  auto& areas = table::workAreas();
  bool complete = true;
  areas.select(static_cast<int>(kiegArea.asInt()));
  for (current()->goTop(); !current()->eof(); current()->skip()) {
    table::WorkArea* k = current();
    const Value key = k->fieldGet(1), line = k->fieldGet(2), memo = k->fieldGet(3);
    areas.select(static_cast<int>(helpArea.asInt()));
    table::WorkArea* h = current();
    bool ok = h->seek(Value(helpKey(key.stringOr(""), *h)))
                  ? DB_IO(helpArea, DBIO_RLOCK)
                  : DB_IO(helpArea, DBIO_APPEND) && (current()->fieldPut(1, key), true);
    if (ok) {
      current()->fieldPut(2, line);
      current()->fieldPut(3, memo);
    } else {
      complete = false;
    }
    DB_IO(helpArea, DBIO_UNLOCK);
    areas.select(static_cast<int>(kiegArea.asInt()));
  }
  areas.select(static_cast<int>(helpArea.asInt()));
  DB_IO(helpArea, DBIO_COMMIT);
  DB_IO(help, DBIO_CLOSE);
  DB_IO(kieg, DBIO_CLOSE);
  if (!complete) return;
  std::error_code ec;
  for (const std::string& f : {std::string("HELPKIEG.DBF"), memo})
    if (auto name = rt::findInDir(rt::taskDataDir(), f)) std::filesystem::remove(rt::taskDataDir() + "/" + *name, ec);
}

// The window of the form being collected: the main thread's last window, or the thread's.
Value formWindow() {
  if (gui::threadNumber() == 1) return util::callIfExists("GETLASTWIN1");
  auto th = gui::currentThread();
  if (!th || rt::upperName(th->className()) != "THREAD_R") return {};
  return th->getMember("oLastWin");
}

std::string fieldNameOf(table::WorkArea* wa, int pos) {
  if (!wa || pos < 1 || pos > wa->fieldCount()) return {};
  return wa->fieldName(pos);
}

}  // namespace

Value helpDescriptor() {
  Value v;
  rt::publics::tryGet("Help", v);
  return v;
}

int helpLanguageColumn(std::string_view base) {
  table::WorkArea* wa = current();
  if (!wa) return 0;
  const int n = R_NYELVM();
  if (n > 1) {
    const int pos = wa->fieldPos(std::string(base) + (n == 2 ? "N" : "A"));
    if (pos > 0) return pos;
  }
  return wa->fieldPos(base);
}

std::string helpShown(const Value& stored) { return TO_852(rt::alltrim(stored.stringOr(""))); }

void HELPSET(const Value& lCollect, const Value& lNtx) {
  VAB_PROC("HELPSET");
  TableHead head{"HELP", txt("Segítség", "Hilfe", "Help"), false, {}};
  if (lNtx.isLogical() && lNtx.asLogical()) head.engine = Value("DBFNTX");
  Value help = makeDescriptor(head, {}, {}, {IndexSpec{"HELP", "HELPNEV"}});
  rt::publics::set("Help", help);
  gHelpOn = lCollect.logicalOr(false);
  {
    // The merge works in the caller's tables; it leaves the current work area as it was.
    const int before = table::workAreas().current();
    mergeSupplement(help);
    table::workAreas().select(before);
  }
  Value block(rt::CodeBlock::fromFunction([](rt::Args) { return util::callIfExists("HELPEDIT"); }, "{|| HelpEdit()}"));
  util::callIfExists("SETKEY_R", {Value(kAltF1), block});
}

bool HELP_ON() { return gHelpOn; }

void HELPCLOSE() {}

void HELPCOLLECT(const Value& aGets, const Value& aDesc, const Value& nFromV, const Value& nToV, const Value& aNames) {
  VAB_PROC("HELPCOLLECT");
  if (!gHelpOn || !aGets.isArray() || aGets.asArray()->items.empty()) return;
  const auto& gets = aGets.asArray()->items;
  auto member = [](const Value& get, const char* name) {
    return get.isObject() ? get.asObject()->getMember(name) : Value();
  };
  if (!rt::isEmpty(member(gets[0], "aHelpmsg"))) return;  // collected before

  const Value status = util::callIfExists("STATUSBAR", {formWindow()});
  const int count = static_cast<int>(gets.size());
  const int namesLen = aNames.isArray() ? static_cast<int>(aNames.asArray()->items.size()) : -1;
  table::WorkArea* form = current();
  int nFrom = nFromV.isNumeric() ? static_cast<int>(nFromV.asInt()) : 1;
  int nTo;
  if (aDesc.isNil()) {
    nTo = count;
    if (namesLen >= 0 && namesLen < nTo) nTo = namesLen;
  } else if (nToV.isNumeric()) {
    nTo = static_cast<int>(nToV.asInt());
  } else {
    nTo = namesLen > 0 ? namesLen : (form ? form->fieldCount() : 0);
  }
  nTo = std::min(nTo, count);

  // Names first, while the form's table is current.
  std::vector<std::string> names(static_cast<size_t>(std::max(nTo, 0)) + 1);
  std::vector<Value> titles(names.size());
  for (int i = nFrom; i <= nTo; ++i) {
    Value x = namesLen >= i ? aNames.asArray()->items[static_cast<size_t>(i - 1)] : Value();
    std::string name;
    if (x.isNil()) name = aDesc.isNil() ? member(gets[static_cast<size_t>(i - 1)], "name").stringOr("") : fieldNameOf(form, i);
    else if (x.isNumeric()) name = fieldNameOf(form, static_cast<int>(x.asInt()));
    else name = x.stringOr("");
    names[static_cast<size_t>(i)] = rt::upper(name);
    // A new row of a table field starts with the field's title as its help line.
    if (aDesc.isArray() && form) {
      const int p = form->fieldPos(name);
      Value fieldTitles = aDesc.asArray()->items.size() > 1 ? aDesc.asArray()->items[1] : Value();
      if (p > 0 && fieldTitles.isArray() && static_cast<int>(fieldTitles.asArray()->items.size()) >= p)
        titles[static_cast<size_t>(i)] = fieldTitles.asArray()->items[static_cast<size_t>(p - 1)];
    }
  }

  Value save;
  if (!DBSET(helpDescriptor(), save, Value(1))) return;
  const int column = helpLanguageColumn("HELPTEXT");
  for (int i = nFrom; i <= nTo; ++i) {
    table::WorkArea* h = current();
    const std::string key = helpKey(names[static_cast<size_t>(i)], *h);
    if (!h->seek(Value(key))) {
      if (appendKey(key) && !titles[static_cast<size_t>(i)].isNil()) {
        // The title goes in under the new row's own lock.
        const Value area(current()->number());
        if (DB_IO(area, DBIO_RLOCK)) {
          current()->fieldPut(2, titles[static_cast<size_t>(i)]);
          DB_IO(area, DBIO_COMMIT);
          DB_IO(area, DBIO_UNLOCK);
        }
      }
    }
    h = current();
    const Value get = gets[static_cast<size_t>(i - 1)];
    if (get.isObject())
      get.asObject()->setMember("aHelpmsg", Value::array({status, Value(helpShown(h->fieldGet(column))),
                                                          Value(static_cast<long long>(h->recNo()))}));
  }
  DBREST(save);
}

std::string HELPCOLL(const Value& cKey, Value* nRec) {
  VAB_PROC("HELPCOLL");
  std::string result;
  Value save;
  if (!DBSET(helpDescriptor(), save, Value(1))) return result;
  if (nRec) *nRec = Value();
  const int column = helpLanguageColumn("HELPTEXT");
  table::WorkArea* h = current();
  const std::string key = helpKey(cKey.stringOr(""), *h);
  if (h->seek(Value(key))) {
    result = helpShown(h->fieldGet(column));
    if (nRec) *nRec = Value(static_cast<long long>(h->recNo()));
  } else if (appendKey(key)) {
    if (nRec) *nRec = Value(static_cast<long long>(current()->recNo()));
  }
  DBREST(save);
  return result;
}

VAB_REGISTER(ui_helptable) {
  using rt::Args;
  rt::registerFunction("HELPSET", [](Args a) { HELPSET(a[1], a[2]); return Value(); }, 0, 3);
  rt::registerFunction("HELP_ON", [](Args) { return Value(HELP_ON()); }, 0, 0);
  rt::registerFunction("HELPCOLLECT", [](Args a) { HELPCOLLECT(a[1], a[2], a[3], a[4], a[5]); return Value(); }, 0, 5);
  rt::registerFunction("HELPCLOSE", [](Args) { return Value(); }, 0, 0);
  rt::registerFunction("HELPCOLL", [](Args a) {
    Value* rec = a.count() >= 2 ? &a.ref(2) : nullptr;
    return Value(HELPCOLL(a[1], rec));
  }, 0, 2);
}

}  // namespace vab
