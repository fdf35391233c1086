#include "app/menu/menutable.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>

#include "app/menu/calltext.h"
#include "app/menu/dispatch.h"
#include "app/screen/rootwin.h"
#include "app/shell/basemenu.h"
#include "app/start/end_of_run.h"
#include "app/start/program.h"
#include "db/access/access.h"
#include "platform/gui/menu.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/identity.h"
#include "util/libraries.h"

namespace vab {
namespace {

using rt::Value;

std::atomic<int> gTwoLanguages{-1};
const std::string kLanguageCaption = "MENUSZOV";

std::string trimmed(const Value& v) { return std::string(rt::alltrim(v.stringOr(""))); }

bool mainStatus() {
  Value s;
  return rt::findVar("oMainStatus", s) && s.isObject();
}

// One pass over the open menu table.
class Builder {
 public:
  Builder(table::WorkArea& w, int wsPos, Value& quick) : w_(w), wsPos_(wsPos), quick_(quick) {
    ownerDrawn_ = OWNERDRAWN();
    kiegPos_ = w.fieldPos("MNKIEGMENU");
    groupPos_ = w.fieldPos("MENUGROUP");
    const auto fields = w.structure();
    azonWidth_ = fields.empty() ? 10 : fields[0].len;
    illChar_ = fields.size() >= 5 && fields[4].type == 'C';
    captionField_ = 2;
    helpField_ = 7;
    Value hun;
    rt::findVar("lHun", hun);
    if (!hun.isLogical()) {
      rt::publics::set("lHun", Value(true));
      hun = Value(true);
    }
    if (!hun.asLogical() && w.fieldCount() > 7) {
      captionField_ = 8;
      helpField_ = 9;
      Value code;
      if (rt::findVar("cNyelvKod", code) && code.isString() && !rt::isEmpty(code)) {
        // The caption field of a language is named by its code letter.
        const std::string field = kLanguageCaption + trimmed(code);
        const int pos = w.fieldPos(field);
        if (pos > 0) {
          captionField_ = pos;
          helpField_ = pos + 1;
        }
      }
    }
    twoLang_ = MENUKETNYELV();
  }

  std::string codes;  // supplementary codes met so far

  void processing(const std::string& id, gui::MenuBase& parent, std::string title, bool top) {
    const uint32_t rec = w_.recNo();
    const std::string padded = padId(id);
    w_.seek(Value(padded));
    if (top) {
      title = w_.eof() ? std::string() : trimmed(w_.fieldGet(captionField_));
      if (!w_.eof()) w_.skip(1);
    }
    auto menu = makeMenu(title, top, false);
    int counter = 0;
    while (!w_.eof() && w_.fieldGet(1).stringOr("") == padded) {
      const Row r = row();
      if (!r.separator) ++counter;
      if (r.proc.empty()) {
        if (r.code.empty()) {
          if (r.separator) separator(*menu);
          else processing(std::string(rt::rtrim(id)) + std::to_string(counter), *menu, r.caption, false);
          cargoOf(*menu).push_back(Value::array());
        }
      } else {
        if (!r.code.empty() && codes.find(r.code) == std::string::npos) codes += r.code;
        if (r.code.empty() || r.code < "A") functionItem(*menu, r);
        // Rows with a code get their quick-start entry from their supplementary menu.
        if (r.code.empty()) quickEntry(r, true);
      }
      w_.skip(1);
    }
    parent.addSubmenu(menu, attribute());
    w_.goTo(rec);
  }

  void supplementary(gui::MenuBase& parent, const std::string& code, std::string id, std::string title) {
    const uint32_t rec = w_.recNo();
    w_.goTop();
    const bool top = id.empty();
    if (top) {
      id = "MENU";
      while (!w_.eof() && trimmed(w_.fieldGet(kiegPos_)) != code) w_.skip(1);
      if (!w_.eof()) {
        title = row().caption;
        w_.skip(1);
      }
    }
    auto menu = makeMenu(title, top, true);
    const std::string padded = padId(id);
    int counter = 0;
    for (; !w_.eof(); w_.skip(1)) {
      if (trimmed(w_.fieldGet(kiegPos_)) != code || w_.fieldGet(1).stringOr("") != padded) continue;
      const Row r = row();
      if (!r.separator) ++counter;
      if (r.proc.empty() || r.separator) {
        if (r.separator) separator(*menu);
        else supplementary(*menu, code, std::string(rt::rtrim(id)) + std::to_string(counter), r.caption);
        cargoOf(*menu).push_back(Value::array());
      } else {
        functionItem(*menu, r);
        quickEntry(r, false);
      }
    }
    parent.addSubmenu(menu, attribute());
    w_.goTo(rec);
  }

 private:
  struct Row {
    std::string caption, help, proc, code;
    Value right;
    bool separator = false;
  };

  Row row() {
    Row r;
    const std::string hunCaption = trimmed(w_.fieldGet(2));
    r.caption = TO_852(trimmed(w_.fieldGet(captionField_)));
    r.help = TO_852(trimmed(w_.fieldGet(helpField_)));
    if (twoLang_) {
      r.caption += " / " + hunCaption;
      r.help += " / " + trimmed(w_.fieldGet(7));
    }
    r.right = w_.fieldGet(5);
    if (illChar_ && !rt::isEmpty(r.right)) r.help += " (\"" + trimmed(r.right) + "\")";
    // Tables written before separators carried "*" in every language have the foreign caption
    // empty there: the Hungarian "*" still makes a separator, not a blank item.
    const std::string own = trimmed(w_.fieldGet(captionField_));
    r.separator = (!own.empty() && own[0] == '*') || (own.empty() && !hunCaption.empty() && hunCaption[0] == '*');
    r.proc = trimmed(w_.fieldGet(3));
    if (kiegPos_ > 0) r.code = trimmed(w_.fieldGet(kiegPos_));
    return r;
  }

  std::string padId(const std::string& id) const {
    return rt::padr(rt::utf8Left(id, azonWidth_), static_cast<size_t>(azonWidth_));
  }

  int attribute() const { return ownerDrawn_ ? gui::menu::OwnerDraw : 0; }

  std::shared_ptr<gui::Menu> makeMenu(const std::string& title, bool top, bool supp) {
    std::shared_ptr<gui::Menu> m;
    const std::string tilde = supp ? "" : "~";
    if (ownerDrawn_) {
      auto im = std::make_shared<gui::ImageMenu>();
      im->barText = title;
      im->create();
      im->setTitle(tilde + title + (top || supp ? "     " : ""));
      m = im;
    } else {
      m = std::make_shared<gui::Menu>();
      m->setTitle(tilde + title);
    }
    m->cargo = Value::array();
    if (mainStatus())
      m->itemMarkedBlock = Value(rt::CodeBlock::fromFunction([](rt::Args a) {
        MENUHELP(static_cast<int>(a[1].numberOr(0)), a[2]);
        return Value();
      }, "{|nItem,oMenu|MenuHelp(nItem,oMenu)}"));
    return m;
  }

  static std::vector<Value>& cargoOf(gui::MenuBase& m) { return m.cargo.asArray()->items; }

  void separator(gui::MenuBase& m) {
    m.addItem(gui::MenuItem{"", Value(), gui::menu::Separator, attribute(), nullptr, {}});
  }

  void functionItem(gui::MenuBase& m, const Row& r) {
    m.addItem(gui::MenuItem{r.caption, MDOPROCBLKM(Value(r.proc)), 0, attribute(), nullptr, {}});
    cargoOf(m).push_back(Value::array({Value(r.help), Value(r.proc), r.right}));
    recordMenuRight(r.proc, r.right);
  }

  void quickEntry(const Row& r, bool withGroup) {
    const std::string marks = w_.fieldGet(4).stringOr("");
    const std::string mark(rt::substr(marks, wsPos_, 1));
    if (mark.empty() || mark == " ") return;
    if (!quick_.isArray()) quick_ = Value::array();
    std::vector<Value> e{Value(r.caption), Value(r.proc), Value(r.help), r.right};
    if (withGroup && groupPos_ > 0) e.push_back(w_.fieldGet(groupPos_));
    quick_.asArray()->items.push_back(Value::array(std::move(e)));
  }

  table::WorkArea& w_;
  int wsPos_;
  Value& quick_;
  bool ownerDrawn_ = false, illChar_ = false, twoLang_ = false;
  int kiegPos_ = 0, groupPos_ = 0, azonWidth_ = 10, captionField_ = 2, helpField_ = 7;
};

}  // namespace

Value MENUDBF() {
  std::vector<Value> titles{Value("MENUAZON"), Value("MENUSZOVEG"), Value("MENUPROC"), Value("MENURET"),
                            Value("MENUILL"),  Value("MENUSKIP"),   Value("MENUHELP")};
  for (int i = 0; i < 7; ++i) titles.emplace_back("");
  const Value t = Value::array(std::move(titles));
  return makeDescriptor(TableHead{"MENUDBF", "Menü", false, Value()}, t, t,
                        {IndexSpec{"MENUAZON", "MENUAZON", Value(""), false, Value(), Value()}});
}

void MENUFELD(const std::string& rootId, const std::shared_ptr<gui::MenuBase>& bar, Value& quick) {
  const std::string station = RNETID();
  rt::Settings& set = rt::currentTask().settings;
  const bool deleted = set.deleted;
  set.deleted = true;
  rt::PrivateScope scope;
  const Value desc = scope.declare("MenuDbf", MENUDBF());
  if (!DBSELECT(desc, Value(false), Value(1))) {
    set.deleted = deleted;
    return;
  }
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTop();
  const auto fields = w->structure();
  const int marksWidth = fields.size() >= 4 ? fields[3].len : 1;
  int wsPos = std::min(FELHNETID(station, trimmed(w->fieldGet(7))), marksWidth);
  if (wsPos == 0) wsPos = 1;
  if (w->lastRec() == 0) {
    const std::string lib = PROGNEV() + "MENU";
    const int64_t handle = DLLLOAD_R(Value(lib));
    if (handle > 0) {
      libraryCall(handle, "MenuGen", {});
      DBSELECT(desc, Value(false), Value(1));
      w = table::workAreas().currentArea();
      w->goTop();
    } else {
      util::callIfExists("RMESSAGEBOX", {Value(), Value(),
                                         Value("A " + lib + ".DLL állomány nem található,|a feldolgozási menü nem hozható létre !|A program kilép !")});
      DB_IO(desc, DBIO_CLOSE);
      set.deleted = deleted;
      endProgram(1);
      return;
    }
  }
  Builder b(*w, wsPos, quick);
  if (w->fieldPos("MNKIEGMENU") > 0) b.codes = " ";
  b.processing(rootId, *bar, "", true);
  bar->disableItem(2);
  std::string codes(rt::alltrim(b.codes));
  if (!codes.empty()) {
    codes = KIEGMENUSORT(codes);
    if (rt::varExists("lKiegMenu")) rt::assignVar("lKiegMenu", Value(true));
    for (char c : codes)
      if (c != ' ') b.supplementary(*bar, std::string(1, c), "", "");
  }
  DB_IO(desc, DBIO_CLOSE);
  set.deleted = deleted;
}

void MENUHELP(int item, const Value& menu) {
  Value status;
  if (!rt::findVar("oMainStatus", status) || !status.isObject()) return;
  auto* bar = dynamic_cast<gui::Control*>(status.asObject().get());
  auto* m = menu.isObject() ? dynamic_cast<gui::Control*>(menu.asObject().get()) : nullptr;
  if (!bar) return;
  std::string text;
  if (m && item > 0 && m->cargo.isArray() && static_cast<int>(m->cargo.asArray()->size()) >= item) {
    const Value& e = m->cargo.asArray()->at(item);
    if (e.isArray() && !e.asArray()->items.empty()) {
      if (e.asArray()->at(1).isString()) text = e.asArray()->at(1).asString();
      if (e.asArray()->size() >= 2 && !rt::isEmpty(e.asArray()->at(2))) bar->cargo = e.asArray()->at(2);
    }
  }
  bar->setCaption(text);
  bar->setColorBG(-255);
}

std::string KIEGMENUSORT(std::string_view codes) {
  std::string s(codes);
  std::sort(s.begin(), s.end());
  return s;
}

std::string VALIDSTR(std::string_view text) {
  std::string out;
  for (char c : text)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') out += c;
  return out;
}

std::string RNETID() {
  std::string id = NNETSTAID();
  id = std::string(rt::right(id, 4));
  if (rt::alltrim(id).empty()) {
    const char* env = std::getenv("FCIM");
    id = std::string(rt::left(rt::alltrim(env ? env : ""), 3));
  }
  return VALIDSTR(id);
}

int FELHNETID(std::string_view id, std::string_view list) {
  if (id.empty() || list.find(id) == std::string_view::npos) return 0;
  const std::string lines = rt::strtran(list, "|", "\r\n");
  const auto all = rt::memoLines(lines, 79);
  for (size_t i = 0; i < all.size(); ++i)
    if (rt::rtrim(all[i]).substr(0, id.size()) == id) return static_cast<int>(i + 1);
  return 0;
}

bool MENUKETNYELV() {
  int v = gTwoLanguages.load();
  if (v < 0) {
    v = R_NYELV_KOD() > 1 && VANFILE("MENU2LNG.TXT") ? 1 : 0;
    gTwoLanguages = v;
  }
  return v == 1;
}

void MENUFUNCELL() {
  rt::PrivateScope scope;
  const Value desc = scope.declare("MenuDbf", MENUDBF());
  if (!DBSELECT(desc, Value(false), Value(1))) return;
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTop();
  w->skip(1);
  std::string missing;
  for (; !w->eof(); w->skip(1)) {
    const std::string proc = trimmed(w->fieldGet(3));
    if (proc.empty()) continue;
    const size_t open = proc.find('(');
    const std::string name(rt::rtrim(open == std::string::npos ? std::string_view() : std::string_view(proc).substr(0, open)));
    // A row starts only an entry point: any other name is as good as missing.
    if (name.empty() || !rt::isEntryPoint(name)) missing += name + "\r\n";
  }
  // The check always answers: a clerk who asked is told that nothing is missing, too.
  util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(missing.empty() ? std::string("Minden menüsor rutinja megvan.") : missing + "rutin hiányzik !")});
  DB_IO(desc, DBIO_CLOSE);
}

namespace menutable_detail {
void reset() { gTwoLanguages = -1; }
}  // namespace menutable_detail

VAB_REGISTER(menu_table) {
  using rt::Args;
  rt::registerFunction("MENUDBF", [](Args) { return MENUDBF(); }, 0, 0);
  rt::registerFunction("MENUHELP", [](Args a) { MENUHELP(static_cast<int>(a[1].numberOr(0)), a[2]); return Value(); }, 0, 2);
  rt::registerFunction("KIEGMENUSORT", [](Args a) { return Value(KIEGMENUSORT(a[1].stringOr(""))); }, 1, 1, true);
  rt::registerFunction("RNETID", [](Args) { return Value(RNETID()); }, 0, 0);
  rt::registerFunction("FELHNETID", [](Args a) { return Value(FELHNETID(a[1].stringOr(""), a[2].stringOr(""))); }, 2, 2, true);
  rt::registerFunction("VALIDSTR", [](Args a) { return Value(VALIDSTR(a[1].stringOr(""))); }, 1, 1, true);
  rt::registerFunction("MENUKETNYELV", [](Args) { return Value(MENUKETNYELV()); }, 0, 0);
  rt::registerEntryPoint("MENUFUNCELL", [](Args) { MENUFUNCELL(); return Value(); }, 0, 0);
  rt::registerFunction("MENUFELD", [](Args a) {
    auto bar = a[2].isObject() ? std::dynamic_pointer_cast<gui::MenuBase>(a[2].asObject()) : nullptr;
    if (!bar) return Value();
    Value quick = a.count() >= 3 ? a[3] : Value();
    MENUFELD(a[1].stringOr("MENU"), bar, quick);
    if (a.count() >= 3) a.ref(3) = quick;
    return Value();
  }, 2, 3);
}

}  // namespace vab
