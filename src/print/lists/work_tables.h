// Work tables: the record numbers (and, for sorted lists, computed key values) of the records a
// list selects, copied into a temporary table "WD" + name in the work directory, indexed while
// it fills, shown or printed through, and erased at the end. Also the work directory itself and
// the start-up clean-up of work files that earlier runs left behind.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab {

// The work directory with a closing "/", or "" (the current data directory) when none is usable.
std::string RDRIVE();
// RDRIVE(), made sure to be on the data path list: the list as it was goes back through
// aPathSave, for the caller to restore with SETPATH.
std::string RDRIVEGEN(rt::Value& aPathSave);

// Decimals of a number whose display text holds a "."; 0 for anything else.
int DECPOS(const rt::Value& value, const std::string& text);

// Walks the current work area from its current record and copies the record number of each
// record bFor selects (while bWhile holds) into a work table, with the values of xKeys (one
// block: field W, indexed "WI"; an array of blocks: fields W1..Wn, indexed "W1".."Wn").
// nWork: the area of a work table to append to; lFromWork: walk the records that table points
// to into a new one. Returns the work table's area, or NIL when nothing was selected or the
// user chose to exit. cWork is the name, advanced to a free one when a table is created.
rt::Value WORKGEN(rt::Value& cWork, const rt::Value& bWhile, const rt::Value& bFor, const rt::Value& xKeys = {},
                  const rt::Value& nWork = {}, const rt::Value& lFromWork = {}, const rt::Value& lNoProgress = {},
                  const rt::Value& bEach = {}, const rt::Value& lBackward = {});
// A work table holding the given record numbers in array order; its area (the previous area
// stays current).
rt::Value WORKGENA(rt::Value& cWork, const rt::Value& aRecNos);
// Closes the work table's area (unless it is the current one) and erases its files.
void WORKDEL(const rt::Value& cWork, const rt::Value& nWork = {});
// Erases the work files of earlier days from the data directory and the work directory; files
// written today, and files some handle still has open, stay.
void WORKDELOLD();

// One entry of a directory listing the clean-up works on.
struct WorkFileEntry {
  std::string name;
  rt::Date date;  // last written, local date
};
// The entries of dir matching mask (with the name check also the ".DBT" and ".FPT" files of
// the ".DBF" mask), each erased when it qualifies.
void WORKDELOLDA(const std::string& mask, const std::string& dir, bool nameCheck);
void WORKDELOLDB(const std::vector<WorkFileEntry>& entries, const std::string& dir, bool nameCheck);

}  // namespace vab
