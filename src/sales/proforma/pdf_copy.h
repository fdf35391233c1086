// The PDF copy of a pro-forma invoice: PdfSzla(.T.) sends the task's next print job into the
// order's file beside the installation folder (pdf_path.h), PdfSzla(.F.) ends that again.
//
// By name the function shares its name with the invoice switch PDFSZLA() (names are not told
// apart by case): called without a logical argument it answers that switch, as before.
#pragma once

namespace vab::proforma {

// PdfSzla(.T.): the current order of `rendfej` (its number and payer) gives the file; its folder
// is made when missing. PDF output is switched on (SMPdf as the caller sees it: a caller keeps
// a PRIVATE SMPdf so that the switch stays in its task) and the end point of the next PDF job
// saves into the file without asking. True when all of that could be done; nothing is kept
// when it answers false.
// PdfSzla(.F.): the preset is dropped and SMPdf has its value from before the .T. call again;
// nothing of the copy is left in the task. The answer is true.
bool PdfSzla(bool on);

}  // namespace vab::proforma
