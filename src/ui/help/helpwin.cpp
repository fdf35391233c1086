#include "ui/help/helpwin.h"

#include <algorithm>
#include <cmath>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/help/helptable.h"
#include "ui/msgbox.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/codepage_conv.h"
#include "util/workarea_save.h"

namespace vab {

using rt::Value;

namespace {

table::WorkArea* current() { return table::workAreas().currentArea(); }


int keyWidth() { return current()->structure().at(0).len; }

void focus(const Value& get) {
  if (get.isObject()) util::callIfExists("SETAPPFOCUS", {get});
}

// A new row for the key, committed and unlocked; false when the append failed.
bool appendRow(const std::string& key) {
  const Value area(current()->number());
  if (!DB_IO(area, DBIO_APPEND)) return false;
  current()->fieldPut(1, Value(std::string(rt::left(key, 10))));
  DB_IO(area, DBIO_COMMIT);
  DB_IO(area, DBIO_UNLOCK);
  return true;
}

}  // namespace

Value helpWindowSpec(std::string_view text, int* widthOut) {
  int top = 5, left = 12, bottom = 17, right = 68;
  const auto lines = rt::memoLines(text, 100);
  const int count = static_cast<int>(lines.size());
  if (count > 14) {
    top = 1;
    bottom = std::min(count, 20) + 1;
  }
  int width = 40;
  for (const auto& l : lines) width = std::max(width, static_cast<int>(rt::utf8Length(rt::rtrim(l))));
  width = std::min(width + 4, 78);
  if (right - left < width || right - left > width + 6) {
    left = static_cast<int>(std::floor((80 - width) / 2.0 + 0.5));
    right = 80 - left;
  }
  if (widthOut) *widthOut = width;
  return Value::array({top, left, bottom, right, Value(), true, 3, 1});
}

std::string helpWindowTitle(std::string title, int width) {
  if (title.empty()) title = "Segítség";
  if (static_cast<int>(rt::utf8Length(title)) > width && title.find('.') != std::string::npos)
    title = title.substr(0, title.rfind('.'));
  return title;
}

bool VALTKELL() { return RMESSAGEBOX({}, {}, Value("A változtatást megőrzi ?"), {}, Value("IN")) == "I"; }

void HELPMDISP(const Value& cTitle, bool lFound, const Value& cKey) {
  VAB_PROC("HELPMDISP");
  if (!lFound) {
    if (cKey.isNil() || !appendRow(cKey.stringOr(""))) return;
    HELPMDISP(cTitle, true, cKey);
    return;
  }
  table::WorkArea* h = current();
  const int column = helpLanguageColumn("HELPMEMO");
  const std::string stored = h->fieldGet(column).stringOr("");
  int width = 0;
  Value spec = helpWindowSpec(stored, &width);
  std::string title = cTitle.isNil() ? TO_852(h->fieldGet(2).stringOr("")) : cTitle.stringOr("");
  title = helpWindowTitle(std::string(rt::alltrim(title)), width);
  const Value edited = util::callIfExists("MEDIT", {Value(TO_852(stored)), spec, Value(title), Value(true)});
  // Called from an entry field: the form's active field gets the focus back afterwards.
  Value field;
  if (rt::procName(2).rfind("TDCXGET:", 0) == 0) field = util::callIfExists("XGETACTIVE");
  if (edited.isString() && edited.asString() != stored && VALTKELL()) {
    const Value area(current()->number());
    if (DB_IO(area, DBIO_RLOCK)) {
      current()->fieldPut(column, edited);
      DB_IO(area, DBIO_COMMIT);
      DB_IO(area, DBIO_UNLOCK);
    }
  }
  focus(field);
}

std::string HELPDISP(const Value& nRec, const Value& oGet) {
  VAB_PROC("HELPDISP");
  Value save;
  if (DBSET(helpDescriptor(), save, Value(1))) {
    if (!rt::isEmpty(nRec)) {
      current()->goTo(static_cast<uint32_t>(nRec.numberOr(0)));
      HELPMDISP(Value(TO_852(rt::alltrim(current()->fieldGet(2).stringOr("")))), true, current()->fieldGet(1));
    }
    DBREST(save);
  }
  if (oGet.isObject() && rt::upper(oGet.asObject()->className()) == "TDCXGET") focus(oGet);
  return {};
}

void HELP(const Value& cTopic, const Value& nLine, const Value& aExtra) {
  VAB_PROC("HELP");
  const int before = table::workAreas().current();
  // Help does not stack on help.
  if (VOLTPROC(Value("HELPMDISP"))) return;
  if (!DBSELECT(helpDescriptor(), Value(false), Value(1))) return;
  std::string topic = cTopic.stringOr("");
  const bool found = current()->seek(Value(rt::padr(topic, static_cast<size_t>(keyWidth()))));
  if (nLine.isNumeric() && nLine.asNumber() == -1) {
    if (aExtra.isArray() && !aExtra.asArray()->items.empty() && aExtra.asArray()->items[0].isArray() &&
        !aExtra.asArray()->items[0].asArray()->items.empty())
      topic += aExtra.asArray()->items[0].asArray()->items[0].stringOr("");
    HELPMDISP(Value(), found, Value(topic));
  } else {
    HELPMDISP(Value("Segítség"), found, Value(rt::upper(topic)));
  }
  table::workAreas().select(before);
}

void HELPEDIT() {
  VAB_PROC("HELPEDIT");
  const int before = table::workAreas().current();
  const Value get = util::callIfExists("OGETACTIVE");
  const Value formList = util::callIfExists("AGETLIST");
  if (!get.isObject()) return;
  Value helpmsg;
  try {
    helpmsg = get.asObject()->getMember("aHelpmsg");
  } catch (const rt::RuntimeError&) {
    return;  // an entry field without help collection
  }
  if (!helpmsg.isArray() || helpmsg.asArray()->items.size() < 3 || rt::isEmpty(helpmsg.asArray()->items[2])) return;
  if (!DBSELECT(helpDescriptor(), Value(false), Value(1))) return;
  const Value savedKeys = util::callIfExists("SAVSETK");
  const Value altBlock = util::callIfExists("SETKEY_R", {Value(kAltF1), Value()});

  current()->goTo(static_cast<uint32_t>(helpmsg.asArray()->items[2].numberOr(0)));
  const Value area(current()->number());
  DB_IO(area, DBIO_RLOCK);
  // The Hungarian line as stored, whatever the language.
  auto edit = std::make_shared<Value>(current()->fieldGet(2));
  const Value copy = *edit;
  Value spec = Value::array({1, 0, 8, 80, Value(), true, 9, 1});
  const int len = static_cast<int>(rt::utf8Length(edit->stringOr("")));
  if (len > 78) spec.asArray()->items[3] = Value(len + 2);
  util::callIfExists("ABLAKNYIT", {spec, Value("Help sor módosítás"), Value(WMG("KJ"))});
  Value block(rt::CodeBlock::fromFunction([edit](rt::Args a) {
    if (a.count() >= 1 && !a[1].isNil()) *edit = a[1];
    return *edit;
  }, "{|x| iif(x == NIL, cWork, cWork := x)}"));
  const Value field = util::callIfExists("GETGEN", {Value(), Value(), Value(), Value(1), Value(1), Value(), Value(),
                                                     block, Value("cWork")});
  const Value list = Value::array({field});
  util::callIfExists("SETAGETLIST", {list});
  int key = 27;
  if (rt::functionExists("READMODALR")) {
    do {
      key = static_cast<int>(rt::callFunction("READMODALR", {list, Value(), Value(10)}).numberOr(27));
    } while (key != 27 && key != 3);
  }
  util::callIfExists("ABLAKZAR");
  util::callIfExists("SETAGETLIST", {formList});
  if (key == 3 && !rt::valuesEqual(*edit, copy, true) && DB_IO(area, DBIO_RLOCK)) {
    current()->fieldPut(2, *edit);
    DB_IO(area, DBIO_COMMIT);
    DB_IO(area, DBIO_UNLOCK);
    util::callIfExists("TDMTQ");
    const Value status = helpmsg.asArray()->items[0];
    if (status.isObject()) {
      std::vector<Value> caption{*edit};
      status.asObject()->callMethod("SetCaption", rt::Args(std::span<Value>(caption)));
    }
    helpmsg.asArray()->items[1] = *edit;
  } else {
    DB_IO(area, DBIO_UNLOCK);
  }
  util::callIfExists("SETAGETLIST", {formList});
  util::callIfExists("SETOGETACTIVE", {get});
  focus(get);
  table::workAreas().select(before);
  util::callIfExists("RESTSETK", {savedKeys});
  util::callIfExists("SETKEY_R", {Value(kAltF1), altBlock});
}

VAB_REGISTER(ui_helpwin) {
  using rt::Args;
  rt::registerFunction("HELPDISP", [](Args a) { return Value(HELPDISP(a[1], a[2])); }, 0, 2);
  rt::registerFunction("HELP", [](Args a) { HELP(a[1], a[2], a[3]); return Value(); }, 0, 3);
  rt::registerFunction("HELPMDISP", [](Args a) { HELPMDISP(a[1], a[2].logicalOr(false), a[3]); return Value(); }, 0, 3);
  rt::registerFunction("HELPEDIT", [](Args) { HELPEDIT(); return Value(); }, 0, 0);
  rt::registerFunction("VALTKELL", [](Args) { return Value(VALTKELL()); }, 0, 0);
}

}  // namespace vab
