// Choice boxes: a small window with one push button or radio button per entry, each with a hot
// letter, a tooltip and a status-line message. Entries whose text begins with "*" are left out;
// MITEMRET maps a choice back to the full list. The box window stays on the thread's window
// stack until the caller closes it (MENUZAR).
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::entry {

// BOXMENU(aItems, aMessages, cTitle, nStart, aWinSpec): the chosen shown entry (1..n), 0 when
// the user left or no entry is shown. Element 9 of the window spec gets the result.
int BOXMENU(const rt::Value& items, const rt::Value& messages, const rt::Value& title, const rt::Value& start,
            const rt::Value& winSpec);
// MENUZAR(aWinSpec): closes the thread's top window and marks its window array closed (element 9 -1).
void MENUZAR(const rt::Value& winSpec);
// MITEMRET(aItems, nChoice, nElem): element nElem of the entry shown at place nChoice; NIL when
// no entry is shown there or it has fewer elements.
rt::Value MITEMRET(const rt::Value& items, const rt::Value& choice, const rt::Value& element);
// The two readers: shown entries {caption, message}, start choice, box window.
int BUTTONMENUTO(const rt::Value& shown, const rt::Value& start, const rt::Value& window);
int RADIOMENUTO(const rt::Value& shown, const rt::Value& start, const rt::Value& window);
// BMTOOL(cMessage): the tooltip of an entry, line breaks for "|".
std::string BMTOOL(const std::string& message);

}  // namespace vab::entry
