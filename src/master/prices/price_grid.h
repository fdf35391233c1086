// The partner price grid's work table and what its columns, cell edits and row form compute:
// the row's gross price, margin and the article's list prices, the net/gross recalculation, the
// row form "Ártábla megadás", and whether a partner may carry a foreign currency. Each works on
// the selected work area (a grid row) and reads the article table through its alias, whose
// record the grid's relation keeps on the row's article.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::prices {

// The grid's work table: its fields for character or numeric article codes, `category` adding
// the VAT rate column.
struct PriceGridTable {
  std::string path;  // without extension
  std::string id;    // "WS" + time of day
  rt::Value descriptor;
  int area = 0;
};
// Creates the work table in the work directory with its two indexes and opens it exclusively;
// throws rt::RuntimeError when it cannot be made. `title` is the grid's.
PriceGridTable makePriceGridTable(const std::string& title, bool category);
// Closes and erases it.
void dropPriceGridTable(PriceGridTable& t);

std::string ARUNEV();
double ELADAR();
double ELADAR4();
double BEAR(int purchasePos);
double BRUTTOAR();
double HKULCS(int pricePos, int purchasePos);
bool ARVALTL(int field);
bool NEMBELF(int countryPos, int partnerArea);
void ARKARB(const rt::Value& descriptor, int purchasePos, int mode);
bool ARSZAM0();
rt::Value CBLOCK(const std::string& name, const rt::Value& number);

// A computed column's number as the grid shows it: cut to 2 decimals through a number text of
// `width` places; a value too wide for it shows as 0.
double gridNumber(double value, int width);

}  // namespace vab::prices
