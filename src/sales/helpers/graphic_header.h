// The head of a page of an export invoice, delivery note or order-based invoice in German or
// English, drawn on a graphic (or PDF) print job: the logo or the supplier block, the title, the
// box with the number and date, the recipient and buyer, on the first page the export terms,
// and the frame and headings of the item table.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// SZFEJNYOMW(nLanguage, nPage, xDeliveryTitle): the header of the document whose header record
// is current, on the open page. Reads the printout's K_ROW, K_POS and aAdat; leaves the print
// position on the first item row with bold print off.
void SZFEJNYOMW(const rt::Value& language, const rt::Value& page = {}, const rt::Value& deliveryTitle = {});

}  // namespace vab::sales
