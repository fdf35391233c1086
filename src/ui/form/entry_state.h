// Form state and per-thread entry state: the GETDATA object of a generated form, and the four
// values of the data entry in progress (GET list, form state, active entry field, last key),
// kept in the thread object of a function thread and in this module for thread 1.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab::form {

// The state object of one generated form. Its 18 instance variables are reached by name, in
// the order the form generator and the stored callers rely on.
class GetData : public rt::Object, public std::enable_shared_from_this<GetData> {
 public:
  static constexpr int kVars = 18;
  std::string className() const override { return "GetData"; }
  rt::Value getMember(std::string_view name) override;
  void setMember(std::string_view name, const rt::Value& v) override;
  rt::Value callMethod(std::string_view name, rt::Args args) override;

  // Create: the nine given values; nothing when the window spec (value 2) is empty.
  void create(rt::Args args);
  // Destroy: every instance variable NIL; nothing they point at is destroyed.
  void clear();
  // Instance variable by its number (1-based) or name; -1 for an unknown name.
  rt::Value& var(int index1) { return vars_[index1 - 1]; }
  static int indexOf(std::string_view name);

  // GET_MOVE's repeat guard: the last move of this form and the record it started from. A new
  // form starts without one, so its first move never repeats another form's.
  rt::Value lastMove;
  uint32_t lastMoveRecord = 0;

 private:
  rt::Value vars_[kVars];
};

// The class object that GETDATA() answers: New, INITCLASS.
rt::ObjectPtr GETDATA();

// Per-thread accessors (thread 1: this module; other threads: their THREAD_R object).
rt::Value AGETLIST();
void SETAGETLIST(const rt::Value& list);
rt::Value OGETDATA();
void SETOGETDATA(const rt::Value& getData);
rt::Value OGETACTIVE();
void SETOGETACTIVE(const rt::Value& get);
rt::Value NLASTKEY();
void SETGETLASTKEY(const rt::Value& key);

// The remark list of the form engine (the form generator's own), as the save and restore of
// the form state copy it.
rt::Value remarkList();
void setRemarkList(const rt::Value& list);

rt::Value GETARRAYSAVE();
void GETARRAYREST(const rt::Value& save);
rt::Value GETLISTCLEAR(const rt::Value& list);
rt::Value ZT_SETGTFOCUS();
// .T. for an object of the entry-field class "tdcXget".
bool TDGETOBJ(const rt::Value& x);
int FIELDVPOS(const rt::Value& fields, const rt::Value& key);
void APOSKIEG(const rt::Value& array, int64_t pos, const rt::Value& value);

// Calls a method of an object value with arguments; NIL for a value that is not an object.
rt::Value callObj(const rt::Value& obj, std::string_view method, std::vector<rt::Value> args = {});
// A member of an object value; NIL for a value that is not an object.
rt::Value objMember(const rt::Value& obj, std::string_view name);

namespace entry_state_detail {
// Puts thread 1's values back to NIL (tests).
void reset();
}  // namespace entry_state_detail

}  // namespace vab::form
