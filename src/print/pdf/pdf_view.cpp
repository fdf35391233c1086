#include "print/pdf/pdf_view.h"

#include <filesystem>

#include "platform/os/windows_api.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab {

using rt::Value;

bool NYOMTATPDF(const std::string& file, const Value& print) {
  std::string answer = "N";
  if (!print.isLogical()) {
    std::string text = txt("A PDF állományt megnézi vagy nyomtatja ?", "PDF-Dokument anzeigen oder drucken ?",
                           "View or print PDF document ?");
    Value saved;
    if (rt::findVar("cPdfFileName", saved) && !rt::isEmpty(saved)) text += "|" + saved.stringOr("");
    answer = rt::upper(util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text),
                                                          Value(txt("Kilép/Megnéz/Nyomtat", "Zurück/Ansehen/Drucken",
                                                                    "Exit/View/Print")),
                                                          Value(txt("KMN", "ZAD", "EVP"))})
                           .stringOr(""));
  }
  if (answer.empty() || std::string("MNADVP").find(answer[0]) == std::string::npos) return false;
  const std::string path = rt::resolveTaskPath(file);
  // A file the desktop would not take is not reported as handed over.
  if (std::string("NDP").find(answer[0]) != std::string::npos) return os::SHELLPRINTFILE(path);
  return os::SHELLOPENFILE(path);
}

std::string AKEPFILEVAN(const std::string& base) {
  const bool local = rt::upper(util::callIfExists("FELHNEV").stringOr("")) == "TOMIZ";
  for (const char* ext : {".BMP", ".JPG", ".GIF"}) {
    const std::string name = base + ext;
    if (local) {
      std::string path;
      std::error_code ec;
      if (rt::tryResolvePath(rt::taskDataDir(), name, path) && std::filesystem::is_regular_file(path, ec)) return name;
    } else {
      const std::string found = util::callIfExists("FILEPATH", {Value(name)}).stringOr("");
      if (!found.empty()) return found;
    }
  }
  return {};
}

VAB_REGISTER(print_pdf_view) {
  using rt::Args;
  rt::registerFunction("NYOMTATPDF", [](Args a) { return Value(NYOMTATPDF(a[1].stringOr(""), a[2])); }, 0, 2);
  rt::registerFunction("AKEPFILEVAN", [](Args a) { return Value(AKEPFILEVAN(a[1].stringOr(""))); }, 0, 1);
}

}  // namespace vab
