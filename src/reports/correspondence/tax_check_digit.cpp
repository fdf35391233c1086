#include "reports/correspondence/tax_check_digit.h"

#include <string>

#include "platform/rt/registry.h"
#include "platform/rt/value.h"
#include "platform/rt/value_access.h"

namespace vab::correspondence {

char ADOSZAMCDWGEN(std::string_view digits) {
  static constexpr int kWeights[] = {9, 7, 3, 1};
  int sum = 0;
  size_t next = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') continue;  // a hyphen or blank uses up no weight
    sum += (c - '0') * kWeights[next++ % 4];
  }
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

bool ADOSZAMCDWELL(std::string_view number) {
  if (number.empty()) return false;
  return ADOSZAMCDWGEN(number.substr(0, number.size() - 1)) == number.back();
}

namespace {
using rt::text;
}  // namespace

VAB_REGISTER(correspondence_tax_check_digit) {
  rt::registerFunction("ADOSZAMCDWGEN", [](rt::Args a) { return rt::Value(std::string(1, ADOSZAMCDWGEN(text(a[1])))); }, 1, 1, true);
  rt::registerFunction("ADOSZAMCDWELL", [](rt::Args a) { return rt::Value(ADOSZAMCDWELL(text(a[1]))); }, 1, 1, true);
}

}  // namespace vab::correspondence
