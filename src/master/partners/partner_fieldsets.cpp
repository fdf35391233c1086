// The partner form's field list as the installation's table has it: optional fields appended or
// inserted where the clerks of those installations expect them, marker files and switches.
#include <functional>

#include "db/access/access.h"
#include "master/partners/partner_form.h"
#include "master/partners/partner_blocks.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::partners {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

using detail::block;
using util::varValue;

Value col(double c, bool third = false) {
  return third ? Value::array({Value(0), Value::number(c), Value(true)}) : Value::array({Value(0), Value::number(c)});
}

Value getvar() { return callIfExists("GETVAR"); }

struct Lists {
  std::vector<Value>& f;
  Value& posValue;
  bool hasPos() const { return posValue.isArray(); }
  std::vector<Value>& p() { return posValue.asArray()->items; }
  void append(Value e) { f.push_back(std::move(e)); }
  void appendPos(Value v) {
    if (hasPos()) p().push_back(std::move(v));
  }
  // Sets layout entry i (1-based), growing the list first.
  void setPos(size_t i, Value v) {
    if (!hasPos() || i == 0) return;
    if (p().size() < i) p().resize(i);
    p()[i - 1] = std::move(v);
  }
  void insert(size_t i, Value e, Value position) {
    f.insert(f.begin() + static_cast<long>(std::min(i - 1, f.size())), std::move(e));
    if (hasPos()) p().insert(p().begin() + static_cast<long>(std::min(i - 1, p().size())), std::move(position));
  }
  void resizePos(size_t n) {
    if (hasPos()) p().resize(n);
  }
  // Index (1-based) of the entry of field n, 0 when none.
  size_t indexOf(int n) const {
    for (size_t i = 0; i < f.size(); ++i)
      if (f[i].isArray() && f[i].asArray()->at(1).isNumeric() && f[i].asArray()->at(1).numberOr(0) == n) return i + 1;
    return 0;
  }
};

Value spec(int field, Value when = {}, Value valid = {}, Value picture = {}, Value expl = {}) {
  std::vector<Value> items{Value(field)};
  if (!when.isNil() || !valid.isNil() || !picture.isNil() || !expl.isNil()) {
    items.push_back(std::move(when));
    items.push_back(std::move(valid));
    if (!picture.isNil() || !expl.isNil()) items.push_back(std::move(picture));
    if (!expl.isNil()) items.push_back(std::move(expl));
  }
  return Value::array(std::move(items));
}

bool on(const char* name) { return util::logicalIfExists(name, {}, false); }

Value letters(std::string allowed, std::string src) {
  return block([allowed] {
    const std::string v = getvar().stringOr("");
    return Value(!v.empty() && allowed.find(v.substr(0, 1)) != std::string::npos);
  }, std::move(src));
}

// Sets a descriptor's title and short heading of field n when the title is empty.
void defaultTitle(const Value& desc, int n, const char* title) {
  if (!TableDesc::isDescriptor(desc)) return;
  rt::Array& d = TableDesc(desc).array();
  for (size_t k : {size_t{2}, size_t{3}}) {
    if (d.size() < k || !d.at(k).isArray()) continue;
    auto& items = d.at(k).asArray()->items;
    if (items.size() < static_cast<size_t>(n)) continue;
    if (k == 2 && !rt::isEmpty(items[static_cast<size_t>(n - 1)])) return;
    items[static_cast<size_t>(n - 1)] = Value(title);
  }
}

// Field n of the open table is a text field of the width (0: any width).
bool textField(table::WorkArea* wa, int n, int width = 0) {
  if (!wa || n < 1 || n > wa->fieldCount()) return false;
  const table::FieldDef f = wa->structure()[static_cast<size_t>(n - 1)];
  return f.type == 'C' && (width == 0 || f.len == width);
}

// The payment mode with its code table and explanation.
Value paymentEntry(int field) {
  const Value fm = varValue("fizmod");
  const Value nFm = varValue("nFMMezo");
  return spec(field, Value(),
              block([] {
                const Value d = varValue("fizmod");
                if (!TableDesc::isDescriptor(d)) return Value(true);
                return Value(util::logicalIfExists("KODELL", {d, Value(), Value(true), Value(true), Value(), varValue("nFMMezo"), Value(true)}, true));
              }, "{||KODELL(fizmod,...)}"),
              Value("@!"), Value::array({fm, nFm}));
}

// The entry rules that only some installations' partner tables carry.
void installationRules(FieldSet& s, table::WorkArea* wa);

// The currency code: from the currency table, picked with its first three columns.
Value currencyCheck() {
  return block([] {
    const Value d = varValue("aDevFile");
    if (!TableDesc::isDescriptor(d)) return Value(true);
    return Value(util::logicalIfExists("KODELLEDIT", {d, Value(false), Value(true), Value(), Value(), Value::array({Value(1), Value(2), Value(3)})},
                                       true));
  }, "{||KODELLEDIT(aDevFile,.F.,.T.,NIL,,{1,2,3})}");
}

// A code of the table held in memvar `desc`: maintenance keys (or select only), empty accepted or
// not, the description shown or not.
Value codeOf(const char* desc, bool maintain, bool emptyOk, bool describe) {
  return block([desc, maintain, emptyOk, describe] {
    const Value d = varValue(desc);
    if (!TableDesc::isDescriptor(d)) return Value(true);
    return Value(util::logicalIfExists("KODELLEDIT", {d, Value(maintain), Value(emptyOk), describe ? Value(true) : Value()}, true));
  }, std::string("{||KODELLEDIT(") + desc + ")}");
}

// One of the letters; a blank only where the letters hold one.
Value oneOf(std::string allowed) {
  return block([allowed] {
    const std::string v = getvar().stringOr("");
    return Value(!v.empty() && allowed.find(v.substr(0, 1)) != std::string::npos);
  }, "{||GETVAR()$'" + allowed + "'}");
}

}  // namespace

void assembleFieldSet(FieldSet& s) {
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa || !s.fields.isArray()) return;
  std::vector<Value>& f = s.fields.asArray()->items;
  Lists l{f, s.pos};
  auto pos = [wa](std::string_view name) { return wa->fieldPos(name); };
  const int nJel = s.nJel;
  const int topPrice = util::logicalIfExists("VANAR8", {}, false) ? 8 : 4;
  const bool csakbido = on("CSAKBIDOMOZI");

  // The payment mode with its code table and explanation.
  auto payment = [&]() { return paymentEntry(pos("PFIZMOD")); };

  // 1-2: licence number and credit limit.
  if (varValue("lJovedeki").logicalOr(false) || on("NOVENYVED")) l.append(spec(21));
  if (const int hk = pos("PHKERET"); hk > 0) {
    const Value titles = TableDesc::isDescriptor(s.desc) ? TableDesc(s.desc).array().at(2) : Value();
    if (titles.isArray() && titles.asArray()->size() >= static_cast<size_t>(hk))
      l.append(spec(hk, Value(), block([] { return Value(getvar().numberOr(0) >= 0); }, "{||GETVAR()>=0}")));
  }
  // 4: the installation's own text beside a manual code.
  if (util::logicalIfExists("PARTMANUAL", {Value(1)}, false) && !f.empty()) {
    auto& first = f[0].asArray()->items;
    if (first.size() < 5) first.resize(5);
    first[4] = block([nJel] { return callIfExists("Ut_Part", {Value(nJel)}); }, "{||Ut_Part(nJel)}");
  }
  // 5: plant protection: the tax identifier after the tax number, the certificate after the bank
  // account (where the table has them).
  if (on("NOVENYVED") && pos("PADOJEL") > 0 && pos("POSTERM") > 0 && f.size() >= 16) {
    l.insert(15, spec(pos("PADOJEL")), col(46));
    l.insert(17, spec(pos("POSTERM")), col(46, true));
  }
  // 6: payment mode and price category.
  const int fizmod = pos("PFIZMOD"), partip = pos("PARTIP");
  int route = 0;
  if (fizmod > 0 && !csakbido) {
    defaultTitle(s.desc, fizmod, "Fiz.mód");
    if (partip > 0 && on("LVOZOVE")) {
      l.append(spec(partip));
      l.setPos(f.size(), col(58, true));
      l.append(payment());
      l.appendPos(Value());
      // The ledger accounts: entered (with their check) only where the recording mode asks for
      // them, otherwise shown read-only.
      const double nRogz = rt::publics::get("nRogz").numberOr(0);
      if (nRogz != 1 && nRogz != 6)
        for (int account : {12, 22})
          if (const size_t i = l.indexOf(account); i > 0) {
            auto& items = f[i - 1].asArray()->items;
            if (items.size() < 2) items.resize(2);
            items[1] = block([] { return Value(false); }, "{||.F.}");
          }
      route = pos("PJARAT");
      defaultTitle(s.desc, partip, "Ártípus");
    } else if (partip > 0) {
      if (!s.fesem) l.append(payment());
      l.append(spec(partip, Value(), block([topPrice] { return Value(getvar().numberOr(0) <= topPrice); }, "{||GETVAR()<=4}")));
      l.setPos(f.size(), col(55, true));
      defaultTitle(s.desc, partip, "Ártípus");
    } else if (const size_t i = l.indexOf(11); i > 0) {
      l.insert(i + 1, payment(), col(44, true));
    }
  }
  // 7: discount, and its second rate where the table has it.
  if (const int disc = pos("PARENGEDM"); disc > 0 && f.size() >= 13) {
    if (pos("PARENGERV") > 0) {
      l.insert(13, spec(disc + 1), col(53));
      l.insert(12, spec(disc), col(53, true));
    } else {
      l.insert(13, spec(disc), col(59, true));
    }
  }
  // 8: partner limit.
  if (const int lim = pos("PARLIMIT"); lim > 0) {
    l.append(spec(lim));
    l.setPos(f.size(), col(60, true));
    l.setPos(f.size() - 1, col(46, true));
  }
  // 9: the blocking flag beside the agent.
  if (const size_t i = l.indexOf(15); i > 1) {
    l.setPos(i - 1, col(45));
    l.setPos(i, col(63));
  }
  // 10: e-mail.
  if (const int mail = pos("PMAIL"); mail > 0 && !on("LVOZOVE")) {
    l.append(spec(mail, Value(), block([] { return Value(util::logicalIfExists("MAILCIMELL", {getvar()}, true)); }, "{||MAILCIMELL(aGet[nMailPos])}")));
    if (s.fesem && fizmod > 0) {
      l.append(payment());
      l.setPos(f.size() - 2, col(57, true));
      l.setPos(f.size(), col(57, true));
    }
  }
  // 11: price category without payment mode.
  if (fizmod == 0 && partip > 0) {
    l.append(spec(partip, Value(), block([topPrice] {
                    const double v = getvar().numberOr(0);
                    return Value(v >= 0 && v <= topPrice);
                  }, "{||GETVAR()>=0.and.GETVAR()<=4}")));
    l.resizePos(f.size());
    l.setPos(f.size(), col(66.5, true));
  }
  // 12: telephones and fax.
  for (const char* n : {"PTEL1", "PTEL2", "PTEL3", "PFAX"})
    if (pos(n) > 0) l.append(spec(pos(n)));
  // 13: partner categories from their code table.
  if (!on("LVOZOVE") && !s.fesem && util::logicalIfExists("VANDBFILE", {Value("PKATKOD")}, false))
    if (const size_t i = l.indexOf(13); i > 0) {
      auto& items = f[i - 1].asArray()->items;
      if (items.size() < 5) items.resize(5);
      items[2] = block([] {
        const Value d = varValue("pkatkod");
        if (!TableDesc::isDescriptor(d)) return Value(true);
        return Value(util::logicalIfExists("KODELLEDIT", {d, Value(true), Value(false), Value(true)}, true));
      }, "{||KODELLEDIT(pkatkod,.T.,.F.,.T.)}");
      items[4] = Value::array({varValue("pkatkod"), Value(2)});
    }
  // 15: mailing-list flags, the first and the two after it.
  if (const int z = pos("PZOLUJSAG"); z > 0) {
    const Value at[] = {Value(), col(25), col(50)};
    for (int k = 0; k < 3 && z + k <= wa->fieldCount(); ++k) {
      l.append(spec(z + k, Value(), letters("IN", "{||GETVAR()$'IN'}"), Value("!")));
      l.appendPos(at[k]);
    }
  }
  // 16: EU VAT number and currency after the tax number.
  if (const int eu = pos("PEUADO"); eu > 0) {
    const size_t i = l.indexOf(10);
    Value euValid = callIfExists("EUVALIDBLK", {Value(4), Value(eu)});
    if (!euValid.isBlock()) euValid = Value();
    const Value euSpec = spec(eu, block([] { return Value(util::logicalIfExists("EUORSZ", {Value(4)}, false)); }, "{||EUORSZ(4)}"), euValid);
    if (i > 0) {
      l.insert(i + 1, euSpec, col(35));
    } else {
      l.append(euSpec);
      l.appendPos(Value());
      if (f.size() >= 2 && l.indexOf(21) == f.size() - 1) l.setPos(f.size(), col(30, true));
    }
    if (const int dev = pos("PDEVNEM"); dev > 0) {
      const Value c = spec(dev, Value(), currencyCheck(), Value("@!"));
      if (i > 0) {
        l.insert(i + 2, c, col(64));
      } else {
        l.append(c);
        l.appendPos(col(64));
      }
    }
  }
  // 17: group identifier; the address lines follow it in the value array.
  if (const int g = pos("PCSOPADO"); g > 0) {
    l.append(spec(g));
    if (l.hasPos()) {
      l.resizePos(f.size() + 1);
      l.p()[f.size() - 1] = Value();
      l.p()[f.size()] = col(32, true);
    }
    if (TableDesc::isDescriptor(s.desc)) {
      rt::Array& d = TableDesc(s.desc).array();
      for (size_t k : {size_t{2}, size_t{3}})
        if (d.size() >= k && d.at(k).isArray() && d.at(k).asArray()->size() < static_cast<size_t>(g)) d.at(k).asArray()->items.resize(static_cast<size_t>(g));
      if (d.size() >= 2 && d.at(2).isArray()) d.at(2).asArray()->items[static_cast<size_t>(g - 1)] = Value("Csop.azonosító");
      if (d.size() >= 3 && d.at(3).isArray()) d.at(3).asArray()->items[static_cast<size_t>(g - 1)] = Value("Csoport-;azonosító");
    }
    if (s.nGetLen + 5 < g + 5) {
      // The address entries move behind the new field.
      const int shift = g - s.nGetLen;
      s.nGetLen = g;
      for (Value& e : f) {
        if (!e.isArray() || !e.asArray()->at(1).isArray()) continue;
        rt::Array& v = *e.asArray()->at(1).asArray();
        if (v.size() < 5 || !v.at(5).stringOr("").starts_with("CIM")) continue;
        const int slot = static_cast<int>(v.at(4).numberOr(0)) + shift;
        v.at(4) = Value(slot);
        v.at(2) = block([slot] { return callIfExists("RGET", {Value(slot)}); }, "{||RGET(" + std::to_string(slot) + ")}");
        // The checks that read the address lines by their places follow them.
        auto& items = e.asArray()->items;
        const std::string line = v.at(5).stringOr("");
        if (items.size() >= 3 && line == "CIM2")
          items[2] = block([slot] { return Value(util::logicalIfExists("IRSZELLN", {Value(slot)}, true)); }, "{||IRSZELLN(nGetLen+2)}");
        if (items.size() >= 3 && line == "CIM5")
          items[2] = block([slot] { return Value(util::logicalIfExists("CIMLENELL", {Value(slot - 4)}, true)); }, "{||CIMLENELL(nGetLen+1)}");
      }
    }
  }
  // 18: a short list is laid out by the form's own rules.
  if (f.size() < 22) {
    s.pos = Value();
  } else if (const size_t i = l.indexOf(19); i > 0) {
    l.setPos(i, col(21, true));
    l.setPos(i + 1, col(51, true));
  }
  // 19: an installation's own list and layout.
  if (on("LBIPIVO") && rt::functionExists("BipivoPtGt")) {
    const Value list = callIfExists("BipivoPtGt", {Value(nJel)});
    if (list.isArray()) {
      s.fields = list;
      s.pos = callIfExists("BipivoPtPs", {list});
    }
  }
  // 21: route and paying firm.
  std::vector<Value>& f2 = s.fields.asArray()->items;
  Lists l2{f2, s.pos};
  if (!csakbido) {
    const int jarat = on("LVOZOVE") ? 0 : pos("PJARAT");
    if (jarat > 0) {
      l2.append(spec(jarat, Value(), Value(), Value("999")));
      l2.setPos(f2.size(), col(30, true));
    }
    if (const int fk = pos("PFIZKOD"); fk > 0) {
      l2.append(spec(fk, Value(), block([] { return Value(util::logicalIfExists("V_PARTNK", {}, true)); }, "{||V_PARTNK()}"), Value(),
                    Value::array({rt::publics::get("partner"), Value(2)})));
      if (jarat > 0) l2.setPos(f2.size(), col(45, true));
    }
  }
  // 22: an installation's own field list.
  if (util::logicalIfExists("VANFILE", {Value("PNEM_KSH.TXT")}, false) && rt::functionExists("Partner_2")) {
    std::vector<Value> a{Value(1), Value(nJel), s.pos};
    const Value list = rt::callFunction("Partner_2", Args(std::span<Value>(a)));
    if (list.isArray()) {
      s.fields = list;
      s.pos = a[2];
    }
  }
  // 28: the user's stored choice of fields, the address after the county.
  if (const std::string stored = callIfExists("FILEPATH", {Value("PARTNPAR.TXT")}).stringOr(""); !stored.empty() && rt::functionExists("ROGZFLDSEL")) {
    std::vector<Value> address;
    for (const Value& e : s.fields.asArray()->items)
      if (e.isArray() && e.asArray()->at(1).isArray()) address.push_back(e);
    const Value chosen = callIfExists("ROGZFLDSEL", {Value(stored), s.fields});
    if (chosen.isArray()) {
      s.fields = chosen;
      s.pos = Value();
      if (pos("PCIM") > 0) {
        std::vector<Value>& c = s.fields.asArray()->items;
        std::erase_if(c, [](const Value& e) { return e.isArray() && e.asArray()->at(1).isArray(); });
        Lists cl{c, s.pos};
        size_t at = cl.indexOf(5);
        if (at == 0) at = cl.indexOf(3);
        if (at > 0) c.insert(c.begin() + static_cast<long>(at), address.begin(), address.end());
      }
    }
  }
  std::vector<Value>& g = s.fields.asArray()->items;
  Lists e{g, s.pos};
  // 29, 30, 32: messenger, shop code, critical mark.
  if (pos("PSKYPE") > 0) e.append(spec(pos("PSKYPE")));
  if (pos("PBOLTKOD") > 0) e.insert(2, spec(pos("PBOLTKOD")), col(43));
  // 24: the partner kind, where field 24 is that one-letter field.
  if (on("LKATOZE") && textField(wa, 24, 1)) e.append(spec(24, Value(), letters("VBSM", "{||aGet[24]$'VBSM'}"), Value("!")));
  // 31: the route up front.
  if (route > 0)
    e.insert(2, spec(route, Value(), block([] {
                   const Value d = varValue("jarat");
                   if (!TableDesc::isDescriptor(d)) return Value(true);
                   return Value(util::logicalIfExists("KODELLEDIT", {d, Value(false), Value(true), Value(true)}, true));
                 }, "{||KODELLEDIT(jarat,.F.,.T.,.T.)}"),
                   Value(), Value::array({varValue("jarat"), Value(2)})),
             col(46));
  if (pos("PKRITIKUS") > 0) e.append(spec(pos("PKRITIKUS"), Value(), letters(" I", "{||GETVAR()$' I'}"), Value("!")));
  // 33: the top-customer mark.
  if (pos("PTOPVEVO") > 0 && wa->fieldCount() >= 34 && g.size() >= 9) e.insert(9, spec(34, Value(), Value(), Value("@!")), col(35));
  installationRules(s, wa);
}

namespace {

void installationRules(FieldSet& s, table::WorkArea* wa) {
  std::vector<Value>& g = s.fields.asArray()->items;
  Lists e{g, s.pos};
  auto pos = [wa](std::string_view name) { return wa->fieldPos(name); };
  // The entry of field n with its WHEN, VALID and picture (NIL keeps what it has); the form
  // carries it at the end when its layout had no place for it.
  const Value titles = TableDesc::isDescriptor(s.desc) ? TableDesc(s.desc).array().at(2) : Value();
  const int titled = titles.isArray() ? static_cast<int>(titles.asArray()->size()) : 0;
  auto rule = [&](int n, Value when, Value valid, Value picture = {}) {
    // Only fields the descriptor describes can be entered.
    if (n < 1 || n > wa->fieldCount() || n > titled) return;
    size_t i = e.indexOf(n);
    if (i == 0) {
      e.append(spec(n));
      if (e.hasPos() && e.p().size() < g.size()) e.p().resize(g.size());
      i = g.size();
    }
    auto& items = g[i - 1].asArray()->items;
    if (items.size() < 4) items.resize(4);
    if (!when.isNil()) items[1] = std::move(when);
    if (!valid.isNil()) items[2] = std::move(valid);
    if (!picture.isNil()) items[3] = std::move(picture);
  };
  if (on("CSAKBIDOMOZI")) {
    if (wa->fieldCount() >= 27 && titled >= 27) {
      const Value pay = paymentEntry(27);
      if (const size_t i = e.indexOf(27); i > 0)
        g[i - 1] = pay;
      else {
        e.append(pay);
        if (e.hasPos() && e.p().size() < g.size()) e.p().resize(g.size());
      }
    }
    rule(25, Value(), currencyCheck(), Value("@!"));
    rule(28, Value(), oneOf(" VS"), Value("!"));
    const std::pair<int, const char*> codes[] = {{30, "iabc"}, {34, "iszkod"}, {29, "imarket"}, {31, "ielado"},
                                                 {32, "ivevotip"}, {33, "iorszkod"}, {35, "ivcsop"}};
    for (const auto& [n, table] : codes) rule(n, Value(), codeOf(table, true, true, true));
    rule(36, Value(), Value());
    rule(37, Value(), oneOf(" EDW"), Value("@!"));
  }
  if (on("FOFADO")) {
    rule(13, Value(), codeOf("partkat1", true, true, false));
    rule(14, Value(), codeOf("uzlkoto", true, false, false));
    if (textField(wa, 27, 1)) rule(27, Value(), oneOf("VSM"), Value("!"));
  }
  if (on("LVOZOVE") && pos("PBSVEVO") > 0) {
    if (util::logicalIfExists("VANDBFILE", {Value("PKATKOD")}, false)) rule(13, Value(), codeOf("pkatkod", true, true, false));
    if (const int m = pos("PMEBEMDAT"); m > 0)
      rule(m, block([] {
             const Value get = varValue("aGet");
             return Value(get.isArray() && get.asArray()->size() >= 21 && !rt::isEmpty(get.asArray()->at(21)));
           }, "{||!Empty(aGet[21])}"),
           Value());
    if (wa->fieldCount() >= 31) rule(31, Value(), codeOf("partneri", true, true, true));
    if (wa->fieldCount() >= 32)
      rule(32, Value(), block([] {
             const Value get = varValue("aGet");
             const Value mail = get.isArray() && get.asArray()->size() >= 32 ? get.asArray()->at(32) : Value();
             return Value(util::logicalIfExists("MAILCIMELL", {mail}, true));
           }, "{||MAILCIMELL(aGet[32])}"));
  }
  // One installation keeps the category right after the street line.
  if (rt::upper(callIfExists("FELHNEV").stringOr("")).starts_with("SULAVA")) {
    size_t street = 0;
    for (size_t i = 0; i < g.size() && street == 0; ++i)
      if (g[i].isArray() && g[i].asArray()->at(1).isArray() &&
          g[i].asArray()->at(1).asArray()->at(1).stringOr("").starts_with("Cím (U"))
        street = i + 1;
    size_t category = 0;
    for (size_t i = street; street > 0 && i < g.size() && category == 0; ++i)
      if (g[i].isArray() && g[i].asArray()->at(1).isNumeric() && g[i].asArray()->at(1).numberOr(0) == 13) category = i + 1;
    if (category > 0) {
      Value moved = g[category - 1];
      g.erase(g.begin() + static_cast<long>(category - 1));
      g.insert(g.begin() + static_cast<long>(street), std::move(moved));
      if (e.hasPos() && e.p().size() >= category) {
        Value p = e.p()[category - 1];
        e.p().erase(e.p().begin() + static_cast<long>(category - 1));
        e.p().insert(e.p().begin() + static_cast<long>(std::min(street, e.p().size())), std::move(p));
      }
    }
  }
}

}  // namespace

}  // namespace vab::partners
