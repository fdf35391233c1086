// The touch-screen additions of a table browse's button bar: buttons that move through the
// list, a back button for the incremental search and a letter (or digit) bar through which the
// search is typed by touching a letter.
#pragma once

#include <optional>
#include <string>

#include "platform/rt/value.h"

namespace vab::browse {

// The words appended to the key list in touch-screen mode, and the bars as their buttons show
// them (letters three cells apart).
struct TouchBars {
  std::string words;  // comma-led: ",Le,Fel,...", ",Navigál", then ",Vissza,<bar>[,<bar 2>]"
  std::string bar, bar2;
};
// `pda` the small-screen mode, `pad` the bar of the navigation window, `search` the browse
// offers an incremental search (the bars then follow the type of the current index key).
TouchBars touchBars(bool pda, bool pad, bool search);

// A key-list entry that is one of those words, whole: its caption, action (a block posting to
// `owner`, or the letter hit) and whether its button uses the Courier font.
struct TouchEntry {
  std::string caption;
  rt::Value action;
  bool courier = false;
};
std::optional<TouchEntry> touchEntry(const TouchBars& bars, const std::string& entry, bool pda, bool pad,
                                     const rt::Value& owner, const rt::Value& browseData);

// The digit bar is followed by an Enter button after its back button.
bool wantsDigitEnter(const TouchBars& bars, const std::string& caption);
// The Enter button's action: searches the number collected in the search field.
rt::Value digitEnterBlock(const rt::Value& browseData);

// BETUKERES(button, target, letters): posts the letter under the last click (memvar aMPos, x
// within the button) to the target.
void BETUKERES(const rt::Value& button, const rt::Value& target, const std::string& letters);
// TSNUMSEARCH(browse state, number text by reference): soft-seeks the value of the search
// field's text, then empties the field and the text.
void TSNUMSEARCH(const rt::Value& browseData, std::string& number);

}  // namespace vab::browse
