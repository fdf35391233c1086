#include "platform/rt/picture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"

namespace vab::rt {

Picture parsePicture(std::string_view pic) {
  Picture p;
  if (pic.empty() || pic[0] != '@') {
    p.tmpl = pic;
    return p;
  }
  size_t i = 1;
  for (; i < pic.size() && pic[i] != ' '; ++i) {
    switch (pic[i]) {
      case '!': p.upper = true; break;
      case 'E': case 'e': p.european = true; break;
      case 'Z': case 'z': p.blankZero = true; break;
      case 'B': case 'b': p.leftJustify = true; break;
      case 'R': case 'r': p.insertLiterals = true; break;
      case 'X': case 'x': p.debit = true; break;
      case 'C': case 'c': p.credit = true; break;
      case '(': p.parens = true; break;
      case 'S': case 's': {
        // Held below a million: no entry field is wider, and more digits would overflow.
        int n = 0;
        while (i + 1 < pic.size() && pic[i + 1] >= '0' && pic[i + 1] <= '9')
          n = std::min(n * 10 + (pic[++i] - '0'), 999999);
        p.scroll = n;
        break;
      }
      default: break;  // @D, @K and others change nothing here
    }
  }
  if (i < pic.size()) p.tmpl = pic.substr(i + 1);
  return p;
}

namespace {

// One template position: a mask letter, or a literal character (mask 0).
struct Slot {
  char mask;
  std::string_view lit;
};

std::vector<Slot> slotsOf(std::string_view tmpl, const char* masks) {
  std::vector<Slot> slots;
  slots.reserve(tmpl.size());
  for (size_t i = 0; i < tmpl.size();) {
    size_t n = utf8CharLen(tmpl, i);
    char c = tmpl[i];
    bool isMask = n == 1 && std::string_view(masks).find(c) != std::string_view::npos;
    slots.push_back(Slot{isMask ? c : '\0', tmpl.substr(i, n)});
    i += n;
  }
  return slots;
}

inline bool digitMask(char m) { return m == '9' || m == '#' || m == '*' || m == '$'; }

// A number laid into a numeric template. `sign` is false when a function shows the sign itself.
std::string numberTemplate(double v, bool sign, const Picture& p) {
  std::vector<Slot> slots = slotsOf(p.tmpl, "9#*$.,");
  size_t point = slots.size();
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].mask == '.') {
      point = i;
      break;
    }
  }
  // A second point or a comma after the point are plain literals.
  for (size_t i = point + 1; i < slots.size(); ++i)
    if (slots[i].mask == '.' || slots[i].mask == ',') slots[i].mask = '\0';
  int dec = 0, intPlaces = 0;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!digitMask(slots[i].mask)) continue;
    if (i < point) ++intPlaces; else ++dec;
  }

  double r = roundHalfAway(v, dec);
  std::string digits(ltrim(str(std::fabs(r), 64, dec)));
  size_t dot = digits.find('.');
  std::string_view intDigits = std::string_view(digits).substr(0, dot);
  std::string_view fracDigits = dot == std::string::npos ? std::string_view() : std::string_view(digits).substr(dot + 1);
  if (intPlaces == 0 && intDigits == "0") intDigits = {};
  bool neg = sign && r < 0;

  std::vector<char> out(slots.size(), ' ');
  bool overflow = digits[0] == '*' || intDigits.size() > static_cast<size_t>(intPlaces);
  if (!overflow) {
    size_t di = intDigits.size();
    size_t lead = point;  // leftmost slot holding a digit of the whole part
    for (size_t i = point; i-- > 0;) {
      char m = slots[i].mask;
      if (digitMask(m)) {
        if (di > 0) {
          out[i] = intDigits[--di];
          lead = i;
        } else {
          out[i] = m == '*' ? '*' : (m == '$' ? '$' : ' ');
        }
      } else if (m == ',') {
        out[i] = di > 0 ? (p.european ? '.' : ',') : ' ';
      }
    }
    if (neg) {
      size_t j = lead;
      bool placed = false;
      while (j-- > 0) {
        char m = slots[j].mask;
        if (digitMask(m) || m == ',') {
          out[j] = '-';
          placed = true;
          // A sign standing on a separator leaves the '$' place before it blank ("$$ -123,456.78").
          if (m == ',' && j > 0 && slots[j - 1].mask == '$') out[j - 1] = ' ';
          break;
        }
      }
      overflow = !placed;
    }
    size_t fi = 0;
    for (size_t i = point; i < slots.size(); ++i) {
      if (slots[i].mask == '.') out[i] = p.european ? ',' : '.';
      else if (digitMask(slots[i].mask)) out[i] = fi < fracDigits.size() ? fracDigits[fi++] : '0';
    }
  }
  std::string s;
  s.reserve(p.tmpl.size());
  for (size_t i = 0; i < slots.size(); ++i) {
    char m = slots[i].mask;
    if (m == '\0') {
      s.append(slots[i].lit);
    } else if (overflow) {
      // The point and the thousands separators keep their places among the stars.
      if (m == '.') s.push_back(p.european ? ',' : '.');
      else if (m == ',') s.push_back(p.european ? '.' : ',');
      else s.push_back('*');
    } else {
      s.push_back(out[i]);
    }
  }
  return s;
}

std::string numberPicture(const Number& n, const Picture& p) {
  bool signBySuffix = p.parens || p.debit;
  int dec = n.decimals;
  std::string s;
  if (p.tmpl.empty()) {
    // The number's own width, as STR gives it: TRANSFORM(VAL("100.2"), "") is "100.2".
    Number shown{signBySuffix ? std::fabs(n.value) : n.value, n.decimals, n.width};
    s = strDefault(shown);
    if (p.european)
      for (char& c : s) c = c == '.' ? ',' : c;
  } else {
    dec = 0;
    bool afterPoint = false;
    for (char c : p.tmpl) {
      if (c == '.') afterPoint = true;
      else if (afterPoint && digitMask(c)) ++dec;
    }
    s = numberTemplate(signBySuffix ? std::fabs(n.value) : n.value, !signBySuffix, p);
  }
  double shownValue = roundHalfAway(n.value, dec);
  if (p.blankZero && shownValue == 0) return std::string(utf8Length(s), ' ');
  bool neg = shownValue < 0;
  if (neg && p.parens) {
    size_t b = s.find_first_not_of(' ');
    if (b != std::string::npos && b > 0) {
      s[b - 1] = '(';
    } else {
      s.insert(s.begin(), '(');
    }
    s.push_back(')');
  }
  if (neg && p.debit) s += " DB";
  if (shownValue > 0 && p.credit) s += " CR";
  if (p.leftJustify) {
    size_t b = s.find_first_not_of(' ');
    if (b != std::string::npos && b > 0) s = s.substr(b) + std::string(b, ' ');
  }
  return s;
}

std::string textPicture(std::string_view text, const Picture& p) {
  if (p.tmpl.empty()) return p.upper ? upper(text) : std::string(text);
  std::vector<Slot> slots = slotsOf(p.tmpl, "9#XANLY!*$");
  std::string s;
  s.reserve(p.tmpl.size() + text.size());
  size_t pos = 0;
  for (const Slot& sl : slots) {
    // Without @R the result ends with the value; with it the template is filled out with blanks.
    if (!p.insertLiterals && pos >= text.size()) break;
    if (sl.mask == '\0') {
      s.append(sl.lit);
      // Without @R a literal stands over the value's character at that place.
      if (!p.insertLiterals && pos < text.size()) pos += utf8CharLen(text, pos);
      continue;
    }
    if (pos >= text.size()) {
      s.push_back(' ');
      continue;
    }
    size_t n = utf8CharLen(text, pos);
    std::string_view ch = text.substr(pos, n);
    pos += n;
    if (sl.mask == 'Y') {
      // A yes/no place: "Y" for a character that means yes (T or Y), else "N".
      s.push_back(ch.size() == 1 && std::string_view("tTyY").find(ch[0]) != std::string_view::npos ? 'Y' : 'N');
    } else if (sl.mask == '!' || p.upper) {
      size_t q = 0;
      utf8Append(s, upperChar(utf8Decode(ch, q)));
    } else {
      s.append(ch);
    }
  }
  return s;
}

std::string datePicture(Date d, const Picture& p) {
  std::string s;
  if (p.european) {
    size_t ys = 0;
    for (char c : currentTask().settings.dateFormat) ys += c == 'y' || c == 'Y';
    s = dtoc(d, ys >= 4 ? "dd/mm/yyyy" : "dd/mm/yy");
  } else {
    s = dtoc(d);
  }
  if (p.blankZero && d.empty()) return std::string(s.size(), ' ');
  return s;
}

std::string logicalPicture(bool b, const Picture& p) {
  if (p.tmpl.empty()) return b ? "T" : "F";
  std::vector<Slot> slots = slotsOf(p.tmpl, "LlYy#9X!ANY");
  std::string s;
  bool done = false;
  for (const Slot& sl : slots) {
    if (sl.mask == '\0') {
      s.append(sl.lit);
    } else if (done) {
      s.push_back(' ');
    } else {
      s.push_back(sl.mask == 'Y' || sl.mask == 'y' ? (b ? 'Y' : 'N') : (b ? 'T' : 'F'));
      done = true;
    }
  }
  return s;
}

}  // namespace

std::string transform(const Value& v, const Picture& p) {
  switch (v.type()) {
    case Type::Numeric: return numberPicture(v.asNumeric(), p);
    case Type::Character: return textPicture(v.asString(), p);
    case Type::Date: return datePicture(v.asDate(), p);
    case Type::Logical: return logicalPicture(v.asLogical(), p);
    default: return {};
  }
}

std::string transform(const Value& v, std::string_view picture) { return transform(v, parsePicture(picture)); }

VAB_REGISTER(rt_picture) {
  registerFunction(
      "TRANSFORM",
      [](Args a) {
        std::string_view pic = a[2].isNil() ? std::string_view() : std::string_view(strArg(a, 2, "TRANSFORM"));
        return Value(transform(a[1], pic));
      },
      2, 2, true);
}

}  // namespace vab::rt
