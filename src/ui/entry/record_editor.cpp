#include "ui/entry/record_editor.h"

#include <iconv.h>

#include <cmath>

#include "db/access/access.h"
#include "platform/gui/controls.h"
#include "platform/rt/codepage.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/entry/in_cell.h"
#include "ui/form/entry_state.h"
#include "ui/form/form_input.h"
#include "ui/form/form_values.h"
#include "ui/form/generators.h"
#include "util/byname.h"

namespace vab::entry {

using form::callObj;
using form::controlOf;
using form::objMember;
using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

Value var(std::string_view name) {
  Value v;
  return rt::findVar(name, v) ? v : Value();
}

size_t count(const Value& a) { return a.isArray() ? a.asArray()->size() : 0; }

Value falseBlock() { return Value(rt::CodeBlock::fromFunction([](Args) { return Value(false); }, "{||.F.}")); }

void put(Value& array, size_t n, const Value& v) {
  if (!array.isArray()) return;
  if (array.asArray()->size() < n) array.asArray()->items.resize(n);
  array.asArray()->at(n) = v;
}

// One field description from a column's edit rule.
Value fieldSpec(int field, const Value& rule, int mode) {
  Value when, valid, picture, explain, def, seventh;
  if (rule.isArray()) {
    valid = elem(rule, 1);
    picture = elem(rule, 2);
    when = elem(rule, 3);
    explain = elem(rule, 4);
    def = elem(rule, 5);
    seventh = elem(rule, 6);
  } else if (rule.isLogical()) {
    if (!rule.asLogical() || mode < 1) seventh = Value(true);
  } else if (!rule.isNil()) {
    valid = rule;
  }
  return Value::array({Value(field), when, valid, picture, explain, def, seventh});
}

std::string convert(const std::string& in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;
  std::string out(in.size() * 4 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size(), dstLeft = out.size();
  char* dst = out.data();
  while (srcLeft > 0) {
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
      if (dstLeft == 0) break;
      // A character the other side lacks: a question mark, then go on.
      *dst++ = '?';
      --dstLeft;
      ++src;
      --srcLeft;
    }
  }
  iconv_close(cd);
  out.resize(out.size() - dstLeft);
  return out;
}

}  // namespace

std::string cyrillicFromStored(const std::string& stored) {
  std::string bytes;
  rt::utf8ToCp852(stored, bytes);
  return convert(bytes, "UTF-8", "WINDOWS-1251");
}

std::string cyrillicToStored(const std::string& text) {
  return rt::cp852ToUtf8(convert(text, "WINDOWS-1251//TRANSLIT", "UTF-8"));
}

bool SETOROSZ(const Value& fieldNo) {
  const int n = static_cast<int>(fieldNo.numberOr(0));
  const Value gets = form::AGETLIST();
  const Value win = objMember(form::OGETDATA(), "oWin");
  Value field;
  if (count(gets) == 0) {
    const std::string tag = "aGet[" + std::to_string(n) + "]";
    const Value sles = objMember(win, "aSle");
    for (size_t i = 1; i <= count(sles) && field.isNil(); ++i) {
      auto c = controlOf(sles.asArray()->at(i));
      if (c && c->dataLink.isBlock() && c->dataLink.asBlock()->source().find(tag) != std::string::npos)
        field = sles.asArray()->at(i);
    }
  } else {
    for (const Value& g : gets.asArray()->items)
      if (elem(objMember(g, "subscript"), 1).numberOr(-1) == n) {
        field = g;
        break;
      }
  }
  auto c = controlOf(field);
  if (!c) return true;
  // An installed face with the Cyrillic letters; the field's bytes are read as Windows-1251.
  c->setFontCompoundName(std::to_string(static_cast<int>(form::cellHeight())) + ".DejaVu Sans");
  if (c->dataLink.isBlock() && c->dataLink.asBlock()->source().find("SETOROSZ") == std::string::npos) {
    const Value inner = c->dataLink;
    c->dataLink = Value(rt::CodeBlock::fromFunction([inner](Args a) {
      if (a.count() >= 1 && !a[1].isNil()) {
        Value stored(cyrillicToStored(a[1].stringOr("")));
        rt::evalBlock(inner, std::span<Value>(&stored, 1));
        return a[1];
      }
      return Value(cyrillicFromStored(rt::evalBlock(inner).stringOr("")));
    }, "{|x| SETOROSZ " + inner.asBlock()->source() + "}"));
    callObj(field, "setData");
  }
  return true;
}

void RREKEDIT(const Value& data, int mode) {
  const Value savedList = form::AGETLIST();
  const Value savedKey = form::NLASTKEY();
  Value winSpec = Value::array({Value(6), Value(10), Value(16), Value(67), Value(), Value(true), Value(3), Value(1), Value(-1)});
  rt::PrivateScope scope;
  scope.declare("RRekEditJel", Value(mode));
  if (rt::varExists("GetList")) rt::assignVar("GetList", Value::array());
  const Value desc = objMember(data, "aDataBase");
  const Value browse = objMember(data, "oBrowse");
  const std::string file = elem(elem(desc, 1), 1).stringOr("");
  table::WorkArea* w = table::workAreas().area(table::workAreas().current());
  auto done = [&] {
    callObj(browse, "RefreshAll");
    if (w) data.asObject()->setMember("nRekPos", Value(static_cast<int>(w->recNo())));
    form::SETAGETLIST(savedList);
    if (!rt::isEmpty(savedKey)) form::SETGETLASTKEY(savedKey);
  };

  const Value spec = var("REditSpec");
  for (size_t i = 1; i <= count(spec); ++i) {
    const Value pair = spec.asArray()->at(i);
    const std::string name = elem(pair, 1).stringOr("");
    if (name.empty() || !file.starts_with(name)) continue;
    // The maintenance function is called by name with the key value itself, never through a
    // text built from record data.
    const Value key = mode > 1 && w ? w->fieldGet(1) : Value();
    rt::callFunction(elem(pair, 2).stringOr(""), {key, Value(mode)});
    done();
    return;
  }

  const int fields = w ? w->fieldCount() : 0;
  scope.declare("aGet", Value::array(std::vector<Value>(static_cast<size_t>(fields))));
  scope.declare("lUjFelv", Value(mode == 1));
  const Value rules = objMember(data, "abMezoEdit");
  const Value columns = objMember(data, "aFldSpec");
  const Value titles = elem(desc, 2);
  const size_t n = std::min(rules.isArray() ? count(rules) : static_cast<size_t>(fields), static_cast<size_t>(fields));
  Value list = Value::array();
  for (size_t i = 1; i <= n; ++i) {
    const Value f = elem(columns, i);
    if (!f.isNumeric() || rt::isEmpty(elem(titles, static_cast<size_t>(f.asNumber())))) continue;
    list.asArray()->items.push_back(fieldSpec(static_cast<int>(f.asNumber()), rules.isArray() ? elem(rules, i) : Value(), mode));
  }
  bool locked = false;
  if (mode == 2) {
    if (!DB_IO(desc, 4)) return;
    if (w && recordGone(*w)) {
      DB_IO(desc, 6);
      done();
      return;
    }
    locked = true;
    if (count(list) > 1) {
      Value first = list.asArray()->at(1);
      put(first, 2, falseBlock());
      put(first, 7, Value(true));
    }
  }
  put(winSpec, 1, Value::number(std::trunc((23.0 - static_cast<double>(count(list))) / 2)));

  if (const Value pos = var("nOroszPos"); !rt::isEmpty(pos)) {
    const size_t slot = mode < 3 ? 2 : 5;
    for (size_t i = 1; i <= count(list); ++i) {
      Value d = list.asArray()->at(i);
      if (count(d) >= slot && !d.asArray()->at(slot).isNil()) continue;
      put(d, slot, Value(rt::CodeBlock::fromFunction([pos](Args) { return Value(SETOROSZ(pos)); })));
      break;
    }
  }
  AGETGEN(desc, list, mode, Value(60));
  const Value aGet = var("aGet");
  for (size_t i = 1; i <= count(aGet); ++i)
    if (aGet.asArray()->at(i).isString() && rt::utf8Length(aGet.asArray()->at(i).asString()) > 50) {
      put(winSpec, 2, Value(1));
      put(winSpec, 4, Value(79));
      break;
    }
  if (file == "SZMINTA" && mode == 1 && w) {
    for (size_t i = 1; i <= 2 && i <= count(aGet); ++i) {
      aGet.asArray()->at(i) = w->fieldGet(static_cast<int>(i));
      if (i <= count(list)) {
        Value d = list.asArray()->at(i);
        put(d, 2, falseBlock());
      }
    }
  }
  if (mode == 1 && w && fields >= 1 && w->structure()[0].type == 'N')
    if (const Value next = var("nUjKod"); !rt::isEmpty(next) && next.isNumeric() && count(aGet) >= 1) {
      aGet.asArray()->at(1) = next;
      rt::assignVar("nUjKod", Value::number(next.asNumber() + 1));
    }

  static const char* const kRemarks[] = {"Megjegyzés", "Bemerkung", "Remarks"};
  FormCall call;
  call.aDataBase = desc;
  call.aAblak = winSpec;
  call.cCim = Value(elem(elem(desc, 1), 2).stringOr("") + " " + callIfExists("LMG", {Value(mode), Value(true)}).stringOr(""));
  call.aField = list;
  call.nJel = mode;
  call.aPos = var("RRekEditPos");
  call.lBrows = Value(true);
  call.aMegjWin = Value::array({Value(6), Value(5), Value(18), Value(75), Value(), Value(true), Value(3), Value(1)});
  call.nMemo = Value(60);
  call.cMemCim = Value(kRemarks[std::clamp(util::languageIndex(), 1, 3) - 1]);
  const int key = AGETINP(call);

  bool permission = false, written = false;
  if (key == 3) {
    if (mode == 1) permission = DB_IO(desc, 8);
    else if (mode == 2) permission = locked;
    if (permission) {
      AGETFELD(list, mode);
      DB_IO(desc, 7);
      written = true;
      if (!rt::isEmpty(objMember(data, "cWBFileNev"))) {
        callIfExists("WBADD", {objMember(data, "cWBFileNev")});
        callObj(browse, "Down");
        for (int i = 0; i < 100 && !callObj(browse, "forceStable").logicalOr(true); ++i) {
        }
      }
    }
  }
  if (!written) AGETMEGJR();
  if (permission || locked) DB_IO(desc, 6);
  callIfExists("ABLAKZAR");
  form::SETAGETLIST(savedList);
  callObj(browse, "RefreshAll");
  if (w) data.asObject()->setMember("nRekPos", Value(static_cast<int>(w->recNo())));
  if (const Value hook = var("bRRekEdit1"); hook.isBlock() && ((mode < 3 && key == 3) || mode >= 3)) {
    Value args[] = {count(aGet) >= 1 ? aGet.asArray()->at(1) : Value(), Value(mode)};
    rt::evalBlock(hook, std::span<Value>(args));
  }
  if (!rt::isEmpty(savedKey)) form::SETGETLASTKEY(savedKey);
}

void UJREKEDIT(const Value& block) {
  const Value browse = callIfExists("GETKBROWS");
  const Value saved = form::AGETLIST();
  Value col = objMember(browse, "colPos");
  if (col.isNil()) col = callObj(browse, "colPos");
  if (col.numberOr(1) != 1 && block.isBlock()) {
    Value two(2);
    rt::evalBlock(block, std::span<Value>(&two, 1));
    callObj(browse, "refreshCurrent");
  }
  form::SETAGETLIST(saved);
}

VAB_REGISTER(entry_record_editor) {
  rt::registerFunction("RREKEDIT", [](Args a) {
    if (a[1].isObject()) RREKEDIT(a[1], static_cast<int>(a[2].numberOr(0)));
    return Value();
  }, 0, 2);
  rt::registerFunction("UJREKEDIT", [](Args a) {
    UJREKEDIT(a[1]);
    return Value();
  }, 0, 1);
  rt::registerFunction("SETOROSZ", [](Args a) { return Value(SETOROSZ(a[1])); }, 0, 3);
}

}  // namespace vab::entry
