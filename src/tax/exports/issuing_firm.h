// The issuing firm as the tax exports read it: the firm's record or, where no firm table is kept,
// the site's, and the sole trader's lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::tax::exports {

struct IssuingFirm {
  rt::Value name, address, taxNumber, phone;  // as the record holds them
  // The first line of "EV_IGSZ.TXT" (79 characters a line), and the second when it is not blank;
  // empty when the file is not there.
  std::vector<std::string> soleTrader;
};

// From the firm table (`cegek`, the firm of rTT) when it is described, else from the site table:
// its postal address in the BEZU installation, its seat otherwise. Nothing when neither is there.
std::optional<IssuingFirm> issuingFirm();

}  // namespace vab::tax::exports
