#include "exchange/mail/mail_log.h"

#include <algorithm>
#include <span>
#include <vector>

#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::mail {

using rt::Value;

namespace {

constexpr const char* kTitle = "Küldött e-mail";
constexpr const char* kSelectionTitle = "Küldött e-mail leválogatás";
constexpr int kMaxLooked = 50;

Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }
using util::callIfExists;
Value block(std::function<Value()> fn, const char* text) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return fn(); }, text));
}
Value win(int top, int left, int bottom, int right, int a, int b) {
  return arr({Value(top), Value(left), Value(bottom), Value(right), Value(), Value(true), Value(a), Value(b)});
}
std::string wmg(const char* codes) { return callIfExists("WMG", {Value(codes)}).stringOr(""); }

Value formValue(size_t n) {
  const Value g = util::varValue("aGet");
  return g.isArray() && g.asArray()->size() >= n ? g.asArray()->at(static_cast<int64_t>(n)) : Value();
}
void setFormValue(size_t n, const Value& v) {
  Value* g = rt::varRef("aGet");
  if (g && g->isArray() && g->asArray()->size() >= n) g->asArray()->at(static_cast<int64_t>(n)) = v;
  callIfExists("GETSET", {Value(static_cast<int64_t>(n)), v});
}

// The columns of both lists: the partner's name, then the log's fields 2 to 7.
Value listColumns() {
  std::vector<Value> c{arr({util::varValue("partner"), Value(1), Value(3)})};
  for (int i = 2; i <= 7; ++i) c.emplace_back(i);
  return arr(std::move(c));
}

Value noEdit(const Value& columns) { return arr(std::vector<Value>(columns.asArray()->size(), Value(false))); }

bool noLog() {
  callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A küldött e-mailek naplója (RMAIL) nem található !")});
  return false;
}

// The partner's record current in its table (`save` kept for DBREST); null when not found.
table::WorkArea* onPartner(const Value& partner, Value& save) {
  const Value desc = util::varValue("partner");
  if (!TableDesc::isDescriptor(desc) || !DBSET(desc, save, Value(1))) return nullptr;
  table::WorkArea* w = table::workAreas().currentArea();
  return w && w->seek(Value::number(partner.numberOr(0), 0)) ? w : nullptr;
}

}  // namespace

Value mailLog(bool create) {
  Value d = rt::publics::get("RMail");
  if (TableDesc::isDescriptor(d)) return d;
  if (!create) return {};
  // The log is made at the first mail of a data directory that has none, with the catalogue's
  // fields; the dictionary describes it from then on.
  if (FILEPATH("RMAIL.DBF").empty()) {
    const db::CatalogueTable* t = db::Catalogue::builtin().table("RMAIL");
    if (!t) return {};
    std::vector<table::FieldDef> fields;
    for (const auto& f : t->fields) fields.push_back({f.name, f.type, f.width, f.decimals});
    table::createTable(rt::taskDataDir() + "/RMAIL.DBF", fields);
  }
  std::vector<Value> titles;
  for (const char* t : {"Partnerkód", "Ügyintéző", "Mail cím", "Küldés napja", "Ideje", "Dokumentum", "Rendelésszám",
                        "Megjegyzés", "Telefonszám"})
    titles.emplace_back(t);
  IndexSpec ix;
  ix.name = "RMAIL";
  ix.key = "RMPART";
  ix.title = Value("Partnerkód");
  d = makeDescriptor({"RMAIL", kTitle, false, {}}, arr(titles), arr(titles), {ix});
  rt::publics::set("RMail", d);
  return d;
}

void MAILADMIN(const Value& partner, const Value& document, const Value& number) {
  VAB_PROC("MAILADMIN");
  const Value desc = mailLog(true);
  if (!TableDesc::isDescriptor(desc)) return;
  Value save;
  if (!DBSET(desc, save, Value(1))) return;
  table::WorkArea* w = table::workAreas().currentArea();
  const int n = w->number();
  if (DB_IO(Value(n), DBIO_APPEND)) {
    w->fieldPut(1, Value::number(partner.numberOr(0), 0));
    w->fieldPut(2, formValue(8).isString() ? formValue(8) : Value(""));
    w->fieldPut(3, formValue(3).isString() ? formValue(3) : Value(""));
    w->fieldPut(4, Value(rt::clock::today()));
    w->fieldPut(5, Value(rt::clock::timeString().substr(0, 8)));
    w->fieldPut(6, document.isString() ? document : Value(""));
    if (number.isNumeric()) w->fieldPut(7, number);
    else if (number.isString()) w->fieldPut(7, Value::number(rt::val(rt::alltrim(number.asString())).value, 0));
    DB_IO(Value(n), DBIO_COMMIT);
    DB_IO(Value(n), DBIO_UNLOCK);
  }
  table::workAreas().select(n);
  DBREST(save);
}

bool PUKERES(const Value& partner) {
  VAB_PROC("PUKERES");
  if (!rt::isEmpty(formValue(8)) && !rt::isEmpty(formValue(3))) return true;
  const double code = partner.numberOr(0);
  const Value desc = mailLog(false);
  bool found = false;
  Value save;
  if (TableDesc::isDescriptor(desc) && DBSET(desc, save, Value(1))) {
    table::WorkArea* w = table::workAreas().currentArea();
    const int logArea = w->number();
    std::vector<std::string> keys;
    std::vector<Value> records;
    if (w->seek(Value::number(code, 0), false, true)) {
      found = true;
      int looked = 0;
      while (!w->bof() && !w->eof() && w->fieldGet(1).numberOr(-1) == code) {
        const std::string key = w->fieldGet(2).stringOr("") + w->fieldGet(3).stringOr("");
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
          keys.push_back(key);
          records.emplace_back(static_cast<int64_t>(w->recNo()));
        }
        if (++looked > kMaxLooked) break;
        w->skip(-1);
      }
    }
    if (!records.empty()) {
      Value partnerSave;
      std::string name;
      if (table::WorkArea* p = onPartner(partner, partnerSave)) name = std::string(rt::rtrim(p->fieldGet(2).stringOr("")));
      DBREST(partnerSave);
      table::workAreas().select(logArea);
      DescView view(desc);  // the picker's title in this task only
      view.setTitle(name + " partner címei");
      w->goTo(static_cast<uint32_t>(records.front().asNumber()));
      const Value list = arr(records);
      const Value columns = arr({Value(2), Value(3), Value(4), Value(5), Value(6), Value(7)});
      const Value picked =
          callIfExists("KODBROWSE", {view.value(), win(1, 1, 23, 45, 1, 1),
                             arr({view.head().at(2), Value(wmg("KV")), Value(),
                                  block([list] { return callIfExists("SETLIMITED", {list}); }, "{||SetLimited(aRecno)}")}),
                             columns, Value(), Value(2), Value(3), Value(), Value(), Value(), Value(), Value(), Value(),
                             noEdit(columns)});
      if (picked.isArray() && picked.asArray()->size() >= 2) {
        setFormValue(8, picked.asArray()->at(1));
        setFormValue(3, picked.asArray()->at(2));
      }
    }
    table::workAreas().select(logArea);
    DBREST(save);
  }
  if (!found) {
    Value partnerSave;
    if (table::WorkArea* p = onPartner(partner, partnerSave); p && p->fieldPos("PMAIL") > 0) {
      const Value mail = p->fieldGet(p->fieldPos("PMAIL"));
      if (!rt::isEmpty(mail)) setFormValue(3, Value(std::string(rt::rtrim(mail.stringOr("")))));
    }
    DBREST(partnerSave);
  }
  if (rt::isEmpty(formValue(3)))
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nincs az ügyfélnek e-mail cím bejegyzése !")});
  return true;
}

void MAILLST() {
  VAB_PROC("MAILLST");
  const Value desc = mailLog(false);
  if (!TableDesc::isDescriptor(desc)) {
    noLog();
    return;
  }
  Value save;
  if (!DBSET(desc, save, Value(1))) return;
  const Value columns = listColumns();
  callIfExists("KODBROWSE", {desc, win(1, 0, 22, 70, 9, 1), arr({Value(kTitle), Value(wmg("K"))}), columns, Value(), Value(), Value(),
                     Value(), Value(), Value(), Value(), Value(), Value(), noEdit(columns)});
  DBREST(save);
}

Value MAILLEV2(const Value& mode) {
  VAB_PROC("MAILLEV2");
  const int area = table::workAreas().current();
  const Value desc = mailLog(false);
  const Value partner = util::varValue("partner");
  const Value fields = arr({Value(1), Value(2), Value(3), Value(4), Value(5), Value(6), Value(7)});
  Value pickerCols;
  if (util::logicalIfExists("ZAFATLINE", {}, false)) {
    pickerCols = arr({Value(1), arr({Value("Név és cím"), block([] { return rt::callFunction("NEVCIMKIFP"); }, "{||NEVCIMKIFP()}"),
                                     Value("C")}),
                      Value(8), Value(7), Value(5)});
  } else {
    pickerCols = arr({Value(1), Value(2), Value(3), Value(4), Value(5), Value(6), Value(7)});
  }
  const Value specs = arr(
      {arr({Value(), block([partner, pickerCols] {
                        return Value(util::logicalIfExists(
                            "KODELLEDIT", {partner, pickerCols, Value(true), Value(false), Value(2), Value(), Value(2)}, true));
                      }, "{||KODELLEDIT(partner,aOszl,.T.,.F.,2,NIL,2)}")}),
       Value(), Value(), arr({Value(true)}), arr({Value(true)}), Value(), Value()});
  Value criteria, header("");
  if (TableDesc::isDescriptor(desc)) {
    const double m = mode.numberOr(0);
    std::vector<Value> args{Value::number(m, 0), desc, win(1, 10, 21, 75, 3, 1), Value(kSelectionTitle), fields, specs,
                            Value(14), Value(m > 0 ? 25 : 35), Value(), Value(), header};
    if (rt::functionExists("GENLEV")) criteria = rt::callFunction("GENLEV", rt::Args(std::span<Value>(args)));
    header = args[10];
  }
  table::workAreas().select(area);
  return arr({criteria, fields, Value(kSelectionTitle), header});
}

void MAILLEV() {
  VAB_PROC("MAILLEV");
  const Value desc = mailLog(false);
  if (!TableDesc::isDescriptor(desc)) {
    noLog();
    return;
  }
  rt::PrivateScope scope;
  scope.declare("aFelt", Value());
  if (!DBSELECT(desc, Value(false), Value(1))) return;
  const int area = table::workAreas().current();
  Value order = Value::array();
  for (;;) {
    table::workAreas().select(area);
    const Value sor = MAILLEV2(Value(0));
    const Value criteria = sor.asArray()->at(1), fields = sor.asArray()->at(2);
    if (rt::isEmpty(criteria)) {
      callIfExists("ABLAKZAR");
      break;
    }
    rt::assignVar("aFelt", criteria);
    std::string stamp = rt::clock::timeString().substr(0, 8);
    std::erase(stamp, ':');
    std::vector<Value> sortArgs{order, Value(static_cast<int64_t>(criteria.isArray() ? criteria.asArray()->size() : 0))};
    if (rt::functionExists("SORTBEKER")) {
      rt::callFunction("SORTBEKER", rt::Args(std::span<Value>(sortArgs)));
      order = sortArgs[0];
    }
    callIfExists("ABLAKZAR");
    table::workAreas().select(area);
    if (table::WorkArea* w = table::workAreas().currentArea()) w->goTop();
    std::vector<Value> tempArgs{order, criteria, Value(stamp), fields};
    const Value work =
        rt::functionExists("TEMPLSTGEN") ? rt::callFunction("TEMPLSTGEN", rt::Args(std::span<Value>(tempArgs))) : Value();
    table::WorkArea* wa = work.isNumeric() ? table::workAreas().area(static_cast<int>(work.asNumber())) : nullptr;
    if (!wa || wa->lastRec() == 0) {
      callIfExists("MMG", {Value(2)});
    } else {
      const Value keys = callIfExists("SAVSETK");
      DescView view(desc);  // the list's title in this task only
      view.setTitle(std::string(kSelectionTitle) + sor.asArray()->at(4).stringOr("") +
                    callIfExists("GLEVSORT", {desc, fields, order}).stringOr(""));
      const Value columns = listColumns();
      table::workAreas().select(area);
      callIfExists("KODBROWSE", {view.value(), win(1, 0, 22, 70, 9, 1), arr({view.head().at(2), Value(wmg("K"))}), columns, Value(),
                         Value(), Value(), Value(), Value(), Value(), Value(), block([] { return Value(); }, "{||NIL}"), work,
                         noEdit(columns)});
      callIfExists("RESTSETK", {keys});
    }
    callIfExists("WORKDEL", {tempArgs[2], work});
  }
  table::workAreas().select(area);
}

VAB_REGISTER(exchange_mail_log) {
  rt::registerFunction("MAILADMIN", [](rt::Args a) { MAILADMIN(a[1], a[2], a[3]); return Value(); }, 0, 3);
  rt::registerFunction("PUKERES", [](rt::Args a) { return Value(PUKERES(a[1])); }, 0, 1);
  rt::registerFunction("MAILLEV2", [](rt::Args a) { return MAILLEV2(a[1]); }, 0, 1);
  rt::registerEntryPoint("MAILLST", [](rt::Args) { MAILLST(); return Value(); }, 0, 0);
  rt::registerEntryPoint("MAILLEV", [](rt::Args) { MAILLEV(); return Value(); }, 0, 0);
}

}  // namespace vab::mail
