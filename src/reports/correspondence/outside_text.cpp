#include "reports/correspondence/outside_text.h"

#include <filesystem>
#include <system_error>

#include "platform/rt/files.h"
#include "platform/rt/types.h"
#include "util/byname.h"

namespace vab::correspondence {

namespace {

bool binary(const std::string& bytes) {
  for (const unsigned char c : bytes)
    if (c < 32 && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != 26) return true;
  return false;
}

void refuse(const std::string& path) {
  util::callIfExists("RMESSAGEBOX", {rt::Value(), rt::Value(), rt::Value("Hibás szöveg állomány, nem használható: " + path)});
}

}  // namespace

std::optional<std::string> readOutsideText(const std::string& path, size_t limit, bool report) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > limit) {
    if (report) refuse(path);
    return std::nullopt;
  }
  std::string bytes;
  if (!rt::readFile(path, bytes)) return std::nullopt;
  if (bytes.size() > limit || binary(bytes)) {
    if (report) refuse(path);
    return std::nullopt;
  }
  return bytes;
}

}  // namespace vab::correspondence
