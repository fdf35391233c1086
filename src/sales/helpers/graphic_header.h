// The head of a page of an export invoice, delivery note or order-based invoice in German or
// English, drawn on a graphic (or PDF) print job: the logo or the supplier block, the title, the
// box with the number and date, the recipient and buyer, on the first page the export terms,
// and the frame and headings of the item table.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales {

// SZFEJNYOMW(nLanguage, nPage, xDeliveryTitle): the header of the document whose header record
// is current, on the open page. Reads the printout's K_ROW, K_POS and aAdat; leaves the print
// position on the first item row with bold print off.
void SZFEJNYOMW(const rt::Value& language, const rt::Value& page = {}, const rt::Value& deliveryTitle = {});

// A logo picture (a file name of the data directory) drawn over a rectangle of the print grid of
// the running graphic or PDF job, rows `top` to `bottom`, columns `left` to `right`; on a PDF page
// it keeps its proportions. False when the file is not there or is no picture.
bool drawLogo(const std::string& file, double top, double left, double bottom, double right);

}  // namespace vab::sales
