#include "reports/correspondence/address_labels.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "db/access/access.h"
#include "platform/print/printer_device.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "reports/correspondence/entry_window.h"
#include "reports/correspondence/label_settings.h"
#include "reports/correspondence/partner_access.h"
#include "util/byname.h"
#include "util/words.h"

namespace vab::correspondence {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kFont = "12.Courier New CE Bold";

int len(const std::string& s) { return static_cast<int>(rt::utf8Length(s)); }
std::string blanks(int n) { return std::string(static_cast<size_t>(std::max(n, 0)), ' '); }

// A name part: shorter than 25 characters indented by 5, else centred in the width.
std::string nameCell(const std::string& part, int width) {
  if (len(part) < 25) return blanks(5) + rt::padr(part, static_cast<size_t>(width - 5)) + blanks(3);
  return rt::padc(part, static_cast<size_t>(width)) + blanks(3);
}

std::string addressCell(const std::string& text, int width) {
  return blanks(10) + rt::padr(text, static_cast<size_t>(width - 10)) + blanks(3);
}

// The codes before and after each label line (PR_V numbers).
std::string before(int line) {
  switch (line) {
    case 1: case 2: return PR_V(12) + PR_V(5);
    case 4: return PR_V(7);
    case 6: return PR_V(5);
    default: return {};
  }
}
std::string after(int line) {
  switch (line) {
    case 1: case 2: return PR_V(13) + PR_V(6);
    case 4: return PR_V(8);
    case 6: return PR_V(6);
    default: return {};
  }
}

}  // namespace

LabelPrintLayout labelPrintLayout(std::string* refused, bool* unreadable) {
  LabelPrintLayout l;
  const std::string file = labelLayoutFile("PRETIKET.TXT");
  LabelLayoutValues v;
  if (!readLabelLayout(file, v, unreadable)) return l;
  bool outside = false;
  auto whole = [&](double x, int lo, int hi, int& into) {
    if (!(x > 0)) return;
    if (x != std::floor(x) || x < lo || x > hi) outside = true;
    else into = static_cast<int>(x);
  };
  whole(v.across, 1, 3, l.across);
  whole(v.lines, 6, 11, l.lines);
  if (v.firstFeed > 0) l.firstFeed = v.firstFeed;
  if (v.rowFeed > 0) l.rowFeed = v.rowFeed;
  if (v.pageLength > 0) l.pageLength = v.pageLength;
  if (outside && refused)
    *refused = "A(z) " + file + " értéke nem használható (címkék egymás mellett: 1-3, sorok címkénként: 6-11), marad " +
               std::to_string(l.across) + " címke egymás mellett, " + std::to_string(l.lines) + " sor címkénként.";
  return l;
}

std::vector<std::string> labelCells(const std::string& nameIn, const std::string& city, const std::string& street,
                                     const std::string& postcode, int width, int lines) {
  std::vector<std::string> out(static_cast<size_t>(std::max(lines, 6)));
  std::string name(rt::alltrim(nameIn)), rest;
  if (len(name) > 40) {
    DARABOL(name, rest, 40);
    name = std::string(rt::alltrim(name));
    rest = std::string(rt::alltrim(rest));
  }
  out[0] = nameCell(name, width);
  out[1] = rest.empty() ? blanks(width + 3) : nameCell(rest, width);
  out[3] = addressCell(city, width);
  out[4] = addressCell(street, width);
  out[5] = addressCell(postcode, width);
  return out;
}

bool LVOGAPM() { return rt::functionExists("LVOGAP") && rt::callFunction("LVOGAP").logicalOr(false); }

void ETIKETT(const Value& partnerAreaArg, const Value& selectionArg) {
  table::WorkAreas& areas = table::workAreas();
  const int caller = areas.current();
  const int pArea = static_cast<int>(partnerAreaArg.numberOr(caller));
  const int sArea = static_cast<int>(selectionArg.numberOr(pArea));
  table::WorkArea* partners = areas.area(pArea);
  table::WorkArea* selection = areas.area(sArea);
  if (!partners || !selection) return;
  if (!addressRoutineThere("A címkenyomtatás")) return;
  // The address routine reads the current record of the current area: the partner's.
  areas.select(pArea);
  std::string refused;
  bool unreadable = false;
  const LabelPrintLayout layout = labelPrintLayout(&refused, &unreadable);
  if (unreadable) return;
  if (!refused.empty()) callIfExists("RMESSAGEBOX", {Value(), Value(), Value(refused)});

  rt::PrivateScope scope;
  scope.declare("oPrint");
  scope.declare("oLapTxt");
  Value& win = scope.declare("oWin");
  PrintRunBack back;
  const bool graphic = graphicPrint();
  std::string& device = rt::currentTask().settings.device;
  if (graphic) {
    win = callIfExists("PRNTJELZ", {Value(true)});
    RPRINTINIT(Value(false));
    RPAGEINIT(Value(1));
    ZTEGMENTINIT(Value(kFont));
    PRINTCODES(PR_V(6));
  } else {
    if (!PRINTEROK()) return;
    device = "PRINTER";
    PRINTCODES(PR_V(10));
    if (R_P_ROW().numberOr(0) != 0) print::PrinterDevice::eject();
  }
  const bool vogap = LVOGAPM();
  const int width = vogap ? 45 : 40;
  if (vogap) PRINTCODES(PR_V(2));

  const bool sameArea = pArea == sArea;
  const uint32_t keptPartner = partners->recNo(), keptSelection = selection->recNo();
  std::vector<std::string> buffers(static_cast<size_t>(layout.lines));
  std::array<int, 3> underline{};
  int inRow = 0, page = 1;
  double rowCount = 0, base = layout.firstFeed;
  bool firstRowCheck = !graphic;
  const bool hungarian = util::languageIndex() == 1;
  const std::string letters = hungarian ? "IN" : "JN";
  auto ask = [&](const char* text) {
    return rt::upper(trimmed(callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text), Value(hungarian ? "" : "Ja/Nein"), Value(letters)})));
  };

  auto printRow = [&]() -> bool {  // true: start the selection again
    // A row that does not fit on the page starts the next one.
    if (rowCount > 0 && rowCount + base + layout.lines > layout.pageLength) {
      if (graphic) {
        RPAGECLOSE(Value(), Value(""), true);
        RPAGEINIT(Value(++page));
        ZTEGMENTINIT(Value(kFont));
      } else {
        print::PrinterDevice::eject();
      }
      base = layout.firstFeed;
      rowCount = 0;
      if (vogap) PRINTCODES(PR_V(2));
    }
    for (int i = 0; i < layout.lines; ++i) {
      const int line = i + 1;
      std::string& buf = buffers[static_cast<size_t>(i)];
      if (line == 4) {
        for (int k = 0; k < inRow; ++k) {
          const int col = 10 + k * (width + 3);
          PRINTCODES(before(4));
          R_SAY(rowCount + base, col, Value(std::string(rt::substr(buf, col + 1, underline[static_cast<size_t>(std::min(k, 2))]))));
          PRINTCODES(after(4));
        }
      } else if (!buf.empty()) {
        if (!before(line).empty()) PRINTCODES(before(line));
        R_SAY(rowCount + base, 0, Value(buf));
        if (!after(line).empty()) PRINTCODES(after(line));
      }
      buf.clear();
      rowCount += 1;
    }
    base += layout.rowFeed;
    inRow = 0;
    bool restart = false;
    if (!graphic && firstRowCheck) {
      PRINTCODES("\r");
      device = "SCREEN";
      const std::string a = ask("A nyomtatás hibátlan ?");
      if (a.starts_with("N")) {
        const std::string again = ask("Beállítás után előlről kezdi ?");
        restart = again.starts_with("I") || again.starts_with("J");
      } else {
        firstRowCheck = false;
      }
      device = "PRINTER";
    }
    return restart;
  };

  auto skipDeleted = [&] {
    while (sameArea && !selection->eof() && selection->deleted()) selection->skip(1);
  };
  selection->goTop();
  skipDeleted();
  for (;;) {
    const bool atEnd = selection->eof();
    if (!atEnd) {
      if (!sameArea) partners->goTo(static_cast<uint32_t>(selection->fieldGet(1).numberOr(0)));
      const AddressParts addr = addressOfCurrent();
      const std::vector<std::string> cells =
          labelCells(trimmed(partners->fieldGet(2)), addr.city, addr.street, addr.postcode, width, layout.lines);
      for (int line : {1, 2, 4, 5, 6})
        if (line <= layout.lines) buffers[static_cast<size_t>(line - 1)] += cells[static_cast<size_t>(line - 1)];
      underline[static_cast<size_t>(std::min(inRow, 2))] = std::max(len(addr.city), len(addr.street));
      ++inRow;
    }
    if (inRow >= layout.across || (atEnd && inRow > 0)) {
      if (printRow()) {
        selection->goTop();
        skipDeleted();
        continue;
      }
    }
    if (atEnd) break;
    selection->skip(1);
    skipDeleted();
  }

  if (graphic) {
    RPAGECLOSE(Value(0), Value(""), true);
    callIfExists("ABLAKZAR");
    // On PDF output the labels go into a file of their own name.
    callIfExists("RPREVIEW", {Value(false), Value(), Value(), Value("cimkek")});
    RPRINTCLOSE();
  } else {
    print::PrinterDevice::eject();
    PRINTCODES(std::string("\x1b@"));
    device = "SCREEN";
  }
  partners->goTo(keptPartner);
  selection->goTo(keptSelection);
  areas.select(caller);
}

VAB_REGISTER(correspondence_address_labels) {
  rt::registerFunction("ETIKETT", [](Args a) { ETIKETT(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerFunction("LVOGAPM", [](Args) { return Value(LVOGAPM()); }, 0, 0);
}

}  // namespace vab::correspondence
