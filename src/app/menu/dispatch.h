// Function dispatch: every business function starts through MDOPROC in a function thread of its
// own (THREAD_R), after the rights check and the test that a call text names an entry point
// (rt::registerEntryPoint), with a start and an end row in the processing log. Idle thread
// objects are reused.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/fiber.h"
#include "platform/rt/value.h"

namespace vab {

// The function thread: the per-thread state of the user interface in named members.
class THREAD_R : public gui::FunctionThread {
 public:
  THREAD_R();
  std::string className() const override { return "THREAD_R"; }
  rt::Value getMember(std::string_view name) override;
  void setMember(std::string_view name, const rt::Value& v) override;
  void atStart() override;
  void atEnd() override;

  rt::Value nThread, oLastWin, aAblak, aGetAblak, oKBrowse, oKBrowseData, oTBrowse, oTBrowseData, oABrowse,
      oABrowseData, oLastBrowseData, oMozi, aSetKey, aGetList, nGetThread, oGetActive, lHasFocus, oGetData,
      nLastKey, lToolTip, cProc, aLekerd, aGetWinPos, cGetWinCim, oTSession, cAktPath, lHatterben;

 private:
  rt::Value* member(std::string_view name);
};

// The calling code's THREAD_R, null in the main thread and in threads of other kinds.
std::shared_ptr<THREAD_R> currentThreadR();

// MDOPROC(call, source, item, check, background, priority): see the dispatch rules in the source.
void MDOPROC(const rt::Value& call, const rt::Value& source = {}, const rt::Value& item = {},
             const rt::Value& check = {}, const rt::Value& background = {}, const rt::Value& priority = {});
// Runs a call in the current thread, logged unless noLog is not empty.
void DOPROC(const rt::Value& call, const rt::Value& noLog = {});
// The rights rule: may a user with right `user` start a function that requires `required`.
bool ILLVIZSG(const rt::Value& required, const rt::Value& user);

// The blocks menus and buttons keep for their items.
rt::Value MDOPROCBLK(const rt::Value& call, const rt::Value& caption, const rt::Value& right);
rt::Value MDOPROCBLKM(const rt::Value& call);
rt::Value MDOPROCBLKS(const rt::Value& call);

// The right the menu rows give the function that `call` starts, whatever its arguments and
// spelling (NIL when no row gives one; of several numeric levels the highest). The processing
// menu records its rows here as it builds them; a call without a right of its own (a checklist
// button, DOPROC) takes it, while a menu row or a quick-start button keeps its own, even none.
void recordMenuRight(std::string_view call, const rt::Value& right);
rt::Value menuRightOf(std::string_view call);

namespace dispatch_detail {
// Forgets the recorded menu rights (tests).
void reset();
}  // namespace dispatch_detail

}  // namespace vab
