// The partner criteria windows of the list generator: the partner rows that the partner and the
// document lists ask, and the extra partner fields of one installation.
#pragma once

#include "platform/rt/value.h"

namespace vab::partners {

// {criteria, fields used, title, criteria text}; criteria empty after Esc.
rt::Value PART_LEV2(const rt::Value& asked, bool itemList);
rt::Value PART_LEV22(const rt::Value& asked);

// The window, fields and checks PART_LEV2 gives the list generator (also without opening it).
struct CriteriaPlan {
  rt::Value window, fields, specs;
  std::string title;
  int width = 35;
};
CriteriaPlan partnerCriteria(const rt::Value& asked, bool itemList);
CriteriaPlan extraPartnerCriteria(const rt::Value& asked);

}  // namespace vab::partners
