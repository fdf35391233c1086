#include "app/shell/basemenu.h"

#include <QDesktopServices>
#include <QUrl>
#include <atomic>

#include "app/screen/rootwin.h"
#include "app/shell/company.h"
#include "platform/gui/menu.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "ui/msgbox.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab {
namespace {

using rt::Value;

std::atomic<int> gOwnerDrawn{0};  // 0 not decided, 1 plain, 2 owner-drawn

bool onPath(const char* name) { return !util::callIfExists("FILEPATH", {Value(name)}).stringOr("").empty(); }

Value block(std::function<Value()> fn, const char* source) {
  return Value(rt::CodeBlock::fromFunction([fn](rt::Args) { return fn(); }, source));
}

std::string setting(const char* name) { return makerText(name); }

}  // namespace

bool OWNERDRAWN() {
  if (gOwnerDrawn == 0) {
    // Qt draws its menus in one style; the image menus are chosen by the marker file alone.
    const bool on = onPath("OWNERDRN.TXT");
    int expected = 0;
    gOwnerDrawn.compare_exchange_strong(expected, on ? 2 : 1);
  }
  return gOwnerDrawn == 2;
}

void ALAPMENU(const std::shared_ptr<gui::MenuBar>& bar) {
  if (!bar) return;
  const bool owner = OWNERDRAWN();
  const bool restricted = rt::functionExists("PROGNEV") && rt::callFunction("PROGNEV").stringOr("") == "ZEMPA";
  const std::string title = txt("Információ", "Information", "Information");
  std::shared_ptr<gui::Menu> menu;
  const Value font = rt::publics::get("cZTFont");
  if (owner) {
    auto im = std::make_shared<gui::ImageMenu>();
    im->barText = title;
    im->setTitle("~" + title + "     ");
    bar->setOwnerDrawn(true);
    menu = im;
  } else {
    menu = std::make_shared<gui::Menu>();
    menu->setTitle("~" + title);
  }
  if (font.isString() && !font.asString().empty()) menu->setFontCompoundName(font.asString());
  const int attr = owner ? gui::menu::OwnerDraw : 0;
  std::vector<Value> help;
  auto item = [&](const std::string& caption, const std::string& line, std::function<Value()> fn, const char* src) {
    menu->addItem(caption, block(std::move(fn), src), 0, attr);
    help.push_back(Value::array({Value(line)}));
  };
  auto separator = [&] {
    menu->addItem(gui::MenuItem{{}, Value(), gui::menu::Separator, attr, nullptr, {}});
    help.push_back(Value(""));
  };
  auto helpItem = [&](const std::string& caption, const std::string& line, const char* file) {
    // The file is looked up once, when the menu is built.
    const Value found = util::callIfExists("HELPFILEKERES", {Value(file), Value(R_NYELVM())});
    const Value show = util::callIfExists("RUNHELPBLK", {found.isString() ? found : Value(file)});
    item(caption, line, [show, caption] {
      if (show.isBlock()) return rt::evalBlock(show);
      return callOrSay("RUNHELPBLK", {}, caption);
    }, "{||Eval(RunHelpBlk(cFile))}");
  };
  helpItem(txt("Segítség - ~forróbillentyűk", "Hilfe - ~heisse Tasten", "Help - ~hotkeys"),
           txt("Billentyűk használata a programban", "Haupttasten und -Kombinationen des Programms",
               "Main keys and -combinations used in the program"),
           "help1.hlp");
  helpItem(txt("Segítség - ~általános funkciók", "Hilfe - ~gemeinsame Funktionen", "Help - ~general functions"),
           txt("Általános funkciók működésének leírása", "Details der allgemeinen Funktionen", "Description of general functions"),
           "seged.hlp");
  if (!restricted) {
    const Value manual = util::callIfExists("VANHELP");
    if (manual.isString() && !manual.asString().empty())
      helpItem(txt("~Segítség - rendszerleírás", "~Hilfe - Benutzerhandbuch", "~Help - system manual"),
               txt("A program részletes leírása", "Detailliertes Benutzerhandbuch des Systems", "Detailed manual of the software"),
               manual.asString().c_str());
    if (const auto index = rt::findInDir(rt::taskDataDir(), "INDEX.HTM")) {
      const std::string path = rt::taskDataDir() + "/" + *index;
      const std::string cap = txt("~Cégismertető", "~Firmendaten", "~Company profile");
      item(cap, txt("Cégismertető", "Firmendaten", "Company profile"), [path] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
        return Value();
      }, "{||RunShell('x','webstart.exe',.T.)}");
    }
    separator();
    const std::string company = txt("~Cég adatok", "~Firmendaten", "~Company");
    item(company, txt("Cégnév, elérhetőségi adatok", "Firma, Kontakt", "Company, contact"),
         [company] { return callOrSay("BELEPO1", {}, company); }, "{||Belepo1()}");
    const std::string maker = setting(rt::functionExists("SavLina") ? "cGyartoNev" : "cGyartoNevRegi");
    const std::string web = setting(rt::functionExists("SavLina") ? "cGyartoWeb" : "cGyartoWebRegi");
    const std::string home = txt("~Belépés a honlapra", "~Homepage öffnen", "~Open the home page");
    item(home,
         txt("Belépés a " + maker + " honlapjára", "Homepage von " + maker + " öffnen", "Open the home page of " + maker),
         [web, home] {
           if (web.empty()) {
             RMESSAGEBOX({}, {}, Value(txt("A gyártó honlapjának címe nincs beállítva.", "Die Adresse der Homepage ist nicht eingestellt.",
                                           "The address of the home page is not set.")));
             return Value();
           }
           return callOrSay("ROPENURL", {Value(web)}, home);
         },
         "{||ROpenUrl()}");
    if (util::logicalIfExists("SKYPEVAN", {}, false)) {
      // Messenger calls appear only where the messenger exists.
      const std::string contact = setting("cGyartoSkype");
      item("~Marvo-T felhívás skype-pal", "Marvo-T felhívása skype-pal",
           [contact] { return callOrSay("SKYPEKULD", {Value(), Value(contact)}, "Skype"); }, "{||SkypeKuld(,cName)}");
      item("~Partner felhívása skype-pal", "Skype partnerlistából kiválasztott személy felhívása skype-pal",
           [] { return callOrSay("SKYPEKULD", {}, "Skype"); }, "{||SkypeKuld()}");
    }
    if (util::logicalIfExists("FTPFRISSVAN", {}, false)) {
      separator();
      item("~Program frissítés", "Program frissítés interneten keresztül",
           [] { return callOrSay("FTPUPDT", {}, "Program frissítés"); }, "{||FtpUpdt()}");
    }
    separator();
    item(txt("~Kilépés", "~Beenden", "~Quit"), txt("Kilépés a programból", "Programm verlassen", "Exit program"),
         [] { return rt::callFunction("APPQUIT"); }, "{||AppQuit()}");
  }
  menu->cargo = Value::array(help);
  std::weak_ptr<gui::Menu> wm = menu;
  menu->itemMarkedBlock = Value(rt::CodeBlock::fromFunction([wm](rt::Args a) {
    if (auto m = wm.lock()) util::callIfExists("MENUHELP", {a[1], Value(rt::ObjectPtr(m))});
    return Value();
  }, "{|nItem,mp2,oMenu|MenuHelp(nItem,oMenu)}"));
  if (auto im = std::dynamic_pointer_cast<gui::ImageMenu>(menu)) im->create();
  bar->addSubmenu(menu, attr);
}

namespace basemenu_detail {
void reset() { gOwnerDrawn = 0; }
}  // namespace basemenu_detail

VAB_REGISTER(app_shell_basemenu) {
  rt::registerFunction("ALAPMENU", [](rt::Args a) {
    if (a[1].isObject()) ALAPMENU(std::dynamic_pointer_cast<gui::MenuBar>(a[1].asObject()));
    return Value();
  }, 1, 1);
  rt::registerFunction("OWNERDRAWN", [](rt::Args) { return Value(OWNERDRAWN()); }, 0, 0);
}

}  // namespace vab
