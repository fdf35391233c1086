// What the bill's routines share inside this folder: the bill's table made current for a walk,
// article comparison, and the path a recursive walk stands on.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"
#include "ui/dialog_words.h"

namespace vab::table {
class WorkArea;
}

namespace vab::stock::bom::walk {

// The bill's descriptor (PUBLIC `beepul`), NIL when the table is not there.
rt::Value descriptor();
// The key to seek an article with in order 1 or 2: a text padded to the field's width, so that
// the rows of "100" never run into those of "1000".
rt::Value seekKey(table::WorkArea& wa, const rt::Value& article);
// The two article numbers are the same (texts compared without trailing blanks).
bool same(const rt::Value& a, const rt::Value& b);
// Seeks the article's first row as a product in the current order-1 area.
bool seekProduct(table::WorkArea& wa, const rt::Value& article);
// The row (the current record) belongs to the product.
bool rowOf(table::WorkArea& wa, const rt::Value& product);

// The articles from the top of a walk down to where it stands.
class Path {
 public:
  // False when the article is already on the path: the cycle is then `cycle()`.
  bool enter(const rt::Value& article);
  void leave() { items_.pop_back(); }
  const std::vector<rt::Value>& cycle() const { return cycle_; }
  bool broken() const { return !cycle_.empty(); }

 private:
  std::vector<rt::Value> items_, cycle_;
};

// Shows the message naming the cycle's articles.
void sayCycle(const std::vector<rt::Value>& cycle);
using vab::say;

}  // namespace vab::stock::bom::walk
