#include "purchase/supplies/forwarding.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/partner_files.h"
#include "util/workarea_save.h"

namespace vab::purchase::supplies {

using rt::Args;
using rt::Value;
namespace fs = std::filesystem;

namespace {

const char* const kPrefix = "Az áruforgalmi bizonylat állomány ";

Value box(const std::string& text, const Value& title = {}, const Value& letters = {}) {
  return rt::callFunction("RMESSAGEBOX", {Value(), title, Value(text), Value(), letters});
}
bool yes(const Value& answer) {
  const std::string a = rt::upper(answer.stringOr(""));
  return a == "I" || a == "J" || a == "Y";
}

// A table file of the folder with its memo file, both removed.
void removeTable(const fs::path& dbf) {
  std::error_code ec;
  fs::remove(dbf, ec);
  for (const char* ext : {".DBT", ".dbt", ".FPT", ".fpt"}) fs::remove(fs::path(dbf).replace_extension(ext), ec);
}

// The folder in the task's data directory, made when missing; empty (and said) when it cannot be.
std::string folderPath(const std::string& name) {
  const std::string path = rt::resolveTaskPath(name);
  std::error_code ec;
  if (!fs::is_directory(path, ec)) {
    fs::create_directories(path, ec);
    if (!fs::is_directory(path, ec)) {
      box(name + " alkönyvtár létrehozási hiba !");
      return {};
    }
  }
  return path;
}

// The file of that name in the folder as it stands there (any case), else the name as given.
fs::path inFolder(const std::string& folder, const std::string& name) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (rt::upper(e.path().filename().string()) == rt::upper(name)) return e.path();
  return fs::path(folder) / name;
}

}  // namespace

std::string forwardedFileName(const std::string& voucher) {
  std::string name(rt::alltrim(voucher));
  if (rt::utf8Length(name) > 8) name = std::string(rt::alltrim(rt::utf8Mid(name, 2)));
  return name + ".DBF";
}

std::string forwardingFolder(int site) {
  if (site == 0) return "TOVABBIT";
  std::string digits = rt::fixedText(site, 0);
  if (digits.size() < 2) digits = "0" + digits;
  return "TOVABB" + digits;
}

bool ASZAMGYUJT(const Value& list, const Value& value) {
  if (list.isArray()) list.asArray()->items.push_back(value);
  return true;
}

void FORGTOV(const Value& voucherArg) {
  VAB_PROC("FORGTOV");
  const std::string voucher = voucherArg.stringOr("");
  const Value forg = rt::publics::get("forg"), agtor = rt::publics::get("agtor");
  auto& areas = table::workAreas();
  Value save, forgArea;
  if (!DBSET(forg, save, Value(1), &forgArea)) {
    if (save.isArray()) DBREST(save);
    return;
  }
  struct Back {
    Value& save;
    ~Back() { DBREST(save); }
  } back{save};
  table::WorkArea* mv = areas.area(static_cast<int>(forgArea.numberOr(0)));
  const int noteOrder = mv->order();
  const uint32_t noteRec = mv->recNo();
  const int width = mv->fieldCount() >= 9 ? mv->fieldDef(9).len : 10;
  const std::string key = rt::padr(voucher, static_cast<size_t>(width));

  // The voucher's lines in voucher-number order where the table has it.
  const bool byVoucher = mv->orderCount() >= 6;
  if (mv->eof()) mv->goTop();
  if (byVoucher) {
    mv->setOrder(6);
    mv->seek(Value(key), false);
  } else {
    mv->goTo(noteRec);
  }
  const auto putBack = [&] {
    mv->setOrder(noteOrder);
    mv->goTo(noteRec);
  };
  if (mv->eof() || mv->fieldGet(9).stringOr("") != key) {
    putBack();
    box(std::string(kPrefix) + "elkészítése nem sikerült !|Ismételje meg !");
    return;
  }
  const Value kind = lookup::KODKIF(rt::publics::get("mozgas"), mv->fieldGet(2), Value(3), Value(false));
  if (std::string(rt::alltrim(kind.stringOr(""))) != "-") {
    putBack();
    box("Csak kiadási bizonylatról készíthető kísérő adatállomány !");
    return;
  }
  const int site = mv->fieldCount() >= 10 ? static_cast<int>(mv->fieldGet(10).numberOr(0)) : 0;
  const std::string folderName = forwardingFolder(site);
  const std::string folder = folderPath(folderName);
  if (folder.empty()) {
    putBack();
    return;
  }
  const std::string fileName = forwardedFileName(voucher);
  const fs::path target = inFolder(folder, fileName);
  std::error_code ec;
  if (fs::exists(target, ec)) {
    if (!yes(box(std::string(kPrefix) + "létezik !|Felülírja ?", Value(), Value("IN")))) {
      putBack();
      return;
    }
  }
  const Value status = util::callIfExists("STATIRDISP", {Value("Bizonylat adatok másolása")});
  util::callIfExists("MASOLIR", {Value(fileName), Value(folder)});

  // Written beside the target and renamed onto it, so a copy or an import never meets half a file.
  const std::string stem = "~" + std::to_string(::getpid()) + "_" + fs::path(fileName).stem().string();
  const fs::path temp = fs::path(folder) / (stem + ".DBF");
  removeTable(temp);
  auto codes = Value::array();
  table::CopySpec spec;
  spec.path = temp.string();
  spec.next = 10000;
  spec.forCond = rt::CodeBlock::fromFunction([mv, key, codes](Args) {
    if (mv->fieldGet(9).stringOr("") != key) return Value(false);
    return Value(ASZAMGYUJT(codes, mv->fieldGet(6)));
  }, "{||FBIZSZAM==cBiz.and.ASZAMGYUJT(aCikk,FCIKK)}");
  bool written = false;
  try {
    table::copyTo(*mv, spec);
    written = true;
  } catch (const rt::RuntimeError& e) {
    box(std::string(kPrefix) + "elkészítése nem sikerült !|" + e.info().description);
  }
  putBack();
  if (written) {
    removeTable(target);
    for (const char* ext : {".DBT", ".dbt", ".FPT", ".fpt"}) {
      const fs::path memo = fs::path(temp).replace_extension(ext);
      if (fs::exists(memo, ec)) fs::rename(memo, fs::path(target).replace_extension(rt::upper(ext)), ec);
    }
    fs::rename(temp, target, ec);
    if (ec) written = false;
  }
  removeTable(temp);

  // The articles of the lines, one record per line, into the folder's article file.
  if (written) {
    Value artSave, artArea;
    if (DBSET(agtor, artSave, Value(1), &artArea)) {
      table::WorkArea* art = areas.area(static_cast<int>(artArea.numberOr(0)));
      const fs::path articles = inFolder(folder, "K_AGTOR.DBF");
      int out = 0;
      try {
        util::QuietErrors quiet;
        if (!fs::exists(articles, ec)) table::createTable(articles.string(), art->structure());
        out = areas.use({articles.string(), "K_AGTOR", false, false, {}});
      } catch (const rt::RuntimeError&) {
        out = 0;
      }
      if (out == 0) {
        box("A K_AGTOR.DBF állomány nem nyitható meg !|Az áruadatok nem kerültek kiírásra.");
      } else {
        table::WorkArea* ka = areas.area(out);
        const int n = std::min(ka->fieldCount(), art->fieldCount());
        for (const Value& code : codes.asArray()->items) {
          if (!art->seek(code, false)) continue;
          if (!ka->append()) continue;
          for (int f = 1; f <= n; ++f)
            if (ka->fieldDef(f).type == art->fieldDef(f).type) ka->fieldPut(f, art->fieldGet(f));
        }
        ka->commit();
        areas.close(out);
      }
      DBREST(artSave);
    }
  }
  if (status.isObject()) util::callIfExists("ABLAKZAR", {status});

  if (!written || !fs::exists(target, ec)) {
    box(std::string(kPrefix) + "elkészítése nem sikerült !|Ismételje meg !");
    return;
  }
  if (yes(box("A kimásolás floppyra indítható ?", Value(), Value("IN")))) {
    if (rt::functionExists("FMASOL")) {
      rt::callFunction("FMASOL", {Value(fileName), Value(folderName + "\\"), Value(true)});
      rt::callFunction("FMASOL", {Value("K_AGTOR.DBF"), Value(folderName + "\\"), Value(true)});
    } else {
      box("A kimásolás nem érhető el ebben a változatban:|az állományok a " + folderName + " mappában maradtak.");
    }
  } else {
    box(std::string(kPrefix) + "elkészítése megtörtént !", Value("Rendben !"));
  }
}

VAB_REGISTER(purchase_forwarding) {
  rt::registerFunction("FORGTOV", [](Args a) { FORGTOV(a[1]); return Value(); }, 1, 1);
  rt::registerFunction("ASZAMGYUJT", [](Args a) { return Value(ASZAMGYUJT(a[1], a[2])); }, 2, 2);
}

}  // namespace vab::purchase::supplies
