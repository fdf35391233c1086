// Letters printed from plain-text templates: every line of the template is printed through the
// print engine on the page the caller opened, with each "@expr@" replaced by the text the
// expression yields. An expression is compiled as a letter text (rt::MacroMode::Letter): fields,
// variables, literals, operators, subscripts, pure functions and the letter functions (control
// codes and fonts of the current job, the letter's date format, lines of the current job).
// Anything else, and any error while it is evaluated, is shown in the substitution error box;
// nothing of it runs and the letter goes on.
#pragma once

#include <string>

#include "platform/rt/error.h"
#include "platform/rt/value.h"

namespace vab::reports {

// The largest template read: a larger file (or one holding a NUL byte) is named and not printed.
constexpr size_t kMaxTemplateBytes = size_t{1} << 20;
// Template lines are printed in pieces of this many characters (no word wrap).
constexpr size_t kTemplateWidth = 128;

// Finds the template through the data path and prints it (MEMFELDOLG); a template not found is
// named in a message and nothing is printed.
void MEMKIIR(const rt::Value& file, const rt::Value& outFile = {}, const rt::Value& formFeed = {},
             const rt::Value& leftColumn = {}, const rt::Value& newPage = {});
// The same with the template's full path.
void MEMFELDOLG(const rt::Value& path, const rt::Value& outFile = {}, const rt::Value& formFeed = {},
                const rt::Value& leftColumn = {}, const rt::Value& newPage = {});
// One template line with its expressions replaced (marker: the given one, else CSERECHAR()).
std::string SORFELD(const std::string& line, const rt::Value& marker = {});
// Shows the substitution error box for the error met on a line.
void MAKROERROR(const rt::ErrorInfo& error, const std::string& line);
// The substitution marker: "@", or the first character of "CSEREKAR.TXT" when that is no blank;
// read once a run.
std::string CSERECHAR();

// Stored-expression helpers.
std::string ERTTAG(const rt::Value& n);  // "999,999,999.99"
std::string NEVELL(const std::string& text);  // blanks, "/" and "-" removed
void RDF(const rt::Value& format);  // the date format of the letter
std::string MEMO_IR(const rt::Value& memo, const rt::Value& part, const rt::Value& offset = {});

namespace letter_detail {
// Forgets the substitution marker read (tests).
void resetMarker();
}

}  // namespace vab::reports
