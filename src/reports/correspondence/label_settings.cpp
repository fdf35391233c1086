#include "reports/correspondence/label_settings.h"

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "reports/correspondence/entry_window.h"
#include "reports/correspondence/envelope_settings.h"
#include "ui/texts/keyhelp.h"

namespace vab::correspondence {

using rt::Args;
using rt::Value;

bool readLabelLayout(const std::string& file, LabelLayoutValues& out, bool* unreadable) {
  std::vector<std::string> l;
  out = LabelLayoutValues{};
  if (!readSettingsLines(file, l, 5, unreadable)) return false;
  out = {lineValue(l[0]), lineValue(l[1]), lineValue(l[2]), lineValue(l[3]), lineValue(l[4])};
  return true;
}

std::vector<std::string> labelLayoutLines(const LabelLayoutValues& v) {
  return {numberText(v.across), numberText(v.lines), numberText(v.firstFeed), numberText(v.rowFeed, 2), numberText(v.pageLength)};
}

std::string labelLayoutFile(const std::string& shared) {
  const std::string own = FILEPATH(USERFILE("PRET", "TXT"));
  if (!own.empty()) return own;
  const std::string found = FILEPATH(shared);
  return found.empty() ? shared : found;
}

void ETIKSET(const Value& titleArg, const Value& fileArg) {
  const std::string file = labelLayoutFile(textOf(fileArg));
  LabelLayoutValues v{1, 9, 0, 0, 55};
  LabelLayoutValues read;
  bool unreadable = false;
  if (readLabelLayout(file, read, &unreadable)) v = read;
  else if (unreadable) return;
  const Slots s = std::make_shared<std::vector<Value>>(std::vector<Value>{
      Value::number(v.across), Value::number(v.lines), Value::number(v.firstFeed), Value::number(v.rowFeed, 2), Value::number(v.pageLength)});
  auto num = [s](size_t n) { return (*s)[n].numberOr(-1); };
  EntryWindow w;
  w.spec = windowSpec(8, 18, 18, 62);
  w.title = Value::array({Value(textOf(titleArg)), Value(WMG("KJ"))});
  const char* captions[] = {"Etikett oszlopainak száma", "Etikettek közötti sorok száma", "Első etikett előtti soremelés",
                            "Etikettek közötti soremelés", "Sorok maximális száma"};
  for (int i = 0; i < 5; ++i) w.says.push_back(sayAt(i + 1, 2, captions[i]));
  w.gets.push_back(getAt(1, 26, s, 0, [num] { return num(0) >= 1 && num(0) <= 3; }, "{|| nHasab>=1.and.nHasab<=3}", "nHasab", "9"));
  w.gets.push_back(getAt(2, 26, s, 1, [num] { return num(1) >= 6 && num(1) <= 11; }, "{|| nSorDb>=6.and.nSorDb<=11}", "nSorDb", "99"));
  w.gets.push_back(getAt(3, 26, s, 2, [num] { return num(2) >= 0 && num(2) <= 9; }, "{|| nKezdSor>=0.and.nKezdSor<=9}", "nKezdSor", "9"));
  w.gets.push_back(getAt(4, 26, s, 3, [num] { return num(3) >= 0 && num(3) < 5; }, "{|| nLeptet>=0.and.nLeptet<5}", "nLeptet", "9.99"));
  w.gets.push_back(getAt(5, 26, s, 4, [num] { return num(4) >= 11 && num(4) <= 69; }, "{|| nMaxSor>=11.and.nMaxSor<=69}", "nMaxSor", "99"));
  if (w.read() != 3) return;
  const LabelLayoutValues out{num(0), num(1), num(2), num(3), num(4)};
  const std::vector<std::string> lines = labelLayoutLines(out);
  const std::string own = USERFILE("PRET", "TXT");
  std::vector<std::string> targets{file};
  if (!rt::sameFileName(own, file)) targets.push_back(own);
  for (const std::string& target : targets) {
    std::string error;
    if (!writeLines(target, lines, &error)) sayNotWritten(target, error);
  }
}

int ETIKDBB() {
  const Slots s = std::make_shared<std::vector<Value>>(std::vector<Value>{Value(1)});
  EntryWindow w;
  w.spec = windowSpec(2, 23, 8, 66);
  w.title = Value::array({Value("Címke példány"), Value(WMG("KJ"))});
  w.says.push_back(sayAt(1, 2, "Nyomtatandó darab"));
  w.gets.push_back(getAt(1, 20, s, 0, [] { return true; }, "{|| .T.}", "nPld", "99"));
  // An accepted 0 is read again.
  w.accept = [s] { return (*s)[0].numberOr(0) != 0; };
  if (w.read() != 3) return 0;
  return static_cast<int>((*s)[0].numberOr(0));
}

VAB_REGISTER(correspondence_label_settings) {
  rt::registerEntryPoint("ETIKSET", [](Args a) { ETIKSET(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerEntryPoint("ETIKDBB", [](Args) { return Value(ETIKDBB()); }, 0, 0);
}

}  // namespace vab::correspondence
