// Bank document kinds: the kind codes ("+" receipt, "-" payment, then the kind proper,
// blank-padded to four characters), the kind table BBIZTIP and the kind picker BANKBIZT.
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::finance::bank {

// The description that marks a non-bank kind.
inline constexpr std::string_view kNemBanki = "Nem banki";
// The tooltip of the own-transfer kind in the picker.
inline constexpr std::string_view kAtTooltip = "Saját utalás, HA előzetesen berögzítettük !";

// A kind code blank-padded to four characters ("-AT" -> "-AT ").
std::string kindCode(std::string_view code);
// The kind proper (positions 2-4, trailing blanks dropped): "ABK" of "+ABK".
std::string kindProper(std::string_view code);
// The direction: true for a receipt ("+").
bool isReceipt(std::string_view code);
// Non-bank movement: the kind proper or the last three characters are "NBM".
bool isNonBank(std::string_view code);
// A bank-cost kind: the kind proper is "ABK" or "EBK".
bool isBankCost(std::string_view code);

// BANKBIZT: the kind picker. With `only` the rows described so, else every row but "Nem banki".
// Returns {code, description}, or an empty array on Esc.
rt::Value BANKBIZT(const rt::Value& only = {});

// The window entry of the box menu for `rows` offered kinds (top row moved up for more than 9),
// and the box menu's last argument (2 below 6 rows, else 1).
rt::Value kindMenuWindow(int rows);
int kindMenuMode(int rows);

}  // namespace vab::finance::bank

namespace vab::finance::bank {

// The own-transfer menu and the non-bank menu (entry points).
void BANKBIZK();
void BANKBIZNB();

}  // namespace vab::finance::bank
