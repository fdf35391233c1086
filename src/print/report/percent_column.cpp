#include "print/report/percent_column.h"

#include <map>
#include <mutex>

#include "platform/gui/browse.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/browse/columns.h"
#include "ui/browse/headings.h"
#include "ui/browse/kbrowse_registry.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab {

using rt::Args;
using rt::Value;

namespace {

// The remembered column of each task: two windows asking at once keep their own.
std::mutex gMutex;
std::map<int, Value> gRemembered;
[[maybe_unused]] const int kRememberedDrop = rt::addTaskEndHook([](int task) {
  std::lock_guard lock(gMutex);
  gRemembered.erase(task);
});

std::shared_ptr<browse::BrowseColumnR> objectOf(const gui::BrowseColumnPtr& col) {
  if (!col) return nullptr;
  return std::dynamic_pointer_cast<browse::BrowseColumnR>(col->object.lock());
}

// The browse state object kept as cargo of the current application window.
rt::ObjectPtr browseState() {
  const Value win = util::callIfExists("GETWIN");
  auto control = win.isObject() ? std::dynamic_pointer_cast<gui::Control>(win.asObject()) : nullptr;
  if (!control || !control->cargo.isObject()) return nullptr;
  return control->cargo.asObject();
}

void insertInto(const rt::ObjectPtr& state, const char* member, int pos, const Value& v) {
  const Value a = state->getMember(member);
  if (a.isArray() && pos >= 1 && static_cast<size_t>(pos) <= a.asArray()->size() + 1) ABESZUR(a, pos, v);
}

}  // namespace

double NUM_GEN(const Value& v) {
  if (v.isNumeric()) return v.asNumber();
  return VALSTRTRAN(v.isString() ? v.asString() : std::string()).numberOr(0);
}

double BR_OSZLADAT(double total, const Value& dataLink) {
  // Worked out as a number: a share too wide for eight characters still shows.
  if (total == 0) return 0;
  const double v = NUM_GEN(dataLink.isBlock() ? rt::evalBlock(dataLink) : Value());
  return rt::money::quotient(rt::money::times(v, 100), total, 2);
}

Value BR_OSZLGEN(double total, const Value& dataLink) {
  return Value(rt::CodeBlock::fromFunction([total, dataLink](Args) { return Value(BR_OSZLADAT(total, dataLink), 2); }));
}

Value BRSZAZPOS(bool set, const Value& x, const Value& column) {
  const int task = rt::currentTask().id();
  std::lock_guard lock(gMutex);
  if (set) {
    Value v = x;
    if (auto object = browse::asColumn(column)) {
      if (auto shown = std::dynamic_pointer_cast<gui::BrowseControl>(object->column()->shownIn.lock())) {
        gui::Browse& b = shown->browse();
        for (int i = 1; i <= b.colCount(); ++i)
          if (b.getColumn(i) == object->column()) v = Value(i);
      }
    }
    if (v.isNil()) gRemembered.erase(task);
    else gRemembered[task] = v;
  }
  auto it = gRemembered.find(task);
  return it == gRemembered.end() ? Value() : it->second;
}

void BRSZAZ() {
  const Value g = browse::GETKBROWS();
  auto grid = g.isObject() ? std::dynamic_pointer_cast<gui::BrowseControl>(g.asObject()) : nullptr;
  table::WorkArea* w = table::workAreas().currentArea();
  if (!grid || grid->destroyed() || !w) return;
  gui::Browse& b = grid->browse();
  const uint32_t rec = w->recNo();
  const bool eof = w->eof();
  const Value remembered = BRSZAZPOS();
  const int p = remembered.isNumeric() ? static_cast<int>(remembered.asInt()) : b.colPos();
  auto source = b.getColumn(p);
  if (!source) return;
  auto sourceObject = objectOf(source);
  if (sourceObject && !sourceObject->aSzazalek.isNil()) return;
  if (p < b.colCount())
    if (auto next = objectOf(b.getColumn(p + 1)); next && next->aSzazalek.isArray()) return;
  auto first = objectOf(b.getColumn(1));
  const bool multiLine = first && !first->className().starts_with("XbpColumn");

  grid->hide();
  // The total is the total row's: the screen list's last own row, whatever order it shows now.
  Value lastOwn;
  if (rt::findVar("nSLastRec", lastOwn) && lastOwn.isNumeric() && lastOwn.asNumber() >= 1) w->goTo(static_cast<uint32_t>(lastOwn.asInt()));
  else w->goBottom();
  const Value sourceLink = source->dataBlock ? Value(source->dataBlock) : Value();
  const double total = NUM_GEN(sourceLink.isBlock() ? rt::evalBlock(sourceLink) : Value());
  if (eof) w->goTo(w->lastRec() + 1);
  else w->goTo(rec);

  auto column = browse::newColumn(multiLine);
  gui::BrowseColumn& c = *column->column();
  c.heading = "Százalék";
  c.width = 5;
  browse::setHeadingBG(c, -31);
  const Value link = BR_OSZLGEN(total, sourceLink);
  c.dataBlock = link.asBlock();
  column->aSzazalek = Value::array({Value(p)});
  b.insColumn(p + 1, c);
  column->adopt(b.getColumn(p + 1), b);
  if (sourceObject) sourceObject->aSzazalek = Value(true);

  if (auto state = browseState()) {
    const Value spec = Value::array({Value("Százalék"), link, Value("N")});
    for (const char* m : {"AFLDSPECW", "AFLDSPECSAV", "AFLDSPEC"}) insertInto(state, m, p + 1, spec);
    insertInto(state, "ABMEZOEDIT", p + 1, Value(false));
    insertInto(state, "ACOLUMN", p + 1, Value(rt::ObjectPtr(column)));
    insertInto(state, "ACOLUMNPARAM", p + 1, Value());
  }
  grid->show();
  b.refreshAll();
  grid->setFocus();
  BRSZAZPOS(true, Value());
}

VAB_REGISTER(print_report_percent_column) {
  rt::registerFunction("BRSZAZ", [](Args) {
    BRSZAZ();
    return Value();
  }, 0, 0);
  rt::registerFunction("BRSZAZPOS", [](Args a) { return BRSZAZPOS(a.count() > 0, a[1], a[2]); }, 0, 2);
  rt::registerFunction("BR_OSZLGEN", [](Args a) { return BR_OSZLGEN(a[1].numberOr(0), a[2]); }, 2, 2);
  rt::registerFunction("BR_OSZLADAT", [](Args a) { return Value(BR_OSZLADAT(a[1].numberOr(0), a[2]), 2); }, 2, 2);
  rt::registerFunction("NUM_GEN", [](Args a) { return Value::number(NUM_GEN(a[1])); }, 1, 1, true);
}

}  // namespace vab
