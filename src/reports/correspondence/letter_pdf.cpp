#include "reports/correspondence/letter_pdf.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/rt/files.h"
#include "platform/rt/utf8.h"

namespace vab::reports {

namespace fs = std::filesystem;

std::string letterPdfStem(const std::string& stem) {
  static constexpr std::u32string_view kAccented = U"áéíóöőúüűÁÉÍÓÖŐÚÜŰäÄ";
  std::string out;
  for (char32_t c : rt::utf32Of(stem)) {
    const bool ascii = c < 128 && (std::isalnum(static_cast<int>(c)) || c == '_' || c == '-');
    if (ascii || kAccented.find(c) != std::u32string_view::npos) rt::utf8Append(out, c);
  }
  // A leading "-" would read as an option to the programs the file is handed to.
  while (!out.empty() && out.front() == '-') out.erase(out.begin());
  return out.empty() ? std::string("level") : out;
}

std::string letterPdfFolder(const std::string& stored) {
  const fs::path dir = rt::resolveTaskPath(stored);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) return {};
  return dir.string();
}

std::string letterPdfPath(const std::string& folder, const std::string& stem) {
  const std::string base = letterPdfStem(stem);
  for (int n = 1; n < 10000; ++n) {
    const fs::path p = fs::path(folder) / (n == 1 ? base + ".pdf" : base + "_" + std::to_string(n) + ".pdf");
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return p.string();
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

}  // namespace vab::reports
