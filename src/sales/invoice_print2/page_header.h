// The page header of a layout-2 invoice or delivery note: the page count and page change, the
// copy caption and software line, the title by kind of document, the seller and buyer blocks,
// the payment and date table, the logo and frame of graphic printing, and the item heading with
// its closing rule. Every page gets the whole header; the date format comes back on every return.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales {

// SZ2FEJNYOM(@nLap, nNyTip, nTetelAfa, nNyelvPos, lSzall): the header of the current document
// header record; `page` comes back one higher.
void SZ2FEJNYOM(rt::Value& page, const rt::Value& type, const rt::Value& tetelAfa, const rt::Value& language,
                const rt::Value& delivery);

// The title of the document by its kind (later rules replace earlier ones).
struct TitleFacts {
  bool credit = false;          // VRENDSZAM begins with "Jóváírás"
  bool correctiveFile = false;  // "HELYESSZ.TXT" found
  bool invoice = true;          // printed as an invoice
  bool advance = false;         // an advance invoice
  int special = 0;              // SPECSZLA: 1 corrective, 2 storno
  bool specialFlag = false;     // SPECSZLA's flag
  bool deleted = false;
  int printKind = 0;
  int language = 1;
};
std::string documentTitle(const TitleFacts& f);

// The logo's box by the picture's width / height: its columns, and its rows below K_ROW.
struct LogoBox {
  double left, right, top, bottom;
};
LogoBox logoBox(double ratio, bool nepo, double nBal);

}  // namespace vab::sales
