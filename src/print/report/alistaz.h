// ALISTAZ: the array report. Prints, files or mails the rows of a two-dimensional array (normally
// the array an array browse shows) with page headings, column headings, row and column marks and
// the browse's footing line.
#pragma once

#include "platform/rt/value.h"

namespace vab::report {

// (xHead, xRows, cTitle, cFirm, nRows, aFeed, nOutKey, cAnswer, xJob, nPage); xJob and nPage are
// written back when passed by reference.
void ALISTAZ(rt::Args args);

}  // namespace vab::report
