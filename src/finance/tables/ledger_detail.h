// Test seams of the ledger checks: the values kept for the run forgotten, and the main-thread
// test of the completion-date question. A run keeps its values to its end.
#pragma once

#include <functional>

namespace vab::finance::ledger_detail {

void resetSettings();     // KOMPKONT, JCINDEX, SZLASELLEN, the AFAKERD file test
void resetVatAccounts();  // the VAT-account list of AFAFOKSZ
void resetCompletion();   // the kept answer of MODTELJDATKELL
// Whether the caller runs in the main thread; the default asks the GUI layer.
void setMainThreadTest(std::function<bool()> test);

}  // namespace vab::finance::ledger_detail
