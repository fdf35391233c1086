#include "db/trace/trace_lists.h"

#include <unistd.h>

#include <atomic>
#include <cctype>

#include "db/access/access.h"
#include "db/trace/trace.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"

namespace vab {
namespace {

using rt::Value;

constexpr int kUp = 65574, kF4 = 65651, kF5 = 65652, kAltT = 327764, kEsc = 27;
constexpr int kAltUp = 327718, kAltDown = 327720, kCtrlUp = 589862, kCtrlDown = 589864;

Value byName(const char* name, std::vector<Value> args = {}) {
  return rt::functionExists(name) ? rt::callFunction(name, std::move(args)) : Value();
}

Value block(std::function<Value()> fn, const char* source) {
  return Value(rt::CodeBlock::fromFunction([fn](rt::Args) { return fn(); }, source));
}

std::string text(const Value& v) {
  if (rt::functionExists("DATATOSTR")) return rt::callFunction("DATATOSTR", {v}).stringOr("");
  return v.isString() ? v.asString() : std::string();
}

std::string padTo(std::string s, size_t n) {
  const size_t len = rt::utf8Length(s);
  if (len >= n) return std::string(rt::utf8Left(s, n));
  return s + std::string(n - len, ' ');
}

table::WorkArea* current() { return table::workAreas().currentArea(); }

bool dbset(const Value& table, Value& save, int order) {
  if (!rt::functionExists("DBSET")) return false;
  std::vector<Value> args{table, Value(), Value(order)};
  const bool ok = rt::callFunction("DBSET", rt::Args{std::span<Value>(args)}).logicalOr(false);
  save = args[1];
  return ok;
}
void dbrest(const Value& save) {
  if (save.isArray()) byName("DBREST", {save});
}

Value descTitle(const Value& desc) { return TableDesc(desc).head().at(2); }
void setDescTitle(const Value& desc, const Value& t) { TableDesc(desc).head().at(2) = t; }

Value wmg(const char* codes) { return byName("WMG", {Value(codes)}); }

// Binds a hot key of the thread and hands back what was bound before.
Value bind(int key, const Value& blk) {
  if (rt::functionExists("SETKEY_R")) return rt::callFunction("SETKEY_R", {Value(key), blk});
  return Value();
}

Value member(const Value& obj, const char* name) {
  if (!obj.isObject()) return Value();
  try {
    return obj.asObject()->getMember(name);
  } catch (const rt::RuntimeError&) {
    return Value();
  }
}

// The three steps queued on a list that stays open: move, stabilise, post a key to it.
void queueSteps(const Value& browseData, int moveKey, int postKey) {
  if (!browseData.isObject()) return;
  const Value browse = member(browseData, "oBrowse");
  Value steps = Value::array({block([browse, moveKey] {
                                if (browse.isObject()) browse.asObject()->callMethod(moveKey == kUp ? "up" : "down", {});
                                return Value();
                              }, "{||oBrowse:up()}"),
                              block([browse] {
                                if (browse.isObject()) browse.asObject()->callMethod("forceStable", {});
                                return Value();
                              }, "{||oBrowse:forceStable()}"),
                              block([browse, postKey] {
                                byName("POSTAPPEVENT", {Value(1048580), Value(postKey), Value(), browse});
                                return Value();
                              }, "{||PostAppEvent(xbeP_Keyboard,nKey,,oBrowse)}")});
  browseData.asObject()->setMember("bKeyBlock", steps);
}

void postEscTo(const Value& browse) {
  if (browse.isObject()) byName("POSTAPPEVENT", {Value(1048580), Value(kEsc), Value(), browse});
}

const char* kKeyFieldTwo = "RENDFEJA SRENDFEJ SRENDFJA BSZFEJ";

bool endsWith(const std::string& s, const char* tail) {
  const std::string t(tail);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

std::atomic<unsigned> gPass{0};

bool identifier(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

}  // namespace

bool kindAccepted(const std::string& kind) {
  return kind.size() <= 1 && std::string(" MT").find(kind.empty() ? " " : kind) != std::string::npos;
}

std::string traceWorkTableName() {
  std::string t = rt::clock::timeString();
  std::erase(t, ':');
  // Two passes in the same second (or two workstations) must not share a work table.
  char suffix[8];
  std::snprintf(suffix, sizeof suffix, "%02u", (gPass++ + static_cast<unsigned>(::getpid())) % 100);
  return t.substr(0, 6) + suffix;
}

std::string TRFMEZONEV() {
  const std::string blank(15, ' ');
  table::WorkArea* t = current();
  if (!t) return blank;
  std::string name = std::string(rt::rtrim(t->fieldGet(5).stringOr("")));
  if (name.empty()) {
    // The table of the entry the row belongs to.
    const Value id = t->fieldGet(1);
    if (rt::functionExists("KODKIF")) {
      name = rt::callFunction("KODKIF", {rt::publics::get("tranzf"), id, Value(2), Value(false)}).stringOr("");
    } else {
      Value save;
      if (dbset(rt::publics::get("tranzf"), save, 1)) {
        if (table::WorkArea* h = current(); h && h->seek(id)) name = h->fieldGet(2).stringOr("");
        dbrest(save);
      }
    }
    name = std::string(rt::rtrim(name));
  }
  if (name.empty()) return blank;
  const std::string firm = byName("FELHNEV").stringOr("");
  if (firm.rfind("FEGAZA", 0) == 0 && name.size() >= 2 && name[0] == 'P' && std::isdigit(static_cast<unsigned char>(name[1])))
    name = "PTL";
  if (rt::upper(name) == "DBTET") name = "KPTET";
  // The name selects a descriptor among the program's variables; it is never compiled.
  Value desc;
  if (!identifier(name) || !rt::findVar(name, desc) || !TableDesc::isDescriptor(desc)) return blank;
  const Value titles = desc.asArray()->size() >= 2 ? desc.asArray()->at(2) : Value();
  const int field = static_cast<int>(t->fieldGet(2).numberOr(0));
  if (!titles.isArray() || field < 1 || field > static_cast<int>(titles.asArray()->size())) return blank;
  return padTo(text(titles.asArray()->at(field)), 15);
}

void TRTLIST(const Value& nAzon, const Value& title, const Value& all, const Value& outerBrowse, Value* specBlock) {
  VAB_PROC("TRTLIST");
  const Value tranzf = rt::publics::get("tranzf"), tranzt = rt::publics::get("tranzt");
  const Value tSpec = rt::publics::get("TRTFoSpec");
  if (!TableDesc::isDescriptor(tranzt) || !tSpec.isArray()) return;
  const Value nameCol = tSpec.asArray()->at(6);
  const bool allView = !rt::isEmpty(all);
  Value columns = Value::array({nameCol, Value(3), Value(4)});
  const Value caller = byName("GETKBROWSDATA");
  std::vector<Value> ids;
  if (allView) {
    const Value recs = member(caller, "cWBFileNev");
    if (table::WorkArea* h = current(); h && recs.isArray()) {
      const uint32_t back = h->recNo();
      for (const Value& r : recs.asArray()->items) {
        h->goTo(static_cast<uint32_t>(r.numberOr(0)));
        ids.push_back(h->fieldGet(1));
      }
      h->goTo(back);
    }
  }
  Value save;
  if (!dbset(tranzt, save, 1)) {
    dbrest(save);
    return;
  }
  table::WorkArea* t = current();
  const DescView view(tranzt);  // the titles below are this task's only
  Value nav, topBlk, bottomBlk;
  bool show = false;
  auto ltrimText = [](const Value& v) { return std::string(rt::ltrim(text(v))); };
  if (allView) {
    std::vector<Value> recnos;
    for (const Value& id : ids) {
      if (!t->seek(id)) continue;
      for (; !t->eof() && rt::valuesEqual(t->fieldGet(1), id, true); t->skip(1)) recnos.emplace_back(static_cast<double>(t->recNo()), 0);
    }
    const std::string base = rt::isEmpty(title) ? ltrimText(t->fieldGet(1)) + " összes bejegyzése" : title.stringOr("");
    setDescTitle(tranzt, Value(base + " tételesen"));
    const Value list = Value::array(recnos);
    nav = block([list] { return byName("SETLIMITED", {list}); }, "{||SetLimited(aRecnoT)}");
    columns = Value::array({Value(1), Value::array({tranzf, Value(1), Value(2)}), Value::array({tranzf, Value(1), Value(3)}),
                            Value::array({tranzf, Value(1), Value(4)}), Value::array({tranzf, Value(1), Value(5)}), nameCol, Value(3),
                            Value(4), Value(5), Value::array({tranzf, Value(1), Value(6)}), Value::array({tranzf, Value(1), Value(7)}),
                            Value::array({tranzf, Value(1), Value(8)})});
    if (TableDesc::isDescriptor(tranzf)) {
      const int area = table::workAreas().areaOf(TableDesc(tranzf).alias());
      if (table::WorkArea* h = area ? table::workAreas().area(area) : nullptr) h->setOrder(1);
    }
    show = !recnos.empty();
    if (show) t->goTo(static_cast<uint32_t>(recnos.front().asNumber()));
  } else {
    // The identifier field is numeric or text: rows are compared in the field's own type. A
    // text identifier's rows stand together in the index, so a row past them differs from it.
    const Value id = nAzon;
    auto outside = [id](const Value& v, int side) {
      if (v.isNumeric()) return side < 0 ? v.asNumber() < id.numberOr(0) : v.asNumber() > id.numberOr(0);
      const std::string want = id.isNumeric() ? std::to_string(static_cast<long long>(id.asNumber())) : id.stringOr("");
      return rt::rtrim(v.stringOr("")) != rt::rtrim(rt::ltrim(want));
    };
    topBlk = block([outside] {
      table::WorkArea* w = current();
      return Value(!w || w->bof() || outside(w->fieldGet(1), -1));
    }, "{||TRTAZON<nAzon.or.Bof()}");
    bottomBlk = block([outside] {
      table::WorkArea* w = current();
      return Value(!w || w->eof() || outside(w->fieldGet(1), 1));
    }, "{||TRTAZON>nAzon.or.Eof()}");
    const std::string base = rt::isEmpty(title) ? ltrimText(nAzon) + " bejegyzései" : title.stringOr("");
    setDescTitle(tranzt, Value(base + " tételesen"));
    show = t->seek(nAzon);
  }
  if (show) {
    const Value savedKeys = byName("SAVSETK");
    std::string help = wmg("K").stringOr("");
    int k1 = 0, k2 = 0;
    Value b1, b2;
    if (!allView) {
      k1 = kAltUp, k2 = kAltDown;
      b1 = block([caller] { TRMOVEF5(caller, kUp); return Value(); }, "{||TrMoveF5(oHivoBrowsData,65574)}");
      b2 = block([caller] { TRMOVEF5(caller, 65576); return Value(); }, "{||TrMoveF5(oHivoBrowsData,65576)}");
      help += ",Alt+Le:Következő bejegyzés,Alt+Fel:Előző bejegyzés";
    } else {
      k1 = kCtrlUp, k2 = kCtrlDown;
      b1 = block([caller, outerBrowse, specBlock] { TRMOVEF4(caller, kUp, outerBrowse, specBlock); return Value(); },
                 "{||TrMoveF4(oHivoBrowsData,65574,oHivoBrowsDataE,@bSpecBlock)}");
      b2 = block([caller, outerBrowse, specBlock] { TRMOVEF4(caller, 65576, outerBrowse, specBlock); return Value(); },
                 "{||TrMoveF4(oHivoBrowsData,65576,oHivoBrowsDataE,@bSpecBlock)}");
      help += ",Ctrl+Le:Következő bizonylat,Ctrl+Fel:Előző bizonylat";
    }
    const Value old1 = bind(k1, b1), old2 = bind(k2, b2);
    std::vector<Value> flags(columns.asArray()->size(), Value(false));
    byName("KODBROWSE", {view.value(), Value::array({Value(0), Value(13), Value(24), Value(66), Value(), Value(), Value(3), Value(1)}),
                         Value::array({descTitle(tranzt), Value(help), Value(), nav}), columns, Value(), Value(), Value(), Value(),
                         Value(false), topBlk, bottomBlk, Value(), Value(), Value::array(flags), Value(), Value(), Value(false)});
    bind(k1, old1);
    bind(k2, old2);
    byName("RESTSETK", {savedKeys});
  }
  dbrest(save);
}

void TRTKARB() {
  const Value tranzt = rt::publics::get("tranzt");
  if (!rt::functionExists("AGETINP")) return;
  rt::PrivateScope scope;
  scope.declare("aGet");
  const Value fields = Value::array({Value::array({Value(1)}), Value::array({Value(2)}), Value::array({Value(3)}),
                                     Value::array({Value(4)}), Value::array({Value(5)})});
  byName("AGETGEN", {tranzt, fields, Value(4), Value(30)});
  byName("AGETINP", {tranzt, Value::array({Value(0), Value(13), Value(24), Value(66), Value(), Value(), Value(3), Value(1)}),
                     Value::array({Value("Módosító tételek megtekintése"), wmg("K")}), fields, Value(4), Value(), Value(true)});
  byName("AGETMEGJR");
  byName("ABLAKZAR");
}

void TRMOVEF5(const Value& browseData, int key) {
  postEscTo(byName("GETKBROWS"));
  queueSteps(browseData, key, kF5);
}

void TRMOVEF4(const Value& browseData, int key, const Value& outerBrowse, Value* specBlock) {
  postEscTo(byName("GETKBROWS"));
  postEscTo(member(browseData, "oBrowse"));
  queueSteps(outerBrowse, key, kAltT);
  if (specBlock) *specBlock = block([] { TRPOSTF4(); return Value(); }, "{||TrPostF4()}");
}

void TRPOSTF4() {
  const Value data = byName("GETKBROWSDATA");
  if (!data.isObject()) return;
  const Value browse = member(data, "oBrowse");
  data.asObject()->setMember("bKeyBlock", block([browse] {
    return byName("POSTAPPEVENT", {Value(1048580), Value(kF4), Value(), browse});
  }, "{||PostAppEvent(xbeP_Keyboard,xbeK_F4,,oBrowse)}"));
}

void TRLIST1MOVE(const Value& browseData, int key) {
  postEscTo(byName("GETKBROWS"));
  queueSteps(browseData, key, kAltT);
}

namespace {
Value selection(const Value& desc, std::vector<Value> fields, std::vector<Value> options, const Value& first, const Value& title,
                const Value& shift) {
  Value win = Value::array({Value(6), Value(10), Value(12), Value(67), Value(), Value(), Value(3), Value(1)});
  if (!rt::isEmpty(shift)) {
    win.asArray()->at(2) = Value::number(10 + shift.numberOr(0));
    win.asArray()->at(4) = Value::number(67 + shift.numberOr(0));
  }
  const Value fieldList = Value::array(std::move(fields));
  std::vector<Value> args{first, desc, win, title, fieldList, Value::array(std::move(options)), Value(21), Value(30), Value(), Value(), Value("")};
  Value values = Value::array();
  if (rt::functionExists("GENLEV")) values = rt::callFunction("GENLEV", rt::Args{std::span<Value>(args)});
  return Value::array({values.isArray() ? values : Value::array(), fieldList, args[10]});
}

Value kindOption() {
  return Value::array({Value(), block([] {
                         const Value v = byName("GETVAR");
                         return Value(kindAccepted(v.stringOr(" ")));
                       }, "{||GlEll(' MT')}"),
                       Value("@!")});
}

// The list-generator pattern: criteria, sort order, query into a work table, list, clean-up.
void selectionList(const Value& desc, bool entries) {
  Value save;
  if (!dbset(desc, save, 1)) {
    dbrest(save);
    return;
  }
  const std::string title = "Adatmódosítások leválogatása";
  for (;;) {
    rt::PrivateScope scope;
    Value& aSor = scope.declare("aSor", entries ? TRFEJLEV2(Value(0), Value(title)) : TRTETLEV2(Value(0), Value(title)));
    const Value values = aSor.asArray()->at(1);
    if (!values.isArray() || values.asArray()->items.empty()) {
      byName("ABLAKZAR");
      break;
    }
    scope.declare("aFelt", values);
    const Value fields = aSor.asArray()->at(2);
    const std::string listTitle = title + aSor.asArray()->at(3).stringOr("");
    const Value columns = rt::publics::get(entries ? "TRFoSpec" : "TRTLstSp");
    const std::string work = traceWorkTableName();
    std::vector<Value> sortArgs{aSor, Value(static_cast<double>(values.asArray()->size()), 0)};
    if (rt::functionExists("SORTBEKER")) rt::callFunction("SORTBEKER", rt::Args{std::span<Value>(sortArgs)});
    aSor = sortArgs[0];
    byName("ABLAKZAR");
    const Value area = byName("TEMPLSTGEN", {aSor, values, Value(work), fields});
    table::WorkArea* w = area.isNumeric() ? table::workAreas().area(static_cast<int>(area.asInt())) : nullptr;
    if (!w || w->lastRec() == 0) {
      byName("MMG", {Value(2)});
    } else {
      const DescView view(desc);  // the list's title in this task only
      setDescTitle(view.value(), Value(listTitle + byName("GLEVSORT", {desc, fields, aSor}).stringOr("")));
      Value enter;
      std::string help = wmg("K").stringOr("");
      if (entries) {
        enter = block([] {
          table::WorkArea* h = current();
          if (h) TRTLIST(h->fieldGet(1));
          return Value();
        }, "{||TrtList(FieldGet(1))}");
        help += ",Enter:Módosított mezôk";
      }
      std::vector<Value> flags(columns.isArray() ? columns.asArray()->size() : 0, Value(false));
      byName("KODBROWSE", {view.value(), Value::array({Value(0), Value(0), Value(24), Value(79), Value(), Value(), Value(3), Value(1)}),
                           Value::array({descTitle(desc), Value(help)}), columns, Value(), Value(), Value(), Value(), Value(false),
                           Value(), Value(), enter, area, Value::array(flags)});
    }
    byName("WORKDEL", {Value(work), area});
  }
  dbrest(save);
}
}  // namespace

Value TRFEJLEV2(const Value& first, const Value& title, const Value& shift) {
  TRACEFGEN();
  std::vector<Value> fields, options;
  for (int i = 1; i <= 8; ++i) fields.emplace_back(i);
  const Value plain = Value::array({Value(true)});
  options = {plain, Value::array({Value(), Value(), Value("@!")}), plain, plain, kindOption(), plain, plain, plain};
  return selection(rt::publics::get("tranzf"), std::move(fields), std::move(options), first, title, shift);
}

Value TRTETLEV2(const Value& first, const Value& title, const Value& shift) {
  TRACEFGEN();
  const Value tranzf = rt::publics::get("tranzf");
  auto look = [&](int n) { return Value::array({tranzf, Value(1), Value(n)}); };
  const Value nameCol = rt::publics::get("TRTFoSpec").asArray()->at(6);
  std::vector<Value> fields{Value(1), look(2), look(3), look(4), look(5), nameCol, Value(3), Value(4), Value(5), look(6), look(7), look(8)};
  const Value plain = Value::array({Value(true)});
  std::vector<Value> options{plain, Value::array({Value(), Value(), Value("@!")}), plain, plain, kindOption(), Value(), Value(), Value(),
                             Value(), plain, plain, plain};
  return selection(rt::publics::get("tranzt"), std::move(fields), std::move(options), first, title, shift);
}

namespace {
// The trace is kept only where the installation added its two tables: the clerk is told so.
bool traceKept() {
  if (VANDBFILE("TRANZF") && VANDBFILE("TRANZT")) return true;
  byName("RMESSAGEBOX", {Value(), Value(), Value("Az adatmódosítások nyilvántartása (TRANZF, TRANZT)|ebben a telepítésben nincs.")});
  return false;
}
}  // namespace

void TRFEJLEV() {
  if (!traceKept()) return;
  TRACEFGEN();
  selectionList(rt::publics::get("tranzf"), true);
}

void TRTETLEV() {
  if (!traceKept()) return;
  TRACEFGEN();
  selectionList(rt::publics::get("tranzt"), false);
}

void TRANZDISP() {
  if (!traceKept()) return;
  TRACEFGEN();
  const Value tranzt = rt::publics::get("tranzt");
  if (!DBSELECT(tranzt, Value(false), Value(1))) return;
  const Value columns = rt::publics::get("TRTLstSp");
  std::vector<Value> flags(columns.asArray()->size(), Value(false));
  byName("KODBROWSE", {tranzt, Value::array({Value(0), Value(0), Value(24), Value(79), Value(), Value(), Value(3), Value(1)}),
                       Value::array({Value(descTitle(tranzt).stringOr("") + " listája"), wmg("K")}), columns, Value(), Value(), Value(),
                       Value(), Value(false), Value(), Value(), Value(), Value(), Value::array(flags)});
}

void TRLIST1(const Value& browseData, Value* specBlock) {
  VAB_PROC("TRLIST1");
  table::WorkArea* src = current();
  if (!src) return;
  const std::string alias = src->alias();
  const Value caller = byName("GETKBROWSDATA");
  const int keyField = std::string(kKeyFieldTwo).find(alias) != std::string::npos ? 2 : 1;
  const std::string id = std::string(rt::ltrim(text(src->fieldGet(keyField))));
  const Value data = browseData.isObject() ? browseData : caller;
  const Value db = member(data, "aDataBase");
  const std::string file = TableDesc::isDescriptor(db) ? TableDesc(db).file() : alias;
  const Value browseTitle = TableDesc::isDescriptor(db) ? TableDesc(db).head().at(2) : Value("");
  const Value tranzf = rt::publics::get("tranzf");
  Value save;
  if (!dbset(tranzf, save, 3)) {
    dbrest(save);
    return;
  }
  table::WorkArea* t = current();
  const auto fields = t->structure();
  const size_t keyWidth = fields.size() >= 4 ? static_cast<size_t>(fields[3].len) : 20;
  std::string key = padTo(file, 8) + padTo(id, keyWidth);
  bool found = t->seek(Value(key));
  const bool header = endsWith(alias, "FEJ");
  // Item entries carry the header's identifier and "/" and the line number: the separator
  // keeps document 12 from taking in the lines of document 123.
  const std::string itemPrefix = std::string(rt::rtrim(rt::strtran(key, "FEJ", "TET"))) + "/";
  std::vector<Value> recnos;
  if (header) {
    if (t->seek(Value(key)))
      for (; !t->eof() && t->keyValue().stringOr("") == key; t->skip(1)) recnos.emplace_back(static_cast<double>(t->recNo()), 0);
    t->seek(Value(itemPrefix), true);
    for (; !t->eof() && t->keyValue().stringOr("").rfind(itemPrefix, 0) == 0; t->skip(1))
      recnos.emplace_back(static_cast<double>(t->recNo()), 0);
    found = !recnos.empty();
  }
  if (!found) {
    byName("RMESSAGEBOX", {Value(), Value(), Value("Nincs bejegyzés")});
    dbrest(save);
    return;
  }
  Value nav, topBlk, bottomBlk;
  if (!recnos.empty()) {
    const Value list = Value::array(recnos);
    nav = block([list] { return byName("SETLIMITED", {list}); }, "{||SetLimited(aRecno)}");
    t->goTo(static_cast<uint32_t>(recnos.front().asNumber()));
  } else {
    t->seek(Value(key));
    topBlk = block([key] {
      table::WorkArea* w = current();
      return Value(!w || w->bof() || w->fieldGet(2).stringOr("") + w->fieldGet(4).stringOr("") < key);
    }, "{||TRFILE+TRKULCS<cKulcs.or.Bof()}");
    bottomBlk = block([key] {
      table::WorkArea* w = current();
      return Value(!w || w->eof() || w->fieldGet(2).stringOr("") + w->fieldGet(4).stringOr("") > key);
    }, "{||TRFILE+TRKULCS>cKulcs.or.Eof()}");
  }
  const std::string fTitle = descTitle(tranzf).stringOr("");
  const Value f4 = block([caller, specBlock, fTitle] {
    if (table::WorkArea* h = current()) TRTLIST(h->fieldGet(1), Value(fTitle), Value(true), caller, specBlock);
    return Value();
  }, "{||TrtList(TRAZON,cTitle,.T.,oHivoBrowsData,@bSpecBlock)}");
  const Value f5 = block([fTitle] {
    if (table::WorkArea* h = current()) TRTLIST(h->fieldGet(1), Value(fTitle));
    return Value();
  }, "{||TrtList(TRAZON,cTitle)}");
  const Value up = block([caller] { TRLIST1MOVE(caller, kUp); return Value(); }, "{||TrList1Move(oHivoBrowsData,65574)}");
  const Value down = block([caller] { TRLIST1MOVE(caller, 65576); return Value(); }, "{||TrList1Move(oHivoBrowsData,65576)}");
  const Value oldF4 = bind(-3, f4), oldF5 = bind(-4, f5), oldUp = bind(kCtrlUp, up), oldDown = bind(kCtrlDown, down);
  const DescView view(tranzf);  // the list's title in this task only
  setDescTitle(view.value(), Value(browseTitle.stringOr("") + " " + std::string(rt::alltrim(id)) + " bejegyzése"));
  const std::string help = wmg("K").stringOr("") + ",F4:Összes módosított mező,F5:Adott bejegyzés által módosított mezők" +
                           ",Ctrl+Fel:Előző bizonylat,Ctrl+Le:Következő bizonylat";
  const Value columns = rt::publics::get("TRFoSpec");
  std::vector<Value> flags(columns.isArray() ? columns.asArray()->size() : 0, Value(false));
  byName("KODBROWSE", {view.value(), Value::array({Value(0), Value(13), Value(24), Value(66), Value(), Value(), Value(3), Value(1)}),
                       Value::array({descTitle(tranzf), Value(help), specBlock ? *specBlock : Value(), nav}), columns, Value(), Value(),
                       Value(), Value(), Value(false), topBlk, bottomBlk, block([] { return Value(true); }, "{||.T.}"), Value(),
                       Value::array(flags), Value(), Value(), Value(false)});
  bind(-3, oldF4);
  bind(-4, oldF5);
  bind(kCtrlUp, oldUp);
  bind(kCtrlDown, oldDown);
  dbrest(save);
}

VAB_REGISTER(db_trace_lists) {
  using rt::Args;
  rt::registerFunction("TRFMEZONEV", [](Args) { return Value(TRFMEZONEV()); }, 0, 0);
  rt::registerFunction("TRTLIST", [](Args a) {
    Value spec = a[5];
    TRTLIST(a[1], a[2], a[3], a[4], &spec);
    if (a.count() >= 5) a.ref(5) = spec;
    return Value();
  }, 0, 5);
  rt::registerEntryPoint("TRTKARB", [](Args) { TRTKARB(); return Value(); }, 0, 1);
  rt::registerFunction("TRMOVEF5", [](Args a) { TRMOVEF5(a[1], static_cast<int>(a[2].numberOr(0))); return Value(); }, 0, 2);
  rt::registerFunction("TRMOVEF4", [](Args a) {
    Value spec = a[4];
    TRMOVEF4(a[1], static_cast<int>(a[2].numberOr(0)), a[3], &spec);
    if (a.count() >= 4) a.ref(4) = spec;
    return Value();
  }, 0, 4);
  rt::registerFunction("TRPOSTF4", [](Args) { TRPOSTF4(); return Value(); }, 0, 0);
  rt::registerFunction("TRLIST1MOVE", [](Args a) { TRLIST1MOVE(a[1], static_cast<int>(a[2].numberOr(0))); return Value(); }, 0, 2);
  rt::registerFunction("TRFEJLEV2", [](Args a) { return TRFEJLEV2(a[1], a[2], a[3]); }, 0, 3);
  rt::registerFunction("TRTETLEV2", [](Args a) { return TRTETLEV2(a[1], a[2], a[3]); }, 0, 3);
  rt::registerEntryPoint("TRFEJLEV", [](Args) { TRFEJLEV(); return Value(); }, 0, 0);
  rt::registerEntryPoint("TRTETLEV", [](Args) { TRTETLEV(); return Value(); }, 0, 0);
  rt::registerEntryPoint("TRANZDISP", [](Args) { TRANZDISP(); return Value(); }, 0, 0);
  rt::registerFunction("TRLIST1", [](Args a) {
    Value spec = a[2];
    TRLIST1(a[1], &spec);
    if (a.count() >= 2) a.ref(2) = spec;
    return Value();
  }, 0, 2);
}

}  // namespace vab
