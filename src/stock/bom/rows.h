// The bill of materials: rows of table `beepul` (product, component, quantity per unit of the
// product, a fourth field nothing reads, a fifth holding the row's material value), and the
// primitives every list and posting of the bill uses to read the tree below a product.
//
// Each routine that moves to the bill's table saves the caller's work area and puts it back
// (DBSET/DBREST), so list columns may call them from inside a browse of another table. Every
// recursive walk keeps the path it stands on: a cycle stored in the table (by a conversion or
// another program) ends the walk with a message naming the articles on it, and nothing is
// written.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::stock::bom {

// GYUJT(table, order, key, with-deleted, mode): the records that match the key in that order,
// each as the array of its field values 1..n (n = the descriptor's field titles). Mode "" all,
// "FIRST" the first, "LAST" the last (upper-cased; other modes none). A numeric key must equal
// the order's key, a text key matches every key that begins with it. Empty when the table
// cannot be selected.
rt::Value GYUJT(const rt::Value& table, const rt::Value& order, const rt::Value& key, const rt::Value& withDeleted = {},
                const rt::Value& mode = {});
// VANBEE(article): the article has a non-deleted row as a product (it has a bill).
bool VANBEE(const rt::Value& article);
// KESZT(article): the article is a component of no non-deleted row (a finished product).
bool KESZT(const rt::Value& article);
// NEMKOR(swap, product, component): the pair may be stored without making a cycle. With swap
// true the articles are exchanged first (the maintenance form's call: may the entered
// component go below the product). False when the table cannot be selected.
bool NEMKOR(const rt::Value& swap, const rt::Value& product, const rt::Value& component);
// BEEPGYUJT(list, count, product, leaves-only, value): collects from the current row (the bill's
// table selected in order 1 and standing on the product's first row) the record numbers of the
// product's rows over all levels, depth first, into `list` after its first `count` elements;
// the list grows when the caller's size is too small. Leaves only: rows of sub-assemblies left
// out. With `value` given (and the table holding a fifth field) every row gets its material
// value written under its lock, `value` returns the product's, and each value is added to the
// PRIVATE nErtek. The record pointer ends after the product's rows. False (with the message)
// when a cycle stopped it: then nothing is collected or written.
bool BEEPGYUJT(rt::Value& list, rt::Value& count, const rt::Value& product, const rt::Value& leavesOnly,
               rt::Value* value = nullptr);
// Rows a valuation pass could not lock (and so left as they were), since the counter was reset.
int beepgyujtRefused();
void beepgyujtResetRefused();
// The articles of a cycle below the product (first article repeated at its end), empty when
// the tree below it is sound. Reads order 1 of `beepul`; the caller's work area is kept.
std::vector<rt::Value> cycleBelow(const rt::Value& product);
// The message naming a cycle's articles.
std::string cycleText(const std::vector<rt::Value>& path);
// CIKK_TO_C(article): the article number as trimmed text.
std::string CIKK_TO_C(const rt::Value& article);
// PROCHIV(name): a routine whose name begins with `name` is among the callers of the asking one.
bool PROCHIV(const rt::Value& name);
// TTOLT(product): writes the product into field 1 of the current record; true.
bool TTOLT(const rt::Value& product);

}  // namespace vab::stock::bom
