#include "platform/print/preview_control.h"

#include "platform/gui/events.h"

namespace vab::print {

PreviewControl::PreviewControl(RecordedDocument doc, int language, QSize rootSize)
    : PreviewControl(new PreviewWindow(std::move(doc), language, rootSize)) {}

PreviewControl::PreviewControl(PreviewWindow* w) : Control(gui::ControlKind::Custom, w), preview_(w) {
  preview_->setCloseHandler([this] {
    if (!destroyed()) post(gui::ev::Close);
  });
  // A click runs its print or page action in the task that owns the preview (its print job and
  // print position), not in whatever task the GUI thread happens to serve.
  preview_->setActionRouter([this](int index1) {
    if (!destroyed()) post(kButtonEvent, rt::Value(index1));
  });
}

bool PreviewControl::handleEvent(int code, const rt::Value& mp1, const rt::Value& mp2) {
  if (code == kButtonEvent) {
    if (preview_) preview_->runButton(static_cast<int>(mp1.numberOr(0)));
    return true;
  }
  return Control::handleEvent(code, mp1, mp2);
}

PreviewControl::~PreviewControl() = default;

bool PreviewControl::keyboard(int keyCode) {
  if (keyboardBlock.isBlock()) evalOwned(keyboardBlock, {keyCode, rt::Value(), rt::Value(rt::ObjectPtr(self()))});
  if (destroyed() || !preview_) return true;
  return preview_->handleKey(keyCode);
}

}  // namespace vab::print
