// Field lists of the ledger posting table, the opening items and the late-payment interest rates.
#include "finance/tables/structure_util.h"
#include "finance/tables/structures.h"
#include "platform/rt/registry.h"
#include "util/byname.h"

namespace vab::finance {

using rt::Value;

Structure FELADSTRU() {
  Structure list = {{"FSORSZAM", 'N', 6, 0}, {"FTARTOZIK", 'C', 9, 0}, {"FKOVETEL", 'C', 9, 0}, {"FOSSZEG", 'N', 15, 2},
                    {"FNAPLO", 'N', 2, 0},   {"FBIZSZAM", 'C', 12, 0}, {"FBIZDAT", 'D', 8, 0},  {"FKONYVDAT", 'D', 8, 0},
                    {"FSZOVEG", 'C', 35, 0}, {"FMTS", 'C', 9, 0},      {"FMKS", 'C', 9, 0},     {"FHIBA", 'C', 1, 0},
                    {"DKOTES", 'C', 10, 0},  {"DDEVNEM", 'C', 3, 0},   {"DARF", 'N', 9, 5},     {"DOSSZEG", 'N', 13, 2},
                    {"DMENNY", 'N', 11, 3},  {"DDATUM", 'D', 8, 0}};
  // The online posting switch; false while the ledger hand-over is not part of this program.
  if (util::logicalIfExists("ONLFELAD", {}, false)) {
    list.push_back({"FFOKAZON", 'N', 8, 0});
    list.push_back({"FFOKMJEL", 'C', 1, 0});
  }
  return list;
}

Structure NYITSTRU() {
  return {{"NYSZSZ", 'C', 8, 0},     {"NYDAT", 'D', 8, 0},   {"NYPARTNER", 'N', 4, 0}, {"NYOSSZEG", 'N', 12, 2},
          {"NYDEVIZA", 'C', 3, 0},   {"NYDEVSZ", 'N', 9, 5}, {"NYDOSSZEG", 'N', 12, 2}};
}

Structure KKAMATSTRU() { return {{"KKAMATTOL", 'D', 8, 0}, {"KKAMATSZAZ", 'N', 4, 1}, {"KKAMATPKOD", 'N', 4, 0}}; }

VAB_REGISTER(finance_posting_structures) {
  // FELADSTRU's argument is taken and not used.
  rt::registerFunction("FELADSTRU", [](rt::Args) { return toArray(FELADSTRU()); }, 0, 1, true);
  rt::registerFunction("NYITSTRU", [](rt::Args) { return toArray(NYITSTRU()); }, 0, 0, true);
  rt::registerFunction("KKAMATSTRU", [](rt::Args) { return toArray(KKAMATSTRU()); }, 0, 0, true);
}

}  // namespace vab::finance
