#include "reports/correspondence/envelope_settings.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/settings/settings.h"
#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "reports/correspondence/entry_window.h"
#include "reports/correspondence/envelope_print.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"

namespace vab::correspondence {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

std::string sizeDigit(int size) { return std::to_string(std::clamp(size, 0, 9)); }

Value ask(const char* text) { return callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text), Value(), Value("IN")}); }

}  // namespace

bool readEnvelopeSettings(const std::string& file, EnvelopeSettings& out, bool* unreadable) {
  std::vector<std::string> l;
  out = EnvelopeSettings{};
  if (!readSettingsLines(file, l, 8, unreadable)) return false;
  out.lastRow = lineValue(l[0]);
  out.firstRow = lineValue(l[1]);
  out.lastCol = lineValue(l[2]);
  out.firstCol = lineValue(l[3]);
  out.port = std::string(rt::alltrim(l[4]));
  out.sender = std::string(rt::alltrim(l[5]));
  out.rowShift = lineValue(l[6]);
  out.colShift = lineValue(l[7]);
  return true;
}

std::vector<std::string> envelopeLines(const EnvelopeSettings& s) {
  return {numberText(s.lastRow), numberText(s.firstRow), numberText(s.lastCol), numberText(s.firstCol),
          s.port,                s.sender,               numberText(s.rowShift), numberText(s.colShift)};
}

std::string USERFILE(const std::string& prefix, const std::string& ext) {
  const std::string mem = SETMEMFILE();
  // The directory part ends at the last separator; stored names use "\", this system "/" as well.
  const size_t sep = mem.find_last_of("\\/");
  const std::string dir = sep == std::string::npos ? std::string() : mem.substr(0, sep + 1);
  const std::string base = sep == std::string::npos ? mem : mem.substr(sep + 1);
  std::string name = prefix + (base.size() > 4 ? base.substr(4) : std::string());
  const size_t dot = name.find('.');
  name = (dot == std::string::npos ? name : name.substr(0, dot)) + "." + ext;
  return dir + name;
}

std::string BORITFILE(int size) {
  std::string name = "PRBORIT" + sizeDigit(size) + ".TXT";
  const std::string found = FILEPATH(USERFILE("PRB" + sizeDigit(size), "TXT"));
  if (!found.empty()) name = found;
  return name;
}

void BORITSET(const Value& sizeArg) {
  const int size = static_cast<int>(sizeArg.numberOr(1));
  const std::string file = BORITFILE(size);
  const std::string own = USERFILE("PRB" + sizeDigit(size), "TXT");
  std::string path = FILEPATH(file);
  for (;;) {
    // 0 first row, 1 first column, 2 last row, 3 last column, 4 port, 5 sender I/N, 6, 7 shifts.
    const Slots s = std::make_shared<std::vector<Value>>(8);
    EnvelopeSettings e;
    if (path.empty()) {
      path = file;
      const int kind = std::min(std::max(size, 1), 3);
      e.lastRow = kind == 1 ? 22 : kind == 2 ? 30 : 47;
      e.lastCol = kind == 1 ? 60 : kind == 2 ? 100 : 135;
      e.firstRow = e.firstCol = 1;
      e.port = "LPT1";
    } else {
      bool unreadable = false;
      // A file that is there but cannot be used is neither shown nor written over.
      if (!readEnvelopeSettings(path, e, &unreadable) && unreadable) return;
    }
    *s = {Value::number(e.firstRow), Value::number(e.firstCol), Value::number(e.lastRow), Value::number(e.lastCol),
          Value(rt::padr(e.port, 4)),  Value(e.sender.empty() ? "I" : "N"), Value::number(e.rowShift), Value::number(e.colShift)};
    auto num = [s](size_t n) { return (*s)[n].numberOr(0); };
    EntryWindow w;
    w.spec = windowSpec(8, 18, 21, 62);
    w.title = Value::array({Value("Borítéknyomtatás pozicionálás"), Value(WMG("KJ"))});
    w.icon = Value(4);
    const char* prompts[] = {"Első sor", "Első oszlop", "Utolsó sor", "Utolsó oszlop", "Nyomtató port", "Feladó adat kell",
                             "Sor eltolás", "Oszlop eltolás"};
    for (int i = 0; i < 8; ++i) w.says.push_back(sayAt(i + 1, 2, prompts[i]));
    w.gets.push_back(getAt(1, 22, s, 0, [num] { return num(0) > 0; }, "{|| nSor1>0}", "nSor1", "99"));
    w.gets.push_back(getAt(2, 22, s, 1, [num] { return num(1) > 0; }, "{|| nOsz1>0}", "nOsz1", "99"));
    w.gets.push_back(getAt(3, 22, s, 2, [num] { return num(2) > 0 && num(2) < 200; }, "{|| nSorN>0.and.nSorN<200}", "nSorN", "999"));
    w.gets.push_back(getAt(4, 22, s, 3, [num] { return num(3) > 0 && num(3) < 200; }, "{|| nOszN>0.and.nOszN<200}", "nOszN", "999"));
    w.gets.push_back(getAt(5, 22, s, 4, [s] { return !trimmed((*s)[4]).empty(); }, "{|| !Empty(cPort)}", "cPort", "@!"));
    w.gets.push_back(getAt(6, 22, s, 5, [s] {
      const std::string a = trimmed((*s)[5]);
      return a == "I" || a == "N";
    }, "{|| cFelado $ 'IN'}", "cFelado", "@!"));
    w.gets.push_back(getAt(7, 22, s, 6, [num] { return std::fabs(num(6)) < 60; }, "{|| Abs(nSorElt)<60}", "nSorElt", "999"));
    w.gets.push_back(getAt(8, 22, s, 7, [num] { return std::fabs(num(7)) < 70; }, "{|| Abs(nOszElt)<70}", "nOszElt", "999"));
    if (w.read() == 3) {
      EnvelopeSettings out;
      out.firstRow = num(0);
      out.firstCol = num(1);
      out.lastRow = num(2);
      out.lastCol = num(3);
      out.port = rt::padr(rt::upper(textOf((*s)[4])), 4);
      out.sender = trimmed((*s)[5]) == "N" ? "FELNEM" : "";
      out.rowShift = num(6);
      out.colShift = num(7);
      const std::vector<std::string> lines = envelopeLines(out);
      // The file read (the shared one on a user's first save) and the user's own.
      std::vector<std::string> targets{path};
      if (!rt::sameFileName(own, path)) targets.push_back(own);
      for (const std::string& target : targets) {
        std::string error;
        if (!writeLines(target, lines, &error)) sayNotWritten(target, error);
      }
    }
    if (!isYes(ask("Kér próba nyomtatást ?"))) return;
    BORITPR(Value(1), Value(size));
    if (isYes(ask("A beállítás megfelelő ?"))) return;
  }
}

VAB_REGISTER(correspondence_envelope_settings) {
  rt::registerEntryPoint("BORITSET", [](Args a) { BORITSET(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("BORITFILE", [](Args a) { return Value(BORITFILE(static_cast<int>(a[1].numberOr(1)))); }, 0, 1);
  rt::registerFunction("USERFILE", [](Args a) { return Value(USERFILE(textOf(a[1]), textOf(a[2]))); }, 0, 2);
}

}  // namespace vab::correspondence
