// The currency and rate tables: the descriptors of the currency list DEVIZA0, the dated forint
// rates DEVIZA, the bank rates ARF and the bank-rate entry template ARFM, built at start-up from
// the table files present (FILESDEV), and the rate model they fix for the run. Also the code
// check of currency fields (V_DEVIZA) and the key function of the newest-first rate index.
//
// Rate models: 1 forint rates per currency and day (DEVIZA0 + DEVIZA), 2 rates per bank,
// currency and day (ARF, ARFM), 0 neither: the dictionary's own currency list `deviza` stands.
// PUBLIC variables: `deviza`, `deviza0`, `arf`, `arfm` (descriptors, lock flag false) and
// `bDtoChar`, the block that turns a date into the date part of an ARF order 3/4 key.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::currencies {

// Field positions of the rate tables (the rates are read by position; only the named fields
// are read by name).
namespace deviza4 {  // DEVIZA, four fields (any count but five)
inline constexpr int kKod = 1, kDat = 2, kVetel = 3, kElad = 4;
}
namespace deviza5 {  // DEVIZA, exactly five fields
inline constexpr int kKod = 1, kEgys = 2, kVetel = 3, kElad = 4, kDat = 5;
}
namespace deviza0 {  // DEVIZA0, the currency list of model 1
inline constexpr int kKod = 1, kNev = 2, kEgys = 3;
}
namespace arfcol {  // ARF
inline constexpr int kDev = 1, kBank = 2, kDat = 3, kEgys = 4, kVetel = 5, kElad = 6, kKozep = 7, kUsd = 8,
                     kKereszt = 9, kEgyUsd = 10;
}
namespace arfmcol {  // ARFM and the bank-rate entry's work table
inline constexpr int kDev = 1, kEgys = 2, kVetel = 3, kElad = 4, kKozep = 5, kUsd = 6, kEgyUsd = 7;
}
// Index orders.
inline constexpr int kDevKod = 1, kDevKdat = 2, kDevDat = 3;          // DEVIZA
inline constexpr int kArfB = 1, kArfBd = 2, kArfBdi = 3, kArfBid = 4;  // ARF

// Describes the currency and rate tables whose files exist and fixes the rate model. Once, by
// the data dictionary, right after it has described its own `deviza`.
void FILESDEV();
// The rate model: 1, 2, or 0 when FILESDEV fixed none.
int DEVTIP();
// The table currency codes are checked against: `deviza0` under model 1, `deviza` otherwise.
rt::Value DEVDBF();
// The check of a currency-code entry field (empty allowed, show the description, key help,
// place of the description): KODELL on DEVDBF() with the code-table picker.
bool V_DEVIZA(const rt::Value& emptyOk = {}, const rt::Value& showName = {}, const rt::Value& lBov = {},
              const rt::Value& namePlace = {});
// The key of index "DEV_KDAT": the code followed by DESCEND of DTOS of the date, so that within a
// currency later dates come first.
std::string DEV_IND(const std::string& code, rt::Date date);
// bDtoChar applied to a date: DTOS when four-digit ARF keys are in force, else DTOC.
std::string dateKeyText(rt::Date date);
// Whether DEVIZA is in its five-field layout (rates for DEVEGYS units); decided by FILESDEV.
bool devizaHasUnit();

namespace currencies_detail {
// Forgets the rate model and the layout decision (tests run FILESDEV more than once).
void resetForTests();
}  // namespace currencies_detail

}  // namespace vab::currencies
