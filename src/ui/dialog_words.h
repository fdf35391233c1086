// The dialogue words of the business code, over the message box (RMESSAGEBOX, called by name so
// that a screen that runs without one puts its own in): a message, a question, and whether an
// answer says yes in one of the interface languages ("I" igen, "J" ja, "Y" yes).
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// What a message or question may give the box beyond its text: the title (NIL: the standard
// "Figyelem !") and the window array (NIL: the default one).
struct BoxSetting {
  rt::Value title{};
  rt::Value window{};
};

// A message with one OK button.
void say(const std::string& text, const BoxSetting& box = {});
// A question with the answer letters (and the button captions; NIL: the standard ones): the
// letter answered, upper case, " " or "" when left.
std::string ask(const std::string& text, const std::string& letters = "IN", const rt::Value& captions = {},
                const BoxSetting& box = {});
// The answer (its first letter, blanks and letter case aside) says yes: "I", "J" or "Y".
bool yes(const rt::Value& answer);
// A yes-no question ("IN"): true on yes.
bool askYes(const std::string& question, const BoxSetting& box = {});

}  // namespace vab
