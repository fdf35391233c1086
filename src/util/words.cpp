#include "util/words.h"

#include <cmath>

#include "platform/rt/error.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"

namespace vab {

using rt::Value;

namespace {

enum class Lang { Hu, De, En };

struct Words {
  const char* units[10];
  const char* tens[10];
  const char* groups[4];
};

const Words kHu{{"", "egy", "kettő", "három", "négy", "öt", "hat", "hét", "nyolc", "kilenc"},
                {"", "tizen", "huszon", "harminc", "negyven", "ötven", "hatvan", "hetven", "nyolcvan", "kilencven"},
                {"milliárd", "millió", "ezer", ""}};
const Words kDe{{"", "ein", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"},
                {"", "zehn", "zwanzig", "dreissig", "vierzig", "fünfzig", "sechzig", "siebzig", "achtzig", "neunzig"},
                {"milliarde", "million", "tausend", ""}};
const Words kEn{{"", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"},
                {"", "ten", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"},
                {" milliard ", " million ", " thousand ", ""}};
const char* const kEnTeens[10] = {"ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                  "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};

int digit(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

// Tens and units in the language's form.
std::string tensUnits(Lang lang, const Words& w, int t, int u) {
  switch (lang) {
    case Lang::Hu:
      if (t == 1 && u == 0) return "tíz";
      if (t == 2 && u == 0) return "húsz";
      return std::string(w.tens[t]) + w.units[u];
    case Lang::De:
      if (t == 0) return w.units[u];
      if (t == 1) return u == 0 ? "zehn" : u == 1 ? "elf" : u == 2 ? "zwölf" : std::string(w.units[u]) + "zehn";
      return u == 0 ? std::string(w.tens[t]) : std::string(w.units[u]) + "und" + w.tens[t];
    case Lang::En:
      if (t == 0) return w.units[u];
      if (t == 1) return kEnTeens[u];
      return u == 0 ? std::string(w.tens[t]) : std::string(w.tens[t]) + "-" + w.units[u];
  }
  return {};
}

std::string inWords(Lang lang, double amount, const Value& currency) {
  if (amount == 0) return "nulla";
  const Words& w = lang == Lang::Hu ? kHu : lang == Lang::De ? kDe : kEn;
  const double absolute = std::fabs(amount);
  const std::string f = rt::str(absolute, 15, 2);  // 12 integer characters, ".", 2 decimals
  // Twelve integer digits are all the groups hold: a larger amount would come out as nonsense.
  if (!std::isfinite(amount) || f.size() != 15 || f[12] != '.' || f.find('*') != std::string::npos) {
    const char* fn = lang == Lang::Hu ? "BETUVEL" : lang == Lang::De ? "BETUVELD" : "BETUVELA";
    const std::string shown(rt::alltrim(rt::str(amount, 30, 2)));
    rt::throwError(rt::makeError(1, fn, "Az összeg betűvel nem írható ki (legfeljebb 999 999 999 999,99): " + shown,
                                 {Value::number(amount)}));
  }
  std::string text;
  for (int g = 0; g < 4; ++g) {
    const std::string part = f.substr(static_cast<size_t>(g * 3), 3);
    if (part == "   " || part == "000") continue;
    const int h = digit(part[0]), t = digit(part[1]), u = digit(part[2]);
    const bool before = !text.empty();
    // Hyphens between Hungarian groups from 2000 on, counted on the amount without its sign.
    if (lang == Lang::Hu && before && absolute >= 2000 && text.back() != '-') text += "-";
    const char* hundred = lang == Lang::Hu ? "száz" : lang == Lang::De ? "hundert" : " hundred ";
    if (h >= 2) text += std::string(w.units[h]) + hundred;
    else if (h == 1) text += hundred;
    if (lang == Lang::En && (t != 0 || u != 0) && before) text += "and ";
    text += tensUnits(lang, w, t, u);
    text += w.groups[g];
  }
  const bool noCurrency = rt::isEmpty(currency);
  text += noCurrency ? std::string(" Forint ") : " " + currency.stringOr("") + " ";
  const int d1 = digit(f[13]), d2 = digit(f[14]);
  if (d1 > 0 || d2 > 0) {
    if (lang == Lang::Hu) {
      std::string tens = w.tens[d1];
      if (d2 == 0 && d1 == 1) tens = "tíz";
      if (d2 == 0 && d1 == 2) tens = "húsz";
      if (d1 != 0) text += tens;
      if (d2 != 0) text += w.units[d2];
    } else {
      text += tensUnits(lang, w, d1, d2);
    }
    if (noCurrency) text += " fillér";
  }
  // No sign is written: a credit note's words are those of its absolute amount.
  // The first letter in upper case.
  size_t pos = 0;
  const char32_t first = rt::utf8Decode(text, pos);
  std::string out;
  rt::utf8Append(out, rt::upperChar(first));
  return out + text.substr(pos);
}

}  // namespace

std::string BETUVEL(double amount, const Value& currency) { return inWords(Lang::Hu, amount, currency); }
std::string BETUVELD(double amount, const Value& currency) { return inWords(Lang::De, amount, currency); }
std::string BETUVELA(double amount, const Value& currency) { return inWords(Lang::En, amount, currency); }

void DARABOL(std::string& text, std::string& rest, int width) {
  if (width < 0 || rt::utf8Length(text) <= static_cast<size_t>(width)) {
    rest.clear();
    return;
  }
  const std::string_view head = rt::left(text, width);
  size_t cut = 0;
  for (const char* c : {" ", ",", "-", ".", "/"}) cut = std::max(cut, rt::rat(c, head));
  // No break character within the width: the cut falls at the width itself.
  if (cut == 0) cut = static_cast<size_t>(width);
  rest = std::string(rt::alltrim(rt::substr(text, static_cast<int64_t>(cut) + 1)));
  text = std::string(rt::alltrim(rt::left(text, static_cast<int64_t>(cut))));
}

VAB_REGISTER(util_words) {
  using rt::Args;
  rt::registerFunction("BETUVEL", [](Args a) { return Value(BETUVEL(a[1].numberOr(0), a[2])); }, 1, 2, true);
  rt::registerFunction("BETUVELD", [](Args a) { return Value(BETUVELD(a[1].numberOr(0), a[2])); }, 1, 2, true);
  rt::registerFunction("BETUVELA", [](Args a) { return Value(BETUVELA(a[1].numberOr(0), a[2])); }, 1, 2, true);
  rt::registerFunction("DARABOL", [](Args a) {
    std::string text = a[1].stringOr(""), rest;
    DARABOL(text, rest, static_cast<int>(a[3].numberOr(0)));
    if (a.count() >= 1) a.ref(1) = Value(text);
    if (a.count() >= 2) a.ref(2) = Value(rest);
    return Value();
  }, 3, 3);
}

}  // namespace vab
