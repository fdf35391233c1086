// The layout of a generated entry form: LISTGETS places every field description on a row and a
// column of text cells, groups fields on consecutive rows into label columns of one width, makes
// the labels and, on a read-only form, the read-only value boxes; GKODKIF shows a code's
// explanation beside its field; DISPADAT opens the whole value of a scrolling field in a window of
// its own. The form state (GetData) is reached through its members by name.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab {

// ---- placement (no controls) -------------------------------------------------------------------

struct FieldPlace {
  int row = 0;
  int column = 0;      // the group's column (the label's column before the shift)
  int labelShift = -1;  // -1: none; else the label stands that many columns left of `column`
  int group = 1;
  bool hidden = false;
};
struct Placement {
  std::vector<FieldPlace> fields;
  std::vector<int> groupWidth;  // label width per group (1-based group numbers: index - 1)
};
// Places fields with the given label texts after the items of aPos and the lines of aVonal.
// `separateGroups`: the memvar L_G_M exists; `stretch`: the column stretch k.
Placement placeFields(const std::vector<std::string>& labels, const rt::Value& aPos, const rt::Value& aVonal,
                      bool separateGroups, double stretch);

// ---- the routines --------------------------------------------------------------------------------

// LISTGETS(form state, lCreate, @nMaxRight, aTabs, aPages, nFactor): the entry position list.
rt::Value LISTGETS(const rt::Value& state, bool create, rt::Value* maxRight = nullptr, const rt::Value& tabs = {},
                   const rt::Value& pages = {}, const rt::Value& factor = {});
// The display block of a value box: the value of aGet[n] as text, numbers through the picture.
// Made in C++ with the picture held as a value, so any picture shows as it is.
rt::BlockPtr LGBLOCK(const std::string& type, int index, const std::string& picture);
// The data block of a fixed line: yields the text it was made with.
rt::BlockPtr SLEBLOCK(const std::string& text);
// aGet[n] of the running form (NIL beyond it).
rt::Value RGET(int n);
// The width of a text in pixels in the font of a presentation space.
int GTXTMERET(const std::string& fontCompoundName, const std::string& text);

// GKODKIF(form state, i, @xHook, aValues, oPage, nRowOffset, nFactor, nMode).
void GKODKIF(const rt::Value& state, int i, rt::Value* hook = nullptr, const rt::Value& values = {},
             const rt::Value& page = {}, const rt::Value& rowOffset = {}, const rt::Value& factor = {},
             const rt::Value& mode = {});
// The lines of the full-value window: cut at word ends within 75 characters, at least three
// lines of 80 blanks.
std::vector<std::string> fullValueLines(const std::string& text);
// DISPADAT(oXbp, cSzoveg, nJel) and the double-click block that calls it.
void DISPADAT(const rt::Value& control, const std::string& title, int nJel);
rt::BlockPtr DISPADATBLK(const std::string& title, int nJel);

// Members of an object by name (NIL when it is not an object).
rt::Value memberOf(const rt::Value& obj, std::string_view name);
void setMemberOf(const rt::Value& obj, std::string_view name, const rt::Value& v);

}  // namespace vab
