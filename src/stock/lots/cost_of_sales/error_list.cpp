#include "stock/lots/cost_of_sales/error_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/rt/codepage.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::stock::cos {

using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kHeading = "Számla Tét.  Cikkszám  Elad.menny  Becsült ár Becsült érték";
constexpr const char* kFont = "12.Courier New CE Bold";

// One run's list. Owned by the task: it moves with its map entry, and whatever ends it (the
// report's end, a new run, the task's end) closes and removes the file.
struct ListState {
  std::string path;
  int fd = -1;
  double total = 0;
  bool failed = false;  // said once; the run's further lines go nowhere

  ListState() = default;
  ListState(ListState&& o) noexcept { take(o); }
  ListState& operator=(ListState&& o) noexcept {
    if (this != &o) {
      end();
      take(o);
    }
    return *this;
  }
  ListState(const ListState&) = delete;
  ListState& operator=(const ListState&) = delete;
  ~ListState() { end(); }

  void take(ListState& o) {
    path = std::move(o.path);
    fd = o.fd;
    total = o.total;
    failed = o.failed;
    o.path.clear();
    o.fd = -1;
  }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  void end() {
    close();
    if (!path.empty()) {
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
    path.clear();
    total = 0;
    failed = false;
  }
};

rt::PerTask<ListState>& lists() {
  static rt::PerTask<ListState> p;
  return p;
}

using vab::say;

// The run's name, reserved in the work directory; empty (and said) when it cannot be had.
bool named(ListState& s) {
  if (!s.path.empty()) return true;
  try {
    s.path = rt::createWorkFile("ELARHIBA", ".PRN");
    return true;
  } catch (const rt::RuntimeError& e) {
    s.failed = true;
    say(std::string("Az elszámoló ár nélküli tételek listája (") + kErrorListName + ") nem hozható létre:|" + e.what());
    return false;
  }
}

bool put(ListState& s, const std::string& utf8) {
  if (rt::writeAll(s.fd, rt::fromUtf8Subst(utf8, rt::CodePage::Cp852))) return true;
  const int err = errno;
  s.close();
  s.failed = true;
  say(rt::writeErrorText(s.path, err));
  return false;
}

bool opened(ListState& s) {
  if (s.fd >= 0) return true;
  if (s.failed || !named(s)) return false;
  s.fd = rt::openForWrite(s.path, O_WRONLY | O_CREAT | O_TRUNC);
  if (s.fd < 0) {
    s.failed = true;
    say(rt::writeErrorText(s.path, errno));
    return false;
  }
  s.total = 0;
  return put(s, std::string(kHeading) + "\r\n");
}

Value var(std::string_view name) {
  Value v;
  return rt::findVar(name, v) ? v : Value();
}

}  // namespace

std::string HIBAFILE() {
  ListState& s = lists().mine();
  named(s);
  return s.path;
}

void HIBADOK(const Value& price) {
  VAB_PROC("HIBADOK");
  ListState& s = lists().mine();
  if (!price.isNumeric()) {
    if (s.fd < 0) return;
    if (put(s, std::string(35, ' ') + "Összesen:" + rt::str(s.total, 13, 2))) s.close();
    return;
  }
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->eof() || w->fieldCount() < 4) return;
  if (!opened(s)) return;
  const Value quantity = w->fieldGet(4);
  const double estimated = price.asNumber();
  const double value = rt::roundHalfAway(rt::money::times(quantity.numberOr(0), estimated), 2);
  std::string line = DATATOSTR(w->fieldGet(1));
  line += rt::str(w->fieldGet(2).numberOr(0), 3, 0);
  line += " ";
  line += DATATOSTR(w->fieldGet(3));
  line += quantity.isNumeric() ? rt::strDefault(quantity.asNumeric()) : DATATOSTR(quantity);
  line += rt::str(estimated, 11, 2);
  line += rt::str(value, 12, 2);
  if (put(s, line + "\r\n")) s.total = rt::money::add(s.total, value);
}

void HIBAIR() {
  VAB_PROC("HIBAIR");
  const std::string path = lists().mine().path;
  if (path.empty()) return;
  std::string bytes;
  if (!rt::readFile(path, bytes) || bytes.empty()) return;
  double rowsPerPage = util::readSetting("SMSor_Lap").numberOr(0);
  if (rowsPerPage == 0) rowsPerPage = 60;
  rt::PrivateScope scope;
  scope.declare("oPrint");
  scope.declare("oWin");
  scope.declare("oLapTxt");
  const std::string answer =
      rt::upper(callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Elszámoló ár nélküli tételek találhatók !|A listát ki akarja nyomtatni ?"),
                                             Value(), Value("IN")})
                    .stringOr(""));
  if (answer == "N") return;
  if (!callIfExists("PRINTTESZT").logicalOr(false)) return;

  const std::vector<std::string> lines = rt::memoLines(rt::cp852ToUtf8(bytes), 79);
  const auto row = [] { return callIfExists("R_P_ROW").numberOr(0); };
  const auto sayLine = [&](const std::string& line) {
    callIfExists("R_SAY", {Value::number(row() + 1), Value(0), Value(line)});
  };
  if (util::readSetting("SMGrafic").logicalOr(false)) {
    rt::assignVar("oWin", callIfExists("PRNTJELZ", {Value(true)}));
    callIfExists("RPRINTINIT");
    if (Value p = var("oPrint"); p.isObject()) p.asObject()->setMember("lModBetuMeret", Value(true));
    int page = 1;
    callIfExists("RPAGEINIT", {Value(page)});
    callIfExists("RSEGMENTINIT", {Value(kFont)});
    const double lastRow = callIfExists("G_SOR_LAP").numberOr(0) - 4;
    for (size_t i = 0; i < lines.size(); ++i) {
      sayLine(lines[i]);
      // A page is turned only for a line that follows: the list never ends on an empty page.
      if (row() > lastRow && i + 1 < lines.size()) {
        callIfExists("RPAGECLOSE");
        callIfExists("RPAGEINIT", {Value(++page)});
        callIfExists("RSEGMENTINIT", {Value(kFont)});
      }
    }
    callIfExists("RPAGECLOSE");
    callIfExists("ABLAKZAR");
    callIfExists("RPREVIEW");
    callIfExists("RPRINTCLOSE");
  } else {
    std::string& device = rt::currentTask().settings.device;
    const std::string was = device;
    device = "PRINTER";
    for (size_t i = 0; i < lines.size(); ++i) {
      sayLine(lines[i]);
      if (row() > rowsPerPage && i + 1 < lines.size()) callIfExists("EJECT");
    }
    device = was;
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

void errorListEnd() { lists().mine().end(); }

VAB_REGISTER(stock_cos_error_list) {
  // The report deletes the list by this name before it starts; HIBADOK and HIBAIR are the
  // report's own C++ routines and are not registered (the stock rebuild has its own).
  rt::registerFunction("HIBAFILE", [](rt::Args) { return Value(HIBAFILE()); }, 0, 0);
}

}  // namespace vab::stock::cos
