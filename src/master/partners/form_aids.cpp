#include "master/partners/form_aids.h"

#include <filesystem>
#include <mutex>
#include <optional>

#include "db/access/access.h"
#include "master/partners/contracts.h"
#include "master/partners/partner_blocks.h"
#include "platform/gui/controls.h"
#include "platform/os/file_opener.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::partners {

using rt::Args;
using rt::Value;
using util::callIfExists;
namespace fs = std::filesystem;

namespace {

using detail::block;

table::WorkArea* current() { return table::workAreas().currentArea(); }

using rt::text;

int lang() {
  const int n = static_cast<int>(rt::publics::get("R_Nyelv").numberOr(1));
  return n == 2 || n == 3 ? n : 1;
}

// Element n of the running form's aGet; NIL when there is none.
Value formValue(double n) {
  Value* get = rt::varRef("aGet");
  if (!get || !get->isArray() || n < 1 || n > static_cast<double>(get->asArray()->size())) return {};
  return get->asArray()->at(static_cast<size_t>(n));
}

void setFormValue(double n, const Value& v) {
  Value* get = rt::varRef("aGet");
  if (get && get->isArray() && n >= 1 && n <= static_cast<double>(get->asArray()->size())) get->asArray()->at(static_cast<size_t>(n)) = v;
}

// VAL: the number the leading digits make (blanks before them skipped).
double leadingNumber(std::string_view s) {
  double n = 0;
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10 + (s[i] - '0');
  return n;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The answers kept for the run.
struct RunAnswers {
  std::mutex m;
  std::optional<bool> longer;
  Value length;
  std::optional<bool> templates;
};
RunAnswers& run() {
  static RunAnswers r;
  return r;
}

using vab::say;

using vab::askYes;

constexpr int kF5 = -4;

}  // namespace

std::string CIMFEJ(int n) {
  static const char* const captions[5][3] = {{"Cím (Helység)", "Adr.(Ort)", "Addr.(Place)"},
                                             {"Cím (Ir.szám)", "Adr.(PLZ)", "Addr.(Zip)"},
                                             {"Cím (Utca,Hsz.)", "Adr.(Str)", "Addr.(Street)"},
                                             {"Cím (Pf.Ir.sz.)", "Adr.(Pf.PLZ)", "Addr.(Pf.zip)"},
                                             {"Cím (Pf.szám)", "Adr.(Pf.Nu)", "Addr.(Pf.nr)"}};
  if (n < 1 || n > 5) return {};
  std::string caption = captions[n - 1][lang() - 1];
  if (n < 4 && util::logicalIfExists("BUSUT", {}, false)) caption += " *";
  return caption;
}

Value partnerPickColumns() {
  if (util::logicalIfExists("ZAFATLINE", {}, false))
    return Value::array({Value(1), Value::array({Value("Név és cím"), block([] { return rt::callFunction("NEVCIMKIFP"); }, "{||NevCimKifP()}"), Value("C")}),
                         Value(8), Value(7), Value(5)});
  std::vector<Value> cols;
  for (int n = 1; n <= 7; ++n) cols.push_back(Value(n));
  return Value::array(std::move(cols));
}

bool V_PARTNK() {
  table::WorkArea* wa = current();
  const uint32_t here = wa ? wa->recNo() : 0;
  const bool ok = util::logicalIfExists("KODELLEDIT", {rt::publics::get("partner"), Value(false), Value(true), Value(true), Value(2),
                                                      partnerPickColumns(), Value(2)},
                                        true);
  if (wa && current() == wa) wa->goTo(here);
  return ok;
}

bool IRSZELLN(const Value& n) {
  const std::string code(rt::alltrim(text(formValue(n.numberOr(0)))));
  if (code.empty()) return true;
  const std::string country = text(formValue(4));
  if (!country.starts_with("H ") && !country.starts_with("HU")) return true;
  if (rt::utf8Length(code) > 4 || leadingNumber(code) < 1000) {
    say("Hibás irányítószám, csak 4 jegyű szám lehet !");
    return false;
  }
  return true;
}

bool CIMHNOVEL(Value* length) {
  RunAnswers& r = run();
  std::lock_guard lock(r.m);
  if (!r.longer) {
    const bool marker = VANFILE("PCIMHNOV.TXT");
    const std::string firm = rt::upper(text(callIfExists("FELHNEV")));
    r.longer = marker || firm.starts_with("VAB-SOFT") || firm.starts_with("VUDA");
    if (marker) {
      std::string content;
      rt::readFile(rt::resolveTaskPath(FILEPATH("PCIMHNOV.TXT")), content);
      const double figure = leadingNumber(content);
      if (figure >= 1 && figure <= 25) r.length = Value::number(figure);
    }
  }
  if (length && !r.length.isNil()) *length = r.length;
  return *r.longer;
}

bool VANSZERZ() {
  RunAnswers& r = run();
  std::lock_guard lock(r.m);
  if (!r.templates) {
    r.templates = false;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(rt::taskDataDir(), ec)) {
      const std::string name = lower(e.path().filename().string());
      if (e.is_regular_file(ec) && name.starts_with("wszerz") && name.ends_with(".doc")) {
        r.templates = true;
        break;
      }
    }
  }
  return *r.templates;
}

bool DOCBEVALASZT(const Value& n) {
  if (!rt::isEmpty(formValue(n.numberOr(0)))) return true;
  gui::FileDialogOptions o;
  o.title = "Megnyitás";
  o.directory = rt::taskDataDir();
  o.filters = {{"Word dokumentumok", "*.doc;*.docx"}, {"Pdf dokumentumok", "*.pdf"}, {"Excel táblák", "*.xls;*.xlsx"}};
  const std::optional<std::string> file = gui::fileDialog(o);
  if (!file || file->empty()) return askYes("Nem választott be állománynevet !|Mégis kilép ?");
  const Value chosen(*file);
  setFormValue(n.numberOr(0), chosen);
  const Value active = entry::XGETACTIVE();
  if (active.isObject()) form::callObj(active, "SetData", {chosen});
  return true;
}

void DOKUDISP(const Value& fileName) {
  const std::string name(rt::rtrim(text(fileName)));
  if (name.empty()) return;
  if (!viewableDocument(name)) {
    say("A dokumentum nem nyitható meg:|" + name);
    return;
  }
  const std::string failed = os::openFileWithDesktop(rt::resolveTaskPath(name));
  if (!failed.empty()) say(failed);
}

void RENDAJLIST1(const Value& partnerCode, bool offers) {
  const Value desc = util::varValue(offers ? "rendfeja" : "rendfej");
  if (!TableDesc::isDescriptor(desc)) return;
  Value save;
  if (!DBSET(desc, save, Value(2)) || !current()->seek(partnerCode, false)) {
    DBREST(save);
    return;
  }
  table::WorkArea* wa = current();
  const Value partner = rt::publics::get("partner");
  std::vector<Value> cols{Value(2), Value(1), Value::array({partner, Value(6), Value(3)})};
  for (int n : {3, 8, 9, 4, 5, 10}) cols.push_back(Value(n));
  cols.push_back(Value::array({util::varValue("szallmod"), Value(11), Value(2)}));
  cols.push_back(Value(14));
  // The remarks column is shown wider, and the list has its own title, in this task's view of
  // the descriptor for the time of the list.
  const DescView view(desc);
  const int remarks = wa->fieldPos("RMEGJ");
  if (remarks > 0) {
    cols.push_back(Value(remarks));
    rt::Array* heads = view.headings();
    if (heads && heads->size() >= static_cast<size_t>(remarks)) {
      Value& heading = heads->at(remarks);
      heading = Value(rt::padr(text(heading), 20));
    }
  }
  Value& titleSlot = view.head().at(2);
  titleSlot = Value(std::string(rt::rtrim(text(callIfExists("KODKIF", {partner, partnerCode, Value(2), Value(false)})))) +
                    (offers ? " ajánlatai" : " megrendelései"));
  const double code = partnerCode.numberOr(0);
  const Value top = block([code] {
    table::WorkArea* w = current();
    return Value(!w || w->bof() || w->fieldGet(6).numberOr(0) < code);
  }, "{||Bof() .or. FieldGet(6)<nKod}");
  const Value bottom = block([code] {
    table::WorkArea* w = current();
    return Value(!w || w->eof() || w->fieldGet(6).numberOr(0) > code);
  }, "{||Eof() .or. FieldGet(6)>nKod}");
  const Value enter = block([offers] {
    table::WorkArea* w = current();
    return callIfExists("RENDFKARB", {w ? w->fieldGet(2) : Value(), Value(4), Value(offers)});
  }, "{||RendFKarb(FieldGet(2),4,lAjanlat)}");
  const Value maxRow = callIfExists("RMAXROW");
  const Value win = Value::array({Value(0), Value(0), maxRow.isNumeric() ? maxRow : Value(24), Value(77), Value(), Value(true), Value(3), Value(1)});
  callIfExists("KODBROWSE", {view.value(), win, Value::array({titleSlot, callIfExists("WMG", {Value("KS")})}), Value::array(std::move(cols)), Value(),
                             Value(), Value(), Value(), Value(), top, bottom, enter});
  DBREST(save);
}

void RENDAJLIST(const Value& partnerCode) {
  auto has = [&partnerCode](const char* name) {
    const Value desc = util::varValue(name);
    if (!TableDesc::isDescriptor(desc)) return false;
    Value save;
    const bool found = DBSET(desc, save, Value(2)) && current()->seek(partnerCode, false);
    DBREST(save);
    return found;
  };
  const bool orders = has("rendfej"), offers = has("rendfeja");
  if (!orders && !offers) {
    callIfExists("MMG", {Value(2)});
    return;
  }
  if (orders != offers) {
    RENDAJLIST1(partnerCode, offers);
    return;
  }
  const Value win = Value::array({Value(10), Value(25), Value(16), Value(53), Value(), Value(true), Value(3), Value(1), Value(-1)});
  for (;;) {
    const double choice = callIfExists("BOXMENU", {Value::array({Value("Megrendelés"), Value("Ajánlat")}), Value("Forgalom"), Value(1), win,
                                                   Value(), Value(2)})
                              .numberOr(0);
    callIfExists("ABLAKZAR");
    if (choice == 1)
      RENDAJLIST1(partnerCode, false);
    else if (choice == 2)
      RENDAJLIST1(partnerCode, true);
    else
      break;
  }
}

namespace form_aids_detail {
void resetForTests() {
  RunAnswers& r = run();
  std::lock_guard lock(r.m);
  r.longer.reset();
  r.length = Value();
  r.templates.reset();
}
}  // namespace form_aids_detail

VAB_REGISTER(partners_form_aids) {
  rt::registerFunction("CIMFEJ", [](Args a) { return Value(CIMFEJ(static_cast<int>(a[1].numberOr(0)))); }, 1, 1);
  rt::registerFunction("V_PARTNK", [](Args) { return Value(V_PARTNK()); }, 0, 0);
  rt::registerFunction("IRSZELLN", [](Args a) { return Value(IRSZELLN(a[1])); }, 1, 1);
  rt::registerFunction("CIMHNOVEL", [](Args a) {
    Value length = a[1];
    const bool on = CIMHNOVEL(&length);
    if (a.count() >= 1) a.ref(1) = length;
    return Value(on);
  }, 0, 1);
  rt::registerFunction("VANSZERZ", [](Args) { return Value(VANSZERZ()); }, 0, 0);
  rt::registerFunction("DOCBEVALASZT", [](Args a) { return Value(DOCBEVALASZT(a[1])); }, 1, 1);
  rt::registerFunction("DOKUDISP", [](Args a) {
    DOKUDISP(a[1]);
    return Value();
  }, 0, 1);
  rt::registerFunction("RENDAJLIST", [](Args a) {
    RENDAJLIST(a[1]);
    return Value();
  }, 1, 1);
  rt::registerFunction("RENDAJLIST1", [](Args a) {
    RENDAJLIST1(a[1], a[2].logicalOr(false));
    return Value();
  }, 1, 2);
}

}  // namespace vab::partners
