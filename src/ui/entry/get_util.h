// The entry field's conversions and edit operations: text to value by type, cleaning of numeric
// text, the date check, the thousands formatting, and what the clipboard and marking operations
// do to the runtime Get's buffer. Marked ranges are pairs {a, b} of 1-based positions in either
// order; the marked characters run from min(a, b) up to but not including max(a, b).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/rt/get.h"
#include "platform/rt/value.h"

namespace vab::entry {

using Marked = std::pair<int, int>;

// What the numeric cleaning needs of its field.
struct NumField {
  std::string picture;    // the field's picture; empty: "9" repeated bufferLength times
  int bufferLength = 0;
  bool euro = false;      // cEuro "E": the operating system's separator is the decimal one
  std::string osDecSep = ".";  // that separator (TDDECSEP("OS"))
};

// The text as a value of the type letter: "C"/"M" unchanged, "L" from "YT", "N" through the
// cleaning, "D" under the date format; any other letter NIL.
rt::Value tdXform(std::string_view text, std::string_view type, const NumField& field);
// Keeps what can be part of a number, right-aligned in the field's length (see the class notes).
std::string tdNumClean(std::string_view text, const NumField& field);
// False for a text that is no date and none of the four blank date patterns.
bool tdOkDate(std::string_view text);
// The number with thousands separators, right-aligned in width (0: trimmed).
std::string TDFIXUP(const rt::Value& number, int width = 0, std::string_view separator = ",",
                    std::string_view point = ".", std::string_view prefix = "");
// Characters whose code is not 0.
int tdLen(std::string_view text);

// Typing over a real marking removes it first (insert: a != b; overstrike: |a - b| > 1).
void tdHandleMarked(rt::Get& get, Marked m, bool insert);
// The marked characters, or the one under the cursor when nothing is marked.
void tdDeleteMarked(rt::Get& get, Marked m);
// The text that copying the marking puts on the clipboard; nullopt when the edit control's own
// copy of the shown characters applies (no picture, or not a character field).
std::optional<std::string> tdmCopyText(const rt::Get& get, Marked m);
// Paste of the clipboard text (nullopt: the clipboard holds no text) in place of the marking.
void tdPasteMarked(rt::Get& get, Marked m, const std::optional<std::string>& clip, bool insert,
                   const NumField& field);
// Shift+End: the cursor to the end of the text and the marking with it; false when the cursor
// already stands there.
bool tdmShiftEnd(Marked& m, rt::Get& get);

// The pop-up edit menu: its item texts and which of the eight items are enabled.
const std::array<std::string, 8>& popMenuItems();  // "" for a separator
std::array<bool, 8> popMenuEnabled(bool changed, Marked m, int shownLength, bool clipboardHasText);
// The key an item sends to the field's key handler; 0 for none.
int popMenuKey(int item);

}  // namespace vab::entry
