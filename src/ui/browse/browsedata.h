// BROWSEDATA: the state of one table browse window. The generator creates it, the window keeps
// it in the thread object, and every handler of the browse reads and changes it by name.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::browse {

class BrowseData : public rt::Object, public std::enable_shared_from_this<BrowseData> {
 public:
  // The exported variables, in declaration order.
  enum Var {
    aDataBase, abMezoEdit, oBrowse, nFile, nDBWork, bBof, bEof, nRekPos, nDBRekPos, aFldSpec, aSumSpec,
    nOrdNr, oRendSzov, oRendButton, oRendKeres, aBRendNev, aPushButton, lVanKereses, lSortWork, aFldSpecW,
    aFldSpecSav, aColumn, aColumnParam, aSumSpecW, cWBFileNev, lWorkGen, bEdit, aKeys, nHScrollUnit, oMenu,
    bFilter, aNavigBlk, bKeyBlock, nRow, cSearch, aIndKey, cIndKey,
    // Kept for the header menu: the heading colours saved while its column filter runs, so
    // that each browse restores its own headings.
    aFejSzinSav,
    // The navigation blocks installed last (the grid reads only some of them).
    aNavAkt,
    kVarCount
  };

  std::string className() const override { return "BROWSEDATA"; }
  rt::Value getMember(std::string_view name) override;
  void setMember(std::string_view name, const rt::Value& v) override;
  rt::Value callMethod(std::string_view name, rt::Args args) override;

  rt::Value& operator[](Var v) { return vars_[v]; }
  const rt::Value& operator[](Var v) const { return vars_[v]; }
  static int indexOf(std::string_view name);  // -1 for an unknown name

  // Records the starting state of the browse over the selected work area; with an empty
  // nDBWork the object stays empty.
  BrowseData& Create(const rt::Value& dataBase, const rt::Value& dbWork, const rt::Value& mezoEdit,
                     const rt::Value& fldSpec, const rt::Value& sumSpec);
  BrowseData& Destroy();
  rt::Value KeyBlock(const rt::Value& key) const;
  // Puts the table position and the saved function-key blocks back.
  BrowseData& Set();

  int num(Var v) const { return static_cast<int>(vars_[v].numberOr(0)); }

 private:
  std::array<rt::Value, kVarCount> vars_;
};

// The hot-key blocks set now for F2 to F12, each under its old and its GUI code: {{code, block},
// ...} in the order F10 down to F2, then F12 and F11. Keys without a block are left out.
rt::Value functionKeyBlocks();
// The block saved for a key code in such a list, or NIL.
rt::Value keyBlockOf(const rt::Value& keys, const rt::Value& key);

// The class object BROWSEDATA() answers (New, INITCLASS).
rt::ObjectPtr BROWSEDATA();
// The state object behind a value, or null.
std::shared_ptr<BrowseData> asBrowseData(const rt::Value& v);

}  // namespace vab::browse
