// A customer's own article number for one of the firm's articles (table MCIKK, optional).
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// True when the customer has a number for the article: `number` gets it and, in the four-field
// layout, `extra` the further value. Without the table (as at the first call of the run) false.
bool VANMCIKK(const rt::Value& customer, const rt::Value& article, rt::Value& number, rt::Value& extra);

namespace partner_articles_detail {
void reset();
}  // namespace partner_articles_detail

}  // namespace vab::sales
