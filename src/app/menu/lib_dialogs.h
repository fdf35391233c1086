// The small dialogs of the library modules: a choice box (one item or several), a text box and
// a month calendar. Each is a modal window of the calling task with its own event loop: Enter
// or OK accepts, Esc, Cancel or the close box leaves.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab::gui {
class Window;
}

namespace vab::libdlg {

// The 1-based item chosen, 0 when the box was left.
int choiceBox(const std::string& title, const std::vector<std::string>& items, int current = 1);
// The items marked when accepted (1-based, ascending), nullopt when left; Space or a double
// click turns the current item's mark over.
std::optional<std::vector<int>> markBox(const std::string& title, const std::vector<std::string>& items,
                                        const std::vector<int>& marked);
// One line of text per prompt; nullopt when left. Secret prompts show no characters.
struct TextPrompt {
  std::string prompt;
  std::string value;
  int width = 20;
  bool secret = false;
};
std::optional<std::vector<std::string>> textBox(const std::string& title, const std::vector<TextPrompt>& prompts);
// A month calendar starting at `start`; the date chosen, the empty date when left.
rt::Date calendarBox(const std::string& title, rt::Date start);

// The value of an arithmetic text: numbers (point or comma), + - * /, parentheses, signs;
// nullopt for anything else and for a division by zero. Never compiled as code.
std::optional<double> calcValue(std::string_view text);
// A value as the calculator shows it: up to ten decimals, none trailing, the program's decimal
// separator (TDDECSEP), never the C library's locale.
std::string calcShown(double v);
// The calculator: the user types a sum, Enter shows its value, Enter again (or OK) takes it;
// nullopt when left.
std::optional<double> calculatorBox(const std::string& title, double start);

// The dialog a library box opens, sized in pixels and centred over the task's top window.
std::shared_ptr<gui::Window> openDialog(const std::string& title, double width, double height);

}  // namespace vab::libdlg
