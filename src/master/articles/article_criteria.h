// The article criteria windows of the list generator: the article rows that the article list and the
// movement, stock and item lists ask, and the extra article fields of one installation.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::articles {

// {criteria, fields used, title, criteria text}; criteria empty after Esc.
rt::Value AGTOR_LEV2(const rt::Value& asked, const rt::Value& tableChoice);
rt::Value AGTOR_LEV22(const rt::Value& asked);

// The window, fields and checks the list generator is given (also without opening it).
struct ArticleCriteriaPlan {
  rt::Value table, window, fields, specs, captionWidth;
  std::string title;
  int productRow = 0;  // the "Term.számmal (I/N)" row, 0 when not asked
};
ArticleCriteriaPlan articleCriteria(const rt::Value& asked, const rt::Value& tableChoice);
ArticleCriteriaPlan extraArticleCriteria(const rt::Value& asked);

}  // namespace vab::articles
