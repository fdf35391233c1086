#include "ui/form/code_labels.h"

#include <cmath>

#include "platform/gui/controls.h"
#include "platform/gui/fiber.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/form/entry_state.h"
#include "ui/form/generators.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/environment.h"
#include "util/workarea_save.h"

namespace vab::form {

using rt::Args;
using rt::Value;

namespace {

// The label list of a form window; NIL for a window without one.
Value labelList(const Value& window) {
  if (!window.isObject()) return {};
  try {
    return window.asObject()->getMember("aKodKif");
  } catch (const rt::RuntimeError&) {
    return {};
  }
}

Value formWindow() {
  const Value gd = OGETDATA();
  return gd.isObject() ? objMember(gd, "oWin") : Value();
}

// The entry of the list at a row and column: {label, row, column}; NIL when none.
Value findLabel(const Value& list, const Value& row, const Value& col) {
  if (!list.isArray()) return {};
  for (const Value& e : list.asArray()->items) {
    if (!e.isArray() || e.asArray()->size() < 3) continue;
    const Value& r = e.asArray()->at(2);
    const Value& c = e.asArray()->at(3);
    if (r.isNumeric() && row.isNumeric() && c.isNumeric() && col.isNumeric() && r.asNumber() == row.asNumber() &&
        c.asNumber() == col.asNumber())
      return e;
  }
  return {};
}

void recaption(const Value& entry, const std::string& text) {
  if (auto label = controlOf(entry.asArray()->at(1))) label->setCaption(TO_852(text));
}

}  // namespace

Value WKODKIFGEN(Args a) {
  const Value& xRow = a[1];
  const double col = a[2].numberOr(0);
  const std::string layout = a[3].stringOr("");
  const std::string text = a[4].stringOr("");
  const bool formCurrent = OGETDATA().isObject();
  const Value window = formCurrent ? formWindow() : lastWindow();
  std::shared_ptr<gui::Control> parent = rt::isEmpty(a[7]) ? drawingAreaOf(window) : controlOf(a[7]);
  if (!parent) return {};
  const double fw = cellWidth(), fh = cellHeight();
  gui::Point p;
  if (xRow.isNumeric()) {
    const double offset = a[5].isNumeric() ? a[5].asNumber() : 0;
    double shift = static_cast<double>(rt::utf8Length(layout)) - static_cast<double>(rt::utf8Length(text));
    if (shift == 2) shift = 3.5;
    else if (shift == 3) shift = 4.5;
    const double editFont = gui::fontPointSize(util::callIfExists("ZTDEFAULTFONT").stringOr(""));
    shift = (shift + 1) * (LUJWINDOWS() && editFont > 8 ? 1.2 : 1);
    const double row = xRow.asNumber() - (rt::isEmpty(a[8]) ? 0 : a[8].numberOr(0));
    const double column = rt::isEmpty(a[9]) ? col + shift + offset : std::round(col * a[9].numberOr(1)) + shift + offset;
    p = AXBPPOS(*parent, row, column);
  } else if (auto beside = controlOf(xRow)) {
    p = {beside->position().x + beside->size().width + fw, beside->position().y};
  }
  const double width = rt::isEmpty(a[6]) ? static_cast<double>(rt::utf8Length(text)) : a[6].numberOr(0);
  auto label = gui::makeControl<gui::Static>(*parent, p, gui::Size{(width * 0.9 + 2) * fw, fh});
  if (rt::varExists("KodKifFont")) {
    std::string font = "8.Arial";
    Value zt;
    if (rt::publics::tryGet("cZTFont", zt) && zt.isString() && gui::fontPointSize(zt.asString()) > 8)
      font = std::to_string(static_cast<int>(gui::fontPointSize(zt.asString()))) + font.substr(font.find('.'));
    label->setFontCompoundName(font);
  }
  label->setCaption(TO_852(std::string(rt::rtrim(text))));
  const Value labelV{rt::ObjectPtr(label)};
  if (formCurrent) {
    const Value list = labelList(window);
    if (list.isArray()) list.asArray()->items.push_back(Value::array({labelV, xRow, a[2]}));
  }
  return labelV;
}

void GKIFGEN(const Value& fieldNo, const Value& layout, const Value& text, const Value& colOffset) {
  const Value gd = OGETDATA();
  const Value fields = objMember(gd, "aField");
  const Value rowCols = objMember(gd, "aGetRowCol");
  if (!fields.isArray() || !fieldNo.isNumeric()) return;
  size_t index = 0;
  for (size_t i = 0; i < fields.asArray()->size(); ++i) {
    const Value& spec = fields.asArray()->items[i];
    if (spec.isArray() && spec.asArray()->size() >= 1 && spec.asArray()->at(1).isNumeric() &&
        spec.asArray()->at(1).asNumber() == fieldNo.asNumber()) {
      index = i + 1;
      break;
    }
  }
  if (!index || !rowCols.isArray() || index > rowCols.asArray()->size()) return;
  const Value entry = rowCols.asArray()->at(static_cast<int64_t>(index));
  if (!entry.isArray() || entry.asArray()->size() < 2) return;
  const Value row = entry.asArray()->at(1), col = entry.asArray()->at(2);
  const Value list = labelList(objMember(gd, "oWin"));
  if (const Value found = findLabel(list, row, col); !found.isNil()) {
    recaption(found, text.stringOr(""));
    return;
  }
  const double offset = colOffset.isNumeric() ? colOffset.asNumber() : 0;
  std::vector<Value> args = {row, Value::number(col.numberOr(0) + offset), layout, text};
  const Value label = WKODKIFGEN(Args(std::span<Value>(args)));
  // Recorded under the field's own row and column, so that the next refresh finds it.
  if (list.isArray() && !list.asArray()->items.empty()) {
    Value& last = list.asArray()->items.back();
    if (last.isArray() && last.asArray()->size() >= 3 && last.asArray()->at(1).isObject() && label.isObject() &&
        last.asArray()->at(1).asObject() == label.asObject())
      last.asArray()->at(3) = col;
  }
  entry.asArray()->items.push_back(label);
}

void DKODKIFIR(const Value& row, const Value& col, const std::string& text, const Value& offset) {
  const Value list = labelList(formWindow());
  if (const Value found = findLabel(list, row, col); !found.isNil()) {
    recaption(found, text);
    return;
  }
  std::vector<Value> args = {row, col, Value("X " + text), Value(text), offset};
  WKODKIFGEN(Args(std::span<Value>(args)));
}

Value KODKIFSZ(const std::string& group, const Value& code) {
  Value dictionary;
  if (!rt::findVar("szotar", dictionary)) return Value("");
  Value save;
  if (!DBSET(dictionary, save, Value(4))) return Value("");
  Value result;
  if (table::WorkArea* a = table::workAreas().currentArea()) {
    const std::string codeText = code.isString() ? code.asString() : rt::debugString(code);
    if (a->seek(Value(group + rt::padr(codeText, 5) + "M")) && a->fieldCount() >= 4) {
      result = a->fieldGet(4);
    } else {
      const auto fields = a->structure();
      result = Value(std::string(fields.size() >= 4 ? static_cast<size_t>(fields[3].len) : 0, ' '));
    }
  }
  DBREST(save);
  return result;
}

VAB_REGISTER(form_code_labels) {
  using rt::registerFunction;
  registerFunction("WKODKIFGEN", [](Args a) { return WKODKIFGEN(a); }, 0, 9);
  registerFunction("GKIFGEN", [](Args a) { GKIFGEN(a[1], a[2], a[3], a[4]); return Value(); }, 0, 4);
  registerFunction("DKODKIFIR", [](Args a) { DKODKIFIR(a[1], a[2], a[3].stringOr(""), a[4]); return Value(); }, 0, 4);
  registerFunction("KODKIFSZ", [](Args a) { return KODKIFSZ(a[1].stringOr(""), a[2]); }, 0, 2);
}

}  // namespace vab::form
