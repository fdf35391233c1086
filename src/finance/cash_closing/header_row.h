// The voucher header the cash lists and queries stand on: the browse keeps PTARFEJ current, and
// the keys and columns of the lists read the row under the cursor through these.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/table/table.h"
#include "ui/lookup/lookup_common.h"
#include "util/workarea_save.h"

namespace vab::finance::closing::detail {

// The task's work area of the voucher headers; null when the installation has none open.
inline table::WorkArea* headerArea() {
  const rt::Value desc = rt::publics::get("ptarfej");
  if (!TableDesc::isDescriptor(desc)) return nullptr;
  const int n = table::workAreas().areaOf(TableDesc(desc).alias());
  return n > 0 ? table::workAreas().area(n) : nullptr;
}

// Field `pos` of the current header, NIL past the end or without a header table.
inline rt::Value voucherField(int pos) {
  table::WorkArea* h = headerArea();
  return h && !h->eof() && pos <= h->fieldCount() ? h->fieldGet(pos) : rt::Value();
}
inline rt::Value voucherNumber() { return voucherField(1); }

// A block that runs `fn` with the caller's work area current again afterwards.
inline rt::Value action(std::function<void()> fn, std::string src) {
  return lookup::common::block([fn = std::move(fn)] {
    CurrentAreaBack back;
    fn();
    return rt::Value();
  }, std::move(src));
}

}  // namespace vab::finance::closing::detail
