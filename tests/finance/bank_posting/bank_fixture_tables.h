// The bank tables' fields as the bank test fixtures make them: BANKBIZ of the full layout up to
// its hand-over mark (BBFELJEL, field 33; each fixture adds the stock fields it keeps), and the
// own accounts of SBANK.
#pragma once

#include <vector>

#include "platform/table/table.h"

namespace vab::finance::bank::fixture_tables {

inline std::vector<table::FieldDef> bankFieldsToMark() {
  return {{"BBSORSZAM", 'N', 5, 0},  {"BBKIVONAT", 'N', 4, 0},  {"BBTIPUS", 'C', 4, 0},   {"BBSZAM", 'C', 10, 0},
          {"BBDATUM", 'D', 8, 0},    {"BBPARNER", 'N', 4, 0},   {"BBPBANK", 'C', 12, 0},  {"BBPCSEKK", 'C', 26, 0},
          {"BBFOK", 'C', 9, 0},      {"BBJELOL", 'C', 4, 0},    {"BBBANK", 'C', 12, 0},   {"BBCSEKK", 'C', 26, 0},
          {"BBTELJ", 'D', 8, 0},     {"BBKOZLEM", 'C', 40, 0},  {"BBOSSZEG", 'N', 13, 2}, {"BBFIZETH", 'D', 8, 0},
          {"BBNYOMT", 'N', 1, 0},    {"BBELO", 'N', 1, 0},      {"BBELFOK", 'C', 9, 0},   {"BBFOKM", 'C', 9, 0},
          {"BBROGZDAT", 'D', 8, 0},  {"BBROGZKOD", 'N', 2, 0},  {"BBDEVIZA", 'C', 3, 0},  {"BBDEVERTEK", 'N', 12, 2},
          {"BBDEVSZORZ", 'N', 9, 5}, {"BBDBANKKTG", 'N', 11, 2}, {"BBSZDEVIZA", 'C', 3, 0}, {"BBSZDEVERT", 'N', 12, 2},
          {"BBSZDEVSZ", 'N', 9, 5},  {"BBDDBNKKTG", 'N', 11, 2}, {"BBDKERELT", 'N', 11, 2}, {"BBFELAZON", 'N', 8, 0},
          {"BBFELJEL", 'C', 1, 0}};
}

inline std::vector<table::FieldDef> sbankFields() {
  return {{"SCSEKK", 'C', 26, 0}, {"SBANKNEV", 'C', 30, 0}, {"SFOKSZAM", 'C', 9, 0},
          {"SDKEREKIT", 'N', 1, 0}, {"SDEV", 'C', 3, 0},     {"SDSZORZO", 'N', 9, 5}};
}

}  // namespace vab::finance::bank::fixture_tables
