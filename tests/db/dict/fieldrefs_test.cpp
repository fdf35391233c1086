// Every field that the system's code names must be in the table catalogue. The sources under
// src/ (the platform layer aside) are scanned for the forms in which code names a field:
//   - in texts the macro compiler runs: ALIAS->FIELD (an alias of the catalogue; M-> and
//     MEMVAR-> are variables, FIELD-> is a field of whatever table is selected);
//   - calls with the field name as a text: fieldGet("X"), fieldPut("X", ...), fieldPos("X"),
//     FIELDPOS("X") / FieldPos('X') in texts, FIELDBLOCK, FIELDWBLOCK (a field of some table).
// Aliases the catalogue does not know (work tables made by a routine) are not checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

#include "db/dict/catalogue.h"
#include "test_paths.h"

using namespace vab::db;
namespace fs = std::filesystem;

namespace {

struct FieldRef {
  int line = 0;
  std::string alias;  // empty: a call form, the field of some table
  std::string field;
  std::string text() const { return alias.empty() ? field : alias + "->" + field; }
  bool operator==(const FieldRef& o) const { return line == o.line && alias == o.alias && field == o.field; }
};

std::ostream& operator<<(std::ostream& os, const FieldRef& r) { return os << r.line << ":" << r.text(); }

bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }

struct Literal {
  int line;
  std::string text;  // escapes decoded
};

// Splits C++ source into code (comments blanked, literal contents kept only when they are a
// plain name, so a call's argument stays visible) and the string literals.
void lex(std::string_view src, std::string& code, std::vector<Literal>& literals) {
  code.assign(src.size(), ' ');
  int line = 1;
  size_t i = 0;
  auto copy = [&](size_t k) {
    code[k] = src[k];
    if (src[k] == '\n') ++line;
  };
  while (i < src.size()) {
    const char c = src[i];
    if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
      while (i < src.size() && src[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
      i += 2;
      while (i + 1 < src.size() && !(src[i] == '*' && src[i + 1] == '/')) {
        if (src[i] == '\n') copy(i);
        ++i;
      }
      i += 2;
    } else if (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(src[i - 1])))) {
      copy(i++);
      while (i < src.size() && src[i] != '\'' && src[i] != '\n') i += src[i] == '\\' ? 2 : 1;
      if (i < src.size()) copy(i++);
    } else if (c == '"') {
      const int startLine = line;
      std::string text;
      size_t start = i;
      if (i > 0 && src[i - 1] == 'R') {  // raw string: R"delim( ... )delim"
        const size_t open = src.find('(', i);
        const std::string end = ")" + std::string(src.substr(i + 1, open - i - 1)) + "\"";
        const size_t close = src.find(end, open);
        const size_t stop = close == std::string_view::npos ? src.size() : close;
        text = std::string(src.substr(open + 1, stop - open - 1));
        i = std::min(src.size(), stop + end.size());
      } else {
        ++i;
        while (i < src.size() && src[i] != '"' && src[i] != '\n') {
          if (src[i] == '\\' && i + 1 < src.size()) ++i;
          text += src[i++];
        }
        ++i;
      }
      for (size_t k = start; k < i && k < src.size(); ++k)
        if (src[k] == '\n') copy(k);
      code[start] = '"';
      const bool name = !text.empty() && identStart(text[0]) && std::all_of(text.begin(), text.end(), identChar);
      if (name) code.replace(start + 1, text.size(), text);
      if (i - 1 < code.size() && i - 1 > start) code[i - 1] = '"';
      literals.push_back({startLine, std::move(text)});
    } else {
      copy(i++);
    }
  }
}

int lineAt(std::string_view s, size_t pos) { return 1 + static_cast<int>(std::count(s.begin(), s.begin() + pos, '\n')); }

const std::regex& callForm() {
  static const std::regex re(R"(\b(fieldget|fieldput|fieldpos|fieldblock|fieldwblock)\s*\(\s*["']([A-Za-z_][A-Za-z0-9_]*)["'])",
                             std::regex::icase);
  return re;
}

void callRefs(std::string_view text, int firstLine, std::vector<FieldRef>& out) {
  const std::string s(text);
  for (std::sregex_iterator it(s.begin(), s.end(), callForm()), end; it != end; ++it)
    out.push_back({firstLine + lineAt(s, static_cast<size_t>(it->position(2))) - 1, "", (*it)[2].str()});
}

// ALIAS->FIELD in a text: both names written without blanks around the arrow.
void aliasRefs(const Literal& lit, std::vector<FieldRef>& out) {
  const std::string& s = lit.text;
  for (size_t p = s.find("->"); p != std::string::npos; p = s.find("->", p + 2)) {
    size_t a = p;
    while (a > 0 && identChar(s[a - 1])) --a;
    if (a == p || !identStart(s[a]) || (a > 0 && static_cast<unsigned char>(s[a - 1]) >= 0x80)) continue;
    size_t f = p + 2;
    while (f < s.size() && identChar(s[f])) ++f;
    if (f == p + 2 || !identStart(s[p + 2]) || (f < s.size() && static_cast<unsigned char>(s[f]) >= 0x80)) continue;
    out.push_back({lit.line + lineAt(s, p) - 1, s.substr(a, p - a), s.substr(p + 2, f - p - 2)});
  }
}

std::vector<FieldRef> scanFieldRefs(std::string_view source) {
  std::string code;
  std::vector<Literal> literals;
  lex(source, code, literals);
  std::vector<FieldRef> refs;
  callRefs(code, 1, refs);
  for (const Literal& l : literals) {
    // A literal that is a plain name is already in the code view; its calls are found there.
    callRefs(l.text, l.line, refs);
    aliasRefs(l, refs);
  }
  std::sort(refs.begin(), refs.end(), [](const FieldRef& x, const FieldRef& y) {
    return std::tie(x.line, x.alias, x.field) < std::tie(y.line, y.alias, y.field);
  });
  return refs;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The references the catalogue cannot answer.
std::vector<FieldRef> missingFields(const std::vector<FieldRef>& refs, const Catalogue& cat) {
  std::vector<FieldRef> missing;
  for (const FieldRef& r : refs) {
    const std::string alias = upper(r.alias);
    if (alias == "M" || alias == "MEMVAR") continue;
    if (alias.empty() || alias == "FIELD" || alias == "_FIELD") {
      auto has = [&](const CatalogueTable& t) { return t.fieldPos(r.field) > 0; };
      // Another layout of a table's file names its own fields.
      const bool any = std::any_of(cat.tables().begin(), cat.tables().end(), has) ||
                       std::any_of(cat.variants().begin(), cat.variants().end(), has);
      if (!any) missing.push_back(r);
      continue;
    }
    const CatalogueTable* t = cat.table(alias);
    if (t && t->fieldPos(r.field) == 0) missing.push_back(r);
  }
  return missing;
}

const char* kCatalogue = R"(
table PARTNER
  alias partner
  field PKOD  N  4 0
  field PNEV  C 40 0
  field PCIM  C 60 0
table SZLAFEJ
  field SZSZAM C 10 0
)";

const char* kSource = R"SRC(// PARTNER->NOSUCH in a comment is no reference
/* SZLAFEJ->NINCS, fieldGet("NINCS2")
   neither */
void f(WorkArea& a) {
  a.fieldGet("PNEV");
  a.fieldPut( "PHIANY", Value(1));
  Value x = macroEval("PARTNER->PNEV+partner->pcim");
  Value y = macroEval("PARTNER->PTELEFON");
  Value z = macroEval("M->PTELEFON+MEMVAR->X+W_TMP->Q+(cAlias)->ZZ");
  auto w = macroBlock("{|| FIELDPOS(\"PCIM\") > 0 .AND. FieldGet(FieldPos('PKOD2')) }");
  const char* s = "25 -> 27, kód->Név, \"quoted\" ->";
  auto r = R"(x
SZLAFEJ->SZSZAM)";
  char c = '"'; a.fieldPos("PKOD"); int n = 1'000;
  macroEval("FIELD->SZSZAM+FIELD->PNINCS");
}
)SRC";

TEST(FieldRefs, FindsEveryFormAndNothingElse) {
  const std::vector<FieldRef> refs = scanFieldRefs(kSource);
  const std::vector<FieldRef> want{
      {5, "", "PNEV"},          {6, "", "PHIANY"},      {7, "PARTNER", "PNEV"}, {7, "partner", "pcim"},
      {8, "PARTNER", "PTELEFON"}, {9, "M", "PTELEFON"}, {9, "MEMVAR", "X"},     {9, "W_TMP", "Q"},
      {10, "", "PCIM"},         {10, "", "PKOD2"},      {13, "SZLAFEJ", "SZSZAM"}, {14, "", "PKOD"},
      {15, "FIELD", "PNINCS"},  {15, "FIELD", "SZSZAM"},
  };
  EXPECT_EQ(refs, want);
}

TEST(FieldRefs, ReportsFieldsTheCatalogueLacks) {
  const Catalogue cat = Catalogue::parse(kCatalogue);
  const std::vector<FieldRef> want{
      {6, "", "PHIANY"}, {8, "PARTNER", "PTELEFON"}, {10, "", "PKOD2"}, {15, "FIELD", "PNINCS"}};
  EXPECT_EQ(missingFields(scanFieldRefs(kSource), cat), want);
}

TEST(FieldRefs, EveryFieldTheSystemNamesIsInTheCatalogue) {
  const fs::path src = fs::path(VAB_TEST_SOURCE_DIR).parent_path() / "src";
  ASSERT_TRUE(fs::is_directory(src / "db" / "dict")) << src;
  const Catalogue& cat = Catalogue::builtin();
  int files = 0;
  size_t refs = 0;
  std::ostringstream report;
  for (auto it = fs::recursive_directory_iterator(src); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && it->path() == src / "platform") {
      it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream in(it->path(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ++files;
    const std::vector<FieldRef> found = scanFieldRefs(text);
    refs += found.size();
    for (const FieldRef& r : missingFields(found, cat))
      report << fs::relative(it->path(), src).string() << ":" << r.line << ": " << r.text() << "\n";
  }
  EXPECT_GT(files, 0);
  EXPECT_EQ(report.str(), "") << "fields named in the code but missing from src/db/dict/tables.txt (" << refs
                              << " references in " << files << " files)";
}

}  // namespace
