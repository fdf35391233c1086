// Field lists of the finance tables and the upgrades that bring older files to them: the cash
// desk (voucher headers and items, desks, closings, legal titles, account splits, text
// patterns), the finance parameters, the payment links and the bank tables, the ledger posting,
// opening-item and interest tables, and the finance fields of the invoice tables.
//
// A field list is an ordered list of {name, type, width, decimals}; `Structure` in C++, an array
// of four-element arrays for the routines called by name (every one below is registered under
// its own name). A list function reads the structure of the table in the current work area where
// it says so and changes no table; an upgrade job selects its own table through its descriptor
// and converts only that table.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"
#include "platform/table/dbf.h"

namespace vab::finance {

using Structure = std::vector<table::FieldDef>;

// ---- cash desk ------------------------------------------------------------------------------

// The width of every field holding a cash voucher number: the length of the public cPBiz_Pic
// (8 while it is not set).
int voucherNumberWidth();

// PTARFEJ (voucher headers) from the current structure; `lKetJegy` comes back on when the
// existing voucher numbers are text already.
Structure PTARFSTRU(bool& lKetJegy);
// The posting pair PTFELAZON/PTFELJEL appended when PTFELAZON is missing; the same list.
Structure& PTARFSTRU1(Structure& list);
// PTAZON appended when missing; the same list.
Structure& PTARFSTRU2(Structure& list);
// PTARTET (voucher items) from the current structure.
Structure PTARTSTRU(bool lKetJegy);
// PENZTAR (cash desks); a two-digit desk code when `twoDigits`.
Structure PENZTSTRU(bool twoDigits = false);
// PNAPLO (cash-book closings).
Structure PNAPLOSTRU();
// KPJC (cash-flow legal titles) from the current table and record; `renamed` tells whether its
// second field bears another name than KPJCNEV (the conversion then keeps it in place).
Structure KPJCSTRU(bool& renamed);
// KHKN (secondary-ledger account splits).
Structure KHKNSTRU();
// Builds the public descriptor `szminta` in the language (1 Hungarian, 2 German, 3 English; 0
// means 1) and brings an existing SZMINTA file to the current layout.
void SZMINTAGEN(int language = 1);

// ---- finance parameters ---------------------------------------------------------------------

// Builds the public descriptor `rparam` of the parameter table PARAM.
void PARAMGEN();
// The ten fields of PARAM.
Structure PARSTRU();
// Opens PARAM, upgrades an old file, writes the defaults into empty settings (a table without a
// record gets one), lets the user edit the record when `edit`, and publishes lFelad, lKett,
// lKITetel, lIllKell, cPenzfok, nPbnysz and DEVIZAS from it; the user's right level (nIllKulcs)
// stays as the log-in set it. Without the table the start values stay (one error-log line).
void PARAMALL(bool edit);

// ---- payment links and bank tables ----------------------------------------------------------

// KSZAMBAN / BSZAMBAN from the current structure (field 1 as found); a text voucher number when
// `textVoucher`.
Structure KSZBSTRU(bool textVoucher);
Structure BSZBSTRU(bool textVoucher);
// BANKBIZ: 25 fields, with DEVIZAS the bank costs and, when `settlement`, the settlement trio.
Structure BANKBSTRU(bool settlement);
// The current structure with the posting pair BBFELAZON/BBFELJEL, each only when missing.
Structure BANKBSTRU1();
// Brings SBANK (descriptor `sbank`) to eight fields; a displaced field 4 moves to the end.
void SBANKJAV();
// Adds KATEGORIA to the chart of accounts (descriptor `foksz`) when it lacks it.
void FOKSZJAV();

// ---- posting, opening items, interest -------------------------------------------------------

Structure FELADSTRU();
Structure NYITSTRU();
Structure KKAMATSTRU();

// ---- finance fields of the invoice tables ---------------------------------------------------

// The sales-invoice header (`szlafej`) with the currency trio (DEVIZAS) and, when `posting`, the
// posting pair; converted when anything changed.
Structure KSZFEJSTRU(bool posting);
// The supplier-invoice header's list (`bszlafej`): currency trio and, when `posting`, the posting
// pair; nothing converted.
Structure BSZFSTRU(bool posting);
// The supplier-invoice items (`bszlatet`): secondary account and article group, and when
// `reverseCharge` the tariff and weight fields (each only when missing); converted when changed.
Structure BSZTETSTRU(bool reverseCharge);
// The sales-invoice header's structure with SZLAPLD (when missing).
Structure UJSZLASTRU();
// KAFAKDATUM into the sales-invoice header / BAFAKDATUM into the supplier-invoice header, when
// missing.
void KSZFEJAFA();
void BSZFEJAFA();
// Takes BSZAFADAT out of the supplier-invoice header after asking (naming how many records hold
// a value).
void BSZFEJAFADEL();

// Field lists between C++ and the four-element arrays of the routines called by name.
rt::Value toArray(const Structure& s);
Structure fromArray(const rt::Value& a);

}  // namespace vab::finance
