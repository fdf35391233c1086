#include "sales/helpers/closing_texts.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/report/task_part.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/document_small.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::sales {

using rt::Value;

namespace {

constexpr const char* kCreditNote = "Jóváírás";
constexpr const char* kSignatureFile = "CEGALAIR.TXT";

// The signature block chosen for the last document this task printed: its number (field 1 of
// the header) and the file. A printout asks for both the count and the print and again for each
// copy, so the clerk is asked once per document.
struct SignatureChoice {
  bool any = false;
  Value key;
  std::string file;
};

std::string trimmed(const Value& v) { return std::string(rt::alltrim(v.isString() ? v.asString() : std::string())); }

std::string fieldText(table::WorkArea& a, const char* name) {
  const int pos = a.fieldPos(name);
  return pos > 0 ? a.fieldGet(pos).stringOr("") : std::string();
}

// The print row the texts start under, and the left column of the printout's form.
double printRow() { return R_P_ROW().numberOr(0); }
double leftColumn() {
  Value v;
  return rt::findVar("K_POS", v) ? v.numberOr(0) : 0;
}

bool foreignCurrency() { return !trimmed(SZFDEVNEM()).empty(); }

// The content of a file FILEPATH found; "" when there is none or it cannot be read.
std::string contentOf(const std::string& found) {
  std::string path, text;
  if (found.empty() || !rt::tryResolvePath(rt::taskDataDir(), found, path) || !rt::readFile(path, text)) return {};
  return text;
}

// Counting: the number of lines; printing: each line, and NIL.
Value countOrPrint(const Value& count, const std::vector<std::string>& lines,
                   const std::function<void(double row, const std::string& line)>& print) {
  if (!count.isNil()) return Value(static_cast<int>(lines.size()));
  double row = printRow() + 2;
  for (const std::string& line : lines) print(row++, line);
  return Value();
}

// SZLAZAR and SZALLZAR: the remark of `stem`, centred on 86 columns (left-aligned with the
// installation font).
Value closingRemark(const char* stem, const Value& count, const Value& type, bool invoice) {
  const Value nothing = count.isNil() ? Value() : Value(0);
  std::string letter = "E";
  if (const std::string code = trimmed(type); !code.empty() && VANFILE(std::string(stem) + code + ".TXT")) letter = code;
  if (invoice) {
    if (table::WorkArea* a = table::workAreas().currentArea()) {
      // The customer-order tables name their fields with an "R" in front and are never credit notes.
      const bool orderTable = rt::upper(a->alias()).starts_with("R");
      // Cash is "KP" alone: the code as a three-character field holds it, whatever its width here.
      if (rt::padr(fieldText(*a, orderTable ? "RFIZETMOD" : "FIZETMOD"), 3).starts_with("KP ")) return nothing;
      if (!orderTable && fieldText(*a, "VRENDSZAM").starts_with(kCreditNote)) return nothing;
    }
  }
  const std::string text = contentOf(FILEPATH(std::string(stem) + (foreignCurrency() ? letter : "") + ".TXT"));
  if (rt::isEmpty(Value(text))) return nothing;
  const bool left = !SPECBETU().empty();
  const double base = leftColumn();
  return countOrPrint(count, rt::memoLines(text, 100), [&](double row, const std::string& line) {
    const std::string t(rt::alltrim(line));
    R_SAY(row, left ? base : base + (86.0 - static_cast<double>(rt::utf8Length(t))) / 2, Value(t));
  });
}

// The numbered variants beside the found signature file: the base file first, then each file of
// the same name with a digit before the dot. Returns the names; `help` gets their contents.
std::vector<std::string> signatureVariants(const std::string& found, const std::string& dir, std::vector<std::string>& help) {
  std::vector<std::string> names;
  const size_t dot = found.rfind('.');
  const size_t slash = found.find_last_of("/\\");
  const std::string fileName = found.substr(slash == std::string::npos ? 0 : slash + 1);
  const size_t nameDot = fileName.rfind('.');
  if (dot == std::string::npos || nameDot == std::string::npos || nameDot == 0) return names;
  const std::string mask = rt::upper(fileName.substr(0, nameDot - 1) + "*" + fileName.substr(nameDot));
  std::string where;
  if (!rt::tryResolvePath(rt::taskDataDir(), dir.empty() ? std::string(".") : dir, where)) return names;
  std::vector<std::string> matching;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(where, ec)) {
    std::error_code fe;
    if (!e.is_regular_file(fe)) continue;
    const std::string name = e.path().filename().string();
    if (rt::maskMatch(mask, rt::upper(name))) matching.push_back(name);
  }
  if (matching.size() <= 1) return names;
  std::sort(matching.begin(), matching.end());
  names.push_back(kSignatureFile);
  help.push_back(std::string(rt::ltrim(contentOf(dir + kSignatureFile))));
  for (const std::string& name : matching) {
    const size_t d = name.rfind('.');
    if (d == std::string::npos || d == 0 || !std::isdigit(static_cast<unsigned char>(name[d - 1]))) continue;
    names.push_back(name);
    help.push_back(std::string(rt::ltrim(contentOf(dir + name))));
  }
  return names;
}

}  // namespace

Value SZLAZAR(const Value& count, const Value& type) { return closingRemark("HITFIGY", count, type, true); }

Value SZALLZAR(const Value& count, const Value& type) { return closingRemark("SZALLSZ", count, type, false); }

Value SZLAZAR1(const Value& count, const Value& type) {
  VAB_PROC("SZLAZAR1");
  std::string base = kSignatureFile;
  if (const std::string code = trimmed(type); foreignCurrency() && !code.empty())
    base = base.substr(0, base.size() - 5) + code + ".TXT";
  const std::string found = FILEPATH(base);

  SignatureChoice& kept = report::taskPart<SignatureChoice>();
  table::WorkArea* a = table::workAreas().currentArea();
  const Value key = a && a->fieldCount() >= 1 ? a->fieldGet(1) : Value();
  std::string file = found;
  if (kept.any && kept.key.isString() && key.isString() && kept.key.asString() == key.asString()) {
    file = kept.file;
  } else {
    const size_t slash = found.find_last_of("/\\");
    const std::string dir = slash == std::string::npos ? std::string() : found.substr(0, slash + 1);
    std::vector<std::string> help;
    const std::vector<std::string> names = found.empty() ? std::vector<std::string>() : signatureVariants(found, dir, help);
    if (names.size() > 1) {
      std::vector<Value> entries, texts;
      for (size_t i = 0; i < names.size(); ++i) {
        entries.push_back(Value::array({Value(names[i] + " számla szöveg")}));
        texts.push_back(Value(help[i]));
      }
      const Value spec = Value::array({Value(6), Value(15), Value(16), Value(55), Value(), Value(true), Value(3), Value(1), Value(-1)});
      const int n = static_cast<int>(util::callIfExists("BOXMENU", {Value::array(std::move(entries)), Value::array(std::move(texts)),
                                                                    Value("Számla szöveg típusok"), Value(1), spec})
                                         .numberOr(0));
      util::callIfExists("ABLAKZAR");
      // The chosen file by its own name (whatever its length), in the directory of the base file.
      if (n >= 1 && static_cast<size_t>(n) <= names.size()) file = dir + names[static_cast<size_t>(n) - 1];
    }
    kept.any = true;
    kept.key = key;
    kept.file = file;
  }
  const std::string text = contentOf(file);
  if (file.empty() || rt::isEmpty(Value(text))) return count.isNil() ? Value() : Value(0);
  const double base0 = leftColumn();
  return countOrPrint(count, rt::memoLines(text, 150), [&](double row, const std::string& line) { R_SAY(row, base0, Value(line)); });
}

void FORDADOTERM() {
  static const char* const kLines[] = {
      "Az általános forgalmi adóról szóló 2007. Évi CXXVII. törvény (továbbiakban: Áfa tv.) 2015. január elsejétől hatályos 142. p",
      "(1) bekezdése j) pontja és 6/B számú melléklete alapján az egyéb törvényi feltételek fennállása esetén a fenti termékek",
      "értékesítése is fordított adózás alá tartozik."};
  // Each code goes out on its own, before and after the text it switches.
  PRINTCODES(PR_V(3));
  const double col = leftColumn();
  double row = printRow() + 2;
  for (const char* line : kLines) R_SAY(row++, col, Value(line));
  PRINTCODES(PR_V(4));
}

std::string SPECBETU() { return firmBegins("LOMIB") ? "12.Trebuchet MS" : std::string(); }

void SPECBETUSET() {
  // Elsewhere there is no font to switch to: the segment in use stays.
  const std::string font = SPECBETU();
  if (font.empty()) return;
  ZTEGMENTINIT(Value(font));
  if (auto p = currentRPrinter()) {
    p->lEgzaktIras = Value(false);
    p->setFontWidth(p->fontWidth() - 3);
  }
}

namespace closing_texts_detail {
void reset() { report::taskPart<SignatureChoice>() = SignatureChoice{}; }
}  // namespace closing_texts_detail

VAB_REGISTER(sales_closing_texts) {
  using rt::Args;
  rt::registerFunction("SZLAZAR", [](Args a) { return SZLAZAR(a[1], a[2]); }, 0, 2);
  rt::registerFunction("SZALLZAR", [](Args a) { return SZALLZAR(a[1], a[2]); }, 0, 2);
  rt::registerFunction("SZLAZAR1", [](Args a) { return SZLAZAR1(a[1], a[2]); }, 0, 2);
  rt::registerFunction("FORDADOTERM", [](Args) {
    FORDADOTERM();
    return Value();
  }, 0, 0);
  rt::registerFunction("SPECBETU", [](Args) { return Value(SPECBETU()); }, 0, 0, true);
  rt::registerFunction("SPECBETUSET", [](Args) {
    SPECBETUSET();
    return Value();
  }, 0, 0);
}

}  // namespace vab::sales
