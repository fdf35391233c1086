#include "sales/helpers/document_folders.h"

#include <algorithm>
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
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/codepage_conv.h"

namespace vab::sales {

namespace fs = std::filesystem;
using rt::Value;
using util::callIfExists;

namespace document_folders_detail {

std::string dataDriveRoot() {
  std::error_code ec;
  const std::string dir = rt::taskDataDir();
  const fs::path data = fs::weakly_canonical(dir, ec);
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const auto r = rt::driveRoot(letter);
    if (!r) continue;
    const fs::path root = fs::weakly_canonical(*r, ec);
    const fs::path rel = data.lexically_relative(root);
    if (!rel.empty() && *rel.begin() != "..") return root.string();
  }
  return dir;
}

std::string folderName(const std::string& name) {
  static const std::string kKept =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZÁÉÍÓÖŐÚÜŰabcdefghijklmnopqrstuvwxyzáéíóöőúüű0123456789";
  std::string out;
  for (size_t i = 0; i < name.size();) {
    const size_t len = std::max<size_t>(1, rt::utf8CharLen(name, i));
    const std::string ch = name.substr(i, len);
    if (kKept.find(ch) != std::string::npos) out += ch;
    i += len;
  }
  return out;
}

}  // namespace document_folders_detail

using namespace document_folders_detail;

namespace {

// Inside the folder (after resolving links and ".."), or the folder itself.
bool within(const fs::path& p, const std::string& folder) {
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(folder, ec);
  if (ec || base.empty()) return false;
  const fs::path rel = p.lexically_relative(base);
  return !rel.empty() && *rel.begin() != "..";
}

// Document folders lie in the data directory or on a mapped drive; a path from a setting that
// points anywhere else is not made.
bool allowedFolder(const std::string& real) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(real, ec);
  if (ec || p.empty()) return false;
  if (within(p, rt::taskDataDir()) || within(p, dataDriveRoot())) return true;
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (const auto r = rt::driveRoot(letter); r && within(p, *r)) return true;
  return false;
}

void folderError(const std::string& path) {
  callIfExists("RMESSAGEBOX", {Value(), Value("Hiba !"), Value(path + " alkönyvtár létrehozási hiba !")});
}

std::string withoutTrailingSeparator(std::string p) {
  while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  return p;
}

}  // namespace

bool DIRCREATE(const std::string& path) {
  VAB_PROC("DIRCREATE");
  std::string real;
  if (path.empty() || !rt::tryResolvePath(rt::taskDataDir(), path, real) || !allowedFolder(real)) {
    folderError(path);
    return false;
  }
  std::error_code ec;
  if (fs::is_directory(real, ec)) return true;
  if (DIRMAKE(withoutTrailingSeparator(real))) return true;
  folderError(path);
  return false;
}

std::string KAKUPARTDIR(const Value& code) {
  VAB_PROC("KAKUPARTDIR");
  const Value partner = util::varValue("partner");
  auto fieldText = [&](int n) {
    return std::string(rt::rtrim(lookup::KODKIF(partner, code, Value(n), Value(false)).stringOr("")));
  };
  const std::string name = TO_WIN(folderName(fieldText(3) + fieldText(25)));
  // A partner without a name has no folder of its own: "Partnerek" itself is never handed out.
  if (name.empty()) return {};
  std::string partners;
  if (!rt::tryResolvePath(dataDriveRoot(), "Partnerek", partners)) return {};
  const std::string folder = withoutTrailingSeparator(partners) + "/" + name;
  return DIRCREATE(folder) ? folder : std::string();
}

namespace {

// One document table walked in number order; every living document with its test field filled
// is printed once more. A print routine that this edition lacks is said once, not per document.
void printAll(const char* table, const char* text, int testField, const char* printer, const std::string& what,
              const std::function<std::vector<Value>(table::WorkArea&)>& args) {
  const Value desc = util::varValue(table);
  if (!rt::functionExists(printer)) {
    util::callOrSay(printer, {}, what);
    return;
  }
  if (!DBSELECT(desc, Value(false), Value(1))) return;
  table::WorkArea* w = table::workAreas().currentArea();
  const int area = w ? w->number() : 0;
  callIfExists("MOZIZ", {Value("E"), Value(text)});
  long long count = 0;
  for (w->goTop(); w && !w->eof();) {
    if (!w->deleted() && !rt::isEmpty(w->fieldGet(testField))) {
      const uint32_t rec = w->recNo();
      std::vector<Value> a = args(*w);
      rt::callFunction(printer, rt::Args(std::span<Value>(a)));
      DBSELECT(desc, Value(false), Value(1));
      w = table::workAreas().area(area);
      if (!w) break;
      w->goTo(rec);
      rt::taskSleep(200);
    }
    callIfExists("MOZIZ", {Value::number(static_cast<double>(++count))});
    if ((w = table::workAreas().area(area))) w->skip(1);
  }
  callIfExists("MOZIZ", {Value("U")});
}

}  // namespace

void KAKUPDF() {
  VAB_PROC("KAKUPDF");
  // PDF output for this run's own prints only: another window keeps printing where it did.
  rt::PrivateScope scope;
  scope.declare("SMPdf", Value(true));
  printAll("szlafej", "Számla pdf-ek készítése", 2, "SZAMLANYOM", "A számla nyomtatása", [](table::WorkArea& w) {
    return std::vector<Value>{w.fieldGet(1), Value(), Value(rt::isEmpty(w.fieldGet(3)))};
  });
  printAll("rendfej", "Rendelés pdf-ek készítése", 2, "LEVELP", "A rendelés nyomtatása", [](table::WorkArea& w) {
    return std::vector<Value>{w.fieldGet(2), Value(false)};
  });
  printAll("rendfeja", "Ajánlat pdf-ek készítése", 2, "LEVELP", "Az ajánlat nyomtatása", [](table::WorkArea& w) {
    return std::vector<Value>{w.fieldGet(2), Value(true)};
  });
}

VAB_REGISTER(sales_document_folders) {
  using rt::Args;
  rt::registerFunction("DIRCREATE", [](Args a) { return Value(DIRCREATE(a[1].stringOr(""))); }, 1, 1);
  rt::registerFunction("KAKUPARTDIR", [](Args a) { return Value(KAKUPARTDIR(a[1])); }, 1, 1);
  rt::registerEntryPoint("KAKUPDF", [](Args) { KAKUPDF(); return Value(); }, 0, 0);
}

}  // namespace vab::sales
