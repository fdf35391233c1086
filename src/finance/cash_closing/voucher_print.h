// Printing one cash voucher: its header from PTARFEJ and its items from PTARTET, in the wide or
// the narrow layout ("KESKENYP.TXT"), to the graphic printer, a PDF file or a text printer.
//
// PTARBNY runs the print job as well (output, vouchers per page, copies, page breaks, preview or
// PDF file) in single mode; in batch mode (argument 2 a logical, true for the last voucher of the
// selection) it fills the pages of its caller's job and closes each full page, and the caller
// previews and closes the job. The caller's work area, order, record and date format come back.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::finance::closing {

// PTARBNY(number[, lastOfBatch[, @perPage]]): prints the voucher `number` (PTSZAM as the table
// holds it). A `perPage` that is no number receives nPbnysz. Registered under its name.
void PTARBNY(const rt::Value& number, const rt::Value& lastOfBatch, rt::Value& perPage);

// TETNYOMT(number, picture, headerDeleted, @projectSuffix): the item lines of a voucher in the
// current layout; a deleted header prints its deleted items too. Each item's project (field 3 of
// its job in `tema`, when the memvar `rprojekt` exists) is appended once to `projectSuffix` as
// "_" + code. Leaves the selected work area, its order and record as it found them.
void TETNYOMT(const rt::Value& number, const std::string& picture, bool headerDeleted, std::string& projectSuffix);

// The name under PDFDIR of a voucher's PDF file: "P" + number + ".pdf", or in the customer
// variant "Penztar" + number + suffix + ".pdf"; "/", "\" and ".." of the number or the project
// codes are replaced, so that the file stays inside PDFDIR.
std::string voucherPdfName(const rt::Value& number, const std::string& projectSuffix, bool customer);

}  // namespace vab::finance::closing
