#include "reports/correspondence/letter_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <QImage>
#include <cerrno>
#include <filesystem>
#include <span>

#include "db/access/access.h"
#include "platform/print/printer_device.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/pdf/pdf_output.h"
#include "print/text/printer_codes.h"
#include "ui/lookup/code_lookup.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/hungarian.h"

namespace vab::reports::letters {

using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kGakPdfDir = "..\\OLMU\\PDFDIR\\";
constexpr const char* kGakBitmapDir = "..\\ALABMP\\";

void message(const std::string& text) { callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text)}); }

std::string lastDir(const std::string& path) {
  const size_t sep = path.find_last_of("/\\");
  return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

bool endsWithPdf(const std::string& name) { return name.size() >= 4 && rt::upper(name.substr(name.size() - 4)) == ".PDF"; }

}  // namespace

// ---- the caller's state ------------------------------------------------------------------

CallerState::CallerState(const Value& work, const Value& row) {
  table::WorkAreas& areas = table::workAreas();
  area_ = areas.current();
  if (table::WorkArea* a = areas.currentArea()) {
    record_ = a->recNo();
    order_ = a->order();
  }
  work_ = static_cast<int>(work.numberOr(0));
  if (table::WorkArea* w = work_ > 0 ? areas.area(work_) : nullptr)
    row_ = row.isNumeric() && row.asNumber() > 0 ? static_cast<uint32_t>(row.asNumber()) : w->recNo();
  rt::Settings& set = rt::currentTask().settings;
  dateFormat_ = set.dateFormat;
  century_ = set.century;
  set.dateFormat = "yyyy.mm.dd";
}

void CallerState::dateFormatBack() {
  if (dateBack_) return;
  dateBack_ = true;
  // A template's RDF with two year digits set the century off as well.
  rt::currentTask().settings.dateFormat = dateFormat_;
  rt::currentTask().settings.century = century_;
}

CallerState::~CallerState() {
  dateFormatBack();
  table::WorkAreas& areas = table::workAreas();
  if (table::WorkArea* w = work_ > 0 ? areas.area(work_) : nullptr) {
    areas.select(work_);
    w->goTo(row_);
  }
  if (table::WorkArea* a = area_ > 0 ? areas.area(area_) : nullptr) {
    areas.select(area_);
    a->setOrder(order_);
    a->goTo(record_);
  }
}

// ---- by-name routines --------------------------------------------------------------------

bool routinesThere(const std::vector<std::pair<const char*, const char*>>& names) {
  for (const auto& [name, what] : names) {
    if (rt::functionExists(name)) continue;
    util::callOrSay(name, {}, what);
    return false;
  }
  return true;
}

double numberVar(const char* name, double def) {
  const Value v = util::varValue(name);
  return v.isNumeric() ? v.asNumber() : def;
}

void declareJobVariables(rt::PrivateScope& scope, const char* positionFile) {
  scope.declare("oPrint");
  scope.declare("oWin");
  scope.declare("oLapTxt");
  scope.declare("K_ROW", Value(0));
  scope.declare("K_POS", Value(5));
  if (const std::string found = FILEPATH(positionFile); !found.empty())
    util::callOrSay("KROWPOS", {Value(found)}, "A nyomtatási pozíció beolvasása (KROWPOS)");
}

std::string tag1(double amount) { return callIfExists("TAG1", {Value::number(amount, 2)}).stringOr(""); }

std::string partnerName(const Value& code) {
  const Value v = lookup::KODKIF(util::varValue("partner"), code, Value(2), Value(false));
  return v.isString() ? v.asString() : std::string();
}

std::string partnerShortName(const Value& code) {
  const Value v = lookup::KODKIF(util::varValue("partner"), code, Value(3), Value(false));
  return v.isString() ? v.asString() : std::string();
}

std::string partnerAddress(const Value& code) { return callIfExists("PARTCIM", {code}).stringOr(""); }

int askLanguage(const std::string& partner) {
  if (!rt::functionExists("NYELVMENU")) {
    util::callOrSay("NYELVMENU", {}, "A levél nyelvének választása (NYELVMENU)");
    return 0;
  }
  std::vector<Value> args{Value(std::string(rt::rtrim(partner)))};
  return static_cast<int>(rt::callFunction("NYELVMENU", rt::Args(std::span<Value>(args))).numberOr(0));
}

std::string templateFound(const std::string& name) {
  const std::string found = FILEPATH(name);
  if (found.empty()) return {};
  std::string real;
  std::error_code ec;
  if (!rt::tryResolvePath(rt::taskDataDir(), found, real) || std::filesystem::file_size(real, ec) == 0 || ec) return {};
  return name;
}

void printTemplate(const std::string& name, bool formFeed, double left) {
  util::callOrSay("MEMKIIR", {Value(name), Value(), Value(formFeed), Value::number(left)}, "A levélminta nyomtatása (MEMKIIR)");
}

double row() { return R_P_ROW().numberOr(0); }
double col() { return R_P_COL().numberOr(0); }
void say(double r, double c, const Value& v, const Value& picture) { R_SAY(r, c, v, picture); }

bool vogap() { return util::logicalIfExists("LVOGAP", {}, false); }

bool gakVariant(bool graphic) {
  return graphic && vogap() && util::varValue("FelhNev").stringOr("").find("Gak") != std::string::npos;
}

void drawBitmap(const std::string& name, const Box& onPdf, const Box& onPage) {
  std::string real;
  std::error_code ec;
  if (!rt::tryResolvePath(rt::taskDataDir(), std::string(kGakBitmapDir) + name, real) ||
      !std::filesystem::is_regular_file(real, ec))
    return;
  if (LPDF(currentPrintObject())) {
    NYOMTATBMPPDF(real, onPdf.col1, onPdf.row1, onPdf.col2, onPdf.row2);
    return;
  }
  QImage picture;
  if (!picture.load(QString::fromStdString(real))) return;
  if (auto p = currentRPrinter()) p->image(TR_X(onPage.col1), TR_Y(onPage.row1), TR_X(onPage.col2), TR_Y(onPage.row2), picture);
}

// ---- the print job -----------------------------------------------------------------------

bool LetterJob::pdfOutput() const {
  Value v;
  return graphic_ && rt::findVar("SMPdf", v) && v.isLogical() && v.asLogical();
}

bool LetterJob::open(Value& direct, Value& pdf) {
  graphic_ = graphicPrint();
  if (graphic_) {
    if (rt::functionExists("KOZVNYOMTAT")) {
      std::vector<Value> args{direct, pdf};
      rt::callFunction("KOZVNYOMTAT", rt::Args(std::span<Value>(args)));
      direct = args[0];
      pdf = args[1];
    } else {
      util::callOrSay("KOZVNYOMTAT", {}, "A kimenet választása (KOZVNYOMTAT)");
    }
    // For this letter only: the PRIVATE goes with the letter's scope.
    if (pdf.isLogical() && pdf.asLogical()) scope_.declare("SMPdf", Value(true));
    rt::assignVar("oWin", callIfExists("PRNTJELZ", {Value(true)}));
    RPRINTINIT();
    RPAGEINIT(Value(++page_));
    ZTEGMENTINIT(Value(kLetterFont));
    return true;
  }
  if (!PRINTEROK()) return false;
  rt::currentTask().settings.device = "PRINTER";
  if (row() != 0) print::PrinterDevice::eject();
  page_ = 1;
  return true;
}

void LetterJob::nextPage() {
  if (graphic_) {
    RPAGECLOSE();
    RPAGEINIT(Value(++page_));
    ZTEGMENTINIT(Value(kLetterFont));
  } else {
    ++page_;
    print::PrinterDevice::eject();
  }
}

void LetterJob::closeLastPage(double left) {
  if (!graphic_) return;
  RPAGECLOSE(Value::number(left), Value(""), vogap());
  callIfExists("ABLAKZAR");
}

bool LetterJob::finish(const std::string& fileName, bool gak, Value& direct, Value& dir) {
  if (!graphic_) {
    rt::currentTask().settings.device = "SCREEN";
    return true;
  }
  if (pdfOutput()) {
    const bool written = saveLetterPdf(fileName, gak, dir);
    const Value o = currentPrintObject();
    if (o.isObject()) o.asObject()->callMethod("Destroy", {});
    rt::assignVar("oPrint", Value());
    return written;
  }
  const bool out = callIfExists("RPREVIEW", {direct}).logicalOr(false);
  RPRINTCLOSE();
  return out;
}

// ---- PDF files ---------------------------------------------------------------------------

std::string letterPdfName(const std::string& prefix, const Value& code, const std::string& shortName) {
  std::string partnerCode = code.isNumeric() ? rt::fixedText(code.asNumber(), 0) : std::string(rt::alltrim(code.stringOr("")));
  std::string shortPart = rt::strtran(rt::strtran(std::string(rt::alltrim(shortName)), " ", "_"), ".", "");
  shortPart = EKTELEN(shortPart);
  // Only these characters of the partner's data reach the file name: no folder, no device.
  auto keep = [](const std::string& s) {
    std::string out;
    for (const char c : s)
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') out += c;
    return out;
  };
  return rt::clock::today().dtos() + prefix + keep(partnerCode) + "_" + keep(shortPart) + ".pdf";
}

bool saveLetterPdf(const std::string& fileName, bool gak, Value& dir) {
  std::string target;
  if (!dir.isString()) {
    std::string proposed = fileName;
    std::string folder;
    if (gak && rt::tryResolvePath(rt::taskDataDir(), kGakPdfDir, folder))
      proposed = std::filesystem::path(folder).lexically_normal().string() + fileName;
    const std::optional<std::string> chosen = askSaveName({"Mentés", "PDF file (*.pdf)", "*.pdf", ".pdf", proposed});
    if (!chosen || chosen->empty()) return false;
    target = *chosen;
    dir = Value(lastDir(target));
  } else {
    target = dir.asString() + fileName;
  }
  if (!endsWithPdf(target)) target += ".pdf";
  const std::string stem = target.substr(0, target.size() - 4);
  // The next free name, claimed by an exclusive create so that a letter of another station in
  // the same second never takes it too.
  std::string real;
  for (int n = 1;; ++n) {
    const std::string stored = n == 1 ? target : stem + "_" + std::to_string(n) + ".pdf";
    std::string error;
    if (!rt::tryResolvePath(rt::taskDataDir(), stored, real, &error)) {
      message(R_NYELV("Az állomány nem jött létre: ", "Die Datei wurde nicht erstellt: ", "The file was not created: ") + stored +
              (error.empty() ? "" : "|" + error));
      return false;
    }
    const int fd = ::open(real.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      break;
    }
    if (errno != EEXIST || n >= 999) {
      message(R_NYELV("Az állomány nem jött létre: ", "Die Datei wurde nicht erstellt: ", "The file was not created: ") + stored);
      return false;
    }
  }
  PDFSAVE(Value(real));
  std::error_code ec;
  if (std::filesystem::file_size(real, ec) > 0 && !ec) return true;
  std::filesystem::remove(real, ec);
  return false;
}

void registerPartnerLetter(const char* name, PartnerLetter letter) {
  rt::registerFunction(name, [letter](rt::Args a) {
    Value direct = a[4], pdf = a[5], dir = a[6];
    letter(a[1], a[2], a[3], direct, pdf, dir);
    if (a.count() >= 4) a.ref(4) = direct;
    if (a.count() >= 5) a.ref(5) = pdf;
    if (a.count() >= 6) a.ref(6) = dir;
    return Value();
  }, 0, 6);
}

}  // namespace vab::reports::letters
