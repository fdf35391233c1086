#include "exchange/branch/import.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <memory>

#include "db/access/access.h"
#include "db/access/journal_file.h"
#include "exchange/branch/import_documents.h"
#include "exchange/branch/merge_rules.h"
#include "exchange/branch/transfer_archive.h"
#include "platform/os/archive.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/environment.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::branch {

using rt::Args;
using rt::Value;
namespace fs = std::filesystem;

namespace {

constexpr int kEsc = 27, kAccepted = 3;

using vab::say;
std::string ask(const std::string& text, const std::string& answers) {
  const Value a = util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text), Value(), Value(answers)});
  std::string s = a.stringOr("");
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
bool sw(const char* name) { return util::logicalIfExists(name, {}, false); }

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A folder of the data directory by name, any case; "" when absent.
std::string dataFolder(const std::string& name) {
  const std::string base = journal::dataDir();
  DIR* d = opendir(base.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = readdir(d)) {
    if (upper(e->d_name) == upper(name)) {
      found = base + "/" + e->d_name + "/";
      break;
    }
  }
  closedir(d);
  return found;
}

// The folder a source letter names: "H" the data directory, another letter its drive-map folder.
std::string sourceFolder(char letter) {
  if (letter == 'H') return journal::dataDir() + "/";
  if (auto root = rt::driveRoot(letter)) return *root + (root->empty() || root->back() == '/' ? "" : "/");
  return {};
}

// The branch's archive at a source ("" when none).
std::string findArchive(const std::string& folder, const std::string& id) { return findBranchArchive(folder, id); }

// A fresh private folder of the data directory that the archive is unpacked into.
struct Staging {
  std::string path;
  ~Staging() {
    if (path.empty()) return;
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  bool make() {
    std::string tmpl = journal::dataDir() + "/.fogad_XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return false;
    path = std::string(buf.data()) + "/";
    return true;
  }
};

// The files an archive may carry: the tables the import reads, their memo files, and the
// stock-taking files (LEL or RAK followed by digits).
bool knownEntry(const std::string& name) {
  static const char* const kTables[] = {"SZLAFEJ", "SZLATET", "SZALLFEJ", "SZALLTET", "BSZFEJ",  "BSZTET",  "FORG",
                                        "SRENDFEJ", "SRENDTET", "PARTNER", "AGTOR",  "RAKTAR",  "GEP",     "MLAP",
                                        "PTARFEJ", "PTARTET",  "KSZAMBAN", "BESZALL", "KGYKSZL", "MFOGAD"};
  const std::string n = upper(name);
  const auto dot = n.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string stem = n.substr(0, dot), ext = n.substr(dot);
  if (ext != ".DBF" && ext != ".DBT" && ext != ".FPT") return false;
  for (const char* t : kTables)
    if (stem == t) return true;
  if (stem.size() > 3 && (stem.rfind("LEL", 0) == 0 || stem.rfind("RAK", 0) == 0))
    return stem.find_first_not_of("0123456789", 3) == std::string::npos;
  return false;
}

// Unpacks the archive into the staging folder, every entry checked first; false with the
// message shown.
bool unpack(const std::string& archive, const std::string& folder) {
  const os::UnpackResult r = unpackTransferArchive(archive, knownEntry, folder.substr(0, folder.size() - 1));
  if (!r.ok) say("A kirendeltség adatállománya nem bontható ki, a feldolgozás nem lehetséges !|" + r.message);
  return r.ok;
}

// The dialog: branch id and source. False on Esc.
bool dialog(std::string& id, char& source, const std::string& allowed, const std::string& prompt) {
  if (!rt::functionExists("READMODALR")) return false;
  Value oldGetList;
  const bool had = rt::findVar("GetList", oldGetList);
  const Value getList = Value::array();
  if (had) rt::assignVar("GetList", getList);
  auto cid = std::make_shared<Value>(Value("  "));
  auto csrc = std::make_shared<Value>(Value("H"));
  auto blockOf = [](std::shared_ptr<Value> v, const char* src) {
    return Value(rt::CodeBlock::fromFunction([v](Args b) {
      if (b.count() >= 1 && !b[1].isNil()) *v = b[1];
      return *v;
    }, src));
  };
  const Value validSource(rt::CodeBlock::fromFunction([csrc, allowed](Args) {
    const std::string s = csrc->stringOr(" ");
    return Value(!s.empty() && s[0] != ' ' && allowed.find(s[0]) != std::string::npos);
  }, "{||cForras$cJoForras}"));
  util::callIfExists("ABLAKNYIT", {Value::array({Value(6), Value(18), Value(13), Value(62), Value(), Value(true), Value(3), Value(1)}),
                                   Value::array({Value("Adat összemásolás"), util::callIfExists("WMG", {Value("KJ")})})});
  bool ok = false;
  for (;;) {
    util::callIfExists("SAYGEN", {Value(), Value(), Value(), Value(1), Value(2), Value("A kirendeltség azonosítója")});
    getList.asArray()->items.push_back(util::callIfExists(
        "GETGEN", {Value(), Value(), Value(), Value(1), Value(29), Value(), Value(), blockOf(cid, "{|x|if(x==NIL,cAzon,cAzon:=x)}"), Value("cAzon"), Value("99")}));
    util::callIfExists("SAYGEN", {Value(), Value(), Value(), Value(2), Value(2), Value(prompt)});
    getList.asArray()->items.push_back(util::callIfExists(
        "GETGEN", {Value(), Value(), Value(), Value(2), Value(29), Value(), validSource, blockOf(csrc, "{|x|if(x==NIL,cForras,cForras:=x)}"), Value("cForras"), Value("!")}));
    const int key = static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value()}).numberOr(kEsc));
    getList.asArray()->items.clear();
    if (key == kEsc) break;
    if (key != kAccepted) continue;
    const auto bid = branchId(cid->stringOr(""));
    const std::string s = csrc->stringOr("H");
    if (!bid || s.empty()) continue;
    const std::string found = findArchive(sourceFolder(s[0]), *bid);
    if (found.empty()) {
      say("A megadott kirendeltség adata nem található !|" + *bid + "VABDBF.ARJ");
      continue;
    }
    id = *bid;
    source = s[0];
    ok = true;
    break;
  }
  util::callIfExists("ABLAKZAR");
  if (had) rt::assignVar("GetList", oldGetList);
  return ok;
}

}  // namespace

std::optional<std::string> branchId(const std::string& typed) {
  // The entry is a number: "3 " and " 3" are branch 03; blanks alone give "00".
  const std::string id = typedBranchId(typed);
  if (!validBranchId(id)) return std::nullopt;
  return id;
}

std::vector<const ImportSection*> importOrder(const ImportFrame& frame) {
  std::vector<const ImportSection*> out;
  if (!frame.restricted)
    for (const auto* s : documentSections()) out.push_back(s);
  for (const char* name : {kSectionPartners, kSectionArticles, kSectionStock, kSectionMachines, kSectionWorksheets}) {
    if (const ImportSection* s = importSection(name)) out.push_back(s);
  }
  // Without the central cash tables the run ends here: no receipt record, no stock-taking files.
  if (!VANFILE("PTARFEJ.DBF")) return out;
  for (const char* name : {kSectionCash, kSectionLots, kSectionLotUse, kSectionReceiptLog, kSectionStockTaking}) {
    if (const ImportSection* s = importSection(name)) out.push_back(s);
  }
  return out;
}

bool DATAIMPORT(const Value& keepFolder, const Value& restricted, const Value& branch) {
  rt::ShowDeletedScope showDeleted(true);
  rt::PrivateScope privates;
  finishStoppedImports();

  ImportFrame frame;
  frame.lRazun = sw("LRAZUN");
  frame.restricted = restricted.isString() ? !restricted.asString().empty() && restricted.asString().find_first_not_of(' ') != std::string::npos
                                           : !restricted.isNil() && !(restricted.isLogical() && !restricted.asLogical());
  frame.lBik = firmBegins("B.I.K");
  frame.lTetotKp = util::markerFileFound("TETOT_KP.TXT");
  const bool byCaller = branch.isString() && !branch.asString().empty();

  std::string id;
  char source = 'H';
  if (byCaller) {
    const auto b = branchId(branch.asString());
    if (!b) return false;
    id = *b;
  } else if (!frame.lRazun) {
    // Source letters: diskettes, the data directory, the USB letter of "USBDRIVE.TXT", removable drives.
    std::string allowed = "ABH", prompt = "Adatforrás A/B megh./Helyi";
    const std::string usbFile = FILEPATH("USBDRIVE.TXT");
    if (!usbFile.empty()) {
      std::string t;
      rt::readFile(realPath(usbFile), t);
      if (!t.empty() && t[0] != ' ' && std::isalpha(static_cast<unsigned char>(t[0]))) {
        const char l = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
        allowed += l;
        const auto at = prompt.find("B megh");
        if (at != std::string::npos) prompt.replace(at, 6, std::string("B/") + l + " mh");
      }
    }
    const std::string usb = VANUSBDRIVE().stringOr("");
    for (char l : usb) {
      if (l == ' ') continue;
      prompt += std::string("/") + l;
      allowed += l;
    }
    if (usb.find_first_not_of(' ') != std::string::npos) prompt += " USB";
    if (!dialog(id, source, allowed, prompt)) return false;
  }
  if (id.empty()) id = "01";

  // The received tables: a fresh private folder the archive is unpacked into, or the folder as it lies.
  Staging staging;
  if (!keepFolder.isNil()) {
    frame.cFogadDir = dataFolder(byCaller ? "FOGAD" : "TOVABBIT");
    if (frame.cFogadDir.empty()) {
      say("A fogadó könyvtár nem található.");
      return false;
    }
  } else {
    const std::string archive = findArchive(sourceFolder(source), id);
    if (archive.empty()) {
      say("A megadott kirendeltség adata nem található !|" + id + "VABDBF.ARJ");
      return false;
    }
    if (!staging.make()) {
      say("A fogadó könyvtár nem hozható létre.");
      return false;
    }
    if (!unpack(archive, staging.path)) return false;
    frame.cFogadDir = staging.path;
  }
  frame.cAzon = id;
  frame.nKirTelep = std::atoi(id.c_str());
  frame.nTelepkod = frame.nKirTelep;
  privates.declare("nTelepkod", Value(frame.nTelepkod));

  if (frame.lRazun || util::markerFileFound("UJRAFELD.TXT")) {
    const std::string a = ask("A korábban begyűjtött adatokat is felülírja ?", "IN");
    if (a.empty() || (a[0] != 'I' && a[0] != 'N')) return false;
    frame.lFelulir = a[0] == 'I';
  }

  std::vector<const ImportSection*> order;
  if (LLUFUGOZ() && receivedExists(frame, "SRENDFEJ")) order.push_back(supplierOrderSection());
  else order = importOrder(frame);

  Refusal refusal;
  const bool ok = runSections(frame, order, &refusal);
  table::workAreas().closeAll();
  if (!ok && !(refusal.file.empty() && refusal.reason.empty())) say(refusal.text());
  return ok;
}

namespace {

// An archive merged whole goes, an ARJ set with every further volume (NAME.A01, NAME.A02 …, in
// the case of the first volume's extension).
void eraseArchive(const std::string& archive) {
  ::unlink(archive.c_str());
  const fs::path first(archive);
  const std::string ext = first.extension().string();
  if (upper(ext) != ".ARJ") return;
  for (int n = 1; n <= 99; ++n) {
    const std::string number = (n < 10 ? "0" : "") + std::to_string(n);
    fs::path volume = first;
    volume.replace_extension(std::string(".") + ext[1] + number);
    if (::unlink(volume.c_str()) != 0) break;
  }
}

}  // namespace

void RABEMAS() {
  const std::string dir = journal::dataDir() + "/";
  bool any = false;
  for (int n = 1; n <= 10; ++n) {
    const std::string id = (n < 10 ? "0" : "") + std::to_string(n);
    const std::string archive = findArchive(dir, id);
    if (archive.empty()) continue;
    any = true;
    // The archive goes only once it was merged whole; a refused one waits for the clerk.
    if (DATAIMPORT(Value(), Value(), Value(id))) eraseArchive(archive);
  }
  // A menu function that found nothing to do says so.
  if (!any) say("Nincs beolvasandó kirendeltségi adatállomány !");
}

VAB_REGISTER(exchange_branch_import) {
  rt::registerEntryPoint("DATAIMPORT", [](Args a) {
    return Value(DATAIMPORT(a[1], a[2], a[3]));
  }, 0, 4);
  rt::registerEntryPoint("RABEMAS", [](Args) {
    RABEMAS();
    return Value();
  }, 0, 0);
  // The program's start finishes a merge a stopped station left, as it does stopped documents.
  rt::registerFunction("DATAIMPBEFEJEZ", [](Args) { return Value(finishStoppedImports()); }, 0, 0);
}

}  // namespace vab::branch
