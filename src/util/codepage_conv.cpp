#include "util/codepage_conv.h"

#include <array>
#include <atomic>

#include "platform/rt/codepage.h"
#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "util/byname.h"
#include "util/cp852_chars.h"

namespace vab {

using rt::Value;

namespace {

// Replaces characters by the table, keeping every other character.
template <size_t N>
std::string replaceChars(std::string_view text, const std::array<std::pair<char32_t, const char*>, N>& table,
                         rt::CodePage raw = rt::CodePage::Cp852) {
  const std::string valid = util::validText(text, raw);
  std::string out;
  out.reserve(valid.size());
  size_t pos = 0;
  while (pos < valid.size()) {
    char32_t c = util::nextChar(valid, pos);
    const char* repl = nullptr;
    for (const auto& [from, to] : table)
      if (from == c) repl = to;
    if (repl) out += repl;
    else rt::utf8Append(out, c);
  }
  return out;
}

// Code page 852 letters to the older form: as code page 437 characters, so that the printer's
// code page 437 gives the bytes 8F 49 4F 99 55 9A 96 93.
constexpr std::array<std::pair<char32_t, const char*>, 8> k437{{
    {U'Á', "Å"}, {U'Í', "I"}, {U'Ó', "O"}, {U'Ő', "Ö"}, {U'Ú', "U"}, {U'Ű', "Ü"}, {U'ű', "û"}, {U'ő', "ô"},
}};
// The older form bytes 8F, 96, 93, read as code page 437 or as code page 852.
constexpr std::array<std::pair<char32_t, const char*>, 5> k852{{
    {U'Å', "Á"}, {U'Ć', "Á"}, {U'û', "ű"}, {U'ľ', "ű"}, {U'ô', "ő"},
}};

// The 37 letters of the pair list, then the five XML characters with their entities.
constexpr std::array<const char*, 37> kLetters{"á", "é", "í", "ó", "ö", "ő", "ú", "ü", "ű", "Á", "É", "Í", "Ó",
                                               "Ö", "Ő", "Ú", "Ü", "Ű", "ä", "Ä", "ß", "ë", "Ë", "ô", "Ô", "â",
                                               "Â", "î", "Î", "ç", "Ç", "Š", "š", "Č", "č", "Ž", "ž"};
constexpr std::array<std::pair<const char*, const char*>, 5> kXml{
    {{"<", "&lt;"}, {">", "&gt;"}, {"&", "&amp;"}, {"'", "&apos;"}, {"\"", "&quot;"}}};

// The percent forms, in the order they are decoded.
constexpr std::array<std::pair<char32_t, const char*>, 18> kPercent{{
    {U'á', "%C3%A1"}, {U'í', "%C3%AD"}, {U'ű', "%C5%B1"}, {U'ő', "%C5%91"}, {U'ü', "%C3%BC"}, {U'ú', "%C3%BA"},
    {U'ó', "%C3%B3"}, {U'é', "%C3%A9"}, {U'ö', "%C3%B6"}, {U'Á', "%C3%81"}, {U'Í', "%C3%8D"}, {U'Ű', "%C5%B0"},
    {U'Ő', "%C5%90"}, {U'Ü', "%C3%9C"}, {U'Ú', "%C3%9A"}, {U'Ó', "%C3%93"}, {U'É', "%C3%89"}, {U'Ö', "%C3%96"},
}};

// The printer's code page, read once per run: 0 not read yet.
std::atomic<int> gPrinterCodePage{0};

int printerCodePage() {
  int cp = gPrinterCodePage.load();
  if (cp != 0) return cp;
  // A missing print setting is created with its default by the settings' error handler.
  const Value value = util::readSetting("SMPrKod");
  // Only a value read is kept: a setting made later (or by another window) is still seen.
  if (!value.isNumeric() || value.asInt() == 0) return 437;
  cp = static_cast<int>(value.asInt());
  gPrinterCodePage.store(cp);
  return cp;
}

}  // namespace

std::string TO_437(std::string_view text) { return replaceChars(text, k437); }

std::string TO_852(std::string_view text) { return replaceChars(text, k852); }

std::string W_CONV(std::string_view text) {
  int cp = 852;
  const std::string& device = rt::currentTask().settings.device;
  if (!device.empty() && (device[0] == 'P' || device[0] == 'p')) cp = printerCodePage();
  return cp == 852 ? TO_852(text) : TO_437(text);
}

void W_ELL(const Value& array) {
  if (!array.isArray()) return;
  for (Value& item : array.asArray()->items) {
    if (!item.isArray()) continue;
    for (Value& inner : item.asArray()->items)
      if (inner.isString()) inner = Value(TO_852(inner.asString()));
  }
}

std::string TO_WIN(std::string_view text) { return util::validText(text, rt::CodePage::Cp852); }

std::string FROM_WIN(std::string_view text) { return util::validText(text, rt::CodePage::Cp1250); }

Value ASCWIN2(const Value& which) {
  const bool cp852 = which.isNumeric() && which.asNumber() == 1;
  std::vector<Value> items;
  items.reserve(42);
  for (const char* l : kLetters) items.emplace_back(l);
  for (const auto& [ch, entity] : kXml) items.emplace_back(cp852 ? ch : entity);
  return Value::array(std::move(items));
}

std::string TO_WIN2(std::string_view in, bool xml) {
  const std::string text = util::validText(in);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t c = util::nextChar(text, pos);
    switch (c) {
      case '<': out += "&lt;"; rt::chargeEvalBudget(4); continue;
      case '>': out += "&gt;"; rt::chargeEvalBudget(4); continue;
      case '&': out += "&amp;"; rt::chargeEvalBudget(5); continue;
      case '\'': out += "&apos;"; rt::chargeEvalBudget(6); continue;
      case '"': out += "&quot;"; rt::chargeEvalBudget(6); continue;
      default: break;
    }
    if (xml && c < 0x20 && c != '\t' && c != '\n' && c != '\r')
      continue;
    rt::utf8Append(out, c);
  }
  return out;
}

std::string FROM_WIN2(std::string_view text) {
  if (text.empty()) return {};
  std::string s(text);
  if (s.size() >= 4) {
    s = rt::strtran(s, "&quot;", "\"");
    s = rt::strtran(s, "&apos;", "'");
    s = rt::strtran(s, "&gt;", ">");
    s = rt::strtran(s, "&lt;", "<");
    s = rt::strtran(s, "&amp;", "&");
  }
  // The UTF-8 pairs are the letters themselves here; a byte of no pair (a lone lead byte) is a
  // code page 852 byte, as the stored text would hold it.
  if (rt::findInvalidUtf8(s) == std::string::npos) return s;
  std::string out;
  size_t pos = 0;
  while (pos < s.size()) rt::utf8Append(out, util::nextChar(s, pos));
  return out;
}

std::string TO_WIN6(std::string_view text) { return replaceChars(text, kPercent); }

std::string FROM_WIN6(std::string_view text) {
  std::string s = util::validText(text);
  if (s.find("%C") == std::string::npos) return s;
  for (const auto& [letter, form] : kPercent) {
    std::string l;
    rt::utf8Append(l, letter);
    s = rt::strtran(s, form, l);
  }
  return s;
}

namespace detail {
void resetPrinterCodePage() { gPrinterCodePage.store(0); }
}  // namespace detail

VAB_REGISTER(util_codepage_conv) {
  using rt::Args;
  using rt::registerFunction;
  auto text = [](const Args& a) { return a[1].stringOr(""); };
  registerFunction("TO_437", [text](Args a) { return Value(TO_437(text(a))); }, 1, 1, true);
  registerFunction("TO_852", [text](Args a) { return Value(TO_852(text(a))); }, 1, 1, true);
  registerFunction("W_CONV", [text](Args a) { return Value(W_CONV(text(a))); }, 1, 1);
  registerFunction("W_ELL", [](Args a) { W_ELL(a[1]); return Value(); }, 1, 1);
  registerFunction("TO_WIN", [text](Args a) { return Value(TO_WIN(text(a))); }, 1, 1, true);
  registerFunction("FROM_WIN", [text](Args a) { return Value(FROM_WIN(text(a))); }, 1, 1, true);
  registerFunction("ASCWIN2", [](Args a) { return ASCWIN2(a[1]); }, 0, 1, true);
  registerFunction(
      "TO_WIN2",
      [text](Args a) {
        const Value& f = a[2];
        // Not empty: any value but NIL, .F., 0 and "".
        bool xml = !(f.isNil() || (f.isLogical() && !f.asLogical()) || (f.isNumeric() && f.asNumber() == 0) ||
                     (f.isString() && rt::alltrim(f.asString()).empty()));
        return Value(TO_WIN2(text(a), xml));
      },
      1, 2, true);
  registerFunction("FROM_WIN2", [text](Args a) { return Value(FROM_WIN2(text(a))); }, 1, 1, true);
  registerFunction("TO_WIN6", [text](Args a) { return Value(TO_WIN6(text(a))); }, 1, 1, true);
  registerFunction("FROM_WIN6", [text](Args a) { return Value(FROM_WIN6(text(a))); }, 1, 1, true);
}

}  // namespace vab
