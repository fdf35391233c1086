// What the selective lists of the maintenance jobs share once the clerk has given the criteria:
// the sort dialog, the criteria window closed, the query into a work table named after the start
// time without colons, the no-data message when nothing meets the criteria, and the work table
// deleted when the list is done.
#pragma once

#include <functional>
#include <vector>

#include "platform/rt/types.h"
#include "platform/rt/value.h"
#include "platform/table/table.h"

namespace vab::tools {

// A code block running `fn`, with the source text the list's columns and checks show.
rt::Value listBlock(std::function<rt::Value(rt::Args)> fn, const char* text);

// The routine `name` called with arguments it may change (by reference); NIL when nothing
// registers it.
rt::Value callWithArgs(const char* name, std::vector<rt::Value>& args);

// Without the criteria window in this installation the list says so: true then.
bool criteriaWindowMissing();

// The row action of the lists of invoices and their lines: the invoice numbered in the current
// record's first field opened for viewing.
rt::Value invoiceOfRow();

// The work table of one run of a list, deleted when this goes.
class ListWork {
 public:
  // `order` gets the sort order the dialog asks (it starts from what it holds); `criteria` are
  // the criteria window's answer, `fields` the criteria fields; the query reads area `base`.
  ListWork(rt::Value& order, const rt::Value& criteria, const rt::Value& fields, int base);
  ~ListWork();
  ListWork(const ListWork&) = delete;
  ListWork& operator=(const ListWork&) = delete;

  // The filled work table; null, after the no-data message, when nothing was found.
  table::WorkArea* found() const { return found_; }
  // The work table's area as the browse takes it.
  const rt::Value& area() const { return area_; }

 private:
  rt::Value name_, area_;
  table::WorkArea* found_ = nullptr;
};

}  // namespace vab::tools
