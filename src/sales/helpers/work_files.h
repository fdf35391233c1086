// Per-workstation work tables of the document editors: every open invoice or delivery note holds
// its header and lines in a pair of work tables told apart by one letter in the file name. A
// letter is claimed atomically (exclusive create) and held by its editor through a lock on the
// header's work file; stale work files are reclaimed only when nobody holds them.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales {

// The work-file base name of a shared table: "SZLA..." names get the letter appended, others
// their first six characters, "X" and the letter. lNew searches (and claims) a free letter for
// this editor; without it the editor's letter is used. "" when no letter is free.
std::string SZWNEVGEN(const std::string& cName, bool lNew, const rt::Value& cPath = {});
// The editor's letter; lNew first claims a free one (invoices, or delivery notes when lDeliv is
// not empty). "" when all 26 letters are taken (the user is told).
std::string SZLA_FILE(bool lNew, const rt::Value& lDeliv = {}, const rt::Value& cPath = {});
// The free letter after the listing aFiles (DIRECTORY rows) of work files with the letter at
// nPos (default 8): a stale file (dated before today) that nobody holds is reclaimed, else the
// letter after the highest. With cMask (the listing's mask, "?" for the letter) the letter is
// also claimed, going on to the next when another workstation took it first. "" when none is
// left.
std::string KOVWKERES(const rt::Value& aFiles, const rt::Value& nPos = {}, const rt::Value& cPath = {},
                      const rt::Value& cMask = {});
// Erases a work table's files (.DBF, .NTX, .DBT, .CDX): SZERASE retries up to five times while
// another workstation holds them, SZERASE1 tries once. The editor's own claim goes with them.
void SZERASE(const std::string& cBase);
void SZERASE1(const std::string& cBase);
// Closes the work area and erases the work table named by its alias.
void SZERASE_C(const rt::Value& nArea, const rt::Value& cPath = {});
// Erases every invoice work file that nobody holds (start-up clean-up).
void SZFILETOR();
// Nobody holds the work table at that path: no editor's claim and no open of it anywhere (a
// missing file is held by nobody).
bool workFileFree(const std::string& dbfPath);
// The editor's remembered line work area; a numeric n is stored first.
rt::Value SZTFILENR(const rt::Value& n = {});
// The work area of the table a descriptor names, 0 when it is not open.
int F_SELECT(const rt::Value& aDesc);

namespace work_files_detail {
// Drops every claim and remembered letter (tests).
void reset();
}  // namespace work_files_detail

}  // namespace vab::sales
