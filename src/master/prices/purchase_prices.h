// Supplier purchase prices: the forint price at which an article was bought from a supplier on
// a date, kept by hand one record at a time, listed per article (also as the order entry's
// supplier picker, with euro and dollar prices) and queried by criteria.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::prices {

// The record form (1 new, 2 change, 3 delete, 4 view); `article` presets the article code. True
// when a record was saved or deleted. A record is saved only with an article, a supplier, a date
// and a price above 0.
bool BSZAR_KARB(int mode, const rt::Value& article = {});
// New records one after the other, each preset with the supplier and date of the one before.
void BSZAR_FELV();
// The title stem of the form: "Beszállító ár adat ".
std::string BA_WMG(int n);
// The list of all purchase prices or of one article's; with `picker`, Enter answers the chosen
// record's {supplier, price}.
rt::Value BSZAR_LIST(const rt::Value& mode = {}, const rt::Value& article = {}, const rt::Value& picker = {});
// A forint price in `currency` at its rate, to one decimal; unchanged when the currency has no
// unit or rate.
double DEVSZAR(const rt::Value& currency, double price);
rt::Value BSZAR_LEV2(const rt::Value& unused, const rt::Value& title);
void BSZAR_LEV();
// Stock is left on a supply lot of `article` delivered on `date`.
bool VANLOTKESZL(const rt::Value& article, const rt::Value& date);
// The quantity left on the lot of supply `id`, item `item`; 0 when there is no such lot.
double BSZLOTKESZL(const rt::Value& id, const rt::Value& item);

}  // namespace vab::prices
