#include "print/report/run_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "db/access/access.h"
#include "platform/gui/focus.h"
#include "platform/gui/window.h"
#include "platform/print/printer_device.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "print/graphic/mail_handoff.h"
#include "print/graphic/printer_params.h"
#include "print/job/list_helpers.h"
#include "print/job/print_state.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/pdf/pdf_output.h"
#include "print/pdf/pdf_view.h"
#include "print/preview/end_point.h"
#include "print/preview/printing_window.h"
#include "print/report/run_context.h"
#include "ui/browse/charts.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/hungarian.h"
#include "util/libraries.h"

namespace vab::report {

using rt::Value;

Value byName(std::string_view name, std::vector<Value>& argv) {
  if (!rt::functionExists(name)) return Value();
  return rt::callFunction(name, rt::Args(std::span<Value>(argv)));
}

Value setting(const char* name) { return rt::publics::get(name); }

void setSetting(const char* name, const Value& v) { rt::publics::set(name, v); }

Value hook(const char* name) {
  Value v;
  return rt::findVar(name, v) ? v : Value();
}

bool hookExists(const char* name) { return rt::varExists(name); }

namespace {

bool same(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  if (a.isNil()) return true;
  if (a.isLogical()) return a.asLogical() == b.asLogical();
  if (a.isNumeric()) return a.asNumber() == b.asNumber();
  if (a.isString()) return a.asString() == b.asString();
  return false;
}

void putBack(const char* name, const Value& saved) {
  if (saved.isNil()) return;
  if (!same(setting(name), saved)) setSetting(name, saved);
}

}  // namespace

RunSettings::RunSettings()
    : sorLap_(S_SOR_LAP()),
      dbOssz_(S_DBOSSZ()),
      grafic_(setting("SMGrafic")),
      pdf_(setting("SMPdf")),
      sorem_(setting("SMnSorem")),
      printFile_(print::PrinterDevice::printFile()),
      focus_(gui::appFocus()) {}

RunSettings::~RunSettings() {
  try {
    restorePaging();
    putBack("SMGrafic", grafic_);
    putBack("SMPdf", pdf_);
    putBack("SMnSorem", sorem_);
    restorePrintFile();
    if (focus_ && !focus_->destroyed() && !focus_->hasFocus()) gui::setAppFocus(focus_);
  } catch (...) {
    // A run that fails on its way out must not take the program with it.
  }
}

void RunSettings::restorePaging() {
  putBack("SMSor_Lap", sorLap_);
  putBack("SMDbOssz", dbOssz_);
}

void RunSettings::restorePrintFile() {
  if (print::PrinterDevice::printFile() == printFile_) return;
  if (printFile_.empty() || print::isPortName(printFile_)) SETPRTO(Value(printFile_));
  else print::PrinterDevice::setPrintFile(printFile_, true);
}

namespace {

Value boxWindow(int left, int items, int right) {
  return Value::array({Value(6), Value(left), Value(6 + items + 1), Value(right), Value(), Value(true), Value(9), Value(1),
                       Value::number(-1.0)});
}

}  // namespace

int listTypeDialog(bool printed) {
  std::vector<std::string> items = {R_NYELV("Részösszeg nélküli", "Ohne Partialsummen", "Without subtotals"),
                                    R_NYELV("Részösszegekkel", "Mit Partialsummen", "With subtotals") +
                                        (printed ? " I." : "")};
  std::vector<std::string> help = {
      R_NYELV("A lista részösszegeket nem tartalmaz", "Die Liste zeigt keine Partialsummen",
              "The list does not contain subtotals"),
      R_NYELV("A lista a rendezési mező váltásánál részösszegeket képez",
              "Es werden für alle gegebene Gruppen Partialsummen gerechnet",
              "The list contains subtotals of all the given groups")};
  if (printed) {
    items.push_back(R_NYELV("Részösszegekkel", "Mit Partialsummen", "With subtotals") + " II.");
    help.push_back(R_NYELV("A lista a rendezési mező váltásánál részösszegeket képez és lapot dob",
                           "Es werden für alle gegebene Gruppen auf je neue Seiten Partialsummen gerechnet",
                           "The list contains subtotals and a new page is set at every subtotal"));
    items.push_back(R_NYELV("Csak részösszegek", "Nur Partialsummen", "Only subtotals"));
    help.push_back(R_NYELV("A lista csak a rendezési mezőt és a részösszegeket tartalmazza",
                           "Es werden nur die Sortierungsfelder und die Partialsummen gezeigt",
                           "The list contains only the sorting field(s) and the subtotals"));
  }
  return printChoice(items, help,
                     R_NYELV("A nyomtatott lista típusa", "Typ der gedruckten Liste", "Type of the list"), 1,
                     boxWindow(14, static_cast<int>(items.size()), 56));
}

std::optional<bool> stripesDialog() {
  const std::vector<std::string> items = {"Sorok között ne legyenek csíkok", "Sorok között csíkok legyenek"};
  const int choice = printChoice(items, items,
                                 R_NYELV("A nyomtatott lista formája", "Typ der gedruckten Liste", "Type of the list"), 1,
                                 boxWindow(14, 2, 56));
  if (choice <= 0) return std::nullopt;
  return choice == 2;
}

int keyCountDialog(int levels) {
  std::vector<std::string> items, help;
  for (int i = 1; i <= levels; ++i) {
    items.push_back(R_NYELV("Összegző kulcsok száma", "Menge der zu summende Felder", "Subtotals count") +
                    rt::padl(std::to_string(i), 2));
    help.push_back(std::to_string(i % 10) + R_NYELV(" rendezési szempont szerint összegzett lista",
                                                    " Sortierungsweise summierte Liste",
                                                    " list totalled by each ordering aspect"));
  }
  return printChoice(items, help, "Összegzés típus", 1, boxWindow(15, levels, 55));
}

std::string columnSeparator() {
  const Value sep = hook("SMTabChar");
  return sep.isString() && !sep.asString().empty() ? sep.asString() : std::string("\t");
}

std::string delimitedFileName(const std::string& stem, const std::string& separator) {
  return stem + (separator == ";" ? ".CSV" : ".TXT");
}

std::string tableOutputName(const std::string& name) {
  std::string n = EKTELEN(name);
  if (!rt::isAlphaFirst(n)) {
    n = "X" + n;
    if (rt::utf8Length(n) > 9) n = std::string(rt::utf8Left(n, 8));
  }
  return n;
}

std::string printFilePath(const std::string& name) {
  std::string file(rt::alltrim(name));
  if (std::filesystem::path(file).extension().empty()) file += ".PRN";
  return rt::resolveTaskPath(file);
}

std::string workDrive() {
  std::string dir;
  if (rt::functionExists("RDRIVE")) {
    dir = util::callIfExists("RDRIVE").stringOr("");
    // No work folder set up: the current data directory, as the table output then uses.
    if (dir.empty()) dir = rt::taskDataDir();
  }
  if (dir.empty()) dir = rt::workDir();
  if (dir.back() != '/' && dir.back() != '\\') dir += '/';
  return dir;
}

std::string claimSpreadsheetStem(const std::string& dir) {
  const std::time_t t = std::chrono::system_clock::to_time_t(rt::clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  char hms[8];
  std::snprintf(hms, sizeof hms, "%02d%02d%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  const std::string base = std::string("IW") + hms;
  static const std::string suffixes = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (size_t i = 0; i <= suffixes.size(); ++i) {
    const std::string stem = i == 0 ? base : base + suffixes[i - 1];
    std::error_code ec;
    if (std::filesystem::exists(dir + stem + ".DBF", ec)) continue;
    const int fd = ::open((dir + stem + ".xlsx").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return stem;
    }
    if (errno != EEXIST) break;
  }
  // Every name of this second is taken: a unique name of the work files instead.
  const std::string path = rt::createUniqueFile(dir, base, ".xlsx");
  const std::string file = std::filesystem::path(path).filename().string();
  return file.substr(0, file.size() - 5);
}

void releaseSpreadsheetClaim(const std::string& dir, const std::string& stem) {
  if (stem.empty()) return;
  std::error_code ec;
  const std::string claim = dir + stem + ".xlsx";
  if (std::filesystem::is_regular_file(claim, ec) && std::filesystem::file_size(claim, ec) == 0)
    std::filesystem::remove(claim, ec);
}

DelimitedText::~DelimitedText() { close(); }

bool DelimitedText::create(const std::string& path) {
  close();
  // The file itself, in a folder the clerk chose: a link planted there is refused and named.
  fd_ = rt::openForWrite(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd_ < 0 && errno == ELOOP) {
    printMessage(rt::linkRefusedText(path));
    return false;
  }
  if (fd_ < 0) {
    printMessage(R_NYELV("Az állomány nem hozható létre:|", "Die Datei kann nicht erstellt werden:|",
                         "The file cannot be created:|") +
                 path);
    return false;
  }
  owned_ = true;
  return true;
}

void DelimitedText::adopt(int fd) {
  close();
  fd_ = fd;
  owned_ = false;
}

std::string delimitedField(std::string_view value, std::string_view sep) {
  const bool quoted = (!sep.empty() && value.find(sep) != std::string_view::npos) ||
                      value.find_first_of("\"\r\n") != std::string_view::npos;
  if (!quoted) return std::string(value);
  std::string out = "\"";
  for (const char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

bool DelimitedText::writeRow(const std::string& row) {
  if (fd_ < 0) return false;
  return rt::writeAll(fd_, rt::fromUtf8Subst(row, rt::CodePage::Cp1250) + "\r\n");
}

void DelimitedText::close() {
  if (fd_ >= 0 && owned_) ::close(fd_);
  fd_ = -1;
  owned_ = false;
}

Value DelimitedText::handleValue() const { return fd_ >= 0 ? Value(fd_) : Value(); }

std::string finishSpreadsheet(const std::string& stem, const Value& colHeads, const std::string& title,
                              int64_t records, const Value& structure, bool mail) {
  namespace fs = std::filesystem;
  const std::string table = stem + ".DBF";
  const std::string sheet = stem + ".xlsx";
  std::error_code ec;
  int64_t lib = 0;
  if (browse::ZTEXCELLOADHIBA(lib)) {
    if (fs::exists(sheet, ec) && fs::file_size(sheet, ec) == 0) fs::remove(sheet, ec);
    return {};
  }
  const Value ok = libraryCall(lib, "ExcelSav",
                               {Value(table), Value(sheet), colHeads, Value(title),
                                Value(static_cast<long long>(records)), structure});
  const bool written = ok.logicalOr(false) && fs::exists(sheet, ec) && fs::file_size(sheet, ec) > 0;
  if (!written) {
    if (fs::exists(sheet, ec) && fs::file_size(sheet, ec) == 0) fs::remove(sheet, ec);
    printMessage(R_NYELV("A táblázat nem készült el, az adatok itt maradtak:|",
                         "Die Tabelle wurde nicht erstellt, die Daten bleiben hier:|",
                         "The spreadsheet was not written, the data stay here:|") +
                 table);
    return {};
  }
  fs::remove(table, ec);
  for (const char* memo : {".DBT", ".dbt"}) fs::remove(stem + memo, ec);
  if (mail && !hookExists("SPValtBlock") && VANDBFILE("ZT_MAIL") && MAILKULD_(sheet, Value(title)))
    fs::remove(sheet, ec);
  return sheet;
}

namespace {

void setJob(const Value& p, const Value& w, const Value& l) {
  rt::assignVar("oPrint", p);
  rt::assignVar("oWin", w);
  rt::assignVar("oLapTxt", l);
}

bool isJobArray(const Value& v) { return v.isArray() && v.asArray()->size() == 3; }

}  // namespace

bool openListJob(Value& xJob, bool newJob, const Value& landscape) {
  ListState& ls = listState();
  auto startJob = [&] {
    rt::assignVar("oWin", PRNTJELZ(Value(true)));
    RPRINTINIT(Value(true), Value(!rt::isEmpty(landscape)));
    if (xJob.isLogical() && xJob.asLogical()) xJob = Value::array({hook("oPrint"), hook("oWin"), hook("oLapTxt")});
  };
  if (newJob) {
    if (isJobArray(xJob)) {
      const auto& j = *xJob.asArray();
      setJob(j.at(1), j.at(2), j.at(3));
      const Value p = hook("oPrint");
      if (LPDF(p)) {
        rt::Object& o = *p.asObject();
        o.callMethod("NewPage", {});
        Value scale = Value::number(o.getMember("nBetuSzel").numberOr(0) * o.getMember("nBetuSzel0").numberOr(0) / 100);
        o.callMethod("SetTextScaling", rt::Args(std::span<Value>(&scale, 1)));
      }
    } else {
      startJob();
    }
  } else if (isJobArray(xJob)) {
    const auto& j = *xJob.asArray();
    setJob(j.at(1), j.at(2), j.at(3));
  } else {
    setJob(ls.oJobPrint, ls.oJobWin, ls.oJobLapTxt);
  }
  if (!hook("oPrint").isObject()) startJob();
  return hook("oPrint").isObject();
}

void finishListJob(Value& xJob, bool close, bool direct, const Value& answer, bool named, std::string& outFile) {
  ListState& ls = listState();
  const bool jobGiven = !rt::isEmpty(xJob);
  if (!close) {
    ls.oJobPrint = hook("oPrint");
    ls.oJobWin = hook("oWin");
    ls.oJobLapTxt = hook("oLapTxt");
    if (jobGiven) xJob = Value::array({ls.oJobPrint, ls.oJobWin, ls.oJobLapTxt});
    return;
  }
  RPAGECLOSE();
  if (jobGiven) return;
  const Value p = hook("oPrint");
  if (hook("oWin").isObject()) util::callIfExists("ABLAKZAR");
  if (LPDF(p)) {
    if (!named) outFile = OUTPDFFILE(Value(outFile), Value());
    if (!outFile.empty()) PDFSAVE(Value(outFile));
    p.asObject()->callMethod("Destroy", {});
    rt::assignVar("oPrint", Value());
    setSetting("SMPdf", hook("SMPdfSav"));
    if (!hookExists("lPdfNNemKPT") && !outFile.empty()) NYOMTATPDF(outFile);
  } else {
    RPREVIEW(Value(direct), Value(), answer);
    RPRINTCLOSE();
  }
  ls.oJobPrint = ls.oJobWin = ls.oJobLapTxt = Value();
}

}  // namespace vab::report
