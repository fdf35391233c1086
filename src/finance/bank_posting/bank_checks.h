// Field checks of the bank document form and the currency helpers of the bank code.
//
// The checks are the VALID conditions of the form's entry fields: false keeps the cursor in the
// field. The registered forms (BBOSSZELL, BBDEVOSSZELL) read the kind and the amounts from the
// form's field array aGet; the C++ forms take them as arguments.
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::finance::bank {

// BBDATELL: an empty date passes; one before today-60 or after today+30 passes only when the
// user confirms the date warning.
bool BBDATELL(const rt::Value& date);
// BBCSEKKELL: an empty number is refused; one shorter than 17 characters (trimmed) just changed
// in the active entry field passes only when the user confirms.
bool BBCSEKKELL(const rt::Value& account);
// The same with "just changed in an active entry field" given.
bool BBCSEKKELL(const rt::Value& account, bool changedInField);
// BBOSSZELL: kind "+ABK" needs an amount below zero (else the message); any other kind an
// amount above zero or, as a small correction, 0.001 < |amount| < 3.
bool BBOSSZELL(std::string_view kind, const rt::Value& amount);
bool BBOSSZELL();  // on aGet[3], aGet[15]
// BBDEVOSSZELL: the same for a currency amount, without the small-amount exception.
bool BBDEVOSSZELL(std::string_view kind, const rt::Value& amount);
bool BBDEVOSSZELL(int pos);  // on aGet[3], aGet[pos]

// DEVNEMELL: "HUF" becomes three blanks; anything else is returned unchanged.
rt::Value DEVNEMELL(const rt::Value& code);
std::string DEVNEMELL(std::string_view code);
// SDEV: the own account's currency field as stored ("" when SBANK, the field or the account is
// missing).
std::string SDEV(std::string_view account);
// BANKDEVNEM: the own account's currency, three blanks for forints (or without the field).
std::string BANKDEVNEM(std::string_view account);
// KSZLADEV / BSZLADEV: the currency of the first selected sales / supplier invoice of an invoice
// selection (element 5 the numbers); three blanks without one; KSZLADEV NIL when sales invoices
// carry no currency.
rt::Value KSZLADEV(const rt::Value& selection);
std::string BSZLADEV(const rt::Value& selection);
// VANDEVBANK: a foreign-currency own account exists; `pos` gets SDEV's field position (0), and
// `count` the number of undeleted accounts.
bool VANDEVBANK(int& pos, int& count);
// SZLASZOV: " " + side + ("J" or "S") + " telj." ("K", false: " KS telj.").
std::string SZLASZOV(std::string_view side, bool creditNote);

}  // namespace vab::finance::bank
