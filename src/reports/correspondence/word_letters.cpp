#include "reports/correspondence/word_letters.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/gui/controls.h"
#include "platform/office/word_template.h"
#include "platform/os/file_opener.h"
#include "platform/os/process_runner.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/numbers.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/words.h"
#include "util/workarea_save.h"

namespace vab::reports {

using rt::Value;
using util::callIfExists;
namespace fs = std::filesystem;

namespace {

std::string say(const std::string& text, const Value& title = {}, const Value& captions = {}, const Value& letters = {}) {
  return rt::upper(callIfExists("RMESSAGEBOX", {Value(), title, Value(text), captions, letters}).stringOr(""));
}

std::string trimmed(const Value& v) { return v.isString() ? std::string(rt::alltrim(v.asString())) : std::string(); }

std::string codeText(const Value& v) {
  if (v.isNumeric()) return std::string(rt::alltrim(rt::str(v.asNumber(), 10, 0)));
  return trimmed(v);
}

// The substitution marker, one character ("@" while no marker file gives another).
std::string marker() {
  const std::string m = callIfExists("CSERECHAR").stringOr("@");
  if (m.empty()) return "@";
  return std::string(rt::utf8Left(m, 1));
}

// WMAKROERROR: the substitution error report; the failed expression gives "".
void reportSubstitutionError(const rt::ErrorInfo& e, const std::string& paragraph) {
  std::string text = paragraph;
  if (e.subSystem == "BASE") {
    text += "|" + e.description;
    text += "|" + e.operation;
    for (const Value& a : e.args) text += "|" + DATATOSTR(a);
  }
  text += "|A helyettesítés kifejezése hibás ! Javítsa !";
  callIfExists("RMESSAGEBOX", {Value(), Value("Helyettesítési hiba !"), Value(text)});
}

// One expression in restricted mode: fields, variables, literals, operators and pure functions;
// anything else is refused at compile time and reported, and nothing of it runs.
std::string substitute(const std::string& expr, const std::string& paragraph) {
  rt::PrivateScope scope;
  scope.declare("cMakro", Value(expr));
  // Without an error block a fault comes back here as an exception; the caller's block returns after.
  const Value old = rt::setErrorBlock(Value());
  scope.declare("bOldError", old);
  struct Restore {
    Value block;
    ~Restore() { rt::setErrorBlock(block); }
  } restore{old};
  rt::ErrorInfo info;
  try {
    const Value v = rt::macroCompile(expr, rt::MacroMode::Restricted)->eval();
    if (v.isString()) return v.asString();
    info = rt::makeError(rt::EG_ARG, "+", "Argument error", {Value(""), v});
  } catch (const rt::RuntimeError& e) {
    info = e.info();
  } catch (const rt::BreakSignal&) {
    info = rt::makeError(rt::EG_ARG, "BREAK", "Argument error");
  }
  rt::assignVar("cMakro", Value(""));
  reportSubstitutionError(info, paragraph);
  return {};
}

std::string extOf(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// A work folder of this call, removed with everything in it on every way out.
struct WorkFolder {
  std::string path;
  WorkFolder() {
    std::string tmpl = rt::workDir() + "/WKP" + "XXXXXX";
    if (::mkdtemp(tmpl.data())) path = tmpl;
  }
  ~WorkFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// The partner's variables for the expressions (the current record of the current area).
void fillPartner(table::WorkArea& w) {
  std::string name = trimmed(w.fieldGet(2)), rest;
  if (rt::utf8Length(name) > 40) DARABOL(name, rest, 40);
  rt::assignVar("cCegNev", Value(name));
  rt::assignVar("cCegNevF", Value(rest));
  rt::assignVar("aCegCim", callIfExists("CIMGEN", {Value(true)}));
  std::string tax;
  if (rt::functionExists("PARTADOPOS")) {
    const int pos = static_cast<int>(rt::callFunction("PARTADOPOS").numberOr(0));
    if (pos > 0 && pos <= w.fieldCount()) {
      const std::string number = trimmed(w.fieldGet(pos));
      if (!number.empty()) tax = "Adószám : " + number;
    }
  }
  rt::assignVar("cAdoszam", Value(tax));
}

struct RunState {
  std::vector<std::string> kept;  // filled files left for the user after a failed print
  std::string firstFailure;
};

void printOrKeep(const std::string& path, int copies, bool workFile, RunState* run) {
  const std::string err = printFilledDocument(path, copies);
  if (err.empty()) {
    std::error_code ec;
    if (workFile) fs::remove(path, ec);
    return;
  }
  if (run) {
    if (run->firstFailure.empty()) run->firstFailure = err;
    run->kept.push_back(path);
    return;
  }
  say(err);
}

}  // namespace

std::string SZOVEGCSERE(const std::string& paragraph, std::string& last) {
  const std::string mark = marker();
  std::string result, rest = paragraph;
  for (;;) {
    const size_t open = rest.find(mark);
    if (open == std::string::npos) return result + rest;
    result += rest.substr(0, open);
    rest = rest.substr(open + mark.size());
    const size_t close = rest.find(mark);
    if (close == std::string::npos) {
      say(paragraph + "|A helyettesítés jelek páratlanok !", Value("Hibás sor !"));
      return {};
    }
    const std::string expr = rest.substr(0, close);
    rest = rest.substr(close + mark.size());
    last = substitute(expr, paragraph);
    result += last;
  }
}

std::string printFilledDocument(const std::string& path, int copies) {
  if (os::findProgram("soffice").empty())
    return "A Word minta nyomtatásához LibreOffice kell: a soffice program nem található.|A kitöltött dokumentum megmaradt: " + path;
  WorkFolder out;
  if (out.path.empty()) return "A nyomtatás munkakönyvtára nem hozható létre.|A kitöltött dokumentum megmaradt: " + path;
  const os::RunResult conv = os::runAndWait({"soffice", "--headless", "--convert-to", "pdf", "--outdir", out.path, path});
  const std::string pdf = (fs::path(out.path) / (fs::path(path).stem().string() + ".pdf")).string();
  std::error_code ec;
  if (!conv.ok() || !fs::is_regular_file(pdf, ec))
    return "A soffice nem alakította PDF-be a dokumentumot.|A kitöltött dokumentum megmaradt: " + path;
  if (os::findProgram("lp").empty()) return "A nyomtatáshoz az lp program kell, nem található.|A kitöltött dokumentum megmaradt: " + path;
  std::vector<std::string> lp{"lp"};
  if (copies > 1) {
    lp.push_back("-n");
    lp.push_back(std::to_string(copies));
  }
  lp.push_back("--");
  lp.push_back(pdf);
  if (!os::runAndWait(lp).ok()) return "Az lp nem vette át a nyomtatást.|A kitöltött dokumentum megmaradt: " + path;
  return {};
}

namespace {

// One partner's document; a run of several partners collects the failed prints in `run` and
// tells them once at its end.
bool fillOne(const std::string& templ, const std::string& newName, RunState* run) {
  const bool named = !newName.empty();
  std::string target = newName;
  bool workFile = false;
  if (!named) {
    const std::string stem = fs::path(templ).stem().string() + "_";
    target = rt::createUniqueFile(rt::workDir(), stem, extOf(templ));
    workFile = true;
  }
  const std::string err = office::fillTemplate(templ, target, [](const std::string& text, std::size_t) -> std::optional<std::string> {
    if (text.find(marker()) == std::string::npos) return std::nullopt;
    std::string last;
    return std::string(rt::rtrim(SZOVEGCSERE(text, last)));
  });
  if (!err.empty()) {
    std::error_code ec;
    if (workFile) fs::remove(target, ec);
    say(err);
    return false;
  }
  if (!named) {
    printOrKeep(target, 1, true, run);
    return true;
  }
  const std::string answer = say("A keletkezett dokumentumot", Value(), Value("Nyomtatja/Szerkeszti/Menti"), Value("NMS"));
  if (answer == "N") {
    printOrKeep(target, firmBegins("BUV") ? 2 : 1, false, run);
  } else if (answer == "S") {
    const std::string opened = os::openFileWithDesktop(target);
    if (!opened.empty()) say(opened);
    else say("Tovább");
  }
  return true;
}

}  // namespace

bool KLWORDKIIR(const std::string& templ, const std::string& newName) { return fillOne(templ, newName, nullptr); }

void WKORLEVEL(rt::Args a) {
  Value localTempl, localReuse, localAll;
  Value& templ = a.count() >= 2 ? a.ref(2) : localTempl;
  Value& reuse = a.count() >= 3 ? a.ref(3) : localReuse;
  Value& all = a.count() >= 4 ? a.ref(4) : localAll;
  const std::string newName = trimmed(a[5]);
  const bool listMode = !rt::isEmpty(a[1]);

  rt::PrivateScope scope;
  scope.declare("cCegNev", Value(""));
  scope.declare("cCegNevF", Value(""));
  scope.declare("aCegCim", Value::array());
  scope.declare("cAdoszam", Value(""));

  if (templ.isString() && !listMode && !reuse.isLogical()) {
    reuse = Value(say("Az előző körlevél mintát aktualizálja ?", Value(), Value(), Value("IN")) != "N");
    if (!reuse.asLogical()) templ = Value();
  }
  if (a.count() >= 4 && !all.isLogical())
    all = Value(say("Egy partnernek vagy mindegyik kiválaszottnak|nyomtat körlevelet ?", Value(), Value("Egynek/Mindnek"), Value("EM")) != "E");

  if (!templ.isString() || trimmed(templ).empty()) {
    gui::FileDialogOptions o;
    o.title = "Megnyitás";
    o.directory = rt::taskDataDir();
    for (const char* def : {"wkorlevel.docx", "wkorlevel.odt"})
      if (rt::findInDir(rt::taskDataDir(), def)) {
        o.fileName = def;
        break;
      }
    o.filters = {{"Word, OpenDocument (*.docx, *.odt)", "*.docx;*.odt;*.DOCX;*.ODT"}};
    const std::optional<std::string> chosen = gui::fileDialog(o);
    if (!chosen || chosen->empty()) {
      say("Nem adott meg minta állományt !");
      return;
    }
    templ = Value(*chosen);
  }
  const std::string templPath = rt::resolveTaskPath(trimmed(templ));
  // The template read once before any partner: a refused or damaged one is named and nothing is
  // filled, printed or written.
  {
    std::vector<std::string> paragraphs;
    const std::string err = office::readTemplateParagraphs(templPath, paragraphs);
    if (!err.empty()) {
      say(err);
      return;
    }
  }

  table::WorkAreas& areas = table::workAreas();
  table::WorkArea* partner = areas.currentArea();
  if (!partner) return;
  table::WorkArea* list = listMode ? areas.area(static_cast<int>(a[1].numberOr(0))) : nullptr;
  if (listMode && !list) return;
  const bool everyone = listMode && all.isLogical() && all.asLogical();
  const uint32_t partnerRec = partner->recNo(), listRec = list ? list->recNo() : 0;
  if (everyone) list->goTop();

  RunState run;

  // With one document name for several partners each gets its own file: the name's stem and the
  // partner code, so that no letter replaces another.
  const std::string ext = extOf(templPath);
  std::string named;
  if (!newName.empty()) {
    fs::path p(rt::resolveTaskPath(newName));
    if (extOf(p.string()) != ext) p.replace_extension(ext);
    named = p.string();
  }
  while (!listMode || !list->eof()) {
    if (listMode && list != partner) partner->goTo(static_cast<uint32_t>(list->fieldGet(1).numberOr(0)));
    fillPartner(*partner);
    std::string target = named;
    if (!named.empty() && everyone) {
      const fs::path p(named);
      target = (p.parent_path() / (p.stem().string() + codeText(partner->fieldGet(1)) + p.extension().string())).string();
    }
    if (!fillOne(templPath, target, &run)) break;
    if (!everyone) break;
    list->skip(1);
  }
  if (everyone) {
    list->goTo(listRec);
    if (list != partner) partner->goTo(partnerRec);
  }
  if (!run.kept.empty()) {
    std::string text = run.firstFailure;
    if (run.kept.size() > 1) text += "|További megmaradt dokumentumok: " + std::to_string(run.kept.size() - 1);
    say(text);
  }
}

namespace {

void FANYILATKPR(const Value& code) {
  if (say("Kíván fordítot adós nyilatkozatot nyomtatni ?", Value(), Value(), Value("IN")) != "I") return;
  const std::string dir = rt::taskDataDir();
  std::string templ, ext;
  for (const char* e : {".docx", ".odt"}) {
    if (const auto found = rt::findInDir(dir, std::string("WFANYLTK") + e)) {
      templ = (fs::path(dir) / *found).string();
      ext = e;
      break;
    }
  }
  if (templ.empty()) {
    say("Nem elérhető a WFANYLTK minta állomány (.docx vagy .odt) !");
    return;
  }
  Value save;
  if (DBSET(rt::publics::get("partner"), save, Value(1))) {
    table::WorkArea* w = table::workAreas().currentArea();
    if (w && w->seek(code, false)) {
      Value argv[] = {Value(), Value(templ), Value(false), Value(false), Value((fs::path(dir) / ("FANYIL" + ext)).string())};
      WKORLEVEL(rt::Args(std::span<Value>(argv)));
    }
  }
  DBREST(save);
}

}  // namespace

VAB_REGISTER(reports_word_letters) {
  using rt::Args;
  rt::registerFunction("WKORLEVEL", [](Args a) {
    WKORLEVEL(a);
    return Value();
  }, 0, 5);
  rt::registerFunction("KLWORDKIIR", [](Args a) {
    return Value(KLWORDKIIR(rt::resolveTaskPath(trimmed(a[1])), trimmed(a[5]).empty() ? std::string() : rt::resolveTaskPath(trimmed(a[5]))));
  }, 1, 5);
  rt::registerFunction("SZOVEGCSERE", [](Args a) {
    std::string last;
    const std::string out = SZOVEGCSERE(a[1].stringOr(""), last);
    if (a.count() >= 2) a.ref(2) = Value(last);
    return Value(out);
  }, 1, 2);
  rt::registerFunction("WMAKROERROR", [](Args a) {
    const rt::ErrorInfo* e = rt::errorFromValue(a[1]);
    reportSubstitutionError(e ? *e : rt::makeError(rt::EG_ARG, "", ""), a[2].stringOr(""));
    return Value();
  }, 0, 2);
  rt::registerFunction("FANYILATKPR", [](Args a) {
    FANYILATKPR(a[1]);
    return Value();
  }, 0, 1);
}

}  // namespace vab::reports
