// Call texts: the texts that menu rows, start-up checklist rows and saved lists keep to name the
// function they start ("EzredMod1(.T.)", "SZOVKARB(,'KOZVSZLG.TXT')"). Any workstation can write
// those tables, so a call text is never compiled: it is read as one function name and literal
// arguments, and only a registered function of that name is run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab {

struct CallText {
  std::string name;               // as written
  std::vector<rt::Value> args;    // literals; a left-out argument is NIL
};

// The name a call text starts ("{||" dropped, cut before the first "(", trailing blanks dropped);
// "" when the text has no "(".
std::string callTextName(std::string_view text);

// Reads "name(arg, ...)": a name, then in parentheses texts ('..', "..", [..]), numbers, .T./.F.
// (.Y./.N.), NIL or nothing, separated by commas. nullopt for every other form.
std::optional<CallText> parseCallText(std::string_view text);

// The block that runs a parsed call: the registered function of that name with the literal
// arguments; its text form is "{||" + text + "}".
rt::BlockPtr callTextBlock(const CallText& call, std::string_view text);

}  // namespace vab
