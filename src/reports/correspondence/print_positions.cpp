#include "reports/correspondence/print_positions.h"

#include <atomic>
#include <optional>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "reports/correspondence/outside_text.h"

namespace vab::correspondence {

using rt::Value;

namespace {

std::atomic<int> gOnline{-1};  // -1 not asked yet, else the answer

constexpr size_t kFileLimit = 64 * 1024;  // a few numbers a line

// The file's lines, each trimmed; a file that cannot be read, or is refused, has none.
std::vector<std::string> linesOf(const std::string& path) {
  const std::string real = realPath(path);
  if (real.empty()) return {};
  const std::optional<std::string> read = readOutsideText(real, kFileLimit, true);
  if (!read) return {};
  const std::string& text = *read;
  std::vector<std::string> out;
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    out.emplace_back(rt::alltrim(std::string_view(text).substr(from, end - from)));
    from = end + 1;
  }
  return out;
}

// A line's number when the line sets a value: above 0, or a line that begins with the digit 0.
std::optional<double> accepted(const std::string& line) {
  const double n = rt::val(line).value;
  if (n > 0 || (!line.empty() && line[0] == '0')) return n;
  return std::nullopt;
}

// Only a variable that the printout (or a routine above it) declared takes the value: one made
// here would outlive the call as a PUBLIC.
void setLine(const std::vector<std::string>& lines, size_t n, const char* var) {
  if (n > lines.size() || !rt::varExists(var)) return;
  if (const std::optional<double> v = accepted(lines[n - 1])) rt::assignVar(var, Value::number(*v));
}

// The first line of the marker file as a number; nothing when the file is not found.
std::optional<double> firstLineNumber(const char* file) {
  const std::string found = FILEPATH(file);
  if (found.empty()) return std::nullopt;
  const std::vector<std::string> lines = linesOf(found);
  return rt::val(lines.empty() ? std::string() : lines[0]).value;
}

std::string nameLength(const char* file, double max, const char* dflt) {
  const std::optional<double> n = firstLineNumber(file);
  if (!n || !(*n > 5 && *n <= max)) return dflt;
  return std::string(rt::alltrim(rt::str(*n, 2, 0)));
}

}  // namespace

void KROWPOS(const std::string& path) {
  if (path.empty()) return;
  const std::vector<std::string> lines = linesOf(path);
  setLine(lines, 1, "K_ROW");
  setLine(lines, 2, "K_POS");
  setLine(lines, 3, "nVevoEltol");
  setLine(lines, 3, "nMaxSor");
  setLine(lines, 4, "nLefeleTol");
}

std::string PNEVILEN() { return nameLength("PNEVILEN.TXT", 35, "15"); }
std::string ANEVILEN() { return nameLength("ANEVILEN.TXT", 50, "25"); }

bool ONLFELAD() {
  int v = gOnline.load();
  if (v < 0) {
    int expected = -1;
    gOnline.compare_exchange_strong(expected, VANFILE("ONLFELAD.TXT") ? 1 : 0);
    v = gOnline.load();
  }
  return v == 1;
}

double SZLASORDB() {
  const std::string found = FILEPATH("SZPSORDB.TXT");
  if (found.empty()) return 0;
  const std::string real = realPath(found);
  const std::optional<std::string> text = real.empty() ? std::nullopt : readOutsideText(real, kFileLimit, true);
  if (!text) return 0;
  const double n = rt::val(*text).value;
  return n > 20 && n < 70 ? n : 0;
}

namespace print_positions_detail {
void reset() { gOnline = -1; }
}  // namespace print_positions_detail

VAB_REGISTER(correspondence_print_positions) {
  rt::registerFunction("KROWPOS", [](rt::Args a) {
    KROWPOS(a[1].isString() ? a[1].asString() : std::string());
    return Value();
  }, 0, 1);
  rt::registerFunction("PNEVILEN", [](rt::Args) { return Value(PNEVILEN()); }, 0, 0);
  rt::registerFunction("ANEVILEN", [](rt::Args) { return Value(ANEVILEN()); }, 0, 0);
  rt::registerFunction("ONLFELAD", [](rt::Args) { return Value(ONLFELAD()); }, 0, 0);
  rt::registerFunction("SZLASORDB", [](rt::Args) { return Value::number(SZLASORDB()); }, 0, 0);
}

}  // namespace vab::correspondence
