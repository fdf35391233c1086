// The runtime functions of the table engine that business code and compiled texts call by name.
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"

namespace vab::table {

using rt::Args;
using rt::Value;

namespace {
WorkArea* cur() { return workAreas().currentArea(); }

// An order argument: a number, or a name; NIL the controlling order.
int orderArg(WorkArea& a, const Value& v) {
  if (v.isNumeric()) return static_cast<int>(v.asInt());
  if (v.isString()) {
    std::string want = rt::upperName(v.asString());
    for (int i = 1; i <= a.orderCount(); ++i)
      if (a.orderName(i) == want) return i;
    return 0;
  }
  return a.order();
}

int areaArg(const Value& v) {
  if (v.isNumeric()) return static_cast<int>(v.asInt());
  if (v.isString()) {
    int n = workAreas().areaOf(v.asString());
    if (n == 0) rt::throwError(rt::makeError(rt::EG_NOALIAS, v.asString(), "Alias does not exist", {v}));
    return n;
  }
  return workAreas().current();
}

rt::BlockPtr blockOr(const Value& block, const Value& text) {
  if (block.isBlock()) return block.asBlock();
  if (text.isString() && !text.asString().empty()) return compileExpression(text.asString());
  return nullptr;
}

void reg(const char* name, rt::NativeFn fn, int minArgs = 0, int maxArgs = -1, bool pure = false) {
  rt::registerFunction(name, std::move(fn), minArgs, maxArgs, pure);
}
}  // namespace

VAB_REGISTER(table_functions) {
  // -- position and state (side-effect free) --------------------------------------------------
  reg("RECNO", [](Args) { WorkArea* a = cur(); return Value(a ? a->recNo() : 0u); }, 0, 0, true);
  reg("EOF", [](Args) { WorkArea* a = cur(); return Value(a ? a->eof() : true); }, 0, 0, true);
  reg("BOF", [](Args) { WorkArea* a = cur(); return Value(a ? a->bof() : true); }, 0, 0, true);
  reg("FOUND", [](Args) { WorkArea* a = cur(); return Value(a && a->found()); }, 0, 0, true);
  reg("DELETED", [](Args) { WorkArea* a = cur(); return Value(a && a->deleted()); }, 0, 0, true);
  auto lastrec = [](Args) { WorkArea* a = cur(); return Value(a ? a->lastRec() : 0u); };
  reg("LASTREC", lastrec, 0, 0, true);
  reg("RECCOUNT", lastrec, 0, 0, true);
  reg("FCOUNT", [](Args) { WorkArea* a = cur(); return Value(a ? a->fieldCount() : 0); }, 0, 0, true);
  reg("FIELDPOS", [](Args x) { WorkArea* a = cur(); return Value(a ? a->fieldPos(x[1].stringOr("")) : 0); }, 1, 1, true);
  auto fieldName = [](Args x) {
    WorkArea* a = cur();
    return Value(a ? a->fieldName(static_cast<int>(x[1].numberOr(0))) : std::string());
  };
  reg("FIELDNAME", fieldName, 1, 1, true);
  reg("FIELD", fieldName, 1, 1, true);
  reg("FIELDGET", [](Args x) { WorkArea* a = cur(); return a ? a->fieldGet(static_cast<int>(x[1].numberOr(0))) : Value(); }, 1, 1, true);
  reg("FIELDPUT", [](Args x) {
    WorkArea* a = cur();
    int pos = static_cast<int>(x[1].numberOr(0));
    if (!a || pos < 1 || pos > a->fieldCount()) return Value();  // no such field: NIL, as FIELDGET
    a->fieldPut(pos, x[2]);
    return x[2];
  }, 2, 2);
  reg("ALIAS", [](Args x) {
    WorkArea* a = workAreas().area(x[1].isNumeric() ? static_cast<int>(x[1].asInt()) : workAreas().current());
    return Value(a ? a->alias() : std::string());
  }, 0, 1, true);
  reg("SELECT", [](Args x) {
    if (x[1].isString() && !x[1].asString().empty()) return Value(workAreas().areaOf(x[1].asString()));
    return Value(workAreas().current());
  }, 0, 1, true);
  reg("USED", [](Args) { return Value(cur() != nullptr); }, 0, 0, true);
  reg("NETERR", [](Args x) {
    bool prev = workAreas().neterr();
    if (x[1].isLogical()) workAreas().setNeterr(x[1].asLogical());
    return Value(prev);
  }, 0, 1);
  reg("HEADER", [](Args) { WorkArea* a = cur(); return Value(a ? a->file().headerLen() : 0); }, 0, 0, true);
  reg("RECSIZE", [](Args) { WorkArea* a = cur(); return Value(a ? a->file().recordLen() : 0); }, 0, 0, true);
  reg("LUPDATE", [](Args) { WorkArea* a = cur(); return a ? Value(a->file().lastUpdate()) : Value(rt::Date()); }, 0, 0, true);
  reg("DBSTRUCT", [](Args) { WorkArea* a = cur(); return a ? structureToArray(a->structure()) : Value::array(); }, 0, 0, true);

  // -- orders ---------------------------------------------------------------------------------
  reg("INDEXORD", [](Args) { WorkArea* a = cur(); return Value(a ? a->order() : 0); }, 0, 0, true);
  reg("ORDCOUNT", [](Args) { WorkArea* a = cur(); return Value(a ? a->orderCount() : 0); }, 0, 2, true);
  reg("INDEXKEY", [](Args x) {
    WorkArea* a = cur();
    if (!a) return Value(std::string());
    int n = static_cast<int>(x[1].numberOr(0));
    return Value(a->orderKey(n == 0 ? -1 : n));
  }, 0, 1, true);
  reg("ORDKEY", [](Args x) { WorkArea* a = cur(); return Value(a ? a->orderKey(orderArg(*a, x[1])) : std::string()); }, 0, 2, true);
  reg("ORDFOR", [](Args x) { WorkArea* a = cur(); return Value(a ? a->orderFor(orderArg(*a, x[1])) : std::string()); }, 0, 2, true);
  reg("ORDNAME", [](Args x) { WorkArea* a = cur(); return Value(a ? a->orderName(orderArg(*a, x[1])) : std::string()); }, 0, 2, true);
  reg("ORDBAGNAME", [](Args x) { WorkArea* a = cur(); return Value(a ? a->orderBag(orderArg(*a, x[1])) : std::string()); }, 0, 1, true);
  reg("ORDKEYVAL", [](Args) { WorkArea* a = cur(); return a ? a->keyValue() : Value(); }, 0, 0);
  reg("ORDSETFOCUS", [](Args x) {
    WorkArea* a = cur();
    if (!a) return Value(std::string());
    Value prev(a->orderName());
    if (x[1].isNumeric()) a->setOrder(static_cast<int>(x[1].asInt()));
    if (x[1].isString()) a->setOrder(x[1].asString());
    return prev;
  }, 0, 2);
  reg("DBSETORDER", [](Args x) { if (WorkArea* a = cur()) a->setOrder(static_cast<int>(x[1].numberOr(0))); return Value(); }, 1, 1);
  reg("ORDSCOPE", [](Args x) {
    // ORDSCOPE(0, top) / ORDSCOPE(1, bottom); NIL clears that bound.
    WorkArea* a = cur();
    if (!a) return Value();
    a->setScope(x[1].numberOr(0) == 0 ? 0 : 1, x[2]);
    return Value();
  }, 1, 2);
  reg("ORDLISTADD", [](Args x) { if (WorkArea* a = cur()) a->addIndexFile(x[1].stringOr("")); return Value(); }, 1, 2);
  reg("DBSETINDEX", [](Args x) { if (WorkArea* a = cur()) a->addIndexFile(x[1].stringOr("")); return Value(); }, 1, 1);
  auto clearIdx = [](Args) { if (WorkArea* a = cur()) a->clearIndexes(); return Value(); };
  reg("ORDLISTCLEAR", clearIdx, 0, 0);
  reg("DBCLEARINDEX", clearIdx, 0, 0);
  auto reindex = [](Args) { if (WorkArea* a = cur()) a->reindex(); return Value(); };
  reg("DBREINDEX", reindex, 0, 0);
  reg("ORDLISTREBUILD", reindex, 0, 0);
  reg("ORDCONDSET", [](Args x) {
    WorkAreas& w = workAreas();
    w.condForText = x[1].stringOr("");
    w.condFor = x[2].isBlock() ? x[2].asBlock() : nullptr;
    return Value(true);
  }, 0, -1);
  auto create = [](const std::string& bag, const std::string& tag, const Value& key, const Value& block, bool unique) {
    WorkArea& a = workAreas().need("ORDCREATE");
    WorkArea::IndexCreate c;
    c.bagPath = bag;
    c.tag = tag;
    c.keyText = key.stringOr("");
    c.key = block.isBlock() ? block.asBlock() : nullptr;
    c.forText = workAreas().condForText;
    c.forCond = workAreas().condFor;
    c.unique = unique;
    workAreas().condForText.clear();
    workAreas().condFor.reset();
    a.createIndex(c);
  };
  reg("ORDCREATE", [create](Args x) {
    create(x[1].stringOr(""), x[2].stringOr(""), x[3], x[4], x[5].logicalOr(false));
    return Value();
  }, 3, 5);
  reg("DBCREATEINDEX", [create](Args x) {
    create(x[1].stringOr(""), "", x[2], x[3], x[4].logicalOr(false));
    return Value();
  }, 2, 4);

  // -- moves ----------------------------------------------------------------------------------
  reg("DBSEEK", [](Args x) {
    WorkArea& a = workAreas().need("DBSEEK");
    std::optional<bool> soft;
    if (x[2].isLogical()) soft = x[2].asLogical();
    return Value(a.seek(x[1], soft, x[3].logicalOr(false)));
  }, 1, 3);
  reg("DBSKIP", [](Args x) { workAreas().need("DBSKIP").skip(static_cast<int64_t>(x[1].numberOr(1))); return Value(); }, 0, 1);
  reg("DBGOTOP", [](Args) { workAreas().need("DBGOTOP").goTop(); return Value(); }, 0, 0);
  reg("DBGOBOTTOM", [](Args) { workAreas().need("DBGOBOTTOM").goBottom(); return Value(); }, 0, 0);
  reg("DBGOTO", [](Args x) { workAreas().need("DBGOTO").goTo(static_cast<uint32_t>(std::max(0.0, x[1].numberOr(0)))); return Value(); }, 1, 1);

  // -- records and locks ----------------------------------------------------------------------
  reg("DBAPPEND", [](Args) { workAreas().need("DBAPPEND").append(); return Value(); }, 0, 1);
  reg("DBDELETE", [](Args) { workAreas().need("DBDELETE").deleteRecord(); return Value(); }, 0, 0);
  reg("DBRECALL", [](Args) { workAreas().need("DBRECALL").recall(); return Value(); }, 0, 0);
  reg("DBCOMMIT", [](Args) { if (WorkArea* a = cur()) a->commit(); return Value(); }, 0, 0);
  reg("DBCOMMITALL", [](Args) {
    for (int n : workAreas().usedAreas()) workAreas().area(n)->commit();
    return Value();
  }, 0, 0);
  reg("__DBPACK", [](Args) { workAreas().need("PACK").pack(); return Value(); }, 0, -1);
  reg("__DBZAP", [](Args) { workAreas().need("ZAP").zap(); return Value(); }, 0, 0);
  reg("RLOCK", [](Args) { WorkArea* a = cur(); return Value(a && a->rlock()); }, 0, 0);
  reg("DBRLOCK", [](Args x) {
    WorkArea* a = cur();
    return Value(a && a->dbrlock(static_cast<uint32_t>(std::max(0.0, x[1].numberOr(0)))));
  }, 0, 1);
  reg("DBRUNLOCK", [](Args x) {
    if (WorkArea* a = cur()) a->dbrunlock(static_cast<uint32_t>(std::max(0.0, x[1].numberOr(0))));
    return Value();
  }, 0, 1);
  reg("DBRLOCKLIST", [](Args) {
    std::vector<Value> out;
    if (WorkArea* a = cur())
      for (uint32_t r : a->lockList()) out.emplace_back(r);
    return Value::array(std::move(out));
  }, 0, 0);
  reg("FLOCK", [](Args) { WorkArea* a = cur(); return Value(a && a->flock()); }, 0, 0);
  reg("DBUNLOCK", [](Args) { if (WorkArea* a = cur()) a->unlockAll(); return Value(); }, 0, 0);
  reg("DBUNLOCKALL", [](Args) {
    for (int n : workAreas().usedAreas()) workAreas().area(n)->unlockAll();
    return Value();
  }, 0, 0);

  // -- areas, filters, relations --------------------------------------------------------------
  reg("DBSELECTAREA", [](Args x) {
    if (x[1].isString()) {
      if (!workAreas().select(x[1].asString()))
        rt::throwError(rt::makeError(rt::EG_NOALIAS, x[1].asString(), "Alias does not exist", {x[1]}));
    } else {
      workAreas().select(static_cast<int>(x[1].numberOr(0)));
    }
    return Value();
  }, 1, 1);
  reg("DBUSEAREA", [](Args x) {
    // DBUSEAREA(lNewArea, cDriver, cName, cAlias, lShared, lReadOnly)
    OpenSpec s;
    s.file = x[3].stringOr("");
    s.alias = x[4].stringOr("");
    s.shared = x[5].logicalOr(true);
    s.readOnly = x[6].logicalOr(false);
    if (x[2].isString() && !x[2].asString().empty()) s.engine = engineByName(x[2].asString());
    WorkAreas& w = workAreas();
    w.use(s, x[1].logicalOr(false) ? 0 : w.current());
    return Value();
  }, 3, 6);
  reg("DBCLOSEAREA", [](Args) { workAreas().close(workAreas().current()); return Value(); }, 0, 0);
  reg("DBCLOSEALL", [](Args) { workAreas().closeAll(); return Value(); }, 0, 0);
  reg("DBCREATE", [](Args x) {
    std::optional<Engine> e;
    if (x[3].isString() && !x[3].asString().empty()) e = engineByName(x[3].asString());
    createTable(x[1].stringOr(""), structureFromArray(x[2]), e);
    return Value();
  }, 2, 3);
  reg("DBSETFILTER", [](Args x) {
    workAreas().need("DBSETFILTER").setFilter(blockOr(x[1], x[2]), x[2].stringOr(""));
    return Value();
  }, 1, 2);
  reg("DBCLEARFILTER", [](Args) { if (WorkArea* a = cur()) a->clearFilter(); return Value(); }, 0, 0);
  reg("DBFILTER", [](Args) { WorkArea* a = cur(); return Value(a ? a->filterText() : std::string()); }, 0, 0, true);
  reg("DBSETRELATION", [](Args x) {
    // DBSETRELATION(nArea | cAlias, bKey, cKey)
    WorkArea& a = workAreas().need("DBSETRELATION");
    a.addRelation(areaArg(x[1]), x[3].stringOr(""), blockOr(x[2], x[3]));
    return Value();
  }, 2, 3);
  reg("DBCLEARRELATION", [](Args) { if (WorkArea* a = cur()) a->clearRelations(); return Value(); }, 0, 0);
  reg("DBRELATION", [](Args x) {
    WorkArea* a = cur();
    auto n = static_cast<size_t>(x[1].numberOr(0));
    if (!a || n < 1 || n > a->relations().size()) return Value(std::string());
    return Value(a->relations()[n - 1].keyText);
  }, 1, 1, true);
  reg("DBRSELECT", [](Args x) {
    WorkArea* a = cur();
    auto n = static_cast<size_t>(x[1].numberOr(0));
    if (!a || n < 1 || n > a->relations().size()) return Value(0);
    return Value(a->relations()[n - 1].child);
  }, 1, 1, true);

  // -- engines --------------------------------------------------------------------------------
  auto setDefault = [](Args x) {
    Value prev(engineName(defaultEngine()));
    if (x[1].isString() && !x[1].asString().empty()) setDefaultEngine(engineByName(x[1].asString()));
    return prev;
  };
  reg("RDDSETDEFAULT", setDefault, 0, 1);
  reg("DBSETDRIVER", setDefault, 0, 1);
  reg("RDDNAME", [](Args) { WorkArea* a = cur(); return Value(engineName(a ? a->engine() : defaultEngine())); }, 0, 0, true);
}

}  // namespace vab::table
