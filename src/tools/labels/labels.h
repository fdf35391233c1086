// Barcodes and labels: the label printer's output, the labels of an incoming supply or of one
// article, shelf and price labels, the barcode list, the Code 128 encoder and its test page, the
// crate tickets and crate address labels, the production list of an order and the recent prices
// of an article for a partner.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::labels {

// The data texts of the current article record that the label template's placeholders receive
// (8 of them; 5 in the LVOZOVE installations). `priceField` is the price field's position there.
std::vector<std::string> labelTexts(int priceField);
// The filled label template: the template's bytes with the placeholders replaced and the copy
// command set, as they go to the label printer.
std::string fillTemplate(const std::string& templateBytes, const std::vector<std::string>& texts, int copies);
// CIMKEKULD: the current article's labels on the label printer of "LPT1".
void CIMKEKULD(const rt::Value& copies, const rt::Value& priceField = {}, const rt::Value& pause = {});
// Sends bytes to a printer port through the port mapping; a port mapped to no printer, or one
// that fails, is named in a message and false returned.
bool sendToPort(const std::string& port, const std::string& bytes);

// The gross price of a net price under a VAT code (the number at the front of the code).
double grossPrice(double price, const rt::Value& vatCode);
// A number in the label picture "999,999.9" (or "99999"), leading blanks removed.
std::string pictured(double value, const char* picture);

// BARCODEF: the labels of a supply (or of the current article) on graphic pages; BARCODEFD:
// the same on the label printer.
void BARCODEF(const rt::Value& key);
void BARCODEFD(const rt::Value& key);
void BARCODE128();

// BARCODER: shelf labels of the current article (or of the article numbered so), one page per
// label text, in the size "VKODNYOM.TXT" chooses.
void BARCODER(const rt::Value& number, const rt::Value& labelTexts = {});

// BARCODEK: the barcode list of a movement voucher or of a warehouse's stock on hand.
void BARCODEK();

// The crate tickets of the open order form (LADANYOM), one ticket (LADANYOM1), its content
// lines (FFOGYKERES) and one crate address label (LADACIM1).
void LADANYOM(const rt::Value& mode, const rt::Value& orderNumber = {});
// Day n of the current year as a date (true as second argument), or a date's day number.
rt::Value DayOfYear(const rt::Value& value, const rt::Value& toDate);
void LADANYOM1(const rt::Value& number, const rt::Value& count, const rt::Value& type);
std::vector<std::string> FFOGYKERES(const rt::Value& order);
void LADACIM1(const rt::Value& number, const rt::Value& count, const rt::Value& type);

// BEVLISPR: the production list of an order from the form's values and item records; a
// number instead of the values names a stored order, whose items are listed.
void BEVLISPR(const rt::Value& values, const rt::Value& first, const rt::Value& step, const rt::Value& items);
// KOVCIKK: the current table on the last record whose field equals the key.
bool KOVCIKK(const rt::Value& key, int field);
// RAARGYUJT: the recent prices of an article for a partner appended to the list.
void RAARGYUJT(const rt::Value& list, const rt::Value& article, const rt::Value& partner);

// The article numbers of the price-change file's lines, in file order (zero and none left out).
std::vector<double> changedNumbers(const std::string& text);
// BARCODEJARV: the changed-price articles in a marking picker, price labels of the marked ones.
void BARCODEJARV();
// WKIJELOL: marks the rows of a shop (its digit in the shop list) and only those.
void WKIJELOL(const rt::Value& work, const std::string& shop);
// CIMKENYOMW: a price label for each marked row, after asking.
void CIMKENYOMW(const rt::Value& work);
// BARCODEJ: the price label of the current article; copies asked unless `noQuestion`.
void BARCODEJ(const rt::Value& number, const rt::Value& noQuestion);

// CODE128B: the Code 128 font string of a text in code set B.
std::string CODE128B(const std::string& text);

}  // namespace vab::labels
