// The last stage of a layout-1 print: what follows the amounts (the note of the invoice, the
// export data, the VAT text of a foreign payer, the closing texts with the reverse-charge and
// exemption notes), the official copy counted, the printer reset, and the end of the output: the
// preview or printer of a graphic job, the PDF file saved and printed, or the footer row and page
// eject of a character printer. SMPdf and the engine's left margin are given back however the
// stage ends.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/rt/value.h"

namespace vab::sales {

class PrintJob;

// SZZARNYOM(job, @nAfaSzov): the closing block and the end of output; the amount payable.
double SZZARNYOM(PrintJob& job, rt::Value& vatChoice);

// The PDF file of a document: "PDFDIR\S<number>.pdf", "\L" for a delivery note. Characters a
// file name cannot hold are replaced, so the file always lands in the folder.
std::string invoicePdfName(const std::string& number, bool deliveryNote);

// The invoice's amounts (reference, total, value in the currency) may still be written by a
// print: it was never printed officially (SZLAPLD 0 or no such field) and has not been reported.
bool headerAmountsOpen();
// Writes the print's amounts into the current header when they may still change. Otherwise,
// when one differs from the stored value, says that the invoice was printed with another total
// and writes nothing. True when the header holds the given values afterwards.
bool putHeaderAmounts(const std::vector<std::pair<int, rt::Value>>& fields);

}  // namespace vab::sales
