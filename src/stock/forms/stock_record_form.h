// The stock record form: one generated form over the stock table in four modes (1 new, 2 modify,
// 3 delete, 4 view), the repeated new-record entry, the duplicate and storage-warehouse checks of
// its entries and the short texts the stock forms share.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::stock {

// RA_WMG(code): the stock forms' short texts "1".."5" in the current language, "" for any other.
std::string RA_WMG(const rt::Value& code);
// JORAK(warehouse): false, with its message, for the storage warehouse; true for every other.
bool JORAK(const rt::Value& warehouse);
// NINCSMEG(warehouse, article): true when no stock record has this key; otherwise the duplicate
// message and false (false too when the stock table cannot be selected).
bool NINCSMEG(const rt::Value& warehouse, const rt::Value& article);
// RAKT_KARB(nRsz, nSzam, nJel, nPart, lNyito): true when a record was written or deleted.
bool RAKT_KARB(const rt::Value& nRsz, const rt::Value& nSzam, const rt::Value& nJel, const rt::Value& nPart = {},
               const rt::Value& lNyito = {});
// RAKT_FELV(): new stock records, one form after another while the previous one was saved.
void RAKT_FELV();

}  // namespace vab::stock
