// The structure upgrades of tables written by older versions: the start-up's after a version
// change, the generated article numbers and the supplier orders' currency.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::tools {

// UFCONV: widens and completes the article, site, invoice line, stock, supply line and invoice
// header tables. Tables are taken first; one held elsewhere is named and nothing changes. False
// when something is left (the start-up then keeps the stored version, so the next one retries).
bool UFCONV();
// AGRCONV: the article number field ARCIKKSZ, each article numbered "R" + its record number.
void AGRCONV();
// KATOCIKK(x): "R" and 9 digits: the current record number, or with x the next one to come.
std::string KATOCIKK(const rt::Value& next = {});
// SRENDELL: the currency field of the supplier-order and supplier-offer headers.
void SRENDELL();
// VAB_S_CONV: the trade tables of older installations get their missing fields (asked first).
void VAB_S_CONV();
// SZLAJAV: the order number of the invoice and delivery-note headers numeric again (asked first).
void SZLAJAV();

}  // namespace vab::tools
