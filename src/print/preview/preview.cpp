#include "print/preview/preview.h"

#include <QScrollBar>

#include "platform/gui/geometry.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "print/graphic/rprinter.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab {

using rt::Value;

Preview::~Preview() { destroy(); }

void Preview::create(const Value& owner, QSize rootSize) {
  destroy();
  if (rootSize.isEmpty()) {
    const Value r = util::callIfExists("ROOTSIZE");
    if (r.isArray() && r.asArray()->size() >= 2)
      rootSize = QSize(static_cast<int>(r.asArray()->at(1).numberOr(0)), static_cast<int>(r.asArray()->at(2).numberOr(0)));
  }
  print::RecordedDocument doc;
  if (auto p = currentRPrinter()) doc = p->document();
  QWidget* ownerWidget = nullptr;
  if (owner.isObject())
    if (auto c = std::dynamic_pointer_cast<gui::Control>(owner.asObject())) ownerWidget = c->widget();
  window_ = new print::PreviewWindow(std::move(doc), R_NYELVM(), rootSize, ownerWidget);
}

void Preview::destroy() {
  if (window_) delete window_.data();
  window_.clear();
}

Value Preview::getMember(std::string_view name) {
  const std::string n = rt::upperName(name);
  print::PreviewWindow* w = window_.data();
  if (!w) return {};
  auto pair = [](double a, double b) { return Value::array({Value::number(a), Value::number(b)}); };
  if (n == "NABLAKX") return Value(w->frameSize().width());
  if (n == "NABLAKY") return Value(w->frameSize().height());
  if (n == "NKERETX" || n == "NKERETY") return Value(w->gap());
  if (n == "NMARGOX") return Value(w->marginX());
  if (n == "NMARGOY") return Value(w->marginY());
  if (n == "ABAZIS") return pair(w->scrollOffsets().x(), w->scrollOffsets().y());
  if (n == "NZOOM") return Value::number(w->zoom());
  if (n == "LALLO") {
    auto P = w->document().setup.paperSizeTenthMm();
    return Value(P[0] < P[1]);
  }
  if (n == "APAPIRSIZE0") return pair(w->paperSize0().width(), w->paperSize0().height());
  if (n == "ANYOMSIZE0") return pair(w->printAreaSize0().width(), w->printAreaSize0().height());
  if (n == "AVP")
    return Value::array({Value(0), Value(0), Value::number(w->printAreaSize0().width() * w->zoom()),
                         Value::number(w->printAreaSize0().height() * w->zoom())});
  if (n == "CTITLE") return Value(w->windowTitle().toStdString());
  return Object::getMember(name);
}

Value Preview::callMethod(std::string_view name, rt::Args args) {
  const std::string n = rt::upperName(name);
  if (n == "CREATE") {
    create(args[1]);
    return {};
  }
  if (n == "DESTROY") {
    destroy();
    return {};
  }
  print::PreviewWindow* w = window_.data();
  if (!w) return {};
  if (n == "RESIZEVP") w->resizeViewport(args[1].numberOr(1));
  else if (n == "SCROLLVERTICAL") w->scrollVertical(static_cast<int>(args[1].numberOr(0)), !rt::isEmpty(args[2]));
  else if (n == "SCROLLHORIZONTAL") w->scrollHorizontal(static_cast<int>(args[1].numberOr(0)), !rt::isEmpty(args[2]));
  else if (n == "RECALC" || n == "PSCONFIGURE" || n == "PAPIRRESIZE") w->update();
  else return Object::callMethod(name, args);
  return {};
}

VAB_REGISTER(print_preview) {
  rt::registerFunction("PREVIEW", [](rt::Args) { return Value(rt::ObjectPtr(std::make_shared<Preview>())); }, 0, 0);
}

}  // namespace vab
