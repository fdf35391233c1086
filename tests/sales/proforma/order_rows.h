// What the pro-forma tests write into the order tables and how they stand on an order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/task.h"
#include "platform/rt/value.h"
#include "platform/table/table.h"

namespace vab::testing {

// A line of order `number`: article, quantity, unit price, discount % and, when given, the
// line's remark.
inline std::vector<std::pair<const char*, rt::Value>> orderLineFields(double number, const char* article, double qty, double price,
                                                                      double discount, const std::string& note) {
  std::vector<std::pair<const char*, rt::Value>> f{{"RTRENDSZAM", rt::Value(number, 0)}, {"RTCIKKSZAM", rt::Value(article)},
                                                   {"RTMENNY", rt::Value(qty, 2)}, {"RTEGYSAR", rt::Value(price, 2)},
                                                   {"RTARENGEDM", rt::Value(discount, 1)}};
  if (!note.empty()) f.push_back({"TMEGJ", rt::Value(note)});
  return f;
}

// The order header table selected and standing on the order, a deleted one too, as the order
// list leaves it.
inline table::WorkArea* standOnOrder(double number) {
  EXPECT_TRUE(DBSELECT(rt::publics::get("rendfej"), rt::Value(false), rt::Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  rt::currentTask().settings.deleted = false;
  EXPECT_TRUE(w->seek(rt::Value(number, 0), false)) << number;
  rt::currentTask().settings.deleted = true;
  return w;
}

}  // namespace vab::testing
