// The material requirement of the products selected in the planning list: every product with a
// planned quantity above 0 exploded through its bill of materials down to the materials that
// have no bill of their own, the quantities added up per material in a requirement table of the
// run's own, listed by criteria, and the table erased when the list closes.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::stock::bom {

// One explosion run: the products being exploded (a product met again on its own path is a
// cycle of the stored bill), and what stopped it.
struct Explosion {
  std::vector<std::string> path;
  std::vector<std::string> cycle;  // the articles of a cycle found, the first again at the end
  bool failed = false;             // a requirement row could not be added
  int refused = 0;                 // contributions dropped because their row could not be locked
  std::string tooLarge;            // the material whose sum does not fit the quantity field
  bool stopped() const { return failed || !cycle.empty(); }
};

void ASZUKS(const rt::Value& aDbFile, const rt::Value& nWork);
// Explodes one product for the quantity into the requirement table; false when the bill table
// cannot be selected (or the run was stopped).
bool ALAPOZ(const rt::Value& product, double quantity, const rt::Value& desc, int area, Explosion& run);
// Adds the quantity to the material's row, making it when missing; false when a new row could
// not be added. A row that cannot be locked loses the contribution (counted in the run).
bool ALBEIR(const rt::Value& material, double quantity, const rt::Value& desc, int area, Explosion& run);
void SZUKS_LEV(const rt::Value& aDbFile);
rt::Value SZUKS_LEV2(const rt::Value& x, const rt::Value& aDbFile);

// The text of a cycle found in the stored bill: its articles in order.
std::string cycleMessage(const std::vector<std::string>& cycle);

}  // namespace vab::stock::bom
