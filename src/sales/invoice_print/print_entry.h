// The one entry through which every caller prints an invoice or a delivery note: it chooses the
// layout, runs it, and does what belongs to a finished print (the online-invoice state after the
// first official print, the totals box of a cash payment). Without a number it opens the document
// list; with printing off it prints the payer's envelope.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// Layout 2 prints the current header when the user chose it (SMsznytip 1); in the RIZEVAZIT
// installation forint documents, elsewhere delivery notes outside the LSULAVA installation.
bool secondLayout(double sznytip, bool rizevazit, bool lsulava, bool delivery, bool currencyEmpty);

// SZAMLANYOM(cSzlaSzam, lNyomtat, lSzall, lTobbPld, @nAfaSzov, @nNyelv): the header table is
// selected and positioned on the document.
void SZAMLANYOM(const rt::Value& number, const rt::Value& print, const rt::Value& delivery, const rt::Value& moreCopies,
                rt::Value& vatChoice, rt::Value& language);

}  // namespace vab::sales
