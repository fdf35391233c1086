#include "stock/bom/costing.h"

namespace vab::stock::bom {
using rt::Value;
double BEEPAR(const Value&) { return 0; }
double BEEPEGYSAR(const Value&) { return 0; }
bool VANALABONT(const Value&) { return false; }
double AKTANYKTG(const Value&, const Value&) { return 0; }
Value KESZM(const Value&, const Value&, const Value&, Value& result, const Value&, const Value&) { return result; }
void BEEPARBEALL() {}
}  // namespace vab::stock::bom
