#include "ui/entry/get_util.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"

namespace vab::entry {

using rt::Value;

namespace {

std::u32string u32(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) out.push_back(rt::utf8Decode(s, i));
  return out;
}

std::string u8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) rt::utf8Append(out, c);
  return out;
}

std::string charAt(std::string_view s, int pos1) { return std::string(rt::utf8Mid(s, pos1 - 1, 1)); }

std::string removeLineBreaks(std::string s) {
  std::erase_if(s, [](char c) { return c == '\r' || c == '\n'; });
  return s;
}

}  // namespace

Value tdXform(std::string_view text, std::string_view type, const NumField& field) {
  if (type == "C" || type == "M") return Value(std::string(text));
  if (type == "L") return Value(std::string_view("YT").find(rt::upper(text)) != std::string_view::npos);
  if (type == "N") {
    const std::string clean = tdNumClean(text, field);
    return Value(rt::val(clean));
  }
  if (type == "D") return Value(rt::ctod(text));
  return {};
}

std::string tdNumClean(std::string_view text, const NumField& field) {
  const std::u32string pic =
      field.picture.empty() ? std::u32string(std::max(0, field.bufferLength), U'9') : u32(field.picture);
  const std::u32string allowed = u32(field.euro ? "0123456789-" + field.osDecSep : std::string("0123456789-."));
  const std::u32string t = u32(text);
  // The Get's buffer writes a number in the program's own format, with the point, whatever the
  // operating system's separator: where the text holds no such separator, a point is the
  // decimal one, and so is whatever stands under the picture's point.
  const std::u32string osSep = u32(field.osDecSep);
  const bool programPoint = field.euro && osSep != U"." && (osSep.empty() || t.find(osSep) == std::u32string::npos);
  std::u32string kept;
  int skipped = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (i < pic.size() && (pic[i] == U' ' || pic[i] == U'-')) {
      ++skipped;
      continue;
    }
    if (field.euro && !field.picture.empty() && i < pic.size() && pic[i] == U',') continue;  // a thousands place
    const bool point = (field.euro && !field.picture.empty() && i < pic.size() && pic[i] == U'.' &&
                        (t[i] == U'.' || t[i] == U',')) ||
                       (programPoint && t[i] == U'.');
    if (point) kept.push_back(U'.');
    else if (allowed.find(t[i]) != std::u32string::npos) kept.push_back(t[i] == U',' ? U'.' : t[i]);
  }
  const int width = std::max(0, field.bufferLength - skipped);
  if (static_cast<int>(kept.size()) > width) kept.resize(width);
  return std::string(width - kept.size(), ' ') + u8(kept);
}

bool tdOkDate(std::string_view text) {
  if (!rt::ctod(text).empty()) return true;
  return text == "    /  /  " || text == "  /  /  " || text == "    .  .  " || text == "  .  .  ";
}

std::string TDFIXUP(const Value& number, int width, std::string_view separator, std::string_view point,
                    std::string_view prefix) {
  std::string text(rt::alltrim(number.isNumeric() ? rt::strDefault(number.asNumeric()) : std::string()));
  bool negative = false;
  if (text.find('-') != std::string::npos) {
    text.erase(0, 1);
    negative = true;
  }
  const int len = static_cast<int>(rt::utf8Length(text));
  const std::string sep(separator);
  auto insertBefore = [&](int pos1) {
    if (pos1 < 1) return;
    text.insert(rt::utf8Offset(text, pos1 - 1), sep);
  };
  const size_t at = point.empty() ? std::string::npos : text.find(point);
  if (at != std::string::npos) {
    const int dec = len - (static_cast<int>(rt::utf8Length(std::string_view(text).substr(0, at))) + 1);
    if (len - (dec + 1) > 3) insertBefore(len - dec - 3);
    if ((len + 1) - (dec + 1) > 7) insertBefore((len + 1) - (7 + dec));
    if ((len + 2) - (dec + 1) > 11) insertBefore((len + 2) - (11 + dec));
  } else {
    if (len > 3) insertBefore(len - 2);
    if (len + 1 > 7) insertBefore((len + 1) - 6);
    if (len + 2 > 11) insertBefore((len + 2) - 10);
  }
  if (negative) text = "-" + text;
  if (!prefix.empty()) text = std::string(prefix) + text;
  if (width == 0) return std::string(rt::alltrim(text));
  const std::string padded = std::string(20, ' ') + text;
  return std::string(rt::utf8Right(padded, static_cast<size_t>(width)));
}

int tdLen(std::string_view text) {
  int n = 0;
  size_t i = 0;
  while (i < text.size())
    if (rt::utf8Decode(text, i) != 0) ++n;
  return n;
}

void tdHandleMarked(rt::Get& get, Marked m, bool insert) {
  const auto [a, b] = m;
  if (insert ? a == b : std::abs(a - b) <= 1) return;
  const int len = get.length();
  const std::string buf = get.buffer();
  const std::string text(rt::alltrim(buf));
  const int s = std::min(a, b);
  const int e = std::max(a, b) - (insert ? 0 : 1);
  std::string out(rt::utf8Left(text, static_cast<size_t>(std::max(0, s - 1))));
  if (e >= 1) out += std::string(rt::utf8Mid(text, static_cast<size_t>(e - 1)));
  const int outLen = static_cast<int>(rt::utf8Length(out));
  if (outLen < len) out.append(len - outLen, ' ');
  get.setBuffer(out);
  get.setPos(s);
}

void tdDeleteMarked(rt::Get& get, Marked m) {
  const int n = std::abs(m.first - m.second);
  if (n == 0) {
    get.del();
    return;
  }
  get.setPos(std::max(m.first, m.second));
  // A marking that ends behind the buffer: the cursor stands after the last character.
  const bool pastEnd = std::max(m.first, m.second) > get.length();
  if (pastEnd) {
    get.setPos(get.length());
    get.del();
    for (int k = 1; k < n; ++k) get.backSpace();
    return;
  }
  for (int k = 0; k < n; ++k) get.backSpace();
}

std::optional<std::string> tdmCopyText(const rt::Get& get, Marked m) {
  const int s = std::min(m.first, m.second);
  const int e = std::max(m.first, m.second);
  const std::string& pic = get.picture();
  if (get.type() != 'C' || pic.empty()) return std::nullopt;
  const std::string buf = get.buffer();
  if (s == 1 && e - 1 == get.length()) return get.untransform().stringOr("");
  std::u32string tmpl;
  if (pic[0] == '@') {
    if (rt::utf8Length(pic) > 3 && charAt(pic, 3) == " ")
      tmpl = u32(rt::utf8Mid(pic, 3));
    else
      return std::string(rt::utf8Mid(buf, static_cast<size_t>(s - 1), static_cast<size_t>(std::max(0, e - s))));
  } else {
    tmpl = u32(pic);
  }
  const std::u32string b = u32(buf);
  std::u32string out;
  for (int p = s; p < e && p <= static_cast<int>(b.size()); ++p)
    if (p <= static_cast<int>(tmpl.size()) && std::u32string_view(U"ALNX9!#").find(tmpl[p - 1]) != std::u32string_view::npos)
      out.push_back(b[p - 1]);
  return u8(out);
}

void tdPasteMarked(rt::Get& get, Marked m, const std::optional<std::string>& clip, bool insert,
                   const NumField& field) {
  const int n = std::abs(m.second - m.first);
  if (!clip) return;
  std::string text = removeLineBreaks(*clip);
  const bool numeric = get.type() == 'N';
  if (numeric) std::replace(text.begin(), text.end(), ',', '.');
  const bool picPoint = get.picture().find('.') != std::string::npos;
  if (numeric) {
    const int width = get.length();
    text = tdNumClean(text, field);
    const double v = rt::val(text).value;
    if (picPoint) {
      const int decimals = std::max(0, width - get.decPos());
      text = TDFIXUP(Value(rt::roundHalfAway(v, decimals), decimals), width);
    } else if (get.decPos() == 0 && text.find('.') != std::string::npos) {
      text = TDFIXUP(Value(std::trunc(v), 0), width);
    }
  }
  if (n > 0) tdDeleteMarked(get, m);
  get.setPos(std::min(m.first, m.second));
  const std::u32string t = u32(text);
  const int len = static_cast<int>(t.size());
  auto one = [&](int i) {  // 1-based character of the text
    std::string ch;
    rt::utf8Append(ch, t[i - 1]);
    if (insert) {
      get.insert(ch);
    } else {
      get.overstrike(ch);
      if (numeric && ch == " ") get.setPos(get.pos() + 1);
    }
  };
  if (numeric && picPoint && text.find('.') != std::string::npos) {
    for (int i = 1; i <= std::min(get.decPos(), len); ++i) one(i);
    get.toDecPos();
    for (int i = get.decPos() + 1; i <= len; ++i) {
      std::string ch;
      rt::utf8Append(ch, t[i - 1]);
      insert ? get.insert(ch) : get.overstrike(ch);
    }
    return;
  }
  for (int i = 1; i <= len; ++i) one(i);
  if (len == get.length()) get.setPos(get.pos() + 1);
}

bool tdmShiftEnd(Marked& m, rt::Get& get) {
  const int trimmed = static_cast<int>(rt::utf8Length(rt::alltrim(get.buffer())));
  if (get.pos() >= trimmed + 1) return false;
  get.end();
  m.second = get.pos() + (get.pos() == get.length() ? 1 : 0);
  return true;
}

const std::array<std::string, 8>& popMenuItems() {
  static const std::array<std::string, 8> items{"~Vissza",      "",        "~Kivágás", "~Másolás",
                                                "~Beillesztés", "~Törlés", "",         "~Mindet kijelöli"};
  return items;
}

std::array<bool, 8> popMenuEnabled(bool changed, Marked m, int shownLength, bool clipboardHasText) {
  std::array<bool, 8> on;
  on.fill(true);
  const int n = std::abs(m.first - m.second);
  if (!changed) on[0] = false;
  if (n == 0) on[2] = on[3] = on[5] = false;
  if (n == shownLength) on[7] = false;
  if (!clipboardHasText) on[4] = false;
  return on;
}

int popMenuKey(int item) {
  switch (item) {
    case 1: return 21;
    case 3: return 24;
    case 4: return 3;
    case 5: return 22;
    case 6: return 65582;
    case 8: return 1;
    default: return 0;
  }
}

VAB_REGISTER(entry_get_util) {
  rt::registerFunction("TDFIXUP", [](rt::Args a) {
    return Value(TDFIXUP(a[1], static_cast<int>(a[2].numberOr(0)), a[3].isString() ? a[3].asString() : ",",
                         a[4].isString() ? a[4].asString() : ".", a[5].isString() ? a[5].asString() : ""));
  }, 1, 5);
}

}  // namespace vab::entry
