// The push buttons of the lower button bars: the standard push button and the program's flat
// button, made alike by two factories, and the Courier font helpers of bar captions.
#pragma once

#include <memory>
#include <string>

#include "platform/gui/controls.h"
#include "platform/rt/value.h"

namespace vab::browse {

// A static that draws itself flat, raises its border while the mouse is over it and sinks it
// while it is pressed; a click completed inside runs its action (activateBlock).
class FlatButton : public gui::Static {
 public:
  FlatButton() : gui::Static(1) {}
  std::string className() const override { return "FlatButton"; }
  // Attaches the button to `parent` with the caption set before; `background` a colour number
  // (NIL: pale grey).
  void create(gui::Control& parent, gui::Point pos, gui::Size size, const rt::Value& background = {});
  bool PosOnXbp(gui::Point p) const;
  void motion(gui::Point p);
  void lbDown(gui::Point p);
  void lbUp(gui::Point p);
  void setSizeM(gui::Size s);
  // The border: 1 flat, 12 raised, 13 sunken.
  int borderType() const { return type_; }
  bool lIsPressed = false;
  bool lIsCapture = false;
  int nType = 1;
  std::shared_ptr<gui::Static> oCaption;
  // The caption given before create (text, or a bitmap resource).
  rt::Value captionValue;

  bool handleEvent(int code, const rt::Value& mp1, const rt::Value& mp2) override;
  rt::Value getMember(std::string_view name) override;
  rt::Value callMethod(std::string_view name, rt::Args args) override;

 private:
  void setType(int t);
  int type_ = 1;
};

// BUTTONGEN1 / BUTTONGENM1 (window, caption, action, x, size flag, shift, row, Courier flag
// [, colour]): the button, created but not visible.
std::shared_ptr<gui::PushButton> BUTTONGEN1(const rt::Value& window, const std::string& caption, const rt::Value& action,
                                            double x, const rt::Value& sizeFlag = {}, const rt::Value& shift = {},
                                            const rt::Value& row = {}, const rt::Value& courier = {});
std::shared_ptr<FlatButton> BUTTONGENM1(const rt::Value& window, const std::string& caption, const rt::Value& action,
                                        double x, const rt::Value& sizeFlag = {}, const rt::Value& shift = {},
                                        const rt::Value& row = {}, const rt::Value& courier = {},
                                        const rt::Value& colour = {});
std::string COURIER(const std::string& fontName);
double COURIERSIZE(const std::string& text);

}  // namespace vab::browse
