#include "master/partners/label_printing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/print/printer_device.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "util/byname.h"
#include "util/words.h"

namespace vab::partners {

using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kFont = "10.Courier New CE";
constexpr int kSegment = 43;
constexpr int kPageRows = 70;

std::string blanks(int n) { return std::string(static_cast<size_t>(std::max(n, 0)), ' '); }
std::string padr(const std::string& s, int n) { return rt::padr(s, static_cast<size_t>(n)); }
std::string padc(const std::string& s, int n) { return rt::padc(s, static_cast<size_t>(n)); }
std::string trim(const Value& v) { return std::string(rt::alltrim(v.isString() ? v.asString() : std::string())); }
int len(const std::string& s) { return static_cast<int>(rt::utf8Length(s)); }

bool logicalAt(table::WorkArea& wa, int pos) {
  return pos > 0 && pos <= wa.fieldCount() && wa.fieldGet(pos).logicalOr(false);
}

// The place, postcode and street of the current partner, as the correspondence module gives them;
// empty lines while it is not there.
std::array<std::string, 3> addressOf() {
  std::array<std::string, 3> out;
  if (!rt::functionExists("CIMGEN")) return out;
  const Value lines = callIfExists("CIMGEN");
  if (lines.isArray())
    for (size_t i = 0; i < 3 && i < lines.asArray()->size(); ++i) out[i] = trim(lines.asArray()->at(static_cast<int64_t>(i) + 1));
  return out;
}

class LabelSheet {
 public:
  LabelSheet(LabelLayout layout, bool graphic) : layout_(layout), graphic_(graphic), rows_(static_cast<size_t>(layout.lines)) {
    const std::string b5 = PR_V(5), b6 = PR_V(6), u7 = PR_V(7), u8 = PR_V(8);
    in_ = {b5, b5, "", u7 + b5, "", b5, "", "", ""};
    out_ = {b6, b6, "", u8 + b6, "", b6, "", "", ""};
    code7_ = u7;
  }

  int count() const { return count_; }

  // One label: lines 1 to 6 of its segment and its width entry.
  void add(const std::string& name, const std::string& rest, const std::string& person, bool personLabel,
           const std::array<std::string, 3>& addr) {
    ++count_;
    std::array<std::string, 6> l;
    l[0] = len(name) < 25 ? blanks(5) + padr(name, 35) + blanks(3) : padc(name, 40) + blanks(3);
    const bool shortRest = len(rest) >= 1 && len(rest) <= 24;
    if (personLabel && rest.empty()) {
      l[1] = blanks(5) + padr(person, 38);
      l[2] = blanks(kSegment);
    } else {
      // A long rest of the name is centred like the partner label's, so no part of it is lost.
      l[1] = shortRest ? blanks(5) + padr(rest, 35) + blanks(3) : padc(rest, 40) + blanks(3);
      l[2] = personLabel ? blanks(5) + padr(person, 38) : blanks(kSegment);
    }
    l[3] = blanks(10) + padr(addr[0], 30) + blanks(3);
    l[4] = blanks(10) + padr(addr[2], 30) + blanks(3);
    l[5] = blanks(10) + padr(addr[1], 30) + blanks(3);
    for (size_t i = 0; i < l.size() && i < rows_.size(); ++i) rows_[i] += l[i];
    widths_[static_cast<size_t>(std::min(count_ - 1, 2))] = std::max(len(addr[0]), len(addr[2]));
  }

  bool full() const { return count_ >= layout_.columns; }

  // Prints the buffered row; `byLabel` prints the underlined line label by label so the codes
  // cover the text only.
  void print(bool byLabel) {
    if (row_ >= kPageRows) {
      if (graphic_) {
        RPAGECLOSE(Value(), Value(""), true);
        RPAGEINIT(Value(++page_));
        ZTEGMENTINIT(Value(kFont));
      }
      row_ = 0;
    }
    for (size_t i = 0; i < rows_.size(); ++i) {
      const std::string& line = rows_[i];
      if (byLabel && in_[i].starts_with(code7_)) {
        for (int j = 0; j < count_; ++j) {
          PRINTCODES(in_[i]);
          R_SAY(row_, 10 + kSegment * j, Value(std::string(rt::substr(line, 11 + kSegment * j, widths_[static_cast<size_t>(std::min(j, 2))]))));
          PRINTCODES(out_[i]);
        }
      } else if (!line.empty()) {
        if (!in_[i].empty()) PRINTCODES(in_[i]);
        R_SAY(row_, 0, Value(line));
        if (!out_[i].empty()) PRINTCODES(out_[i]);
      }
      rows_[i].clear();
      ++row_;
    }
    count_ = 0;
  }

  int page() const { return page_; }

 private:
  LabelLayout layout_;
  bool graphic_;
  std::vector<std::string> rows_;
  std::array<std::string, 9> in_, out_;
  std::string code7_;
  std::array<int, 3> widths_{};
  int count_ = 0;
  int row_ = 0;
  int page_ = 1;
};

}  // namespace

LabelLayout labelLayout(std::string* refused) {
  LabelLayout layout;
  std::string text;
  if (!rt::readFile(rt::resolveTaskPath("PRETIKET.TXT"), text)) return layout;
  std::vector<std::string> lines;
  size_t start = 0;
  while (lines.size() < 2 && start <= text.size()) {
    const size_t nl = text.find('\n', start);
    lines.emplace_back(rt::alltrim(std::string_view(text).substr(start, nl == std::string::npos ? std::string::npos : nl - start)));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  bool outside = false;
  auto take = [&](size_t n, int lo, int hi, int& into) {
    if (n >= lines.size()) return;
    const double v = rt::parseNumber(lines[n]);
    if (!(v > 0)) return;
    // The label-width table and the line codes have room for these limits only.
    if (v != std::floor(v) || v < lo || v > hi) {
      outside = true;
      return;
    }
    into = static_cast<int>(v);
  };
  take(0, 1, 3, layout.columns);
  take(1, 6, 9, layout.lines);
  if (outside && refused)
    *refused = "A PRETIKET.TXT értéke nem használható (címkék egymás mellett: 1-3, sorok címkénként: 6-9), marad " +
               std::to_string(layout.columns) + " címke egymás mellett, " + std::to_string(layout.lines) + " sor címkénként.";
  return layout;
}

void ETIKETTV(const Value& partnerArea, const Value& list, const Value& from, const Value& to) {
  const int listNo = static_cast<int>(list.numberOr(0));
  if (listNo < 1 || listNo > 5) return;
  std::string refused;
  const LabelLayout layout = labelLayout(&refused);
  if (!refused.empty()) callIfExists("RMESSAGEBOX", {Value(), Value(), Value(refused)});

  rt::PrivateScope scope;
  scope.declare("oPrint");
  scope.declare("oWin");
  scope.declare("oLapTxt");
  PrintRunBack back;
  table::WorkAreas& areas = table::workAreas();
  const int pArea = static_cast<int>(partnerArea.numberOr(areas.current()));
  table::WorkArea* persons = nullptr;
  Value personDesc;
  if (rt::findVar("pszemely", personDesc) && TableDesc::isDescriptor(personDesc) &&
      !FILEPATH(TableDesc(personDesc).alias() + ".DBF").empty() && DBSELECT(personDesc, Value(false), Value(1)))
    persons = areas.currentArea();
  areas.select(pArea);
  table::WorkArea* partners = areas.area(pArea);
  if (!partners) return;

  const bool graphic = rt::publics::get("SMGrafic").logicalOr(false);
  std::string& device = rt::currentTask().settings.device;
  if (graphic) {
    rt::assignVar("oWin", callIfExists("PRNTJELZ", {Value(true)}));
    RPRINTINIT(Value(false));
    RPAGEINIT(Value(1));
    ZTEGMENTINIT(Value(kFont));
    PRINTCODES(PR_V(6));
  } else {
    if (!PRINTEROK()) return;
    device = "PRINTER";
    PRINTCODES(PR_V(10));
    if (R_P_ROW().numberOr(0) > 0) print::PrinterDevice::eject();
  }
  LabelSheet sheet(layout, graphic);

  const double lo = from.numberOr(0), hi = to.numberOr(0);
  const bool ranged = lo != 0 || hi != 0;
  const int personFlag = 11 + listNo;
  const int zol = partners->fieldPos("PZOLUJSAG");
  const int partnerFlag = zol > 0 ? zol + listNo - 1 : 0;
  const int nameAt = partners->fieldPos("PNEV");
  for (partners->goTop(); !partners->eof(); partners->skip(1)) {
    const Value code = partners->fieldGet(1);
    const double c = code.numberOr(0);
    if (partners->deleted() || (ranged && (c < lo || c > hi))) continue;
    std::string name = trim(nameAt > 0 ? partners->fieldGet(nameAt) : Value()), rest;
    if (len(name) > 40) DARABOL(name, rest, 40);
    const std::array<std::string, 3> addr = addressOf();
    bool hasPersons = false;
    if (persons && persons->seek(code)) {
      hasPersons = true;
      for (; !persons->eof() && persons->fieldGet(1).numberOr(-1) == c; persons->skip(1)) {
        if (persons->deleted() || !logicalAt(*persons, personFlag)) continue;
        const std::string person = trim(persons->fieldGet(2)) + " " + trim(persons->fieldGet(3)) + " " + trim(persons->fieldGet(4));
        sheet.add(name, rest, person, true, addr);
        if (sheet.full()) sheet.print(false);
      }
    }
    if (!hasPersons && logicalAt(*partners, partnerFlag)) sheet.add(name, rest, "", false, addr);
    if (sheet.full()) sheet.print(true);
  }
  if (sheet.count() > 0) sheet.print(true);

  if (graphic) {
    RPAGECLOSE(Value(0), Value(""), true);
    callIfExists("ABLAKZAR");
    callIfExists("RPREVIEW");
    RPRINTCLOSE();
  } else {
    print::PrinterDevice::eject();
    PRINTCODES(std::string("\x1b@"));
    device = "SCREEN";
  }
}

VAB_REGISTER(partners_label_printing) {
  rt::registerFunction("ETIKETTV", [](rt::Args a) {
    ETIKETTV(a[1], a[2], a[3], a[4]);
    return Value();
  }, 0, 4);
}

}  // namespace vab::partners
