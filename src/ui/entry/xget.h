// The entry field: a one-line edit that keeps a runtime Get for buffer, picture, type and
// cursor, handles every key itself, runs the form's WHEN and VALID blocks and hands the keys that
// leave it to its window, whose key handler moves the focus. Made by TDXGET.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/menu.h"
#include "platform/rt/get.h"
#include "ui/entry/get_util.h"

namespace vab::entry {

class TdcXget : public gui::EntryField {
 public:
  TdcXget() = default;
  std::string className() const override { return "tdcXget"; }

  // Construction with the 29 values of TDXGET (1-based as the caller gives them).
  static std::shared_ptr<TdcXget> init(rt::Args a);

  // Value and buffer.
  TdcXget& setData(const rt::Value& x = {}, const rt::Value& keepOriginal = {}, const rt::Value& pos = {},
                   const rt::Value& format = {});
  rt::Value getData();
  rt::Value currentVal();
  rt::Value getOriginal() const { return get_ ? get_->original() : rt::Value(); }
  std::string getEditBuffer() const { return get_ ? get_->buffer() : std::string(); }
  void setEditBuffer(const std::string& t) { setText(t); }
  int getEditPos(const rt::Value& pos = {});
  std::string type() const { return get_ ? std::string(1, get_->type()) : std::string(); }
  void undoField();

  // Focus.
  void tdGetSet();
  void clrhelp();
  bool receiveFocus(int key = 0);

  // Keys (every key reaches here).
  bool keyboard(int keyCode) override;
  void lbDblClick();

  // Mouse: a press on a field without the focus only asks for it (and its WHEN); a release
  // takes the control's marking into the Get; the right button shows the edit menu.
  void lbDown();
  void lbUp();
  void rbDown();
  void rbUp(gui::Point position);
  bool handleEvent(int code, const rt::Value& mp1, const rt::Value& mp2) override;

  // Pick list.
  void openList(int position = 0, const rt::Value& other = {});
  rt::Value setList(const rt::Value& items);

  // The pop-up edit menu's enabling for this field, and its choice.
  std::array<bool, 8> popMenuState() const;
  void popSelect(int item);

  // The marking, as the edit control reports it: {a, b}, a = b when nothing is marked.
  Marked queryMarked() const { return mark_; }
  void setMarkedRange(Marked m);

  // The background with the control's default read as 0.
  long background() const;

  rt::Get* innerGet() { return get_.get(); }
  rt::Value member(std::string_view name) const;
  void setOwnMember(std::string_view name, const rt::Value& v);

  rt::Value getMember(std::string_view name) override;
  void setMember(std::string_view name, const rt::Value& v) override;
  rt::Value callMethod(std::string_view name, rt::Args args) override;
  void destroy() override;

 private:
  void create(const rt::Value& subscript = {});
  bool leave(int key);
  void character(int key, bool& autoTab, int& typedAt, bool& pickHook);
  void paste();
  NumField numField() const;
  void postTo(const rt::Value& target, int key, const rt::Value& second);
  rt::Value selfValue() { return rt::Value(rt::ObjectPtr(self())); }
  void assignVariable();
  bool secret() const;

  std::unique_ptr<rt::Get> get_;
  std::map<std::string, rt::Value> members_;
  Marked mark_{1, 1};
};

// The right-click edit menu that all entry fields share: prepared for `field` (enabling and
// cargo) on every right click, made anew after a choice.
void tdPopGetMenu(TdcXget& field);
std::shared_ptr<gui::Menu> popMenu();

// TDXGET(p1, ..., p29): a new entry field.
rt::Value TDXGET(rt::Args a);

// The number of visible rows and the width of a field's pick list.
struct PickListLayout {
  double rowFactor = 0.9;
  double rows = 0;
  double width = 0;
  bool scroll = false;
};
PickListLayout pickListLayout(int items, const rt::Value& listRows, double listWidth);

// TDXGET registered by name (again after a test's stand-in).
void registerXgetFunctions();

}  // namespace vab::entry
