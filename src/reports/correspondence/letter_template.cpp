#include "reports/correspondence/letter_template.h"
#include "reports/correspondence/output_choice.h"

#include <mutex>
#include <optional>
#include <vector>

#include "db/access/access.h"
#include "platform/print/printer_device.h"
#include "platform/rt/codepage.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::reports {
namespace {

using rt::Value;

std::mutex gMarkerMutex;
std::optional<std::string> gMarker;

const char* kErrorTitle = "Helyettesítési hiba !";
const char* kErrorLast = "A helyettesítés kifejezése hibás ! Javítsa !";
const char* kSegmentFont = "12.Courier New CE Bold";

using vab::say;

bool pdfOn() {
  // A letter may switch PDF output on for itself (a PRIVATE SMPdf).
  Value v;
  return rt::findVar("SMPdf", v) && v.logicalOr(false);
}

double printRow() { return R_P_ROW().numberOr(0); }
double printCol() { return R_P_COL().numberOr(0); }

// The lines of a template, split at line ends. A line longer than kTemplateWidth characters is
// substituted whole (so that no expression is cut in two) and printed in pieces of that width,
// one a row.
std::vector<std::string> templateLines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (nl < text.size() || !line.empty()) out.push_back(std::move(line));
    start = nl + 1;
  }
  return out;
}

// The printed pieces of a line: kTemplateWidth characters each, at least one.
std::vector<std::string> pieces(const std::string& line) {
  std::vector<std::string> out;
  std::string_view rest(line);
  do {
    const size_t cut = rt::utf8Offset(rest, kTemplateWidth);
    out.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
  } while (!rest.empty());
  return out;
}

// Evaluates one expression of a line; its value, or nothing after the error box.
std::optional<std::string> evaluate(const std::string& expr, const std::string& line) {
  rt::PrivateScope scope;
  scope.declare("cMakro", Value(expr));
  // No error block while the expression runs: every fault comes back here as an error record.
  const Value previous = rt::setErrorBlock(Value());
  scope.declare("bOldError", previous);
  std::optional<std::string> out;
  std::optional<rt::ErrorInfo> failed;
  try {
    const Value v = rt::macroCompile(expr, rt::MacroMode::Letter)->eval();
    if (v.isString()) out = v.asString();
    else failed = rt::makeError(rt::EG_ARG, "+", "Argument error", {Value(std::string()), v});
  } catch (const rt::RuntimeError& e) {
    failed = e.info();
  } catch (const rt::BreakSignal&) {
    failed = rt::makeError(rt::EG_ARG, "BREAK", "BREAK is not allowed in this text");
  }
  rt::setErrorBlock(previous);
  if (failed) {
    rt::assignVar("cMakro", Value(std::string()));
    MAKROERROR(*failed, line);
  }
  return out;
}

void pageBreak(int& page, double leftColumn) {
  if (graphicPrint()) {
    if (pdfOn()) {
      RPAGEINIT(Value(++page));
      return;
    }
    if (util::logicalIfExists("LVOGAP", {}, false)) RPAGECLOSE(Value::number(leftColumn), Value(std::string()), true);
    else RPAGECLOSE(Value::number(leftColumn));
    RPAGEINIT(Value(++page));
    ZTEGMENTINIT(Value(kSegmentFont));
    return;
  }
  print::PrinterDevice::eject();
}

}  // namespace

std::string CSERECHAR() {
  std::lock_guard lock(gMarkerMutex);
  if (gMarker) return *gMarker;
  std::string marker = "@";
  const std::string path = FILEPATH("CSEREKAR.TXT");
  std::string bytes;
  if (!path.empty() && rt::readFile(rt::resolveTaskPath(path), bytes) && !bytes.empty()) {
    const std::string text = rt::cp852ToUtf8(bytes.substr(0, 4));
    const size_t n = rt::utf8CharLen(text, 0);
    const std::string first = text.substr(0, n);
    if (first != " " && first != "\t" && first != "\r" && first != "\n" && first[0] != '\0') marker = first;
  }
  gMarker = marker;
  return marker;
}

void MAKROERROR(const rt::ErrorInfo& error, const std::string& line) {
  std::string text = line + "|";
  if (error.subSystem == "BASE") {
    text += error.description + "|" + error.operation + "|";
    for (const Value& a : error.args) text += DATATOSTR(a) + "|";
  }
  text += kErrorLast;
  util::callIfExists("RMESSAGEBOX", {Value(), Value(kErrorTitle), Value(text)});
}

std::string SORFELD(const std::string& line, const Value& markerArg) {
  const std::string marker =
      markerArg.isString() && !markerArg.asString().empty() ? markerArg.asString() : CSERECHAR();
  const bool graphic = graphicPrint();
  std::string result;
  size_t pos = 0;
  for (;;) {
    const size_t open = line.find(marker, pos);
    if (open == std::string::npos) return result + line.substr(pos);
    result += line.substr(pos, open - pos);
    const size_t from = open + marker.size();
    const size_t close = line.find(marker, from);
    if (close == std::string::npos) {
      if (marker != "#" && line.find('#') != std::string::npos) return SORFELD(line, Value("#"));
      return line;
    }
    std::string expr = line.substr(from, close - from);
    if (graphic) expr = rt::strtran(expr, "Pr_V", "Win_Pr_V");
    pos = close + marker.size();
    if (auto v = evaluate(expr, line)) result += *v;
  }
}

void MEMFELDOLG(const Value& pathArg, const Value& outFile, const Value& formFeed, const Value& leftColumnArg,
                const Value& newPage) {
  const std::string path = pathArg.stringOr("");
  const double leftColumn = leftColumnArg.isNumeric() ? leftColumnArg.numberOr(0) : 0;
  const bool feed = formFeed.logicalOr(false);
  const bool graphic = graphicPrint();
  const bool pdf = pdfOn();
  int page = 1;

  std::string bytes;
  if (!rt::readFile(rt::resolveTaskPath(path), bytes)) {
    say("Nem elérhető " + NEVELO(path) + " minta állomány !");
    return;
  }
  if (bytes.size() > kMaxTemplateBytes || bytes.find('\0') != std::string::npos) {
    say(NEVELO(path) + " minta állomány nem szöveges vagy túl nagy, nem nyomtatható !");
    return;
  }

  const std::string out = outFile.isString() ? std::string(rt::alltrim(outFile.asString())) : std::string();
  std::optional<std::string> previousFile;
  if (out.empty()) {
    if (!graphic && !PRINTEROK()) return;
  } else {
    // A file of the "SZOVEG" folder: a bare name, never a path.
    if (out.find_first_of("/\\:") != std::string::npos || out == "." || out == "..") {
      say("Hibás kimeneti állomány név: " + out);
      return;
    }
    previousFile = print::PrinterDevice::printFile();
    print::PrinterDevice::setPrintFile(rt::resolveTaskPath("SZOVEG\\" + out));
  }

  if (graphic) {
    if (!pdf) {
      const Value o = currentPrintObject();
      if (o.isObject()) o.asObject()->setMember("LMODBETUMERET", Value(true));
    }
    if (!rt::isEmpty(newPage)) {
      if (pdf) {
        RPAGEINIT(Value(++page));
      } else {
        RPAGECLOSE(Value::number(leftColumn));
        RPAGEINIT(Value(++page));
        ZTEGMENTINIT(Value(kSegmentFont));
      }
    }
  }

  const std::vector<std::string> lines = templateLines(rt::cp852ToUtf8(bytes));
  const std::string marker = CSERECHAR();
  const size_t n = lines.size();
  bool continued = false;
  for (size_t i = 1; i <= n; ++i) {
    std::string line(rt::rtrim(lines[i - 1]));
    if (line.find(marker) != std::string::npos) line = SORFELD(line);
    const bool feedHere = line.find('\f') != std::string::npos;
    const std::vector<std::string> parts = pieces(line);
    for (size_t k = 0; k < parts.size(); ++k) {
      std::string text = parts[k];
      if (graphic) {
        std::erase(text, '\f');
        R_SAY(printRow() + 1, leftColumn, Value(text));
        continue;
      }
      const bool goesOn = k + 1 == parts.size() && !text.empty() && text.back() == ';';
      if (goesOn) text.pop_back();
      if (continued) R_SAY(printRow(), printCol(), Value(text));
      else R_SAY(printRow() + 1, leftColumn, Value(text));
      continued = goesOn;
    }
    if (feedHere) {
      if (graphic) pageBreak(page, leftColumn);
      else print::PrinterDevice::setPrc(0, 0);
    }
    if (printRow() >= RPMAXROW() && i + 2 < n) pageBreak(page, leftColumn);
  }
  if (!graphic && feed && print::PrinterDevice::prow() != 0) print::PrinterDevice::eject();
  if (previousFile) {
    if (previousFile->empty()) print::PrinterDevice::close();
    else print::PrinterDevice::setPrintFile(*previousFile, true);
  }
}

void MEMKIIR(const Value& file, const Value& outFile, const Value& formFeed, const Value& leftColumn,
             const Value& newPage) {
  const std::string name = file.stringOr("");
  const std::string path = name.empty() ? std::string() : FILEPATH(name);
  if (path.empty()) {
    say("Nem elérhető " + NEVELO(name) + " minta állomány !");
    return;
  }
  MEMFELDOLG(Value(path), outFile, formFeed.isLogical() ? formFeed : Value(false),
             leftColumn.isNumeric() ? leftColumn : Value(0), newPage);
}

std::string ERTTAG(const Value& n) { return TAG1(n); }

std::string NEVELL(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '/' && c != '-') out += c;
  return out;
}

void RDF(const Value& format) {
  if (format.isString() && !rt::alltrim(format.asString()).empty())
    rt::setDateFormat(rt::currentTask().settings, format.asString());
}

std::string MEMO_IR(const Value& memo, const Value& part, const Value& offset) {
  const std::string text = memo.stringOr("");
  constexpr size_t kWidth = 90;
  if (part.numberOr(0) == 1) return std::string(rt::rtrim(rt::memoLine(text, kWidth, 1)));
  Value kpos;
  double col = rt::findVar("K_POS", kpos) && kpos.numberOr(0) > 0 ? kpos.numberOr(0) : 0;
  col += offset.isNumeric() ? offset.numberOr(0) : 0;
  const std::vector<std::string> lines = rt::memoLines(text, kWidth);
  for (size_t i = 1; i < lines.size(); ++i) R_SAY(printRow() + 1, col, Value(std::string(rt::rtrim(lines[i]))));
  return {};
}

namespace letter_detail {
void resetMarker() {
  std::lock_guard lock(gMarkerMutex);
  gMarker.reset();
}
}  // namespace letter_detail

VAB_REGISTER(reports_letter_template) {
  using rt::Args;
  rt::registerFunction("MEMKIIR", [](Args a) {
    MEMKIIR(a[1], a[2], a[3], a[4], a[5]);
    return Value();
  }, 0, 5);
  rt::registerFunction("MEMFELDOLG", [](Args a) {
    MEMFELDOLG(a[1], a[2], a[3], a[4], a[5]);
    return Value();
  }, 0, 5);
  rt::registerFunction("SORFELD", [](Args a) { return Value(SORFELD(a[1].stringOr(""), a[2])); }, 1, 2);
  rt::registerFunction("MAKROERROR", [](Args a) {
    if (const rt::ErrorInfo* e = rt::errorFromValue(a[1])) MAKROERROR(*e, a[2].stringOr(""));
    return Value();
  }, 0, 2);
  rt::registerFunction("CSERECHAR", [](Args) { return Value(CSERECHAR()); }, 0, 0);
  rt::registerFunction("ERTTAG", [](Args a) { return Value(ERTTAG(a[1])); }, 0, 1, true);
  rt::registerFunction("NEVELL", [](Args a) { return Value(NEVELL(a[1].stringOr(""))); }, 0, 1, true);
  // An empty text, so that "@RDF('yyyy.mm.dd')@" can stand in a template line on its own.
  rt::registerLetterFunction("RDF", [](Args a) {
    RDF(a[1]);
    return Value(std::string());
  }, 0, 1);
  rt::registerLetterFunction("MEMO_IR", [](Args a) { return Value(MEMO_IR(a[1], a[2], a[3])); }, 0, 3);
}

}  // namespace vab::reports
