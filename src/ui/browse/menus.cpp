#include "ui/browse/menus.h"

#include <algorithm>
#include <atomic>

#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/charts.h"
#include "ui/browse/colfilter.h"
#include "ui/browse/columns.h"
#include "ui/browse/datablocks.h"
#include "ui/browse/filter.h"
#include "ui/browse/headings.h"
#include "ui/browse/numpicture.h"
#include "ui/form/entry_state.h"
#include "ui/form/form_values.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/libraries.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

namespace {

// 0 unknown, 1 no, 2 yes.
std::atomic<int> gMail{0};

Value blockOf(std::function<Value(Args)> fn) { return Value(rt::CodeBlock::fromFunction(std::move(fn))); }

gui::Browse* ownerGrid(const Value& column, std::shared_ptr<BrowseData>* state = nullptr) {
  auto d = SZBRDATAGET(column);
  if (state) *state = d;
  return d ? gridOf((*d)[BrowseData::oBrowse]) : nullptr;
}

// The display text of the column's value on the current record.
std::string displayText(const Value& column) {
  return util::callIfExists("CADATGEN", {form::objMember(column, "xFldSpec")}).stringOr("");
}

bool inScreenList() { return VOLTPROC(Value("SLIST")); }

}  // namespace

void postKeyTo(const Value& browse, int key) {
  auto c = browse.isObject() ? std::dynamic_pointer_cast<gui::Control>(browse.asObject()) : nullptr;
  if (c) gui::postEvent(c, gui::ev::Keyboard, Value(key));
}

std::string menuText(std::vector<const char*> four) {
  std::vector<Value> v;
  for (const char* s : four) v.emplace_back(s);
  return util::callIfExists("R_NYELV", {Value::array(std::move(v))}).stringOr(four[0]);
}

Value postKeyBlock(const Value& browse, int key) {
  return blockOf([browse, key](Args) {
    postKeyTo(browse, key);
    return Value();
  });
}

void addLayoutEntries(gui::Menu& menu, const Value& state, const Value& window) {
  menu.addItem(" " + menuText({"~Lista formátum megőrzés", "Listeformat speichern", "~Save list form", "~Save list form"}) +
                   "  ( Alt+F )",
               blockOf([state](Args) { return util::callIfExists("SAVEFLDSEL", {state}); }));
  menu.addItem(" " + menuText({"Lista ~formátum betöltés", "Listeformat laden", "~Load list form", "~Load list form"}) +
                   "  ( Ctrl+F )",
               blockOf([state, window](Args) {
                 const Value win = rt::isEmpty(window) ? util::callIfExists("GETWIN") : window;
                 return util::callIfExists("LOADFLDSEL", {state, win});
               }));
}

void CCONCONTEXTMENU(gui::Menu& menu) {
  const int lang = util::languageIndex();
  static const char* const titles[] = {"Opciók", "Möglichkeiten", "Options"};
  static const char* const items[8][3] = {
      {"~Tagolást alkalmaz", "Tausender Separator : ~Ein", "Thousand separator : ~On"},
      {"Tagolást ~megszüntet", "Tausender Separator : ~Aus", "Thousand separator : ~Off"},
      {"Oszlopra ~rendeztet", "Auf Kolumne ~sortieren", "~Sort on this column"},
      {"~Százalék oszlopot képez", "~Prozentkolumne generieren", "Create ~percentage column"},
      {"~Excel grafikont készít", "~Excel Diagram generieren", "Create ~Excel graph"},
      {"~Oszlopra szűr", "~Kolumne filtern", "Filter column"},
      {"~Szövegre szűr", "~Kolumne filtern", "Filter column"},
      {"~Szűrést megszüntet", "~Filtern beenden", "End filtering"},
  };
  menu.setTitle(titles[lang - 1]);
  for (const auto& item : items) menu.addItem(item[lang - 1], Value());
}

std::shared_ptr<gui::Menu> headerMenu(int nCol, const Value& browse, const Value& dbWork) {
  std::vector<Value> argv{Value(nCol)};
  const Value col = browse.isObject() ? browse.asObject()->callMethod("getColumn", rt::Args(std::span<Value>(argv))) : Value();
  auto menu = std::make_shared<gui::Menu>();
  CCONCONTEXTMENU(*menu);
  const bool screenList = inScreenList();
  for (int i = 1; i <= menu->numItems(); ++i) menu->disableItem(i);
  std::string type = form::objMember(col, "cDataType").stringOr("");
  if (type.empty()) type = std::string(1, rt::typeLetter(columnValue(col).type()));
  if (type == "N") {
    menu->enableItem(COLTAGOLT(col) ? 2 : 1);
    if (screenList) {
      if (rt::isEmpty(form::objMember(col, "aSzazalek"))) menu->enableItem(4);
      table::WorkArea* a = table::workAreas().currentArea();
      if (a && a->lastRec() > 1) menu->enableItem(5);
    }
  }
  std::shared_ptr<BrowseData> state = SZBRDATAGET(col);
  const bool rowList = state && (*state)[BrowseData::cWBFileNev].isArray() && !(*state)[BrowseData::cWBFileNev].asArray()->items.empty();
  auto c = asColumn(col);
  const bool sorted = c && !rt::isEmpty(c->column()->headingCargo);
  if (screenList || rowList || sorted) menu->enableItem(3);
  if (SZURESAKTIV(col)) {
    menu->enableItem(8);
  } else {
    menu->enableItem(6);
    menu->enableItem(7);
  }
  for (int i = 1; i <= menu->numItems(); ++i) {
    gui::MenuItem item = *menu->getItem(i);
    item.action = blockOf([i, col, dbWork](Args) {
      BMITEMSELECTED(i, col, dbWork);
      return Value();
    });
    menu->setItem(i, item);
  }
  return menu;
}

void HEADERMENU(const Value& pos, int nCol, const Value& browse, const Value& dbWork) {
  auto menu = headerMenu(nCol, browse, dbWork);
  popupHeadingMenu(menu, browse, pos);
}

void popupHeadingMenu(const std::shared_ptr<gui::Menu>& menu, const Value& browse, const Value& pos) {
  auto over = browse.isObject() ? std::dynamic_pointer_cast<gui::Control>(browse.asObject()) : nullptr;
  if (!over) return;
  // The popup returns at once: the menu must outlive this call until the next one replaces it.
  // The holder is never destroyed: at exit the windowing system may already be gone.
  static auto* shown = new std::shared_ptr<gui::Menu>();
  *shown = menu;
  menu->popup(*over, gui::pointFromValue(pos));
}

void BMITEMSELECTED(int item, const Value& column, const Value& dbWork) {
  std::shared_ptr<BrowseData> state;
  gui::Browse* grid = ownerGrid(column, &state);
  auto c = asColumn(column);
  switch (item) {
    case 1:
    case 2:
      if (c) {
        const std::string text = displayText(column);
        c->column()->picture = item == 1 ? B_P_GEN(text) : PIC_GEN(text, false, 1);
      }
      if (grid) {
        grid->configure();
        grid->refreshAll();
      }
      break;
    case 3: {
      Value list = state ? (*state)[BrowseData::cWBFileNev] : Value();
      if (list.isArray() && !list.asArray()->items.empty()) {
        table::WorkArea* own = table::workAreas().area(state->num(BrowseData::nFile));
        if (!own) break;
        const uint32_t rec = own->recNo();
        std::vector<std::pair<Value, Value>> pairs;
        for (const Value& r : list.asArray()->items) {
          own->goTo(static_cast<uint32_t>(r.numberOr(0)));
          pairs.emplace_back(r, columnValue(column));
        }
        std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
          return a.second.type() == b.second.type() && rt::compareValues(a.second, b.second) < 0;
        });
        for (size_t i = 0; i < pairs.size(); ++i) list.asArray()->items[i] = pairs[i].first;
        own->goTo(rec);
        if (grid) grid->refreshAll();
        break;
      }
      const Value spec = form::objMember(column, "xFldSpec");
      const bool lookup = spec.isArray() && !spec.asArray()->items.empty() && spec.asArray()->items[0].isArray();
      if (!c || rt::isEmpty(c->column()->headingCargo) || (lookup && rt::isEmpty(dbWork))) {
        util::callIfExists("SWSORT", {Value(), column});
      } else if (state) {
        // A double click on the heading: the browse window switches to the heading's order.
        auto ctl = std::dynamic_pointer_cast<gui::Control>((*state)[BrowseData::oBrowse].asObject());
        int pos = 0;
        for (int i = 1; grid && i <= grid->colCount() && !pos; ++i)
          if (grid->getColumn(i) == c->column()) pos = i;
        if (ctl) gui::postEvent(ctl, gui::brw::HeaderClick, Value(pos), Value(2));
      }
      break;
    }
    case 4:
      util::callIfExists("BRSZAZPOS", {Value(true), column});
      if (state) postKeyTo((*state)[BrowseData::oBrowse], 65653);
      break;
    case 5: EXCELGRAF(column); break;
    case 6:
    case 7: OSZLOPSZURBE(column, item == 7 ? Value(true) : Value()); break;
    case 8: OSZLOPSZURKI(column); break;
    default: break;
  }
}

void OSZLOPTAG(const Value& column) {
  auto c = asColumn(column);
  if (!c) return;
  const std::string& pic = c->column()->picture;
  if (pic.empty() || pic.find(',') == std::string::npos) c->column()->picture = B_P_GEN(displayText(column));
}

std::shared_ptr<gui::Menu> CONTEXTMENU(const Value& browseData, const Value& workFlag, const Value& descriptor,
                                       const Value& sumSpec, const Value&) {
  auto menu = std::make_shared<gui::Menu>();
  auto d = asBrowseData(browseData);
  const Value browse = d ? (*d)[BrowseData::oBrowse] : Value();
  auto text = [](std::vector<const char*> four) { return menuText(std::move(four)); };
  auto post = [browse](int key) { return postKeyBlock(browse, key); };
  const size_t descLen = descriptor.isArray() ? descriptor.asArray()->size() : 0;
  menu->addItem(" ~" + text({"Nyomtat", "Drucken", "Print", "Stampa"}) + " ( Ctrl+P )", post(16));
  if (!rt::isEmpty(sumSpec)) menu->addItem(" ~" + text({"Összesít", "Summen", "Totalize", "Sumirati"}) + " ( Ctrl+O )", post(15));
  if (descLen > 3 && rt::isEmpty(workFlag))
    menu->addItem(" ~" + text({"Rendezettséget vált", "Sortieren", "Change order", "Podesavanje rednih brojeva"}) + " ( F8 )",
                  post(65655));
  if (descLen >= 1)
    menu->addItem(" ~" + text({"Lista oszlopot választ", "Kolumne wählen", "Select columns", "Odabran kolona"}) + " ( Ctrl+L )",
                  post(12));
  if (util::logicalIfExists("VANDBFILE", {Value("KIMUTVEZ")}, false) &&
      !VOLTPROC(Value::array({Value("KIMLST"), Value("SLIST")})))
    addLayoutEntries(*menu, browseData, Value());
  menu->addItem(" ~" + text({"Állományba nyomtat", "Speichern unter ..", "Print to file", "Stampa u file"}) + " ( Ctrl+Q )",
                post(17));
  BRADDMAILMENU(*menu, browse);
  return menu;
}

void BRADDMAILMENU(gui::Menu& menu, const Value& browse) {
  // Mail goes through the mail library's "MailKuld", which the program holds as its ZT_MAIL
  // module, and needs the mail settings table.
  if (gMail == 0)
    gMail = libraryModuleFunctions("ZT_MAIL").count("MAILKULD") && util::logicalIfExists("VANDBFILE", {Value("ZT_MAIL")}, false)
                ? 2
                : 1;
  if (gMail != 2) return;
  const std::string caption =
      util::callIfExists("R_NYELV", {Value::array({Value("Interneten továbbít"), Value("Übers Internet senden"),
                                                   Value("Send via internet"), Value("")})})
          .stringOr("Interneten továbbít");
  menu.addItem(" ~" + caption + " ( Ctrl+X )", blockOf([browse](Args) {
                 postKeyTo(browse, 24);
                 return Value();
               }));
}

namespace menus_detail {
void reset() { gMail = 0; }
}  // namespace menus_detail

VAB_REGISTER(browse_menus) {
  using rt::registerFunction;
  auto menuOf = [](const Value& v) { return v.isObject() ? std::dynamic_pointer_cast<gui::Menu>(v.asObject()) : nullptr; };
  registerFunction("HEADERMENU", [](Args a) {
    HEADERMENU(a[1], static_cast<int>(a[2].numberOr(0)), a[3], a[4]);
    return Value();
  }, 3, 4);
  registerFunction("CCONCONTEXTMENU", [menuOf](Args a) {
    if (auto m = menuOf(a[1])) CCONCONTEXTMENU(*m);
    return Value();
  }, 1, 1);
  registerFunction("BMITEMSELECTED", [](Args a) {
    BMITEMSELECTED(static_cast<int>(a[1].numberOr(0)), a[2], a[3]);
    return Value();
  }, 2, 3);
  registerFunction("OSZLOPTAG", [](Args a) {
    OSZLOPTAG(a[1]);
    return Value();
  }, 1, 1);
  registerFunction("CONTEXTMENU", [](Args a) { return Value(rt::ObjectPtr(CONTEXTMENU(a[1], a[2], a[3], a[4], a[5]))); }, 1, 5);
  registerFunction("BRADDMAILMENU", [menuOf](Args a) {
    if (auto m = menuOf(a[1])) BRADDMAILMENU(*m, a[2]);
    return Value();
  }, 2, 2);
}

}  // namespace vab::browse
