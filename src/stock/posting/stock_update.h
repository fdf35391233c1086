// The stock-balance update: every change of stock goes through KESZALL, which adds one movement
// of goods to the stock record of a warehouse and an article (appending the record when it is
// missing), with the purchase batches of exact-price mode, the settlement-price columns of that
// installation variant, the per-partner records of the storage warehouse and the consumption of
// the article's bill of materials. KESZALLM is its twin on the stock correction's copy.
#pragma once

#include <string>

#include "platform/rt/seam.h"
#include "platform/rt/value.h"

namespace vab::stock {

// One movement of goods as KESZALL posts it (the registered name's arguments 1 to 14).
struct StockMove {
  rt::Value warehouse;      // 1: 0 posts nothing
  rt::Value article;        // 2: empty posts nothing
  double quantity = 0;      // 3
  double price = 0;         // 4: in exact-price mode an issue's unit cost comes back here
  bool in = true;           // 5: "+" into stock, else out of it
  bool ordinary = true;     // 6: "u"; any other kind takes back a posting of the opposite direction
  double factor = 1;        // 7
  bool commit = true;       // 8
  bool consume = false;     // 9: the bill-of-materials consumption afterwards
  rt::Value moveCode;       // 10, handed on to the consumption
  rt::Value consumeDate;    // 11, handed on to the consumption
  rt::Value partner;        // 12: the storage warehouse's records are per partner
  rt::Value sourceDoc;      // 13: the purchase batches' link; empty: no batch handling
  rt::Value batches;        // 14: batches chosen for the movement
};

// What the posting takes from its caller besides the movement.
struct PostingContext {
  int sourceArea = 0;    // work area whose current record is the source line (0: none)
  bool rebuild = false;  // posting during the stock rebuild (settlement prices from the line)
};

// Posts the movement. False when the stock table cannot be selected or a step was given up
// after its question (nothing posted, batches untouched); true otherwise, also when there was
// nothing to post. The caller's work area, and the stock table's record and order, are as before.
bool KESZALL(StockMove& move, const PostingContext& ctx);
// The context of a posting from here: the current work area's record is the source line, and
// lKeszReg tells a stock rebuild.
PostingContext postingContextHere();
// What the goods movements post through: KESZALL, or a stand-in.
rt::Seam<bool(StockMove&, const PostingContext&)>& stockPosting();

// KESZALLM: the movement into the copy of the stock table named by the descriptor `copy`
// (one record per warehouse and article, every change committed). False when given up.
bool KESZALLM(const rt::Value& copy, const rt::Value& warehouse, const rt::Value& article, double quantity, double price,
              bool in, bool ordinary, double factor = 1);

// The text of the stock record's error questions, in the interface language.
std::string R_MSGEN(const rt::Value& warehouse, const rt::Value& article);

// Settlement price 1 of the stock record; prices 2 and 3 go into the array's elements 1 and 2.
double SUTUELSZAR(const rt::Value& warehouse, const rt::Value& article, const rt::Value& prices);

// Whether stock posting is switched off ("KESZLETN.TXT" on the path at the first posting).
bool stockPostingOff();
// A counter that grows with every posting; cached stock figures compare it.
unsigned long postingGeneration();

namespace posting_detail {
// Forgets the posting switch, so that the next posting looks the marker file up again.
void forgetSwitch();
}  // namespace posting_detail

}  // namespace vab::stock
