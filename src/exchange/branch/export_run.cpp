// DATAEXPORT: the branch's transfer to the head office. The log's last record gives the start
// keys; the tables are copied into the forwarding folder, packed into the branch's archive and
// sent; only a transfer that was sent gets its log record, so an interrupted or failed one is
// sent again from the same keys next time.
#include <filesystem>

#include "exchange/branch/screen.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/rt/error.h"
#include "db/access/access.h"
#include "db/common/helpers.h"
#include "exchange/branch/export.h"
#include "exchange/branch/send.h"
#include "exchange/branch/transfer_archive.h"
#include "exchange/branch/transfer_log.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/switches.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/array_values.h"

namespace vab::branch {

using rt::Value;
namespace fs = std::filesystem;

namespace {

using util::arr;
bool beginsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

Value descriptor(const char* var) {
  const Value d = util::varValue(var);
  return TableDesc::isDescriptor(d) ? d : Value();
}

// The site number from the invoice headers: the first non-empty KTELEPKOD of 10 or less, else
// the smallest of it and the next ten.
double siteFromInvoices() {
  const Value desc = descriptor("szlafej");
  if (desc.isNil() || !DBSELECT(desc, Value(false), Value(1))) return 0;
  table::WorkArea& a = *table::workAreas().currentArea();
  const int pos = a.fieldPos("KTELEPKOD");
  double candidate = 0;
  if (pos > 0) {
    a.goTop();
    while (!a.eof() && !rt::isEmpty(a.fieldGet(pos))) {
      candidate = a.fieldGet(pos).numberOr(0);
      a.skip();
      if (candidate <= 10) break;
      for (int i = 0; i < 10 && !a.eof(); ++i, a.skip()) {
        const double v = a.fieldGet(pos).numberOr(0);
        if (v < candidate) candidate = v;
      }
    }
    a.goTop();
  }
  return candidate;
}

bool plainFileHere(const std::string& name, std::string* path = nullptr) {
  std::string p;
  if (!rt::tryResolvePath(rt::taskDataDir(), name, p) || !fs::is_regular_file(p)) return false;
  if (path) *path = p;
  return true;
}

// A key the clerk pressed while a table was copied, taken without a wait: the events ahead of
// it (a focus change of the window closed before) are handed on to their targets first, so they
// never hide it from TBEFEJ, which reads the last key.
void takeWaitingKey() {
  try {
    if (gui::onGuiThread()) gui::yield();
    for (size_t n = gui::pendingEvents(); n > 0; --n) {
      const gui::Event e = gui::nextEvent(0);
      if (e.code == gui::ev::None || gui::keyOf(e) != 0) break;
      gui::dispatchEvent(e);
    }
  } catch (const rt::RuntimeError&) {
  }
}

// The step of one table: its descriptor, the end field of its range (0: none), whether the
// export looks for Esc after it.
struct Step {
  const char* var;
  int endField;
  bool escAfter;
};

// The e-mail transfer: every archive file through the mail module; true when each answered .T..
bool sendByMail(const std::string& folder, bool& tried) {
  tried = false;
  if (!rt::functionExists("KMAILKULD")) return false;
  if (screen::box("Adattovábbítás", "Az internetek keresztül az adattovábbítás|indítható ?", "IN") != "I")
    return false;
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string ext = rt::upper(e.path().extension().string());
    if (e.is_regular_file(ec) && ext.rfind(".7", 0) == 0) files.push_back(e.path().filename().string());
  }
  if (files.empty()) return false;
  tried = true;
  std::sort(files.begin(), files.end());
  for (const std::string& f : files) {
    const Value sent = rt::callFunction("KMAILKULD", {Value(std::string(kForwardFolder) + "\\" + f)});
    if (!(sent.isLogical() && sent.asLogical())) {
      screen::box("Hibás !", "A továbbítás sikertelen volt !|Ismételje meg újra");
      return false;
    }
  }
  return true;
}

// The diskette copy of the archive files, offered by TOVDISZK.TXT.
void copyToDiskette(const std::string& folder) {
  if (!util::markerFileFound("TOVDISZK.TXT")) return;
  if (screen::box("Diszkettre másolás", "Tegye be a továbbító diszkettet !|A másolás indítható ?", "IN") != "I")
    return;
  std::string drive;
  if (!rt::tryResolvePath(rt::taskDataDir(), "A:\\", drive) || !fs::is_directory(drive)) {
    screen::box("", "A másolás cél területe nem található !");
    return;
  }
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string ext = rt::upper(e.path().extension().string());
    if (!e.is_regular_file(ec) || ext.rfind(".7", 0) != 0) continue;
    const std::string name = e.path().filename().string();
    STATIRDISP("Adatmásolás folyik");
    MASOLIR(std::string(kForwardFolder) + "\\" + name, "A:" + name);
    std::string why;
    bool good = false;
    for (;;) {
      good = copyVerified(e.path().string(), (fs::path(drive) / name).string(), &why);
      if (good || !DCOPYERROR()) break;
    }
    screen::close();
    if (good) {
      screen::box("Sikeres !", "A másolás sikeres volt !");
      fs::remove(e.path(), ec);
    } else {
      screen::box("Hibás !", "A másolás sikertelen volt !|Ismételje meg újra");
    }
  }
}

}  // namespace

void DATAEXPORT(const Value& arg) {
  const bool withArg = !rt::isEmpty(arg);
  const bool lufugoz = util::logicalIfExists("LLUFUGOZ", {}, false);
  const std::string firm = vab::FELHNEV();
  const bool derUz = beginsWith(firm, "D ER UZ");
  const bool tetotKp = VANFILE("TETOT_KP.TXT");
  rt::PrivateScope scope;
  scope.declare("bOldError");
  scope.declare("lIsmet", Value(false));
  Value& branchVar = scope.declare("cKirendaz", Value(""));
  FILESMUSZ();

  int mode = 2;
  if (!withArg) {
    mode = screen::chooseBox(
        arr({arr({Value("Részleges adattovábbítás")}), arr({Value("Teljeskörű adattovábbítás")}),
             arr({Value("Adattovábbítás ismétlés")})}),
        arr({Value("A legutolsó továbbítás utáni adatok elküldése"), Value("Valamennyi forgalmi adat továbbítása"),
             Value("Adattovábbítás megismétlése egy zárástól kezdődően")}),
        Value("Adattovábbítás a központba"), Value(1),
        arr({Value(9), Value(20), Value(14), Value(58), Value(), Value(true), Value(3), Value(1)}));
    screen::close();
  }
  if (mode <= 0) return;
  if (!beginsWith(firm, "B.I.K") && !DIR_VAN(kForwardFolder)) return;

  double site = siteFromInvoices();
  std::string siteFile;
  if (plainFileHere("TOVTELEP.TXT", &siteFile)) {
    std::string text;
    rt::readFile(siteFile, text);
    site = rt::parseNumber(rt::alltrim(text));
  }
  // The branch id names the archive: two digits, nothing else.
  const std::string branchId = site >= 1 && site <= 99 ? STRTR(site, 2) : std::string();
  if (!validBranchId(branchId)) {
    screen::box("", "A számlafej állományból nem állapítható meg a telephely száma !");
    table::workAreas().closeAll();
    return;
  }
  table::workAreas().closeAll();

  const Value muszak = util::varValue("muszak");
  if (!DBSELECT(muszak, Value(true), Value(1))) return;
  table::WorkArea* log = table::workAreas().currentArea();
  const int logArea = log->number();
  const int logFields = log->fieldCount();
  Value startKeys = Value::array(std::vector<Value>(static_cast<size_t>(logFields)));
  Value endKeys = Value::array(std::vector<Value>(static_cast<size_t>(logFields)));
  branchVar = Value(branchId);
  auto fields = [&](Value& into) {
    for (int i = 1; i <= logFields; ++i) into.asArray()->items[static_cast<size_t>(i - 1)] = log->fieldGet(i);
  };
  auto closeLog = [&] { table::workAreas().close(logArea); };

  if (mode == 1) {
    log->goBottom();
    if (!log->eof()) fields(startKeys);
  } else if (mode == 2) {
    if (!withArg && screen::box("Másolás !", "Valamennyi adatot továbbítani kívánja ?", "IN") != "I") {
      closeLog();
      return;
    }
  } else {
    log->goBottom();
    if (!log->eof()) fields(endKeys);
    DescView view(muszak);
    view.setTitle("Továbbítás kezdő elemének kiválasztása");
    Value columns = arr({Value(1), Value(13), Value(2), Value(3), Value(4), Value(5), Value(6), Value(7), Value(8),
                         Value(9), Value(10), Value(11)});
    // Deleted transfers in one colour pair, the others in another, in every column.
    const Value colour(rt::macroBlock("{||IIF(Deleted(),{1,2},{3,4})}"));
    const Value colours = Value::array(std::vector<Value>(12, colour));
    table::workAreas().select(logArea);
    log->goBottom();
    const Value picked = rt::callFunction(
        "KODBROWSE", {view.value(), arr({Value(0), Value(0), Value(24), Value(79), Value(), Value(true), Value(3), Value(1)}),
                      arr({Value("Továbbítás kezdő elemének kiválasztása"), Value(WMG("KV"))}), columns, Value(), Value(),
                      Value(), colours, Value(), Value(), Value(),
                      Value(), Value(logArea), Value::array(std::vector<Value>(12, Value(false)))});
    table::workAreas().select(logArea);
    log = table::workAreas().currentArea();
    if (!picked.isArray() || picked.asArray()->size() == 0 || log->eof()) {
      closeLog();
      return;
    }
    fields(startKeys);
    auto& s = startKeys.asArray()->items;
    for (int end : {3, 5, 7, 9, 11, 15, 17})
      if (end <= logFields && (end <= 15 || logFields > 15)) s[static_cast<size_t>(end - 1)] = s[static_cast<size_t>(end - 2)];
  }

  screen::open(arr({Value(3), Value(5), Value(21), Value(74), Value(), Value(true), Value(3), Value(1)}),
            Value("Adattovábbítás"), Value(WMG("K")), Value(true));
  TOVABBBOX();
  const std::string folder = forwardFolderPath();
  // No table of an earlier transfer travels again.
  eraseForwardTables(folder);

  const bool busut = lookup::BUSUTKIREND();
  const bool fesemuzi = util::logicalIfExists("FESEMUZI", {}, false);
  const bool lsud = util::logicalIfExists("LSUD", {}, false);
  const bool egzakt = rt::publics::get("lEgzaktAr").logicalOr(false);
  const bool plain = !lufugoz && !withArg;
  auto start = [&](int endField) -> Value {
    return endField > 0 && endField <= logFields ? startKeys.asArray()->items[static_cast<size_t>(endField - 1)] : Value();
  };
  auto hasArrayVar = [](const char* name) { return util::varValue(name).isArray(); };
  auto escaped = [&] {
    takeWaitingKey();
    return TBEFEJ();
  };
  // Copies the table and answers false when the user broke off (the window is closed then).
  auto copy = [&](const char* var, int endField, bool esc, const Value& startKey) {
    TOVABBIT(descriptor(var), startKey, &endKeys, endField <= logFields ? endField : 0);
    return !(esc && escaped());
  };
  auto abort = [&] { closeLog(); };

  struct Row {
    std::vector<Step> steps;
    bool when;
  };
  const std::vector<Row> rows = {
      {{{"szlafej", 3, true}, {"szlatet", 3, true}}, plain && !tetotKp && !busut},
      {{{"szallfej", 0, true}, {"szalltet", 0, true}}, plain && VANDBFILE("SZALLFEJ") && !derUz && !tetotKp},
      {{{"bszfej", 5, true}, {"bsztet", 5, false}}, plain && !derUz && !tetotKp && !busut},
      {{{"partner", 7, true}}, plain},
      {{{"agtor", 9, true}}, plain && !lsud},
  };
  for (const Row& r : rows) {
    if (!r.when) continue;
    for (const Step& s : r.steps) {
      Value key = start(s.endField);
      // The lines of a pair start where their headers start; the range logged is the headers'.
      const bool lines = &s != &r.steps.front();
      if (std::string(s.var) == "agtor" && util::logicalIfExists("LUFUGOZBLT", {}, false)) key = Value(std::string(6, ' '));
      if (lines) {
        TOVABBIT(descriptor(s.var), key, nullptr, 0);
        if (s.escAfter && escaped()) return abort();
      } else if (!copy(s.var, s.endField, s.escAfter, key)) {
        return abort();
      }
    }
  }
  // Other movements: the Esc test comes whether the table was copied or not.
  if (plain && !derUz && !tetotKp && !busut) TOVABBIT(descriptor("forg"), start(11), &endKeys, 11 <= logFields ? 11 : 0);
  if (plain && escaped()) return abort();
  if (plain && VANDBFILE("PTARFEJ") && !derUz && !tetotKp && !busut && !fesemuzi) {
    if (!copy("ptarfej", 15, true, start(15))) return abort();
    TOVABBIT(descriptor("ptartet"), start(15), nullptr, 0);
    TOVABBIT(descriptor("kszamban"));
  }
  if (plain && egzakt && !tetotKp && !busut) {
    if (!copy("beszall", 0, true, Value())) return abort();
    if (!copy("kgykszl", 0, true, Value())) return abort();
  }
  if (plain && VANDBFILE("LELTAR") && !tetotKp && !busut && !copy("leltar", 0, true, Value())) return abort();
  if (plain && VANDBFILE("SPECAR") && hasArrayVar("SPECAR") && !copy("specar", 0, true, Value())) return abort();
  if (plain && VANDBFILE("GEP") && hasArrayVar("GEP") && !copy("GEP", 0, true, Value())) return abort();
  if (plain && VANDBFILE("MLAP") && hasArrayVar("MLAP") && !copy("MLAP", 0, true, Value())) return abort();
  if (!lufugoz) {
    if (!plainFileHere("RAKTOVN.TXT") && !busut) TOVABBIT(descriptor("raktar"), Value(0));
    if (escaped()) return abort();
  }
  if (lufugoz && logFields > 15) {
    if (!copy("srendfej", 17, true, start(17))) return abort();
    TOVABBIT(descriptor("srendtet"), start(17), nullptr, 0);
    if (escaped()) return abort();
  }
  screen::close();

  // Packing and naming.
  const std::string packed = (fs::path(folder) / "VABDBF.7Z").string();
  const std::string name = archiveName(branchId);
  const std::string archive = (fs::path(folder) / name).string();
  const os::ArchiveResult pack = packForwardFolder(folder, packed);
  if (!pack.ok || !fs::exists(packed)) {
    screen::box("Sikertelen !", "Az adattovábbító állomány létrehozása nem történt meg !|Ellenőrizze a(z) 7Z.EXE létezését !");
    closeLog();
    return;
  }
  std::error_code ec;
  fs::remove(archive, ec);
  fs::rename(packed, archive, ec);
  bool mail = false;
  bool sent = false;
  if (ec) {
    screen::box("Sikertelen !", "Az adattovábbító állomány átnevezése nem sikerült !|TOVABBIT\\VABDBF.7Z -> TOVABBIT\\" + name);
  } else {
    const std::string target = FELADCEL();
    if (target == "TOVABBIT\\" || target == "TOVABBIT/") {
      screen::box("Rendben !", "A másolás sikeres volt !");
      sent = true;
    } else {
      sent = FMASOL(name, "TOVABBIT\\", Value(), mail);
    }
    // The internet route: the transfer counts as sent only when every file went.
    if (mail) {
      bool tried = false;
      sent = sendByMail(folder, tried);
    }
    bool record = sent;
    if (!sent && rt::publics::get("lFemir").logicalOr(false) && fs::exists(archive)) {
      // This installation logs the transfer although the send failed: the archive is still in
      // the forwarding folder, ready to be sent by hand.
      screen::box("", "Az adattovábbítás naplózva, de az állomány nem lett elküldve !|Az állomány a TOVABBIT\\" + name +
                        " helyen várakozik.");
      record = true;
    }
    if (record) {
      table::workAreas().select(logArea);
      if (DB_IO(Value(logArea), DBIO_APPEND)) {
        log = table::workAreas().currentArea();
        log->fieldPut(1, Value::number(static_cast<double>(log->recNo()), 0));
        const auto& s = startKeys.asArray()->items;
        const auto& e = endKeys.asArray()->items;
        auto range = [&](int t) {
          if (t > logFields) return;
          if (!rt::isEmpty(s[static_cast<size_t>(t - 1)])) log->fieldPut(t - 1, s[static_cast<size_t>(t - 1)]);
          if (!rt::isEmpty(e[static_cast<size_t>(t - 1)])) log->fieldPut(t, e[static_cast<size_t>(t - 1)]);
        };
        for (int t : {3, 5, 7, 9, 11})
          if (!(t == 9 && lsud)) range(t);
        if (logFields >= 12) log->fieldPut(12, Value::number(1, 0));
        if (logFields >= 13) log->fieldPut(13, Value(rt::clock::today()));
        if (VANDBFILE("PTARFEJ")) range(15);
        if (logFields > 15) range(17);
        DB_IO(Value(logArea), DBIO_COMMIT);
        DB_IO(Value(logArea), DBIO_UNLOCK);
      }
    }
  }
  closeLog();
  if (!mail) copyToDiskette(folder);
}

VAB_REGISTER(exchange_branch_export_run) {
  rt::registerEntryPoint("DATAEXPORT", [](rt::Args a) { DATAEXPORT(a[1]); return Value(); }, 0, 1);
}

}  // namespace vab::branch
