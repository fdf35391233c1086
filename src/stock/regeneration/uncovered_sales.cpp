#include "stock/regeneration/uncovered_sales.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "platform/print/printer_device.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::stock {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kFile = "KSZLHIBA.TXT";

// The open list: one per program run, as only the regeneration writes it.
struct OpenList {
  std::mutex m;
  std::FILE* f = nullptr;
  bool refused = false;  // a link stood in its place: said once, until the list is closed
};
OpenList& openList() {
  static OpenList l;
  return l;
}

void writeLine(std::FILE* f, const std::string& utf8) {
  const std::string bytes = rt::fromUtf8Subst(utf8, rt::CodePage::Cp852) + "\r\n";
  std::fwrite(bytes.data(), 1, bytes.size(), f);
}

// The sales line under the cursor as the list shows it.
std::string lineText(table::WorkArea& w, double quantity) {
  std::string s = w.fieldGet(1).stringOr("");
  s += rt::str(w.fieldGet(2).numberOr(0), 3, 0);
  s += " ";
  s += DATATOSTR(w.fieldGet(3));
  const table::FieldDef price = w.fieldDef(5);
  s += rt::str(w.fieldGet(5).numberOr(0), price.len, price.dec);
  s += rt::str(quantity, 11, 3);
  s += " Fedezetlen áru";
  return s;
}

}  // namespace

std::string uncoveredListPath() { return rt::resolveTaskPath(kFile); }

void HIBADOK(const Value& quantity) {
  VAB_PROC("HIBADOK");
  OpenList& l = openList();
  std::lock_guard lock(l.m);
  if (quantity.isNumeric() && quantity.asNumber() != 0) {
    if (std::fabs(quantity.asNumber()) <= 0.01) return;
    table::WorkArea* w = table::workAreas().currentArea();
    if (!w || w->eof()) return;
    if (!l.f) {
      // A list that cannot be made loses its lines; the run goes on. It is the file itself that
      // is written, never what a link planted there names.
      if (l.refused) return;
      const std::string path = uncoveredListPath();
      const int fd = rt::openForWrite(path, O_WRONLY | O_CREAT | O_TRUNC);
      if (fd < 0 && errno == ELOOP) {
        l.refused = true;
        callIfExists("RMESSAGEBOX", {Value(), Value(), Value(rt::linkRefusedText(path))});
      }
      if (fd < 0) return;
      l.f = ::fdopen(fd, "wb");
      if (!l.f) {
        ::close(fd);
        return;
      }
      writeLine(l.f, "Számla Tét.  Cikkszám     Elad.ár  Fedezetlen menny.");
    }
    writeLine(l.f, lineText(*w, quantity.asNumber()));
    return;
  }
  l.refused = false;
  if (l.f) {
    std::fclose(l.f);
    l.f = nullptr;
  }
}

void HIBAIR() {
  VAB_PROC("HIBAIR");
  const std::string path = uncoveredListPath();
  std::string bytes;
  if (!rt::readFile(path, bytes) || bytes.empty()) return;
  const std::string answer = rt::upper(callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Készlettel nem lefedett eladások történtek !"),
                                                                     Value("Megtekint/Kinyomtat/Nem"), Value("MKN")})
                                           .stringOr(""));
  if (answer == "N") return;
  if (answer == "M") {
    callIfExists("SZOVKARB", {Value("Készlettel nem fedezett tételek"), Value(kFile)});
    return;
  }
  if (!callIfExists("PRINTTESZT").logicalOr(false)) return;
  std::string& device = rt::currentTask().settings.device;
  const std::string was = device;
  device = "PRINTER";
  const std::string text = rt::cp852ToUtf8(bytes);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    // Long lines wrap at 79 characters.
    do {
      const std::string piece = std::string(rt::utf8Left(line, 79));
      line = std::string(rt::utf8Mid(line, 79));
      print::PrinterDevice::devPos(print::PrinterDevice::prow() + 1, 0);
      print::PrinterDevice::devOut(piece);
    } while (!line.empty());
  }
  device = was;
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

}  // namespace vab::stock
