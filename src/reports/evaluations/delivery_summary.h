// The delivery summary of chosen orders, invoices or delivery notes: article by article what the
// documents hold, to load and deliver them. Where the headers carry the delivering vehicle's
// registration number (SZRENDSZAM) it is made per vehicle, a block (page) each, with the total
// weight and the documents' list when the articles keep a unit weight (ATOMEG). It is printed,
// or in the NOPANUZI installation written as a CSV file when the user asks.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::evaluations {

// One article of a block: code, total quantity, the article's name when first met.
struct SummaryItem {
  std::string code;
  double quantity = 0;
  std::string name;
};
// One document of a block: number, customer code, weight of its lines.
struct SummaryDocument {
  rt::Value number, customer;
  double weight = 0;
};

// KOSSZARU: the current header's document and its lines that are not deleted added to the block;
// `weightPos` is ATOMEG's position in the article table (0: no weights).
void KOSSZARU(std::vector<SummaryDocument>& docs, std::vector<SummaryItem>& items, int weightPos);

// KOSSZLISTFEJ: the page heading of a block.
void KOSSZLISTFEJ(int page, const std::string& registration, int registrationPos, const std::string& criteria,
                  const std::string& paymentMode);

// KISZALLOSSZ(aDbFile): `aDbFile` is the header table's descriptor or the name of the variable
// that holds it ("rendfej", "szlafej", "szallfej").
void KISZALLOSSZ(const rt::Value& aDbFile);

}  // namespace vab::evaluations
