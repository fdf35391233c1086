// The C library's number format of a decimal-comma workstation (LC_NUMERIC hu_HU or de_DE, as the
// GUI library leaves it from the environment) for the time of a test; the previous one comes back.
#pragma once

#include <clocale>
#include <string>

namespace vab::testing {

class NumericLocale {
 public:
  explicit NumericLocale(const char* name) : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
    ok_ = std::setlocale(LC_NUMERIC, name) != nullptr;
  }
  ~NumericLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
  NumericLocale(const NumericLocale&) = delete;
  NumericLocale& operator=(const NumericLocale&) = delete;
  // False when the locale is not installed (./dev generates both).
  bool ok() const { return ok_; }

 private:
  std::string previous_;
  bool ok_ = false;
};

// The workstation locales whose decimal sign is a comma.
inline constexpr const char* kCommaLocales[] = {"hu_HU.UTF-8", "de_DE.UTF-8"};

}  // namespace vab::testing
