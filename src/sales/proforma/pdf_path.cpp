// Where the PDF copy of a pro-forma invoice lies.
#include "sales/proforma/pdf_path.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/rt/files.h"
#include "platform/rt/strings.h"
#include "util/value_text.h"

namespace vab::proforma {

namespace {

std::string upperSlashed(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

std::string installFolderName() {
  if (const char* s = std::getenv("VAB_INSTALL_FOLDER"); s && *s) return s;
  return "VAB";
}

std::string folderPrefix(const std::string& dir, const std::string& installFolder) {
  const std::string name = upperSlashed(installFolder);
  if (name.empty()) return {};
  const std::string path = upperSlashed(dir);
  if (path.find(name + "/") != std::string::npos) return "../../";
  if (path.find(name) != std::string::npos) return "../";
  return {};
}

std::string pdfFileName(const rt::Value& order, const rt::Value& payer) {
  std::string code = payer.isNumeric() ? LTRIMSTR(payer) : std::string(rt::ltrim(DATATOSTR(payer)));
  return "E" + DATATOSTR(order) + "_" + code + ".pdf";
}

std::string pdfPath(const rt::Value& order, const rt::Value& payer, const std::string& dir) {
  const std::string base = dir.empty() ? rt::taskDataDir() : dir;
  std::filesystem::path p(base);
  p /= folderPrefix(base, installFolderName());
  p /= "ESZLAPDF";
  p /= pdfFileName(order, payer);
  return p.lexically_normal().string();
}

}  // namespace vab::proforma
