// The set-up of the invoice and delivery-note line editor: its parameters, the PRIVATE variables
// it makes for the line form and for everything it calls, the currency and VAT handling of the
// document, the line table and its relation to the articles, the running totals of an existing
// document, and the restore of everything it took over when it is left.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rt/memvar.h"
#include "platform/rt/value.h"
#include "docstore/write_unit.h"

namespace vab::table {
class WorkArea;
}

namespace vab::sales::lines {

// SZTETKARB's parameters, by position.
struct LineEditorArgs {
  rt::Value nSzlSzam;    // 1: the document number
  int nJel = 4;          // 2: 1 new, 2 modify, 3 cancel, 4 view
  rt::Value nJellAr;     // 3: the customer's price level
  rt::Value nTelepKod;   // 4: the document's site (the default warehouse)
  bool lSzall = false;   // 5: a delivery note
  rt::Value nFejDBWork;  // 6: the header work copy's area of a new document
  rt::Value aTetAblak;   // 7: the header window spec
};

// A line of the document as the editor found it: what stock posting must compare against when
// the editor is left (nothing is taken back while the document is open).
struct OpenedLine {
  rt::Value article, quantity, warehouse, item;
  uint32_t recno = 0;
  std::vector<rt::Value> fields;  // the whole record, for taking its posting back
};

class LineEditor {
 public:
  explicit LineEditor(LineEditorArgs args);
  ~LineEditor();
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // Steps before the columns and after them. False when the document cannot be edited (a
  // delivery note whose currency has no rate): the message was shown, back to the header.
  bool setUp();
  // Gives back what the set-up took over: hot keys, nAfapos/nNetPos, the article record and
  // order, the line relation, the stock table and the work-file number.
  void restore();

  const LineEditorArgs& args() const { return args_; }
  bool lForint = true;
  rt::Value nSzorzo;
  rt::Value cDevNem;
  bool lBelfoldi = true;
  bool lHelyesbit = false;
  bool takeOver = false;  // "RT_SZT.TXT"
  rt::Value window;       // the line browse's window spec
  int nSzlaFej = 0;
  rt::Value cRendSzam;
  // The area of the lines the browse shows: the line table, a new document's work table while
  // it is entered. Set through setLineFile, which the columns and the form read when they run.
  int nSzlaTetFile = 0;
  void setLineFile(int area);
  int quantityDecimals = 0;
  int nAFAE = 0;
  bool editable = false;
  bool remarks = false;
  int nSzTAfaPos = 0;
  rt::Value bCikkEdit;
  int firstLine = 0;       // the first-line record: the editor's result
  rt::Value leaveBlock;
  rt::Value mode3Block;
  int rows = 0;
  std::vector<OpenedLine> opened;  // the lines as opened (modify)
  docstore::ChangeUnit change;               // the modification's journal while it lives

  // What the clerk sees: the browse's columns, the row colours and the bounds of the
  // document's lines; the line form's field list, positions and footer sums go into TBFldVez,
  // TBFldPos and aTetSumBlock.
  rt::Value columns;
  rt::Value colorRule;
  rt::Value bTetBof, bTetEof;
  int nRaktPos = 0;
  int nErtekPos = 0;  // the first value entry of a currency document, else 0

  // A new document's lines are entered in a per-workstation work table (the line table's
  // structure); the order lines the header collected are offered first.
  rt::Value savedLineDesc;  // the line table's descriptor while DB_TFile names the work table
  int lineCounter = 0;      // the line number of the last work line
  bool makeWorkTable();
  void takeOverOrders();
  int lineTableArea = 0;    // the line table's area while the work table is shown
  // The browse, leaving, saving and posting; then everything given back. The first-line record.
  int run();
  // A new document given up: its work tables erased, the line table's descriptor back.
  void discardNew();

 private:
  void sumExisting();
  void buildColumns();
  void fillLine(table::WorkArea& w, const rt::Value& article, double quantity, const rt::Value& price,
                const rt::Value& discount);
  void setLineVat(table::WorkArea& w);
  void addToTotals();
  bool appendWorkLine();
  void combinedIntake();
  void singleIntake();
  // Numbers and writes a new document through its journal; false when nothing was stored and
  // the clerk goes back to the lines.
  bool saveNew(const rt::Value& aGet);
  void eraseWorkTables();
  // Takes back the posting of the lines as opened and posts the lines as they are now.
  void postChanges();
  // The modification's journal, begun before the lines can change; its writes; its end.
  void beginChange();
  bool changeWrites();
  void postingNotMade();

  LineEditorArgs args_;
  // nSzlaTetFile as the blocks of the columns and the form read it: they are built before a new
  // document's work table exists and run while it is shown, and may outlive the editor.
  std::shared_ptr<int> lineFileNow_ = std::make_shared<int>(0);
  std::unique_ptr<rt::PrivateScope> scope_;
  rt::Value keyF4, keyF5, keyF9, keyF6, savedKeys;
  rt::Value afaPos, netPos;
  int articleArea = 0;
  uint32_t articleRec = 0;
  int articleOrder = 0;
  bool articleWasOpen = false;
  bool stockWasClosed = false;
  rt::Value lineSave;
  std::string lineRelation;
  bool ownRelation = false;
  bool restored = false;
};

}  // namespace vab::sales::lines
