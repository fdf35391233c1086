#include "print/graphic/barcode.h"

#include <array>

#include "platform/rt/codepage.h"
#include "platform/rt/utf8.h"

namespace vab::print::bars {

namespace {

// Code 39: the nine elements of a character (bar, space, bar, ...), 'w' wide.
struct Code39Char {
  char c;
  const char* pattern;
};
constexpr std::array<Code39Char, 44> kCode39{{
    {'0', "nnnwwnwnn"}, {'1', "wnnwnnnnw"}, {'2', "nnwwnnnnw"}, {'3', "wnwwnnnnn"}, {'4', "nnnwwnnnw"},
    {'5', "wnnwwnnnn"}, {'6', "nnwwwnnnn"}, {'7', "nnnwnnwnw"}, {'8', "wnnwnnwnn"}, {'9', "nnwwnnwnn"},
    {'A', "wnnnnwnnw"}, {'B', "nnwnnwnnw"}, {'C', "wnwnnwnnn"}, {'D', "nnnnwwnnw"}, {'E', "wnnnwwnnn"},
    {'F', "nnwnwwnnn"}, {'G', "nnnnnwwnw"}, {'H', "wnnnnwwnn"}, {'I', "nnwnnwwnn"}, {'J', "nnnnwwwnn"},
    {'K', "wnnnnnnww"}, {'L', "nnwnnnnww"}, {'M', "wnwnnnnwn"}, {'N', "nnnnwnnww"}, {'O', "wnnnwnnwn"},
    {'P', "nnwnwnnwn"}, {'Q', "nnnnnnwww"}, {'R', "wnnnnnwwn"}, {'S', "nnwnnnwwn"}, {'T', "nnnnwnwwn"},
    {'U', "wwnnnnnnw"}, {'V', "nwwnnnnnw"}, {'W', "wwwnnnnnn"}, {'X', "nwnnwnnnw"}, {'Y', "wwnnwnnnn"},
    {'Z', "nwwnwnnnn"}, {'-', "nwnnnnwnw"}, {'.', "wwnnnnwnn"}, {' ', "nwwnnnwnn"}, {'*', "nwnnwnwnn"},
    {'$', "nwnwnwnnn"}, {'/', "nwnwnnnwn"}, {'+', "nwnnnwnwn"}, {'%', "nnnwnwnwn"},
}};

// Code 128: the bar and space widths of values 0 to 105 and of the stop.
constexpr std::array<const char*, 107> kCode128{{
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
}};

constexpr int kStartB = 209, kStop = 224, kCheckZero = 174;

// The value a Code 128 font draws for a character code; -1 for a code it has no bars for.
int code128Value(int code) {
  if (code >= 32 && code <= 126) return code - 32;
  if (code == kCheckZero) return 0;
  if (code >= 165 && code <= 173) return code - 71;
  if (code == kStartB) return 104;
  if (code == kStop) return 106;
  return -1;
}

const char* code39Pattern(int code) {
  for (const auto& c : kCode39)
    if (static_cast<unsigned char>(c.c) == code) return c.pattern;
  return nullptr;
}

}  // namespace

const std::vector<std::string>& barcodeFaces() {
  static const std::vector<std::string> faces{"3 of 9 Barcode", "Code128bWin", "Code 128"};
  return faces;
}

Symbology symbologyOf(std::string_view face) {
  if (face.starts_with("3 of 9")) return Symbology::Code39;
  if (face.starts_with("Code128bWin") || face.starts_with("Code 128")) return Symbology::Code128;
  return Symbology::None;
}

std::string lastFaceStartingWith(const std::vector<std::string>& faces, std::string_view prefix) {
  std::string found;
  for (const std::string& f : faces)
    if (f.starts_with(prefix)) found = f;
  return found;
}

std::vector<int> characterCodes(std::string_view utf8) {
  std::vector<int> out;
  const std::string bytes = rt::fromUtf8Subst(utf8, rt::CodePage::Cp852);
  for (unsigned char b : bytes) out.push_back(b);
  // A character the code page lacks came out as a stand-in: it has no bars.
  if (out.size() != rt::utf8Length(utf8)) out.assign(rt::utf8Length(utf8), -1);
  return out;
}

int cellModules(Symbology s) { return s == Symbology::Code39 ? 16 : 11; }

double nominalCellWidth(Symbology s) { return cellModules(s) * 3.0; }
double nominalBarHeight(Symbology) { return 60.0; }

std::optional<std::vector<int>> modules(Symbology s, std::string_view text) {
  const std::vector<int> codes = characterCodes(text);
  std::vector<int> out;
  if (codes.empty() || s == Symbology::None) return std::nullopt;
  if (s == Symbology::Code39) {
    // The asterisks stand at both ends and nowhere else.
    if (codes.size() < 2 || codes.front() != '*' || codes.back() != '*') return std::nullopt;
    for (size_t i = 0; i < codes.size(); ++i) {
      if (codes[i] == '*' && i != 0 && i + 1 != codes.size()) return std::nullopt;
      const char* p = code39Pattern(codes[i]);
      if (!p) return std::nullopt;
      if (i) out.push_back(1);  // the gap between characters
      for (const char* e = p; *e; ++e) out.push_back(*e == 'w' ? 3 : 1);
    }
    return out;
  }
  for (int code : codes) {
    const int v = code128Value(code);
    if (v < 0) return std::nullopt;
    for (const char* e = kCode128[static_cast<size_t>(v)]; *e; ++e) out.push_back(*e - '0');
  }
  return out;
}

}  // namespace vab::print::bars
