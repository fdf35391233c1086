#include "sales/invoice_print/print_settings.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "sales/helpers/list_helpers.h"
#include "sales/helpers/print_type.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;
using util::pick3;

namespace {

constexpr int kEsc = 27, kAccept = 3;

// Settings files are named by the program: a bare file name, never a path.
bool plainName(const std::string& file) {
  return !file.empty() && file.find_first_of("/\\:") == std::string::npos && file != "." && file != "..";
}

// The lines of a settings file found on the data path list; nothing when it is not found.
bool fileLines(const std::string& file, std::vector<std::string>& lines) {
  if (FILEPATH(file).empty()) return false;
  lines = textLines(pathFileText(file).value_or(""));
  return true;
}

double lineNumber(const std::vector<std::string>& lines, size_t i) { return i < lines.size() ? rt::val(lines[i]).value : 0; }

// Where an accepted dialog writes: the file where it was found, else its plain name in the data
// directory.
std::string target(const std::string& file) {
  const std::string found = FILEPATH(file);
  return rt::resolveTaskPath(found.empty() ? file : found);
}

bool refuseName(const std::string& file) {
  if (plainName(file)) return false;
  callIfExists("RMESSAGEBOX", {Value(), Value(), Value(pick3("Hibás beállítás állománynév: " , "Falscher Dateiname: ", "Wrong file name: ") + file)});
  return true;
}

// One entry of a settings dialog: its label, the variable it edits, picture and minimum.
struct Entry {
  std::string label;
  std::shared_ptr<Value> value;
  const char* name;
  const char* picture;
  double minimum;  // the smallest value accepted
};

bool entryValid(const Entry& e) { return e.value->numberOr(-1) >= e.minimum; }

// The dialog of `entries` in a window at rows 8 to `bottom`, columns 18 to 62; true when it was
// accepted with every entry valid, false on Esc. The caller's entry list is put back.
bool readDialog(const std::string& title, int bottom, std::vector<Entry>& entries) {
  rt::PrivateScope scope;
  const Value getList = Value::array();
  scope.declare("GetList", getList);
  const Value spec = Value::array({Value(8), Value(18), Value(bottom), Value(62), Value(), Value(true), Value(3), Value(1)});
  callIfExists("ABLAKNYIT", {spec, Value::array({Value(title), callIfExists("WMG", {Value("KJ")})})});
  bool accepted = false;
  while (rt::functionExists("READMODALR")) {
    int row = 1;
    for (Entry& e : entries) {
      callIfExists("SAYGEN", {Value(), Value(), Value(), Value(row), Value(2), Value(e.label)});
      auto value = e.value;
      const double minimum = e.minimum;
      const Value bind(rt::CodeBlock::fromFunction([value](rt::Args b) {
        if (b.count() >= 1 && !b[1].isNil()) *value = b[1];
        return *value;
      }));
      const Value valid(rt::CodeBlock::fromFunction([value, minimum](rt::Args) { return Value(value->numberOr(-1) >= minimum); },
                                                    "{||GetVar()>=" + LTRIMSTR(Value::number(minimum)) + "}"));
      getList.asArray()->items.push_back(callIfExists(
          "GETGEN", {Value(), Value(), Value(), Value(row), Value(24), Value(), valid, bind, Value(e.name), Value(e.picture)}));
      ++row;
    }
    const int key = static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(kEsc));
    getList.asArray()->items.clear();
    if (key == kEsc) break;
    if (key == kAccept && std::all_of(entries.begin(), entries.end(), entryValid)) {
      accepted = true;
      break;
    }
  }
  callIfExists("ABLAKZAR");
  return accepted;
}

Value setting(const char* name) {
  Value v;
  rt::findVar(name, v);
  return v;
}

}  // namespace

PrintPosition readPrintPosition(const std::string& file, const Value& row0, const Value& col0) {
  std::vector<std::string> lines;
  if (!fileLines(file, lines)) return {row0.numberOr(0), col0.numberOr(0)};
  return {lineNumber(lines, 0), lineNumber(lines, 1)};
}

double readCopies(const std::string& file) {
  std::vector<std::string> lines;
  return fileLines(file, lines) ? lineNumber(lines, 0) : 1;
}

void NYPOSSET(const Value& titleArg, const Value& fileArg, const Value& row0, const Value& col0) {
  VAB_PROC("NYPOSSET");
  const std::string file = fileArg.stringOr("");
  if (refuseName(file)) return;
  const PrintPosition at = readPrintPosition(file, row0, col0);
  std::vector<Entry> entries = {
      {pick3("Nyomtatás kezdő sora", "Druck Startreiche   ", "Printing first row   "), std::make_shared<Value>(Value::number(at.row)),
       "nSor", "99", 0},
      {pick3("Nyomtatás kezdő oszlopa", "Druck Startkolumne     ", "Printing  first column "),
       std::make_shared<Value>(Value::number(at.col)), "nOszl", "99", 0},
  };
  if (!readDialog(titleArg.stringOr(""), 15, entries)) return;
  const std::string text = LTRIMSTR(*entries[0].value) + "\r\n" + LTRIMSTR(*entries[1].value);
  if (std::string error; !rt::writeFileAtomic(target(file), text, &error))
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value(pick3("A beállítás nem írható: ", "Nicht schreibbar: ", "Cannot write: ") + file)});
}

void NYPLDSET(const Value& titleArg, const Value& fileArg, const Value& labelArg) {
  VAB_PROC("NYPLDSET");
  const std::string file = fileArg.stringOr("");
  if (refuseName(file)) return;
  const std::string label = labelArg.isString() && !labelArg.asString().empty()
                                ? labelArg.asString()
                                : pick3("Nyomtatandó példány", "Druck exemplare", "Print samples");
  std::vector<Entry> entries = {{label, std::make_shared<Value>(Value::number(readCopies(file))), "nPld", "9", 1}};
  if (!readDialog(titleArg.stringOr(""), 14, entries)) return;
  if (std::string error; !rt::writeFileAtomic(target(file), LTRIMSTR(*entries[0].value), &error))
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value(pick3("A beállítás nem írható: ", "Nicht schreibbar: ", "Cannot write: ") + file)});
}

Value NYPOSBLK(const Value& title, const Value& file, const Value& row0, const Value& col0) {
  return Value(rt::CodeBlock::fromFunction(
      [=](rt::Args) {
        NYPOSSET(title, file, row0, col0);
        return Value();
      },
      "{||NYPOSSET(\"" + title.stringOr("") + "\",\"" + file.stringOr("") + "\"," + LTRIMSTR(row0) + "," + LTRIMSTR(col0) + ")}"));
}

Value NYPLDBLK(const Value& title, const Value& file) {
  return Value(rt::CodeBlock::fromFunction(
      [=](rt::Args) {
        NYPLDSET(title, file);
        return Value();
      },
      "{||NYPLDSET(\"" + title.stringOr("") + "\",\"" + file.stringOr("") + "\")}"));
}

void SZNYMENU() {
  VAB_PROC("SZNYMENU");
  const bool ours = rt::upper(rt::alltrim(callIfExists("PROGNEV").stringOr(""))) == "VAB";
  const Value row0(ours ? 6 : 3), col0(ours ? 6 : 5);
  struct Item {
    std::string caption;
    Value action;
    std::string help;
  };
  const std::vector<Item> items = {
      {pick3("Számlaformátum", "Rechnungsformat", "Invoice format"), Value("sznytval()"),
       pick3("Számlanyomtatás formátumának beállítása", "Rechnungsformat einstellen", "Invoice format settings")},
      {pick3("Számla pozícionálása", "Rechnung positionieren", "Invoice positioning"),
       NYPOSBLK(Value(pick3("Számlanyomtatás pozícionálása", "Rechnungdruck positionieren", "Invoice print positioning")),
                Value("PRSZAMLA.TXT"), row0, col0),
       pick3("Számlanyomtatás pozícionálása", "Rechnung positionieren", "Invoice positioning")},
      {pick3("Számlapéldány", "Rechnungsexemplare", "Invoice samples"),
       NYPLDBLK(Value(pick3("Számla példányszáma", "Rechnungexemplare", "Invoice samples")), Value("SZLAPLD.TXT")),
       pick3("Számlakészítés után közvetlenül nyomtatandó példányszám beállítása", "Rechnungsexemplare zu drucken einstellen",
             "Set number of invoice samples to be printed")},
      {pick3("Számlapéldány szöveg", "Rechnungskopietext", "Invoice sample text"), Value("SZPSzVAL()"),
       pick3("Nyomtatott szöveg a számlán (példány/eredeti nyomtatás)", "Gedruckter Text auf Kopien (Kopie/Originaler Druck)",
             "Printed text on samples (copy/original print)")},
      {pick3("Számlafejléc keretezés", "Rechnungsrahmen", "Invoice frame"), Value("SzNyKeret()"),
       pick3("Számlafejléc köré keret nyomtatás beállítása", "Rahmendruck um Rechnungskopf einstellen",
             "Frame around invoice header setting")},
  };
  std::vector<std::string> captions, helps;
  for (const Item& i : items) {
    captions.push_back(i.caption);
    helps.push_back(i.help);
  }
  const std::string title = pick3("Számlanyomtatás beállítása", "Rechnungsdruck Einstellungen", "Invoice print settings");
  int last = 1;
  while (true) {
    const int n = chooseSetting(captions, helps, title, last, 15, 55);
    if (n == 0) break;
    last = n;
    callIfExists("DOPROC", {items[static_cast<size_t>(n - 1)].action});
  }
}

void SZNYKERET() {
  VAB_PROC("SZNYKERET");
  const std::string without = pick3("Számlafejléc keret nélkül", "Rechnungskopf ohne Rahmen", "Invoice header without a frame");
  std::vector<std::string> entries{without}, helps{without + " szerepeljen a számlán"};
  if (setting("SMGrafic").logicalOr(false)) {
    const std::string with = pick3("Számlafejléc kerettel", "Rechnungskopf mit Rahmen", "Invoice header with frame");
    entries.push_back(with);
    helps.push_back(util::languageIndex() == 1 ? with + " szerepeljen a számlán" : with);
  }
  const int start = std::min(setting("SMPKeret").logicalOr(false) ? 2 : 1, static_cast<int>(entries.size()));
  const int n = chooseSetting(entries, helps, pick3("Számlafejléc keretezés", "Rechnungskopf Rahmen", "Invoice header frame"), start, 15, 55);
  if (n == 0) return;
  rt::assignVar("SMPKeret", Value(n == 2));
  callIfExists("PARSAV");
}

VAB_REGISTER(sales_invoice_print_settings) {
  using rt::Args;
  // The dialogs write files: reached from program code and its actions, never from a stored call.
  rt::registerFunction("NYPOSSET", [](Args a) {
    NYPOSSET(a[1], a[2], a[3], a[4]);
    return Value();
  }, 2, 4);
  rt::registerFunction("NYPLDSET", [](Args a) {
    NYPLDSET(a[1], a[2], a[3]);
    return Value();
  }, 2, 3);
  rt::registerFunction("NYPOSBLK", [](Args a) { return NYPOSBLK(a[1], a[2], a[3], a[4]); }, 2, 4);
  rt::registerFunction("NYPLDBLK", [](Args a) { return NYPLDBLK(a[1], a[2]); }, 2, 2);
  rt::registerEntryPoint("SZNYMENU", [](Args) {
    SZNYMENU();
    return Value();
  }, 0, 0);
  rt::registerEntryPoint("SZNYKERET", [](Args) {
    SZNYKERET();
    return Value();
  }, 0, 0);
}

}  // namespace vab::sales
