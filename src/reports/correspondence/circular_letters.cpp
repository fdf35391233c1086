#include "reports/correspondence/circular_letters.h"

#include <algorithm>
#include <filesystem>

#include "db/access/access.h"
#include "platform/print/printer_device.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/text/printer_codes.h"
#include "reports/correspondence/entry_window.h"
#include "reports/correspondence/partner_access.h"
#include "util/byname.h"
#include "util/words.h"

namespace vab::correspondence {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kFont = "12.Courier New CE Bold";

// The number after the six letters "KORLEV": 0 for "EL", -1 when the name is not offered.
long templateNumber(const std::string& name) {
  const std::string rest = rt::upper(name.size() > 6 ? name.substr(6) : std::string());
  if (rest.starts_with("EL")) return 0;
  size_t digits = 0;
  while (digits < rest.size() && digits < 9 && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  const long n = digits ? std::stol(rest.substr(0, digits)) : 0;
  return n > 0 ? n : -1;
}

// A template's text as the letters read it: UTF-8, or the DOS code page of older files.
std::string templateText(const std::string& file) {
  std::string text, path;
  std::error_code ec;
  // Only the subject line is looked for here; a file far larger than a letter is passed over.
  constexpr uintmax_t kMaxSize = 4 * 1024 * 1024;
  if (!rt::tryResolvePath(rt::taskDataDir(), file, path)) return {};
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxSize || !rt::readFile(path, text)) return {};
  if (rt::findInvalidUtf8(text) != std::string::npos) text = rt::cp852ToUtf8(text);
  return text;
}

// What a letter run changes of the window for its own work, given back however the run ends, a
// runtime error of a template included: the date format (a template's RDF sets its own), the
// output device, the print job it opened and the current work area. Made after the run's
// PRIVATE print variables, so that the job it closes is the run's own.
class LetterRunBack {
 public:
  LetterRunBack()
      : dates_(rt::currentTask().settings.dateFormat),
        century_(rt::currentTask().settings.century),
        device_(rt::currentTask().settings.device),
        area_(table::workAreas().current()) {}
  ~LetterRunBack() {
    try {
      if (job_) RPRINTCLOSE();
    } catch (...) {  // the job's own failure on the way out changes nothing of what goes back
    }
    // A format with two year digits set the century off as well.
    rt::currentTask().settings.century = century_;
    rt::currentTask().settings.device = device_;
    if (table::WorkArea* w = rowArea_ > 0 ? table::workAreas().area(rowArea_) : nullptr) w->goTo(row_);
    if (area_ > 0 && table::workAreas().area(area_)) table::workAreas().select(area_);
  }
  LetterRunBack(const LetterRunBack&) = delete;
  LetterRunBack& operator=(const LetterRunBack&) = delete;

  // A graphic job was opened: closed on the way out unless the run closed it.
  void jobOpened() { job_ = true; }
  void jobClosed() { job_ = false; }
  // The row of a work area that the run walks, put back on the way out.
  void keepRow(int area, uint32_t row) {
    rowArea_ = area;
    row_ = row;
  }

 private:
  rt::DateFormatScope dates_;
  bool century_;
  std::string device_;
  int area_;
  bool job_ = false;
  int rowArea_ = 0;
  uint32_t row_ = 0;
};

bool memkiirThere() {
  if (rt::functionExists("MEMKIIR")) return true;
  util::callOrSay("MEMKIIR", {}, "A körlevél nyomtatás");
  return false;
}

}  // namespace

std::vector<std::string> circularTemplates(const std::vector<std::string>& names) {
  std::vector<std::pair<long, std::string>> offered;
  for (const std::string& n : names)
    if (rt::fileMaskMatch("KORLEV*.TXT", n) && templateNumber(n) >= 0) offered.emplace_back(templateNumber(n), n);
  std::sort(offered.begin(), offered.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : rt::upper(a.second) < rt::upper(b.second);
  });
  std::vector<std::string> out;
  for (auto& o : offered) out.push_back(o.second);
  return out;
}

std::string TARGYKERES(const std::string& file) {
  const std::string text = templateText(file);
  std::string first;
  size_t start = 0;
  while (start < text.size()) {
    const size_t nl = text.find('\n', start);
    const std::string line(rt::alltrim(rt::strtran(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start), "\r", "")));
    if (line.find("Tárgy") != std::string::npos) return line;
    if (first.empty()) first = line;
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return first;
}

void letterName(const std::string& name, std::string& first, std::string& rest) {
  first = std::string(rt::alltrim(name));
  rest.clear();
  if (rt::utf8Length(first) > 40) {
    DARABOL(first, rest, 40);
    first = std::string(rt::alltrim(first));
    rest = std::string(rt::alltrim(rest));
  }
}

void KORLEVEL(const Value& partnerAreaArg, const Value& selectionArg, const Value& onlyArg) {
  const std::string found = FILEPATH("KORLEVEL.TXT");
  if (found.empty()) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nincs KORLEVEL.TXT állomány !")});
    return;
  }
  if (!memkiirThere() || !addressRoutineThere("A körlevél nyomtatás")) return;
  const size_t sep = found.find_last_of("\\/");
  const std::string folder = sep == std::string::npos ? std::string() : found.substr(0, sep + 1);
  std::vector<std::string> names;
  std::string dir;
  if (rt::tryResolvePath(rt::taskDataDir(), folder.empty() ? std::string(".") : folder, dir)) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
      if (e.is_regular_file(ec)) names.push_back(e.path().filename().string());
  }
  const std::vector<std::string> offered = circularTemplates(names);
  std::string templ = "KORLEVEL.TXT";
  if (!offered.empty()) {
    const int lang = util::languageIndex();
    const char* caption = lang == 1 ? " körlevél" : lang == 2 ? " Zirkular" : " circular";
    const Value items = Value::array(), hints = Value::array();
    for (size_t i = 0; i < offered.size(); ++i) {
      items.asArray()->items.push_back(Value::array({Value(rt::padl(std::to_string(i + 1), 2) + caption)}));
      hints.asArray()->items.push_back(Value(offered[i] + " " + TARGYKERES(folder + offered[i])));
    }
    const char* title = lang == 1 ? "Körlevél típusok" : lang == 2 ? "Zirkular typ" : "Cirkular types";
    const Value spec = Value::array({Value(6), Value(15), Value(16), Value(55), Value(), Value(true), Value(3), Value(1)});
    const int chosen = static_cast<int>(util::callOrSay("BOXMENU", {items, hints, Value(title), Value(1), spec}, "A választódoboz").numberOr(0));
    callIfExists("ABLAKZAR");
    if (chosen < 1 || chosen > static_cast<int>(offered.size())) return;
    templ = folder + offered[static_cast<size_t>(chosen - 1)];
  }

  table::WorkAreas& areas = table::workAreas();
  const int caller = areas.current();
  const int pArea = static_cast<int>(partnerAreaArg.numberOr(caller));
  const int sArea = static_cast<int>(selectionArg.numberOr(pArea));
  table::WorkArea* partners = areas.area(pArea);
  table::WorkArea* selection = areas.area(sArea);
  if (!partners || !selection) return;
  const bool only = onlyArg.isLogical() && onlyArg.asLogical();

  rt::PrivateScope scope;
  scope.declare("oPrint");
  scope.declare("oLapTxt");
  Value& win = scope.declare("oWin");
  Value& nameVar = scope.declare("cCegNev", Value(""));
  Value& restVar = scope.declare("cCegNevF", Value(""));
  Value& addrVar = scope.declare("aCegCim", Value::array());
  LetterRunBack back;
  const bool graphic = graphicPrint();
  std::string& device = rt::currentTask().settings.device;
  if (graphic) {
    win = callIfExists("PRNTJELZ", {Value(true)});
    back.jobOpened();
    RPRINTINIT();
    RPAGEINIT(Value(1));
    ZTEGMENTINIT(Value(kFont));
  } else {
    if (!PRINTEROK()) return;
    device = "PRINTER";
    PRINTCODES(PR_V(10));
  }
  const uint32_t keptSelection = selection->recNo();
  bool progress = false;
  if (!only) {
    back.keepRow(sArea, keptSelection);
    selection->goTop();
    progress = true;
    callIfExists("MOZIZ", {Value("E"), Value("Körlevél nyomtatás"), Value(sArea)});
  }
  int done = 0;
  while (!selection->eof()) {
    if (pArea != sArea) partners->goTo(static_cast<uint32_t>(selection->fieldGet(1).numberOr(0)));
    if (!(pArea == sArea && selection->deleted())) {
      areas.select(pArea);
      std::string first, rest;
      letterName(trimmed(partners->fieldGet(2)), first, rest);
      nameVar = Value(first);
      restVar = Value(rest);
      addrVar = addressOfCurrent().lines;
      rt::callFunction("MEMKIIR", {Value(templ), Value(), Value(true), Value(), Value(done > 0)});
      ++done;
    }
    if (only) break;
    if (callIfExists("MOZIZ", {Value(done)}).logicalOr(false)) break;
    selection->skip(1);
  }
  if (progress) callIfExists("MOZIZ", {Value("U")});
  if (graphic) {
    RPAGECLOSE();
    callIfExists("ABLAKZAR");
    callIfExists("RPREVIEW", {Value(!only), Value(), Value(), Value("korlevel")});
    RPRINTCLOSE();
    back.jobClosed();
  } else {
    PRINTCODES(PR_V(9));
    device = "SCREEN";
  }
  if (!only) selection->goTo(keptSelection);
  areas.select(caller);
}

void GKADATIR() {
  const Value data = util::varValue("aGkSzamla");
  if (!data.isArray() || data.asArray()->size() == 0 || rt::isEmpty(data.asArray()->at(1))) return;
  if (!VANFILE("GKMGREND.TXT") || !memkiirThere()) return;
  rt::PrivateScope scope;
  scope.declare("oPrint");
  scope.declare("oLapTxt");
  Value& win = scope.declare("oWin");
  LetterRunBack back;
  const bool graphic = graphicPrint();
  std::string& device = rt::currentTask().settings.device;
  if (graphic) {
    win = callIfExists("PRNTJELZ", {Value(true)});
    back.jobOpened();
    RPRINTINIT(Value(false));
    RPAGEINIT(Value(1));
    ZTEGMENTINIT(Value(kFont));
  } else {
    if (!PRINTEROK()) return;
    device = "PRINTER";
    PRINTCODES(PR_V(10));
    PRINTCODES(PR_V(2));
  }
  rt::callFunction("MEMKIIR", {Value("GKMGREND.TXT")});
  if (graphic) {
    RPAGECLOSE();
    callIfExists("ABLAKZAR");
    // On PDF output the form goes into a file of its own name.
    callIfExists("RPREVIEW", {Value(!VANFILE("SZLAPROB.TXT")), Value(), Value(), Value("gkmgrend")});
    RPRINTCLOSE();
    back.jobClosed();
  } else {
    print::PrinterDevice::eject();
    PRINTCODES(PR_V(9));
    PRINTCODES(PR_V(1));
    device = "SCREEN";
  }
}

VAB_REGISTER(correspondence_circular_letters) {
  rt::registerFunction("KORLEVEL", [](Args a) { KORLEVEL(a[1], a[2], a[3]); return Value(); }, 0, 3);
  rt::registerFunction("TARGYKERES", [](Args a) { return Value(TARGYKERES(textOf(a[1]))); }, 0, 1);
  rt::registerFunction("GKADATIR", [](Args) { GKADATIR(); return Value(); }, 0, 0);
}

}  // namespace vab::correspondence
