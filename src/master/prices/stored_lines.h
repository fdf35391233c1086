// Prices and values of a stored document line, on the current record of the current work area:
// unit price after discount, net value, VAT, gross and forint values, one set per kind of line
// table (customer orders and offers, invoices and delivery notes, supplier orders, quick sales).
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::prices {

// The VAT percentage a VAT code stands for: the number its text begins with (0 when none).
double vatPercentOf(const rt::Value& code);
// An amount as list columns show it: right-aligned in Sz_ArLen characters with 2 decimals.
std::string amountText(double amount);

// Customer-order and offer lines (RENDTET, RENDTETA). `domestic` receives the line's flag.
double KEREK1AR(bool* domestic = nullptr);
double NET1AR(bool force = false);
std::string BRUTTSZAM(int kind);
std::string RFTSZAM(int kind, double rate);

// Invoice and delivery-note lines (SZLATET, SZALLTET; RENDTET printed as a pro-forma invoice).
double KEREKAR(bool* domestic = nullptr);
double NETAR(bool force = false, bool* domestic = nullptr);
std::string SZFTSZAM(int kind, const rt::Value& rate);
std::string SZFTSZAME(int kind, const rt::Value& rate);
std::string BRUTTOSZAM(int kind, bool headerDiscount);
double BRUTTO1();

// Supplier-order lines (SRENDTET): no discount; the caller says whether the order is domestic.
double SKEREK1AR();
double SNET1AR(bool force, bool domestic);
std::string SBRUTTSZAM(int kind, bool domestic);

// Quick-sale lines: always domestic.
double EKEREKEAR();
double ENETAR();
rt::Value EAGKIF(int field);
double EBRUTAR();
double EBRUTTOSZAM(int kind);

// While it lives, the current task's lines of the document the header area stands on take
// their header's currency from that record, instead of a look-up of the header for each line
// (a document's totals read its header once). Scopes nest; each puts back the one before.
class KnownLineHeader {
 public:
  explicit KnownLineHeader(table::WorkArea& header);
  ~KnownLineHeader();
  KnownLineHeader(const KnownLineHeader&) = delete;
  KnownLineHeader& operator=(const KnownLineHeader&) = delete;

  struct Known {
    bool on = false;
    std::string alias, number;  // the header table's alias upper-cased, the document number trimmed
    rt::Value currency;
  };

 private:
  Known before_;
};

namespace detail {
// The domestic flag of an invoice or delivery-note line (its header's currency empty or "HUF").
bool invoiceLineDomestic();
// Forgets every remembered order-header flag (tests).
void forgetOrderFlags();
}  // namespace detail

}  // namespace vab::prices
