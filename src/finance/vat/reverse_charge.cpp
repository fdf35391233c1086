// Which articles are reverse-charge products: the product groups of "FadoTcs.TXT", else the
// article codes of "FadoTerm.TXT", each read once a run (an installation keeps its lists
// outside the article table); one installation marks them by group numbers instead.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/vat/vat_rules.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/switches.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::finance {

using rt::Value;

namespace {

struct Lists {
  std::mutex m;
  std::optional<std::vector<std::string>> groups;
  std::optional<std::vector<Value>> articles;
};
Lists& lists() {
  static Lists l;
  return l;
}

// The lines of a list file found along the data path, as the memo-line functions split them
// (79 characters a line, a longer one going on as further lines); blank lines left out.
std::vector<std::string> listLines(const char* file) {
  std::vector<std::string> out;
  const std::string path = FILEPATH(file);
  std::string bytes;
  if (path.empty() || !rt::readFile(rt::resolveTaskPath(path), bytes)) return out;
  const std::string text = rt::cp852ToUtf8(bytes);
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find('\n', from);
    std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    while (true) {
      const std::string piece(rt::left(line, 79));
      if (!rt::alltrim(piece).empty()) out.push_back(piece);
      if (rt::utf8Length(line) <= 79) break;
      line = std::string(rt::substr(line, 80));
    }
    if (end == std::string::npos) break;
    from = end + 1;
  }
  return out;
}

// The article's group code (field 8 of the article table).
Value groupOf(const Value& article) {
  const Value agtor = rt::publics::get("agtor");
  if (!TableDesc::isDescriptor(agtor)) return Value("");
  return lookup::KODKIF(agtor, article, Value(8), Value(false));
}

}  // namespace

bool BUSUTP() { return lookup::BUSUT(); }

bool FADOTERM(const Value& article) {
  if (BUSUTP()) {
    const Value g = groupOf(article);
    const double n = g.isNumeric() ? g.asNumber() : rt::parseNumber(g.stringOr(""));
    return n >= 100;
  }
  Lists& l = lists();
  std::vector<std::string> groups;
  {
    std::lock_guard lock(l.m);
    if (!l.groups) {
      std::vector<std::string> g;
      for (const std::string& line : listLines("FadoTcs.TXT")) g.push_back(rt::padr(rt::left(line, 6), 6));
      l.groups = std::move(g);
    }
    groups = *l.groups;
  }
  if (!groups.empty()) {
    const Value g = groupOf(article);
    const std::string code = rt::padr(rt::left(g.stringOr(""), 6), 6);
    for (const std::string& e : groups)
      if (e == code) return true;
    return false;
  }
  const Value sample = rt::publics::get("A_KULCS");
  const bool textCodes = !sample.isNumeric();
  const size_t width = sample.isString() ? rt::utf8Length(sample.asString()) : 0;
  std::vector<Value> articles;
  {
    std::lock_guard lock(l.m);
    if (!l.articles) {
      std::vector<Value> a;
      for (const std::string& line : listLines("FadoTerm.TXT")) {
        if (!textCodes) a.emplace_back(rt::parseNumber(line), 0);
        else a.emplace_back(width ? rt::padr(rt::left(line, width), width) : std::string(rt::rtrim(line)));
      }
      l.articles = std::move(a);
    }
    articles = *l.articles;
  }
  for (const Value& e : articles) {
    if (e.isNumeric()) {
      const double n = article.isNumeric() ? article.asNumber() : rt::parseNumber(article.stringOr(""));
      if (n == e.asNumber()) return true;
    } else if (rt::rtrim(article.isString() ? article.asString() : std::string()) == rt::rtrim(e.asString())) {
      return true;
    }
  }
  return false;
}

Value FADOELL(const Value& code, const Value& article) {
  if (!FADOTERM(article)) return code;
  Value* taxNumber = rt::varRef("cVevoAdosz");
  if (!taxNumber || !taxNumber->isString() || rt::isEmpty(*taxNumber)) return code;
  if (BUSUTP() || firmBegins("KADITEZIT")) {
    std::string plain = taxNumber->asString();
    std::erase(plain, '-');
    *taxNumber = Value(plain);
    // The ninth digit of a Hungarian tax number: 2 and 4 are the VAT payers of the reverse charge.
    if (plain.size() > 8 && (plain[8] == '2' || plain[8] == '4')) return Value("FA");
    return code;
  }
  return Value("FA");
}

namespace vat_detail {
void forgetLists() {
  std::lock_guard lock(lists().m);
  lists().groups.reset();
  lists().articles.reset();
}
}  // namespace vat_detail

VAB_REGISTER(finance_vat_reverse_charge) {
  using rt::Args;
  rt::registerFunction("FADOTERM", [](Args a) { return Value(FADOTERM(a[1])); }, 1, 1);
  rt::registerFunction("FADOELL", [](Args a) { return FADOELL(a[1], a[2]); }, 2, 2);
  rt::registerFunction("BUSUTP", [](Args) { return Value(BUSUTP()); }, 0, 0);
}

}  // namespace vab::finance
