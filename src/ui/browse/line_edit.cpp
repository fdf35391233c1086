#include "ui/browse/line_edit.h"

#include <atomic>
#include <fstream>

#include "db/access/access.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/rt/arrays.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/browse/footers.h"
#include "ui/browse/record_list.h"
#include "ui/browse/values.h"
#include "ui/entry/in_cell.h"
#include "ui/entry/xget.h"
#include "ui/entry/yesno.h"
#include "ui/texts/lang.h"
#include "ui/form/form_values.h"
#include "util/byname.h"

namespace vab::browse {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

Value eval(const Value& block, std::vector<Value> args = {}) {
  if (!block.isBlock()) return block;
  return rt::evalBlock(block, std::span<Value>(args));
}
std::shared_ptr<gui::BrowseControl> gridOf(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<gui::BrowseControl>(v.asObject()) : nullptr;
}
void settle(gui::Browse& b) {
  while (!b.stabilize()) {
  }
}

// "JOVAHGYN.TXT" is looked for once per run: -1 not yet, 0 absent, 1 present.
std::atomic<int> gConfirmSwitch{-1};

// The form's field list from the browse's columns: field columns as entries (the column's edit
// mark as VALID; an article code with the article's name beside it), computed columns with a
// text heading as display-only entries over values added to aGet; look-up columns and "Áru"
// columns stay out.
Value fieldsFromColumns(const Value& state, table::WorkArea& w, const Value& aGet) {
  const Value specs = memberOf(state, "AFLDSPEC");
  const Value marks = memberOf(state, "ABMEZOEDIT");
  auto grid = gridOf(memberOf(state, "OBROWSE"));
  std::vector<Value> out;
  const size_t n = specs.isArray() ? specs.asArray()->size() : 0;
  for (size_t i = 1; i <= n; ++i) {
    const Value spec = elem(specs, i);
    if (spec.isNumeric()) {
      const int field = static_cast<int>(spec.asNumber());
      Value f = Value::array({spec, Value(), callIfExists("ELEME", {marks, Value(static_cast<long long>(i))})});
      if (field >= 1 && field <= w.fieldCount() && rt::upper(w.fieldName(field)).find("CIKKSZ") != std::string::npos)
        setElem(f, 5, Value::array({memvar("agtor"), Value(2)}));
      out.push_back(f);
      continue;
    }
    const Value heading = elem(spec, 1);
    if (!spec.isArray() || !heading.isString() || heading.asString().rfind("Áru", 0) == 0) continue;
    Value value;
    if (grid)
      if (auto col = grid->browse().getColumn(static_cast<int>(i)); col && col->dataBlock) value = (*col->dataBlock)();
    aGet.asArray()->items.push_back(value);
    const auto p = static_cast<int>(aGet.asArray()->size());
    Value f = Value::array({Value::array({heading, RGETBLK(p), Value(std::string(1, rt::typeLetter(value.type()))),
                                          Value(p), Value("")})});
    NEMMOD(f);
    out.push_back(f);
  }
  return Value::array(std::move(out));
}

// The caller's field list with its function keys: the help texts for the key-help line, and
// each {help, key, block} installed on its key.
std::string applyFunctionKeys() {
  const Value keys = memvar("TBFnBlock");
  std::string help;
  if (!keys.isArray()) return help;
  bool first = true;
  for (const Value& k : keys.asArray()->items) {
    const Value text = k.isArray() ? elem(k, 1) : k;
    if (text.isString()) {
      help += (first ? "" : ",") + text.asString();
      first = false;
    }
    if (k.isArray() && elem(k, 3).isBlock()) callIfExists("SETKEY_R", {elem(k, 2), elem(k, 3)});
  }
  return help;
}

// The form's default place from "TEWINPOS.TXT": a number of rows to lift it, NIL for none.
Value windowLiftFromFile() {
  const std::string at = FILEPATH("TEWINPOS.TXT");
  if (at.empty()) return {};
  std::ifstream in(rt::resolveTaskPath(at));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const double n = rt::val(rt::alltrim(text)).value;
  return n != 0 ? Value::number(n) : Value();
}

// The highest line number of header `key`: walked from record `from` (0: from where the table
// stands) while field 1 holds the key, and from the key's first line in the controlling order
// (which keeps a header's lines together) when the key is a text. Record `skip` does not count.
double highestLine(table::WorkArea& w, const Value& key, uint32_t from = 0, uint32_t skip = 0) {
  double highest = 0;
  auto walk = [&] {
    for (; !w.eof() && rt::valuesEqual(w.fieldGet(1), key, true); w.skip(1))
      if (w.recNo() != skip) highest = std::max(highest, w.fieldGet(2).numberOr(0));
  };
  if (from != 0) w.goTo(from);
  walk();
  if (skip != 0 && key.isString() && w.order() > 0 && w.seek(key, false)) walk();
  return highest;
}

// The access layer's table operation, by name like the form engine's routines.
bool tableOp(const Value& desc, int op) { return util::logicalIfExists("DB_IO", {desc, Value(op)}, false); }

void reactivate(const Value& entry) {
  if (entry.isObject() && std::dynamic_pointer_cast<entry::TdcXget>(entry.asObject()))
    callIfExists("SETOGETACTIVE", {entry});
}

}  // namespace

namespace line_edit_detail {
void resetConfirmSwitch() { gConfirmSwitch = -1; }
}  // namespace line_edit_detail

Value RGETBLK(int n) {
  return Value(rt::CodeBlock::fromFunction([n](Args) { return callIfExists("RGET", {Value(n)}); }));
}

void NEMMOD(const Value& spec) { setElem(spec, 7, Value(1)); }

bool VANELOZOGET(const Value& values) {
  if (!values.isArray()) return false;
  for (const Value& v : values.asArray()->items)
    if (!rt::isEmpty(v)) return true;
  return false;
}

bool KERDEZ(const Value& grid) {
  int sw = gConfirmSwitch.load();
  if (sw < 0) {
    sw = util::markerFileFound("JOVAHGYN.TXT") ? 1 : 0;
    gConfirmSwitch = sw;
  }
  if (sw == 1) return true;
  // The answer letters follow the language, so that its yes letter can be chosen.
  const std::string answer =
      callIfExists("RMESSAGEBOX", {Value(), Value(),
                                   Value(txt("A tételek rögzítésével végzett ?", "Posteneingabe fertig ?",
                                             "Finished with entering positions ?")),
                                   Value(INGEN(1)), Value(INGEN(2))})
          .stringOr("");
  if (auto g = gridOf(grid)) g->setFocus();
  return !answer.empty() && rt::upper(answer.substr(0, 1)) == txt("I", "J", "Y");
}

Value TBREKEDIT1(const Value& state, int nJel, const Value& lFooting, Value* lFinishedArg, Value* xWinPosArg) {
  VAB_PROC("TBREKEDIT1");
  Value finishedLocal, posLocal;
  Value& lFinished = lFinishedArg ? *lFinishedArg : finishedLocal;
  Value& xWinPos = xWinPosArg ? *xWinPosArg : posLocal;
  const Value grid = memberOf(state, "OBROWSE");
  auto g = gridOf(grid);
  const Value desc = memberOf(state, "ADATABASE");
  int titleMode = nJel;
  const Value savedActive = callIfExists("OGETACTIVE");
  const Value azon = memvar("TBAzonBlk");
  const bool hasAzon = azon.isArray() && !rt::isEmpty(azon);
  const bool repeat = rt::varExists("aTEIsmetel") && rt::varExists("aGet_Sav");
  const Value savedGetList = callIfExists("AGETLIST");
  callIfExists("SETAGETLIST", {Value::array()});
  auto restoreGetList = [&] { callIfExists("SETAGETLIST", {savedGetList}); };

  table::WorkArea& w = table::workAreas().need("TBREKEDIT1");
  const int ownArea = w.number();
  Value key;
  double lineNo = 0;
  uint32_t walkFrom = 0;  // where the walk for the highest line number starts
  if (nJel == 1) {
    key = w.fieldGet(1);
    if (const Value list = memberOf(state, "CWBFILENEV"); list.isArray() && !list.asArray()->items.empty())
      w.goTo(static_cast<uint32_t>(list.asArray()->items.back().numberOr(0)));
    walkFrom = w.eof() ? 0 : w.recNo();
    lineNo = highestLine(w, key) + 1;
    if (hasAzon) key = eval(elem(elem(azon, 1), 2));
    // A line that would belong to no header is never written: a document is keyed by its number,
    // a text. A number is a group key of the lines (the quick sale's 0), never missing.
    if (key.isNil() || (key.isString() && rt::isEmpty(key))) {
      callIfExists("RMESSAGEBOX", {Value(), Value(),
                                   Value(txt("A tételhez nincs bizonylat, nem rögzíthető !",
                                             "Der Posten gehört zu keinem Beleg, er wird nicht gespeichert !",
                                             "The line belongs to no document, it is not saved !"))});
      restoreGetList();
      reactivate(savedActive);
      return Value(27);
    }
  }

  rt::PrivateScope scope;
  const Value aGet = Value::array(std::vector<Value>(static_cast<size_t>(w.fieldCount() + 25)));
  scope.declare("aGet", aGet);
  scope.declare("lUjFelv", Value(nJel == 1));
  const Value savedKeys = callIfExists("SAVSETK");
  auto restoreKeys = [&] { callIfExists("RESTSETK", {savedKeys}); };

  Value fields = memvar("TBFldVez");
  std::string help;
  if (fields.isArray() && !rt::isEmpty(fields)) help = applyFunctionKeys();
  else fields = fieldsFromColumns(state, w, aGet);
  const Value first = elem(fields, 1);

  if (nJel == 2) {
    // Past the last row (the line just given up was taken back) there is nothing to change:
    // the browse settles on a row again and the clerk chooses anew.
    if (w.eof()) {
      if (g) {
        g->browse().refreshAll();
        settle(g->browse());
      }
      restoreGetList();
      restoreKeys();
      reactivate(savedActive);
      return Value(27);
    }
    const bool locked = tableOp(desc, DBIO_RLOCK);
    // Read again under the lock: a line moved to another header is out of the browse's range.
    auto outside = [&] {
      for (const char* bound : {"BBOF", "BEOF"})
        if (const Value b = memberOf(state, bound); b.isBlock() && eval(b).logicalOr(false)) return true;
      return false;
    };
    const bool gone = locked && entry::recordGone(table::workAreas().need("TBREKEDIT1"), outside());
    if (gone) {
      tableOp(desc, DBIO_UNLOCK);
      if (g) {
        g->browse().refreshAll();
        settle(g->browse());
      }
    }
    if (!locked || gone) {
      restoreGetList();
      restoreKeys();
      reactivate(savedActive);
      return Value(27);
    }
    setElem(first, 2, Value(rt::CodeBlock::fromFunction([](Args) { return Value(false); })));
  }

  callIfExists("AGETGEN", {desc, fields, Value(nJel), Value(50)});
  auto& vals = aGet.asArray()->items;
  if (nJel == 2 && rt::isEmpty(vals[0])) {
    bool empty = true;
    for (int i = 3; i <= w.fieldCount() && empty; ++i)
      if (rt::upper(w.fieldName(i)).rfind("BNETTO", 0) != 0 && !rt::isEmpty(vals[static_cast<size_t>(i - 1)]))
        empty = false;
    if (empty) titleMode = 1;  // the title announces a new entry
  }
  vals[0] = !rt::isEmpty(key) ? key : w.fieldGet(1);
  const Value listBlock = memvar("TBLstBlock");
  if (listBlock.isBlock()) eval(listBlock, {Value(nJel)});
  const Value positions = memvar("TBFldPos");
  NEMMOD(first);

  if (nJel == 1) {
    if (elem(memberOf(state, "AFLDSPEC"), 1).numberOr(0) == 2) vals[1] = Value::number(lineNo, 0);
    if (g && g->browse().rowPos() < g->browse().rowCount()) g->browse().goBottom();
    const Value again = memvar("aTEIsmetel"), saved = memvar("aGet_Sav");
    if (repeat && again.isArray() && saved.isArray() && VANELOZOGET(saved))
      for (const Value& f : again.asArray()->items) {
        const auto i = static_cast<size_t>(f.numberOr(0));
        if (i >= 1 && i <= vals.size()) vals[i - 1] = elem(saved, i);
      }
  }

  std::string title = elem(elem(desc, 1), 2).stringOr("");
  if (!title.empty() && title.back() == 'i') title = std::string(rt::utf8Left(title, rt::utf8Length(title) - std::min<size_t>(2, rt::utf8Length(title))));
  title += " " + callIfExists("LMG", {Value(titleMode), Value(true)}).stringOr("");
  if (nJel < 3)
    help += txt(",Jóváhagy és befejez", ",Bestätigen und beenden", ",Accept and finish") + ":CTRL+Enter";

  if (xWinPos.isNil()) xWinPos = windowLiftFromFile();

  std::vector<Value> args{desc,
                          Value::array({Value(0), Value(5), Value(16), Value(72), Value(), Value(true), Value(9), Value(1)}),
                          Value::array({Value(title), Value(help)}),
                          fields,
                          Value(nJel),
                          rt::isEmpty(positions) ? Value() : positions,
                          Value(true),
                          Value::array({Value(16), Value(1), Value(22), Value(79), Value(), Value(true), Value(3), Value(1)}),
                          Value(50),
                          Value("Megjegyzés"),
                          {}, {}, {}, {},
                          listBlock.isBlock() ? listBlock : Value(),
                          {}, {},
                          lFinished,
                          xWinPos};
  int code = 27;
  if (const rt::FunctionInfo* form = rt::findFunction("AGETINP")) {
    code = static_cast<int>(form->fn(Args(std::span<Value>(args))).numberOr(27));
    lFinished = args[17];
    xWinPos = args[18];
  }
  restoreKeys();
  // The form's checks and boxes (an article's prices, its earlier lines) may have selected
  // another table, also one holding lines of other documents: the line is written where the
  // browse shows it.
  table::workAreas().select(ownArea);

  bool held = nJel == 2;  // the lock taken before the form
  bool written = false;
  if (code == 3 && nJel < 3) {
    if (nJel == 1) held = tableOp(desc, DBIO_APPEND);
    if (held) {
      table::WorkArea& t = table::workAreas().need("TBREKEDIT1");
      // The number shown in the form was worked out before it opened; another workstation may
      // have added a line of the header since. The number is taken again now, after the append
      // and under the header lock, and written before the lock goes, so that two stations
      // adding lines at once never give both the same number.
      const bool numbered = nJel == 1 && elem(memberOf(state, "AFLDSPEC"), 1).numberOr(0) == 2;
      struct HeaderHold {
        table::WorkArea* t = nullptr;
        ~HeaderHold() {
          try {
            if (t) t->unlockHeader();
          } catch (...) {
            // A server gone away took the lock with it.
          }
        }
      } hold;
      if (numbered && t.lockHeader()) hold.t = &t;
      if (numbered) {
        const uint32_t own = t.recNo();
        const double highest = highestLine(t, key, walkFrom, own);
        t.goTo(own);
        vals[1] = Value::number(highest + 1, 0);
      }
      if (nJel == 1) t.fieldPut(1, key);
      callIfExists("AGETFELD", {fields, Value(nJel)});
      if (numbered) t.fieldPut(2, vals[1]);
      if (repeat) rt::assignVar("aGet_Sav", Value(rt::aclone(*aGet.asArray())));
      if (nJel == 1 && hasAzon)
        for (const Value& pair : azon.asArray()->items) {
          const int f = static_cast<int>(elem(pair, 1).numberOr(0));
          if (f >= 1 && f <= t.fieldCount()) t.fieldPut(f, eval(elem(pair, 2)));
        }
      if (hold.t) {
        tableOp(desc, DBIO_COMMIT);
        t.unlockHeader();
        hold.t = nullptr;
      }
      if (Value b = memvar("TBGetFeldBlk"); b.isBlock()) eval(b);
      tableOp(desc, DBIO_COMMIT);
      written = true;
      if (nJel == 1) {
        // A browse over a record list shows the new line also when it was the first one.
        const Value list = memberOf(state, "CWBFILENEV");
        const bool first = list.isArray() && list.asArray()->items.empty();
        if (list.isArray()) WBADD(list);
        else t.skip(-1);
        if (g) {
          if (first) g->browse().refreshAll();
          else g->browse().down();
          settle(g->browse());
        }
        callIfExists("TDMTQ");
      } else if (g) {
        g->browse().refreshCurrent();
        settle(g->browse());
      }
    }
  }
  if (!written) callIfExists("AGETMEGJR");
  if (held) tableOp(desc, DBIO_UNLOCK);
  callIfExists("ABLAKZAR");
  restoreGetList();
  // What ran after the write (the grid's repaint, the caller's hooks) may have selected another
  // table; the browse's own lines stay current, for the next line form and for the caller.
  table::workAreas().select(ownArea);

  Value result = Value(code);
  if (code == 3 && nJel < 3 && !written) result = Value(27);  // refused: no hooks, nothing to follow
  if (written) {
    if (Value b = memvar("bTEditBlock"); b.isBlock() && lFinished.logicalOr(false)) eval(b);
    if (Value b = memvar("bTEvalBlock"); b.isBlock()) eval(b, {Value(nJel)});
    if (lFooting.logicalOr(false)) TFOOTINGFRISS(grid, memvar("aTetSumBlock"));
    if (lFinished.logicalOr(false) && KERDEZ(grid)) {
      if (g) gui::postKey(g, 10);
      result = Value(27);
    }
  }
  reactivate(savedActive);
  return result;
}

Value TBREKEDIT(const Value& state, int nJel, const Value& lFooting, const Value& xWinPosArg, const Value& bLineEdit) {
  VAB_PROC("TBREKEDIT");
  table::WorkAreas& areas = table::workAreas();
  auto g = gridOf(memberOf(state, "OBROWSE"));
  const int file = static_cast<int>(memberOf(state, "NFILE").numberOr(0));
  if (file > 0 && file != areas.current()) {
    areas.select(file);
    if (g) g->browse().refreshAll();
  }
  Value xWinPos = xWinPosArg;
  Value key;
  for (;;) {
    // Each line form works on the browse's table, whatever the footers of the last one selected.
    if (file > 0 && file != areas.current()) areas.select(file);
    if (rt::isEmpty(bLineEdit)) {
      key = TBREKEDIT1(state, nJel, lFooting, nullptr, &xWinPos);
    } else {
      table::WorkArea& w = areas.need("TBREKEDIT");
      key = eval(bLineEdit, {w.fieldGet(1), Value(nJel), w.fieldGet(2)});
    }
    const int k = static_cast<int>(key.numberOr(27));
    if (k == 27) break;
    if (Value sums = memvar("aTetSumBlock"); rt::varExists("aTetSumBlock")) TFOOTINGFRISS(memberOf(state, "OBROWSE"), sums);
    if (nJel == 2) break;
    if (g && (k == 18 || k == 3)) {
      if (k == 18) g->browse().up();
      else g->browse().down();
      settle(g->browse());
    }
  }
  return key;
}

VAB_REGISTER(ui_browse_line_edit) {
  rt::registerFunction("TBREKEDIT", [](Args a) {
    return TBREKEDIT(a[1], static_cast<int>(a[2].numberOr(0)), a[3], a[4], a[5]);
  }, 2, 5);
  rt::registerFunction("TBREKEDIT1", [](Args a) {
    Value finished, pos;
    Value* f = a.count() >= 4 ? &a.ref(4) : &finished;
    Value* p = a.count() >= 5 ? &a.ref(5) : &pos;
    return TBREKEDIT1(a[1], static_cast<int>(a[2].numberOr(0)), a[3], f, p);
  }, 2, 5);
  rt::registerFunction("KERDEZ", [](Args a) { return Value(KERDEZ(a[1])); }, 0, 1);
  rt::registerFunction("RGETBLK", [](Args a) { return RGETBLK(static_cast<int>(a[1].numberOr(0))); }, 1, 1);
  rt::registerFunction("NEMMOD", [](Args a) {
    NEMMOD(a[1]);
    return Value();
  }, 1, 1);
  rt::registerFunction("VANELOZOGET", [](Args a) { return Value(VANELOZOGET(a[1])); }, 1, 1);
}

}  // namespace vab::browse
