// The e-mail of a pro-forma invoice: the PDF copy of the current order (rendfej) goes to the
// customer through the mail module "ZT_MAIL", with the firm's standing subject and letter.
#pragma once

#include "platform/rt/value.h"

namespace vab::proforma {

// EMAILKULD (cAddress, @cFile): sends the PDF copy of the current order to `address`; `file`,
// when given, receives the attachment's path. The recipient is stored in field HOVA of the
// locked mail settings record when it fits its 30 characters (else HOVA is kept and the whole
// address goes to the module in the PRIVATE cMailHova). .T. only when the mail module answers
// that the server took the mail. Refused with a message: an address without "@" or with CR,
// LF, "," or "<"; no current order; a settings table without a record. A missing module: the
// plain box "ZT_MAIL betöltési hiba!". The settings record is unlocked and the caller's work
// area put back on every path.
bool EMAILKULD(const rt::Value& address, rt::Value* file = nullptr);

// The letter's firm data: the current site's record (TELEPMEZO), else the settings VAB_FIRM_*.
struct FirmData {
  std::string name;     // site field 3, else VAB_FIRM_NAME, else empty (no letter)
  std::string bank;     // site field 8, else VAB_FIRM_BANK
  std::string town;     // postal code and town: site field 4 before its first comma, else VAB_FIRM_TOWN
  std::string street;   // site field 4 after its first comma, else VAB_FIRM_STREET
  std::string phones;   // site field 6, else VAB_FIRM_PHONES
  std::string mobile;   // VAB_FIRM_MOBILE
};
FirmData firmData();

// The subject and the body (CR LF between the lines) of the mail of order `orderText`.
std::string proformaSubject(const FirmData& f, const std::string& orderText);
std::string proformaBody(const FirmData& f, const std::string& orderText, const std::string& payerName);

}  // namespace vab::proforma
