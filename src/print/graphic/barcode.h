// The bar renderer of the graphic print: the barcode faces that the print object's font list
// offers ("3 of 9 Barcode", "Code128bWin", "Code 128") are drawn as bars by us, the same on paper,
// in the preview and in a PDF. A text in such a face is read as a font would read it: one bar
// pattern per character. Code 39 takes "*VALUE*" (the asterisks are its start and stop); Code 128
// takes the font string of CODE128B (start B 209, the text, the check character, stop 224).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vab::print::bars {

enum class Symbology { None, Code39, Code128 };

// The barcode faces, in the order the font list offers them.
const std::vector<std::string>& barcodeFaces();
// The symbology a face draws; None for a face of letters.
Symbology symbologyOf(std::string_view face);

// The last face of the list that begins with `prefix` (as the label jobs pick their barcode
// font); "" when none does.
std::string lastFaceStartingWith(const std::vector<std::string>& faces, std::string_view prefix);

// Module widths of the text's bars and spaces, bar first (a space after each character but the
// last); nothing when a character has no bar pattern in the symbology.
std::optional<std::vector<int>> modules(Symbology s, std::string_view text);

// The cell of one character in modules: 16 for Code 39 (its gap included), 11 for Code 128.
int cellModules(Symbology s);
// The character cell and the bar height of a barcode face at its nominal size, in tenths of a
// millimetre (the face's "width" and "height" that the label jobs scale).
double nominalCellWidth(Symbology s);
double nominalBarHeight(Symbology s);

// The character codes of a text as the single-byte code page of the tables has them (852): a
// Code 128 font is handed the codes 209, 224, 165 to 174 and the text's own.
std::vector<int> characterCodes(std::string_view utf8);

}  // namespace vab::print::bars
