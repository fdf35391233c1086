#include "ui/entry/field_access.h"

#include <algorithm>

#include "platform/gui/controls.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/entry/refusal_note.h"
#include "ui/form/entry_state.h"
#include "ui/form/generators.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/environment.h"

namespace vab::entry {

using form::callObj;
using form::objMember;
using rt::Args;
using rt::Value;

namespace {

// Element 1 of a field's subscript, or nothing when the subscript is not an array.
bool subscriptMatches(const Value& get, const Value& sub) {
  if (!get.isObject()) return false;
  const Value s = objMember(get, "Subscript");
  if (!s.isArray() || s.asArray()->size() == 0) return false;
  const Value& key = s.asArray()->at(1);
  if (key.type() != sub.type()) return false;
  return rt::valuesEqual(key, sub, true);
}

// The first field of a list with that subscript: {position, field}; position 0 when none.
std::pair<int, Value> findBySubscript(const Value& list, const Value& sub) {
  if (!list.isArray()) return {0, {}};
  const auto& items = list.asArray()->items;
  for (size_t i = 0; i < items.size(); ++i)
    if (subscriptMatches(items[i], sub)) return {static_cast<int>(i + 1), items[i]};
  return {0, {}};
}

Value specialEntries() {
  const Value gd = form::OGETDATA();
  return gd.isObject() ? objMember(gd, "aSpecKod") : Value();
}

std::string to852(const std::string& s) { return TO_852(s); }

}  // namespace

Value XGETACTIVE(const Value& get) {
  if (rt::isEmpty(get) || form::TDGETOBJ(get)) return form::OGETACTIVE();
  return get;
}

Value GETVAR() { return callObj(XGETACTIVE(), "GetData"); }
Value GETOBJCONV(const Value& get) { return callObj(get, "GetData"); }
bool GETOBJURES(const Value& get) { return rt::isEmpty(GETOBJCONV(get)); }

Value GETBUFFER(const Value& get, const Value& newValue) {
  if (form::TDGETOBJ(get)) {
    if (newValue.isNil()) return callObj(get, "GetEditBuffer");
    callObj(get, "SetData", {newValue});
    return {};
  }
  auto field = get.isObject() ? std::dynamic_pointer_cast<gui::EntryField>(get.asObject()) : nullptr;
  if (!field) return {};
  if (newValue.isNil()) return Value(field->text());
  field->setText(newValue.isString() ? newValue.asString() : debugString(newValue));
  field->setData();
  field->getData();
  return {};
}

Value URESGET(const Value& v) {
  switch (v.type()) {
    case rt::Type::Character: return Value(std::string(rt::utf8Length(v.asString()), ' '));
    case rt::Type::Numeric: return Value(0);
    case rt::Type::Date: return Value(rt::Date());
    default: return Value(" ");
  }
}

double UJWINSZORZ() { return LUJWINDOWS() ? 1.12 : 1; }

void KODKIFIR(const Value& control, const std::string& text, const Value& pos, const Value& width) {
  auto c = form::controlOf(control);
  if (!c) return;
  const int w = rt::isEmpty(width) ? static_cast<int>(rt::utf8Length(text)) : static_cast<int>(width.asInt());
  if (rt::isEmpty(c->cargo)) {
    gui::Control* parent = c->parent();
    if (!parent) return;
    const double cw = form::cellWidth(), ch = form::cellHeight();
    gui::Point p{c->position().x, c->position().y + 1};
    if (rt::isEmpty(pos)) p.x = c->position().x + c->size().width + 10;
    else if (pos.isNumeric()) p.x = pos.asNumber() * cw;
    else if (pos.isArray()) {
      const rt::Array& a = *pos.asArray();
      p.x += (a.size() >= 1 ? a.at(1).numberOr(0) : 0) * cw;
      p.y += (a.size() >= 2 ? a.at(2).numberOr(0) : 0) * ch;
    }
    gui::Size sz{(w * 0.9 + 2) * cw * UJWINSZORZ(), ch - 1};
    if (parent->size().width < p.x + sz.width - 1) sz.width = parent->size().width - p.x - 2;
    auto label = gui::makeControl<gui::Static>(*parent, p, sz);
    if (rt::varExists("KodKifFont")) {
      std::string font = "8.Arial";
      Value zt;
      if (rt::publics::tryGet("cZTFont", zt) && zt.isString()) {
        const double size = gui::fontPointSize(zt.asString());
        if (size > 8) font = std::to_string(static_cast<int>(size)) + font.substr(font.find('.'));
      }
      label->setFontCompoundName(font);
    }
    label->setCaption(to852(std::string(rt::rtrim(text))));
    c->cargo = Value(rt::ObjectPtr(label));
    return;
  }
  auto label = form::controlOf(c->cargo);
  if (label) label->setCaption(to852(rt::padr(std::string(rt::utf8Left(text, std::max(w, 0))), std::max(w, 0))));
}

void GETSET(const Value& sub, const Value& value, const Value& text) {
  auto [pos, get] = findBySubscript(form::AGETLIST(), sub);
  if (pos) {
    const Value v = value.isNil() ? URESGET(GETOBJCONV(get)) : value;
    if (text.isNil()) KODKIFIR(get, std::string(70, ' '));
    callObj(get, "SetData", {v});
    if (text.isArray()) {
      const rt::Array& spec = *text.asArray();
      auto el = [&](int i) { return i <= static_cast<int>(spec.size()) ? spec.at(i) : Value(); };
      std::string label;
      if (rt::isEmpty(v)) {
        label = std::string(70, ' ');
      } else {
        const Value found = util::callIfExists("KODKIF", {el(1), v, el(2), Value(false)});
        label = found.isString() ? found.asString() : std::string();
      }
      const Value width = el(4);
      if (!rt::isEmpty(width)) label = std::string(rt::utf8Left(label, static_cast<size_t>(std::max<int64_t>(width.asInt(), 0))));
      KODKIFIR(get, label, {}, width);
    } else if (text.isString()) {
      KODKIFIR(get, text.asString());
    }
    return;
  }
  auto [specPos, spec] = findBySubscript(specialEntries(), sub);
  if (specPos) callObj(spec, "SetData", {value.isNil() ? URESGET(GETOBJCONV(spec)) : value});
}

Value GETPOS(const Value& sub, const Value& index) {
  auto [pos, get] = findBySubscript(form::AGETLIST(), sub);
  if (!pos) {
    const Value special = specialEntries();
    if (!rt::isEmpty(special)) std::tie(pos, get) = findBySubscript(special, sub);
  }
  if (!pos) return {};
  return index.isNil() ? get : Value(pos);
}

int GETINDEX(const Value& get) {
  const Value list = form::AGETLIST();
  if (!list.isArray() || !get.isObject()) return 0;
  const auto& items = list.asArray()->items;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].isObject() && items[i].asObject() == get.asObject()) return static_cast<int>(i + 1);
  return 0;
}

int GET_ELL() {
  const Value list = form::AGETLIST();
  if (!list.isArray()) return 0;
  // A copy of the elements: a VALID block may change the list while it runs.
  const std::vector<Value> items = list.asArray()->items;
  for (size_t i = 0; i < items.size(); ++i) {
    Value get = items[i];
    form::SETOGETACTIVE(get);
    if (!get.isObject()) continue;
    const Value when = objMember(get, "bWhen");
    if (when.isBlock() && !rt::evalBlock(when, std::span<Value>(&get, 1)).logicalOr(false)) continue;
    const Value valid = objMember(get, "bValid");
    const RefusalWatch said = watchRefusal(get);
    if (valid.isBlock() && !rt::evalBlock(valid, std::span<Value>(&get, 1)).logicalOr(false)) {
      callObj(get, "setFocus");
      sayIfSilent(said, get);
      return static_cast<int>(i + 1);
    }
  }
  return 0;
}

VAB_REGISTER(entry_field_access) {
  using rt::registerFunction;
  registerFunction("XGETACTIVE", [](Args a) { return XGETACTIVE(a[2]); }, 0, 2);
  registerFunction("GETVAR", [](Args) { return GETVAR(); }, 0, 0);
  registerFunction("GETOBJCONV", [](Args a) { return GETOBJCONV(a[1]); }, 0, 1);
  registerFunction("GETOBJURES", [](Args a) { return Value(GETOBJURES(a[1])); }, 0, 1);
  registerFunction("GETBUFFER", [](Args a) { return GETBUFFER(a[1], a[2]); }, 0, 2);
  registerFunction("GETSET", [](Args a) { GETSET(a[1], a[2], a[3]); return Value(); }, 0, 3);
  registerFunction("KODKIFIR", [](Args a) {
    KODKIFIR(a[1], a[2].stringOr(""), a[3], a[4]);
    return Value();
  }, 0, 4);
  registerFunction("UJWINSZORZ", [](Args) { return Value::number(UJWINSZORZ(), 2); }, 0, 0);
  registerFunction("URESGET", [](Args a) { return URESGET(a[1]); }, 0, 1, true);
  registerFunction("GETPOS", [](Args a) { return GETPOS(a[1], a[2]); }, 0, 2);
  registerFunction("GETINDEX", [](Args a) { return Value(GETINDEX(a[1])); }, 0, 1);
  registerFunction("RGETLIST", [](Args a) {
    if (a.count() >= 1) a.ref(1) = Value(true);
    return form::AGETLIST();
  }, 0, 1);
  registerFunction("GET_ELL", [](Args) { return Value(GET_ELL()); }, 0, 0);
}

}  // namespace vab::entry
