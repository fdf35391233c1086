// Tables and records the cash closing tests make alike: the voucher header fields of the cash
// book, print, voucher list and desk balance tests, the two invoice link tables of the voucher list tests, and
// records deleted after they were written.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/value.h"
#include "platform/table/dbf.h"
#include "platform/table/table.h"

namespace vab::finance::closing::closing_fixture {

// A table to make: file, PUBLIC of its descriptor, fields and index keys.
struct ClosingFixtureTable {
  std::string file;
  std::string var;
  std::vector<table::FieldDef> fields;
  std::vector<std::string> keys;
};

// The voucher header fields PTSZAM ... PTDSZORZ (desk code of two digits).
inline std::vector<table::FieldDef> closingHeaderFields() {
  return {{"PTSZAM", 'N', 10, 0},    {"PTKIBE", 'C', 1, 0},     {"PTDATUM", 'D', 8, 0},   {"PTPARKOD", 'N', 4, 0},
          {"PTPARTNER", 'C', 30, 0}, {"PTOSSZEG", 'N', 13, 2},  {"PTMELL", 'N', 3, 0},    {"PTKIALL", 'N', 3, 0},
          {"PTELLEN", 'N', 3, 0},    {"PTUTAL", 'N', 3, 0},     {"PTPENZTAR", 'N', 3, 0}, {"PTTELJDAT", 'D', 8, 0},
          {"PTROGZDAT", 'D', 8, 0},  {"PTROGZKOD", 'N', 2, 0},  {"PTPENZTKOD", 'N', 2, 0}, {"PTSZLAKOD", 'N', 1, 0},
          {"PTDEVNEM", 'C', 3, 0},   {"PTDSZORZ", 'N', 9, 5}};
}

// The voucher header fields PTSZAM ... PTFELJEL of the voucher list tests (desk code of one
// digit), then `last`.
inline std::vector<table::FieldDef> closingListHeaderFields(const table::FieldDef& last) {
  std::vector<table::FieldDef> f = {
      {"PTSZAM", 'N', 10, 0},    {"PTKIBE", 'C', 1, 0},     {"PTDATUM", 'D', 8, 0},    {"PTPARKOD", 'N', 4, 0},
      {"PTPARTNER", 'C', 30, 0}, {"PTOSSZEG", 'N', 13, 2},  {"PTMELL", 'N', 3, 0},     {"PTKIALL", 'N', 3, 0},
      {"PTELLEN", 'N', 3, 0},    {"PTUTAL", 'N', 3, 0},     {"PTPENZTAR", 'N', 3, 0},  {"PTTELJDAT", 'D', 8, 0},
      {"PTROGZDAT", 'D', 8, 0},  {"PTROGZKOD", 'N', 2, 0},  {"PTPENZTKOD", 'N', 1, 0}, {"PTSZLAKOD", 'N', 1, 0},
      {"PTDEVNEM", 'C', 3, 0},   {"PTDSZORZ", 'N', 9, 5},   {"PTFELAZON", 'N', 8, 0},  {"PTFELJEL", 'C', 1, 0}};
  f.push_back(last);
  return f;
}

// The voucher header fields PTSZAM ... PTPENZTKOD of the desk balance tests, the voucher number
// of seven places and of type `numberType`.
inline std::vector<table::FieldDef> closingDeskHeaderFields(char numberType) {
  return {{"PTSZAM", numberType, 7, 0}, {"PTKIBE", 'C', 1, 0},    {"PTDATUM", 'D', 8, 0},
          {"PTPARKOD", 'N', 4, 0},      {"PTPARTNER", 'C', 30, 0}, {"PTOSSZEG", 'N', 13, 2},
          {"PTMELL", 'N', 3, 0},        {"PTKIALL", 'N', 3, 0},    {"PTELLEN", 'N', 3, 0},
          {"PTUTAL", 'N', 3, 0},        {"PTPENZTAR", 'N', 3, 0},  {"PTTELJDAT", 'D', 8, 0},
          {"PTROGZDAT", 'D', 8, 0},     {"PTROGZKOD", 'N', 2, 0},  {"PTPENZTKOD", 'N', 2, 0}};
}

// The vouchers' links to purchase (KSZAMBAN) and sales (BSZAMBAN) invoices.
inline std::vector<ClosingFixtureTable> closingInvoiceLinkTables() {
  return {{"KSZAMBAN",
           "kszamban",
           {{"KSZAMSZAM", 'C', 10, 0}, {"KBIZBANK", 'N', 5, 0}, {"KERTEK", 'N', 13, 2}, {"KPENZTSZ", 'N', 10, 0}},
           {"KSZAMSZAM", "KBIZBANK", "KPENZTSZ"}},
          {"BSZAMBAN",
           "bszamban",
           {{"BSZAMSZAM", 'C', 10, 0}, {"BBIZSZAM", 'N', 5, 0}, {"BERTEK", 'N', 13, 2}, {"BPENZTSZ", 'N', 10, 0}},
           {"BSZAMSZAM", "BBIZSZAM", "BPENZTSZ"}}};
}

// Deletes the last record of the table of `desc` and closes every work area.
inline void closingDeleteLastRecord(const rt::Value& desc) {
  ASSERT_TRUE(DBSELECT(desc, rt::Value(false), rt::Value(0)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goBottom();
  ASSERT_TRUE(w->rlock());
  w->deleteRecord();
  w->commit();
  w->unlockAll();
  table::workAreas().closeAll();
}

// Deletes the records of the table of `desc` whose place in `gone` is true (record i+1 for
// place i) and closes the table.
inline void closingDeleteRows(const rt::Value& desc, const std::vector<bool>& gone) {
  ASSERT_TRUE(DBSELECT(desc, rt::Value(false), rt::Value(0)));
  table::WorkArea& w = *table::workAreas().currentArea();
  for (size_t i = 0; i < gone.size(); ++i)
    if (gone[i]) {
      w.goTo(static_cast<uint32_t>(i + 1));
      ASSERT_TRUE(w.rlock());
      w.deleteRecord();
      w.unlockAll();
    }
  w.commit();
  table::workAreas().close(w.number());
}

}  // namespace vab::finance::closing::closing_fixture
