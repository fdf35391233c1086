// Driving the program's forms in the acceptance tests as a clerk: the program run with
// arguments, a function thread's top window once it reads, the texts a window shows, and the
// entries of a form typed into and left one by one.
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/strings.h"
#include "program/program_driver.h"
#include "ui/entry/xget.h"
#include "test_paths.h"

extern char** environ;

namespace vab::testing {

namespace form_keys = gui::key;

// The program itself, with these arguments; its exit status (-1: it did not run or end).
// The text with every run of blanks one blank: pdftotext lays words out by their position.
inline std::string squeezed(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  return out;
}
// Whether the text holds the part, blanks squeezed on both sides.
inline bool hasSqueezed(const std::string& text, const std::string& part) {
  return squeezed(text).find(squeezed(part)) != std::string::npos;
}

// The rows of a list, its cells trimmed and joined by "|".
inline std::vector<std::string> rowsOf(gui::BrowseControl& g, int columns) {
  gui::Browse& b = g.browse();
  std::vector<std::string> out;
  for (int r = 1; r <= b.filledRows(); ++r) {
    std::string row;
    for (int c = 1; c <= columns; ++c) row += (c > 1 ? "|" : "") + std::string(rt::alltrim(b.cellText(r, c)));
    out.push_back(row);
  }
  return out;
}

// Runs the vab program with `args` (in the folder `in` when one is given); its exit code, -1 when
// it did not run or exit.
inline int runVab(std::vector<std::string> args, const std::filesystem::path& in = {}) {
  args.insert(args.begin(), std::string(VAB_BINARY_DIR) + "/vab");
  std::vector<char*> argv;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  ::posix_spawn_file_actions_init(&fa);
  if (!in.empty()) ::posix_spawn_file_actions_addchdir_np(&fa, in.c_str());
  pid_t pid;
  const int rc = ::posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The thread's top window once it is another than `not_`, its title holds `title` and the
// thread reads.
inline std::shared_ptr<gui::Window> top(const FunctionThreadRef& t, const std::string& title,
                                        const std::shared_ptr<gui::Window>& not_ = nullptr) {
  std::shared_ptr<gui::Window> w;
  const bool ok = gui::test::pumpUntil([&] {
    w = t->task() ? gui::Window::topWindowOf(*t->task()) : nullptr;
    return w && w != not_ && w->isVisible() && w->title().find(title) != std::string::npos && gui::test::readsInput(*t->task());
  }, 30000);
  return ok ? w : nullptr;
}
// The window's title and every text of its controls, joined by "|".
inline std::string allTexts(gui::Window& w) {
  std::string all = w.title();
  for (const std::string& s : gui::test::texts(w)) all += "|" + s;
  return all;
}
// What the thread shows on top, for a failure's message.
inline std::string onTop(const FunctionThreadRef& t) {
  auto w = t && t->task() ? gui::Window::topWindowOf(*t->task()) : nullptr;
  return (t ? t->lastError() + " | " : std::string()) + (w ? allTexts(*w) : std::string("no window"));
}
// The entry of the form that edits header field `field`.
inline std::shared_ptr<entry::TdcXget> entryOf(gui::Window& w, int field) {
  for (auto& c : gui::test::controls(w))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) {
      const rt::Value sub = x->member("Subscript");
      if (sub.isArray() && !sub.asArray()->items.empty() && sub.asArray()->at(1).numberOr(0) == field) return x;
    }
  return nullptr;
}
inline std::string shown(gui::Window& w, int field) {
  auto e = entryOf(w, field);
  return e ? std::string(rt::alltrim(e->getEditBuffer())) : std::string("<no entry>");
}
// The form's entries as "field=shown", the focused one with "*".
inline std::string entries(gui::Window& w) {
  std::string out;
  for (auto& c : gui::test::controls(w))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) {
      const rt::Value sub = x->member("Subscript");
      out += std::to_string(sub.isArray() && !sub.asArray()->items.empty() ? static_cast<int>(sub.asArray()->at(1).numberOr(0)) : -1) +
             (x->hasFocus() ? "*" : "") + "=" + std::string(rt::alltrim(x->getEditBuffer())) + " ";
    }
  return out;
}
// Waits until the entry of `field` has the focus and the thread reads.
inline bool focusOn(const FunctionThreadRef& t, gui::Window& w, int field) {
  auto e = entryOf(w, field);
  const bool ok = e && gui::test::pumpUntil([&] { return e->hasFocus() && gui::test::readsInput(*t->task()); }, 30000);
  if (!ok) ADD_FAILURE() << "field " << field << " has no focus; the entries: " << entries(w) << "; on top: " << onTop(t);
  return ok;
}
// Types into the entry of `field` once it has the focus, over what it holds, and leaves it
// (`leave` 0: stays in it).
inline bool type(const FunctionThreadRef& t, gui::Window& w, int field, const std::string& text, int leave = form_keys::Enter) {
  if (!focusOn(t, w, field)) return false;
  auto e = entryOf(w, field);
  if (!text.empty()) {
    gui::test::sendKey(e, form_keys::Home);
    for (size_t i = e->getEditBuffer().size(); i > 0; --i) gui::test::sendKey(e, form_keys::Del);
    gui::test::sendKeys(e, text);
  }
  if (leave) gui::test::sendKey(e, leave);
  return true;
}

// The field whose entry has the focus; 0 when none has.
inline int focusedField(gui::Window& w) {
  for (auto& c : gui::test::controls(w))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c); x && x->hasFocus()) {
      const rt::Value sub = x->member("Subscript");
      return sub.isArray() && !sub.asArray()->items.empty() ? static_cast<int>(sub.asArray()->at(1).numberOr(0)) : -1;
    }
  return 0;
}
// As the clerk fills a form: from the focused entry on with the Down arrow, which passes an
// empty code entry without its picker, leaving each as it is, until the entry of `field` has the
// focus (another window over the form stops the walk), then types into it and leaves it as
// type() does.
inline bool fill(const FunctionThreadRef& t, gui::Window& w, int field, const std::string& text, int leave = form_keys::Enter) {
  for (int steps = 0; steps < 60; ++steps) {
    const bool reads = gui::test::pumpUntil([&] {
      return gui::test::readsInput(*t->task()) && focusedField(w) != 0;
    }, 30000);
    auto onTopNow = gui::Window::topWindowOf(*t->task());
    if (!reads || onTopNow.get() != &w) {
      ADD_FAILURE() << "on the way to field " << field << ": " << (reads ? "another window" : "the form does not read") << "; the entries: " << entries(w)
                    << "; on top: " << onTop(t);
      return false;
    }
    const int at = focusedField(w);
    if (at == field) return type(t, w, field, text, leave);
    auto e = entryOf(w, at);
    if (!e) break;
    // Up to an entry above the focused one, down otherwise.
    int order = 0, here = 0, there = 0;
    for (auto& c : gui::test::controls(w))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) {
        ++order;
        if (x == e) here = order;
        if (x == entryOf(w, field)) there = order;
      }
    gui::test::sendKey(e, there && there < here ? form_keys::Up : form_keys::Down);
    gui::test::pumpUntil([&] { return focusedField(w) != at || !gui::test::readsInput(*t->task()); }, 30000);
  }
  ADD_FAILURE() << "field " << field << " not reached; the entries: " << entries(w);
  return false;
}

// The push button whose caption, without "~" and the spaces round it, is `caption`.
inline std::shared_ptr<gui::PushButton> button(gui::Window& w, const std::string& caption) {
  for (auto& c : gui::test::controls(w, gui::ControlKind::PushButton)) {
    std::string text = c->caption();
    std::erase(text, '~');
    if (rt::alltrim(text) == caption) return std::dynamic_pointer_cast<gui::PushButton>(c);
  }
  return nullptr;
}

// The windows the thread puts up from now on until it ends or reads in `stay`, each answered by
// `answer` (its texts; the letter to press, or "" for Esc); the texts of each.
inline std::vector<std::string> answerUntil(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& stay,
                                            const std::function<std::string(const std::string&)>& answer) {
  std::vector<std::string> seen;
  std::shared_ptr<gui::Window> was;
  for (int i = 0; i < 16 && t->running(); ++i) {
    std::shared_ptr<gui::Window> w;
    if (!gui::test::pumpUntil([&] {
          if (!t->running()) return true;
          w = t->task() ? gui::Window::topWindowOf(*t->task()) : nullptr;
          return w && w != was && w->isVisible() && gui::test::readsInput(*t->task());
        }, 60000) || !t->running())
      break;
    if (w == stay) break;
    seen.push_back(allTexts(*w));
    const std::string letter = answer(seen.back());
    if (letter.empty()) gui::test::sendKey(*t, form_keys::Esc);
    else gui::test::answer(*t, letter);
    was = w;
  }
  return seen;
}

// Once the form reads, `key` (PgDn: accepted) pressed in the entry that has the focus.
inline bool press(const FunctionThreadRef& t, gui::Window& w, int keyCode) {
  std::shared_ptr<entry::TdcXget> e;
  const bool ok = gui::test::pumpUntil([&] {
    e = gui::test::readsInput(*t->task()) ? entryOf(w, focusedField(w)) : nullptr;
    return e != nullptr;
  }, 30000);
  if (!ok) {
    ADD_FAILURE() << "the form does not read; on top: " << onTop(t);
    return false;
  }
  gui::test::sendKey(e, keyCode);
  return true;
}

}  // namespace vab::testing
