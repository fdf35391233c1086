// The consignment view of the supply lot ledger: an article's stock lot by lot with the
// document each lot came from, the issues drawn on one lot with their margins, and the
// increases and decreases of an article at one storage place with a running balance.
// Everything here only reads; the tables are opened shared in the caller's thread.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::stock::consign {

// What a lot's source number (lot field 6) says the lot came from.
enum class BatchSourceKind {
  OpeningStock,    // 11111111: stock-taking lines and opening stock
  ValueCredit,     // 22222222: a return no sale covered
  IncomingSupply,  // an incoming-supply identifier
  GoodsMovement,   // a movement number
};

// The source text (decimal, trimmed) is classified by its length and its first characters.
// Seven digits and more are never a movement number (the movement numbers have six), so the
// date, the identification and the document opened all take such a number as an incoming
// supply alike.
BatchSourceKind sourceKind(const rt::Value& source);

// On the current record of the lot table (or of a table of its layout):
// BBIZDAT: the date of the lot's source document, possibly empty.
rt::Value BBIZDAT();
// BSZAZON: the source document's identification, exactly 15 characters.
std::string BSZAZON();
// BIZDISP: opens the source document in view mode.
void BIZDISP();

// KONSZKESZL(article, warehouse): the lots of the article, of every warehouse or of the one
// given, with their values; Enter lists the issues of a lot, F5 opens its source document.
void KONSZKESZL(const rt::Value& cCikk, const rt::Value& nRsz = {});

// On the current record of the link table (or of a table positioned on it):
// KBIZDAT: the date of the issuing document.
rt::Value KBIZDAT();
// KBIZKARB: opens the issuing document in view mode.
void KBIZKARB();
// KSFRAK / KSTRAK: the issuing warehouse from the document header / the document line (NIL
// when the line is not there).
rt::Value KSFRAK();
rt::Value KSTRAK();
// KSZAR(document, item): the sale unit price of the link in forints (a movement's issue is
// priced at the lot's purchase price; an invoice or delivery-note line missing gives 0).
double KSZAR(const rt::Value& document, const rt::Value& item);
// BSZAR(lot): the lot's purchase unit price, 0 for a lot not there.
double BSZAR(const rt::Value& lot);

// KONSZKI(lot, source, source item, warehouse): the issues of one lot, of every warehouse or of
// the one given.
void KONSZKI(const rt::Value& nBSorsz, const rt::Value& source, const rt::Value& item, const rt::Value& nRsz = {});

// One undeleted lot of an article as the movement list collects it.
struct BatchSnapshot {
  rt::Value batch;        // lot number
  double warehouse = 0;   // lot warehouse
  double received = 0;    // received quantity
  double price = 0;       // purchase unit price
  rt::Value source;       // source number
  rt::Value sourceItem;   // source item
  rt::Value date;         // BBIZDAT()
  std::string text;       // BSZAZON()
};

// KONSZLIST(article): the storage place chosen from those holding the article's lots, then its
// movement list, again until Esc.
void KONSZLIST(const rt::Value& article);
// The rows of the movement list of one storage place (16 texts each).
std::vector<std::vector<std::string>> movementRows(const std::vector<BatchSnapshot>& batches, double warehouse,
                                                   const std::string& qtyPicture, const std::string& pricePicture);
// KONSZFORG: the movement list of one storage place shown.
void KONSZFORG(const rt::Value& article, double warehouse, const std::vector<BatchSnapshot>& batches, const std::string& qtyPicture,
               const std::string& pricePicture);

}  // namespace vab::stock::consign
