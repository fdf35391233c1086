// ABrowseData: the state of one array picker (its rows, current row, columns, bar, menu and
// the hot keys of its caller), and the small helpers of the picker's cells and footing.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::browse {

class ABrowseData : public rt::Object, public std::enable_shared_from_this<ABrowseData> {
 public:
  enum Var {
    aDataBase, oBrowse, aPushButton, aKeys, bLbDblClickKey, aArray, nRow, aFldLen, aFldSpec, aFldSpecW,
    aFldSpecSav, aColumn, aColumnParam, oMenu, cCim, aArraySav, bKeyBlock, kVarCount
  };
  std::string className() const override { return "ABrowseData"; }
  rt::Value getMember(std::string_view name) override;
  void setMember(std::string_view name, const rt::Value& v) override;
  rt::Value callMethod(std::string_view name, rt::Args args) override;

  rt::Value& operator[](Var v) { return vars_[v]; }
  const rt::Value& operator[](Var v) const { return vars_[v]; }
  int num(Var v) const { return static_cast<int>(vars_[v].numberOr(0)); }

  ABrowseData& Create(const rt::Value& dataBase, const rt::Value& rows, int columns);
  ABrowseData& Destroy();
  rt::Value KeyBlock(const rt::Value& key) const;

  // aArraySav holds the rows of a sort (the same rows in their earlier order, to be put back
  // into aArray in place) rather than the array a filter replaced.
  bool savedBySort = false;

 private:
  std::array<rt::Value, kVarCount> vars_;
};

rt::ObjectPtr ABROWSEDATA();
std::shared_ptr<ABrowseData> asPickerData(const rt::Value& v);
// The state of the picker open in the current thread (NIL when none), and its publication: in
// a function thread the thread object's oABrowseData, in the first thread one slot.
rt::Value ASZBRDATAGET();
void setPickerSlot(const rt::Value& state);
// True in a function thread whose thread object holds a picker.
bool ABDATAVAN();
// The rows of the picker that hot-key blocks work on: the thread's when ABDATAVAN, else the
// first thread's; SETAVTOMB replaces them (a block that rebuilt the list).
rt::Value GETAVTOMB();
void SETAVTOMB(const rt::Value& rows);

int ASKIPTEST(const ABrowseData& s, int skip);
rt::Value ABROWSEBLOCK(const rt::Value& state, int column);
rt::Value TCOLOR(int column);
rt::Value GETAVROW();
double FWCALC(const rt::Value& rows, const rt::Value& lengths, const rt::Value& all = {});
// The selected total in the footing of the browse's last column (per-column footings, given
// as an array, are left alone).
void FOOTINGFRISS(const rt::Value& browse, const rt::Value& state, const rt::Value& footing);
std::string CSUM();
std::string CNUM();
std::string FONTMERETELL(const std::string& fontName);

}  // namespace vab::browse
