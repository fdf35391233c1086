// Invoice amounts as they count for the firm: negative for a credit note, less the advance
// invoices a final invoice settles; and the amounts of the VAT lists, from the header's stored
// breakdown where there is one.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::sales {

// SZLAOSSZ's first six parameters; the signed amount with the advances deducted.
double SZLAOSSZR(const rt::Value& number, const rt::Value& net, const rt::Value& vatCode, const rt::Value& force,
                 const rt::Value& rewrite, rt::Value* currency = nullptr);
// The advance reference of the current header: the note when it begins with "E:", else the
// customer order number as it stands.
std::string ELOSZSZAM();

// The invoices whose amounts are set by hand, from "SZLAKEZI.TXT" of the data directory (none
// without it): true when listed; `row` receives its amounts when it has them.
bool FMSPECSZLA(const rt::Value& number, std::vector<double>* row = nullptr);
std::string MATELOJEL(double x);
double C_OSSZ(const rt::Value& number, bool net, const rt::Value& vatCode = {});
double C_OSSZF(const rt::Value& number, bool net, const rt::Value& vatCode = {});
double C_OSSZO(const rt::Value& number);
double FAMSPEC(const rt::Value& number);

namespace signed_detail {
// Forgets the unpacked breakdowns and the hand-set list read (tests).
void forget();
}  // namespace signed_detail

}  // namespace vab::sales
