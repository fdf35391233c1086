// FBEMASOL: the accompanying data files of another site copied into the TOVABBIT folder. Each
// copy goes through a temporary name and is compared with its source before it takes its own
// name; only a file that arrived whole is removed at the source, so nothing is lost and nothing
// is taken in twice.
#include "exchange/branch/receive.h"

#include <algorithm>
#include <filesystem>

#include "exchange/branch/screen.h"
#include "exchange/branch/send.h"
#include "exchange/branch/transfer_archive.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "util/array_values.h"

namespace vab::branch {

using rt::Value;
namespace fs = std::filesystem;

namespace {
using util::arr;
}  // namespace

bool FBEMASOL(const Value& withArticles) {
  std::string local;
  std::error_code ec;
  if (!rt::tryResolvePath(rt::taskDataDir(), kForwardFolder, local) ||
      !(fs::is_directory(local, ec) || fs::create_directories(local, ec))) {
    screen::box("", std::string(kForwardFolder) + " alkönyvtár létrehozási hiba !");
    return false;
  }
  const int choice = screen::chooseBox(
      arr({arr({Value("Az \"A:\" lemezegységről")}), arr({Value("A  \"B:\" lemezegységről")}),
           arr({Value("Hálózaton keresztül")})}),
      arr({Value("Adatok bemásolása az \"A:\" lemezegységről"), Value("Adatok bemásolása a \"B:\" lemezegységről"),
           Value("Adatok bemásolása a kommunikációs rendszeren keresztül")}),
      Value("Adatok bemásolása"), Value(1),
      arr({Value(7), Value(20), Value(15), Value(57), Value(), Value(true), Value(3), Value(1), Value::number(-1.0, 1)}));
  screen::close();
  if (choice <= 0) return false;
  const std::string prefix = choice == 1 ? "A:" : choice == 2 ? "B:" : networkFolder();
  const std::string upper = rt::upper(prefix);
  // The files are in place already: the network folder is the transfer folder itself.
  if (upper == "TOVABBIT\\" || upper == "TOVABBIT/") return true;
  std::string source;
  if (prefix.empty() || !rt::tryResolvePath(rt::taskDataDir(), prefix, source) || !fs::is_directory(source, ec)) {
    screen::box("", "A másolás cél területe nem található !");
    return false;
  }

  // The listing is fixed now: a file that turns up meanwhile waits for the next run.
  std::vector<std::string> files;
  std::string articles, codes;
  for (const auto& e : fs::directory_iterator(source, ec)) {
    if (!e.is_regular_file(ec)) continue;
    const std::string name = e.path().filename().string();
    if (rt::fileMaskMatch("0*.DBF", name)) files.push_back(name);
    else if (rt::sameFileName(name, "K_AGTOR.DBF")) articles = name;
    else if (rt::sameFileName(name, "SZALLKOD.TXT")) codes = name;
  }
  std::sort(files.begin(), files.end());

  STATIRDISP("Adatmásolás folyik");
  std::vector<std::string> arrived, failed;
  auto copy = [&](const std::string& name, const std::string& as) {
    for (;;) {
      MASOLIR(prefix + name, std::string(kForwardFolder) + "\\" + as);
      std::string why;
      if (copyVerified((fs::path(source) / name).string(), (fs::path(local) / as).string(), &why)) return true;
      if (!DCOPYERROR()) return false;
    }
  };
  for (const std::string& f : files) {
    if (copy(f, f)) arrived.push_back(f);
    else failed.push_back(f);
    if (!rt::isEmpty(withArticles) && !articles.empty() && !copy(articles, "K_AGTOR.DBF") &&
        std::find(failed.begin(), failed.end(), articles) == failed.end())
      failed.push_back(articles);
  }
  const bool codesArrived = !codes.empty() && copy(codes, "SZALLKOD.TXT");
  if (!codes.empty() && !codesArrived) failed.push_back(codes);
  screen::close();

  // Only the files of this run count: what waits in the folder from before is no proof.
  if (arrived.empty()) {
    std::string text = "A másolás nem volt eredményes, ismételje meg !";
    for (const std::string& f : failed) text += "|" + prefix + f;
    screen::box("", text);
    return false;
  }
  for (const std::string& f : arrived) fs::remove(fs::path(source) / f, ec);
  if (!failed.empty()) {
    std::string text = "A másolás nem volt eredményes, ismételje meg !|A forráson maradt:";
    for (const std::string& f : failed) text += "|" + prefix + f;
    screen::box("", text);
    return false;
  }
  if (codesArrived) fs::remove(fs::path(source) / codes, ec);
  return true;
}

VAB_REGISTER(exchange_branch_receive) {
  rt::registerFunction("FBEMASOL", [](rt::Args a) { return Value(FBEMASOL(a[1])); }, 0, 1);
}

}  // namespace vab::branch
