#include "app/menu/checklist.h"

#include <sys/stat.h>

#include <ctime>
#include <mutex>

#include "app/menu/dispatch.h"
#include "app/menu/quickstart.h"
#include "app/screen/metrics.h"
#include "app/screen/winstack.h"
#include "db/access/access.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/environment.h"

namespace vab {
namespace {

using rt::Value;

std::mutex gMutex;
long gLastSecond = -1;  // whole second of the last check, -1 before the first event

Value startDescriptor() { return rt::publics::get("start"); }

table::WorkArea* area() { return table::workAreas().currentArea(); }

// The description's lines: a memo line by line, a character field as one line.
std::vector<std::string> descriptionLines(table::WorkArea& w) {
  const auto fields = w.structure();
  const Value v = w.fieldGet(2);
  if (fields.size() >= 2 && fields[1].type == 'M') {
    std::vector<std::string> out;
    for (const std::string& l : rt::memoLines(v.stringOr(""), 79)) out.emplace_back(rt::alltrim(l));
    return out;
  }
  return {std::string(rt::rtrim(v.stringOr("")))};
}

void markDone(table::WorkArea& w, const Value& desc) {
  if (!DB_IO(desc, DBIO_RLOCK)) return;
  w.fieldPut(3, Value(true));
  DB_IO(desc, DBIO_COMMIT);
  DB_IO(desc, DBIO_UNLOCK);
}

bool datedToday(const std::string& file) {
  const std::string found = FILEPATH(file);
  if (found.empty()) return false;
  struct stat st {};
  if (::stat(realPath(found).c_str(), &st) != 0) return false;
  const std::time_t tt = st.st_mtime;
  std::tm local{};
  localtime_r(&tt, &local);
  return rt::Date::fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) == rt::clock::today();
}

}  // namespace

void STARTFILES() {
  rt::publics::set("start", makeDescriptor(TableHead{"START", "Indítás vezérlő", false, Value()}));
}

void STARTELL() {
  const int lang = R_NYELVM();
  STARTFILES();
  if (!VANDBFILE("START")) return;
  const Value desc = startDescriptor();
  if (!DBSELECT(desc, Value(false), Value(1))) return;
  table::WorkArea* w = area();
  bool open = false;
  for (w->goTop(); !w->eof(); w->skip(1))
    if (rt::isEmpty(w->fieldGet(3))) open = true;
  if (open) {
    static const char* const text[] = {
        "A rendszerindítással összefüggő feladatok elvégzésére|kíván programtámogatást igénybe venni ?",
        "Möchten Sie für den ersten Haupteinstellungen |Hilfe erhalten ?",
        "Do you need help with the initial setup |of the software environment ?"};
    static const char* const never[] = {"Később sem", "Niemals", "Never"};
    // The third letter differs from the language's yes and no letters.
    static const char* const letter[] = {"K", "M", "V"};
    const std::string answer =
        util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text[lang - 1]), Value(never[lang - 1]),
                                           Value(std::string("IN") + letter[lang - 1])})
            .stringOr("");
    if (!answer.empty() && answer != " " && std::string("IJY").find(answer) != std::string::npos) {
      STARTSEGIT();
    } else if (answer == letter[lang - 1]) {
      DBSELECT(desc, Value(false), Value(1));
      w = area();
      for (w->goTop(); !w->eof(); w->skip(1)) markDone(*w, desc);
    }
  }
  DB_IO(desc, DBIO_CLOSE);
}

void STARTSEGIT() {
  rt::PrivateScope scope;
  Value& okMarks = scope.declare("aOkJel", Value::array());
  table::WorkArea* w = area();
  if (!w || w->alias() != "START") {
    STARTFILES();
    if (!DBSELECT(startDescriptor(), Value(false), Value(1))) return;
    w = area();
  }
  int rows = 0;
  for (w->goTop(); !w->eof(); w->skip(1)) rows += static_cast<int>(descriptionLines(*w).size()) + 1;
  const int height = rows + 4 + (LUJWINDOWS() ? 1 : 0);
  const Value spec = Value::array({Value(0), Value(0), Value(height), Value(50), Value(), Value(true), Value(10), Value(1)});
  auto win = ABLAKNYIT(spec, Value("Rendszer indítás támogatás"), Value(WMG("K")));
  if (!win) return;
  const Value area_ = Value(rt::ObjectPtr(win->drawingAreaPtr()));
  const std::string font = "12.Times New Roman CE";
  double r = 1;
  for (w->goTop(); !w->eof(); w->skip(1)) {
    const Value ok = util::callIfExists("STATGEN", {area_, Value::number(r + 1.2), Value(46), Value("Ok "), Value(font)});
    if (auto c = ok.isObject() ? std::dynamic_pointer_cast<gui::Control>(ok.asObject()) : nullptr)
      if (!w->fieldGet(3).logicalOr(false)) c->hide();
    okMarks.asArray()->items.push_back(ok);
    const auto lines = descriptionLines(*w);
    for (size_t i = 0; i < lines.size(); ++i)
      util::callIfExists("STATGEN", {area_, Value::number(r + 1 + static_cast<double>(i)), Value(1), Value(lines[i]), Value(font)});
    const gui::Point pos = gui::pointFromValue(util::callIfExists("AXBPPOS", {area_, Value::number(r + 1), Value(33)}));
    auto b = std::make_shared<gui::PushButton>();
    b->attach(&win->drawingArea(), pos, {80, DEF_FONTHEIGHT() + 4});
    b->setCaption(" Indít ");
    std::weak_ptr<gui::PushButton> wb = b;
    b->activateBlock = Value(rt::CodeBlock::fromFunction([wb](rt::Args) {
      if (auto bb = wb.lock()) PBSTARTER(bb);
      return Value();
    }, "{||PBStarter(oPB)}"));
    b->cargo = Value::array({MDOPROCBLKS(Value(std::string(rt::alltrim(w->fieldGet(1).stringOr(""))))),
                             Value(static_cast<double>(w->recNo()), 0)});
    r += static_cast<double>(lines.size()) + 1;
  }
  if (rt::functionExists("PBGENR")) {
    util::callIfExists("PBGENR", {Value(11), Value(gui::ev::Quit), Value(), Value(rt::ObjectPtr(win)),
                                  Value::number(18 * DEF_FONTWIDTH()), Value(false)});
  }
  win->show();
  setApplicationWindow(win);
  win->setFocus();
  for (;;) {
    gui::Event e = gui::nextEvent();
    if (e.code == gui::ev::Quit) break;
    gui::dispatchEvent(e);
    if (win->destroyed()) break;
    FDMAIELL();
  }
  ABLAKZAR();
}

void FDMAIELL() {
  const long now = static_cast<long>(rt::clock::secondsSinceMidnight());
  {
    std::lock_guard lock(gMutex);
    if (gLastSecond < 0 || gLastSecond == now) {
      gLastSecond = now;
      return;
    }
    gLastSecond = now;
  }
  table::WorkArea* w = area();
  if (!w || w->alias() != "START") return;
  const uint32_t rec = w->recNo();
  for (w->goTop(); !w->eof(); w->skip(1)) OKELL(std::string(rt::alltrim(w->fieldGet(4).stringOr(""))));
  w->goTo(rec);
}

void OKELL(const std::string& files) {
  if (files.empty()) return;
  table::WorkArea* w = area();
  if (!w) return;
  bool done = false;
  size_t from = 0;
  while (!done && from < files.size()) {
    size_t comma = files.find(',', from);
    if (comma == std::string::npos) comma = files.size();
    std::string name(rt::alltrim(std::string_view(files).substr(from, comma - from)));
    from = comma + 1;
    if (name.empty()) continue;
    if (name.find('.') == std::string::npos) name += ".DBF";
    done = datedToday(name);
  }
  if (!done) return;
  markDone(*w, startDescriptor());
  Value marks;
  if (rt::findVar("aOkJel", marks) && marks.isArray() && w->recNo() >= 1 && w->recNo() <= marks.asArray()->size()) {
    const Value& ok = marks.asArray()->at(w->recNo());
    if (auto c = ok.isObject() ? std::dynamic_pointer_cast<gui::Control>(ok.asObject()) : nullptr) c->show();
  }
}

namespace checklist_detail {
void reset() {
  std::lock_guard lock(gMutex);
  gLastSecond = -1;
}
}  // namespace checklist_detail

VAB_REGISTER(menu_checklist) {
  using rt::Args;
  rt::registerFunction("STARTFILES", [](Args) { STARTFILES(); return Value(); }, 0, 0);
  rt::registerFunction("STARTELL", [](Args) { STARTELL(); return Value(); }, 0, 0);
  rt::registerEntryPoint("STARTSEGIT", [](Args) { STARTSEGIT(); return Value(); }, 0, 0);
  rt::registerFunction("OKELL", [](Args a) { OKELL(a[1].stringOr("")); return Value(); }, 0, 1);
  rt::registerFunction("FDMAIELL", [](Args) { FDMAIELL(); return Value(); }, 0, 3);
}

}  // namespace vab
