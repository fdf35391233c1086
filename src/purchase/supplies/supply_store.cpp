// Replaced by the store of the supply posting.
#include "purchase/supplies/supply_store.h"

namespace vab::purchase::supplies {

SupplyOutcome storeSupply(NewSupply&, rt::Value&) { return SupplyOutcome::Refused; }
SupplyOutcome deleteSupply(const rt::Value&) { return SupplyOutcome::Refused; }

}  // namespace vab::purchase::supplies
