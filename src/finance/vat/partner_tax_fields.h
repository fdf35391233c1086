// Which field of the partner table holds the tax number, the EU tax number and the group tax
// number, whatever the table's age; found at the first call of the run and kept.
#pragma once

namespace vab::finance::vat {

struct PartnerTaxFields {
  int tax = 0;        // PADO, else PADOSZAM; 0 when neither
  int eu = 0;         // PEUADO; 0 when missing
  int group = 0;      // PCSOPADO; 0 when missing
  int codeWidth = 0;  // characters of the partner code as text
};

// PARTADOPOS: the tax-number field (the EU one with `eu`); `codeWidth` and `group` receive the
// partner-code width and the group tax-number field on every call.
int PARTADOPOS(int* codeWidth = nullptr, bool eu = false, int* group = nullptr);

namespace detail {
// Forgets the kept positions (tests; the program keeps them for the run).
void resetPartnerTaxFields();
}  // namespace detail

}  // namespace vab::finance::vat
