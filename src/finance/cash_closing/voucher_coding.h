// The account coding of a cash voucher: the totals of its items (KONTSUMEL, PTSZUJT, PBTTOBBI),
// the item coding form (KKIEG_KARB) with the VAT item generation (PAFAGEN), the coding list of
// one voucher (KONT_LST) and the mark that a voucher is coded (PFKONTOK).
//
// Every routine is registered under its own name. Each leaves the caller's work area, its order
// and record as it found them. The items are those of PTARTET whose field 1 is the voucher
// number, in index order 1 ("PTT_S"); deleted items count in no total.
//
// The item writes (a new item, a changed or deleted one, the split of a VAT item) are changes of
// a stored document: each is written under its change journal, whose repair after a kill makes
// the change whole from what the journal holds (a VAT item and the lowered split item both, or
// neither).
#pragma once

#include "platform/rt/value.h"

namespace vab::finance::closing {

// KONTSUMEL(number, amount, mode, new, old, @error): the voucher's non-deleted items summed, the
// old stored amount of the item being entered taken off and its new amount added. Mode 1 (one
// item being entered): true when the total does not exceed the voucher amount (a difference
// below 0.01 passes); any other mode (the list is left): true when they are equal within less
// than 0.01. False for a voucher without items. With `wrong` given it is set when a non-deleted
// item is wrongly coded (FOKSZJO, and OTOSE with its message where the account needs a
// secondary account).
bool KONTSUMEL(const rt::Value& number, double voucherAmount, int mode, double newAmount, double oldAmount,
               bool* wrong = nullptr);
// PTSZUJT(number): the item number after the voucher's last item in index order (deleted items
// count while the table shows them); 1 for a voucher without items.
double PTSZUJT(const rt::Value& number);
// PBTTOBBI(number): the sum of the voucher's non-deleted item amounts.
double PBTTOBBI(const rt::Value& number);

// PFKONTOK: the voucher that the header table open in work area `headerArea` stands on marked as
// coded: "I" into PTKONTELL (a trace entry of kind "K" with the change trace on), or, in
// "KOMPKONT.TXT" installations without it whose header holds a one-character coding mark as its
// 19th field, "K" there and the recording code into the 21st. The header record is locked for the
// write, committed and unlocked. A header with neither is not marked: said in a message.
// False when nothing was written.
bool PFKONTOK(int headerArea);

// The arguments of KKIEG_KARB; only the first two are always given.
struct ItemFormArgs {
  rt::Value number;           // 1 the voucher number
  int mode = 2;               // 2 1 new item, 2 change of the current item, 3 its deletion
  rt::Value amount;           // 3 the voucher amount (NIL from the uncoded-items list)
  rt::Value account;          // 4-7 defaults of a new item, taken only with a default account
  rt::Value text;
  rt::Value itemAmount;
  rt::Value title;
  rt::Value manyItems;        // 8 lSokTet of the coding list
};
// KKIEG_KARB: the item form on the item table (the current work area, on the item to change or
// delete; for a new item on any item of the voucher). True when an item was saved or deleted.
// `savedRecord` receives the record of a saved new item.
bool KKIEG_KARB(const ItemFormArgs& args, uint32_t* savedRecord = nullptr);

// PAFAGEN(number, amount): the VAT of the current item split off into a new item on the VAT
// account of a chosen rate; the item keeps the tax base (rounded as the cash window's split).
void PAFAGEN(const rt::Value& number, const rt::Value& amount);

// KONT_LST(number, amount): the coding list of the voucher's items, from the header table (the
// current work area, on the voucher).
void KONT_LST(const rt::Value& number, const rt::Value& amount);

}  // namespace vab::finance::closing
