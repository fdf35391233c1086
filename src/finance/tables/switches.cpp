#include "finance/tables/switches.h"

#include "sales/helpers/variants.h"

namespace vab::finance {

using sales::variantOn;

bool LSULAVA() { return variantOn("LSULAVA"); }
bool LKIGI() { return variantOn("LKIGI"); }
bool KELLMENTESAFA() { return variantOn("KELLMENTESAFA"); }
bool FUNKCIO() { return variantOn("FUNKCIO"); }
bool KAVADAZOTI() { return variantOn("KAVADAZOTI"); }
bool PASIMIZ() { return variantOn("PASIMIZ"); }
bool MEDUMEZ() { return variantOn("MEDUMEZ"); }
bool PAGEVKFT() { return variantOn("PAGEVKFT"); }
bool PDFSZLAKELL() { return variantOn("PDFSZLAKELL"); }
bool VANKULDES() { return variantOn("VANKULDES"); }
bool DEMIGU() { return variantOn("DEMIGU"); }
bool VOZOVE() { return variantOn("VOZOVE"); }

}  // namespace vab::finance
