// The article field of count entry: article numbers, quantities typed ahead of a scan, barcodes
// and scale labels (article and weight). Two sets: our own barcode tables (VCIKKSZAM), and the
// installation whose codes are resolved through VKKeresU and PluKeres, called by name (VCIKKSZAML).
#pragma once

#include <functional>

#include "platform/rt/value.h"

namespace vab::stock::count {

// The article number of a barcode from the barcode table, else from the article table's barcode
// field; the empty article key when none matches. Sets nVKodSzorz (the code's multiplier).
rt::Value VKKERESU1(const rt::Value& xKod);
// The look-ups the second set and the scanner import call by name. VKKeresU: the article of a
// barcode (as VKKERESU1), NIL when none. PluKeres: the article of a scale item number (the
// article of that number, when it has a name), NIL when none.
rt::Value VKKeresU(const rt::Value& code);
rt::Value PluKeres(const rt::Value& plu);
// Resolves xKod for the active entry field; true when an article number went into it.
bool VONALKODU(const rt::Value& xKod);
// The article check (VALID) of the first set. lEmpty: an empty value is acceptable.
bool VCIKKSZAM(const rt::Value& lEmpty = {}, const rt::Value& l2 = {});
// The article check of the second set.
bool VCIKKSZAML(const rt::Value& lEmpty = {});
// Resolves xKod through the installation's plug-ins; true when an article number went in.
bool VONALKODL(const rt::Value& xKod);

// A tone of `hz` for `duration` units of time. The desktop sounds its bell; a test may listen.
void Tone(double hz, double duration);
// Hears every tone instead of the bell (empty: the bell again).
void setToneHook(std::function<void(double hz, double duration)> hook);

}  // namespace vab::stock::count
