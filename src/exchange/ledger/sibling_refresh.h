// Fresh copies of the master data (articles, barcodes, stock, partners) for a sibling
// installation, written into its hand-over folder "MSATAD".
#pragma once

#include <functional>
#include <string>

namespace vab::ledger {

// The hand-over folder as the data directory names it: "MSATAD\" when the sibling lives in the
// subfolder "KVAB" (its "KVAB\SZALLFEJ.DBF" is there), else "..\MSATAD\".
std::string handOverFolder();

// VOZPGFRISS: copies AGTOR, EAN, RAKTAR and PARTNER (the records not marked deleted, in their
// first index order, memos with them) into the hand-over folder. Each copy is written under a
// temporary name in that folder and renamed over the old one when whole, so the sibling never
// takes half a table. Without `log` a progress notice per table and a closing message; with it
// one line per table
// ("MSATAD\AGTOR OK"). An installation without the barcode table is told so (on the log, or in
// a message), and the other tables are still copied. False when a copy failed (said).
bool VOZPGFRISS(const std::function<void(const std::string&)>& log = {});

}  // namespace vab::ledger
