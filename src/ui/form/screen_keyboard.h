// The on-screen keyboard of touch-screen installations: the up, down, plus, minus and search
// buttons that act on the active entry field, and a window of key buttons typing into it.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::form {

void TGETFELLE(int key);
void TGETVALT(const std::string& ch);
void TGETKERES();
void TGETBILL();
// The action of one key: a character (text) or a special key's code (number). `upper` is the
// keyboard's shared capitals flag; `kilep` is set when the keyboard is to close.
void GETPOST(const rt::Value& key, const rt::Value& get, const rt::Value& rows, const rt::Value& specials,
             bool& upper, const rt::Value& capsButton);

}  // namespace vab::form
