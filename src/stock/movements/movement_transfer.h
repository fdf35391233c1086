// The transfer voucher: its header form (local or remote transfer, issue or receipt, issue for
// a blend, storage-warehouse header), the line browse over a work table, and the posting of the
// lines as movement records under one voucher number.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::stock {

void ATADROGZ(const rt::Value& mode, const rt::Value& mixing, const rt::Value& storage, const rt::Value& direction);
// The line browse and, once the lines are confirmed, their posting. The voucher number, or ""
// when nothing was recorded.
std::string ARUROGZ(const rt::Value& head, const rt::Value& mode, const rt::Value& mixing, const rt::Value& direction,
                    const rt::Value& code, const rt::Value& blend);
// Posts the lines of the work table in `workArea` (article field 3, quantity field 4): one
// movement record per line with a quantity, all under one voucher number drawn only when there
// is such a line. A line whose posting fails is not kept and is named; the voucher keeps the
// others. The voucher number, or "" when no line was posted.
std::string postTransferLines(const rt::Value& head, const rt::Value& mode, const rt::Value& mixing, const rt::Value& direction,
                              const rt::Value& code, const rt::Value& blend, int workArea);
bool KEVEREK();
bool MOZGELL(const rt::Value& direction);
bool RAKTRENDBEN();
rt::Value FMEOSSZ();
std::string FSUMSTR(const rt::Value& n);
bool FTETSZAM(const rt::Value& from = {}, const rt::Value& to = {});

}  // namespace vab::stock
