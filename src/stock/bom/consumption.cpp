#include "stock/bom/consumption.h"

namespace vab::stock::bom {
using rt::Value;
bool L_BEEMOZG(const Value&) { return false; }
int componentCode(const Value&) { return 0; }
bool ANYAGOZ(const Value&, const Value&, const Value&, const Value&, const Value&, const Value&, const Value&,
             const Value&, const Value&, const Value&) { return false; }
bool FORGEN(const Value&, const Value&, const Value&, const Value&, const Value&, const Value&, const Value&,
            const Value&) { return false; }
namespace consumption_detail {
void resetCodes() {}
}
}  // namespace vab::stock::bom
