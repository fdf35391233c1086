#include "print/graphic/rprinter.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <QFontDatabase>
#include <QGuiApplication>

#include "platform/print/printer_settings.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "print/graphic/barcode.h"
#include "print/graphic/printer_params.h"
#include "print/job/print_state.h"
#include "print/text/printer_codes.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab {

using rt::Value;

namespace {

constexpr double kTenthMmPerPoint = 254.0 / 72.0;

std::mutex gProviderMutex;
PrinterProvider gProvider;

// The exact-placement decision of the program, made once.
std::mutex gExactMutex;
std::optional<bool> gExact;

PrinterProvider systemPrinters() {
  PrinterProvider p;
  p.names = [] { return print::printerNames(); };
  p.defaultName = [] { return print::defaultPrinterName(); };
  p.open = [](const std::string& name) { return print::openPrinter(name); };
  return p;
}

std::string trim(std::string_view s) { return std::string(rt::alltrim(s)); }

// The number at the front of a font text ("12.Courier New" -> 12); 0 without one.
double leadingNumber(const std::string& spec) {
  const std::string t = trim(spec);
  size_t i = 0;
  while (i < t.size() && (std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == '.')) {
    if (t[i] == '.' && (i + 1 >= t.size() || !std::isdigit(static_cast<unsigned char>(t[i + 1])))) break;
    ++i;
  }
  return i == 0 ? 0 : std::atof(t.substr(0, i).c_str());
}

std::string numText(double v) {
  if (v == std::trunc(v)) return std::to_string(static_cast<long long>(v));
  std::string s = std::to_string(v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  return s;
}

Value numbers(const std::vector<double>& v) {
  std::vector<Value> out;
  for (double d : v) out.push_back(Value::number(d));
  return Value::array(std::move(out));
}

Value segList(const std::vector<int>& v) {
  std::vector<Value> out;
  for (int d : v) out.push_back(Value(d));
  return Value::array(std::move(out));
}


}  // namespace

void setPrinterProvider(PrinterProvider provider) {
  std::lock_guard lock(gProviderMutex);
  gProvider = std::move(provider);
}

PrinterProvider printerProvider() {
  std::lock_guard lock(gProviderMutex);
  return gProvider.open ? gProvider : systemPrinters();
}

RPrinter::RPrinter() = default;
RPrinter::~RPrinter() = default;

bool RPrinter::landscape() const {
  return job_ && job_->setup().orientation == QPageLayout::Landscape;
}

void RPrinter::create(bool fullSettings, bool landscapeFlag) {
  PrinterProvider prov = printerProvider();
  // A job that picked its own printer (a label printer) names it for the task alone.
  const std::optional<std::string>& own = printState().jobPrinter;
  std::string name = own ? trim(*own) : trim(rt::publics::get("SMPRTIP_G").stringOr(""));
  std::vector<std::string> names = prov.names ? prov.names() : std::vector<std::string>{};
  const std::string def = prov.defaultName ? prov.defaultName() : std::string();
  if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
    // A configured printer that is gone is never replaced without the user knowing it.
    if (!def.empty())
      printMessage(txt("A beállított nyomtató (" + name + ") nem található,|helyette az alapértelmezett nyomtató: " + def,
                  "Der eingestellte Drucker (" + name + ") fehlt,|statt dessen der Standarddrucker: " + def,
                  "The printer set up (" + name + ") is not installed,|the default printer is used: " + def));
    else
      printMessage(txt("A beállított nyomtató (" + name + ") nem található, és nincs más nyomtató.",
                  "Der eingestellte Drucker (" + name + ") fehlt, und es gibt keinen anderen Drucker.",
                  "The printer set up (" + name + ") is not installed, and there is no other printer."));
    name.clear();
  }
  if (name.empty()) name = def;
  if (!name.empty()) {
    try {
      printer_ = prov.open(name);
    } catch (const rt::RuntimeError&) {
      printer_.reset();
    }
  }
  if (printer_) devName_ = printer_->printerName().toStdString().empty() ? name : printer_->printerName().toStdString();
  if (printer_) {
    if (auto s = applyStoredSettings(*printer_, devName_, fullSettings)) {
      if (s->hasDuplex) {
        PrintTaskState& st = printState();
        if (!st.spoolStore.isLogical()) st.spoolStore = rt::publics::get("SMSpool");
        if (!st.spoolStore.isLogical()) st.spoolStore = Value(false);
        rt::publics::set("SMSpool", Value(true));
      }
    }
    if (landscapeFlag) printer_->setPageOrientation(QPageLayout::Landscape);
  }
  print::PageSetup setup;
  if (printer_) {
    setup = print::pageSetupOf(*printer_);
  } else {
    setup.orientation = landscapeFlag ? QPageLayout::Landscape : QPageLayout::Portrait;
  }
  aSize = setup.paperSizeTenthMm();
  nBalMargo = leftMarginTenthMm();
  aPSize = {aSize[4] - aSize[2] - nBalMargo, aSize[5] - aSize[3]};
  job_ = print::openPreviewJob(setup);
  job_->setCoordinates(print::Unit::TenthMm, print::Origin::BottomLeft);
  configureFont("10.Courier New");
  lBold = lItalic = lUnderscore = lStrikeout = false;
  nFontMeretX = nFontMeretY = 0;
  nCPI = 10;
  lCondensed = false;
  nSor_lap = 0;
  aPages.clear();
  aPageSeg.reset();
  aVP = {0, 0, aSize[4] - aSize[2], aSize[5] - aSize[3]};
  lEgzaktIras = fullSettings ? Value(EGZAKTIRKELL()) : Value(true);
  lInitKovet = true;
  lModBetuMeret = false;
}

void RPrinter::configureFont(const std::string& spec) {
  font_ = print::PrintFont::parse(spec);
  naturalMetrics();
}

void RPrinter::setFace(const std::string& face) {
  font_ = print::PrintFont{};
  font_.face = face;
  font_.pointSize = 0;
  naturalMetrics();
}

std::vector<std::string> RPrinter::fontFaces() const {
  std::vector<std::string> faces;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    for (const QString& f : QFontDatabase::families()) faces.push_back(f.toStdString());
  for (const std::string& f : print::bars::barcodeFaces()) faces.push_back(f);
  return faces;
}

void RPrinter::naturalMetrics() {
  if (const auto sym = print::bars::symbologyOf(font_.face); sym != print::bars::Symbology::None) {
    naturalWidth_ = fontWidth_ = print::bars::nominalCellWidth(sym);
    naturalHeight_ = fontHeight_ = print::bars::nominalBarHeight(sym);
    applyFontToJob();
    return;
  }
  print::PrintFont plain = font_;
  plain.underline = plain.strikeout = false;
  plain.stretch = 100;
  const print::TextMetrics m = print::measureFont(plain);
  naturalWidth_ = std::round(m.averageWidth * kTenthMmPerPoint);
  naturalHeight_ = std::round(m.lineSpacing * kTenthMmPerPoint);
  fontWidth_ = naturalWidth_;
  fontHeight_ = naturalHeight_;
  applyFontToJob();
}

void RPrinter::setFontWidth(double w) {
  fontWidth_ = w;
  applyFontToJob();
}

void RPrinter::setFontHeight(double h) {
  fontHeight_ = h;
  applyFontToJob();
}

void RPrinter::setFontAttributes(bool underscore, bool strikeout, int codePage) {
  font_.underline = underscore;
  font_.strikeout = strikeout;
  codePage_ = codePage;
  applyFontToJob();
}

std::string RPrinter::compoundName() const {
  std::string s = font_.face;
  if (font_.bold) s += " Bold";
  if (font_.italic) s += " Italic";
  return s;
}

void RPrinter::applyFontToJob() {
  if (!job_) return;
  print::PrintFont f = font_;
  const double hr = naturalHeight_ > 0 && fontHeight_ > 0 ? fontHeight_ / naturalHeight_ : 1;
  f.pointSize = (font_.pointSize > 0 ? font_.pointSize : 12) * hr;
  f.stretch = naturalWidth_ > 0 && fontWidth_ > 0 ? fontWidth_ / (naturalWidth_ * hr) * 100 : 100;
  job_->setFont(f);
}

void RPrinter::SetFont(const std::string& spec, const Value& codePage) {
  if (nSor_lap == 0) {
    configureFont(spec);
    if (lInitKovet) nFontMeretX0 = nFontMeretX = fontWidth_;
    nFontMeretY = fontHeight_;
    nSor_lap = nFontMeretY > 0 ? std::trunc(aPSize[1] / nFontMeretY) : 0;
    nNominalFontSize = leadingNumber(spec);
  }
  VARYFONT(*this, 0, spec, codePage);
}

void RPrinter::destroy() {
  job_.reset();
  unprintable_.clear();
  printer_.reset();
  devName_.clear();
  aSize.clear();
  aPSize.clear();
  aVP.clear();
  aPages.clear();
  aPageSeg.reset();
  cargo = Value();
  nSor_lap = nFontMeretX = nFontMeretX0 = nFontMeretY = nFontMeretXMod = 0;
  // The user's spool setting comes back once, and the store is emptied with it.
  PrintTaskState& st = printState();
  if (st.spoolStore.isLogical()) {
    rt::publics::set("SMSpool", st.spoolStore);
    st.spoolStore = Value();
  }
}

int RPrinter::segOpen() {
  if (!job_) rt::throwError(rt::makeError(rt::EG_PRINT, "GRASEGOPEN", "The print object is closed", {}, "PRINT"));
  if (!firstSegmentUsed_) {
    firstSegmentUsed_ = true;
  } else {
    job_->newPage();
  }
  return job_->pageCount();
}

void RPrinter::stringAt(double x, double y, const std::string& text) {
  if (!job_) return;
  const auto sym = print::bars::symbologyOf(font_.face);
  if (sym == print::bars::Symbology::None) {
    job_->text(x, y, text);
    return;
  }
  // A barcode face: its bars stand on the baseline and rise by the face's height.
  if (const auto widths = print::bars::modules(sym, text)) {
    const double module = fontWidth_ / print::bars::cellModules(sym);
    double at = x;
    for (size_t i = 0; i < widths->size(); ++i) {
      const double w = (*widths)[i] * module;
      if (i % 2 == 0) job_->box(at, y, at + w, y + fontHeight_, print::BoxFill::Fill);
      at += w;
    }
    return;
  }
  // A value the symbology cannot hold stays readable, and the job can name it.
  unprintable_.push_back(text);
  const print::PrintFont kept = job_->font();
  job_->setFont("10.Arial");
  job_->text(x, y, text);
  job_->setFont(kept);
}

void RPrinter::line(double x1, double y1, double x2, double y2) {
  if (job_) job_->line(x1, y1, x2, y2);
}

void RPrinter::box(double x1, double y1, double x2, double y2, print::BoxFill fill) {
  if (job_) job_->box(x1, y1, x2, y2, fill);
}

void RPrinter::image(double x1, double y1, double x2, double y2, const QImage& picture) {
  if (job_) job_->image(x1, y1, x2, y2, picture, print::ImageFit::Stretch);
}

void RPrinter::setLineWidth(double w) {
  if (job_) job_->setLineWidth(w);
}

double RPrinter::textWidth(const std::string& text) const { return job_ ? job_->textWidth(text) : 0; }

print::RecordedDocument RPrinter::document() const {
  print::RecordedDocument doc;
  if (!job_) return doc;
  const print::RecordedDocument& segs = job_->document();
  doc.setup = segs.setup;
  for (const auto& page : aPages) {
    print::RecordedPage out;
    for (int id : page) {
      if (id < 1 || id > static_cast<int>(segs.pages.size())) continue;
      const auto& cmds = segs.pages[id - 1].commands;
      out.commands.insert(out.commands.end(), cmds.begin(), cmds.end());
    }
    doc.pages.push_back(std::move(out));
  }
  return doc;
}

Value RPrinter::getMember(std::string_view name) {
  const std::string n = rt::upperName(name);
  if (n == "ASIZE") return numbers(aSize);
  if (n == "APSIZE") return numbers(aPSize);
  if (n == "AVP") return numbers(aVP);
  if (n == "LBOLD") return Value(lBold);
  if (n == "LITALIC") return Value(lItalic);
  if (n == "LUNDERSCORE") return Value(lUnderscore);
  if (n == "LSTRIKEOUT") return Value(lStrikeout);
  if (n == "NFONTMERETX0") return Value::number(nFontMeretX0);
  if (n == "NFONTMERETX") return Value::number(nFontMeretX);
  if (n == "NFONTMERETY") return Value::number(nFontMeretY);
  if (n == "NCPI") return Value::number(nCPI);
  if (n == "LCONDENSED") return Value(lCondensed);
  if (n == "NBALMARGO") return Value::number(nBalMargo);
  if (n == "NSOR_LAP") return Value::number(nSor_lap);
  if (n == "APAGES") {
    std::vector<Value> pages;
    for (const auto& p : aPages) pages.push_back(segList(p));
    return Value::array(std::move(pages));
  }
  if (n == "APAGESEG") return aPageSeg ? segList(*aPageSeg) : Value();
  if (n == "LEGZAKTIRAS") return lEgzaktIras;
  if (n == "NNOMINALFONTSIZE") return Value::number(nNominalFontSize);
  if (n == "NFONTMERETXMOD") return hasXMod ? Value::number(nFontMeretXMod) : Value();
  if (n == "LINITKOVET") return Value(lInitKovet);
  if (n == "LMODBETUMERET") return Value(lModBetuMeret);
  if (n == "CARGO") return cargo;
  if (n == "DEVNAME") return Value(devName_);
  return Object::getMember(name);
}

void RPrinter::setMember(std::string_view name, const Value& v) {
  const std::string n = rt::upperName(name);
  if (n == "CARGO") cargo = v;
  else if (n == "LEGZAKTIRAS") lEgzaktIras = v;
  else if (n == "LINITKOVET") lInitKovet = v.logicalOr(false);
  else if (n == "LMODBETUMERET") lModBetuMeret = v.logicalOr(false);
  else if (n == "NCPI") nCPI = v.numberOr(10);
  else if (n == "LCONDENSED") lCondensed = v.logicalOr(false);
  else if (n == "NFONTMERETX") nFontMeretX = v.numberOr(0);
  else if (n == "NFONTMERETXMOD") {
    hasXMod = !v.isNil();
    nFontMeretXMod = v.numberOr(0);
  } else if (n == "NSOR_LAP") nSor_lap = v.numberOr(0);
  else Object::setMember(name, v);
}

Value RPrinter::callMethod(std::string_view name, rt::Args args) {
  const std::string n = rt::upperName(name);
  if (n == "SETFONT") {
    SetFont(args[1].stringOr(""), args[2]);
    return Value();
  }
  if (n == "DESTROY") {
    destroy();
    return Value();
  }
  if (n == "SETORIENTATION") return Value(landscape() ? 2 : 1);
  if (n == "SETNUMCOPIES") {
    // Asked without an argument: the printer's setting (nothing without a printer).
    if (!printer_) return Value();
    if (args[1].isNumeric()) printer_->setCopyCount(std::max(1, static_cast<int>(args[1].asNumber())));
    return Value(printer_->copyCount());
  }
  if (n == "DEVNAME") return Value(devName_);
  if (n == "PAPERSIZE") return numbers(aSize);
  return Object::callMethod(name, args);
}

// --- routines on the current print object -------------------------------------------------------

Value currentPrintObject() {
  Value v;
  if (!rt::findVar("oPrint", v)) return {};
  return v;
}

std::shared_ptr<RPrinter> currentRPrinter() {
  Value v = currentPrintObject();
  if (!v.isObject()) return nullptr;
  return std::dynamic_pointer_cast<RPrinter>(v.asObject());
}

bool LPDF(const Value& o) { return o.isObject() && rt::upperName(o.asObject()->className()) == "QPDF"; }

void VARYFONT(RPrinter& p, int code, std::string spec, const Value& codePage) {
  double r = 1;
  bool boldName = false, italicName = false;
  double s;
  spec = trim(spec);
  if (spec.empty()) {
    spec = numText(p.nominalPointSize()) + "." + p.compoundName();
    s = p.nominalPointSize();
  } else {
    s = leadingNumber(spec);
  }
  if (size_t at = spec.find("Italic"); at != std::string::npos) {
    spec = spec.substr(0, at > 0 ? at - 1 : 0);
    italicName = true;
  }
  if (size_t at = spec.find("Bold"); at != std::string::npos) {
    spec = spec.substr(0, at > 0 ? at - 1 : 0);
    boldName = true;
  }
  switch (code) {
    case 1: p.nCPI = 10; break;
    case 2: p.nCPI = 12; break;
    case 3: p.lCondensed = true; break;
    case 4: p.lCondensed = false; break;
    case 5: p.lBold = true; break;
    case 6: p.lBold = false; boldName = false; break;
    case 7: p.lUnderscore = true; break;
    case 8: p.lUnderscore = false; break;
    case 12: p.lItalic = true; break;
    case 13: p.lItalic = false; italicName = false; break;
    case 14: p.lStrikeout = true; break;
    case 15: p.lStrikeout = false; break;
    default: break;
  }
  if (p.lBold || boldName) spec += " Bold";
  if (p.lItalic || italicName) spec += " Italic";
  p.configureFont(spec);
  if (p.nCPI != 10 || p.lCondensed) {
    if (s != p.nNominalFontSize && p.nNominalFontSize != 0) r = s / p.nNominalFontSize;
    double w = p.nFontMeretX0 * 10 / (p.nCPI * (p.lCondensed ? 1.6 : 1)) * r;
    if (p.nCPI == std::trunc(p.nCPI))
      w = std::trunc(w + (p.nCPI == 12 ? 0.2 : 0)) * r;
    else
      w = std::round(w);
    p.setFontWidth(w);
    if (p.lInitKovet) p.nFontMeretX = w;
    p.nFontMeretXMod = w;
  } else {
    p.nFontMeretXMod = p.fontWidth();
  }
  p.hasXMod = true;
  p.setFontHeight(p.lBold ? std::trunc(std::round(p.nFontMeretY * 1.1)) : p.nFontMeretY);
  p.setFontAttributes(p.lUnderscore, p.lStrikeout, codePage.isNumeric() ? static_cast<int>(codePage.asInt()) : 238);
}

int RPMAXROW() {
  const Value o = currentPrintObject();
  if (LPDF(o)) {
    Value m = o.asObject()->getMember("nMaxSorPdf");
    if (m.isNumeric() && m.asNumber() != 0) return static_cast<int>(m.asInt());
    const double sl = rt::publics::get("SMSor_Lap").numberOr(0);
    return sl > 0 ? static_cast<int>(sl) : 60;
  }
  const bool grafic = graphicPrint();
  auto p = currentRPrinter();
  double factor = 1;
  if (grafic && p && p->landscape()) factor = 0.71;
  if (grafic && p && !rt::functionExists("SavLina")) return static_cast<int>(p->nSor_lap) - 4;
  const double sl = rt::publics::get("SMSor_Lap").numberOr(0);
  return static_cast<int>(std::lround((sl > 0 ? sl : 60) * factor));
}

Value PRSETEXACT(const Value& l) {
  if (LPDF(currentPrintObject())) return Value(false);
  auto p = currentRPrinter();
  if (!p) return Value(false);
  Value old = p->lEgzaktIras;
  p->lEgzaktIras = l;
  return old;
}

void PRSETBAZISNEXT() {
  if (auto p = currentRPrinter()) p->lInitKovet = true;
}

bool EGZAKTIRKELL(const Value& l) {
  std::lock_guard lock(gExactMutex);
  if (!gExact) gExact = l.isLogical() ? l.asLogical() : util::markerFileFound("EGZ_IRAS.TXT");
  return *gExact;
}

void SETLINEWIDTH(double w) {
  if (auto p = currentRPrinter()) p->setLineWidth(w);
}

double GRASTRWIDTH(const std::string& text) {
  auto p = currentRPrinter();
  return p ? p->textWidth(text) : 0;
}

namespace detail {
void resetExactCache() {
  std::lock_guard lock(gExactMutex);
  gExact.reset();
}
}  // namespace detail

VAB_REGISTER(print_rprinter) {
  using rt::Args;
  rt::registerFunction("VARYFONT", [](Args a) {
    auto p = a[1].isObject() ? std::dynamic_pointer_cast<RPrinter>(a[1].asObject()) : nullptr;
    if (p) VARYFONT(*p, static_cast<int>(a[2].numberOr(0)), a[3].stringOr(""), a[4]);
    return Value();
  }, 2, 4);
  rt::registerFunction("RPMAXROW", [](Args) { return Value(RPMAXROW()); }, 0, 0);
  rt::registerFunction("PRSETEXACT", [](Args a) { return PRSETEXACT(a[1]); }, 0, 1);
  rt::registerFunction("PRSETBAZISNEXT", [](Args) {
    PRSETBAZISNEXT();
    return Value();
  }, 0, 0);
  rt::registerFunction("EGZAKTIRKELL", [](Args a) { return Value(EGZAKTIRKELL(a[1])); }, 0, 1);
  rt::registerFunction("SETLINEWIDTH", [](Args a) {
    SETLINEWIDTH(a[1].numberOr(0));
    return Value();
  }, 1, 1);
  rt::registerFunction("GRASTRWIDTH", [](Args a) { return Value::number(GRASTRWIDTH(a[1].stringOr(""))); }, 1, 1);
}

}  // namespace vab
