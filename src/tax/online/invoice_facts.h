// What the online report reads of one outgoing invoice before any document is written: the
// parties, the header's data, every line with what its article adds, the VAT breakdown and the
// totals. The invoice data document of either interface version is written from these facts, so
// both versions report the same invoice alike.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/rt/value.h"

namespace vab::tax::online {

// One entry of the VAT breakdown: the VAT code, amounts in forints and in the invoice currency.
struct VatRow {
  double net = 0;
  std::string code;
  double vat = 0, netCur = 0, vatCur = 0;
};

// The invoice's own values as the totals routines and the header give them.
struct Invoice {
  std::string number;
  int kind = 0;  // 0 ordinary, 1 corrective, 2 storno
  std::string reference, paymentMode, origNumber;
  bool origLogged = false;
  double sign = 1;
  double rate = 0;
  std::string currency;
  bool domestic = true;
  rt::Value rateField;  // DEVSZORZ as stored
  int rateWidth = 9, rateDecimals = 5;
  double gross = 0, net = 0, vat = 0, grossCur = 0, netCur = 0, vatCur = 0;
  std::vector<VatRow> breakdown;
  rt::Value lines;
};

// A party: name, tax numbers, country field and the address parts {postcode, town, street part}.
struct Party {
  std::string name, taxNumber, groupTax, euTax, country;
  std::vector<std::string> address{3};
  bool cashCustomer = false;  // written on the invoice, no partner record
};

// One line of the document with what its article and its record add.
struct LineFacts {
  rt::Value collected;                  // the collected line (17 elements)
  std::optional<int> referenceLine;     // the original's line it follows (a modification)
  bool advance = false;                 // an advance-payment line
  std::string ownCode, tariff;          // own product code, customs tariff digits
  double discountRate = 0;              // the line's discount as a fraction (0: none)
  bool intermediated = false;           // an intermediated service
  bool service = false;                 // a service sold (the article keeps no stock, a time unit)
  std::optional<std::pair<rt::Date, std::string>> deliveryNote;  // of a collective invoice
};

// Everything one invoice data document is written from.
struct InvoiceFacts {
  Invoice inv;
  Party supplier, customer;
  std::string stamp;  // the request timestamp the document belongs to
  rt::Date issueDate, deliveryDate, paymentDate;
  bool aggregate = false;
  std::optional<std::pair<rt::Date, rt::Date>> period;  // delivery period (collective or continuous)
  rt::Date accountingDeliveryDate;
  std::string currency;      // "HUF" for a forint invoice
  std::string rateText;      // the exchange rate as written ("1" for forints)
  std::string paymentMethod; // TRANSFER, CASH, CARD, OTHER
  bool cashAccounting = false;
  bool individualExemption = false;
  std::string exciseLicence;
  int priceDecimals = 2;
  int modificationIndex = 0;  // of a modification: its place among the original's modifications
  std::vector<LineFacts> lines;
};

}  // namespace vab::tax::online
