// The generated entry form: AGETINP opens a form window from a table descriptor and a list of
// field descriptions in one of four modes (1 new record, 2 change, 3 delete, 4 view), puts its
// labels, entry fields or value boxes, code explanations, lines and push buttons on it, runs its
// own event loop until the user accepts or leaves, restores what it changed and returns the last
// key: 3 accepted, 27 left, 18 back to the previous window (65570 from a view that does not wait).
// The window stays open: the caller writes back (AGETFELD) and closes it (ABLAKZAR).
#pragma once

#include <memory>

#include "platform/rt/value.h"

namespace vab {

namespace gui {
class Window;
}

// The 21 parameters of AGETINP; lFinish and xWinPos are passed by reference.
struct FormCall {
  rt::Value aDataBase, aAblak, cCim, aField;
  int nJel = 4;
  rt::Value aPos, lBrows, aMegjWin, nMemo, cMemCim, lNoWait, nExtraRows, aVonal, nOldal, TBLstBlock, lNoRefresh,
      lNoBrowseLink;
  rt::Value* lFinish = nullptr;
  rt::Value* xWinPos = nullptr;
  rt::Value nFirstGet, aTabs;
};

int AGETINP(FormCall& call);

// The window of a form before it opens: grows the window plan's bottom row and right column in place,
// normalises lBrows, deals the fields out to the tab pages and splits the title. Returns the
// key-help text (empty when none); `title` gets the title.
struct FormWindowPlan {
  bool lBrows = false;
  std::string title;
  std::string keyHelp;
  double bottomGrowth = 0;  // rows added after the state was made (tab pages: 2.5)
};
FormWindowPlan planFormWindow(FormCall& call, int fieldRows);

// The running form as its loops see it.
struct FormRun {
  rt::Value state;  // the form state (GetData)
  std::shared_ptr<gui::Window> win;
  rt::Value getList = rt::Value::array();  // the editable entry fields
  rt::Value hotKeys = rt::Value::array();  // {{key, block}, ...}
  rt::Value pages;                         // tab page controls, NIL without pages
  int nJel = 2;
  rt::Value nOldal;
  bool lBrows = false;
  bool linked = false;  // a view linked to the calling browse
  // A waiting view whose key help offers PgDn (its OK button stands for it): PgDn accepts (3).
  bool pgDnAccepts = false;
  rt::Value lNoWait;
  rt::Value nFirstGet;
  // lMemoEll: .F. while the accept key checks every field; shared with the memo blocks, which
  // live in the field descriptions beyond the form's run.
  std::shared_ptr<rt::Value> memoCheck = std::make_shared<rt::Value>(true);
  rt::Value* lFinish = nullptr;
  bool specGet = false;  // bSpecGetVezer is set
  std::string callerName;  // the routine that called the form
  int lastKey = 0;
};
// The loop of an editable form: returns 3, 27 or 18.
int editLoop(FormRun& run);
// The accept check: every entry whose WHEN allows it must pass its VALID; a failing one is
// highlighted and gets the focus.
bool acceptCheck(FormRun& run);
// The loop of a read-only form (or its display when it does not wait).
int viewLoop(FormRun& run);

// MEMOBLK(bMemo, nInd, lFirst): the WHEN (lFirst .T.) or VALID block of a memo entry.
rt::BlockPtr MEMOBLK(const rt::Value& memoBlock, int index, bool first);

}  // namespace vab
