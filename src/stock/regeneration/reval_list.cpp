#include "stock/regeneration/reval_list.h"

#include <string>

#include "platform/print/printer_device.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "print/text/printer_codes.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::stock::regen {

using print::PrinterDevice;
using rt::Value;
using util::callIfExists;

namespace {

bool ev2000() { return rt::publics::get("lEv2000").logicalOr(false); }

std::string& device() { return rt::currentTask().settings.device; }

void newLine(const std::string& text) {
  PrinterDevice::devPos(PrinterDevice::prow() + 1, 0);
  PrinterDevice::devOut(text);
}

std::string articleText(const Value& article) {
  const Value t = callIfExists("KODKIF", {rt::publics::get("agtor"), article});
  return t.isString() ? t.asString() : DATATOSTR(article);
}

std::string num(double v, bool wide) { return rt::transform(Value::number(v, 2), wide ? "9999999999.99" : "9999999.99"); }

}  // namespace

std::string listDocument(const Value& number, bool salesLine) {
  const size_t width = ev2000() ? 10 : 8;
  if (salesLine) {
    std::string t(rt::alltrim(DATATOSTR(number)));
    const size_t len = rt::utf8Length(t);
    return len < width ? std::string(width - len, ' ') + t : t;
  }
  const double n = number.isNumeric() ? number.asNumber() : rt::val(number.stringOr("")).value;
  return rt::transform(Value::number(n), ev2000() ? "9999999999" : "99999999");
}

std::string listPath() { return rt::resolveTaskPath("atertek.prn"); }

void listOpen(const Value& firstArticle) {
  PrinterDevice::setPrintFile(listPath());
  device() = "PRINTER";
  PrinterDevice::devPos(PrinterDevice::prow(), 0);
  PrinterDevice::devOut(
      "Mozgás   Bizonylat    Dátum   Rakt. Akt.Me.  Változás    Uj Me.     Akt.Ért.   Elsz.ár        Érték      Uj.Ért.");
  listArticle(firstArticle);
}

void listArticle(const Value& article) { newLine(articleText(article)); }

void listLine(const ListLine& l) {
  std::string s = l.caption;
  s += " " + l.document;
  s += " " + rt::dtoc(l.date.isDate() ? l.date.asDate() : rt::Date());
  s += rt::transform(Value::number(l.warehouse), "999");
  s += num(l.qtyBefore, false) + num(l.change, false) + num(l.qtyAfter, false);
  s += num(l.valueBefore, true) + num(l.price, false) + num(l.value, true) + num(l.valueAfter, true);
  newLine(s);
}

void listClose() {
  device() = "SCREEN";
  PrinterDevice::close();
}

void listPrint(bool written) {
  if (!written) return;
  const std::string answer = rt::upper(callIfExists("RMESSAGEBOX", {Value(), Value("ATERTEK.PRN nyomtatás"),
                                                                     Value("A részletes listát kinyomtatja ?"), Value(), Value("IN")})
                                           .stringOr(""));
  if (answer != "I" && answer != "J" && answer != "Y") return;
  if (!callIfExists("PRINTEROK").logicalOr(false)) return;
  std::string bytes;
  if (!rt::readFile(listPath(), bytes)) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A lista nem olvasható: atertek.prn")});
    return;
  }
  callIfExists("PRNTJELZ");
  const bool codes = util::readSetting("SMnPapir").numberOr(0) == 1;
  // Straight to the printer's raw output: no command interpreter copies the file.
  PrinterDevice::setPrintFile("");
  device() = "PRINTER";
  if (codes) PrinterDevice::writeRaw(PR_V(3));
  PrinterDevice::writeRaw(bytes);
  if (codes) PrinterDevice::writeRaw(PR_V(4));
  PrinterDevice::eject();
  device() = "SCREEN";
  PrinterDevice::close();
  callIfExists("ABLAKZAR");
}

}  // namespace vab::stock::regen
