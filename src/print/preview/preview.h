// The preview window object PREVIEW of the end point: the platform's preview of the current
// graphic job's pages, with the geometry members the end point and the key handling read.
#pragma once

#include <QPointer>

#include "platform/print/preview_window.h"
#include "platform/rt/value.h"

namespace vab {

class Preview : public rt::Object {
 public:
  ~Preview() override;
  std::string className() const override { return "Preview"; }
  rt::Value getMember(std::string_view name) override;
  rt::Value callMethod(std::string_view name, rt::Args args) override;

  // Builds the hidden window over the pages of oPrint (its document as recorded so far), sized
  // from the root window (ROOTSIZE) or `rootSize` when given.
  void create(const rt::Value& owner, QSize rootSize = {});
  void destroy();
  print::PreviewWindow* window() const { return window_.data(); }

 private:
  QPointer<print::PreviewWindow> window_;
};

}  // namespace vab
