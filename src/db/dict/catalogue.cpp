#include "db/dict/catalogue.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <set>

namespace vab::db {

namespace detail {
// Generated at build time from tables.txt.
extern const unsigned char kCatalogueText[];
extern const std::size_t kCatalogueTextSize;
}  // namespace detail

namespace {

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

bool isSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && (isSpace(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (isSpace(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits off the first blank-separated word; `rest` keeps what follows, leading blanks removed.
std::string_view nextWord(std::string_view& rest) {
  std::size_t i = 0;
  while (i < rest.size() && !isSpace(rest[i])) ++i;
  std::string_view word = rest.substr(0, i);
  rest.remove_prefix(i);
  rest = trim(rest);
  return word;
}

// Upper-case letters, digits and '_', a letter first, 1..maxLen characters.
bool isUpperName(std::string_view s, std::size_t maxLen) {
  if (s.empty() || s.size() > maxLen || !std::isupper(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
           c == '_';
  });
}

bool isIdentifier(std::string_view s) {
  if (s.empty() || s.size() > 32 || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

bool toInt(std::string_view s, int& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

class Parser {
 public:
  Parser(std::string_view text, std::string_view source) : text_(text), source_(source) {}

  std::vector<CatalogueTable> run() {
    std::size_t pos = 0;
    while (pos <= text_.size()) {
      std::size_t nl = text_.find('\n', pos);
      if (nl == std::string_view::npos) nl = text_.size();
      ++line_;
      handle(trim(text_.substr(pos, nl - pos)));
      pos = nl + 1;
    }
    finishTable();
    return std::move(tables_);
  }

 private:
  [[noreturn]] void fail(const std::string& what) const { throw CatalogueError(source_, line_, what); }

  CatalogueTable& current(std::string_view keyword) {
    if (tables_.empty()) fail("'" + std::string(keyword) + "' before the first 'table' line");
    return tables_.back();
  }

  CatalogueIndex& currentIndex(std::string_view keyword) {
    CatalogueTable& t = current(keyword);
    if (t.indexes.empty()) fail("'" + std::string(keyword) + "' outside an 'index'");
    return t.indexes.back();
  }

  void handle(std::string_view ln) {
    if (ln.empty() || ln.front() == '#') return;
    std::string_view rest = ln;
    std::string kw(nextWord(rest));
    if (kw == "table") return startTable(rest);
    if (kw == "variant") return startVariant(rest);
    if (kw == "alias") return setAlias(rest);
    if (kw == "engine") return setEngine(rest);
    if (kw == "when") return setWhen(rest);
    if (kw == "optional") return setOptional(rest);
    if (kw == "field") return addField(rest);
    if (kw == "index") return addIndex(rest);
    if (kw == "key") return setKey(rest);
    if (kw == "for") return setFor(rest);
    fail("unknown keyword '" + kw + "'");
  }

  void startTable(std::string_view rest) {
    finishTable();
    std::string_view name = nextWord(rest);
    if (!rest.empty()) fail("unexpected text after the table name: '" + std::string(rest) + "'");
    if (!isUpperName(name, 32)) fail("bad table file name '" + std::string(name) + "'");
    for (const CatalogueTable& o : tables_)
      if (o.file == name && o.variant.empty()) fail("table " + o.file + " twice");
    CatalogueTable t;
    t.file = std::string(name);
    t.line = line_;
    t.when = "always";
    tables_.push_back(std::move(t));
    seen_.clear();
  }

  // variant FILE NAME: another layout of a table given before; it shares the table's file and
  // alias and is never made by a new data directory.
  void startVariant(std::string_view rest) {
    finishTable();
    std::string_view file = nextWord(rest);
    std::string_view name = nextWord(rest);
    if (!rest.empty()) fail("unexpected text after the variant name: '" + std::string(rest) + "'");
    if (!isUpperName(name, 32)) fail("bad variant name '" + std::string(name) + "'");
    const CatalogueTable* base = nullptr;
    for (const CatalogueTable& o : tables_) {
      if (o.file == file && o.variant.empty()) base = &o;
      if (o.file == file && o.variant == name) fail("variant " + o.file + " " + o.variant + " twice");
    }
    if (!base) fail("variant of table " + std::string(file) + ", which is not given before it");
    CatalogueTable t;
    t.file = base->file;
    t.alias = base->alias;
    t.engine = base->engine;
    t.variant = std::string(name);
    t.line = line_;
    t.when = "always";
    t.optional = true;
    tables_.push_back(std::move(t));
    seen_.clear();
    // A variant is optional by nature; an 'optional' line would say nothing.
    seen_.insert("optional");
    seen_.insert("alias");
  }

  // alias, engine, when and optional may each be given once per table.
  void once(const char* what) {
    if (!seen_.insert(what).second) fail(std::string("second '") + what + "' line in table " + tables_.back().file);
  }

  void setAlias(std::string_view rest) {
    CatalogueTable& t = current("alias");
    if (!t.variant.empty()) fail("a variant goes by its table's alias");
    once("alias");
    std::string_view name = nextWord(rest);
    if (!rest.empty() || !isIdentifier(name)) fail("bad alias '" + std::string(name) + std::string(rest) + "'");
    t.alias = std::string(name);
  }

  void setEngine(std::string_view rest) {
    CatalogueTable& t = current("engine");
    once("engine");
    if (rest == "DBFNTX") t.engine = CatalogueEngine::DbfNtx;
    else if (rest == "FOXCDX") t.engine = CatalogueEngine::FoxCdx;
    else if (rest == "default") t.engine = CatalogueEngine::Default;
    else fail("unknown engine '" + std::string(rest) + "' (DBFNTX, FOXCDX or default)");
    if (!t.fields.empty()) fail("'engine' must come before the fields of table " + t.file);
  }

  void setWhen(std::string_view rest) {
    CatalogueTable& t = current("when");
    if (rest.empty()) fail("empty 'when' condition");
    if (!t.indexes.empty()) {  // under an index: the index's own condition
      CatalogueIndex& ix = t.indexes.back();
      if (!ix.when.empty()) fail("second 'when' of index " + ix.name);
      ix.when = std::string(rest);
      return;
    }
    once("when");
    t.when = std::string(rest);
  }

  void setOptional(std::string_view rest) {
    CatalogueTable& t = current("optional");
    once("optional");
    if (!rest.empty()) fail("unexpected text after 'optional': '" + std::string(rest) + "'");
    t.optional = true;
  }

  void addField(std::string_view rest) {
    CatalogueTable& t = current("field");
    if (!t.indexes.empty()) fail("field after the indexes of table " + t.file);
    CatalogueField f;
    f.line = line_;
    std::string_view name = nextWord(rest), type = nextWord(rest), width = nextWord(rest),
                     dec = nextWord(rest);
    f.name = std::string(name);
    if (!isUpperName(name, 10)) fail("bad field name '" + f.name + "' (upper case, at most 10 characters)");
    if (t.field(f.name)) fail("field " + f.name + " twice in table " + t.file);
    if (type.size() != 1 || std::string_view("CNDLM").find(type[0]) == std::string_view::npos)
      fail("field " + f.name + ": type '" + std::string(type) + "' is not one of C N D L M");
    f.type = type[0];
    if (!toInt(width, f.width)) fail("field " + f.name + ": width '" + std::string(width) + "' is not a number");
    if (!toInt(dec, f.decimals)) fail("field " + f.name + ": decimals '" + std::string(dec) + "' is not a number");
    f.meaning = std::string(rest);
    checkWidth(t, f);
    t.fields.push_back(std::move(f));
  }

  void checkWidth(const CatalogueTable& t, const CatalogueField& f) {
    const std::string where = "field " + f.name + " " + f.type + " " + std::to_string(f.width) + " " +
                              std::to_string(f.decimals) + ": ";
    if (f.type != 'N' && f.decimals != 0) fail(where + "only numeric fields have decimals");
    switch (f.type) {
      case 'C':
        if (f.width < 1 || f.width > 254) fail(where + "width must be 1..254");
        break;
      case 'N':
        if (f.width < 1 || f.width > 20) fail(where + "width must be 1..20");
        if (f.decimals < 0 || (f.decimals > 0 && f.decimals >= f.width - 1))
          fail(where + "decimals must be 0 or less than width - 1");
        break;
      case 'D':
        if (f.width != 8) fail(where + "a date is 8 wide");
        break;
      case 'L':
        if (f.width != 1) fail(where + "a logical is 1 wide");
        break;
      case 'M': {
        const int want = t.engine == CatalogueEngine::FoxCdx ? 4 : 10;
        if (f.width != want) fail(where + "a memo is " + std::to_string(want) + " wide in this engine");
        break;
      }
    }
  }

  void addIndex(std::string_view rest) {
    CatalogueTable& t = current("index");
    std::string_view name = nextWord(rest);
    CatalogueIndex ix;
    ix.name = std::string(name);
    ix.line = line_;
    if (!isUpperName(name, 10)) fail("bad index name '" + ix.name + "' (upper case, at most 10 characters)");
    // One name twice only for indexes that conditions choose between (both have a 'when').
    bool again = false;
    for (const CatalogueIndex& o : t.indexes)
      if (o.name == ix.name) {
        if (o.when.empty()) fail("index " + ix.name + " twice in table " + t.file);
        again = true;
      }
    // An NTX index is a file of the data directory: its name is unique there (the layouts of
    // one file may share it).
    auto [owner, fresh] = indexOwners_.emplace(ix.name, t.file);
    if (!fresh && owner->second != t.file) fail("index " + ix.name + " already used by table " + owner->second);
    if (!fresh && t.variant.empty() && !again) fail("index " + ix.name + " already used by table " + owner->second);
    if (rest == "unique") ix.unique = true;
    else if (!rest.empty()) fail("unexpected text after index " + ix.name + ": '" + std::string(rest) + "'");
    finishIndex();
    conditionalAgain_ = again;
    t.indexes.push_back(std::move(ix));
  }

  void setKey(std::string_view rest) {
    CatalogueIndex& ix = currentIndex("key");
    if (!ix.key.empty()) fail("second key of index " + ix.name);
    if (rest.empty()) fail("empty key of index " + ix.name);
    ix.key = std::string(rest);
  }

  void setFor(std::string_view rest) {
    CatalogueIndex& ix = currentIndex("for");
    if (!ix.forCondition.empty()) fail("second condition of index " + ix.name);
    if (rest.empty()) fail("empty condition of index " + ix.name);
    ix.forCondition = std::string(rest);
  }

  // An index is complete when the next index, table or the end comes.
  void finishIndex() {
    if (tables_.empty() || tables_.back().indexes.empty()) return;
    const CatalogueIndex& ix = tables_.back().indexes.back();
    if (ix.key.empty()) throw CatalogueError(source_, ix.line, "index " + ix.name + " has no key");
    if (conditionalAgain_ && ix.when.empty())
      throw CatalogueError(source_, ix.line, "index " + ix.name + " twice in table " + tables_.back().file);
    conditionalAgain_ = false;
  }

  void finishTable() {
    if (tables_.empty()) return;
    finishIndex();
    CatalogueTable& t = tables_.back();
    if (t.fields.empty()) throw CatalogueError(source_, t.line, "table " + t.file + " has no fields");
    if (t.alias.empty()) {
      t.alias = t.file;
      std::transform(t.alias.begin(), t.alias.end(), t.alias.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    if (t.recordLength() > 65535) throw CatalogueError(source_, t.line, "table " + t.file + ": record too long");
    // File names and aliases are one name space: both find a table.
    for (const std::string& n : {upper(t.file), upper(t.alias)}) {
      auto [it, fresh] = names_.emplace(n, t.file);
      if (!fresh && it->second != t.file)
        throw CatalogueError(source_, t.line, "table name " + n + " already used by table " + it->second);
    }
  }

  std::string_view text_;
  std::string source_;
  int line_ = 0;
  std::vector<CatalogueTable> tables_;
  std::set<std::string> seen_;
  std::map<std::string, std::string> names_;
  std::map<std::string, std::string> indexOwners_;
  bool conditionalAgain_ = false;  // the open index repeats the name of a conditional one
};

}  // namespace

CatalogueError::CatalogueError(const std::string& source, int line, const std::string& what)
    : std::runtime_error(source + ":" + std::to_string(line) + ": " + what), line_(line) {}

int CatalogueTable::fieldPos(std::string_view name) const {
  const std::string u = upper(name);
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == u) return static_cast<int>(i) + 1;
  return 0;
}

const CatalogueField* CatalogueTable::field(std::string_view name) const {
  const int p = fieldPos(name);
  return p ? &fields[p - 1] : nullptr;
}

int CatalogueTable::recordLength() const {
  int n = 1;
  for (const CatalogueField& f : fields) n += f.width;
  return n;
}

Catalogue Catalogue::parse(std::string_view text, std::string_view sourceName) {
  Catalogue c;
  for (CatalogueTable& t : Parser(text, sourceName).run())
    (t.variant.empty() ? c.tables_ : c.variants_).push_back(std::move(t));
  return c;
}

std::string_view Catalogue::builtinText() {
  return std::string_view(reinterpret_cast<const char*>(detail::kCatalogueText), detail::kCatalogueTextSize);
}

const Catalogue& Catalogue::builtin() {
  static const Catalogue c = parse(builtinText(), "tables.txt");
  return c;
}

const CatalogueTable* Catalogue::table(std::string_view fileOrAlias) const {
  const std::string u = upper(fileOrAlias);
  for (const CatalogueTable& t : tables_)
    if (t.file == u || upper(t.alias) == u) return &t;
  return nullptr;
}

const CatalogueTable* Catalogue::variant(std::string_view fileOrAlias, std::string_view name) const {
  const CatalogueTable* base = table(fileOrAlias);
  if (!base) return nullptr;
  const std::string u = upper(name);
  for (const CatalogueTable& t : variants_)
    if (t.file == base->file && t.variant == u) return &t;
  return nullptr;
}

std::size_t Catalogue::fieldCount() const {
  std::size_t n = 0;
  for (const CatalogueTable& t : tables_) n += t.fields.size();
  return n;
}

const char* catalogueEngineName(CatalogueEngine e) {
  switch (e) {
    case CatalogueEngine::DbfNtx: return "DBFNTX";
    case CatalogueEngine::FoxCdx: return "FOXCDX";
    case CatalogueEngine::Default: break;
  }
  return "default";
}

}  // namespace vab::db
