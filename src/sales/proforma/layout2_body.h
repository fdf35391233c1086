// The layout-2 pro-forma invoice of a customer order (an advance bill made from the order header
// rendfej and its lines rendtet), or the same order printed as a delivery note (F5 last key). One
// run opens the job (graphic / PDF or character printer), prints the header on every page, the
// item lines, for a home-currency order the net total, its rounding and the VAT by rate, then the
// grand total in figures and words, the exchange rate of a foreign order, the notes and the
// closing text, and ends the job. The left margin and the output device come back on every path.
#pragma once

#include <vector>

#include "platform/rt/value.h"

namespace vab::proforma {

// ESZ2NYOM(x1, x2): prints the order the current work area (rendfej) stands on; the second
// argument goes to the page header unchanged.
void ESZ2NYOM(const rt::Value& first = {}, const rt::Value& second = {});

// The VAT groups of a pro-forma: one per distinct rate in the order of first appearance, with the
// net and VAT sums kept by the group's index, so that sorting the groups leaves the sums in place.
struct VatGroups {
  struct Group {
    double rate = 0;
    int idx = 0;  // 1-based index into net and vat
  };
  std::vector<Group> groups;
  std::vector<double> net, vat;

  void add(double rate, double lineNet);
  double netSum() const;
  // Every group's VAT from its own net sum: ROUND(net × rate / 100, 0).
  void computeVat();
  void sortByRate();
  double netOf(const Group& g) const { return net[static_cast<size_t>(g.idx - 1)]; }
  double vatOf(const Group& g) const { return vat[static_cast<size_t>(g.idx - 1)]; }
};

}  // namespace vab::proforma
