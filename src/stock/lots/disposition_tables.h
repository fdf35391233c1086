// The work tables of disposition entry and choice, and the per-user copies of the lot and usage
// tables they fill. Every one of them lives in the work directory under a name of its own
// (rt::createWorkFile), so two windows or two workstations never meet in one file; each copy has
// its own index file, so the shared indexes of BESZALL and KGYKSZL are never rebuilt or replaced.
// The files a task made are deleted when they are dropped, and whatever is left when the task
// ends goes with it.
//
// While a routine works on a copy, the copy's descriptor is the routine's PRIVATE `beszall` or
// `kgykszl` (DescriptorSwap): the PUBLIC descriptor, which every other window reads, stays as it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/memvar.h"
#include "platform/rt/value.h"
#include "platform/table/dbf.h"

namespace vab::stock::lots {

// A work table open in the calling task.
struct WorkTable {
  std::string alias;  // the file's stem: the descriptor's file name and the work area's alias
  std::string path;   // the table file
  int area = 0;       // 0: could not be made
  rt::Value descriptor;
  explicit operator bool() const { return area != 0; }
};

// A new table in the work directory named prefix + a unique suffix, opened exclusively in a free
// work area of the task (selected); `indexes` are {key, title} pairs, the first in an index file
// of the table's own name, the others in files named by `indexPrefixes` (one per further index;
// same unique part). Its descriptor: {alias, title, .F.}, `fieldTitles`, `headings`, the index specs.
struct IndexDef {
  std::string key;
  std::string title;
  std::string prefix;  // prefix of its file name; empty for the table's own name
};
WorkTable createWorkTable(std::string_view prefix, const std::vector<table::FieldDef>& fields, const std::string& title,
                          const rt::Value& fieldTitles, const rt::Value& headings, const std::vector<IndexDef>& indexes = {});

// Closes the work table of this task open under `alias` (or in work area `area`) and deletes its
// table and index files. A name the task did not make here is left alone: false.
bool dropWorkTable(std::string_view alias);
bool dropWorkArea(int area);
// Whether this task holds a work table under that alias.
bool isWorkTable(std::string_view alias);
// The files (table and indexes) of a work table of this task; empty when it has none so named.
std::vector<std::string> workTableFiles(std::string_view alias);

// "WD" + the time of day as six digits: the prefix of the entry and choice tables.
std::string timedPrefix(std::string_view letters = "WD");

// ---- the per-user copies -------------------------------------------------------------------

// The copy of the lot table that holds the dispositions entered for one incoming supply: named
// after "BESZALL" and the last character of the supply entry's work-file name, one per task and
// work-file name; made empty with the lot table's structure on the first call and found again by
// later calls while it lives. Its descriptor is a clone of the lot descriptor's head with the
// copy's name, its field titles and headings, and one index "BSZCIKK+Str(BSZBSZTET,3)" in the
// copy's own index file. The copy stays open (selected on return). `lotStructure`: the open lot
// table's fields.
WorkTable openLotCopy(const std::string& workFileName, const rt::Value& lotDescriptor,
                      const std::vector<table::FieldDef>& lotStructure);
// The copy of the usage table that holds the lots chosen for the lines of one sales document:
// "KGYKSZL" and the last character of the line table's alias; its one index "KKSZTET".
WorkTable openLinkCopy(const std::string& lineAlias, const rt::Value& linkDescriptor,
                       const std::vector<table::FieldDef>& linkStructure);
// The lot copy of that work-file name, when this task holds one (open or not): its alias.
std::string lotCopyAlias(const std::string& workFileName);
std::string linkCopyAlias(const std::string& lineAlias);

// The table edited in the disposition entry window: DPSORSZ N 3, DPMENNY N 5, DPDISPO, DPHOSSZ,
// DPDESIGN, DPAR as wide as the copy's BSZDISPO, BSZMENNY, BSZDESIGN and BSZTELADAR; no index.
WorkTable createEntryTable(const std::vector<table::FieldDef>& copyStructure, const std::string& title);
// The table edited in the disposition choice window: DPDISPO, DPMENNY, DPHOSSZ, DPDESIGN, DPAR and
// DPBSORSZ (typed and sized as the lot table's BSZSORSZ, so text lot numbers are kept whole);
// order 1 "HUpper(DPDISPO)" in its own index file, order 2 "HUpper(DPDESIGN)" in a "WE" file.
WorkTable createChoiceTable(const std::vector<table::FieldDef>& lotStructure, const std::string& title);

// The field of that name in a structure (a blank definition when missing).
table::FieldDef fieldOf(const std::vector<table::FieldDef>& structure, std::string_view name);

// Puts a copy's descriptor in the place of a PUBLIC table descriptor for the calling routine
// only: a PRIVATE of the same name, released when the swap ends. Other tasks, and this task
// after the routine, read the PUBLIC as it stands.
class DescriptorSwap {
 public:
  DescriptorSwap(std::string_view name, const rt::Value& descriptor);
  DescriptorSwap(const DescriptorSwap&) = delete;
  DescriptorSwap& operator=(const DescriptorSwap&) = delete;

 private:
  rt::PrivateScope scope_;
};

namespace disposition_tables_detail {
// The work tables this task holds (tests).
size_t heldCount();
// Closes and deletes every work table of this task (tests).
void forget();
}  // namespace disposition_tables_detail

}  // namespace vab::stock::lots
