#include "print/pdf/pdf_output.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

#include <filesystem>
#include <mutex>

#include "platform/gui/fiber.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "print/graphic/rprinter.h"
#include "print/pdf/pdf_object.h"
#include "print/preview/printing_window.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/libraries.h"

namespace vab {

using rt::Value;

namespace {

constexpr const char* kLibrary = "QPDF_XPP";

Value makePdf(rt::Args a) {
  const std::string paper = a[1].stringOr("");
  return Value(rt::ObjectPtr(std::make_shared<QPdf>(paper.empty() ? "A4" : paper)));
}

Value callOn(const Value& o, const char* method, std::vector<Value> args = {}) {
  return o.asObject()->callMethod(method, rt::Args(std::span<Value>(args)));
}

double member(const Value& o, const char* name) { return o.asObject()->getMember(name).numberOr(0); }

// Whether the object has the member; a foreign PDF object may lack one.
bool hasMember(const Value& o, const char* name) {
  const Value old = rt::setErrorBlock(Value());
  bool found = true;
  try {
    o.asObject()->getMember(name);
  } catch (const rt::RuntimeError&) {
    found = false;
  }
  rt::setErrorBlock(old);
  return found;
}

bool varExists(const char* name) {
  Value v;
  return rt::findVar(name, v);
}

bool isYes(const Value& answer) {
  const std::string a = rt::upper(answer.stringOr(""));
  return !a.empty() && std::string("IJY").find(a[0]) != std::string::npos;
}

std::string ask(const std::string& text, const std::string& captions, const std::string& letters) {
  return util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text), Value(captions), Value(letters)})
      .stringOr("");
}

bool fileExists(const std::string& name) {
  std::string path;
  std::error_code ec;
  return rt::tryResolvePath(rt::taskDataDir(), name, path) && std::filesystem::is_regular_file(path, ec);
}

std::string resolved(const std::string& name) {
  std::string path;
  return rt::tryResolvePath(rt::taskDataDir(), name, path) ? path : name;
}

size_t lastSeparator(const std::string& s) { return s.find_last_of("\\/"); }

std::optional<std::string> qtSaveDialog(const SaveDialogRequest& r) {
  QPointer<QFileDialog> dlg = new QFileDialog(nullptr, QString::fromStdString(r.title));
  dlg->setAttribute(Qt::WA_DeleteOnClose, false);
  dlg->setOption(QFileDialog::DontUseNativeDialog);
  dlg->setAcceptMode(QFileDialog::AcceptSave);
  dlg->setFileMode(QFileDialog::AnyFile);
  dlg->setNameFilter(QString::fromStdString(r.filter));
  dlg->setDefaultSuffix(QString::fromStdString(r.defaultExt));
  dlg->setDirectory(QString::fromStdString(rt::taskDataDir()));
  dlg->selectFile(QString::fromStdString(r.name));
  dlg->setWindowModality(Qt::ApplicationModal);
  bool done = false;
  rt::Task* task = &rt::currentTask();
  QObject::connect(dlg, &QDialog::finished, [&done, task](int) {
    done = true;
    gui::wakeTask(*task);
  });
  dlg->open();
  gui::waitUntil([&] { return done || !dlg; });
  std::optional<std::string> result;
  if (dlg && dlg->result() == QDialog::Accepted && !dlg->selectedFiles().isEmpty())
    result = dlg->selectedFiles().front().toStdString();
  delete dlg.data();
  return result;
}

std::mutex dialogMutex;
SaveDialog& dialogSlot() {
  static SaveDialog d = qtSaveDialog;
  return d;
}

}  // namespace

void setSaveDialog(SaveDialog dialog) {
  std::lock_guard lock(dialogMutex);
  dialogSlot() = dialog ? std::move(dialog) : SaveDialog(qtSaveDialog);
}

std::optional<std::string> askSaveName(const SaveDialogRequest& request) {
  SaveDialog d;
  {
    std::lock_guard lock(dialogMutex);
    d = dialogSlot();
  }
  return d(request);
}

bool LOADPDFDLL(Value* handle) {
  const int64_t h = DLLLOAD_R(Value(kLibrary));
  if (handle) *handle = Value(static_cast<long long>(h));
  if (h > 0 && !rt::functionExists("QPdfN")) rt::registerFunction("QPdfN", makePdf, 0, 1);
  return h > 0;
}

double PDFMARGOX() {
  Value m;
  const double setting = rt::findVar("SMBalMargo", m) && !rt::isEmpty(m) ? m.numberOr(0) : 0;
  return std::max(20.0, setting);
}

double PDFMARGOY() { return 20; }

void VARYPDFFONT(const Value& o, const Value& codeArg) {
  if (rt::isEmpty(codeArg) || !o.isObject()) return;
  const int code = static_cast<int>(codeArg.numberOr(0));
  const double w0 = member(o, "nBetuSzel0"), w = member(o, "nBetuSzel");
  // Widths are always made by these divisions, so equality finds the pitch again.
  auto setWidth = [&](double v) { o.asObject()->setMember("nBetuSzel", Value::number(v)); };
  switch (code) {
    case 1: setWidth(w0); break;
    case 2: setWidth(w0 / 1.2); break;
    case 3:
      if (w == w0 / 1.2) setWidth(w0 / 2);
      else if (w == w0) setWidth(w0 / 1.66);
      break;
    case 4:
      if (w == w0 / 2) setWidth(w0 / 1.2);
      else if (w == w0 / 1.66) setWidth(w0);
      break;
    case 5: callOn(o, "SelectFont", {o.asObject()->getMember("nCourierB")}); break;
    case 6: callOn(o, "SelectFont", {o.asObject()->getMember("nCourier")}); break;
    case 7: callOn(o, "SetTextUnderline", {Value(1)}); break;
    case 8: callOn(o, "SetTextUnderline", {Value(0)}); break;
    case 12:
    case 13: {
      const bool on = code == 12;
      if (!hasMember(o, "nCourierI")) {
        callOn(o, "SetFontFlags", {Value(), Value(), Value(), Value(), Value(on ? 1 : 0)});
        break;
      }
      const Value sel = callOn(o, "SelectedFont");
      const Value plain = o.asObject()->getMember("nCourier"), italic = o.asObject()->getMember("nCourierI");
      if (on) callOn(o, "SelectFont", {rt::valuesEqual(sel, plain, true) ? italic : o.asObject()->getMember("nCourierIB")});
      else callOn(o, "SelectFont", {rt::valuesEqual(sel, italic, true) ? plain : o.asObject()->getMember("nCourierB")});
      break;
    }
    default: break;
  }
  if (code <= 4) callOn(o, "SetTextScaling", {Value::number(w0 != 0 ? member(o, "nBetuSzel") / w0 * 100 : 100)});
}

void NYOMTATBMPPDF(const std::string& file, double col1, double row1, double col2, double row2) {
  const Value o = currentPrintObject();
  if (!LPDF(o)) return;
  const Value id = callOn(o, "AddImageFromFile", {Value(file), Value(0)});
  if (rt::isEmpty(id)) return;
  callOn(o, "SelectImage", {id});
  const double mag = member(o, "nBetuMag");
  const double width = (col2 - col1) * member(o, "nBetuSzel0");
  const double height = std::abs(row2 - row1) * mag;
  const double x = PDFMARGOX() + col1 * member(o, "nBetuSzel");
  const double y = PDFMARGOY() + (std::min(row1, row2) - 0.75) * mag;
  callOn(o, "FitImage", {Value::number(x), Value::number(y), Value::number(width), Value::number(height), Value(0),
                         Value(1), Value(0)});
}

std::string CHARTRIM(const std::string& text, double& removed) {
  const std::string trimmed(rt::ltrim(text));
  removed = static_cast<double>(rt::utf8Length(text) - rt::utf8Length(trimmed));
  return trimmed;
}

std::string OUTPDFFILE(const Value& nameArg, const Value& extArg) {
  QPointer<QWidget> focus = QApplication::focusWidget();
  std::string ext = extArg.stringOr("");
  if (ext.empty()) ext = "pdf";
  std::string name = nameArg.stringOr("");
  Value override;
  if (rt::findVar("cPdfName", override) && override.isString() && !override.asString().empty())
    name = override.asString();
  if (!name.empty()) {
    // A name given in a variable skips the dialog only inside the data directory; anything
    // else is offered in the dialog.
    if (varExists("lPdfNNemKPT") && rt::insideTaskDataDir(name)) return name;
    // Directory first, so a dot in a folder name does not cut the name.
    if (const size_t sep = lastSeparator(name); sep != std::string::npos) name = name.substr(sep + 1);
    if (const size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    if (varExists("lPdfNNemK")) return name;
  }
  SaveDialogRequest req{"Mentés", rt::upper(ext) + " (*." + ext + ")", "*." + ext, ext, name};
  std::string result;
  for (;;) {
    const std::optional<std::string> chosen = askSaveName(req);
    if (!chosen || chosen->empty()) {
      const std::string answer = ask(txt("Nem adott meg állománynevet !|Kilép ?", "Keine Name angegeben !|Verlassen ?", "No filename input !|Exit ?"),
                                     "", "IN");
      // Esc on the question leaves as yes does.
      if (isYes(Value(answer)) || rt::alltrim(answer).empty()) break;
      continue;
    }
    if (fileExists(*chosen)) {
      const std::string rename(1, "VUR"[R_NYELVM() - 1]);
      const std::string a =
          rt::upper(ask(txt("Ilyen nevű állomány már létezik !|Felülírja vagy változtatja a nevet ?",
                            "Datei unter dieser Name existiert schon !|Überschreiben oder umbenennen ?",
                            "File with this name already exists !|Overwrite or rename ?"),
                        txt("Változtat", "Umbenennen", "Rename"), "IN" + rename));
      if (a == rename) {
        const size_t sep = lastSeparator(*chosen);
        req.name = sep == std::string::npos ? *chosen : chosen->substr(sep + 1);
        continue;
      }
      if (a == "N") break;
    }
    result = *chosen;
    break;
  }
  if (focus) focus->setFocus();
  return result;
}

void PDFSAVE(const Value& nameArg, Value* oldFile, Value* dir) {
  std::string name = nameArg.stringOr("");
  if (name.empty()) return;
  if (rt::upper(name).find(".PDF") == std::string::npos) name += ".pdf";
  if (dir) {
    if (!dir->isString()) {
      SaveDialogRequest req{"Mentés", "PDF file (*.pdf)", "*.pdf", ".pdf", name};
      const std::optional<std::string> chosen = askSaveName(req);
      if (chosen && lastSeparator(*chosen) != std::string::npos) {
        name = *chosen;
        *dir = Value(name.substr(0, lastSeparator(name) + 1));
      }
    } else {
      name = dir->asString() + name;
    }
  }
  if (oldFile && oldFile->isString() && fileExists(name)) {
    std::string base = rt::upper(name);
    for (size_t at; (at = base.find(".PDF")) != std::string::npos;) base.erase(at, 4);
    static const std::string suffixes = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string aside;
    for (char c : suffixes) {
      aside = base + c + ".pdf";
      if (!fileExists(aside)) break;
    }
    std::error_code ec;
    std::string to;
    // Nothing is overwritten: when no free name is left or the move fails, the save is given up.
    if (fileExists(aside) || !rt::tryResolvePath(rt::taskDataDir(), aside, to) ||
        (std::filesystem::rename(resolved(name), to, ec), ec)) {
      util::callIfExists("RMESSAGEBOX",
                         {Value(), Value(),
                          Value(txt("A régi állomány nem tehető félre, a mentés elmarad: ",
                                    "Die alte Datei kann nicht beiseite gelegt werden, nicht gespeichert: ",
                                    "The old file cannot be moved aside, nothing saved: ") +
                                name)});
      return;
    }
    *oldFile = Value(aside);
  }
  const std::string shown = FROM_WIN(name);
  PRNTJELZ(Value(false), Value(), Value(txt(shown + " állomány létrehozása", shown + " Datei wird erschaffen",
                                            "Creating file " + shown)));
  const Value o = currentPrintObject();
  const bool saved = o.isObject() && callOn(o, "SaveToFile", {Value(name)}).logicalOr(false);
  if (saved) {
    if (varExists("cPdfFileName")) rt::assignVar("cPdfFileName", Value(resolved(name)));
    gui::waitUntil([] { return false; }, 500);
  }
  util::callIfExists("ABLAKZAR");
  if (!saved)
    util::callIfExists("RMESSAGEBOX", {Value(), Value(),
                                       Value(txt("Az állomány nem jött létre: ", "Die Datei wurde nicht erstellt: ",
                                                 "The file was not created: ") +
                                             name)});
}

VAB_REGISTER(print_pdf_output) {
  using rt::Args;
  registerLibraryModule(kLibrary, {{"QPDFN", makePdf}});
  rt::registerFunction("LOADPDFDLL", [](Args a) {
    Value h;
    const bool ok = LOADPDFDLL(&h);
    if (a.count() >= 1) a.ref(1) = h;
    return Value(ok);
  }, 0, 1);
  rt::registerFunction("LPDF", [](Args) { return Value(LPDF(currentPrintObject())); }, 0, 0);
  rt::registerFunction("PDFMARGOX", [](Args) { return Value::number(PDFMARGOX()); }, 0, 0);
  rt::registerFunction("PDFMARGOY", [](Args) { return Value::number(PDFMARGOY()); }, 0, 0);
  rt::registerFunction("VARYPDFFONT", [](Args a) {
    VARYPDFFONT(a[1], a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("NYOMTATBMPPDF", [](Args a) {
    NYOMTATBMPPDF(a[1].stringOr(""), a[2].numberOr(0), a[3].numberOr(0), a[4].numberOr(0), a[5].numberOr(0));
    return Value();
  }, 0, 5);
  rt::registerFunction("CHARTRIM", [](Args a) {
    double n = 0;
    const std::string t = CHARTRIM(a[1].stringOr(""), n);
    if (a.count() >= 2) a.ref(2) = Value::number(n);
    return Value(t);
  }, 0, 2);
  rt::registerFunction("OUTPDFFILE", [](Args a) { return Value(OUTPDFFILE(a[1], a[2])); }, 0, 2);
  rt::registerFunction("PDFSAVE", [](Args a) {
    PDFSAVE(a[1], a.count() >= 2 ? &a.ref(2) : nullptr, a.count() >= 3 ? &a.ref(3) : nullptr);
    return Value();
  }, 0, 3);
}

}  // namespace vab
