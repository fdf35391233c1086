// The value blocks of browse columns (field marks, code look-ups, memo previews, work-table
// fields), and two routines of browse navigation: the scroll unit and the row list of a
// bounded browse.
#pragma once

#include "platform/rt/value.h"
#include "ui/browse/browsedata.h"

namespace vab::browse {

// "I"/"N" for a logical field; assigning stores .F. for a text beginning with "N".
rt::Value LOGDATALINK(int field);
// Code look-up blocks through KODKIF0 (which keeps its key conversion inside the block) and
// KODKIF00; x2 is a key text or a field number of the current record.
rt::Value KKIF0(const rt::Value& x1, const rt::Value& x2, const rt::Value& x3, const rt::Value& x4);
rt::Value KKIF00(const rt::Value& x1, const rt::Value& x2, const rt::Value& x3, const rt::Value& x4);
// A one-line memo preview of what `valueBlock` returns, at most `width` wide. Each column keeps
// its own value block; the program-wide saved block (MEMODATAKM) is set too, for its readers.
rt::Value MEMODATALINKKM(const rt::Value& valueBlock, const rt::Value& width);
rt::Value MEMODATAKM(const rt::Value& valueBlock = {});
rt::Value MFLDGETBLK(int area, const rt::Value& field);
rt::Value MFLDGET(int area, int field);
rt::Value MFLDGETA(int area, const rt::Value& spec);
bool COLTAGOLT(const rt::Value& column);
// The scroll unit of an array or a work area: its size held to 5..1000.
int HSUNITCALC(const rt::Value& arrayOrArea);
// Collects the record numbers from the current record up to the first one for which `endBlock`
// is true (or the end of the table) into cWBFileNev; the record stays where it was.
void WBGYUJT(BrowseData& data, const rt::Value& endBlock);

}  // namespace vab::browse
