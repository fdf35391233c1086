// The forwarded voucher files a supplier sent, taken in as incoming supplies: each file checked
// whole, its supplier known, stored and posted once as one supply, then erased; a file that
// cannot be taken in stays in TOVABBIT, named.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::purchase::supplies {

enum class FileTaken {
  Stored,  // stored and posted as a supply, the file erased
  Stays,   // refused or not finished: the file waits in TOVABBIT (the user was told why)
  Gone,    // another workstation took it in meanwhile
};

// BSZFELD (file, last): takes one waiting file of TOVABBIT (its name as the folder lists it) in
// as an incoming supply. With `last`, "SZALLKOD.TXT" goes once no file waits any more.
FileTaken BSZFELD(const std::string& file, bool last);
// BSZDBFFELD (): the receiving copy, then every waiting file, oldest first.
void BSZDBFFELD();

// The supplier code a file of the folder gives: "TOVABBIT\SZALLKOD.TXT", else "SZALLKOD.TXT" of
// the data directory; 0 when neither holds a whole partner code.
int forwardedSupplier();

}  // namespace vab::purchase::supplies
