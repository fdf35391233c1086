#include "exchange/ledger/pdf_printer.h"

#include <string>
#include <vector>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "print/graphic/rprinter.h"
#include "util/byname.h"

namespace vab::ledger {

using rt::Value;

namespace {

// The standard message box, by name (the screens stand in for it where they run without one).
std::string box(std::vector<Value> args) { return rt::callFunction("RMESSAGEBOX", std::move(args)).stringOr(""); }

}  // namespace

bool BUSUTPDF() {
  if (!util::varValue("SMGrafic").logicalOr(false) || !util::logicalIfExists("BUSUT", {}, false)) return false;
  const std::string answer =
      box({Value(), Value(), Value("Nyomtatóra nyomtat vagy PDF állományba ?"), Value("Nyomtatóra/PDF-be"), Value("NP")});
  if (rt::upper(answer) != "P") return false;
  const PrinterProvider printers = printerProvider();
  if (printers.names)
    for (const std::string& name : printers.names()) {
      if (rt::upper(name).find("PDF") == std::string::npos) continue;
      rt::publics::set("SMPRTIP_G", Value(name));
      return true;
    }
  // No installed printer writes PDF: the program's own PDF writer takes the letter; the caller
  // puts SMPdf back with the printer setting.
  rt::assignVar("SMPdf", Value(true));
  return true;
}

VAB_REGISTER(ledger_pdf_printer) {
  using rt::Args;
  using rt::registerFunction;
  registerFunction("BUSUTPDF", [](Args) { return Value(BUSUTPDF()); }, 0, 0);
}

}  // namespace vab::ledger
