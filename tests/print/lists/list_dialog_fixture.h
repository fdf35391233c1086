// The program's dialog in brief, as the list-generator windows use it: a dialog with its three
// control lists (aSle, aStatic, aKodKif).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/controls.h"
#include "platform/gui/window.h"
#include "platform/rt/strings.h"

namespace vab::test {

class ListDialog : public gui::Window {
 public:
  static std::shared_ptr<ListDialog> make(const std::string& title, gui::Size size) {
    auto w = std::shared_ptr<ListDialog>(new ListDialog());
    gui::Window::setUpDialog(w, title, gui::Point{0, 0}, size, nullptr);
    return w;
  }
  std::string className() const override { return "XbpDialogR"; }
  rt::Value getMember(std::string_view name) override {
    const std::string n = rt::upperName(name);
    if (n == "ASLE") return aSle;
    if (n == "ASTATIC") return aStatic;
    if (n == "AKODKIF") return aKodKif;
    return gui::Window::getMember(name);
  }
  void setMember(std::string_view name, const rt::Value& v) override {
    const std::string n = rt::upperName(name);
    if (n == "ASLE") aSle = v;
    else if (n == "ASTATIC") aStatic = v;
    else if (n == "AKODKIF") aKodKif = v;
    else gui::Window::setMember(name, v);
  }
  rt::Value aSle = rt::Value::array(), aStatic = rt::Value::array(), aKodKif = rt::Value::array();

 private:
  ListDialog() : gui::Window(gui::ControlKind::Dialog, new QWidget(nullptr, Qt::Window)) {}
};

}  // namespace vab::test
