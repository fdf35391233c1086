#include "platform/print/preview_control.h"

#include "platform/gui/events.h"

namespace vab::print {

PreviewControl::PreviewControl(RecordedDocument doc, int language, QSize rootSize)
    : PreviewControl(new PreviewWindow(std::move(doc), language, rootSize)) {}

PreviewControl::PreviewControl(PreviewWindow* w) : Control(gui::ControlKind::Custom, w), preview_(w) {
  preview_->setCloseHandler([this] {
    if (!destroyed()) post(gui::ev::Close);
  });
}

PreviewControl::~PreviewControl() = default;

bool PreviewControl::keyboard(int keyCode) {
  if (keyboardBlock.isBlock()) evalOwned(keyboardBlock, {keyCode, rt::Value(), rt::Value(rt::ObjectPtr(self()))});
  if (destroyed() || !preview_) return true;
  return preview_->handleKey(keyCode);
}

}  // namespace vab::print
