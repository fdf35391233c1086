// The Hungarian texts of the online invoice service's validations (the authority's
// validations_hu.properties, carried built in), keyed by the code an answer gives.
#pragma once

#include <string>
#include <string_view>

namespace vab::tax::v3 {

// The Hungarian text of a validation code ("INVALID_INVOICE_REFERENCE"); "" when the code is not
// known or has no text.
std::string validationTextHu(std::string_view code);

// What the clerk is shown of a validation message: the Hungarian text of its code when there is
// one, else the service's own message.
std::string validationMessage(std::string_view code, std::string_view serviceMessage);

}  // namespace vab::tax::v3
