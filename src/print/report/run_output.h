// What the list printers (LISTAZ, ALISTAZ) share around their rows: the settings a run changes
// and puts back on every way out, the list-type and key-count choices, the names of their output
// files, the delimited text file and the completion of a spreadsheet output.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab::gui {
class Control;
}

namespace vab::report {

// The program-wide settings a list run changes for itself: the rows per page, the count line,
// graphic and PDF printing, the line spacing and the print file, and the input focus that its
// dialogs and progress windows take. Saved when made; the destructor puts back every one that
// differs, whichever way the run ends. A print file put back is continued, never emptied.
class RunSettings {
 public:
  RunSettings();
  ~RunSettings();
  RunSettings(const RunSettings&) = delete;
  RunSettings& operator=(const RunSettings&) = delete;

  const rt::Value& sorLap() const { return sorLap_; }
  const rt::Value& dbOssz() const { return dbOssz_; }
  const rt::Value& pdf() const { return pdf_; }
  const std::string& printFile() const { return printFile_; }
  // Puts the print file back now (the runs do so before their completion).
  void restorePrintFile();
  // Puts back the paging settings (rows per page and count line) now.
  void restorePaging();

 private:
  rt::Value sorLap_, dbOssz_, grafic_, pdf_, sorem_;
  std::string printFile_;
  std::shared_ptr<gui::Control> focus_;
};

// Calls a routine by name when it exists, with `argv` as its arguments: what it writes into an
// argument passed by reference lands in argv. NIL when no such routine exists.
rt::Value byName(std::string_view name, std::vector<rt::Value>& argv);

// A program-wide setting the run reads and writes (SMGrafic, SMSor_Lap, ...).
rt::Value setting(const char* name);
void setSetting(const char* name, const rt::Value& v);
// A hook of the calling list: the variable's value, NIL when it does not exist.
rt::Value hook(const char* name);
bool hookExists(const char* name);

// The list-type choice: 1 without subtotals, 2 with subtotals, 3 with a page per group, 4 only
// subtotals; items 3 and 4 only for printed output. 0 when cancelled.
int listTypeDialog(bool printed);
// The stripes choice after the list type: nothing when cancelled, else whether rows get stripes.
std::optional<bool> stripesDialog();
// How many of `levels` sort keys are totalled; 0 when cancelled.
int keyCountDialog(int levels);

// The column separator of delimited text: SMTabChar when set, else the tab.
std::string columnSeparator();
// The delimited text file of `stem`: ".CSV" for the separator ";", else ".TXT".
std::string delimitedFileName(const std::string& stem, const std::string& separator);
// A table output's name: accents taken out; a name that does not begin with a letter gets an "X"
// in front and, when that makes it longer than 9 characters, is cut to 8.
std::string tableOutputName(const std::string& name);

// The print file of a list printed into a file: the name in the current data directory, with
// ".PRN" when it has no extension (as the output dialog's overwrite check expects).
std::string printFilePath(const std::string& name);

// The work drive of work files: RDRIVE's folder; the current data directory when RDRIVE has
// none; the program's work directory while the system has no RDRIVE. With a closing separator.
std::string workDrive();
// The stem of a spreadsheet output, "IW" followed by the time of day (hhmmss), claimed in `dir`
// so that no other run or station gets it (a letter is added while one is taken); the claim is
// the empty spreadsheet file, which finishSpreadsheet fills or removes.
std::string claimSpreadsheetStem(const std::string& dir);
// Gives a claimed name back when no spreadsheet filled it (the run ended before or without one).
void releaseSpreadsheetClaim(const std::string& dir, const std::string& stem);

// One value of a delimited row: as it is, or, when it holds the separator, a quote or a line
// break, in quotes with its quotes doubled, so that a reader takes it as one field.
std::string delimitedField(std::string_view value, std::string_view sep);

// The delimited text of a list: rows written in the Windows code page, each ended by CR LF.
class DelimitedText {
 public:
  DelimitedText() = default;
  ~DelimitedText();
  DelimitedText(const DelimitedText&) = delete;
  DelimitedText& operator=(const DelimitedText&) = delete;
  // Creates (or replaces) the file; false after a message when it cannot be made.
  bool create(const std::string& path);
  // Writes into a file the caller opened (its descriptor); the caller closes it.
  void adopt(int fd);
  bool open() const { return fd_ >= 0; }
  // One row (UTF-8 in memory), converted and ended by CR LF.
  bool writeRow(const std::string& row);
  void close();
  // The file's descriptor as the column layout gets it to write the heading rows; NIL when closed.
  rt::Value handleValue() const;

 private:
  int fd_ = -1;
  bool owned_ = false;
};

// The spreadsheet of a table output: the table file `stem`.DBF (stem with its folder) becomes
// `stem`.xlsx through the spreadsheet module's ExcelSav; the table and its memo file are erased
// only when the spreadsheet was written, else a message names the table, which stays. With
// `mail`, unless the caller defined SPValtBlock, the spreadsheet is sent when the mail settings
// table exists and erased only after the mail module reported the send. The spreadsheet's path
// when it was written (gone again after a reported send), else empty.
std::string finishSpreadsheet(const std::string& stem, const rt::Value& colHeads, const std::string& title,
                              int64_t records, const rt::Value& structure, bool mail);

// The graphic or PDF job of a list (in the PRIVATE oPrint, oWin, oLapTxt of the run): a new job,
// the one the caller hands in xJob ({oPrint, oWin, oLapTxt}), or the one the last list of the
// document kept. xJob .T. receives a new job's three. A continued job that is gone is replaced by
// a new one. False when no print object could be had.
bool openListJob(rt::Value& xJob, bool newJob, const rt::Value& landscape);

// The end of a list's graphic or PDF job. With `close`: the page is closed; a PDF is saved under
// `outFile` (asked first unless `named`) and offered for viewing unless lPdfNNemKPT exists; a
// printer job is previewed or printed and ended. Without `close` the job is kept for the next list
// of the document (and handed back in a non-empty xJob). A job the caller handed in stays his.
void finishListJob(rt::Value& xJob, bool close, bool direct, const rt::Value& answer, bool named, std::string& outFile);

}  // namespace vab::report
