// Choosing the disposition lots a sales line takes: the choice window over the lots of the
// line's site and article, the link copy that holds the chosen lots of a document's lines until
// they are posted, and giving a quantity back to one lot.
//
// The link copy belongs to the task that made it: its files get a name of their own in the work
// directory (two windows or workstations never share one), it is reached under the alias
// "KGYKSZL" + the last character of the line table's alias, and whatever the task leaves behind
// goes when the task ends. While a choice runs, `kgykszl` names the copy through a PRIVATE of
// the task; the PUBLIC descriptor is never touched.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"
#include "platform/table/dbf.h"
#include "ui/dialog_words.h"

namespace vab::stock::dispo {

// SZDISZPOVAL(nSite, @nLinkArea, lLayout, lReturn): the choice for the current document line.
bool SZDISZPOVAL(const rt::Value& nSite, rt::Value& nLinkArea, const rt::Value& lLayout, const rt::Value& lReturn);
// DISPOVAL(nSite, cArticle, nQuantity, nLinkArea, xItem, lReturn).
void DISPOVAL(const rt::Value& nSite, const rt::Value& cArticle, double nQuantity, int nLinkArea, const rt::Value& xItem,
              const rt::Value& lReturn);
// DISPOSUMIR(nQuantity): the running total of the choice table shown, nMennyKell set.
bool DISPOSUMIR(double nQuantity);
// DISPVALT(nDirection, nQuantity): fills (1) or clears the current row of the choice.
void DISPVALT(int nDirection, double nQuantity);
// SZDISPOWDEL(cName): the files of a choice table of this task.
void SZDISPOWDEL(const std::string& cName);
// SZDISPOKDEL(cName): the files of a closed link copy (its alias) or work table of this task.
void SZDISPOKDEL(const std::string& cName);
// BSZVISSZA(nLot, nQuantity): the lot's used quantity lowered under its lock.
void BSZVISSZA(const rt::Value& nLot, double nQuantity);

// ---- what the delivery and the lists share ------------------------------------------------

// The task's link copy open under `alias` (forgotten when `forget`): its files without the
// extension, "" when the task made none of that name.
std::string linkCopyPath(const std::string& alias, bool forget = false);
// Removes `base` + ".DBF" and ".NTX" (and the further files), only inside the work directory.
void removeWorkFiles(const std::string& base, const std::vector<std::string>& also = {});
// A table of `fields` made new at `base` + ".DBF", opened exclusively under `alias`, with one
// index per {file name without extension, key} in that order; its work area, 0 when it could
// not be made (nothing is left behind then).
int makeWorkTable(const std::string& base, const std::string& alias, const std::vector<table::FieldDef>& fields,
                  const std::vector<std::pair<std::string, std::string>>& indexes);
// The lot table's search text of an article: a numeric code formatted as the keys hold it, a
// text code padded to the width of the lot table's article field.
std::string lotArticleKey(const rt::Value& article, int width);
using vab::say;

}  // namespace vab::stock::dispo
