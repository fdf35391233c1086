#include "app/menu/mainbar.h"

#include <functional>

#include "app/menu/dispatch.h"
#include "app/menu/menutable.h"
#include "app/shell/basemenu.h"
#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/gui/menu.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/identity.h"

namespace vab {
namespace {

using rt::Value;

constexpr const char* kFiveBlanks = "     ";

struct Texts {
  const char* hu;
  const char* de;
  const char* en;
  const char* sr;
};
std::string rText(const Texts& t) { return R_NYELV(t.hu, t.de, t.en, t.sr); }

// A settings item: a call text for the dispatcher, or a function called directly.
struct SettingsItem {
  Texts caption;  // hu empty: separator
  const char* call;
  const char* direct;
  Texts help;
  bool iText = false;  // caption shown as an I-text (item 15)
};

const SettingsItem kSettings[] = {
    {{"~Nyomtatás típusának beállítása", "Druckmodus angeben", "Set print mode", "Podesavanje tipa stampanja"}, "PrTipSet()", nullptr,
     {"Grafikus vagy DOS módú nyomtatás", "Graphische or DOS Druckmodus wählen", "Select Graphic or DOS print mode", "Stampanje po modelu DOS ili Graficka"}},
    {{"", "", "", ""}, nullptr, nullptr, {"", "", "", ""}},
    {{"~Grafikus nyomtató kiválasztása", "Graphische Drucker wählen", "Select graphic printer", "Izbor grafickog stampaca"}, nullptr, "PSETUP",
     {"Grafikus nyomtató kiválasztása, beállítása", "Graphische Drucker wählen, einstellen", "Select and set graphic printer", "Izbor grafickog stampaca ,podesavanje"}},
    {{"Grafikus betű~típus kiválasztása", "Graphische Karaktertyp angeben", "Set graphic font type", "Izbor tipa grafickih slova"}, nullptr, "FONTSET",
     {"Grafikus nyomtatásban megjelenő betűtípus és -nagyság", "Graphische Karaktertyp und -grösse fürs Drucken angeben", "Set graphic font type and size for print", "Tip i velicina slova u grafickom stampanju"}},
    {{"~Bal margó beállítása", "Linke Marge angeben", "Set left margin", "Podesavanje leve margine"}, "MargoMod()", nullptr,
     {"Grafikus nyomtatásban bal margó beállítása mm-ben", "Linke Marge für Drucken in mm angeben", "Set left margin for print in mm", "Podesavanje leve margine u grafickoj stampi u mm-ma"}},
    {{"G~rafikus nyomtatás beállítása", "Graphische Druckeinstellungen", "Set graphic print options", "Podesavanje graficke stampe"}, "GPrEgzakt()", nullptr,
     {"Nyomtatás elcsúszásakor karakterenkénti nyomtatás beállítása", "Bei Druckprobleme karakterische Druckmodus einstellen", "Set character-type print mode in case of print problems", "Podesavanje stampaca po karakteristikama kod pomeranja stampe"}},
    {{"Nyomtatási várólista beállítása", "Spool Einstellungen", "Set print spool", "Podesavanje reda za stampanje"}, "SetSpool()", nullptr,
     {"Nyomtatási várólista nyomtatása minden lap, vagy csak az utolsó lap elkészülte után", "Druckwarteschlange nach jeder Seite oder erst nach der letzten Seite drucken", "Print the spool after every page or only after the last page", "Stampanje reda posle svake strane ili tek posle poslednje strane"}},
    {{"", "", "", ""}, nullptr, nullptr, {"", "", "", ""}},
    {{"Ny~omtató tulajdonságok megadása (Dos)", "DOS Drucker Einstellungen", "DOS printer options", "Ordedjivanje osobine stapaca (Dos)"}, "PO_Rend()", nullptr,
     {"DOS módú nyomtató(k) tulajdonságainak beállítása", "DOS Drucker Einstellungen", "DOS printer options", "Podesavanje DOS stampaca po osobinama"}},
    {{"Nyomtató ~eszköz választás (Dos)", "DOS Drucker wählen", "Select DOS printer", "Biranje stampaca (Dos)"}, "OutPutMod()", nullptr,
     {"DOS módú nyomtató eszköz kiválasztása", "DOS Drucker wählen", "Select DOS printer", "Izbor sredstva Dos stampaca"}},
    {{"~Sorsűrűség megadása (Dos)", "DOS Reihendichte angeben", "Set DOS row density", "Odredjivanje gustine redova (Dos)"}, "Sorvalt()", nullptr,
     {"Sorsűrűség megadása a DOS módú nyomtatásban", "DOS Reihendichte angeben", "Set DOS row density", "Odredjivanje gustine stampaca u DOS-u"}},
    {{"Sorok száma ~laponként (Dos)", "Reihenanzahl pro Seite angeben", "Set rows per pages", "Broj redova po listu (Dos)"}, "SorSz_Mod()", nullptr,
     {"Egy lapra nyomtatható sorok számának megadása", "Reihenanzahl pro Seite angeben", "Set rows per pages", "Podesavanje broja redova koji stanu na jednu stranu"}},
    {{"", "", "", ""}, nullptr, nullptr, {"", "", "", ""}},
    {{"Betű~méret beállítása", "Karaktergrösse angeben", "Set font size", "Podesavanje velicine slova"}, nullptr, "RFONTMERET",
     {"Megjelenítés betűméretének megváltoztatása", "Bildschirmkaraktergrösse angeben", "Set display font size", "Promena velicine slova na dokumentu"}},
    {{"Rögzítő mező betűtípus beállítás", "Karaktertyp bei Dateneingabe wählen", "Set font type in data entries", ""}, nullptr, "GETFONTMOD",
     {"", "", "", ""}, true},
    {{"", "", "", ""}, nullptr, nullptr, {"", "", "", ""}},
    {{"Gyors~indítás beállítása", "Schnelltasten wählen", "Set/reset quick buttons", "Podesavanje brzih dugmadi"}, nullptr, "BOOKMARKEDIT",
     {"Nyomógombbal is aktivizálható funkciók kijelölése", "Programmfunktionen für Schnelltasten wählen", "Set/reset functions for quick buttons", "Obelezavanje funkcija koji se mogu aktivirati i pritiskom na dugme"}},
    {{"", "", "", ""}, nullptr, nullptr, {"", "", "", ""}},
    {{"~Ezres tagolás listákon", "Tausender Einteilung auf Listen", "Thousands divider on lists", "Razdvajanje iznosa po hiljadama"}, "TagolMod()", nullptr,
     {"Érték adatok megjelenítésnél ezres tagolás beállítása", "Tausender Einteilung auf Listen angeben", "Set/reset thousands divider on lists", "Obelezavanje iznosa po hiljadama"}},
    {{"", "", "", ""}, nullptr, nullptr, {"", "", "", ""}},
    {{"~Dátum formátum listákon", "Datumformat für Listen angeben", "Set date format on lists", "Oblik forme datuma na listi"}, "EzredMod1(.T.)", nullptr,
     {"2 pozíciós vagy 4 pozíciós évszám alkalmazása listákon", "2 oder 4 ziffriges Datumformat für Listen angeben", "Set 2 or 4 position date format on lists", "Koriscenje godine u 2 ili 4 cifre na listama"}},
    {{"Dátum formátum ~adatrögzítésnél", "Datumformat bei Datenangabe", "Set date format for data entries", "Oblik forme datuma kod azuriranja"}, "EzredMod1()", nullptr,
     {"2 pozíciós vagy 4 pozíciós évszám beállítás adatrögzítésnél", "2 oder 4 ziffriges Datumformat bei Dateneingabe wählen", "Set 2 or 4 position date format for data entries", "Podesavanje datuma u 2 ili 4 cifre kod azuriranja"}},
    {{"", "", "", ""}, nullptr, nullptr, {"", "", "", ""}},
    {{"~Felbukkanó segítség beállítás", "Popup Hilfe einstellen", "Set popup help options", "Podesavanje pomoci eventualne greske"}, "TTipVan()", nullptr,
     {"Felbukkanó segítség (tooltip) beállítás adatrögzítésnél", "Popup Hilfe beim Dateneintrag einstellen", "Set popup help at booking entry", "Podesavanje eventualne pomoci kod azuriranja"}},
    {{"", "", "", ""}, nullptr, nullptr, {"", "", "", ""}},
    {{"M~unka meghajtó beállítás", "Arbeitslaufwerk und -verzeichnis angeben", "Set temp environment", "Podesavanje pokretanja poslova"}, "TmpDrvMod()", nullptr,
     {"Munkaterületek számára kijelölt meghajtó beállítása", "Arbeitslaufwerk und -verzeichnis angeben", "Set temp drive and directory", "Podesavanje obelezenog pokretaca za radna mesta"}},
};

// The block of a dispatched item: the call text with the menu and the item number.
Value dispatchBlock(const std::string& call) {
  return Value(rt::CodeBlock::fromFunction([call](rt::Args a) {
    MDOPROC(Value(call), a[3], a[1]);
    return Value();
  }, "{|nItem,y,oMenu|MDoProc(\"" + call + "\",oMenu,nItem)}"));
}

// The block of a direct item: the function in the thread that handles the menu.
Value directBlock(const char* name, std::vector<Value> args, const std::string& caption) {
  return Value(rt::CodeBlock::fromFunction([name, args, caption](rt::Args) {
    std::string what = caption;
    std::erase(what, '~');
    return callOrSay(name, args, what);
  }, std::string("{||") + name + "()}"));
}

Value helpBlock() {
  return Value(rt::CodeBlock::fromFunction([](rt::Args a) {
    MENUHELP(static_cast<int>(a[1].numberOr(0)), a[2]);
    return Value();
  }, "{|nItem,oMenu|MenuHelp(nItem,oMenu)}"));
}

Value helpEntry(const std::string& text) { return Value::array({Value(text)}); }

class BarBuilder {
 public:
  explicit BarBuilder(gui::MenuBar& bar) : bar_(bar) {
    status_ = util::logicalIfExists("ISMAINSTATUS", {}, false);
    ownerDrawn_ = OWNERDRAWN();
  }

  // A submenu for the bar: owner-drawn with its side-bar text, or plain with its title.
  std::shared_ptr<gui::Menu> make(const std::string& barText, const std::string& plainTitle) {
    std::shared_ptr<gui::Menu> m;
    if (ownerDrawn_) {
      auto im = std::make_shared<gui::ImageMenu>();
      im->barText = barText;
      im->create();
      m = im;
      attribute_ = gui::menu::OwnerDraw;
    } else {
      m = std::make_shared<gui::Menu>();
      m->setTitle(plainTitle);
    }
    // Our menus always carry their (possibly empty) help list, so that the dispatcher sees them
    // as menus and never takes an item number for a required right.
    m->cargo = Value::array();
    if (status_) m->itemMarkedBlock = helpBlock();
    return m;
  }
  void title(gui::Menu& m, const std::string& name) {
    if (ownerDrawn_) m.setTitle("~" + name + kFiveBlanks);
  }
  void add(gui::Menu& m, const std::string& caption, Value action, const Value& help) {
    m.addItem(gui::MenuItem{caption, std::move(action), 0, attribute_, nullptr, {}});
    if (status_) m.cargo.asArray()->items.push_back(help);
  }
  void separator(gui::Menu& m, bool withHelp = true) {
    m.addItem(gui::MenuItem{"", Value(), gui::menu::Separator, attribute_, nullptr, {}});
    if (status_ && withHelp) m.cargo.asArray()->items.emplace_back();
  }

  gui::MenuBar& bar_;
  bool status_ = false, ownerDrawn_ = false;
  int attribute_ = 0;
};

}  // namespace

Value CREATEMENUSYSTEM(const std::shared_ptr<gui::MenuBar>& bar, Value& quick, const std::string& rootIdIn) {
  if (!bar) return Value();
  BarBuilder b(*bar);
  const int lang = R_NYELVM();
  quick = Value::array();
  const std::string rootId = rootIdIn.empty() ? "MENU" : rootIdIn;
  MENUFELD(rootId, bar, quick);
  const std::string settingsName = txt("Beállítások", "Einstellungen", "Settings");
  const std::string toolsName = txt("Segédeszközök", "Werkzeuge", "Tools");
  Value last;

  // Settings.
  auto settings = b.make(settingsName, rText({"~Beállítások", "Einstellungen", "Options", ""}));
  b.title(*settings, settingsName);
  if (b.status_) {
    bar->itemMarkedBlock = helpBlock();
    bar->cargo = Value::array({helpEntry(txt("Segítség, céginfo", "Hilfe, Firma", "Help, Company")),
                               helpEntry(txt("Feldolgozási menü", "Haupt Menü", "Main menu")), helpEntry(settingsName),
                               helpEntry(toolsName)});
  }
  for (const SettingsItem& it : kSettings) {
    if (!*it.caption.hu) {
      b.separator(*settings);
      continue;
    }
    const std::string caption = it.iText ? txt(it.caption.hu, it.caption.de, it.caption.en) : rText(it.caption);
    const Value help = it.iText ? helpEntry(caption) : helpEntry(rText(it.help));
    b.add(*settings, caption, it.call ? dispatchBlock(it.call) : directBlock(it.direct, {}, caption), help);
  }
  // Item 27 has no help entry.
  settings->addItem(gui::MenuItem{"Betűméret hangolás", dispatchBlock("RFontNagyit()"), 0, b.attribute_, nullptr, {}});
  bar->addSubmenu(settings, b.attribute_);
  last = Value(rt::ObjectPtr(settings));

  // Tools: the utility module is built in, so the menu is always there.
  {
    auto tools = b.make(lang == 1 ? std::string(rt::utf8Left(toolsName, 5)) : toolsName,
                        rText({"~Segédeszközök", "Dienstprogramme", "Tools", "Pomocna sredstva"}));
    b.title(*tools, toolsName);
    const std::string calendar = rText({"~Naptár", "Kalendar", "Calendar", "Kalendar"});
    b.add(*tools, calendar, dispatchBlock("Napt_()"), helpEntry(calendar));
    if (lang == 1) {
      const std::string calc = "~Számológép";
      b.add(*tools, calc, dispatchBlock("Calc_()"), helpEntry(calc));
    }
    b.add(*tools, "Névnapok", dispatchBlock("ZtNevNap_()"), Value());
    if (VANDBFILE("SZMINTA")) {
      b.separator(*tools, lang == 1);
      const Value help = lang == 1 ? helpEntry("Szövegminták karbantartása. Karakteres mezőknél Alt+Betű kombinációval szöveg gyors rögzítését teszi lehetővé.")
                                   : Value();
      tools->addItem(gui::MenuItem{rText({"Szövegminták", "Text Formel", "Text patterns", "Text patterns"}),
                                   dispatchBlock("DBKarbSzM()"), 0, b.attribute_, nullptr, {}});
      if (b.status_ && lang == 1) tools->cargo.asArray()->items.push_back(help);
    }
    if (VANDBFILE("START") && lang == 1) {
      b.separator(*tools);
      b.add(*tools, rText({"~Rendszerindítás támogatása", "", "", ""}), dispatchBlock("StartSegit()"),
            helpEntry("Rendszerindítás támogatása az elvégzendő teendők felsorolásával"));
    }
    bar->addSubmenu(tools, b.attribute_);
    last = Value(rt::ObjectPtr(tools));
  }

  // Lists, when the saved-list table is there.
  if (util::logicalIfExists("VANKIMUT", {}, false)) {
    const std::string name = txt("Listák, kimutatások", "Listen, Reporte", "Lists, reports");
    auto lists = b.make(name.substr(0, name.find(',')), "~" + name);
    b.title(*lists, name);
    struct ListItem {
      Texts caption, help;
      Value query, own;
    } items[] = {
        {{"Listák", "Öffentliche Listen", "Public lists", ""},
         {"Listák, amiket a felhasználó a program által kínált listák testreszabásával alakított ki (listán Alt+F).", "Listen", "Lists", ""}, Value(), Value()},
        {{"Kimutatások", "Öffentliche Ausweise", "Public reports", ""},
         {"Leválogatások, amiket a felhasználó a program által kínált listák testreszabásával alakított ki (listán Alt+F).", "Selektionsausweise", "Selection statements", ""}, Value(1), Value()},
        {{"", "", "", ""}, {"", "", "", ""}, Value(), Value()},
        {{"Saját listák", "Vertrauliche Listen", "Classified lists", ""},
         {"Személyreszabott (csak saját használatra kijelölt) listák", "Vertrauliche massgeschneiderte Listen", "Classified tailored lists", ""}, Value(), Value(true)},
        {{"Saját kimutatások", "Vertrauliche Ausweise", "Classified reports", ""},
         {"Személyreszabott (csak saját használatra kijelölt) kimutatások", "Vertrauliche massgeschneiderte Ausweise", "Classified tailored statements", ""}, Value(1), Value(true)},
    };
    for (const ListItem& it : items) {
      if (!*it.caption.hu) {
        b.separator(*lists);
        continue;
      }
      const std::string caption = txt(it.caption.hu, it.caption.de, it.caption.en);
      b.add(*lists, caption, directBlock("KIMLST", {it.query, it.own}, caption), helpEntry(txt(it.help.hu, it.help.de, it.help.en)));
    }
    bar->addSubmenu(lists, b.attribute_);
    last = Value(rt::ObjectPtr(lists));
    if (rt::functionExists("KIMUTFELD")) {
      std::vector<Value> args{quick};
      rt::callFunction("KIMUTFELD", rt::Args(std::span<Value>(args)));
      if (args[0].isArray()) quick = args[0];
    }
  }
  return last;
}

void DBKARBSZM() {
  Value patterns;
  rt::findVar("szminta", patterns);
  if (!patterns.isArray()) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(txt("A szövegminták táblája (SZMINTA) nincs leírva az adatszótárban !",
                                                                   "Die Tabelle der Textformeln (SZMINTA) ist nicht beschrieben !",
                                                                   "The table of text patterns (SZMINTA) is not described !"))});
    return;
  }
  callOrSay("DBKARB", {patterns}, "Szövegminták");
  DB_CLOSEALL();
}

namespace mainbar_detail {
std::vector<std::string> dispatchedCalls() {
  std::vector<std::string> out;
  for (const SettingsItem& it : kSettings)
    if (it.call) out.emplace_back(it.call);
  for (const char* c : {"RFontNagyit()", "Napt_()", "Calc_()", "ZtNevNap_()", "DBKarbSzM()", "StartSegit()"}) out.emplace_back(c);
  return out;
}
}  // namespace mainbar_detail

VAB_REGISTER(menu_mainbar) {
  rt::registerFunction("CREATEMENUSYSTEM", [](rt::Args a) {
    auto bar = a[1].isObject() ? std::dynamic_pointer_cast<gui::MenuBar>(a[1].asObject()) : nullptr;
    Value quick;
    const Value last = CREATEMENUSYSTEM(bar, quick, a[3].stringOr(""));
    if (a.count() >= 2) a.ref(2) = quick;
    return last;
  }, 1, 3);
  rt::registerEntryPoint("DBKARBSZM", [](rt::Args) { DBKARBSZM(); return Value(); }, 0, 0);
}

}  // namespace vab
