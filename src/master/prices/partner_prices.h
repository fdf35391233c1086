// The partner price table (PARTAR): net sale prices agreed per partner, or per price category,
// article and first day of validity, and the look-up of the price that applies.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rt/value.h"

namespace vab::prices {

enum class PriceMode {
  AtDate,      // the entries valid on the day (start and end inclusive)
  ExactStart,  // the entry that starts on the day
};

struct PartnerPrice {
  double price = 0;      // 0 when no entry applies
  bool accepted = false;  // some entry was accepted (its price may be 0)
  rt::Date date;          // the entry's end date (start date in a five-field table); AtDate only
  std::string currency;   // AtDate only
  uint32_t record = 0;
  bool searched = false;  // false: an empty price category ended the look-up at once
};

// PARTARVAN: `partner` a partner number, or in the price-category variant also a category
// code; `article` the article code in text form. In the category variant a partner number is
// looked up for its category, and the "AKC " promotion entries are searched too: the lower of
// the two prices wins, and the date, currency and record handed back are the winner's.
// The caller's work area stays selected; the price table is left on order 2.
PartnerPrice PARTARVAN(const rt::Value& partner, const rt::Value& article, const rt::Date& date, PriceMode mode);

}  // namespace vab::prices
