// The field lists of the cash tables that the voucher window, save, modification and crediting
// tests make alike.
#pragma once

#include <vector>

#include "platform/table/table.h"

namespace vab::finance::cash::test_tables {

// The voucher header fields PTSZAM ... PTDSZORZ.
inline std::vector<table::FieldDef> cashVoucherHeaderFields() {
  return {{"PTSZAM", 'N', 10, 0},    {"PTKIBE", 'C', 1, 0},     {"PTDATUM", 'D', 8, 0},   {"PTPARKOD", 'N', 4, 0},
         {"PTPARTNER", 'C', 30, 0}, {"PTOSSZEG", 'N', 13, 2},  {"PTMELL", 'N', 3, 0},    {"PTKIALL", 'N', 3, 0},
         {"PTELLEN", 'N', 3, 0},    {"PTUTAL", 'N', 3, 0},     {"PTPENZTAR", 'N', 3, 0}, {"PTTELJDAT", 'D', 8, 0},
         {"PTROGZDAT", 'D', 8, 0},  {"PTROGZKOD", 'N', 2, 0},  {"PTPENZTKOD", 'N', 2, 0}, {"PTSZLAKOD", 'N', 1, 0},
         {"PTDEVNEM", 'C', 3, 0},   {"PTDSZORZ", 'N', 9, 5}};
}

// The voucher item fields PTTSOR ... PTTMFOK.
inline std::vector<table::FieldDef> cashVoucherItemFields() {
  return {{"PTTSOR", 'N', 10, 0}, {"PTTTETEL", 'N', 1, 0}, {"PTTKPJOG", 'C', 3, 0}, {"PTTFOKSZ", 'C', 9, 0},
         {"PTTSZOVEG", 'C', 35, 0}, {"PTTOSSZEG", 'N', 13, 2}, {"PTTMFOK", 'C', 9, 0}};
}

// The links of vouchers to sales invoices.
inline std::vector<table::FieldDef> cashSalesLinkFields() {
  return {{"KSZAMSZAM", 'C', 10, 0}, {"KBIZBANK", 'N', 5, 0}, {"KERTEK", 'N', 13, 2}, {"KPENZTSZ", 'N', 10, 0}};
}

// The closing register of the desks.
inline std::vector<table::FieldDef> cashClosingFields() {
  return {{"PNDATUM", 'D', 8, 0}, {"PNZDATUM", 'D', 8, 0}, {"PNNY", 'N', 13, 2}, {"PNBE", 'N', 13, 2},
         {"PNKI", 'N', 13, 2}, {"PNE", 'N', 13, 2}, {"PNPENZTAR", 'N', 1, 0}, {"PNDEVNEM", 'C', 3, 0}};
}

}  // namespace vab::finance::cash::test_tables
