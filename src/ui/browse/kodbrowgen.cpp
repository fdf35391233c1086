#include "ui/browse/kodbrowgen.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/browse.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/browse/barlayout.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/columns.h"
#include "ui/browse/datablocks.h"
#include "ui/browse/headings.h"
#include "ui/browse/keyhelp.h"
#include "ui/browse/menus.h"
#include "ui/browse/navigation.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/value_text.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

namespace {

const Value& elem(const Value& arr, size_t i1) {
  static const Value nil;
  return arr.isArray() && i1 >= 1 && i1 <= arr.asArray()->size() ? arr.asArray()->items[i1 - 1] : nil;
}

Value blockOf(std::function<Value(Args)> fn) { return Value(rt::CodeBlock::fromFunction(std::move(fn))); }

Value varOr(std::string_view name) {
  Value v;
  return rt::findVar(name, v) ? v : Value();
}

// CADATGEN: the cell text of a column description on the current record and its type letter.
std::string cellText(const Value& spec, std::string& type) {
  std::vector<Value> argv{spec, Value()};
  std::string text;
  if (rt::functionExists("CADATGEN")) {
    text = rt::callFunction("CADATGEN", Args(std::span<Value>(argv))).stringOr("");
    type = argv[1].stringOr("");
  }
  return text;
}

struct Heading {
  std::string first, second;
  size_t width = 0;
};

Heading splitHeading(const std::string& h) {
  Heading s;
  const size_t semi = h.find(';');
  s.first = h.substr(0, semi);
  s.second = semi == std::string::npos ? std::string() : h.substr(semi + 1);
  s.width = std::max(rt::utf8Length(s.first), rt::utf8Length(s.second));
  return s;
}

// The runtime's get-and-set block of a field of the selected area.
Value fieldBlock(const std::string& name) {
  return blockOf([name](Args a) -> Value {
    table::WorkArea* w = table::workAreas().currentArea();
    if (!w) return {};
    if (a.count() > 0 && !a[1].isNil()) w->fieldPut(name, a[1]);
    return w->fieldGet(name);
  });
}

}  // namespace

int dataAreaWidth(double width, const Value& factor) {
  int w = static_cast<int>(std::round((width * 0.55 + 1.2) * 10) / 10);
  if (factor.isNumeric() && factor.asNumber() != 0) w = static_cast<int>(w * factor.asNumber());
  return w;
}

void fitRows(rt::Array& win, double records, double maxRow, bool tallDesktop) {
  const double reserve = 7;
  records = std::clamp(records, 3.0, std::max(3.0, maxRow - 8));
  double top = win.at(1).numberOr(0), bottom = win.at(3).numberOr(0);
  const double fromTop = top + reserve;
  const double free = bottom - top - reserve;
  if (records < free) bottom = fromTop + records;
  else if (records > free) bottom = std::min(fromTop + records, maxRow - 1);
  if (top + reserve + records > maxRow - 1) {
    top = std::min(top, (maxRow - (reserve + records)) / 2 + 1);
    bottom = std::min(bottom, fromTop + records);
  }
  bottom = std::min(bottom, maxRow - (tallDesktop ? 0 : 3));
  win.at(1) = Value::number(top);
  win.at(3) = Value::number(bottom);
}

bool KODBROWGEN(BrowGenCall& c) {
  VAB_PROC("KODBROWGEN");
  auto& areas = table::workAreas();
  const int area = areas.current();
  table::WorkArea* own = areas.currentArea();
  const bool picturesGiven = !c.pictures.isNil();
  const int lang = util::languageIndex();
  Value specs = c.fldSpecs ? *c.fldSpecs : Value();
  const std::string keyHelp = BRDATAHELP(false, c.dbWork, specs);

  Value colMod = varOr("BRCOLMOD");
  const bool useColMod = colMod.isArray();
  const std::string font = varOr("cZTFont").stringOr("");
  const bool touch = rt::varExists("TScreen") && std::atof(font.c_str()) > 15 && VOLTPROC(Value("KODEDIT"));

  if (c.fit && !c.fit->isLogical()) *c.fit = Value(true);
  if (!specs.isArray()) {
    const size_t headings = elem(c.aDataBase, 3).isArray() ? elem(c.aDataBase, 3).asArray()->size() : 0;
    const size_t fields = own ? static_cast<size_t>(own->fieldCount()) : 0;
    std::vector<Value> numbers;
    for (size_t i = 1; i <= std::min(headings, fields); ++i) numbers.emplace_back(i);
    specs = Value::array(std::move(numbers));
    if (c.fldSpecs) *c.fldSpecs = specs;
  }
  const size_t n = specs.asArray()->size();

  auto state = std::make_shared<BrowseData>();
  state->Create(c.aDataBase, c.dbWork, c.mezoEdit, specs, c.sumSpec);
  if (c.oBrowseData) *c.oBrowseData = Value(rt::ObjectPtr(state));

  rt::Array* win = c.aWin.isArray() ? c.aWin.asArray().get() : nullptr;
  if (win && win->size() >= 5 && rt::isEmpty(win->at(5))) win->at(5) = util::callIfExists("BROWSESZIN");

  Value title = c.title.isArray() ? elem(c.title, 1) : c.title;
  Value second = c.title.isArray() ? elem(c.title, 2) : Value("");
  // A list's title keeps every part its separators join (the title, each criterion, the sort
  // text): the window shows them all.
  const std::string titleText = title.stringOr("");

  if (win && win->size() >= 3 && c.fit && c.fit->logicalOr(false) && own) {
    const double maxRow = util::callIfExists("RMAXROW").numberOr(25);
    const double desktop = util::callIfExists("APPDESKTOPY").numberOr(768);
    fitRows(*win, own->lastRec(), maxRow, desktop >= 768);
  }

  const Value window = util::callIfExists(
      "ABLAKNYIT", {c.aWin, Value::array({Value(titleText), second}), Value(), Value(), Value(5), Value(true)});
  if (c.oWin) *c.oWin = window;
  auto dialog = controlOf(window);
  auto* w = dialog ? dynamic_cast<gui::Window*>(dialog.get()) : nullptr;
  if (rt::varExists("PDA") && w) {
    const gui::Size screen = gui::Window::desktopSize();
    const double maxH = gui::systemMetric(62);
    w->setSize({screen.width - 10, screen.height - 1.5 * std::fabs(screen.height - maxH)});
    w->setPos({5, util::callIfExists("PDAYPOSMIN").numberOr(0)});
  }
  std::shared_ptr<gui::BrowseControl> ctl;
  if (w) {
    gui::Control& drawing = w->drawingArea();
    const double y = BRKEZDY(true);
    const gui::Size s = drawing.size();
    ctl = gui::makeControl<gui::BrowseControl>(drawing, {1, y}, {s.width - 4, s.height - y});
    ctl->hide();
  } else {
    ctl = std::make_shared<gui::BrowseControl>();
  }
  const Value browseValue{rt::ObjectPtr(ctl)};
  if (c.oBrowse) *c.oBrowse = browseValue;
  gui::Browse& grid = ctl->browse();

  // Headings: one two-line heading makes every column two-line.
  std::vector<std::string> headings;
  bool multi = false;
  for (size_t i = 1; i <= n; ++i) {
    headings.push_back(util::callIfExists("FEJGEN", {c.aDataBase, elem(specs, i)}).stringOr(""));
    multi = multi || headings.back().find(';') != std::string::npos;
  }

  const int descLen = c.aDataBase.isArray() ? static_cast<int>(c.aDataBase.asArray()->size()) : 0;
  const std::string activeKey = own && own->order() > 0 ? own->orderKey() : std::string();
  const Value sumBlocks = varOr("aTetSumBlock");
  const bool footing = c.footing.logicalOr(false);
  static const char* const sumCaption[] = {"Össz.", "Summe", "Total"};
  static const char* const dblClick[] = {
      "- Dupla kattintással az oszlop tartalmára \r\ntörténő rendezettséget állíthat be",
      "- Mit doppelklikk wird die Liste\r\nnach aktuelle Kolumne eingeordnet.",
      "- With double click the list will be \r\nreordered by the actual column"};
  std::vector<Value> columns;
  std::vector<std::string> lookupFiles;
  for (size_t i = 1; i <= n; ++i) {
    const Value spec = elem(specs, i);
    const Heading h = splitHeading(headings[i - 1]);
    auto col = newColumn(multi);
    gui::BrowseColumn& gc = *col->column();
    std::string type;
    size_t dataWidth = 0;
    Value block, cargo;
    bool hasCargo = false, numericSpec = false;
    Value format;
    if (!spec.isArray()) {
      const int field = static_cast<int>(spec.numberOr(0));
      const std::string text = cellText(spec, type);
      dataWidth = rt::utf8Length(text);
      const Value pic = elem(c.pictures, i);
      if (type == "C" && pic.isString() && pic.asString().starts_with("@S"))
        dataWidth = static_cast<size_t>(std::max(0, std::atoi(pic.asString().c_str() + 2)));
      const std::string name = own ? own->fieldName(field) : std::string();
      const Value e = elem(c.mezoEdit, i);
      const char ftype = own && field >= 1 && field <= own->fieldCount() ? own->structure()[static_cast<size_t>(field - 1)].type : 'C';
      if (ftype == 'M') {
        const size_t width = h.width;
        block = blockOf([name, width](Args a) -> Value {
          table::WorkArea* wa = table::workAreas().currentArea();
          if (!wa) return {};
          if (a.count() > 0 && !a[1].isNil()) {
            wa->fieldPut(name, a[1]);
            return a[1];
          }
          return util::callIfExists("MEMOJELZ", {wa->fieldGet(name), Value(width)});
        });
        cargo = Value(e.isNil() ? "I" : "N");
        hasCargo = true;
        type = "M";
      } else if (ftype == 'L') {
        block = LOGDATALINK(field);
        if (e.isNil()) {
          cargo = blockOf([](Args) { return util::callIfExists("LOG_ELL"); });
          hasCargo = true;
        }
        type = "L";
      } else {
        block = fieldBlock(name);
        if (!e.isLogical()) {
          hasCargo = true;
          if (e.isArray() || e.isBlock()) cargo = e;
          else if (e.isNil()) cargo = Value(false);
          else if (e.isString()) cargo = rt::macroEval(e.asString());
          else cargo = e;
        } else if (e.asLogical()) {
          cargo = Value(true);
          hasCargo = true;
        }
      }
    } else if (elem(spec, 1).isArray()) {
      Value order = util::callIfExists("DBORDSAV", {elem(spec, 1)});
      std::vector<Value> sel{elem(spec, 1), Value(false), order.isNil() ? Value(1) : order, Value(), Value()};
      if (rt::functionExists("DBSELECT")) rt::callFunction("DBSELECT", Args(std::span<Value>(sel)));
      const int codeArea = static_cast<int>(sel[4].numberOr(0));
      std::vector<Value> rel{Value(area), Value(codeArea), Value(false)};
      bool relation = false;
      if (rt::functionExists("VANDBREL")) relation = rt::callFunction("VANDBREL", Args(std::span<Value>(rel))).logicalOr(false);
      const bool exprKey = rel[2].logicalOr(false);
      areas.select(area);
      if (elem(spec, 3).isNumeric()) {
        table::WorkArea* code = areas.area(codeArea);
        const Value v = code ? code->fieldGet(static_cast<int>(elem(spec, 3).asNumber())) : Value();
        dataWidth = rt::utf8Length(DATATOSTR(v));
        type = std::string(1, rt::typeLetter(v.type()));
      } else {
        dataWidth = rt::utf8Length(cellText(spec, type));
      }
      const Value option = relation ? Value(true) : Value();
      block = exprKey ? KKIF00(Value(codeArea), elem(spec, 2), elem(spec, 3), option)
                      : KKIF0(Value(codeArea), elem(spec, 2), elem(spec, 3), option);
    } else {
      dataWidth = rt::utf8Length(cellText(spec, type));
      block = type == "M" ? MEMODATALINKKM(elem(spec, 2), Value(h.width)) : elem(spec, 2);
      numericSpec = type == "N";
      format = elem(spec, 4);
    }

    // The column's sort order.
    int order = 0;
    bool sortable = false;
    std::string orderKey;
    if (!c.bounded.logicalOr(false) && descLen > 3 && own) {
      int keyField = 0;
      if (!spec.isArray()) {
        keyField = static_cast<int>(spec.numberOr(0));
      } else if (elem(spec, 1).isArray() && spec.asArray()->size() >= 3 && elem(spec, 3).isNumeric()) {
        keyField = static_cast<int>(elem(spec, 2).numberOr(0));
        const std::string file = elem(elem(elem(spec, 1), 1), 1).stringOr("");
        for (size_t k = 1; k <= n && keyField; ++k)
          if (elem(specs, k).isNumeric() && elem(specs, k).asNumber() == keyField) keyField = 0;
        if (std::find(lookupFiles.begin(), lookupFiles.end(), file) != lookupFiles.end()) keyField = 0;
        lookupFiles.push_back(file);
      }
      const std::string name = keyField > 0 && keyField <= own->fieldCount() ? own->fieldName(keyField) : std::string();
      if (!name.empty()) {
        const int orders = std::min(descLen - 3, own->orderCount());
        for (int k = 1; k <= orders && !order; ++k)
          if (rt::upper(own->orderKey(k)).starts_with(name)) {
            order = k;
            sortable = true;
          }
        if (!order) {
          for (int k = orders; k >= 1 && !order; --k)
            if (rt::upper(own->orderKey(k)).find(name) != std::string::npos) order = k;
          if (order) sortable = util::logicalIfExists("VANFLDINDEX", {Value(keyField), Value(own->orderKey(order))}, false);
        }
        if (order) orderKey = own->orderKey(order);
      }
    } else if (c.bounded.logicalOr(false) && area != static_cast<int>(c.dbWork.numberOr(area))) {
      const Value names = varOr("aOrdNev");
      if (names.isArray())
        for (size_t k = 1; k <= names.asArray()->size() && !order; ++k)
          if (R_FEJKERES(c.aDataBase, spec, elem(names, k))) {
            order = static_cast<int>(k);
            sortable = true;
            if (table::WorkArea* wk = areas.area(static_cast<int>(c.dbWork.numberOr(0)))) orderKey = wk->orderKey(order);
          }
    }

    // Widths, colours, captions.
    if (type == "M" && !spec.isArray()) dataWidth = h.width;
    const double colWidth = static_cast<double>(std::max(h.width, dataWidth));
    const Value factor = useColMod ? elem(colMod, i) : Value();
    const int areaWidth = dataAreaWidth(colWidth, factor);
    gc.width = std::max(1, static_cast<int>(std::lround(colWidth * (factor.isNumeric() && factor.asNumber() ? factor.asNumber() : 1))));
    col->dataAreaWidth = areaWidth;
    if (!order) setHeadingBG(gc, -31);
    else if (!activeKey.empty() && orderKey == activeKey) setHeadingBG(gc, AKTINDEXCOLOR());
    if (footing) {
      gc.footing = i == 1 ? sumCaption[lang - 1] : "";
      bool hasSum = false;
      if (sumBlocks.isArray())
        for (const Value& pair : sumBlocks.asArray()->items)
          hasSum = hasSum || (elem(pair, 1).isNumeric() && elem(pair, 1).asNumber() == static_cast<double>(i));
      col->footingColour = hasSum ? 2 : -31;
    }
    if (numericSpec) gc.align = gui::BrowseAlign::Right;
    if (touch) col->rowHeight = std::atof(font.c_str()) * 2.5;
    gc.heading = multi ? h.first + ";" + h.second : h.first;
    col->xFldSpec = spec;
    col->cDataType = Value(type);
    gc.dataBlock = block.isBlock() ? block.asBlock() : nullptr;
    gc.headingTooltip = HEADINGTOOLTIP(lang);
    gc.dataTooltip = keyHelp;
    if (sortable) {
      gc.headingCargo = Value(orderKey);
      gc.headingTooltip += std::string("\r\n") + dblClick[lang - 1];
    }
    const Value colour = elem(c.colorBlocks, i);
    if (colour.isBlock()) col->SetColorBlk(colour);
    if (hasCargo) gc.cargo = cargo;
    const Value pic = elem(c.pictures, i);
    if (picturesGiven && !pic.isNil()) {
      if (pic.isString()) gc.picture = pic.asString();
    } else if (format.isString()) {
      gc.picture = format.asString();
    }
    col->adopt(grid.addColumn(gc), grid);
    columns.push_back(Value(rt::ObjectPtr(col)));
  }
  if (touch) grid.setRowHeight(static_cast<int>(std::atof(font.c_str()) * 2.5));
  if (rt::varExists("BRCOLMOD")) rt::assignVar("BRCOLMOD", Value());

  // Finishing.
  const Value dbWork = c.dbWork;
  (*state)[BrowseData::oBrowse] = browseValue;
  std::weak_ptr<gui::BrowseControl> weakCtl = ctl;
  ctl->setEventBlock(gui::ev::RbDown, blockOf([weakCtl, dbWork, state](Args a) {
    auto me = weakCtl.lock();
    if (!me) return Value();
    const gui::Point p = gui::pointFromValue(a[1]);
    const gui::Browse::Hit hit = me->browse().hitTest(p);
    if (hit.area == gui::Browse::Hit::Heading && hit.col > 0) {
      HEADERMENU(a[1], hit.col, Value(rt::ObjectPtr(me)), dbWork);
    } else if (hit.area == gui::Browse::Hit::Data) {
      if (auto m = (*state)[BrowseData::oMenu].isObject() ? std::dynamic_pointer_cast<gui::Menu>((*state)[BrowseData::oMenu].asObject()) : nullptr)
        m->popup(*me, p);
    }
    return Value();
  }));
  // The rows are the browse's table's: a column whose sample value selected another table (a
  // line's totals read from the line table) leaves it selected no longer.
  areas.select(area);
  navBuild(*state, area, c.lowerBound, c.upperBound);
  (*state)[BrowseData::aColumn] = Value::array(std::vector<Value>(n));
  ctl->cargo = Value::array({Value(area), Value(own ? own->order() : 0), elem(elem(c.aDataBase, 1), 1)});
  (*state)[BrowseData::oMenu] = Value(rt::ObjectPtr(CONTEXTMENU(Value(rt::ObjectPtr(state)), c.bounded, c.aDataBase, c.sumSpec, window)));
  const bool separators = util::readSetting("SMTagol").logicalOr(false);
  for (size_t i = 1; i <= n; ++i) {
    (*state)[BrowseData::aColumn].asArray()->items[i - 1] = columns[i - 1];
    auto col = asColumn(columns[i - 1]);
    const std::string type = col->cDataType.stringOr("");
    if (separators && type.starts_with("N")) {
      std::string t;
      const std::string text = cellText(elem(specs, i), t);
      const size_t len = rt::utf8Length(text);
      if ((len > 8 && len >= 3 && std::string(rt::right(text, 3)).starts_with(".")) || type.starts_with("NT") ||
          !rt::isEmpty(elem(c.pictures, i)))
        OSZLOPTAG(columns[i - 1]);
    }
  }
  grid.configure();
  // The window hands the input focus on to the browse.
  if (w) w->setEventBlock(gui::ev::SetFocus, ZT_SETBRFOCUS(browseValue));
  return true;
}

VAB_REGISTER(browse_kodbrowgen) {
  rt::registerFunction("KODBROWGEN", [](Args a) {
    BrowGenCall c;
    Value browse, specs = a[5], fit = a[10], win, state;
    c.oBrowse = &browse;
    c.aDataBase = a[2];
    c.aWin = a[3];
    c.title = a[4];
    c.fldSpecs = &specs;
    c.sumSpec = a[6];
    c.codeField = a[7];
    c.colorBlocks = a[8];
    c.mezoEdit = a[9];
    c.fit = &fit;
    c.pictures = a[11];
    c.oWin = &win;
    c.bounded = a[13];
    c.oBrowseData = &state;
    c.lowerBound = a[15];
    c.upperBound = a[16];
    c.dbWork = a[17].isNil() ? Value(table::workAreas().current()) : a[17];
    c.footing = a[18];
    const bool r = KODBROWGEN(c);
    auto put = [&](size_t i, const Value& v) {
      if (a.count() >= i) a.ref(i) = v;
    };
    put(1, browse);
    put(5, specs);
    put(10, fit);
    put(12, win);
    put(14, state);
    return Value(r);
  }, 2, 18);
}

}  // namespace vab::browse
