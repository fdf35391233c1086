// The vab program.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#include <cctype>
#include <filesystem>

#include <stdlib.h>

#include <QApplication>

#include "app/start/startup.h"
#include "db/dict/create.h"
#include "tools/demo/demo_firm.h"
#include "platform/rt/numbers.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/table/server.h"

namespace {

const char* kUsage =
    "usage: vab [SITE [LANGUAGE]]\n"
    "       vab [--version | --help]\n"
    "       vab --create-data DIR --firm NAME --site N\n"
    "       vab --create-data DIR --demo [--firm NAME] [--site N]\n"
    "       vab --create-data URL [--demo] [--firm NAME] [--site N]\n"
    "       vab --copy-data FROM TO\n"
    "\n"
    "  --create-data DIR  make a new data directory DIR with every table, empty, and the site\n"
    "                     record of the firm; refused when DIR already holds tables\n"
    "  --demo             (with --create-data) the demo firm with every part of the system on:\n"
    "                     code tables, two users, partners, articles, a cash desk, documents;\n"
    "                     refused when DIR exists\n"
    "  --create-data URL  the same on a database server (postgresql://[user@]host[:port]/database):\n"
    "                     the tables go there, the other files into the folder vab runs in\n"
    "  --firm NAME        the user firm's name (with --create-data; the demo's: \"Demo Kft.\")\n"
    "  --site N           the site number, 1 or more (with --create-data; the demo's: 1)\n"
    "  --copy-data FROM TO  copy every table of the data directory FROM to the database server\n"
    "                     database TO (postgresql://[user@]host[:port]/database), or back;\n"
    "                     each table is checked record by record against its source; a copy\n"
    "                     that fails leaves nothing of it, and can be run again\n"
    "\n"
    "Without options vab starts on the data directory it is run in; SITE is the own site number,\n"
    "LANGUAGE a marker of the interface language (D: German, E: English).\n";

int usageError(const std::string& what) {
  std::fprintf(stderr, "vab: %s\n%s", what.c_str(), kUsage);
  return 2;
}

bool parseSite(const char* text, int& out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < 1 || v > 1000000) return false;
  out = static_cast<int>(v);
  return true;
}

int copyData(const char* from, const char* to) {
  try {
    const vab::table::server::CopyReport r = vab::table::server::copyData(from, to);
    for (const std::string& note : r.notes) std::printf("vab: %s\n", note.c_str());
    std::printf("vab: copied %zu tables, %llu records, each checked against its source\n", r.tables.size(),
                static_cast<unsigned long long>(r.records));
    return 0;
  } catch (const vab::rt::RuntimeError& e) {
    const auto& i = e.info();
    std::fprintf(stderr, "vab: the data were not copied: %s%s%s\n", i.description.c_str(), i.fileName.empty() ? "" : ": ",
                 i.fileName.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vab: the data were not copied: %s\n", e.what());
    return 1;
  }
}

int createData(const vab::db::NewDataDir& spec, bool demo, bool tell = true) {
  try {
    const vab::db::NewDataDirReport r = demo ? vab::tools::createDemoDataDir(spec) : vab::db::createDataDir(spec);
    if (tell) std::printf("vab: created the data directory %s: %d tables, %d indexes, %zu marker file%s\n", r.dir.c_str(),
                r.tables, r.indexes, r.markerFiles.size(), r.markerFiles.size() == 1 ? "" : "s");
    return 0;
  } catch (const vab::db::DataDirError& e) {
    std::fprintf(stderr, "vab: %s\n", e.what());
    return e.kind() == vab::db::DataDirError::Kind::Refused ? 2 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vab: the data directory was not created: %s\n", e.what());
    return 1;
  }
}

// A firm made on a database server: made as a data directory in a private work folder first,
// then its tables copied to the server (each checked against its source; refused before
// anything is written when the server already holds one), and the data directory's other files
// written to the folder vab runs in, which is the station's data directory (refused before the
// copy when one is there already). Index orders are built where the tables are first opened.
int createOnServer(const vab::db::NewDataDir& spec, bool demo) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string tmpl;
  try {
    vab::table::server::parseAddress(spec.dir);
    tmpl = vab::rt::workDir() + "/create-data-XXXXXX";
  } catch (const vab::rt::RuntimeError& e) {
    // The address is not repeated: it may hold a password.
    std::fprintf(stderr, "vab: %s\n", e.info().description.c_str());
    return 2;
  }
  if (!::mkdtemp(tmpl.data())) {
    std::fprintf(stderr, "vab: cannot make a work folder: %s\n", std::strerror(errno));
    return 1;
  }
  const fs::path temp = tmpl;
  struct Remove {
    fs::path p;
    ~Remove() {
      std::error_code e;
      fs::remove_all(p, e);
    }
  } remove{temp};
  vab::db::NewDataDir inTemp = spec;
  inTemp.dir = (temp / "data").string();
  const int made = createData(inTemp, demo, false);
  if (made != 0) return made;
  std::vector<fs::path> others;
  const fs::path here = fs::current_path(ec);
  for (const fs::directory_entry& e : fs::directory_iterator(inTemp.dir, ec)) {
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == ".DBF" || ext == ".NTX" || ext == ".CDX" || ext == ".FPT" || ext == ".DBT") continue;
    if (fs::exists(here / e.path().filename(), ec)) {
      std::fprintf(stderr, "vab: %s already holds %s: run it in the station's new data directory\n", here.c_str(),
                   e.path().filename().c_str());
      return 2;
    }
    others.push_back(e.path());
  }
  const int copied = copyData(inTemp.dir.c_str(), spec.dir.c_str());
  if (copied != 0) return copied;
  for (const fs::path& o : others) {
    fs::copy(o, here / o.filename(), fs::copy_options::recursive, ec);
    if (ec) {
      std::fprintf(stderr, "vab: cannot write %s: %s\n", (here / o.filename()).c_str(), ec.message().c_str());
      return 1;
    }
  }
  std::printf("vab: the firm is on %s; %zu other file%s written to %s\n", spec.dir.c_str(), others.size(),
              others.size() == 1 ? "" : "s", here.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Two modules registering one name would leave stored texts calling whichever came last.
  if (const std::vector<std::string> twice = vab::rt::duplicateRegistrations(); !twice.empty()) {
    std::string names;
    for (const std::string& n : twice) names += (names.empty() ? "" : ", ") + n;
    std::fprintf(stderr, "vab: functions registered twice: %s\n", names.c_str());
    return 1;
  }
  const char* dir = nullptr;
  const char* firm = nullptr;
  const char* site = nullptr;
  bool demo = false;
  std::vector<std::string> params;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a.empty() || a[0] != '-' || (a.size() > 1 && a[1] != '-' && !std::isalpha(static_cast<unsigned char>(a[1])))) {
      // The start parameters: the own site and the language marker (".F." counts as one).
      if (params.size() >= 2) return usageError("too many start parameters");
      params.emplace_back(a);
      continue;
    }
    if (a == "--help" || a == "-h") {
      std::printf("vab %s\n%s", VAB_VERSION, kUsage);
      return 0;
    }
    if (a == "--version") {
      std::printf("vab %s\n", VAB_VERSION);
      return 0;
    }
    if (a == "--copy-data") {
      if (i + 2 >= argc) return usageError("--copy-data needs FROM and TO");
      if (argc != 4) return usageError("--copy-data goes alone");
      return copyData(argv[i + 1], argv[i + 2]);
    }
    if (a == "--demo") {
      if (demo) return usageError("--demo given twice");
      demo = true;
      continue;
    }
    const char** slot = a == "--create-data" ? &dir : a == "--firm" ? &firm : a == "--site" ? &site : nullptr;
    if (!slot) return usageError("unknown argument '" + std::string(a) + "'");
    if (*slot) return usageError(std::string(a) + " given twice");
    if (i + 1 >= argc) return usageError(std::string(a) + " needs a value");
    *slot = argv[++i];
  }
  if (dir || firm || site || demo) {
    if (!dir) return usageError(demo && !firm && !site ? "--demo goes with --create-data" : "--firm and --site go with --create-data");
    // The demo firm has a name and a site of its own; a real firm's are never guessed.
    if (demo && !firm) firm = "Demo Kft.";
    if (demo && !site) site = "1";
    if (!firm) return usageError("--create-data needs --firm NAME");
    if (!site) return usageError("--create-data needs --site N");
    vab::db::NewDataDir spec;
    spec.dir = dir;
    spec.firm = firm;
    if (!parseSite(site, spec.site)) return usageError("--site needs a whole number of 1 or more");
    const bool server = vab::table::server::isServerPath(spec.dir);
    if (!demo) return server ? createOnServer(spec, false) : createData(spec, false);
    // The demo's invoices are printed with the program's fonts, on no screen: nobody answers
    // this run.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!vab::rt::keepNumbersLocaleFree()) {
      std::fprintf(stderr, "vab: the C library's number format cannot be set to the decimal point\n");
      return 1;
    }
    const int code = server ? createOnServer(spec, true) : createData(spec, true);
    std::fflush(nullptr);
    std::_Exit(code);
  }
  QApplication app(argc, argv);
  // Qt has handed the environment's locale to the C library; numbers in tables, keys and compiled
  // texts keep their point on every station whatever its language.
  if (!vab::rt::keepNumbersLocaleFree()) {
    std::fprintf(stderr, "vab: the C library's number format cannot be set to the decimal point\n");
    return 1;
  }
  vab::runStartHooks();
  const int code = vab::MAIN(params.size() > 0 ? params[0] : std::string(), params.size() > 1 ? params[1] : std::string());
  std::fflush(nullptr);
  // Every table is closed by now; function threads that were still open are not waited for.
  std::_Exit(code);
}
