#include "stock/bom/rows.h"

namespace vab::stock::bom {
using rt::Value;
Value GYUJT(const Value&, const Value&, const Value&, const Value&, const Value&) { return Value::array({}); }
bool VANBEE(const Value&) { return false; }
bool KESZT(const Value&) { return true; }
bool NEMKOR(const Value&, const Value&, const Value&) { return false; }
bool BEEPGYUJT(Value&, Value&, const Value&, const Value&, Value*) { return false; }
int beepgyujtRefused() { return 0; }
void beepgyujtResetRefused() {}
std::vector<Value> cycleBelow(const Value&) { return {}; }
std::string cycleText(const std::vector<Value>&) { return {}; }
std::string CIKK_TO_C(const Value&) { return {}; }
bool PROCHIV(const Value&) { return false; }
bool TTOLT(const Value&) { return false; }
}  // namespace vab::stock::bom
