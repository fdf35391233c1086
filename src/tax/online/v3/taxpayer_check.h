// The check of a Hungarian tax number with the online invoice service of interface 3.0
// (queryTaxpayer): whether the number is valid, and the name and seat the service holds for it.
// The exchange goes through the network worker, so no window waits on it.
#pragma once

#include <string>
#include <string_view>

namespace vab::tax::v3 {

struct TaxpayerCheck {
  enum class Status { Valid, Invalid, Unavailable };
  Status status = Status::Unavailable;
  std::string name;     // Valid: the taxpayer's name
  std::string address;  // Valid: its seat "postcode city, street kind number" ("" when none is given)
  std::string postalCode, city, street;  // Valid: the same seat by its parts ("street kind number")
  std::string detail;   // Unavailable: why the service could not be asked or answered nothing sure
};

// Asks the service about the taxpayer of `taxNumber` (its first 8 digits; hyphens and blanks
// ignored). A number without 8 digits is Invalid without asking. The answer counts only when it is
// valid against the 3.0 schema and answers this request.
TaxpayerCheck checkTaxpayer(std::string_view taxNumber);

// ONLADOSZLEKER (tax number), for the forms of the lower subsystems: NIL when the firm does not
// report through 3.0 or the service's address is not set (nothing is asked); else
// {status "V" / "I" / "U", name, postcode, city, street, why unavailable}.

}  // namespace vab::tax::v3
