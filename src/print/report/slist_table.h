// The work table of a screen list: its structure and column titles, the group keys of the
// listed record, and the subtotal and total rows written at each key change. The state these
// share with the screen list belongs to the calling task (task_part.h): two threads that build a
// screen list at once each get their own.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::report {

// The state of the screen list being built.
struct ScreenListState {
  int nKeyLevels = 0;                          // key levels; 0: the total row only
  rt::Value aFields = rt::Value::array();      // key columns (one per level), then the sum specs
  rt::Value aKeyExpl = rt::Value::array();     // {nColumn, {look-up table, nColumn, field[, format][, file spec]}}
  std::string cKeyExpr;                        // key of the controlling order of the listed area
  rt::Value xKeyValue;                         // cKeyExpr's value for the current group
  rt::Value aKeyValues = rt::Value::array();   // per level, the key value of the current group
  rt::Value aKeyTexts = rt::Value::array();    // per level, the key column's text of the group
  rt::Value aSumAcc;                           // per sum column and the count: nKeyLevels + 1 numbers
  std::vector<int> aSumDec;                    // decimals shown of each sum column
  int nLang = 0;                               // the run's language (1-3), 0: not taken yet
  rt::BlockPtr keyBlock;                       // cKeyExpr made once for the run (null: compiled when asked)
};

// The calling task's screen-list state.
ScreenListState& screenListState();

// {structure, titles} of the work table of the list described by the state; creates the
// accumulators with zeros. Opens the listed table when no area carries its alias.
rt::Value WSTRGEN(const rt::Value& aDatabase, const rt::Value& aSum, int nLang);
// cKeyExpr of the listed area `nWork` as a block: a bare field name of that area reads the
// field by its position, anything else is compiled once.
rt::BlockPtr screenListKeyBlock(int nWork, const std::string& keyExpr);
// The position of the field of area `nWork` that cKeyExpr names bare (the one the block above
// reads while that area is current), else 0.
int screenListKeyField(int nWork, const std::string& keyExpr);
// Takes the group keys of the current record (of the listed records in `nWork`).
void SKULCSGEN(int nWork);
// At a key change, appends the rows of the levels whose group ended and takes the new keys;
// with lFinal the total row instead.
void SUMIRDB(int nWork, int nTemp, bool lFinal, bool lHasExpl, bool lIndexed);
// Appends the row of level nLevel (1: the total) and clears the accumulators it wrote.
void WDBAPPEND(int nTemp, int nLevel, bool lHasExpl, bool lIndexed);
// The group rows of a one-level list as WDBAPPEND writes them (level 2), for a run that writes
// a row at every key change: the work table's fields are taken once (again after one had to be
// widened) and the sums come as plain numbers, so a row costs its append and its fields only.
class GroupRowWriter {
 public:
  explicit GroupRowWriter(int nTemp);
  // Whether the key field takes `value` itself; if not, the group's key text goes in instead.
  bool takes(const rt::Value& value) const;
  // Appends the row of a group: `value` (or, where the key field does not take it, `text`)
  // and `sums` (each sum column's, then the count) into the fields after the key.
  void write(const rt::Value& value, const rt::Value& text, std::span<const double> sums);

 private:
  struct Field {
    char type = 'C';
    int len = 0;
    int dec = 0;
  };
  void takeLayout();
  int nTemp_;
  std::vector<Field> fields_;
};

// Whether column spec `x` shows field or column `y`; xKulcs receives `y` when `x` is a look-up
// over it, else NIL.
bool FKERES1(const rt::Value& x, const rt::Value& y, rt::Value& xKulcs);
// The look-up table of a look-up column (of the end of a chain, or where the chain meets `stop`,
// then `inner` receives the rest of the chain).
rt::Value KIFFILE(const rt::Value& x, const rt::Value& stop = {}, rt::Value* inner = nullptr);
// The innermost shown field of a chain of look-ups.
rt::Value KIFMEZO(const rt::Value& x);
// Whether the drill-down browse of a screen list runs in the call chain.
bool VANRESZBR();

// The total row's label in language nLang (1-3) for a first key field of `width` characters
// (width < 0: not a character field, or no key levels: the long label).
std::string screenListLabel(int nLang, int width);

}  // namespace vab::report
