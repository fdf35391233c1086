// The heading of a page of a printed list: page break when due, firm, date and page number, the
// title centred over the list and the column heading rows between rules.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::report {

void FEJLECIR(const rt::Value& cFirm, rt::Value& nPage, const rt::Value& cTitle, const rt::Value& lNewPage,
              const rt::Value& nPagesBefore, const rt::Value& nPageRows, const rt::Value& lFresh,
              const rt::Value& lAllTitles);

// The character that reaches a text printer as byte `b` in the printer's code page (SMPrKod 437
// or 852), so that rules print the same box characters whatever the code page.
std::string printerChar(unsigned char b);

}  // namespace vab::report
