// Lexer and parser of the expression language: text in, tree out.
//
// Precedence, loosest first: := += -= *= /= (right to left); .OR.; .AND.; .NOT. / ! (its operand
// takes in the comparisons, so !cKod $ "AB" is !(cKod $ "AB")); = == != <> #; < <= > >= $;
// + -; * / %; ** ^; unary - + and prefix ++ --; postfix ++ --, [ ], :member, calls, alias->.
// Unary minus binds tighter than the power: -2^2 is 4. Binary operators group to the left.
#include <charconv>
#include <cstring>

#include "platform/rt/macro.h"
#include "platform/rt/macro_tree.h"

namespace vab::rt::macro {

namespace {

enum class T : uint8_t {
  End, Number, String, Ident, True, False,
  LParen, RParen, LBracket, RBracket, LBrace, RBrace, Comma, Pipe, Colon, Arrow, At, Amp,
  Assign, PlusAssign, MinusAssign, MulAssign, DivAssign,
  Inc, Dec, Plus, Minus, Star, Slash, Percent, Power,
  Eq, ExactEq, Ne, Lt, Le, Gt, Ge, Dollar,
  And, Or, Not,
};

struct Token {
  T type = T::End;
  size_t pos = 0;   // byte offset of the token's start
  size_t end = 0;   // one past its end
  std::string text;  // identifiers upper case; string literal contents
  std::string_view src;  // the token as written
  double number = 0;
  int decimals = 0;
  int width = 0;  // of a number written with ten or more digits before the point
};

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isAlpha(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool identStart(unsigned char c) { return isAlpha(c) || c == '_' || c >= 0x80; }
bool identChar(unsigned char c) { return isAlpha(c) || isDigit(c) || c == '_' || c >= 0x80; }
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool sameWord(std::string_view a, std::string_view upper) {
  if (a.size() != upper.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upperAscii(a[i]) != upper[i]) return false;
  return true;
}

class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}

  // Reads the next token into t (reused, so its text keeps its buffer).
  void next(Token& t) {
    skipBlanks();
    t.pos = i_;
    t.text.clear();
    if (i_ >= s_.size()) {
      t.type = T::End;
      t.end = i_;
      t.src = {};
      return;
    }
    unsigned char c = static_cast<unsigned char>(s_[i_]);
    bool afterOperand = afterOperand_;
    afterOperand_ = false;
    if (isDigit(c) || (c == '.' && i_ + 1 < s_.size() && isDigit(static_cast<unsigned char>(s_[i_ + 1])))) {
      lexNumber(t);
      afterOperand_ = true;
    } else if (identStart(c)) {
      size_t b = i_;
      while (i_ < s_.size() && identChar(static_cast<unsigned char>(s_[i_]))) ++i_;
      t.type = T::Ident;
      t.text.assign(s_.data() + b, i_ - b);
      for (char& ch : t.text) ch = upperAscii(ch);
      afterOperand_ = true;
    } else if (c == '"' || c == '\'' || (c == '[' && !afterOperand)) {
      char close = c == '[' ? ']' : static_cast<char>(c);
      size_t e = s_.find(close, i_ + 1);
      if (e == std::string_view::npos) fail(t.pos, "unterminated text");
      t.type = T::String;
      t.text.assign(s_.data() + i_ + 1, e - i_ - 1);
      i_ = e + 1;
      afterOperand_ = true;
    } else if (c == '.' && lexDotWord(t)) {
      afterOperand_ = t.type == T::True || t.type == T::False;
    } else {
      lexOperator(t, c);
      afterOperand_ = t.type == T::RParen || t.type == T::RBracket || t.type == T::RBrace;
    }
    t.end = i_;
    t.src = s_.substr(t.pos, t.end - t.pos);
  }

  // After a postfix ++/-- an operand has ended.
  void markOperandEnd() { afterOperand_ = true; }

  [[noreturn]] void fail(size_t pos, const std::string& what) const {
    throw SyntaxError{what + " at position " + std::to_string(pos + 1)};
  }

 private:
  void skipBlanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
  }

  void lexNumber(Token& t) {
    size_t b = i_;
    uint64_t whole = 0;  // all digits as one integer, for the exact fast path
    int count = 0;
    while (i_ < s_.size() && isDigit(static_cast<unsigned char>(s_[i_]))) {
      if (count < 19) whole = whole * 10 + static_cast<uint64_t>(s_[i_] - '0');
      ++i_;
      ++count;
    }
    int decimals = 0;
    // "1.5" and "1." are numbers; "1.AND." is 1 followed by .AND.
    if (i_ < s_.size() && s_[i_] == '.' && !(i_ + 1 < s_.size() && isAlpha(static_cast<unsigned char>(s_[i_ + 1])))) {
      ++i_;
      while (i_ < s_.size() && isDigit(static_cast<unsigned char>(s_[i_]))) {
        if (count < 19) whole = whole * 10 + static_cast<uint64_t>(s_[i_] - '0');
        ++i_;
        ++count;
        ++decimals;
      }
    }
    if (i_ < s_.size() && identStart(static_cast<unsigned char>(s_[i_]))) fail(i_, "bad number");
    t.type = T::Number;
    t.decimals = decimals;
    // A number written wider than the ten places of the default is as wide as written: an
    // integer with a place for the sign (STR(5000000000) is " 5000000000"), a number with
    // decimals without one (STR(5000000000.0) is "5000000000.0").
    int wholeDigits = count - decimals;
    t.width = wholeDigits < 10 ? 0 : decimals > 0 ? wholeDigits + decimals + 1 : wholeDigits + 1;
    // Up to 15 digits the integer and the power of ten are exact, so one division rounds right.
    if (count <= 15) {
      static const double tens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
      t.number = static_cast<double>(whole) / tens[decimals];
      return;
    }
    std::string digits(s_.substr(b, i_ - b));
    if (!digits.empty() && digits.back() == '.') digits.pop_back();
    if (!digits.empty() && digits.front() == '.') digits.insert(digits.begin(), '0');
    double v = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (r.ec != std::errc()) fail(b, "bad number");
    t.number = v;
  }

  // .T. .F. .Y. .N. .AND. .OR. .NOT.
  bool lexDotWord(Token& t) {
    size_t e = i_ + 1;
    while (e < s_.size() && isAlpha(static_cast<unsigned char>(s_[e]))) ++e;
    if (e >= s_.size() || s_[e] != '.' || e == i_ + 1) return false;
    std::string_view w = s_.substr(i_ + 1, e - i_ - 1);
    if (sameWord(w, "T") || sameWord(w, "Y")) t.type = T::True;
    else if (sameWord(w, "F") || sameWord(w, "N")) t.type = T::False;
    else if (sameWord(w, "AND")) t.type = T::And;
    else if (sameWord(w, "OR")) t.type = T::Or;
    else if (sameWord(w, "NOT")) t.type = T::Not;
    else return false;
    i_ = e + 1;
    return true;
  }

  void lexOperator(Token& t, unsigned char c) {
    auto two = [&](char d) { return i_ + 1 < s_.size() && s_[i_ + 1] == d; };
    auto set = [&](T type, size_t len) {
      t.type = type;
      i_ += len;
    };
    switch (c) {
      case '(': return set(T::LParen, 1);
      case ')': return set(T::RParen, 1);
      case '[': return set(T::LBracket, 1);
      case ']': return set(T::RBracket, 1);
      case '{': return set(T::LBrace, 1);
      case '}': return set(T::RBrace, 1);
      case ',': return set(T::Comma, 1);
      case '|': return set(T::Pipe, 1);
      case '@': return set(T::At, 1);
      case '$': return set(T::Dollar, 1);
      case '#': return set(T::Ne, 1);
      case '%': return set(T::Percent, 1);
      case '^': return set(T::Power, 1);
      case ':': return two('=') ? set(T::Assign, 2) : set(T::Colon, 1);
      case '+': return two('+') ? set(T::Inc, 2) : two('=') ? set(T::PlusAssign, 2) : set(T::Plus, 1);
      case '-':
        return two('-') ? set(T::Dec, 2) : two('=') ? set(T::MinusAssign, 2) : two('>') ? set(T::Arrow, 2) : set(T::Minus, 1);
      case '*': return two('*') ? set(T::Power, 2) : two('=') ? set(T::MulAssign, 2) : set(T::Star, 1);
      case '/': return two('=') ? set(T::DivAssign, 2) : set(T::Slash, 1);
      case '=': return two('=') ? set(T::ExactEq, 2) : set(T::Eq, 1);
      case '!': return two('=') ? set(T::Ne, 2) : set(T::Not, 1);
      case '<': return two('=') ? set(T::Le, 2) : two('>') ? set(T::Ne, 2) : set(T::Lt, 1);
      case '>': return two('=') ? set(T::Ge, 2) : set(T::Gt, 1);
      case '&': return set(T::Amp, 1);
      default: fail(i_, std::string("unexpected character '") + static_cast<char>(c) + "'");
    }
  }

  std::string_view s_;
  size_t i_ = 0;
  bool afterOperand_ = false;
};

// Binary operator levels, loosest first.
enum Level : int { LOr = 1, LAnd, LEq, LRel, LAdd, LMul, LPow };

int levelOf(T t) {
  switch (t) {
    case T::Or: return LOr;
    case T::And: return LAnd;
    case T::Eq: case T::ExactEq: case T::Ne: return LEq;
    case T::Lt: case T::Le: case T::Gt: case T::Ge: case T::Dollar: return LRel;
    case T::Plus: case T::Minus: return LAdd;
    case T::Star: case T::Slash: case T::Percent: return LMul;
    case T::Power: return LPow;
    default: return 0;
  }
}

Op opOf(T t) {
  switch (t) {
    case T::Plus: return Op::Add;
    case T::Minus: return Op::Sub;
    case T::Star: return Op::Mul;
    case T::Slash: return Op::Div;
    case T::Percent: return Op::Mod;
    case T::Power: return Op::Pow;
    case T::Eq: return Op::Eq;
    case T::ExactEq: return Op::ExactEq;
    case T::Ne: return Op::Ne;
    case T::Lt: return Op::Lt;
    case T::Le: return Op::Le;
    case T::Gt: return Op::Gt;
    case T::Ge: return Op::Ge;
    default: return Op::In;
  }
}

// Operator texts for error records, as written; they must outlive the tree.
const char* staticOpText(std::string_view s) {
  static const char* const texts[] = {"+", "-", "*", "/", "%", "**", "^", "=", "==", "!=", "<>", "#",
                                      "<", "<=", ">", ">=", "$", ":=", "+=", "-=", "*=", "/="};
  for (const char* t : texts)
    if (s == t) return t;
  if (sameWord(s, ".AND.")) return ".AND.";
  if (sameWord(s, ".OR.")) return ".OR.";
  return "?";
}

class Parser {
 public:
  Parser(std::string_view text, MacroMode mode) : text_(text), lex_(text), restricted_(isRestrictedMode(mode)), letter_(mode == MacroMode::Letter) {
    advance();
  }

  NodePtr parseAll() {
    NodePtr e = parseExpr();
    if (tok_.type != T::End) unexpected();
    return e;
  }
  // The deepest nesting met.
  int depth() const { return maxNesting_; }

 private:
  void advance() { lex_.next(tok_); }
  bool accept(T t) {
    if (tok_.type != t) return false;
    advance();
    return true;
  }
  void expect(T t, const char* what) {
    if (tok_.type != t) lex_.fail(tok_.pos, std::string("expected ") + what);
    advance();
  }
  [[noreturn]] void unexpected() {
    if (tok_.type == T::End) lex_.fail(tok_.pos, "unexpected end of text");
    lex_.fail(tok_.pos, "unexpected '" + std::string(tok_.src.substr(0, 64)) + "'");
  }
  void refuse(size_t pos, const std::string& what) {
    if (restricted_) lex_.fail(pos, what + " is not allowed in this text");
  }

  // Nesting is bounded so that a hostile text cannot exhaust the stack (a fiber's is small)
  // when it is compiled, evaluated or freed. Every construct whose node holds another counts:
  // parentheses, operands, and each link of a chain of subscripts, members and calls.
  struct Nest {
    Parser& p;
    int levels = 0;
    explicit Nest(Parser& parser) : p(parser) { deeper(); }
    ~Nest() { p.nesting_ -= levels; }
    void deeper() {
      if (p.nesting_ + 1 > kMaxMacroNesting) p.lex_.fail(p.tok_.pos, "text nested too deeply");
      ++p.nesting_;
      ++levels;
      if (p.nesting_ > p.maxNesting_) p.maxNesting_ = p.nesting_;
    }
  };

  // expr := orExpr [assignop expr]
  NodePtr parseExpr() {
    Nest nest(*this);
    size_t pos = tok_.pos;
    NodePtr lhs = parseBinary(LOr);
    T t = tok_.type;
    if (t == T::Assign || t == T::PlusAssign || t == T::MinusAssign || t == T::MulAssign || t == T::DivAssign) {
      refuse(tok_.pos, "assignment");
      if (!lhs->assignable()) lex_.fail(pos, "cannot assign to this");
      auto a = std::make_unique<Assign>();
      a->opText = staticOpText(tok_.src);
      a->compound = t != T::Assign;
      a->op = t == T::PlusAssign ? Op::Add : t == T::MinusAssign ? Op::Sub : t == T::MulAssign ? Op::Mul : Op::Div;
      advance();
      a->target = std::move(lhs);
      a->value = parseExpr();
      return a;
    }
    return lhs;
  }

  NodePtr parseBinary(int minLevel) {
    NodePtr lhs = parseUnary();
    // Operators of one level extend the node made for that level; a looser level wraps it.
    // Levels only fall along the loop (tighter ones are taken by the recursion).
    int runLevel = 0;
    Binary* run = nullptr;
    Logic* logic = nullptr;
    for (;;) {
      int level = levelOf(tok_.type);
      if (level == 0 || level < minLevel) return lhs;
      T t = tok_.type;
      const char* opText = staticOpText(tok_.src);
      advance();
      NodePtr rhs = parseBinary(level + 1);  // all binary operators group to the left
      if (t == T::And || t == T::Or) {
        if (level != runLevel || !logic) {
          auto n = std::make_unique<Logic>();
          n->isAnd = t == T::And;
          n->operands.push_back(std::move(lhs));
          logic = n.get();
          run = nullptr;
          lhs = std::move(n);
          runLevel = level;
        }
        logic->operands.push_back(std::move(rhs));
      } else {
        if (level != runLevel || !run) {
          auto n = std::make_unique<Binary>();
          n->first = std::move(lhs);
          run = n.get();
          logic = nullptr;
          lhs = std::move(n);
          runLevel = level;
        }
        bool ref = rhs->hasRef();
        run->steps.push_back({opOf(t), opText, std::move(rhs), ref});
      }
    }
  }

  NodePtr parseUnary() {
    Nest nest(*this);
    size_t pos = tok_.pos;
    switch (tok_.type) {
      case T::Not: {
        // .NOT. binds looser than the comparisons: !cKod $ "AB" is !(cKod $ "AB").
        advance();
        auto n = std::make_unique<Unary>();
        n->kind = Unary::Not;
        n->operand = parseBinary(LEq);
        return n;
      }
      case T::Minus:
      case T::Plus: {
        bool neg = tok_.type == T::Minus;
        advance();
        NodePtr operand = parseUnary();
        if (!neg) {
          auto n = std::make_unique<Unary>();
          n->kind = Unary::Plus;
          n->operand = std::move(operand);
          return n;
        }
        // Fold a negative number literal, keeping its decimals; its width becomes the default
        // of a computed number, as a negation gives.
        if (auto* lit = dynamic_cast<Literal*>(operand.get()); lit && lit->value.isNumeric()) {
          lit->value = Value(-lit->value.asNumber(), lit->value.decimals());
          return operand;
        }
        auto n = std::make_unique<Unary>();
        n->kind = Unary::Neg;
        n->operand = std::move(operand);
        return n;
      }
      case T::Inc:
      case T::Dec: {
        bool inc = tok_.type == T::Inc;
        refuse(pos, inc ? "++" : "--");
        advance();
        NodePtr target = parseUnary();
        if (!target->assignable()) lex_.fail(pos, "cannot change this");
        auto n = std::make_unique<IncDec>();
        n->target = std::move(target);
        n->increment = inc;
        n->prefix = true;
        return n;
      }
      default: return parsePostfix(parsePrimary());
    }
  }

  NodePtr parsePostfix(NodePtr e) {
    // Each link wraps the chain so far: x[1][1]...[1] is as deep as it is long.
    Nest chain(*this);
    for (;;) {
      size_t pos = tok_.pos;
      if (tok_.type == T::LBracket) {
        advance();
        do {
          chain.deeper();
          auto n = std::make_unique<Index>();
          n->base = std::move(e);
          n->index = parseExpr();
          e = std::move(n);
        } while (accept(T::Comma));
        expect(T::RBracket, "']'");
      } else if (tok_.type == T::Colon) {
        refuse(pos, "object access");
        chain.deeper();
        advance();
        if (tok_.type != T::Ident) unexpected();
        std::string name = tok_.text;
        advance();
        if (tok_.type == T::LParen) {
          auto m = std::make_unique<Method>();
          m->object = std::move(e);
          m->name = std::move(name);
          parseArgs(m->args, m->byRef, m->anyByRef);
          e = std::move(m);
        } else {
          auto m = std::make_unique<Member>();
          m->object = std::move(e);
          m->name = std::move(name);
          e = std::move(m);
        }
      } else if ((tok_.type == T::Inc || tok_.type == T::Dec) && e->assignable()) {
        refuse(pos, std::string(tok_.src));
        chain.deeper();
        auto n = std::make_unique<IncDec>();
        n->increment = tok_.type == T::Inc;
        n->prefix = false;
        n->target = std::move(e);
        e = std::move(n);
        lex_.markOperandEnd();
        advance();
      } else {
        return e;
      }
    }
  }

  // ( args ): empty places are NIL arguments.
  // ( args ): empty places are NIL arguments. byRef is filled only when some argument has @.
  void parseArgs(std::vector<NodePtr>& args, std::vector<bool>& byRef, bool& anyByRef) {
    expect(T::LParen, "'('");
    if (accept(T::RParen)) return;
    for (;;) {
      if (tok_.type == T::Comma || tok_.type == T::RParen) {
        args.push_back(nullptr);
      } else if (tok_.type == T::At) {
        refuse(tok_.pos, "@");
        size_t pos = tok_.pos;
        advance();
        NodePtr v = parsePostfix(parsePrimary());
        if (!v->isVariable()) lex_.fail(pos, "only a variable can be passed with @");
        args.push_back(std::move(v));
        byRef.resize(args.size(), false);
        byRef.back() = true;
        anyByRef = true;
      } else {
        args.push_back(parseExpr());
      }
      if (accept(T::RParen)) break;
      expect(T::Comma, "',' or ')'");
    }
    if (anyByRef) byRef.resize(args.size(), false);
  }

  // After "->": a name (field or memvar) or a parenthesised expression evaluated in the area.
  NodePtr parseAliased(std::string alias, NodePtr aliasExpr) {
    if (tok_.type == T::LParen) {
      advance();
      auto n = std::make_unique<AliasEval>();
      n->alias = std::move(alias);
      n->aliasExpr = std::move(aliasExpr);
      n->expr = parseList(T::RParen);
      return n;
    }
    if (tok_.type != T::Ident) unexpected();
    std::string name = tok_.text;
    advance();
    if (!aliasExpr && (alias == "M" || alias == "MEMVAR")) return std::make_unique<Memvar>(std::move(name));
    auto f = std::make_unique<FieldRef>();
    if (!aliasExpr && (alias == "FIELD" || alias == "_FIELD")) alias.clear();
    f->alias = std::move(alias);
    f->aliasExpr = std::move(aliasExpr);
    f->name = std::move(name);
    return f;
  }

  // e1, e2, ... up to the closing token; the value is the last one.
  NodePtr parseList(T close) {
    NodePtr first = parseExpr();
    if (!accept(T::Comma)) {
      expect(close, "')'");
      return first;
    }
    auto l = std::make_unique<List>();
    l->items.push_back(std::move(first));
    do {
      l->items.push_back(parseExpr());
    } while (accept(T::Comma));
    expect(close, "')'");
    return l;
  }

  NodePtr parsePrimary() {
    size_t pos = tok_.pos;
    switch (tok_.type) {
      case T::Number: {
        Value v(Number{tok_.number, tok_.decimals, tok_.width});
        advance();
        if (accept(T::Arrow)) {
          if (v.decimals()) lex_.fail(pos, "bad work area");
          if (v.asNumber() > 65535) lex_.fail(pos, "bad work area");
          return parseAliased(std::to_string(v.asInt()), nullptr);
        }
        return std::make_unique<Literal>(std::move(v));
      }
      case T::String: {
        auto n = std::make_unique<Literal>(Value(std::move(tok_.text)));
        advance();
        return n;
      }
      case T::True:
      case T::False: {
        auto n = std::make_unique<Literal>(Value(tok_.type == T::True));
        advance();
        return n;
      }
      case T::LParen: {
        advance();
        NodePtr e = parseList(T::RParen);
        if (accept(T::Arrow)) return parseAliased({}, std::move(e));
        return e;
      }
      case T::LBrace: return parseBrace();
      case T::Amp: {
        // &name, &(expr): the text they hold compiled and evaluated when reached.
        refuse(pos, "&");
        advance();
        NodePtr inner;
        if (tok_.type == T::LParen) {
          advance();
          inner = parseList(T::RParen);
        } else if (tok_.type == T::Ident) {
          inner = std::make_unique<Memvar>(tok_.text);
          advance();
        } else {
          unexpected();
        }
        if (accept(T::Arrow)) return parseAliased({}, std::move(inner));
        auto m = std::make_unique<MacroSub>();
        m->text = std::move(inner);
        return m;
      }
      case T::Ident: return parseIdent();
      default: unexpected();
    }
  }

  NodePtr parseIdent() {
    size_t pos = tok_.pos;
    std::string name = tok_.text;
    advance();
    if (tok_.type == T::Arrow) {
      advance();
      return parseAliased(std::move(name), nullptr);
    }
    if (tok_.type == T::LParen) return parseCall(std::move(name), pos);
    if (name == "NIL") return std::make_unique<Literal>(Value());
    // A parameter of an enclosing block hides fields and memvars of the same name.
    int depth = 0;
    for (size_t s = scopes_.size(); s > 0; --s) {
      const auto& sc = scopes_[s - 1];
      for (size_t i = 0; i < sc.size(); ++i)
        if (sc[i] == name) return std::make_unique<Local>(depth, i);
      if (!sc.empty()) ++depth;  // blocks without parameters keep no frame
    }
    return std::make_unique<Ident>(std::move(name));
  }

  NodePtr parseCall(std::string name, size_t pos) {
    if (name == "IIF" || name == "IF") {
      std::vector<NodePtr> args;
      std::vector<bool> byRef;
      bool any = false;
      parseArgs(args, byRef, any);
      if (args.size() != 3 || any || !args[0]) lex_.fail(pos, name + " needs three arguments");
      auto n = std::make_unique<Iif>();
      n->cond = std::move(args[0]);
      n->yes = args[1] ? std::move(args[1]) : std::make_unique<Literal>(Value());
      n->no = args[2] ? std::move(args[2]) : std::make_unique<Literal>(Value());
      return n;
    }
    auto c = std::make_unique<Call>();
    c->name = std::move(name);
    c->restricted = restricted_;
    c->letter = letter_;
    if (restricted_) {
      // A refused name is not recorded as a missing function: a hostile text could fill the list.
      const FunctionInfo* fi = findFunction(c->name);
      if (!fi) lex_.fail(pos, "undefined function " + c->name.substr(0, 64));
      if (!fi->pure && !(letter_ && fi->letter)) lex_.fail(pos, "function " + c->name + " is not allowed in this text");
    }
    parseArgs(c->args, c->byRef, c->anyByRef);
    if (const FunctionInfo* fi = findFunction(c->name)) {
      int n = static_cast<int>(c->args.size());
      if (n < fi->minArgs || (fi->maxArgs >= 0 && n > fi->maxArgs))
        lex_.fail(pos, "wrong number of arguments for " + c->name);
    }
    return c;
  }

  // {|a,b| e1, e2} or {e1, e2}.
  NodePtr parseBrace() {
    size_t open = tok_.pos;
    advance();
    if (tok_.type == T::Pipe) {
      advance();
      std::vector<std::string> params;
      if (tok_.type != T::Pipe) {
        for (;;) {
          if (tok_.type != T::Ident) unexpected();
          for (auto& p : params)
            if (p == tok_.text) lex_.fail(tok_.pos, "parameter named twice");
          params.push_back(tok_.text);
          advance();
          if (!accept(T::Comma)) break;
        }
      }
      expect(T::Pipe, "'|'");
      auto b = std::make_unique<BlockLit>();
      b->nparams = params.size();
      scopes_.push_back(std::move(params));
      if (tok_.type != T::RBrace) {
        do {
          b->body.push_back(parseExpr());
        } while (accept(T::Comma));
      }
      scopes_.pop_back();
      if (tok_.type != T::RBrace) lex_.fail(tok_.pos, "expected '}'");
      b->source = std::string(text_.substr(open, tok_.end - open));
      advance();
      return b;
    }
    auto a = std::make_unique<ArrayLit>();
    if (accept(T::RBrace)) return a;
    for (;;) {
      if (tok_.type == T::Comma || tok_.type == T::RBrace) a->items.push_back(nullptr);
      else a->items.push_back(parseExpr());
      if (accept(T::RBrace)) return a;
      expect(T::Comma, "',' or '}'");
    }
  }

  std::string_view text_;
  Lexer lex_;
  Token tok_;
  bool restricted_;
  bool letter_;
  std::vector<std::vector<std::string>> scopes_;
  int nesting_ = 0;
  int maxNesting_ = 0;
};

}  // namespace

NodePtr parse(std::string_view text, MacroMode mode, int* depth) {
  Parser p(text, mode);
  NodePtr root = p.parseAll();
  if (depth) *depth = p.depth();
  return root;
}

}  // namespace vab::rt::macro
