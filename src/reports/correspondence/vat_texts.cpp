#include "reports/correspondence/vat_texts.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <system_error>

#include "db/access/access.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "reports/correspondence/outside_text.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::correspondence {

using rt::Value;
namespace fs = std::filesystem;

namespace {

constexpr size_t kVatWidth = 84;
constexpr size_t kFeeWidth = 79;
constexpr size_t kTextLimit = 256 * 1024;  // a text block of an invoice, never more

std::atomic<int> gLongForm{-1};  // -1 not asked yet, else the answer

// A text file of the installation: UTF-8 as it stands, else code page 852; "" when it is missing
// or refused (with `report` the clerk is told which file was refused).
std::string readText(const std::string& name, bool report) {
  const std::string found = FILEPATH(name);
  if (found.empty()) return {};
  const std::string real = realPath(found);
  if (real.empty()) return {};
  const std::optional<std::string> read = readOutsideText(real, kTextLimit, report);
  if (!read) return {};
  const std::string& bytes = *read;
  std::string probe;
  if (rt::fromUtf8(bytes, rt::CodePage::Cp852, probe).error == rt::ConvError::InvalidUtf8) return rt::cp852ToUtf8(bytes);
  return bytes;
}

// One line below the current print row, in the form's column.
void printLine(const std::string& line) {
  R_SAY(R_P_ROW().numberOr(0) + 1, util::varValue("K_POS").numberOr(0), Value(std::string(rt::alltrim(line))));
}

void printWrapped(const std::string& text, size_t width) {
  for (const std::string& line : rt::memoLines(text, width)) printLine(line);
}

// The choice box of the text files: `first` (when given) before the files' entries.
int choose(const std::vector<std::string>& files, const char* caption, const char* title, const char* first) {
  std::vector<Value> entries, hints;
  if (first) {
    entries.push_back(Value::array({Value(first)}));
    hints.emplace_back(first);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    entries.push_back(Value::array({Value(rt::str(static_cast<double>(i + 1), 2, 0) + caption)}));
    hints.emplace_back(rt::padr(rt::rtrim(rt::memoLine(readText(files[i], false), kFeeWidth, 1)), 30));
  }
  const Value window = Value::array({Value(6), Value(15), Value(16), Value(55), Value(), Value(true), Value(3), Value(1), Value(-1)});
  const Value chosen =
      util::callIfExists("BOXMENU", {Value::array(std::move(entries)), Value::array(std::move(hints)), Value(title), Value(1), window});
  util::callIfExists("ABLAKZAR");
  return static_cast<int>(chosen.numberOr(0));
}

}  // namespace

std::vector<std::string> textFiles(const char* mask) {
  std::vector<std::string> out;
  const std::string dir = rt::taskDataDir();
  std::error_code ec;
  for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_regular_file(ec) && rt::fileMaskMatch(mask, name)) out.push_back(name);
  }
  // The directory's own order differs between file systems: the numbers the user picks and the
  // invoices keep must mean the same file at every station.
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    const std::string fa = rt::foldFileName(a), fb = rt::foldFileName(b);
    return fa != fb ? fa < fb : a < b;
  });
  return out;
}

Value SZAFASZIR(Value& choice, const Value& mode) {
  const std::vector<std::string> files = textFiles("AFASZOV*.TXT");
  if (files.empty()) return Value(0);
  int n = choice.isNumeric() && choice.asNumber() > 0 ? static_cast<int>(choice.asNumber()) : 0;
  if (n == 0) {
    n = choose(files, ". Áfa szöveg", "Áfa szöveg típusok", nullptr);
    choice = Value(n);
  }
  if (n < 1 || static_cast<size_t>(n) > files.size()) return Value(0);
  const std::string text = readText(files[static_cast<size_t>(n) - 1], true);
  if (text.empty()) return Value(0);
  if (mode.isLogical() && mode.asLogical()) return Value::number(static_cast<double>(rt::mlCount(text, kVatWidth)));
  if (!rt::isEmpty(mode)) return Value(text);
  const bool bold = util::logicalIfExists("KAVADAZOTI", {}, false);
  if (bold) PRINTCODES(PR_V(5));
  printWrapped(text, kVatWidth);
  if (bold) PRINTCODES(PR_V(6));
  return Value(0);
}

void SZKVTDIR(Value& choice) {
  const std::vector<std::string> files = textFiles("KVDSZOV*.TXT");
  if (files.empty()) return;
  int n = choice.isNumeric() && choice.asNumber() > 0 ? static_cast<int>(choice.asNumber()) : 0;
  if (n == 0) {
    const int k = choose(files, ". Termékdíj szöveg", "Termékdíj szöveg típusok", "Termékdíj szöveg nem kell");
    if (k <= 1) return;
    n = k - 1;
    choice = Value(n);
  }
  if (static_cast<size_t>(n) > files.size()) return;
  const std::string text = readText(files[static_cast<size_t>(n) - 1], true);
  if (!text.empty()) printWrapped(text, kFeeWidth);
}

void SPECAFASZ() {
  if (firmBegins("GATOPAZ") || FADOSZOV()) {
    printLine("A számla az Áfa tv.142.p.1.bek B pontja alapján a fordított adózás szabályai");
    printLine("szerint készült. Az Áfa fizetésére a vevő adóalany kötelezett.");
  } else {
    printLine("FA : Fordított adózás. Az Áfa fizetésére a vevő adóalany kötelezett.");
  }
}

void SPECAFASZTA() {
  printLine(firmBegins("KIGI") ? "TA : Mentes az adó alól" : "TA : Adó alóli mentesség közérdekű jellegére tekintettel");
}

bool FADOSZOV() {
  int v = gLongForm.load();
  if (v < 0) {
    int expected = -1;
    gLongForm.compare_exchange_strong(expected, VANFILE("FADONYOM.TXT") ? 1 : 0);
    v = gLongForm.load();
  }
  return v == 1;
}

namespace vat_texts_detail {
void reset() { gLongForm = -1; }
}  // namespace vat_texts_detail

VAB_REGISTER(correspondence_vat_texts) {
  rt::registerFunction("SZAFASZIR", [](rt::Args a) {
    Value choice = a[1];
    const Value r = SZAFASZIR(choice, a[2]);
    if (a.count() >= 1) a.ref(1) = choice;
    return r;
  }, 0, 2);
  rt::registerFunction("SZKVTDIR", [](rt::Args a) {
    Value choice = a[1];
    SZKVTDIR(choice);
    if (a.count() >= 1) a.ref(1) = choice;
    return Value();
  }, 0, 1);
  rt::registerFunction("SPECAFASZ", [](rt::Args) { return SPECAFASZ(), Value(); }, 0, 0);
  rt::registerFunction("SPECAFASZTA", [](rt::Args) { return SPECAFASZTA(), Value(); }, 0, 0);
  rt::registerFunction("FADOSZOV", [](rt::Args) { return Value(FADOSZOV()); }, 0, 0);
}

}  // namespace vab::correspondence
