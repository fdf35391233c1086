#include "ui/entry/xget.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <cstdio>
#include <set>

#include "platform/gui/events.h"
#include "platform/rt/codepage.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/entry/entry_window.h"
#include "ui/entry/refusal_note.h"
#include "ui/form/entry_state.h"
#include "ui/form/generators.h"
#include "util/byname.h"
#include "util/cp852_chars.h"

namespace vab::entry {

using rt::Value;

namespace {

// Key codes the field handles.
namespace k {
constexpr int Esc = 27, Enter = 13, Tab = 9, ShiftTab = 131081, PgDn = 65570, Down = 65576, Up = 65574;
constexpr int CtrlU = 21, Ins = 65581, CtrlC = 3, CtrlIns = 589869, CtrlX = 24, ShiftDel = 196654;
constexpr int CtrlV = 22, ShiftIns = 196653, ShiftRight = 196647, ShiftLeft = 196645, ShiftEnd = 196643;
constexpr int ShiftHome = 196644, CtrlA = 1, Right = 65575, Left = 65573, Home = 65572, End = 65571;
constexpr int CtrlRight = 589863, CtrlLeft = 589861, Backspace = 8, Del = 65582, CtrlT = 20, CtrlY = 25;
constexpr int CtrlBack = 524415, F1 = 65648, AltDown = 327720, AltA = 327745, AltZ = 327770;
}  // namespace k

// The members the class declares, by their upper-case names.
const std::set<std::string>& ownMembers() {
  static const std::set<std::string> names{
      "BVALID",   "BWHEN",   "AHOTKEYS",    "LAUTOOPEN", "LESCLIST",     "AHELPMSG",  "OPARENTDLG",
      "LENTERON", "BINSKEY", "LAUTOTAB",    "SUBSCRIPT", "NAME",         "LSECRET",   "CSECDATABUF",
      "LVONALKOD", "CVONALKODPIC", "CORIGINAL", "CPICTURE", "LCURSMOVED", "CEURO",     "OBTTN",
      "OLISTBOX", "AITEMS",  "LLISTVISIBLE", "LUSELIST", "HELPLINK"};
  return names;
}

Value orDefault(const Value& v, Value def) { return v.isNil() ? std::move(def) : v; }

long highlight() { return static_cast<long>(util::callIfExists("AKTINDEXCOLOR").numberOr(0)); }

Value evalWith(const Value& block, std::vector<Value> args) { return rt::evalBlock(block, args); }

std::string utf8Sub(const std::string& s, int from1, int count = -1) {
  if (from1 < 1) from1 = 1;
  return std::string(rt::utf8Mid(s, static_cast<size_t>(from1 - 1), count < 0 ? SIZE_MAX : static_cast<size_t>(count)));
}

// The character of a key code (its code point).
std::string keyChar(int key) {
  std::string s;
  rt::utf8Append(s, static_cast<char32_t>(key));
  return s;
}

std::shared_ptr<gui::ListBox> listOf(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<gui::ListBox>(v.asObject()) : nullptr;
}

// The edit menu shared by all entry fields, and the field it was last shown for.
struct PopMenuState {
  std::shared_ptr<gui::Menu> menu;
  std::weak_ptr<gui::Control> cargo;
};
PopMenuState& popState() {
  static PopMenuState s;
  return s;
}

}  // namespace

PickListLayout pickListLayout(int items, const Value& listRows, double listWidth) {
  PickListLayout l;
  l.rowFactor = items < 4 ? 0.9 : items < 8 ? 0.85 : 0.75;
  l.rows = listRows.isNumeric() ? listRows.asNumber() : std::min(items * l.rowFactor, 10.0);
  l.width = listWidth;
  if (l.rows < items * l.rowFactor) {
    l.scroll = true;
    l.width += 1.8;
  }
  return l;
}

Value TdcXget::member(std::string_view name) const {
  auto it = members_.find(rt::upperName(name));
  return it == members_.end() ? Value() : it->second;
}

void TdcXget::setOwnMember(std::string_view name, const Value& v) { members_[rt::upperName(name)] = v; }

bool TdcXget::secret() const { return !rt::isEmpty(member("lSecret")); }

long TdcXget::background() const {
  const long c = colorBG();
  return c == gui::colour::Default ? 0 : c;
}

std::shared_ptr<TdcXget> TdcXget::init(rt::Args a) {
  const Value& items = a[11];
  const int nItems = items.isArray() ? static_cast<int>(items.asArray()->size()) : 0;
  const double nRow = a[1].numberOr(0), nCol = a[2].numberOr(0);
  double nBufLen = a[5].numberOr(0);
  // Defaults, in the order the later ones depend on them.
  const bool lEditable = a[15].logicalOr(true);
  const bool lEnterOn = a[14].logicalOr(true);
  const bool lAutoOpen = a[12].logicalOr(true);
  const bool lTabStop = a[17].logicalOr(true);
  const bool lAutoTab = a[18].logicalOr(false);
  const Value cEuro = orDefault(a[10], Value(" "));
  const bool lVisible = a[20].logicalOr(true);
  const double nListCol = a[24].numberOr(nCol);
  const double nListRow = a[25].numberOr(nRow + 1);
  double nWidth = a[22].isNumeric() ? a[22].asNumber() : TDCALCWD(nBufLen);
  const std::string cFont = a[19].isString() ? a[19].asString() : TDSETFONT();
  const double nListWidth = a[23].numberOr(nWidth);
  Value cPicture = a[7];
  // A barcode picture longer than the buffer widens the field.
  const std::string barcode = a[28].stringOr("");
  const bool lVonalkod = !rt::alltrim(barcode).empty();
  if (lVonalkod && static_cast<double>(rt::utf8Length(barcode)) > nBufLen) {
    nBufLen = static_cast<double>(rt::utf8Length(barcode));
    nWidth = TDCALCWD(nBufLen + 1);
    cPicture = Value(barcode);
  }

  auto parent = form::controlOf(a[4]);
  if (!parent) return nullptr;
  const double rowH = DEF_ROWSIZE();
  double x = nCol * form::cellWidth();
  double y = parent->size().height - nRow * rowH - 13;
  if (parent->kind() == gui::ControlKind::TabPage) y = parent->size().height - nRow * rowH - 2 * rowH;
  if (auto box = form::controlOf(a[29])) {
    x -= box->position().x;
    y -= box->position().y;
    parent = box;
  }
  auto f = gui::makeControl<TdcXget>(*parent, gui::Point{x, y}, gui::Size{nWidth * form::cellWidth(), rowH});
  if (!lVisible) f->hide();
  f->setFontCompoundName(cFont);
  f->setReadOnly(!lEditable);
  f->dataLink = a[3];
  f->setBufferLength(static_cast<int>(nBufLen));
  f->setTabStop(lTabStop);
  // A click only asks for the focus (LbDown), so that the WHEN block decides; the edit menu is
  // the field's own (RbUp).
  if (QWidget* w = f->widget()) {
    w->setFocusPolicy(Qt::FocusPolicy(w->focusPolicy() & ~Qt::ClickFocus));
    w->setContextMenuPolicy(Qt::PreventContextMenu);
  }
  f->setOwnMember("cPicture", cPicture);
  f->setOwnMember("lVonalkod", lVonalkod);
  f->setOwnMember("lAutoTab", lAutoTab);
  f->setOwnMember("bValid", a[8]);
  f->setOwnMember("bWhen", a[9]);
  f->setOwnMember("cEuro", cEuro);
  f->setOwnMember("oParentDlg", a[6]);
  f->setOwnMember("lEnterOn", lEnterOn);
  f->setOwnMember("lAutoOpen", lAutoOpen);
  f->setOwnMember("bInsKey", a[27]);
  f->create();

  std::weak_ptr<TdcXget> weak = f;
  f->setEventBlock(gui::ev::SetFocus, Value(rt::CodeBlock::fromFunction([weak](rt::Args) {
    if (auto s = weak.lock()) s->tdGetSet();
    return Value();
  })));
  f->setEventBlock(gui::ev::KillFocus, Value(rt::CodeBlock::fromFunction([weak](rt::Args) {
    if (auto s = weak.lock()) {
      s->setOwnMember("lEscList", false);
      if (!s->member("aHelpmsg").isNil()) s->clrhelp();
    }
    return Value();
  })));

  if (nItems > 0) {
    auto btn = TDPSHBTN(nRow + 0.1, nCol + nWidth, 1.6, Value(rt::ObjectPtr(parent)), Value(""),
                        Value(rt::CodeBlock::fromFunction([weak](rt::Args) {
                          if (auto s = weak.lock()) s->keyboard(k::AltDown);
                          return Value();
                        })),
                        {}, Value(false), Value("10.Arial"), {}, {}, Value(17));
    if (btn)
      if (auto* qb = qobject_cast<QPushButton*>(btn->widget()))
        qb->setIcon(qb->style()->standardIcon(QStyle::SP_ArrowDown));
    f->setOwnMember("oBttn", btn ? Value(rt::ObjectPtr(btn)) : Value());
    const PickListLayout lay = pickListLayout(nItems, a[13], nListWidth);
    auto lb = TDLISTBOX(nListRow, nListCol, items, Value("s"), Value(rt::ObjectPtr(parent)), Value::number(lay.rows),
                        Value::number(lay.width), Value(lay.scroll), {}, {}, Value(cFont), Value(false),
                        orDefault(a[26], Value(true)));
    if (lb) {
      lb->setEventBlock(gui::ev::ItemSelected, Value(rt::CodeBlock::fromFunction([weak](rt::Args) {
        if (auto s = weak.lock()) s->keyboard(k::Enter);
        return Value();
      })));
      std::weak_ptr<gui::ListBox> wl = lb;
      lb->keyboardBlock = Value(rt::CodeBlock::fromFunction([weak, wl](rt::Args ka) {
        if (ka[1].numberOr(0) != k::Esc) return Value();
        auto s = weak.lock();
        if (auto l = wl.lock()) l->hide();
        if (s) {
          s->setOwnMember("lListVisible", false);
          s->setFocus();
        }
        TDMTQ();
        return Value();
      }));
      lb->setEventBlock(gui::ev::KillFocus, Value(rt::CodeBlock::fromFunction([weak, wl](rt::Args) {
        if (auto l = wl.lock()) l->hide();
        if (auto s = weak.lock()) s->setOwnMember("lListVisible", false);
        return Value();
      })));
    }
    f->setOwnMember("oListBox", lb ? Value(rt::ObjectPtr(lb)) : Value());
    f->setOwnMember("lUseList", true);
    f->setOwnMember("aItems", items);
  }
  return f;
}

void TdcXget::create(const Value& subscript) {
  setAutoKeyboard(false);
  if (!dataLink.isBlock()) {
    setOwnMember("Status", 2);
    return;
  }
  setOwnMember("lEscList", false);
  setOwnMember("lUseList", false);
  setOwnMember("lListVisible", false);
  setOwnMember("aHotKeys", Value::array());
  setOwnMember("lCursMoved", false);
  get_ = std::make_unique<rt::Get>(dataLink, member("cPicture").stringOr(""));
  get_->setFocus();
  setBufferLength(get_->length());
  setOwnMember("subscript", subscript);
  setOwnMember("cSecDataBuf", get_->buffer());
}

NumField TdcXget::numField() const {
  NumField f;
  f.picture = member("cPicture").stringOr("");
  f.bufferLength = bufferLength();
  f.euro = member("cEuro").stringOr("") == "E";
  if (f.euro) f.osDecSep = TDDECSEP(Value("OS"));
  return f;
}

void TdcXget::assignVariable() {
  if (!get_) return;
  // A masked field gives its variable the typed text; only the screen shows the stars.
  if (secret() && get_->type() == 'C') get_->varPut(member("cSecDataBuf"));
  else get_->assign();
}

TdcXget& TdcXget::setData(const Value& x, const Value& keepOriginal, const Value& pos, const Value& format) {
  if (!get_) return *this;
  if (!x.isNil()) {
    const std::string pic = get_->picture();
    if (!secret()) {
      get_->setBuffer(rt::transform(x, rt::isEmpty(format) ? pic : format.stringOr(pic)));
    } else {
      const std::string typed = rt::transform(x, pic);
      get_->setBuffer(std::string(rt::utf8Length(typed), '*'));
      setOwnMember("cSecDataBuf", typed);
    }
    assignVariable();
  } else {
    get_->updateBuffer();
  }
  setEditBuffer(get_->buffer());
  if (rt::isEmpty(keepOriginal)) setOwnMember("cOriginal", get_->buffer());
  if (pos.isNumeric()) get_->setPos(static_cast<int>(pos.asNumber()));
  const int p = get_->pos();
  setMarkedRange(rt::insertMode() ? Marked{p, p} : Marked{p, p + 1});
  return *this;
}

Value TdcXget::currentVal() {
  if (!get_) return {};
  if (secret() && get_->type() == 'C') return member("cSecDataBuf");
  if (get_->type() == 'C') return get_->untransform();
  return tdXform(get_->buffer(), std::string(1, get_->type()), numField());
}

Value TdcXget::getData() {
  Value x = currentVal();
  if (dataLink.isBlock()) evalWith(dataLink, {x});
  return x;
}

int TdcXget::getEditPos(const Value& pos) {
  if (!get_) return 0;
  if (pos.isNumeric()) get_->setPos(static_cast<int>(pos.asNumber()));
  return get_->pos();
}

void TdcXget::undoField() {
  if (!get_) return;
  get_->undo();
  get_->setBuffer(rt::transform(get_->original(), get_->picture()));
  get_->assign();
  setEditBuffer(get_->buffer());
  keyboard(k::Home);
}

void TdcXget::setMarkedRange(Marked m) {
  mark_ = m;
  const int a = std::min(m.first, m.second), b = std::max(m.first, m.second);
  if (a == b) {
    EntryField::clearMarked();
    setCaret(a);
  } else {
    EntryField::setMarked(a, b);
  }
}

void TdcXget::tdGetSet() {
  keyboard(k::Home);
  setOwnMember("lCursMoved", false);
  const Value help = member("aHelpmsg");
  const std::string refusal = member("cRefusalNote").stringOr("");
  if (help.isArray() && help.asArray()->size() >= 2)
    if (auto line = form::controlOf(help.asArray()->at(1))) line->setCaption(refusal.empty() ? help.asArray()->at(2).stringOr("") : refusal);
  const std::string pic = member("cPicture").stringOr("");
  if (get_ && pic.find('K') != std::string::npos && std::string("CcDd").find(get_->type()) != std::string::npos) {
    const std::string t(rt::alltrim(rt::transform(Value(text()), pic)));
    setMarkedRange({1, static_cast<int>(rt::utf8Length(t)) + 1});
  }
  if (member("lUseList").logicalOr(false) && member("lAutoOpen").logicalOr(false) &&
      !member("lEscList").logicalOr(false) && text().empty())
    openList();
  form::SETOGETACTIVE(selfValue());
}

void TdcXget::clrhelp() {
  const Value help = member("aHelpmsg");
  if (help.isArray() && help.asArray()->size() >= 1)
    if (auto line = form::controlOf(help.asArray()->at(1))) line->setCaption(" ");
}

bool TdcXget::receiveFocus(int key) {
  bool r = true;
  std::shared_ptr<gui::Control> oldTab;
  if (QWidget* fw = QApplication::focusWidget())
    if (gui::Control* fc = gui::Control::fromWidget(fw))
      if (fc->parent() && fc->parent()->kind() == gui::ControlKind::TabPage) oldTab = fc->parent()->self();
  if (readOnly()) {
    r = false;
  } else {
    const Value when = member("bWhen");
    if (when.isNil()) {
      setFocus();
    } else {
      // An error inside the WHEN block refuses the focus instead of reaching the error handler.
      Value prevBlock = rt::setErrorBlock(Value(rt::CodeBlock::fromFunction([](rt::Args) -> Value {
        rt::breakSequence();
      })));
      bool ok = false;
      const bool completed = rt::beginSequence([&] {
        form::SETOGETACTIVE(selfValue());
        ok = evalWith(when, {selfValue(), Value(key)}).logicalOr(false);
      });
      rt::setErrorBlock(prevBlock);
      if (completed && ok) {
        setFocus();
        setColorBG(0);
      } else {
        r = false;
        if (completed) {
          const long bg = background();
          if (bg == -47 || bg == 0 || bg == highlight()) setColorBG(15);
          TDMTQ();
        }
      }
    }
  }
  if (oldTab && parent() && parent()->kind() == gui::ControlKind::TabPage && parent() != oldTab.get())
    GACTIVATETAB(Value(rt::ObjectPtr(parent()->self())), Value(rt::ObjectPtr(oldTab)));
  if (!isVisible()) r = false;
  return r;
}

void TdcXget::lbDblClick() {
  if (readOnly() || !get_) return;
  const Value when = member("bWhen");
  const bool hasValid = !rt::isEmpty(member("bValid"));
  auto act = [&](bool guarded) {
    if (get_->type() == 'D') {
      util::callIfExists("NAPT_", {selfValue()});
      return;
    }
    if (!hasValid) return;
    if (guarded) {
      bool ok = false;
      Value prev = rt::setErrorBlock(Value(rt::CodeBlock::fromFunction([](rt::Args) -> Value {
        rt::breakSequence();
      })));
      rt::beginSequence([&] { ok = evalWith(when, {selfValue(), Value(0)}).logicalOr(false); });
      rt::setErrorBlock(prev);
      if (!ok) return;
    }
    postTo(selfValue(), k::Enter, {});
  };
  if (when.isNil()) act(false);
  else if (evalWith(when, {}).logicalOr(false)) act(true);
}

void TdcXget::openList(int position, const Value& other) {
  auto lb = listOf(member("oListBox"));
  if (!lb) return;
  lb->show();
  lb->select(position > 0 ? position : 1);
  lb->toFront();
  setOwnMember("lListVisible", true);
  if (other.isObject()) other.asObject()->setMember("lListVisible", Value(true));
  lb->setFocus();
}

Value TdcXget::setList(const Value& items) {
  auto lb = listOf(member("oListBox"));
  auto before = Value::array();
  if (!lb) return before;
  for (int i = 1; i <= lb->count(); ++i) before.asArray()->items.push_back(Value(lb->item(i)));
  if (items.isArray() && items.asArray()->size() > 0) {
    lb->clear();
    for (const Value& v : items.asArray()->items) lb->addItem(v.stringOr(""));
    setOwnMember("aItems", items);
  }
  return before;
}

std::array<bool, 8> TdcXget::popMenuState() const {
  return popMenuEnabled(changed(), mark_, static_cast<int>(rt::utf8Length(text())), !gui::clipboardText().empty());
}

void TdcXget::popSelect(int item) {
  if (const int key = popMenuKey(item)) keyboard(key);
  // After a choice the next right click builds a fresh menu.
  auto& s = popState();
  if (auto m = std::move(s.menu)) m->destroy();
  s.cargo.reset();
}

std::shared_ptr<gui::Menu> popMenu() { return popState().menu; }

void tdPopGetMenu(TdcXget& field) {
  auto& s = popState();
  // The choice of a menu goes to the thread that made it: a menu left by another (perhaps ended)
  // thread is made anew in this one.
  if (s.menu && (s.menu->destroyed() || s.menu->ownerTask() != &rt::currentTask())) {
    if (!s.menu->destroyed()) s.menu->destroy();
    s.menu.reset();
  }
  if (!s.menu) {
    auto m = std::make_shared<gui::Menu>();
    const auto& items = popMenuItems();
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].empty()) {
        m->addItem("", Value(), gui::menu::Separator);
        continue;
      }
      m->addItem(items[i], Value(rt::CodeBlock::fromFunction([](rt::Args a) {
                   auto f = std::dynamic_pointer_cast<TdcXget>(popState().cargo.lock());
                   if (f && !f->destroyed()) f->popSelect(static_cast<int>(a[1].numberOr(0)));
                   return Value();
                 })));
    }
    s.menu = m;
  }
  s.cargo = field.self();
  const auto on = field.popMenuState();
  for (int i = 1; i <= 8; ++i) {
    if (popMenuItems()[i - 1].empty()) continue;
    on[i - 1] ? s.menu->enableItem(i) : s.menu->disableItem(i);
  }
}

void TdcXget::lbDown() {
  if (!hasFocus()) receiveFocus();
}

void TdcXget::lbUp() {
  if (!get_) return;
  // The control may have marked by dragging: its marking becomes the field's.
  const auto [from, to] = EntryField::marked();
  Marked m = from != to ? Marked{from, to} : Marked{caret(), caret()};
  get_->setPos(m.first);
  if (m.second == m.first && !rt::insertMode()) m.second = m.first + 1;
  setMarkedRange(m);
}

void TdcXget::rbDown() {
  if (!hasFocus()) receiveFocus();
}

void TdcXget::rbUp(gui::Point position) {
  if (!hasFocus()) return;
  tdPopGetMenu(*this);
  if (auto m = popState().menu) m->popup(*this, position);
}

bool TdcXget::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (destroyed()) return false;
  auto point = [](const Value& p) {
    gui::Point pt{0, 0};
    if (p.isArray() && p.asArray()->size() >= 2) pt = {p.asArray()->at(1).numberOr(0), p.asArray()->at(2).numberOr(0)};
    return pt;
  };
  switch (code) {
    case gui::ev::LbDown: lbDown(); break;
    case gui::ev::LbUp: lbUp(); break;
    case gui::ev::RbDown: rbDown(); break;
    case gui::ev::RbUp: rbUp(point(mp1)); break;
    case gui::ev::LbDblClick: lbDblClick(); break;
    default: break;
  }
  return EntryField::handleEvent(code, mp1, mp2);
}

void TdcXget::postTo(const Value& target, int key, const Value& second) {
  auto c = form::controlOf(target);
  if (c) gui::postEvent(c, gui::ev::Keyboard, Value(key), second);
}

namespace {

// The control that shows a field's status line: its help line, else the main window's.
std::shared_ptr<gui::Control> statusLineOf(TdcXget& field) {
  const Value help = field.member("aHelpmsg");
  if (help.isArray() && help.asArray()->size() >= 1)
    if (auto line = form::controlOf(help.asArray()->at(1))) return line;
  Value bar;
  if (rt::findVar("oMainStatus", bar) && bar.isObject())
    return std::dynamic_pointer_cast<gui::Control>(bar.asObject());
  return nullptr;
}

}  // namespace

void refusalNote(TdcXget& field, const std::string& text) {
  // Kept until the field is left again: the focus coming back to it shows the note, not its help.
  field.setOwnMember("cRefusalNote", text);
  if (auto line = statusLineOf(field)) line->setCaption(text);
}

namespace {
std::shared_ptr<TdcXget> xgetOf(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<TdcXget>(v.asObject()) : nullptr;
}
}  // namespace

void refusalNote(const std::string& text) {
  if (auto f = xgetOf(form::OGETACTIVE())) refusalNote(*f, text);
}

RefusalWatch watchRefusal(const Value& field) {
  RefusalWatch w;
  w.boxes = messageBoxesShown();
  if (auto f = xgetOf(field)) {
    f->setOwnMember("cRefusalNote", Value());
    if (auto line = statusLineOf(*f)) {
      w.note = line->caption();
      w.line = line;
    }
  }
  return w;
}

void sayIfSilent(const RefusalWatch& before, const Value& field) {
  auto f = xgetOf(field);
  if (!f || f->destroyed() || messageBoxesShown() != before.boxes || !f->member("cRefusalNote").stringOr("").empty()) return;
  auto line = before.line.lock();
  if (line && !line->destroyed() && line->caption() != before.note) return;
  refusalNote(*f, "A megadott érték nem fogadható el !");
}

bool TdcXget::leave(int key) {
  setOwnMember("cRefusalNote", Value());  // a new try: the last refusal's reason goes
  if (get_->type() == 'D' && !tdOkDate(text())) {
    refusalNote(*this, "Hibás dátum !");
    return false;
  }
  get_->toDecPos();
  const Value valid = member("bValid");
  if (valid.isNil()) {
    postTo(member("oParentDlg"), key, selfValue());
    return true;
  }
  form::SETGETLASTKEY(Value(key));
  form::SETOGETACTIVE(selfValue());
  // What the check says of its own: a message box, or a note on the status line.
  const RefusalWatch said = watchRefusal(selfValue());
  if (evalWith(valid, {selfValue(), Value(key)}).logicalOr(false)) {
    form::SETGETLASTKEY(Value(key));
    postTo(member("oParentDlg"), key, selfValue());
    if (background() == highlight()) setColorBG(0);
    return true;
  }
  if (destroyed()) return false;
  setColorBG(highlight());
  if (!hasFocus()) setFocus();
  // The refused number stays as shown, and the next digit typed replaces it as the first key
  // after the focus does: typing on at the first position over the shown "0.00" would make 5
  // into 50.
  if (get_->type() == 'N') {
    if (get_->pos() > 1) get_->setPos(1);
    setOwnMember("lCursMoved", false);
  }
  sayIfSilent(said, selfValue());
  return false;
}

void TdcXget::paste() {
  const Value valid = member("bValid");
  const bool memo = valid.isBlock() && rt::upper(valid.asBlock()->source()).find("EVAL(BMEMO") != std::string::npos;
  std::optional<std::string> clip;
  const std::string t = gui::clipboardText();
  if (!t.empty()) clip = t;
  if (memo && clip) {
    const Value data = getData();
    if (static_cast<int>(rt::utf8Length(*clip)) <= static_cast<int>(rt::utf8Length(data.stringOr(""))))
      std::erase_if(*clip, [](char c) { return c == '\r' || c == '\n'; });
    if (static_cast<int>(rt::utf8Length(*clip)) > bufferLength()) {
      util::callIfExists("SETCLIPMEMO", {Value(*clip)});
      postTo(selfValue(), k::Down, {});
      return;
    }
  }
  tdPasteMarked(*get_, mark_, clip, rt::insertMode(), numField());
}

void TdcXget::character(int key, bool& autoTab, int& typedAt, bool& pickHook) {
  if (background() == highlight()) setColorBG(0);
  const char t = get_->type();
  const bool moved = member("lCursMoved").logicalOr(false);
  // The Hungarian keyboard has ö where 0 is and Ä/ä (AltGr) near 9: typed in a number they
  // mean the digit.
  auto national = [&](int& kk) {
    if (kk == U'ö' || kk == U'Ö') kk = '0';
    else if (kk == U'Ä' || kk == U'ä') kk = '9';
  };
  if (t == 'N') {
    national(key);
    const std::string ch = keyChar(key);
    if (rt::varExists("GETNUMCHAR") && std::string("-1234567890.,").find(ch) == std::string::npos) {
      typedAt = -1;  // dropped: the call ends without the tail
      return;
    }
    // A letter is no part of a number: refused before the first key would clear the number, and
    // said, rather than leaving a silent 0 for the next field's number to follow.
    if (std::string("0123456789-+.,").find(ch) == std::string::npos && ch != " ") {
      if (!readOnly()) refusalNote(*this, "Ide csak szám írható !");
      typedAt = -1;
      return;
    }
    if (!moved) get_->delEnd();
    const bool euro = member("cEuro").stringOr("") == "E";
    const std::string seps = euro ? TDDECSEP() + "," : std::string(".,");
    if (seps.find(ch) != std::string::npos) get_->toDecPos();
  } else {
    const std::string pic = member("cPicture").stringOr("");
    if (pic.find('K') != std::string::npos && !moved) get_->delEnd();
  }
  if (t == 'C' && member("lVonalkod").logicalOr(false)) national(key);
  std::string ch = keyChar(key);
  if (t == 'C' && !readOnly()) {
    // A combining mark (from some input methods) joins the letter before the cursor: o + ˝ is ő.
    if (key >= 0x300 && key <= 0x36F && get_->pos() > 1) {
      const std::string before = utf8Sub(get_->buffer(), get_->pos() - 1, 1);
      size_t at = 0;
      if (const char32_t joined = rt::composeMark(rt::utf8Decode(before, at), static_cast<char32_t>(key))) {
        key = static_cast<int>(joined);
        ch = keyChar(key);
        get_->left();
        if (!secret() && get_->overstrike(ch)) {
          typedAt = get_->pos() - 1;
          setOwnMember("lCursMoved", true);
          return;
        }
        get_->right();
      }
    }
    // Texts are stored in code page 852: a character it cannot hold is refused here, by name,
    // rather than stored as "?".
    if (util::cp852Byte(static_cast<char32_t>(key)) < 0) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(key));
      util::callIfExists("GET_ERROR", {selfValue(), Value("A(z) \"" + ch + "\" (" + code + ") karakter nem tárolható")});
      typedAt = -1;
      return;
    }
  }
  // The last cell typed, the field is full: what comes after it stops here, with a word, rather
  // than overwriting the last character or landing in the next field.
  const bool marking = std::abs(mark_.first - mark_.second) > (rt::insertMode() ? 0 : 1);
  if (!readOnly() && get_->typeOut() && !(t == 'C' && marking)) {
    refusalNote(*this, "A mezőbe legfeljebb " + std::to_string(bufferLength()) + " karakter fér !");
    typedAt = -1;
    return;
  }
  if (!readOnly()) {
    const bool ins = rt::insertMode();
    if (t == 'C') {
      tdHandleMarked(*get_, mark_, ins);
    }
    const int p = get_->pos();
    typedAt = p;
    if (!secret()) {
      ins ? get_->insert(ch) : get_->overstrike(ch);
    } else {
      std::string sec = member("cSecDataBuf").stringOr("");
      const std::string shown = key == 32 ? " " : "*";
      if (ins) {
        const std::string tail = utf8Sub(sec, p);
        sec = utf8Sub(sec, 1, p - 1) + ch;
        if (!tail.empty()) sec += utf8Sub(tail, 1, static_cast<int>(rt::utf8Length(tail)) - 1);
        get_->insert(shown);
      } else {
        sec = utf8Sub(sec, 1, p - 1) + ch + utf8Sub(sec, p + 1);
        get_->overstrike(shown);
      }
      setOwnMember("cSecDataBuf", sec);
    }
  }
  setOwnMember("lCursMoved", true);
  if (member("lAutoTab").logicalOr(false) && typedAt > 0 &&
      tdLen(rt::alltrim(get_->buffer())) == bufferLength() && typedAt == bufferLength())
    autoTab = true;
  const Value sub = member("subscript");
  Value ind, felt;
  if (rt::findVar("nPickListInd", ind) && rt::findVar("bPickListFelt", felt) && sub.isArray() &&
      sub.asArray()->size() > 0 && rt::valuesEqual(sub.asArray()->at(1), ind, true))
    pickHook = evalWith(felt, {}).logicalOr(false);
}

bool TdcXget::keyboard(int key) {
  if (!get_) return EntryField::keyboard(key);
  Marked m = mark_;
  // Hot keys of the field.
  const Value hot = member("aHotKeys");
  if (hot.isArray() && hot.asArray()->size() > 0) {
    auto exitFlag = std::make_shared<Value>();
    Value exitRef(rt::CodeBlock::fromFunction([exitFlag](rt::Args a) {
      if (a.count() >= 1) *exitFlag = a[1];
      return *exitFlag;
    }));
    const auto pairs = hot.asArray()->items;  // a block may change the list
    for (const Value& p : pairs)
      if (p.isArray() && p.asArray()->size() >= 2 && p.asArray()->at(1).numberOr(-1e9) == key)
        evalWith(p.asArray()->at(2), {selfValue(), exitRef});
    if (get_->type() == 'C' && key >= k::AltA && key <= k::AltZ)
      util::callIfExists("SZM2", {selfValue(), exitRef, Value(key)});
    if (!rt::isEmpty(*exitFlag)) return true;
  }
  if (key == k::F1) {
    const Value help = member("aHelpmsg");
    if (help.isArray() && help.asArray()->size() > 2)
      util::callIfExists("HELPDISP", {help.asArray()->at(3), selfValue()});
  }
  // The pick list.
  if (member("lUseList").logicalOr(false)) {
    auto lb = listOf(member("oListBox"));
    const bool shown = member("lListVisible").logicalOr(false);
    if (key == k::AltDown) {
      const std::string cur(rt::alltrim(text()));
      if (cur.empty()) {
        openList();
      } else {
        int idx = 1;
        const Value items = member("aItems");
        if (items.isArray())
          for (size_t i = 0; i < items.asArray()->size(); ++i)
            if (rt::alltrim(items.asArray()->items[i].stringOr("")) == cur) {
              idx = static_cast<int>(i) + 1;
              break;
            }
        openList(idx);
      }
      setOwnMember("lEscList", false);
    } else if (key == k::Esc && shown) {
      TDMTQ();
      key = 0;
      setOwnMember("lEscList", true);
      if (lb) lb->hide();
      setOwnMember("lListVisible", false);
      setFocus();
    } else if (key == k::Enter && shown) {
      if (lb) {
        const auto sel = lb->selected();
        if (!sel.empty()) setData(Value(lb->item(sel.front())), Value("listbox"));
        lb->hide();
      }
      setOwnMember("lListVisible", false);
      setFocus();
      setChanged(get_->buffer() != member("cOriginal").stringOr(""));
    } else if (key == k::PgDn && shown) {
      if (lb) lb->hide();
      setOwnMember("lListVisible", false);
    }
  }

  bool handled = true, resetMark = true, autoTab = false, pickHook = false;
  const bool editable = !readOnly();
  const bool enterOn = member("lEnterOn").logicalOr(true);
  const int len = bufferLength();
  auto dropSecret = [&](int p) {
    const std::string sec = member("cSecDataBuf").stringOr("");
    setOwnMember("cSecDataBuf", utf8Sub(sec, 1, p - 1) + utf8Sub(sec, p + 1));
  };
  switch (key) {
    case k::Esc: postTo(member("oParentDlg"), k::Esc, {}); break;
    case k::Enter:
    case k::PgDn:
    case k::Down:
    case k::Up:
      if (enterOn) leave(key);
      break;
    case k::Tab:
    case k::ShiftTab: leave(key); break;
    case k::CtrlU: undoField(); break;
    case k::Ins: {
      rt::setInsertMode(!rt::insertMode());
      const Value b = member("bInsKey");
      if (b.isBlock()) evalWith(b, {});
      break;
    }
    case k::CtrlC:
    case k::CtrlIns: {
      if (auto t = tdmCopyText(*get_, m)) gui::setClipboardText(*t);
      else if (m.first != m.second)
        gui::setClipboardText(utf8Sub(text(), std::min(m.first, m.second), std::abs(m.first - m.second)));
      break;
    }
    case k::CtrlX:
    case k::ShiftDel:
      if (editable) {
        if (auto t = tdmCopyText(*get_, m)) gui::setClipboardText(*t);
        else if (m.first != m.second)
          gui::setClipboardText(utf8Sub(text(), std::min(m.first, m.second), std::abs(m.first - m.second)));
        tdDeleteMarked(*get_, m);
      }
      break;
    case k::CtrlV:
    case k::ShiftIns:
      if (editable) paste();
      break;
    case k::ShiftRight:
      resetMark = false;
      if (get_->pos() < len) {
        Marked r{std::min(m.first, m.second), std::max(m.first, m.second)};
        if (r.first != r.second) {
          if (get_->pos() == r.first && r.second - r.first > 1) ++r.first;
          else ++r.second;
        } else {
          ++r.second;
        }
        get_->setPos(get_->pos() + 1);
        m = r;
      }
      break;
    case k::ShiftLeft:
      resetMark = false;
      if (get_->pos() > 1) {
        Marked r{std::min(m.first, m.second), std::max(m.first, m.second)};
        if (r.first != r.second) {
          if (get_->pos() == r.first) --r.first;
          else if (get_->pos() >= r.second - 1) --r.second;
        } else if (r.first > 1) {
          --r.first;
        }
        get_->setPos(get_->pos() - 1);
        m = r;
      }
      break;
    case k::ShiftEnd:
      resetMark = false;
      m.second = len + 1;
      get_->setPos(len);
      break;
    case k::ShiftHome:
      resetMark = false;
      get_->setPos(1);
      m.first = 1;
      break;
    case k::CtrlA:
      resetMark = false;
      m = {1, len + 1};
      get_->setPos(len);
      break;
    case k::Right: get_->right(); setOwnMember("lCursMoved", true); break;
    case k::Left: get_->left(); setOwnMember("lCursMoved", true); break;
    case k::Home:
      get_->home();
      setOwnMember("lCursMoved", true);
      break;
    case k::End:
      if (get_->pos() < static_cast<int>(rt::utf8Length(rt::alltrim(get_->buffer()))) + 1) {
        get_->end();
        setOwnMember("lCursMoved", true);
      }
      break;
    case k::CtrlRight: get_->wordRight(); setOwnMember("lCursMoved", true); break;
    case k::CtrlLeft: get_->wordLeft(); setOwnMember("lCursMoved", true); break;
    case k::Backspace:
      if (editable) {
        const int before = get_->pos();
        const bool behindLast = get_->typeOut();
        get_->backSpace();
        if (behindLast || get_->pos() < before) dropSecret(get_->pos());
        setOwnMember("lCursMoved", true);
      }
      break;
    case k::Del:
      if (editable) {
        tdDeleteMarked(*get_, m);
        dropSecret(get_->pos());
        setOwnMember("lCursMoved", true);
      }
      break;
    case k::CtrlT:
      if (editable) { get_->delWordRight(); setOwnMember("lCursMoved", true); }
      break;
    case k::CtrlY:
      if (editable) { get_->delEnd(); setOwnMember("lCursMoved", true); }
      break;
    case k::CtrlBack:
      if (editable) { get_->delWordLeft(); setOwnMember("lCursMoved", true); }
      break;
    default:
      if (gui::key::isChar(key)) {
        int typedAt = 0;
        character(key, autoTab, typedAt, pickHook);
        if (typedAt < 0) return true;  // a hook dropped the character
      } else {
        handled = false;
      }
  }
  if (destroyed()) return true;

  // Tail: the screen follows the buffer, the variable the screen.
  if (text() != get_->buffer()) {
    setEditBuffer(SPECPICCONV(*get_, member("cPicture").stringOr("")));
    assignVariable();
  }
  setChanged(get_->buffer() != member("cOriginal").stringOr(""));
  if (resetMark) {
    const int p = get_->pos();
    m = rt::insertMode() ? Marked{p, p} : Marked{p, p + 1};
  }
  setMarkedRange(m);
  if (autoTab) postTo(selfValue(), enterOn ? k::Enter : k::Tab, {});
  if (!handled) return EntryField::keyboard(key);
  if (pickHook) {
    Value list;
    if (rt::findVar("bPickListList", list)) evalWith(list, {});
  }
  return true;
}

Value TdcXget::getMember(std::string_view name) {
  const std::string n = rt::upperName(name);
  if (ownMembers().count(n)) return member(n);
  if (n == "STATUS") return member("STATUS");
  if (n == "CHANGED") return changed();
  if (n == "DATALINK") return dataLink;
  return EntryField::getMember(name);
}

void TdcXget::setMember(std::string_view name, const Value& v) {
  const std::string n = rt::upperName(name);
  if (ownMembers().count(n)) setOwnMember(n, v);
  else if (n == "EDITABLE") setReadOnly(!v.logicalOr(true));
  else if (n == "CHANGED") setChanged(v.logicalOr(false));
  else EntryField::setMember(name, v);
}

Value TdcXget::callMethod(std::string_view name, rt::Args a) {
  const std::string n = rt::upperName(name);
  if (n == "SETDATA") {
    setData(a[1], a[2], a[3], a[4]);
    return selfValue();
  }
  if (n == "GETDATA") return getData();
  if (n == "CURRENTVAL") return currentVal();
  if (n == "GETORIGINAL") return getOriginal();
  if (n == "GETEDITBUFFER") return Value(getEditBuffer());
  if (n == "SETEDITBUFFER") {
    setEditBuffer(a[1].stringOr(""));
    return selfValue();
  }
  if (n == "GETEDITPOS") return Value(getEditPos(a[1]));
  if (n == "SETCHANGED") {
    setChanged(a[1].logicalOr(false));
    return {};
  }
  if (n == "UNDO") {
    undoField();
    return {};
  }
  if (n == "TYPE") return Value(type());
  if (n == "TDGETSET") {
    tdGetSet();
    return {};
  }
  if (n == "CLRHELP") {
    clrhelp();
    return {};
  }
  if (n == "RECEIVEFOCUS") return Value(receiveFocus(static_cast<int>(a[1].numberOr(0))));
  if (n == "KEYBOARD") {
    keyboard(static_cast<int>(a[1].numberOr(0)));
    return selfValue();
  }
  if (n == "QUERYMARKED") return Value::array({Value(mark_.first), Value(mark_.second)});
  if (n == "SETMARKED") {
    const Value& p = a[1];
    if (p.isArray() && p.asArray()->size() >= 2)
      setMarkedRange({static_cast<int>(p.asArray()->at(1).numberOr(1)), static_cast<int>(p.asArray()->at(2).numberOr(1))});
    return selfValue();
  }
  if (n == "OPENLIST") {
    openList(static_cast<int>(a[1].numberOr(0)), a[2]);
    return {};
  }
  if (n == "SETLIST") return setList(a[1]);
  if (n == "LBDBLCLICK") {
    lbDblClick();
    return {};
  }
  if (n == "TDPOPGETSELECT") {
    popSelect(static_cast<int>(a[1].numberOr(0)));
    return {};
  }
  if (n == "DESTROY") {
    destroy();
    return {};
  }
  return EntryField::callMethod(name, a);
}

void TdcXget::destroy() {
  for (const char* m : {"cOriginal", "cPicture", "bValid", "bWhen", "aHotKeys", "lAutoOpen", "lEscList", "oParentDlg",
                        "cEuro", "lCursMoved", "lEnterOn", "lAutoTab", "oBttn", "oListBox", "aItems", "lListVisible",
                        "lUseList", "aHelpmsg", "bInsKey", "subscript", "Name", "lSecret", "cSecDataBuf", "lVonalkod",
                        "cVonalkodPic"})
    members_.erase(rt::upperName(m));
  EntryField::destroy();
}

Value TDXGET(rt::Args a) {
  auto f = TdcXget::init(a);
  return f ? Value(rt::ObjectPtr(f)) : Value();
}

void registerXgetFunctions() {
  rt::registerFunction("TDXGET", [](rt::Args a) { return TDXGET(a); }, 0, 29);
  registerEntryWindowFunctions();
}

VAB_REGISTER(entry_xget) { rt::registerFunction("TDXGET", [](rt::Args a) { return TDXGET(a); }, 0, 29); }

}  // namespace vab::entry
