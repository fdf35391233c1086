// The criteria windows over the four document header tables (outgoing invoices, customer
// orders, incoming supplies, own orders): which header fields each offers, in which order, as a
// range or one value, with which check and picture, where its window stands and its title.
// Each answers {criteria rows (empty after Esc), criteria fields, title, criteria text} and
// leaves its window open for the caller to close.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::doclists {

enum class HeaderKind { Invoices, Orders, Supplies, OwnOrders };

struct HeaderCriteriaPlan {
  const char* table = "";  // the PUBLIC descriptor's name
  rt::Value fields;        // field numbers in offer order
  rt::Value specs;         // option array per line, parallel to `fields`
  rt::Value window;        // the eight-element window placement
  std::string title;
  int distance = 15, width = 30;
};

// The plan of one header table for a placement (0: beside nothing, the header lists; else the
// item lists' place); the optional fields are offered as the table at hand has them (the table
// current in the calling task is asked).
HeaderCriteriaPlan headerCriteriaPlan(HeaderKind kind, double placement);

// SZLAF_LEV2, RENDF_LEV2, BSZF_LEV2, SRENDF_LEV2.
rt::Value headerCriteria(HeaderKind kind, const rt::Value& placement);

}  // namespace vab::doclists
