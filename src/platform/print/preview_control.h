// The preview as a control of a GUI-layer window: keys reach it through its owner task's queue
// like those of every control, and its close action posts the close event (1048632) that ends
// the end point's loop.
#pragma once

#include <memory>

#include <QPointer>

#include "platform/gui/window.h"
#include "platform/print/preview_window.h"

namespace vab::print {

class PreviewControl : public gui::Control {
 public:
  // rootSize as for PreviewWindow: the preview lays itself out for a window 12 x 10 pixels
  // smaller, and follows the control's size afterwards.
  PreviewControl(RecordedDocument doc, int language, QSize rootSize = {});
  ~PreviewControl() override;
  std::string className() const override { return "Preview"; }

  // Valid until the control is destroyed.
  PreviewWindow& preview() { return *preview_; }

  // The keyboard block, then the preview's own keys.
  bool keyboard(int keyCode) override;
  // A clicked button comes back through the owner task's queue and runs there.
  bool handleEvent(int code, const rt::Value& mp1, const rt::Value& mp2) override;
  static constexpr int kButtonEvent = gui::ev::User + 17;

 private:
  explicit PreviewControl(PreviewWindow* w);
  QPointer<PreviewWindow> preview_;  // owned by the control (deleted with its widget)
};

}  // namespace vab::print
