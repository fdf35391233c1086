#include "print/text/paper.h"

#include <cmath>
#include <span>

#include "platform/gui/events.h"
#include "platform/gui/window.h"
#include "platform/print/printer_device.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/list_helpers.h"
#include "print/job/print_state.h"
#include "print/job/text_out.h"
#include "print/pdf/pdf_output.h"
#include "print/text/printer_codes.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/hungarian.h"

namespace vab {

using rt::Value;

namespace {

Value callOn(const Value& o, const char* method, std::vector<Value> args = {}) {
  return o.asObject()->callMethod(method, rt::Args(std::span<Value>(args)));
}
double member(const Value& o, const char* name) { return o.asObject()->getMember(name).numberOr(0); }

int paperClass() { return static_cast<int>(PAPIRELL(rt::publics::get("SMnPapir")).numberOr(1)); }

// The fit question: the text parts, captions and letters as they were put together.
struct Question {
  std::string text, captions, letters;
  void add(const std::string& t, const std::string& caption, const std::string& letter) {
    text += t;
    captions += caption;
    letters += letter;
  }
};

Question baseQuestion() {
  Question q;
  q.text = txt("A lista szűkösen fér el ebben a formában a lapon !|Kilép nyomtatás nélkül|vagy visszalép a listázandó "
               "oszlopok kijelöléséhez",
               "Diese Liste passt nur knapp auf Papier !|Drucken abbrechen|oder zu Kolumnenwahl zurückkehren",
               "This list barely fits on a page !|Quit without printing|or jump to column selection");
  q.captions = R_NYELV("Kilép", "Zurück", "Back", "Izlaz") + "/" +
               (R_NYELVM() == 1 ? std::string("Vissza oszlop választásra")
                                : R_NYELV("Lista oszlopot választ", "Kolumne wählen", "Select columns", "Odabran kolona"));
  q.letters = txt("KV", "AK", "QC");
  return q;
}

void addLandscape(Question& q) {
  q.add(txt("|vagy fekvő formátumot választ", "|oder Querformat wählen", "|or select landscape format"),
        txt("/Fekvő elrendezés", "/Querformat", "/Landscape"), txt("F", "Q", "L"));
}

// German quits with "A" as well, so A3 has a letter of its own there.
std::string a3Letter() { return R_NYELVM() == 2 ? "3" : "A"; }

std::string ask(const Question& q) {
  std::vector<Value> args{Value::array({Value(20), Value(13), Value(23), Value(64), Value(), Value(true), Value(5), Value(3)}),
                          Value(R_NYELV("Figyelem ! ", "Achtung ! ", "Attention !", "Obrati paznju !")),
                          Value(q.text + " ?"), Value(q.captions), Value(q.letters), Value()};
  if (!rt::functionExists("MESSAGEBOX")) return {};
  const Value a = rt::callFunction("MESSAGEBOX", rt::Args(std::span<Value>(args)));
  if (args[5].numberOr(0) == 27) return {};
  return rt::upper(a.stringOr(""));
}

bool isLetter(const std::string& answer, const std::string& letters, size_t index) {
  return !answer.empty() && index < letters.size() && answer[0] == letters[index];
}

// Ctrl+L to the thread's top window: the list goes back to its column selection.
void backToColumns() {
  rt::Task& task = rt::currentTask();
  if (auto w = gui::Window::topWindowOf(task)) gui::postKey(task, 12, w);
  else gui::postKey(task, 12);
}

void dropPdf(const Value& o) {
  callOn(o, "Destroy");
  rt::assignVar("oPrint", Value());
}

bool fitPdf(double w) {
  Value o = currentPrintObject();
  int attempt = 1;
  std::string paper = "A4";
  for (;;) {
    const double base = member(o, "nBetuSzel0");
    const double remembered = member(o, "nBetuSzel");
    double cw = base;
    o.asObject()->setMember("nBetuSzel", Value::number(cw));
    const Value pw = callOn(o, "PageWidth");
    const double pageWidth = rt::isEmpty(pw) ? 595 : pw.numberOr(595);
    const double mx = PDFMARGOX();
    const double usable = pageWidth - mx - std::min(mx, 15.0);
    if (w * cw <= usable) {
      if (remembered < base) callOn(o, "SetTextScaling", {Value::number(cw / base * 100)});
      return false;
    }
    while (w * cw > usable && cw > 0.1) cw -= 0.1;
    o.asObject()->setMember("nBetuSzel", Value::number(cw));
    if (base / cw > 2.5) {
      ListLayout& layout = listLayout();
      Question q = baseQuestion();
      if (attempt == 1 || (paper == "A3" && !layout.landscape)) {
        addLandscape(q);
        if (paper == "A4") q.add(txt("|vagy A3 formátumot választ", "|oder A3 Format wählen", "|or select A3 format"),
                                 txt("/A3 méret", "/A3 Format", "/A3 format"), a3Letter());
      } else {
        q.add(txt("|mindenképpen nyomtat", "|unbedingt drucken ", "|print anyway"),
              "/" + R_NYELV("Nyomtat", "Drucken", "Print", "Stampa"), std::string(1, "NDP"[R_NYELVM() - 1]));
      }
      const std::string a = ask(q);
      if (isLetter(a, q.letters, 0) || isLetter(a, q.letters, 1)) {
        util::callIfExists("ABLAKZAR");
        dropPdf(o);
        Value saved;
        if (rt::findVar("SMPdfSav", saved)) rt::publics::set("SMPdf", saved);
        if (isLetter(a, q.letters, 1)) backToColumns();
        return true;
      }
      const bool landscape = !a.empty() && std::string("FQL").find(a[0]) != std::string::npos;
      const bool a3 = q.letters.find(a3Letter()) != std::string::npos && a == a3Letter();
      if (landscape || a3) {
        attempt = 2;
        if (landscape) layout.landscape = true;
        else paper = "A3";
        dropPdf(o);
        RPRINTINIT(Value(true), Value(layout.landscape), Value(paper));
        o = currentPrintObject();
        if (!LPDF(o)) return false;
        continue;
      }
    }
    const double s = std::round(cw / base * 100 - 0.5);
    cw = std::round(base * s / 100 * 10) / 10;
    o.asObject()->setMember("nBetuSzel", Value::number(cw));
    callOn(o, "SetTextScaling", {Value::number(cw / base * 100)});
    return false;
  }
}

bool fitGraphic(const Value& line, double w) {
  auto p = currentRPrinter();
  if (!p) return false;
  if (p->nFontMeretX == 0) p->SetFont(SMPRFONT_G());
  const double printable = p->aPSize.empty() ? 0 : p->aPSize[0];
  if (w * p->nFontMeretX + p->nBalMargo <= printable) return false;
  double fw = p->fontWidth();
  while (w * fw + p->nBalMargo > printable && fw > 1) p->setFontWidth(--fw);
  if (fw > 0 && p->nFontMeretX / fw > 2.5) {
    Question q = baseQuestion();
    q.add(txt(", nyomtat ebben a formában", ", in diesem Format drucken", ", print this way"),
          "/" + R_NYELV("Nyomtat", "Drucken", "Print", "Stampa"), std::string(1, "NDP"[R_NYELVM() - 1]));
    if (!p->landscape()) addLandscape(q);
    const std::string a = ask(q);
    if (isLetter(a, q.letters, 0) || isLetter(a, q.letters, 1)) {
      RPRINTCLOSE();
      util::callIfExists("ABLAKZAR");
      if (isLetter(a, q.letters, 1)) backToColumns();
      return true;
    }
    if (isLetter(a, q.letters, 3)) {
      RPRINTCLOSE();
      RPRINTINIT(Value(true), Value(true));
      listLayout().landscape = true;
      return PAPIRSZEL(line);
    }
  }
  if (fw > 0) p->nCPI = 10 / (fw / p->nFontMeretX);
  return false;
}

bool fitText(double w) {
  int p = paperClass();
  bool result = false;
  while (w > paperLineWidth(4, p) && print::PrinterDevice::printFile().empty()) {
    std::vector<Value> args{Value::array({Value(20), Value(13), Value(23), Value(64), Value(), Value(true), Value(5), Value(3)}),
                            Value(), Value("A lista nem fér el a beállított papíron !|Váltsunk papírt ?"),
                            Value("Visszalép"), Value("INV"), Value()};
    std::string a;
    if (rt::functionExists("MESSAGEBOX")) a = rt::upper(rt::callFunction("MESSAGEBOX", rt::Args(std::span<Value>(args))).stringOr(""));
    if (args[5].numberOr(0) == 27 || a.empty()) a = "V";
    if (a == "I") {
      PAPIRVALT();
      p = paperClass();
      continue;
    }
    if (a == "V") result = true;
    break;
  }
  int pitch = 4;
  if (w <= paperLineWidth(4, p))
    while (pitch > 0 && w <= paperLineWidth(pitch, p)) --pitch;
  if (p == 3 && w > paperLineWidth(4, 3) && VANLANDSCAPE()) {
    ListLayout& layout = listLayout();
    layout.pageLength = 42;
    layout.landscape = true;
    pitch = 4;
    if (w < paperLineWidth(4, 2))
      while (pitch > 0 && w <= paperLineWidth(pitch, 2)) --pitch;
  }
  Value block;
  if (!(rt::findVar("FuSpPrintV", block) && block.isBlock())) {
    pitch = std::clamp(pitch + 1, 1, 4);
    PRINTCODES(PR_VEZ(pitch));
  }
  return result;
}

Value boxSpec() {
  return Value::array({Value(6), Value(15), Value(16), Value(55), Value(), Value(true), Value(9), Value(1), Value::number(-1.0)});
}

}  // namespace

ListLayout& listLayout() { return printState().listLayout; }

int paperLineWidth(int pitch, int paperClassIn) {
  static const int widths[4][3] = {{136, 111, 80}, {163, 133, 96}, {233, 190, 137}, {272, 220, 160}};
  const int p = std::clamp(pitch, 1, 4), c = std::clamp(paperClassIn, 1, 3);
  return widths[p - 1][c - 1];
}

bool PAPIRSZEL(const Value& line) {
  const double w = line.isString() ? static_cast<double>(rt::callFunction("LEN", {line}).numberOr(0)) : 0;
  if (graphicPrint()) {
    if (LPDF(currentPrintObject())) return fitPdf(w);
    return fitGraphic(line, w);
  }
  return fitText(w);
}

void PAPIRVALT() {
  const bool landscape = VANLANDSCAPE();
  std::vector<std::string> entries = {"Széles  (382 mm)", "Közepes (320 mm)", "Keskeny (210 mm)"};
  if (VANBLOKK()) entries.push_back("Blokk szélesség");
  int current = static_cast<int>(rt::publics::get("SMnPapir").numberOr(1));
  if (landscape) {
    current = std::max(current - 2, 1);
    rt::publics::set("SMnPapir", Value(current));
    entries = {"Álló  A4", "Fekvő A4", "Álló  A3", "Fekvő A3"};
  }
  const int choice = printChoice(entries, entries, "Papírszélesség ", current, boxSpec());
  if (choice > 0) {
    if (!landscape) {
      rt::publics::set("SMnPapir", Value(choice));
      util::callIfExists("PARSAV");
    } else {
      // Portrait A4 is the narrow class; the other three papers take the medium width.
      rt::publics::set("SMnPapir", Value(choice == 1 ? 3 : 2));
    }
  }
}

void SORVALT() {
  const std::vector<std::string> entries = {"Nincs üres sor", "Egy üres sor van", "Két üres sor van"};
  std::vector<std::string> descriptions;
  for (const auto& e : entries) descriptions.push_back("A listán " + H_LOWER(e) + " az adatsorok között");
  const int choice = printChoice(entries, descriptions, "Sorsűrűség",
                                 static_cast<int>(rt::publics::get("SMnSorem").numberOr(1)), boxSpec());
  if (choice > 0) {
    rt::publics::set("SMnSorem", Value(choice));
    util::callIfExists("PARSAV");
  }
}

VAB_REGISTER(print_paper) {
  using rt::Args;
  rt::registerFunction("PAPIRSZEL", [](Args a) { return Value(PAPIRSZEL(a[1])); }, 0, 1);
  rt::registerFunction("PAPIRVALT", [](Args) { PAPIRVALT(); return Value(); }, 0, 0);
  rt::registerEntryPoint("SORVALT", [](Args) { SORVALT(); return Value(); }, 0, 0);
}

}  // namespace vab
