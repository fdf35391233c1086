// A workbook as another program sees it: Debian's python3-openpyxl reads the first sheet and
// writes one line per cell with a value ("B2 'text' bold rot90", "B6 '=SUM(B3:B5)' bold"), the
// block of cells framed with thin lines on every edge, the widths of the columns and the print
// scale.
#pragma once

#include <charconv>
#include <fstream>
#include <string>
#include <vector>

#include "platform/table/python_reader.h"

namespace vab::office::testing {

inline const char* const kSheetDumpScript = R"(import sys, openpyxl
from openpyxl.utils import get_column_letter as col
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
out = open(sys.argv[2], "w", encoding="utf-8")
out.write("scale %s\n" % ws.page_setup.scale)
framed = []
for row in ws.iter_rows():
    for c in row:
        b = c.border
        if all(s is not None and s.style == "thin" for s in (b.left, b.right, b.top, b.bottom)):
            framed.append((c.row, c.column))
        if c.value is None:
            continue
        flags = ""
        if c.font.b:
            flags += " bold"
        if c.alignment.textRotation:
            flags += " rot%d" % c.alignment.textRotation
        out.write("%s %r%s\n" % (c.coordinate, c.value, flags))
if framed:
    rows = [r for r, _ in framed]
    cols = [k for _, k in framed]
    whole = len(framed) == (max(rows) - min(rows) + 1) * (max(cols) - min(cols) + 1)
    out.write("framed %s%d:%s%d%s\n" % (col(min(cols)), min(rows), col(max(cols)), max(rows), "" if whole else " with gaps"))
for k in range(1, ws.max_column + 1):
    d = ws.column_dimensions.get(col(k))
    out.write("width %s %s\n" % (col(k), "-" if d is None or d.width is None else "%.1f" % d.width))
)";

// The lines of the dump of the workbook at `path`; scratch files go into `scratchDir`. Empty
// when the reader failed.
inline std::vector<std::string> sheetDump(const std::string& path, const std::string& scratchDir) {
  const std::string out = scratchDir + "/sheet_dump.txt";
  std::vector<std::string> lines;
  if (table::testing::runPython(scratchDir + "/sheet_dump.py", kSheetDumpScript, {path, out}) != 0) return lines;
  std::ifstream in(out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The width the dump gives column `letters` (0 when it gives none).
inline double dumpedWidth(const std::vector<std::string>& dump, const std::string& letters) {
  const std::string head = "width " + letters + " ";
  for (const auto& l : dump)
    if (l.rfind(head, 0) == 0) {
      double w = 0;
      std::from_chars(l.data() + head.size(), l.data() + l.size(), w);  // not the locale's decimal comma
      return w;
    }
  return 0;
}

}  // namespace vab::office::testing
