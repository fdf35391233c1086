// The state of a running list of the report generator: the list state kept between lists of one
// document, the run state of one call, the column layout, the group-key state and the sum level
// being printed. All of it belongs to the calling task (task_part.h): two function threads that
// list at once each work on their own, and a list started inside another (a hook printing a
// second list) gets a fresh context and gives the outer one back when it ends.
//
// Arrays that hooks and by-name routines receive and may change (sums, widths, key values) are
// runtime arrays, so that a routine called by name shares them with the list.
#pragma once

#include <memory>
#include <string>

#include "platform/rt/value.h"

namespace vab::report {

// The group-key state of the running list.
struct ListKeyState {
  int nKeyLevels = 0;        // key levels; 0: the list has no groups
  std::string cKeyExpr;      // key expression of the controlling order of the list's work area
  rt::Value xKeyValue;       // cKeyExpr's value at the last refresh
  rt::Value aKeyValues = rt::Value::array();  // per level, the key value of the current group
  rt::Value aKeyTexts = rt::Value::array();   // per level, the key column's text (when asked)
  bool lKeysOn = false;        // group keys are handled for this list
  bool lKeyTexts = false;      // only key columns and subtotals are shown; texts taken at every refresh
  bool lLevelsChosen = false;  // the level count was chosen and differs from the work table's keys
};

// The column layout of the running list.
struct ListColumnLayout {
  rt::Value aFields = rt::Value::array();      // the printed columns (FldSpec), in print order
  rt::Value aColHeads = rt::Value::array();    // per column its heading, ";" turned into a line feed
  std::string cHeadLine1;                      // first heading row
  std::string cHeadLine2;                      // second heading row, empty when none
  int nListWidth = 0;                          // length of cHeadLine1
  rt::Value aColAlign = rt::Value::array();    // per printed column: blanks before (>= 0), minus blanks after (<= 0), memo width as text
  rt::Value aColWidth = rt::Value::array();    // per column: width, or {print width, decimals} for a sum column
  rt::Value aColSums = rt::Value::array();     // per column: NIL, or nKeyLevels + 1 accumulators (1: grand total)
  rt::Value aColSumFlag = rt::Value::array();  // per column: sums shown with thousands separators
  int nFirstSumPos = 0;                        // print column where the first sum column begins
};

// What stays between the lists of one task: the text-printer set-up of the list being printed
// and a graphic job kept open for the next list of the same document.
struct ListState {
  bool lToPrinter = true;      // text output goes to the printer itself, not into a file
  bool lDosLandscape = false;  // the paper check switched a text print to landscape
  int nPageRows = 60;          // rows per page of the run
  std::string cColSep;         // field separator of delimited text
  rt::Value oJobPrint, oJobWin, oJobLapTxt;  // a graphic job kept for the next list
  bool lCheckRepeats = false;  // repeat suppression of the running list
  rt::Value aLastShown = rt::Value::array();
};

// The values of one call of the list printer.
struct ListRunState {
  rt::Value nOutKey;            // key code that started the list
  rt::Value cOutKind;           // output kind letter, NIL for the default printer output
  std::string cOutFile;         // output file name without extension
  std::string cPrintFile;       // print-file or delimited-text file name; empty: the printer
  bool lOutPrint = true;        // printed (also delimited text); false for table and spreadsheet
  bool lTextOut = false;        // delimited text output
  bool lFixedText = false;      // delimited text in fixed columns
  rt::Value nHandle;            // the delimited text file
  bool lPageSave = false;       // file output without page breaks and count line
  bool lPrFilePar = false;      // the caller gave aPrFilePar
  bool lNewPagePerGroup = false;
  bool lStripes = false;
  int nTableArea = 0;           // work area of the output table, 0 when none
  rt::Value oBrowse;            // the browse the layout consulted for footings
  bool lFooting = false;        // that browse shows footings
  bool lNewJob = true, lClose = true;  // form feed before and after the list
  bool lNumStart = false;       // the form-feed option before the list is a number
};

// Everything a running list shares between its routines.
struct ReportContext {
  ListRunState run;
  ListColumnLayout layout;
  ListKeyState keys;
  rt::Value nSumLevel;  // accumulator element of the sum row being printed; NIL before the first
};

// The current task's list context: the running list's, or the one its last list left.
ReportContext& reportContext();
// The current task's list state kept between lists.
ListState& listState();

// A list run: the task gets a fresh context for the run's scope. A run started while another runs
// in the same task (nested) gives the outer context back at its end; the outermost run leaves its
// context in place, so that routines that read the last list's layout still find it.
class ReportRun {
 public:
  ReportRun();
  ~ReportRun();
  ReportRun(const ReportRun&) = delete;
  ReportRun& operator=(const ReportRun&) = delete;
  ReportContext& ctx() { return reportContext(); }

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

// Sets the sum level being printed, and tells the print engine's sum accessor (LSTSUMARRAY) the
// accumulators, key levels and level of this list.
void setSumLevel(int level);

}  // namespace vab::report
