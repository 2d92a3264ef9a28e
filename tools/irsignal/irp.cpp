// Reading and writing IRP text: a recursive descent over the text, one
// function per part of the notation, and a writer that walks the tree the
// same way. The tree keeps numbers as they were written, so that writing it
// gives the text back.
#include "irsignal/irp.h"

#include <cctype>
#include <cstdlib>

namespace irsignal::irp {

namespace {

// Compares against ASCII ranges, so a negative char simply fails the test. std::isxdigit further
// down needs its cast to unsigned char for that reason.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || isDigit(c); }

// The most levels of parentheses, variations and unary operators one inside
// another: the reader and the writer go a call deeper for each, and no
// protocol nests more than a few.
constexpr int kMostLevels = 32;

// Nested parts are not owned by their parents. Bit forms, streams and expressions go into flat
// vectors of the Protocol, and parents refer to them by index, with -1 for none. The parsing
// methods return false on failure, and callers pass that straight up without undoing what was
// already added.
class Reader {
 public:
  Reader(std::string_view text, Protocol* out) : text_(text), out_(out) {}

  // The order of the parts is fixed: general form, bit form, stream, then optional definitions in
  // braces and optional parameters in brackets.
  bool protocol() {
    if (!generalForm() || !bitForm(&out_->bitForm)) return false;
    if (!stream(&out_->stream)) return false;
    if (peek() == '{') {
      // Set apart from the list of definitions itself, so that an empty "{}" can still be written
      // back.
      out_->hasDefinitions = true;
      if (!definitions()) return false;
    }
    if (peek() == '[' && !parameters()) return false;
    // Reading must use up the whole text, or a valid beginning followed by stray characters would
    // pass.
    if (peek() != 0) return fail("unexpected text after the protocol");
    return true;
  }

  std::string error() const { return error_; }

 private:
  // One level deeper while it lives.
  class Level {
   public:
    // Counting in the constructor and destructor keeps the depth right on the early returns too.
    // Copying is deleted because a copy would count down a second time.
    explicit Level(int* depth) : depth_(depth) { ++*depth_; }
    ~Level() { --*depth_; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

   private:
    int* depth_;
  };
  // Called after a Level has been made, so the count includes the level being entered: 32 pass and
  // the 33rd fails. fail() returns false, so negating it records the message and makes this
  // function return true.
  bool tooDeep() {
    return depth_ > kMostLevels &&
           !fail("more than " + std::to_string(kMostLevels) + " levels one inside another");
  }

  // The next character that is not a blank; 0 at the end.
  char peek() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
    // Only spaces and tabs were skipped. A line break comes back as an ordinary character, which
    // no part of the notation accepts.
    return at_ < text_.size() ? text_[at_] : 0;
  }
  // Counts from the next character that is not a blank, which peek() moves to first. Blanks after
  // that one are not skipped, so for "- 5" peekAt(1) is the space.
  char peekAt(size_t ahead) {
    peek();
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : 0;
  }
  // Moves on only when the character matches. On a mismatch just the blanks before it are
  // consumed, so callers can try one alternative after another.
  bool accept(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  bool expect(char c) {
    if (accept(c)) return true;
    return fail(std::string("'") + c + "' expected");
  }
  // Keeps only the first message, since that one comes from the innermost place. The position is
  // where reading stands now, counted from 1, often just past the offending word: "{foo}" gives
  // "msb or lsb expected at character 5".
  bool fail(const std::string& what) {
    if (error_.empty()) error_ = what + " at character " + std::to_string(at_ + 1);
    return false;
  }

  // A decimal number with an optional fraction, or 0x and hex digits.
  bool number(std::string* text, double* value) {
    // Skips blanks, so that `start` is on the first character of the number and the kept text has
    // none in front.
    peek();
    size_t start = at_;
    // Has to come before the decimal case, which would read "0x1F" as 0 and leave "x1F" behind.
    if (at_ + 1 < text_.size() && text_[at_] == '0' &&
        (text_[at_ + 1] == 'x' || text_[at_ + 1] == 'X')) {
      at_ += 2;
      while (at_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
      if (at_ == start + 2) return fail("hex digits expected");
      *text = std::string(text_.substr(start, at_ - start));
      *value = static_cast<double>(std::strtoull(text->c_str() + 2, nullptr, 16));
      return true;
    }
    while (at_ < text_.size() && isDigit(text_[at_])) ++at_;
    // A point belongs to the number only when a digit follows it. That is what lets the range
    // "0..255" read as 0, two points and 255. It also lets ".5" through with no digits before the
    // point.
    if (at_ + 1 < text_.size() && text_[at_] == '.' && isDigit(text_[at_ + 1])) {
      ++at_;
      while (at_ < text_.size() && isDigit(text_[at_])) ++at_;
    }
    if (at_ == start) return fail("a number expected");
    *text = std::string(text_.substr(start, at_ - start));
    *value = std::strtod(text->c_str(), nullptr);
    return true;
  }

  bool name(std::string* text) {
    peek();
    size_t start = at_;
    if (at_ >= text_.size() || !isNameStart(text_[at_])) return fail("a name expected");
    while (at_ < text_.size() && isNameChar(text_[at_])) ++at_;
    *text = std::string(text_.substr(start, at_ - start));
    return true;
  }

  // Entries may come in any order. Each one sets its field and is also kept as text, so
  // "{38.4k,564}" gives a carrier of 38400 Hz, a unit of 564 and the entries "38.4k" and "564". At
  // least one entry is needed.
  bool generalForm() {
    if (!expect('{')) return false;
    do {
      char c = peek();
      std::string entry;
      if (isNameStart(c)) {
        if (!name(&entry)) return false;
        if (entry != "msb" && entry != "lsb") return fail("msb or lsb expected");
        out_->msb = entry == "msb";
      } else {
        std::string text;
        double value = 0;
        if (!number(&text, &value)) return false;
        entry = text;
        // Looks at the text directly instead of through peek(), so the suffix must touch its
        // number.
        char suffix = at_ < text_.size() ? text_[at_] : 0;
        if (suffix == 'k') {
          ++at_;
          out_->carrierHz = value * 1000;
          out_->hasCarrier = true;
          entry += 'k';
        } else if (suffix == '%') {
          ++at_;
          if (!(value > 0 && value < 100)) return fail("a duty cycle of 1 to 99 % expected");
          // The field holds whole percents: "33.3%" is stored as 33, while the entry keeps the
          // fraction for writing.
          out_->dutyCycle = static_cast<int>(value);
          entry += '%';
        } else if (suffix == 'p' || suffix == 'u') {
          ++at_;
          out_->unit = value;
          out_->unitInPeriods = suffix == 'p';
          entry += suffix;
        } else {
          out_->unit = value;
        }
      }
      out_->general.push_back(entry);
    } while (accept(','));
    return expect('}');
  }

  // `allowSpace` says whether a leading minus, which marks a space, is allowed here. An extent
  // passes false because its "^" has already been read.
  bool duration(Duration* d, bool allowSpace) {
    if (allowSpace && accept('-')) d->space = true;
    double value = 0;
    if (!number(&d->text, &value)) return false;
    d->amount = value;
    char suffix = at_ < text_.size() ? text_[at_] : 0;
    if (suffix == 'u' || suffix == 'm' || suffix == 'p') {
      d->suffix = suffix;
      ++at_;
    }
    return true;
  }

  // "<1,-1|1,-3>" becomes two symbols of two durations each. `index` receives the form's place in
  // the protocol's list, which is the list's size just before the form is added.
  bool bitForm(int* index) {
    if (!expect('<')) return false;
    BitForm form;
    do {
      std::vector<Duration> symbol;
      do {
        Duration d;
        if (!duration(&d, true)) return false;
        symbol.push_back(d);
      } while (accept(','));
      form.symbols.push_back(std::move(symbol));
    } while (accept('|'));
    if (!expect('>')) return false;
    *index = static_cast<int>(out_->bitForms.size());
    out_->bitForms.push_back(std::move(form));
    return true;
  }

  // The character after the parenthesis that closes the one at `at_`.
  char afterParens() {
    // Looks ahead on a copy of the position, so nothing is consumed. For "(D+1):8" it returns the
    // colon, for "(D:8)*" the star. If the parenthesis is never closed, the scan runs off the end
    // and the result is 0.
    size_t i = at_;
    int depth = 0;
    for (; i < text_.size(); ++i) {
      if (text_[i] == '(') ++depth;
      if (text_[i] == ')' && --depth == 0) break;
    }
    for (++i; i < text_.size() && (text_[i] == ' ' || text_[i] == '\t'); ++i) {
    }
    return i < text_.size() ? text_[i] : 0;
  }

  // `ownBitForm` is the index of a bit form written directly before this stream, or -1 when it has
  // none.
  bool stream(int* index, int ownBitForm = -1) {
    Level level(&depth_);
    if (tooDeep() || !expect('(')) return false;
    Stream s;
    s.bitForm = ownBitForm;
    // An empty "()" is accepted.
    if (peek() != ')') {
      if (!items(&s.items, ')')) return false;
    }
    if (!expect(')')) return false;
    char c = peek();
    if (c == '*' || c == '+') {
      ++at_;
      s.repeat = c;
    } else if (isDigit(c)) {
      double value = 0;
      if (!number(&s.countText, &value)) return false;
      if (value > 255) return fail("a repeat count of at most 255 expected");
      s.repeat = '#';
      s.count = static_cast<int>(value);
    }
    *index = static_cast<int>(out_->streams.size());
    // Added only when complete. Streams inside this one were added while its items were read, so
    // they have lower indexes, and the list may have been reallocated meanwhile, which is why `s`
    // is a local.
    out_->streams.push_back(std::move(s));
    return true;
  }

  // Stops in front of `close` and leaves it for the caller to consume.
  bool items(std::vector<Item>* list, char close) {
    do {
      if (peek() == close) break;  // an empty variant "[]"
      Item item;
      if (!oneItem(&item)) return false;
      list->push_back(std::move(item));
    } while (accept(','));
    return true;
  }

  // Chooses the kind of item from its first characters. Where those do not settle it, a name or
  // number is read on trial and the position put back, and whatever is left over is taken as a bit
  // field.
  bool oneItem(Item* item) {
    char c = peek();
    // A parenthesis opens either a stream or the value of a bit field, as in "(D+1):8". Only a
    // colon after the closing one tells them apart.
    if (c == '(' && afterParens() != ':') {
      item->kind = Item::kStream;
      return stream(&item->stream);
    }
    // A bit form inside a stream applies to the stream that must follow it, as in
    // "<1,-1|1,-3>(D:8)".
    if (c == '<') {
      int form = -1;
      if (!bitForm(&form)) return false;
      item->kind = Item::kStream;
      return stream(&item->stream, form);
    }
    if (c == '[') {
      Level level(&depth_);
      if (tooDeep()) return false;
      item->kind = Item::kVariation;
      // Adjacent brackets, as in "[1][2][3]", are variants of one item, so they are collected here
      // until something other than "[" follows.
      while (accept('[')) {
        std::vector<Item> variant;
        if (!items(&variant, ']') || !expect(']')) return false;
        item->variants.push_back(std::move(variant));
      }
      return true;
    }
    if (c == '^') {
      ++at_;
      item->kind = Item::kExtent;
      return duration(&item->duration, false);
    }
    // A minus counts as a space only with a digit or point right behind it.
    if (c == '-' && (isDigit(peekAt(1)) || peekAt(1) == '.')) {
      item->kind = Item::kDuration;
      return duration(&item->duration, true);
    }
    // The colon test settles one-letter names such as "D:8" at once. Longer names are read and put
    // back below.
    if (isNameStart(c) && peekAt(1) != ':') {
      // An assignment, "T=1-T"; or a name as a bit field's value below.
      size_t save = at_;
      std::string assigned;
      if (!name(&assigned)) return false;
      if (accept('=')) {
        item->kind = Item::kAssignment;
        item->name = assigned;
        return expression(&item->value);
      }
      // No "=" followed, so the name is read again below as the value of a bit field.
      at_ = save;
    }
    if (isDigit(c)) {
      // A duration, unless a colon makes it a constant bit field.
      size_t save = at_;
      Duration d;
      if (!duration(&d, false)) return false;
      if (peek() != ':') {
        item->kind = Item::kDuration;
        item->duration = d;
        return true;
      }
      // The colon makes it a constant such as "0:4", so the number is read again as an expression,
      // which refuses fractions.
      at_ = save;
    }
    // The form is value:width or value:width:shift. Each part is a primary, so any operator inside
    // one needs parentheses.
    item->kind = Item::kBitField;
    item->complement = accept('~');
    if (!primary(&item->value) || !expect(':')) return false;
    bool negative = accept('-');
    int width = -1;
    if (!primary(&width)) return false;
    // The sign of a width like "D:-8" is kept as a negate node around it, so the writer needs no
    // special case for it.
    if (negative) width = node(Expression::kNegate, width);
    item->width = width;
    if (accept(':')) return primary(&item->shift);
    return true;
  }

  // Operands are indexes of nodes made earlier, so children always come before their parent.
  // Adding may reallocate the list: do not hold a reference to an expression across a call.
  int node(Expression::Kind kind, int a = -1, int b = -1, int c = -1) {
    Expression e;
    e.kind = kind;
    e.a = a, e.b = b, e.c = c;
    out_->expressions.push_back(std::move(e));
    return static_cast<int>(out_->expressions.size()) - 1;
  }

  // A number, a name or an expression in parentheses.
  bool primary(int* index) {
    char c = peek();
    if (c == '(') {
      Level level(&depth_);
      if (tooDeep()) return false;
      ++at_;
      int inner = -1;
      if (!expression(&inner) || !expect(')')) return false;
      *index = node(Expression::kParens, inner);
      return true;
    }
    if (isNameStart(c)) {
      std::string text;
      if (!name(&text)) return false;
      *index = node(Expression::kName);
      out_->expressions[static_cast<size_t>(*index)].text = text;
      return true;
    }
    std::string text;
    double value = 0;
    if (!number(&text, &value)) return false;
    // number() takes fractions because durations have them; expressions work in integers.
    if (text.find('.') != std::string::npos) return fail("a whole number expected");
    *index = node(Expression::kNumber);
    // This reference is good because no node is added before the return.
    Expression& e = out_->expressions[static_cast<size_t>(*index)];
    e.text = text;
    e.value = text.size() > 2 && text[1] == 'x'
                  ? static_cast<int64_t>(std::strtoull(text.c_str() + 2, nullptr, 16))
                  : static_cast<int64_t>(std::strtoll(text.c_str(), nullptr, 10));
    return true;
  }

  // A primary with its bit fields: X:w, X:w:s, X::s.
  bool field(int* index) {
    // Fields apply from left to right, each wrapping the result so far: in "X:8:0:4" the width 4
    // applies to X:8:0.
    if (!primary(index)) return false;
    while (peek() == ':') {
      ++at_;
      // A second colon at once means the width is left out: "X::3" is a shift field with X and 3
      // as its operands.
      if (accept(':')) {
        int shift = -1;
        if (!primary(&shift)) return false;
        *index = node(Expression::kShiftField, *index, shift);
        continue;
      }
      int width = -1;
      if (!primary(&width)) return false;
      int shift = -1;
      if (accept(':') && !primary(&shift)) return false;
      *index = node(Expression::kBitField, *index, width, shift);
    }
    return true;
  }

  // Prefix operators take in the bit field that follows, so "~D:4" is the complement of D:4. They
  // may be stacked, as in "-~X".
  bool unary(int* index) {
    char c = peek();
    Expression::Kind kind;
    switch (c) {
      case '-':
        kind = Expression::kNegate;
        break;
      case '~':
        kind = Expression::kNot;
        break;
      case '!':
        kind = Expression::kLogicalNot;
        break;
      case '#':
        kind = Expression::kBitCount;
        break;
      default:
        return field(index);
    }
    // Made only once an operator is found, so plain operands do not use up a level.
    Level level(&depth_);
    if (tooDeep()) return false;
    ++at_;
    int inner = -1;
    if (!unary(&inner)) return false;
    *index = node(kind, inner);
    return true;
  }

  // Binary operators by level, loosest first.
  bool binary(int level, int* index) {
    // Each call handles the operators of one level and leaves the tighter ones to the call for the
    // next. A new operator needs a row here, a kind, and a case in Writer::expression().
    static const struct {
      const char* op;
      Expression::Kind kind;
      int level;
    } kOps[] = {{"|", Expression::kOr, 0},          {"^", Expression::kXor, 1},
                {"&", Expression::kAnd, 2},         {"<<", Expression::kShiftLeft, 3},
                {">>", Expression::kShiftRight, 3}, {"+", Expression::kAdd, 4},
                {"-", Expression::kSubtract, 4},    {"*", Expression::kMultiply, 5},
                {"/", Expression::kDivide, 5},      {"%", Expression::kModulo, 5}};
    // Past the tightest level only an operand can follow.
    if (level > 5) return unary(index);
    if (!binary(level + 1, index)) return false;
    for (;;) {
      peek();
      bool found = false;
      for (const auto& op : kOps) {
        std::string_view symbol = op.op;
        if (op.level != level || text_.substr(at_, symbol.size()) != symbol) continue;
        // "|" inside a bit form ends a symbol; bit forms hold no expressions.
        at_ += symbol.size();
        int right = -1;
        // Reading the right side one level tighter makes equal operators group to the left:
        // "10-4-3" is (10-4)-3 = 3, where the same level would give 10-(4-3) = 9.
        if (!binary(level + 1, &right)) return false;
        *index = node(op.kind, *index, right);
        found = true;
        break;
      }
      if (!found) return true;
    }
  }

  bool expression(int* index) { return binary(0, index); }

  bool definitions() {
    if (!expect('{')) return false;
    // Needed because the loop below insists on at least one definition.
    if (accept('}')) return true;
    do {
      Definition d;
      if (!name(&d.name) || !expect('=') || !expression(&d.value)) return false;
      out_->definitions.push_back(std::move(d));
    } while (accept(','));
    return expect('}');
  }

  // Reads one end of a parameter's range. The text is kept beside the value, so a bound in hex is
  // written back in hex.
  bool bound(std::string* text, int64_t* value) {
    double v = 0;
    if (!number(text, &v)) return false;
    // Checked while the value is still a double, which holds whole numbers of this size exactly.
    if (v > 4294967295.0) return fail("a bound of at most 4294967295 expected");
    *value = text->size() > 2 && (*text)[1] == 'x'
                 ? static_cast<int64_t>(std::strtoull(text->c_str() + 2, nullptr, 16))
                 : static_cast<int64_t>(v);
    return true;
  }

  // Reads entries such as "D:0..255", "S:0..255=255-D" or "T@:0..1=0", where "@" marks a
  // persistent parameter and the default may be any expression.
  bool parameters() {
    if (!expect('[')) return false;
    do {
      Parameter p;
      if (!name(&p.name)) return false;
      p.persistent = accept('@');
      if (!expect(':') || !bound(&p.minText, &p.min)) return false;
      if (!expect('.') || !expect('.') || !bound(&p.maxText, &p.max)) return false;
      if (accept('=') && !expression(&p.defaultValue)) return false;
      out_->parameters.push_back(std::move(p));
    } while (accept(','));
    return expect(']');
  }

  // Only a view: the caller's text must outlive the reader.
  std::string_view text_;
  // The next unread character; it never goes past the end of the text.
  size_t at_ = 0;
  Protocol* out_;
  std::string error_;
  // The number of Level objects alive now.
  int depth_ = 0;
};

// --- Writing ----------------------------------------------------------------

class Writer {
 public:
  explicit Writer(const Protocol& p) : p_(p) {}

  // Follows the indexes without checking them, so the protocol must be one that parse() accepted
  // or one built just as completely.
  std::string protocol() {
    out_ = "{";
    // Writes the entries as text. Changing the carrier, unit or duty cycle fields alone does not
    // change what comes out.
    for (size_t i = 0; i < p_.general.size(); ++i) out_ += (i ? "," : "") + p_.general[i];
    out_ += "}";
    bitForm(p_.bitForms[static_cast<size_t>(p_.bitForm)]);
    stream(p_.stream);
    if (p_.hasDefinitions) {
      out_ += "{";
      for (size_t i = 0; i < p_.definitions.size(); ++i) {
        out_ += (i ? "," : "") + p_.definitions[i].name + "=";
        expression(p_.definitions[i].value);
      }
      out_ += "}";
    }
    if (!p_.parameters.empty()) {
      out_ += "[";
      for (size_t i = 0; i < p_.parameters.size(); ++i) {
        const Parameter& q = p_.parameters[i];
        out_ +=
            (i ? "," : "") + q.name + (q.persistent ? "@:" : ":") + q.minText + ".." + q.maxText;
        // A negative index means the parameter has no default.
        if (q.defaultValue >= 0) {
          out_ += "=";
          expression(q.defaultValue);
        }
      }
      out_ += "]";
    }
    return out_;
  }

 private:
  void duration(const Duration& d) {
    if (d.space) out_ += "-";
    out_ += d.text;
    if (d.suffix != 0) out_ += d.suffix;
  }

  void bitForm(const BitForm& form) {
    out_ += "<";
    for (size_t s = 0; s < form.symbols.size(); ++s) {
      if (s) out_ += "|";
      for (size_t d = 0; d < form.symbols[s].size(); ++d) {
        if (d) out_ += ",";
        duration(form.symbols[s][d]);
      }
    }
    out_ += ">";
  }

  void stream(int index) {
    const Stream& s = p_.streams[static_cast<size_t>(index)];
    // Nested bit forms are written here, in front of the stream that refers to them.
    if (s.bitForm >= 0) bitForm(p_.bitForms[static_cast<size_t>(s.bitForm)]);
    out_ += "(";
    items(s.items);
    out_ += ")";
    // '#' only marks a counted stream and is not part of the notation, so the count's text goes
    // out instead. '*' and '+' are written as they are.
    if (s.repeat == '#') {
      out_ += s.countText;
    } else if (s.repeat != 0) {
      out_ += s.repeat;
    }
  }

  void items(const std::vector<Item>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
      if (i) out_ += ",";
      const Item& item = list[i];
      switch (item.kind) {
        case Item::kDuration:
          duration(item.duration);
          break;
        case Item::kExtent:
          out_ += "^";
          duration(item.duration);
          break;
        case Item::kBitField:
          if (item.complement) out_ += "~";
          expression(item.value);
          out_ += ":";
          expression(item.width);
          if (item.shift >= 0) {
            out_ += ":";
            expression(item.shift);
          }
          break;
        case Item::kAssignment:
          out_ += item.name + "=";
          expression(item.value);
          break;
        case Item::kVariation:
          // Variants follow one another without commas, since a comma would make the reader start
          // a new item.
          for (const std::vector<Item>& variant : item.variants) {
            out_ += "[";
            items(variant);
            out_ += "]";
          }
          break;
        case Item::kStream:
          stream(item.stream);
          break;
      }
    }
  }

  // Adds no parentheses by precedence; they appear only where the tree has a kParens node. A tree
  // built in code needs those nodes too: a product whose left operand is a bare sum would come out
  // as "A+B*C".
  void expression(int index) {
    const Expression& e = p_.expressions[static_cast<size_t>(index)];
    auto op = [&](const char* symbol) {
      expression(e.a);
      out_ += symbol;
      expression(e.b);
    };
    switch (e.kind) {
      case Expression::kNumber:
      case Expression::kName:
        out_ += e.text;
        break;
      case Expression::kParens:
        out_ += "(";
        expression(e.a);
        out_ += ")";
        break;
      case Expression::kNegate:
        out_ += "-";
        expression(e.a);
        break;
      case Expression::kNot:
        out_ += "~";
        expression(e.a);
        break;
      case Expression::kLogicalNot:
        out_ += "!";
        expression(e.a);
        break;
      case Expression::kBitCount:
        out_ += "#";
        expression(e.a);
        break;
      case Expression::kMultiply:
        op("*");
        break;
      case Expression::kDivide:
        op("/");
        break;
      case Expression::kModulo:
        op("%");
        break;
      case Expression::kAdd:
        op("+");
        break;
      case Expression::kSubtract:
        op("-");
        break;
      case Expression::kShiftLeft:
        op("<<");
        break;
      case Expression::kShiftRight:
        op(">>");
        break;
      case Expression::kAnd:
        op("&");
        break;
      case Expression::kXor:
        op("^");
        break;
      case Expression::kOr:
        op("|");
        break;
      case Expression::kBitField:
        // Value and width are written like the two sides of an operator; the shift is optional and
        // follows only when its index is set.
        op(":");
        if (e.c >= 0) {
          out_ += ":";
          expression(e.c);
        }
        break;
      case Expression::kShiftField:
        op("::");
        break;
    }
  }

  // A reference, so the protocol must outlive the writer.
  const Protocol& p_;
  std::string out_;
};

}  // namespace

// Starts from an empty Protocol, so nothing of an earlier parse remains. After a failure it holds
// the parts read so far and should not be used. `error` may be null, and is left alone on success.
bool parse(std::string_view text, Protocol* protocol, std::string* error) {
  *protocol = Protocol();
  Reader reader(text, protocol);
  if (reader.protocol()) return true;
  if (error != nullptr) *error = reader.error();
  return false;
}

std::string write(const Protocol& protocol) { return Writer(protocol).protocol(); }

}  // namespace irsignal::irp
