// The lines of one sales invoice collected for the tax files: description, quantity, unit, net,
// unit price and VAT in forints and in the invoice currency, VAT code, product code, vehicle
// and delivery-note data, one 17-element array per line.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::tax::exports {

struct LineTotals {
  // gross, net, VAT in forints; with `foreign` also in the invoice currency
  double gross = 0, net = 0, vat = 0, grossCur = 0, netCur = 0, vatCur = 0;
  bool foreign = false;
};

// SZLATGYUJT: the lines of the invoice whose header is current in the caller's work area.
// `advance` becomes "1" at an advance-payment line ("2" when negative), `reverse` "true" at a
// reverse-charge line. With `online` (the online report) the advance invoices the final invoice
// names are deducted and rounding differences against the header go onto the line with the
// largest net, each noted in the caller's cVoltMod.
rt::Value SZLATGYUJT(const LineTotals& totals, int kind, bool domestic, double rate, std::string& advance,
                     std::string& reverse, bool online);

// OSMENNYDEC: the decimals of the invoice lines' quantity field; 2 in the forwarding edition.
int OSMENNYDEC();

namespace detail {
// Forgets the kept field positions (tests).
void resetLineCollection();
}  // namespace detail

}  // namespace vab::tax::exports
