// The partner form's smaller entry checks (ledger account, address lengths, duplicate tax
// number), the filling of the address entries from the stored address, and the switches that
// marker files give the partner data.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::partners {

bool P_FOKELL();
bool CIMLENELL(const rt::Value& first);
bool CIMLENELLSZ(const rt::Value& first);
bool P_VANADO();
bool PADOHIBA(const rt::Value& taxNumber);
rt::Value CIMUPDATE(const rt::Value& mode, const rt::Value& getLen, rt::Value& extra);
bool PARTMANUAL(const rt::Value& mode);
bool NOVENYVED(rt::Value* firstLine = nullptr);
bool HITELKERET();
std::string PARTADO(const rt::Value& partnerCode);
// The tax number as the picture "99999999-9-99" shows it (hyphens in the stored text ignored).
std::string taxNumberText(const std::string& stored);

}  // namespace vab::partners
