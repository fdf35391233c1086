// Disabling the controls of the window below a new one and enabling them again.
#include "app/screen/winstack.h"
#include "platform/gui/controls.h"
#include "platform/gui/fiber.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "util/byname.h"

namespace vab {
namespace {

using rt::Value;

std::shared_ptr<gui::Control> controlOf(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<gui::Control>(v.asObject()) : nullptr;
}

bool classStarts(const Value& v, const char* prefix) {
  return v.isObject() && v.asObject()->className().rfind(prefix, 0) == 0;
}

// A caption that is neither text nor a number: a picture.
bool imageCaption(const gui::PushButton& b) {
  const Value c = b.captionValue();
  return !c.isNil() && !c.isString() && !c.isNumeric();
}
bool textCaption(const gui::PushButton& b) {
  const Value c = b.captionValue();
  return c.isString() || c.isNil();
}

bool sameValue(const Value& a, const Value& b) {
  if (a.isObject() && b.isObject()) return a.asObject() == b.asObject();
  if (a.isString() && b.isString()) return a.asString() == b.asString();
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  return false;
}

bool tooltipOn() {
  Value v = util::callIfExists("VANTOOLTIP", {Value(gui::threadNumber())});
  return v.logicalOr(false);
}

}  // namespace

Value childListValue(gui::Control& c) {
  std::vector<Value> out;
  for (const auto& ch : c.childList()) out.push_back(Value(rt::ObjectPtr(ch)));
  return Value::array(std::move(out));
}

bool ISENABLEMETHOD(const Value& obj) {
  // Every control of the GUI layer answers enable/disable.
  return controlOf(obj) != nullptr;
}
bool LBROWSWINDOW(const Value& v) { return classStarts(v, "XbpBrowse"); }
bool LXBPIWINDOW(const Value& v) { return classStarts(v, "XbpIWindow"); }

bool SETDISABLED(const Value& list) {
  bool result = false;
  if (!list.isArray()) return false;
  for (const Value& e : list.asArray()->items) {
    auto c = controlOf(e);
    if (!c) continue;
    if (LXBPIWINDOW(e)) {
      for (const auto& child : c->childList()) {
        if (child->className().rfind("XbpPushButton", 0) != 0) continue;
        auto* b = dynamic_cast<gui::PushButton*>(child.get());
        if (!b) continue;
        if (textCaption(*b)) {
          if (!b->cargo.isLogical()) b->cargo = Value(b->isEnabled());
          if (b->cargo.asLogical() && b->isEnabled()) {
            b->disable();
            result = true;
          }
        } else if (imageCaption(*b) && b->cargo.isArray() && !b->cargo.asArray()->items.empty()) {
          const rt::Array& cg = *b->cargo.asArray();
          if (sameValue(b->captionValue(), cg.at(1)) && cg.size() >= 2) {
            b->setCaptionValue(cg.at(2));
            result = true;
          }
        }
      }
      c->disable();
      result = true;
    } else if (!LBROWSWINDOW(e) && ISENABLEMETHOD(e)) {
      c->disable();
      result = true;
    }
  }
  return result;
}

void SETENABLED(const Value& list) {
  if (!list.isArray()) return;
  for (const Value& e : list.asArray()->items) {
    auto c = controlOf(e);
    if (!c) continue;
    if (LXBPIWINDOW(e)) {
      for (const auto& child : c->childList()) {
        const std::string cls = child->className();
        if (cls.rfind("XbpBrowse", 0) == 0) {
          child->enable();
          continue;
        }
        if (cls.rfind("XbpPushButton", 0) != 0) continue;
        auto* b = dynamic_cast<gui::PushButton*>(child.get());
        if (!b) continue;
        if (textCaption(*b)) {
          if (!rt::isEmpty(b->cargo)) b->enable();
        } else if (imageCaption(*b) && b->cargo.isArray() && !b->cargo.asArray()->items.empty()) {
          const rt::Array& cg = *b->cargo.asArray();
          if (cg.size() == 2 || cg.size() < 2) b->setCaptionValue(cg.at(1));
          else b->setCaptionValue(tooltipOn() ? cg.at(1) : cg.at(2));
        }
      }
      c->enable();
    } else if (!LBROWSWINDOW(e) && ISENABLEMETHOD(e)) {
      c->enable();
    }
  }
}

VAB_REGISTER(app_screen_enabling) {
  using rt::Args;
  rt::registerFunction("SETDISABLED", [](Args a) { return Value(SETDISABLED(a[1])); }, 1, 1);
  rt::registerFunction("SETENABLED", [](Args a) {
    SETENABLED(a[1]);
    return Value();
  }, 1, 1);
  rt::registerFunction("ISENABLEMETHOD", [](Args a) { return Value(ISENABLEMETHOD(a[1])); }, 1, 1);
  rt::registerFunction("LETILTANDO", [](Args a) {
    const bool button = classStarts(a[1], "XbpPushButton");
    if (a.count() >= 2) a.ref(2) = Value(button);
    return Value(button || LBROWSWINDOW(a[1]));
  }, 1, 2);
  rt::registerFunction("LBROWSWINDOW", [](Args a) { return Value(LBROWSWINDOW(a[1])); }, 1, 1);
  rt::registerFunction("LXBPIWINDOW", [](Args a) { return Value(LXBPIWINDOW(a[1])); }, 1, 1);
}

}  // namespace vab
