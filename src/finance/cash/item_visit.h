// A visit to a finance table by its descriptor's name that does nothing when the installation has
// no such descriptor (the work areas are not touched then and w() is null).
#pragma once

#include <optional>

#include "db/access/access.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::cash {

class ItemTableVisit {
 public:
  ItemTableVisit(const char* desc, int order) {
    if (TableDesc::isDescriptor(util::varValue(desc))) v_.emplace(desc, order);
  }
  table::WorkArea* w() const { return v_ ? v_->w() : nullptr; }

 private:
  std::optional<TableVisit> v_;
};

}  // namespace vab::finance::cash
