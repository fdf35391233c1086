// The fiscal cash register: the sale of a cash invoice sent as a receipt, one sale line per
// invoice line, a rounding line when the rounded lines miss the invoice total, a text line
// naming the invoice, the payment and the closing; then the invoice is marked as sent. The
// register is driven by an outside driver program, one command per run, each run from an
// argument vector and waited for, with a pause after it.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::sales {

// SPTARGEPIR(nOsszeg): sends the current invoice header's sale; `total` is its invoice total.
void SPTARGEPIR(const rt::Value& total);
// SPTARGTEST(): the link test: the register shows the number 12.
void SPTARGTEST();

// The pause after each command in seconds: "PTARIDO.TXT" above 0 and below 20, else 2.
int registerWait();
// The width of a sale line's name: "PTARLEN.TXT" above 15 and below 30, else 26.
int registerTextWidth();
// The driver program: the station's VAB_PTARPROG when set, else SMPtarProg, "PR350" when there
// is no such variable; "" when it is set empty. SMPtarProg is never restored from the shared
// settings file, and the driver runs only as registerProgram() allows.
std::string registerDriver();
// The driver as it may run: "PR350" from the program folder, or an absolute path outside the
// data directory; "" with *why otherwise.
std::string registerProgram(const std::string& driver, std::string* why = nullptr);

// The text of a sale line: department, the name cut to `width` (",", "/" sent as ".", "\") and
// the amount with two decimals.
std::string saleLineText(const std::string& department, const std::string& name, int width, double amount);

}  // namespace vab::sales
