// The PDF copy of a pro-forma invoice: the order's file preset for the task's next PDF job.
#include "sales/proforma/pdf_copy.h"

#include <filesystem>
#include <string>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "print/job/print_state.h"
#include "sales/invoice_print/print_switches.h"
#include "sales/proforma/pdf_path.h"
#include "util/byname.h"

namespace vab::proforma {

using rt::Value;
namespace fs = std::filesystem;

namespace {

// The order header table's work area in this task, nullptr when it is not open.
table::WorkArea* orderArea() {
  const Value desc = util::varValue("rendfej");
  if (!TableDesc::isDescriptor(desc)) return nullptr;
  const int n = table::workAreas().areaOf(TableDesc(desc).alias());
  return n > 0 ? table::workAreas().area(n) : nullptr;
}

// The copies' folder lies beside the installation folder, outside the data directory, so it is
// made here rather than through the document folders' maker, which keeps to the data drive.
bool makeFolder(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  fs::create_directories(folder, ec);
  if (fs::is_directory(folder, ec)) return true;
  util::callIfExists("RMESSAGEBOX", {Value(), Value("Hiba !"), Value(folder.string() + " alkönyvtár létrehozási hiba !")});
  return false;
}

// Whatever a copy left in the task goes: the preset file and the PDF switch it turned on.
void endCopy() {
  PrintTaskState& st = printState();
  st.pdfPresetFile.clear();
  if (st.pdfPresetPdfBefore) {
    const Value before = *st.pdfPresetPdfBefore;
    st.pdfPresetPdfBefore.reset();
    rt::assignVar("SMPdf", before);
  }
}

}  // namespace

bool PdfSzla(bool on) {
  VAB_PROC("PDFSZLA");
  endCopy();
  if (!on) return true;
  table::WorkArea* w = orderArea();
  if (!w || w->eof() || w->fieldPos("RRENDSZAM") <= 0 || w->fieldPos("RFIZETOKOD") <= 0) return false;
  const std::string file = pdfPath(w->fieldGet("RRENDSZAM"), w->fieldGet("RFIZETOKOD"));
  if (!sales::pdfClassReady() || !makeFolder(fs::path(file).parent_path())) return false;
  PrintTaskState& st = printState();
  st.pdfPresetFile = file;
  st.pdfPresetPdfBefore = util::varValue("SMPdf");
  rt::assignVar("SMPdf", Value(true));
  return true;
}

VAB_REGISTER(sales_proforma_pdf_copy) {
  // One name, two callers: the invoice print asks PDFSZLA() as its switch, the pro-forma print
  // turns its copy on and off with a logical.
  rt::registerFunction("PDFSZLA", [](rt::Args a) {
    if (a.count() >= 1 && a[1].isLogical()) return Value(PdfSzla(a[1].asLogical()));
    return Value(sales::PDFSZLA());
  }, 0, 1);
}

}  // namespace vab::proforma
