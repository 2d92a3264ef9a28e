// The protocol engine. Each row of the protocol table is read once, at first
// use, from its IRP text into a coding: the frame sent first and the frame
// that repeats, as lists of operations (marks, spaces, frame ends, bit
// fields, assignments) with the expressions they compute. Encoding plays the
// lists; decoding walks the first frame over a signal's durations to read the
// parameters, then renders the message again and requires every duration to
// match within the tolerances protocols.h states.
#include "irsignal/protocols.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "irsignal/engine.h"
#include "irsignal/irp.h"
#include "irsignal/pronto.h"

namespace irsignal {

namespace engine {

// On by default. setFastPathsForTesting writes it, and the setting then holds for the whole
// process, not for one call.
bool gFastPaths = true;

namespace {

// One row as the table's macro spells it, so the fields stand in the order of the macro's
// arguments. The strings are literals: ProtocolInfo::irp keeps the pointer without a copy.
struct Row {
  Protocol protocol;
  const char* name;
  int preference;
  uint32_t carrierFrom;
  uint32_t carrierBelow;
  const char* leavesTo;
  const char* irp;
};

// Codings reads row i-1 for the Protocol of value i and does not look at the row's `protocol`, so
// the rows must stand in the order of the enum. The assertion below proves their number, not their
// order.
const Row kRows[] = {
#define IRSIGNAL_PROTOCOL_ROW(id, name, preference, from, below, leaves, irp) \
  {Protocol::k##id, name, preference, from, below, leaves, irp},
    IRSIGNAL_PROTOCOL_TABLE(IRSIGNAL_PROTOCOL_ROW)
#undef IRSIGNAL_PROTOCOL_ROW
};
static_assert(sizeof kRows / sizeof kRows[0] == kProtocolCount - 1, "one row per protocol");

// The slot of a parameter called `name` among D S F T E M N; -1 otherwise.
int fixedSlot(const std::string& name) {
  // The index is the slot number used by the parameter masks and by Params::slot; defaultSubdevice
  // relies on S being 1. A name outside this list gets a slot from 7 up in variables(), as OEM
  // does in XMP.
  static const char* const kNames[] = {"D", "S", "F", "T", "E", "M", "N"};
  for (int i = 0; i < 7; ++i) {
    if (name == kNames[i]) return i;
  }
  return -1;
}

// A shift by 64 is undefined in C++, so the full width has a case of its own. maskOf(4) is 15,
// maskOf(0) is 0; a negative width must not reach it.
constexpr uint64_t maskOf(int width) {
  return width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
}

// --- Reading a row into a coding ------------------------------------------

class Compiler {
 public:
  // Keeps a reference and a pointer, so the row and the coding must outlive the compiler.
  Compiler(const Row& row, Coding* out) : row_(row), out_(out) {}

  // Fills the coding in steps that build on each other. On failure the coding stays half filled
  // with the reason in `problem`, and the caller has to clear its frames.
  bool run() {
    std::string error;
    if (!irp::parse(row_.irp, &irp_, &error)) return fail("the IRP text does not read: " + error);
    Coding& c = *out_;
    c.carrierHz = static_cast<uint32_t>(std::lround(irp_.carrierHz));
    c.dutyCycle = static_cast<uint32_t>(irp_.dutyCycle);
    double unit = irp_.unit;
    if (irp_.unitInPeriods) {
      if (irp_.carrierHz <= 0) return fail("a unit in carrier periods without a carrier");
      // A unit of 16 periods at 40 kHz becomes 16 × 25 = 400 µs.
      unit *= 1e6 / irp_.carrierHz;
    }
    // The unrounded unit is kept for micros(), so that a duration of many units is rounded once,
    // at the end, and does not multiply the unit's rounding error.
    unitUs_ = unit;
    c.unit = static_cast<uint32_t>(std::lround(unit));
    // bitForms() takes remainders by this unit, so a unit that rounds to 0 would divide by zero.
    if (c.unit == 0) c.unit = 1;
    // The order matters: expressions look names up among the variables, frames need the nodes and
    // the bit forms, and parameters() ends by comparing the ranges with what the first frame's
    // fields read.
    if (!variables() || !expressions() || !bitForms() || !frames() || !parameters()) return false;
    return true;
  }

 private:
  bool fail(const std::string& why) {
    out_->problem = why;
    return false;
  }

  // Nodes and operations keep the index this returns, so variables may be appended to the list but
  // not moved or removed. Returns -1 for a name not there yet.
  int variable(const std::string& name) const {
    for (size_t i = 0; i < out_->vars.size(); ++i) {
      if (out_->vars[i].name == name) return static_cast<int>(i);
    }
    return -1;
  }

  // The parameters first (in the slots of their names), then the
  // definitions, then names that only assignments give a value.
  bool variables() {
    Coding& c = *out_;
    // Slots 0 to 6 belong to the names fixedSlot() knows, whether or not the row uses them.
    int nextMore = 7;
    for (const irp::Parameter& p : irp_.parameters) {
      Var v;
      v.name = p.name;
      v.slot = fixedSlot(p.name);
      if (v.slot < 0) {
        if (nextMore >= kParamSlots) return fail("more parameters than a message holds");
        v.slot = nextMore++;
      }
      c.vars.push_back(v);
    }
    for (size_t i = 0; i < irp_.definitions.size(); ++i) {
      if (variable(irp_.definitions[i].name) >= 0) continue;  // "M=6" for a parameter
      Var v;
      v.name = irp_.definitions[i].name;
      v.definition = irp_.definitions[i].value;
      c.vars.push_back(v);
    }
    // Nested streams sit in the same list and are referred to by number, so this loop reaches
    // their items too. XMP's T is such a name: no parameter and no definition, just assigned
    // within the frame.
    for (const irp::Stream& s : irp_.streams) assignedNames(s.items);
    return c.vars.size() <= kMaxVars || fail("too many names");
  }

  void assignedNames(const std::vector<irp::Item>& items) {
    for (const irp::Item& item : items) {
      if (item.kind == irp::Item::kAssignment && variable(item.name) < 0) {
        Var v;
        v.name = item.name;
        out_->vars.push_back(v);
      }
      // XMP assigns T inside a variation, [T=0][T=8]; without this step the name would have no
      // variable and expressions() would reject the row.
      for (const auto& variant : item.variants) assignedNames(variant);
    }
  }

  // Copies the nodes one for one, so that an index into the parser's expressions, such as a
  // field's value or a parameter's default, is also an index into the coding's nodes. Names turn
  // into variable numbers here, and evaluate() compares no strings.
  bool expressions() {
    Coding& c = *out_;
    for (const irp::Expression& e : irp_.expressions) {
      Node n;
      n.kind = e.kind;
      n.a = e.a, n.b = e.b, n.c = e.c;
      n.value = e.value;
      if (e.kind == irp::Expression::kName) {
        n.value = variable(e.text);
        if (n.value < 0) return fail("no value for the name " + e.text);
      }
      c.nodes.push_back(n);
    }
    // A definition may use others, but not itself, however indirectly.
    for (size_t i = 0; i < c.vars.size(); ++i) {
      // evaluate() follows definitions by recursion with no limit of its own, so a definition that
      // led back to itself would not end. This check is what rules that out.
      std::vector<int> path;
      if (c.vars[i].definition >= 0 && cyclic(static_cast<int>(i), &path)) {
        return fail("the definition of " + c.vars[i].name + " uses itself");
      }
    }
    return true;
  }

  bool cyclic(int var, std::vector<int>* path) {
    for (int on : *path) {
      if (on == var) return true;
    }
    path->push_back(var);
    bool found = usesCycle(out_->vars[static_cast<size_t>(var)].definition, path);
    // The path holds just the definitions being expanded now. Kaseikyo's C=chksum::4^chksum uses
    // one definition twice side by side; without this removal the second use would look like a
    // cycle.
    path->pop_back();
    return found;
  }
  // An absent operand is -1 and ends the search. A name is followed into its definition; a
  // parameter or an assigned name has none and ends it too.
  bool usesCycle(int node, std::vector<int>* path) {
    if (node < 0) return false;
    const Node& n = out_->nodes[static_cast<size_t>(node)];
    if (n.kind == irp::Expression::kName) {
      const Var& v = out_->vars[static_cast<size_t>(n.value)];
      return v.definition >= 0 && cyclic(static_cast<int>(n.value), path);
    }
    return usesCycle(n.a, path) || usesCycle(n.b, path) || usesCycle(n.c, path);
  }

  // µs of a duration: units, or µs, ms or carrier periods.
  bool micros(const irp::Duration& d, uint32_t* us) {
    double value = d.amount;
    switch (d.suffix) {
      case 'u':
        break;
      case 'm':
        value *= 1000;
        break;
      case 'p':
        if (irp_.carrierHz <= 0) return fail("a duration in carrier periods without a carrier");
        value *= 1e6 / irp_.carrierHz;
        break;
      default:
        // A plain number counts units: NEC's 16 at 564 µs gives 9024 µs, while ^108m is 108000 µs
        // whatever the unit.
        value *= unitUs_;
    }
    // The limit keeps the rounded value within int32_t as well, which bitForms() needs when it
    // stores a space as a negative number.
    if (value > 1e8) return fail("a duration longer than 100 s");
    *us = static_cast<uint32_t>(std::lround(value));
    return true;
  }

  bool bitForms() {
    Coding& c = *out_;
    for (const irp::BitForm& form : irp_.bitForms) {
      BitForm b;
      size_t count = form.symbols.size();
      b.symbolCount = static_cast<uint8_t>(count);
      // The count of symbols fixes how many bits one symbol carries: 2 give 1 bit, 4 give 2
      // (RC-MM), 16 give 4 (XMP). Other counts become 0 and are refused before a symbol is written
      // to the fixed array.
      b.bitsPerSymbol = count == 2 ? 1 : count == 4 ? 2 : count == 16 ? 4 : 0;
      if (b.bitsPerSymbol == 0) return fail("a bit form of 2, 4 or 16 symbols expected");
      b.timed = true;
      for (size_t s = 0; s < count; ++s) {
        const auto& durations = form.symbols[s];
        if (durations.empty() || durations.size() > 4)
          return fail("a symbol of 1 to 4 durations expected");
        Symbol& symbol = b.symbols[s];
        symbol.count = static_cast<uint8_t>(durations.size());
        for (size_t k = 0; k < durations.size(); ++k) {
          uint32_t us = 0;
          if (!micros(durations[k], &us)) return false;
          // The sign tells mark from space: NEC's "1,-3" at 564 µs is stored as 564, -1692.
          symbol.us[k] = durations[k].space ? -static_cast<int32_t>(us) : static_cast<int32_t>(us);
        }
        // A form is timed when all its symbols are one mark and then one space. RC5's <1,-1|-1,1>
        // is not: its second symbol opens with a space, which can merge with a space before it, so
        // durations do not show where a bit starts.
        b.timed = b.timed && symbol.count == 2 && symbol.us[0] > 0 && symbol.us[1] < 0;
      }
      if (!b.timed) {
        // Read in whole units: each duration must be a whole number of them.
        b.unit = c.unit;
        for (size_t s = 0; s < count; ++s) {
          for (int k = 0; k < b.symbols[s].count; ++k) {
            int32_t us = b.symbols[s].us[k];
            uint32_t magnitude = static_cast<uint32_t>(us < 0 ? -us : us);
            // A remainder of 1 µs on either side is rounding, not a fraction of a unit. With a
            // unit of 416.67 µs, held as 417, two units are 833 µs: the remainder is 416, which is
            // 1 short of a whole unit, and passes.
            if (magnitude % b.unit > 1 && b.unit - magnitude % b.unit > 1) {
              return fail("a symbol's duration is not a whole number of units");
            }
          }
        }
      }
      for (size_t s = 0; s < count; ++s) {
        const Symbol& symbol = b.symbols[s];
        if (b.timed) {
          // Two sets of windows are made: those for the walk, at its own tolerance, may overlap
          // between symbols; those for comparing, at 25 percent, are cut by nearest() so that they
          // do not.
          b.windows[s].mark = windowOf(static_cast<uint32_t>(symbol.us[0]), kWalkTolerancePercent);
          b.windows[s].space =
              windowOf(static_cast<uint32_t>(-symbol.us[1]), kWalkTolerancePercent);
          b.windows[s].compareMark =
              nearest(b, s, 0, windowOf(static_cast<uint32_t>(symbol.us[0]), 25));
          b.windows[s].compareSpace =
              nearest(b, s, 1, windowOf(static_cast<uint32_t>(-symbol.us[1]), 25));
        }
      }
      c.bits.push_back(b);
    }
    // The row's outermost bit form decides, not one that an inner stream brings along, such as the
    // double-length form of RC6's toggle bit.
    c.unitsMode = !c.bits[static_cast<size_t>(irp_.bitForm)].timed;
    return true;
  }

  // `w` cut where the durations of a symbol's half come nearer to another
  // symbol's: a duration must be nearer to its own than to any other.
  static Window nearest(const BitForm& b, size_t s, int half, Window w) {
    int64_t own = b.symbols[s].us[half];
    own = own < 0 ? -own : own;
    for (size_t o = 0; o < b.symbolCount; ++o) {
      int64_t other = b.symbols[o].us[half];
      other = other < 0 ? -other : other;
      // Symbols may share a half, as NEC's share their mark; the other half then tells them apart,
      // and there is nothing to cut here.
      if (other == own) continue;
      // XMP's space of 896 µs has 672 to 1120 at 25 percent. Its neighbours 760 and 1032 put the
      // middles at 828 and 964, which leaves 829 to 964. The middle itself goes to the shorter
      // duration, so no value lies in two windows.
      uint32_t middle = static_cast<uint32_t>((own + other) / 2);
      if (other > own && w.hi > middle) w.hi = middle;
      if (other < own && w.lo <= middle) w.lo = middle + 1;
    }
    return w;
  }

  // A constant expression's value (no names); false for anything else.
  bool constant(int node, int64_t* value) {
    Env env(*out_);
    // An empty Env is enough below because an expression that passes this test reads no name.
    if (!constantOnly(node)) return false;
    *value = evaluate(*out_, node, env);
    return true;
  }
  // A name fails even when its definition is a plain number, such as MCE's OEM1=128. Field widths
  // and shifts must therefore be written as numbers in the row.
  bool constantOnly(int node) {
    if (node < 0) return true;
    const Node& n = out_->nodes[static_cast<size_t>(node)];
    if (n.kind == irp::Expression::kName) return false;
    return constantOnly(n.a) && constantOnly(n.b) && constantOnly(n.c);
  }

  // Appends the operations of `items` sent with bit form `bits`; `variant`
  // picks the alternative of a variation (0 first frame, 1 repeats).
  bool flatten(const std::vector<irp::Item>& items, int bits, int variant, std::vector<Op>* ops) {
    for (const irp::Item& item : items) {
      Op op;
      switch (item.kind) {
        case irp::Item::kDuration:
          op.kind = item.duration.space ? Op::kSpace : Op::kMark;
          if (!micros(item.duration, &op.us)) return false;
          ops->push_back(op);
          break;
        case irp::Item::kExtent:
          op.kind = Op::kExtent;
          if (!micros(item.duration, &op.us)) return false;
          ops->push_back(op);
          break;
        case irp::Item::kAssignment:
          op.kind = Op::kAssign;
          // The lookup finds the name, because variables() has already gone through the
          // assignments of all streams.
          op.var = variable(item.name);
          op.expr = item.value;
          ops->push_back(op);
          break;
        case irp::Item::kVariation: {
          size_t which = static_cast<size_t>(variant);
          // A variation with too few alternatives adds nothing to the frame it lacks one for. In
          // XMP the first frame gets T=0 and the repeat frame T=8.
          if (which < item.variants.size() && !flatten(item.variants[which], bits, variant, ops)) {
            return false;
          }
          break;
        }
        case irp::Item::kBitField: {
          int64_t width = 0, shift = 0;
          if (!constant(item.width, &width)) return fail("a bit field's width must be a number");
          if (item.shift >= 0 && !constant(item.shift, &shift)) {
            return fail("a bit field's shift must be a number");
          }
          bool reverse = width < 0;
          if (reverse) width = -width;
          // These limits keep later shifts by width and offset defined. The test comes after the
          // sign is dropped, so -8 passes and 0 does not.
          if (width < 1 || width > 64 || shift < 0 || shift > 63)
            return fail("a bit field of 1 to 64 bits expected");
          op.kind = Op::kField;
          op.bits = static_cast<uint8_t>(bits);
          op.width = static_cast<uint8_t>(width);
          op.shift = static_cast<uint8_t>(shift);
          // A negative width turns the row's bit order round for this field alone: Dyson sends D
          // and F lowest bit first, but T:-2 highest bit first.
          op.msbFirst = irp_.msb != reverse;
          op.complement = item.complement;
          op.expr = item.value;
          const Node& value = out_->nodes[static_cast<size_t>(item.value)];
          // A field can give a parameter back to the walk when its value is a bare name. A
          // computed one, as Panasonic's (D^S^F):8, gets no slot here; it is checked when the
          // message is rendered again.
          if (value.kind == irp::Expression::kName) {
            const Var& v = out_->vars[static_cast<size_t>(value.value)];
            op.store = static_cast<int8_t>(v.slot);
          }
          ops->push_back(op);
          break;
        }
        case irp::Item::kStream: {
          const irp::Stream& s = irp_.streams[static_cast<size_t>(item.stream)];
          // The frame lists are flat, with one frame sent first and one repeated, so an open-ended
          // repeat within another has no place in them. A fixed count is simply unrolled below.
          if (s.repeat == '*' || s.repeat == '+')
            return fail("a repeating part inside a repeating part");
          // An inner stream may bring its own bit form, as <-2,2|2,-2>(T:1) does in RC6; otherwise
          // the enclosing one goes on.
          int inner = s.bitForm >= 0 ? s.bitForm : bits;
          int times = s.repeat == '#' ? s.count : 1;
          for (int t = 0; t < times; ++t) {
            if (!flatten(s.items, inner, variant, ops)) return false;
          }
          break;
        }
      }
    }
    return true;
  }

  // Whether `name` is a parameter kept from one press to the next (`T@`).
  bool persistent(const std::string& name) const {
    for (const irp::Parameter& p : irp_.parameters) {
      if (p.name == name) return p.persistent;
    }
    return false;
  }

  // Tells whether the part before a repeating group is a frame of its own. In RC5's ((...)*,T=1-T)
  // nothing stands before the group, so the group itself must supply the first frame.
  static bool sendsSomething(const std::vector<irp::Item>& items) {
    for (const irp::Item& item : items) {
      if (item.kind != irp::Item::kAssignment && item.kind != irp::Item::kVariation) return true;
    }
    return false;
  }

  // The first frame and the repeat frame from the top stream: `(A)*` sends A
  // and repeats it; `(A,(B)*)` sends A and repeats B; `(A,(B)+)` sends A and
  // B and repeats B; `((A)*,T=1-T)` as `(A)*`; a stream without a repeating
  // part is sent once.
  bool frames() {
    Coding& c = *out_;
    const irp::Stream& top = irp_.streams[static_cast<size_t>(irp_.stream)];
    int bits = top.bitForm >= 0 ? top.bitForm : irp_.bitForm;
    // NEC2 takes this way: both lists come from the same items and differ only where the row has a
    // variation.
    if (top.repeat == '*' || top.repeat == '+') {
      if (!flatten(top.items, bits, 0, &c.first.ops) ||
          !flatten(top.items, bits, 1, &c.repeat.ops)) {
        return false;
      }
    } else {
      // Stays at the item count when no repeating group is found; the intro is then the whole
      // stream and the repeat frame stays empty.
      size_t group = top.items.size();
      for (size_t i = 0; i < top.items.size(); ++i) {
        const irp::Item& item = top.items[i];
        if (item.kind != irp::Item::kStream) continue;
        char r = irp_.streams[static_cast<size_t>(item.stream)].repeat;
        if (r == '*' || r == '+') {
          group = i;
          break;
        }
      }
      std::vector<irp::Item> intro(top.items.begin(), top.items.begin() + static_cast<long>(group));
      int times = top.repeat == '#' ? top.count : 1;
      for (int t = 0; t < times; ++t) {
        if (!flatten(intro, bits, 0, &c.first.ops)) return false;
      }
      if (group < top.items.size()) {
        for (size_t i = group + 1; i < top.items.size(); ++i) {
          if (top.items[i].kind != irp::Item::kAssignment) {
            return fail("a part sent when the key is released");
          }
          // What a key press leaves behind is kept for parameters marked with @ only. This also
          // makes sure that the variable of an afterPress operation has a slot, which nextPress()
          // uses as an index unchecked.
          if (!persistent(top.items[i].name)) continue;
          Op op;
          op.kind = Op::kAssign;
          op.var = variable(top.items[i].name);
          op.expr = top.items[i].value;
          c.afterPress.push_back(op);
        }
        const irp::Stream& s = irp_.streams[static_cast<size_t>(top.items[group].stream)];
        int inner = s.bitForm >= 0 ? s.bitForm : bits;
        // NEC1 has an intro that sends, so its repeating part goes to the repeat frame alone. With
        // '+', or with no intro to send, one pass of the group is part of the first frame as well.
        if (!sendsSomething(intro) || s.repeat == '+') {
          if (!flatten(s.items, inner, 0, &c.first.ops)) return false;
        }
        if (!flatten(s.items, inner, 1, &c.repeat.ops)) return false;
      }
    }
    if (c.first.ops.empty()) return fail("nothing sent");
    // Must come before joinPartFields(), which makes new nodes for each frame: two equal runs
    // would then hold different expression numbers and no longer compare as the same.
    c.repeatIsFirst = sameOps(c.first.ops, c.repeat.ops, true);
    // lone() has to run before joinPartFields(), which copies the store masks it sets into the
    // parts of a joined run.
    for (Frame* f : {&c.first, &c.repeat}) {
      tag(f);
      lone(f);
      if (!joinPartFields(f)) return false;
    }
    uint32_t fieldBits = 0;
    for (const Op& op : c.first.ops) fieldBits += op.kind == Op::kField ? op.width : 0;
    if (fieldBits > Air::kBits) return fail("a first frame of more than 256 bits");
    return true;
  }

  // A node of a new expression; its index.
  int node(irp::Expression::Kind kind, int a, int b = -1, int c = -1, int64_t value = 0) {
    // Adding a node can move the whole array, so a reference to a Node must not be held across
    // this call; the returned index stays good.
    Node n;
    n.kind = kind;
    n.a = a, n.b = b, n.c = c;
    n.value = value;
    out_->nodes.push_back(n);
    return static_cast<int>(out_->nodes.size() - 1);
  }
  int number(int64_t value) { return node(irp::Expression::kNumber, -1, -1, -1, value); }

  // Fields that do not fill whole symbols of their bit form (Grundig16's
  // T:1,F:8,D:7 in symbols of two bits) are sent as one field of the run of
  // neighbours that does: the run's value is the fields' bits one after
  // the other, and the walk hands each field its bits back (FieldPart).
  bool joinPartFields(Frame* frame) {
    Coding& c = *out_;
    std::vector<Op> joined;
    const std::vector<Op>& ops = frame->ops;
    for (size_t i = 0; i < ops.size(); ++i) {
      const Op& op = ops[i];
      // An operation that is no field counts as symbols of one bit, so it passes the test below
      // and is copied as it is.
      int k = op.kind == Op::kField ? c.bits[op.bits].bitsPerSymbol : 1;
      if (op.width % k == 0) {
        joined.push_back(op);
        continue;
      }
      size_t end = i;
      int width = 0;
      // Takes neighbours until the sum first fills whole symbols. T:1,F:8,D:7 with two bits a
      // symbol runs 1, 9, 16 and stops at 16. A neighbour with another bit form or bit order ends
      // the run early.
      while (end < ops.size() && ops[end].kind == Op::kField && ops[end].bits == op.bits &&
             ops[end].msbFirst == op.msbFirst && (end == i || width % k != 0)) {
        width += ops[end].width;
        ++end;
      }
      if (width % k != 0 || width > 64) {
        return fail("a bit field that does not fill whole symbols");
      }
      Op run = op;
      run.width = static_cast<uint8_t>(width);
      run.shift = 0;
      run.complement = false;
      run.store = -1;
      run.storeMask = 0;
      size_t firstPart = c.parts.size();
      run.partCount = static_cast<uint8_t>(end - i);
      // The run's value, the first field sent in its highest bits when
      // sent most significant first, in its lowest otherwise.
      int value = -1;
      int at = 0;
      for (size_t f = i; f < end; ++f) {
        const Op& part = ops[f];
        int bits = part.complement ? node(irp::Expression::kNot, part.expr) : part.expr;
        bits = node(irp::Expression::kBitField, bits, number(part.width), number(part.shift));
        // For T:1,F:8,D:7 sent highest bit first, the 16-bit run holds T at bit 15, F from bit 7
        // and D from bit 0. Sent lowest bit first, they would start at bits 0, 1 and 9.
        int offset = op.msbFirst ? width - at - part.width : at;
        bits = node(irp::Expression::kShiftLeft, bits, number(offset));
        value = value < 0 ? bits : node(irp::Expression::kOr, value, bits);
        FieldPart fp;
        fp.store = part.store;
        fp.storeMask = part.storeMask;
        fp.shift = part.shift;
        fp.width = part.width;
        fp.offset = static_cast<uint8_t>(offset);
        fp.complement = part.complement;
        c.parts.push_back(fp);
        at += part.width;
      }
      // The same run in the repeat frame shares the first frame's parts.
      for (size_t from = 0; from < firstPart; ++from) {
        // Besides saving room, sharing gives both frames' runs the same firstPart, which sameOps()
        // compares. As `from` is below firstPart, the comparison stays inside the array.
        if (std::equal(c.parts.begin() + static_cast<long>(firstPart), c.parts.end(),
                       c.parts.begin() + static_cast<long>(from))) {
          c.parts.resize(firstPart);
          firstPart = from;
          break;
        }
      }
      run.firstPart = static_cast<uint8_t>(firstPart);
      run.expr = value;
      joined.push_back(run);
      // The fields up to `end` are now in the run; the loop's own step moves on to the one after
      // them.
      i = end - 1;
    }
    frame->ops = std::move(joined);
    return true;
  }

  // Whether a space before ops[i] can run on into it: a field whose first
  // symbol can open with a space (CanalSat's first data bit after its
  // "1,-1"). Such a space is no lead-in of its own; it is read in units.
  bool spaceRunsOn(const std::vector<Op>& ops, size_t i) {
    while (i < ops.size() && ops[i].kind == Op::kAssign) ++i;
    if (i >= ops.size() || ops[i].kind != Op::kField)
      return i < ops.size() && ops[i].kind == Op::kSpace;
    const Op& op = ops[i];
    const BitForm& form = out_->bits[op.bits];
    int64_t value = 0;
    // With a constant, just the symbol it really opens with counts. RC6 sends "6,-2,1:1": bit 1 is
    // the symbol 1,-1, which opens with a mark, so the space of 2 units stays apart and "6,-2" is
    // a lead-in.
    if (constant(op.expr, &value)) {
      uint64_t v = static_cast<uint64_t>(value);
      if (op.complement) v = ~v;
      v >>= op.shift;
      int k = form.bitsPerSymbol;
      // The symbol sent first holds the highest bits when the field goes out most significant
      // first, the lowest otherwise.
      int chunk = op.msbFirst ? op.width / k - 1 : 0;
      return form.symbols[(v >> (chunk * k)) & (form.symbolCount - 1u)].us[0] < 0;
    }
    // The value depends on the message here, so one symbol that opens with a space is enough to
    // say yes.
    for (int s = 0; s < form.symbolCount; ++s) {
      if (form.symbols[s].us[0] < 0) return true;
    }
    return false;
  }

  // Lead-ins (a frame that opens with a mark and a space of its own, not a
  // bit field's) and the spaces that end a frame.
  void tag(Frame* frame) {
    std::vector<Op>& ops = frame->ops;
    size_t first = 0;
    while (first < ops.size() && ops[first].kind == Op::kAssign) ++first;
    // NEC's "16,-8" is tagged. RC5 opens with a mark and then a bit field, and JVC's repeat frame
    // opens with a field, so neither gets a lead-in.
    if (first + 1 < ops.size() && ops[first].kind == Op::kMark &&
        ops[first + 1].kind == Op::kSpace && !spaceRunsOn(ops, first + 2)) {
      ops[first].tag = ops[first + 1].tag = kLeadIn;
    }
    size_t last = ops.size();
    while (last > 0 && ops[last - 1].kind == Op::kAssign) --last;
    // Assignments at the end send nothing and are passed over, so that the last space on the air
    // is the one marked.
    if (last > 0 && ops[last - 1].kind == Op::kSpace) {
      ops[last - 1].tag = kGap;
      ops[last - 1].endsFrame = true;
    }
    for (Op& op : ops) {
      // An extent is a gap wherever it stands, not just at the end: Sharp's repeat frame holds two
      // of them.
      if (op.kind == Op::kExtent) op.tag = kGap;
    }
  }

  // Which bits each field gives the walk: a plain field all of its bits; a
  // complemented one those that no plain field of the frame sends (RC5's
  // seventh function bit, NECx1's ~D:1 in a repeat frame read alone).
  void lone(Frame* frame) {
    uint64_t plain[kParamSlots] = {};
    for (const Op& op : frame->ops) {
      if (op.kind == Op::kField && op.store >= 0 && !op.complement) {
        plain[op.store] |= maskOf(op.width) << op.shift;
      }
    }
    for (Op& op : frame->ops) {
      if (op.kind != Op::kField || op.store < 0) continue;
      // RC5 sends F:6 plainly, so ~F:1:6 is the sole source of bit 6 and keeps mask 1. In NEC1 the
      // plain F:8 covers all of ~F:8, whose mask becomes 0: it gives no bits, and rendering the
      // message again checks it.
      op.storeMask =
          op.complement ? ~(plain[op.store] >> op.shift) & maskOf(op.width) : maskOf(op.width);
      op.storeFirst = !op.complement;
    }
  }

  bool parameters() {
    Coding& c = *out_;
    ProtocolInfo& info = c.info;
    info = ProtocolInfo();
    c.name = row_.name;
    // This pointer, like those in paramNames below, leads into strings the coding owns. The coding
    // must stay where it is and its strings unchanged for as long as someone holds its
    // ProtocolInfo.
    info.name = c.name.c_str();
    info.carrierHz = c.carrierHz;
    info.dutyCycle = c.dutyCycle;
    info.irp = row_.irp;
    for (int i = 0; i < kParamSlots; ++i) {
      info.paramNames[i] = "";
      c.defaults[i] = -1;
    }
    size_t k = 0;
    for (const irp::Parameter& p : irp_.parameters) {
      int slot = c.vars[static_cast<size_t>(variable(p.name))].slot;
      if (p.min < 0 || p.max > 0xFFFFFFFFLL || p.min > p.max)
        return fail("a parameter's range does not fit 32 bits");
      info.params = static_cast<uint16_t>(info.params | (1u << slot));
      info.maxima.slot(slot) = static_cast<uint32_t>(p.max);
      info.minima.slot(slot) = static_cast<uint32_t>(p.min);
      c.paramNames[static_cast<size_t>(slot)] = p.name;
      // This is the number of an expression, not a value: NEC's S=255-D can be worked out only
      // once D is known, in applyDefaults(). -1 means there is no default.
      c.defaults[slot] = p.defaultValue;
      if (p.defaultValue >= 0)
        info.defaulted = static_cast<uint16_t>(info.defaulted | (1u << slot));
      info.order[k++] = static_cast<uint8_t>(slot);
    }
    // Ends the list for the loops in appendParams() and applyDefaults(), which carry no count.
    // NEC1 has 0, 1, 2 and then kParamSlots.
    info.order[k] = kParamSlots;
    for (int i = 0; i < kParamSlots; ++i)
      info.paramNames[i] = c.paramNames[static_cast<size_t>(i)].c_str();
    c.preference = row_.preference;
    c.carrierFrom = row_.carrierFrom;
    c.carrierBelow = row_.carrierBelow;
    info.carrierFrom = row_.carrierFrom;
    info.carrierBelow = row_.carrierBelow;
    // Comes last because it needs the slots and maxima set above.
    hiddenBits();
    return true;
  }

  // The bits of a parameter's range that the first frame's walk does not
  // read: where they are few and of one parameter, the decoder tries them.
  void hiddenBits() {
    Coding& c = *out_;
    uint64_t read[kParamSlots] = {};
    for (const Op& op : c.first.ops) {
      if (op.kind != Op::kField) continue;
      if (op.store >= 0) read[op.store] |= op.storeMask << op.shift;
      for (int k = 0; k < op.partCount; ++k) {
        const FieldPart& part = c.parts[op.firstPart + k];
        if (part.store >= 0) read[part.store] |= part.storeMask << part.shift;
      }
    }
    int bits = 0;
    for (int slot = 0; slot < kParamSlots; ++slot) {
      if ((c.info.params & (1u << slot)) == 0) continue;
      uint64_t range = c.info.maxima.slot(slot);
      // Fills in the bits below the highest one, since a maximum such as 5 (binary 101) still
      // allows values that use bit 1. The range becomes 7.
      for (int b = 0; b < 64 && (range >> b) != 0; ++b) range |= uint64_t{1} << b;
      uint32_t unread = static_cast<uint32_t>(range & ~read[slot]);
      if (unread == 0) continue;
      if (c.hiddenMask != 0) return;  // more than one parameter: none is tried
      c.hiddenSlot = static_cast<int8_t>(slot);
      c.hiddenMask = unread;
      for (uint32_t v = unread; v != 0; v &= v - 1) ++bits;
    }
    // Four bits mean up to 16 values to try; with more, nothing is left to try.
    if (bits > 4) c.hiddenSlot = -1, c.hiddenMask = 0;
  }

  const Row& row_;
  Coding* out_;
  irp::Protocol irp_;
  double unitUs_ = 1;
};

}  // namespace

// Short durations get at least 100 µs each way: 264 at 25 percent would allow 66 and gets 164 to
// 364, while 9024 gets 6768 to 11280. The product is taken in 64 bits so that a long gap cannot
// overflow, and the lower end stops at 0.
Window windowOf(uint32_t us, uint32_t percent) {
  uint32_t tolerance = static_cast<uint32_t>(uint64_t{us} * percent / 100);
  if (tolerance < 100) tolerance = 100;
  Window w;
  w.lo = us > tolerance ? us - tolerance : 0;
  w.hi = us + tolerance;
  return w;
}

// Tags and store masks are left out, as they follow from the rest of the frame. Expressions are
// compared by number, so two formulas written out separately in a row count as different even if
// they read alike.
bool sameOps(const std::vector<Op>& a, const std::vector<Op>& b, bool withExpressions) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const Op& x = a[i];
    const Op& y = b[i];
    if (x.kind != y.kind || x.us != y.us || x.bits != y.bits || x.width != y.width ||
        x.msbFirst != y.msbFirst || x.complement != y.complement || x.store != y.store ||
        x.shift != y.shift || x.var != y.var || x.firstPart != y.firstPart ||
        x.partCount != y.partCount) {
      return false;
    }
    if (withExpressions && x.expr != y.expr) return false;
  }
  return true;
}

int64_t evaluate(const Coding& c, int node, Env& env) {
  const Node& n = c.nodes[static_cast<size_t>(node)];
  using K = irp::Expression;
  switch (n.kind) {
    case K::kNumber:
      return n.value;
    case K::kName: {
      const Var& v = c.vars[static_cast<size_t>(n.value)];
      // A definition is worked out again at each use, from the values as they are at that moment.
      // XMP's C2 therefore follows the T that the current frame has just assigned.
      return v.definition >= 0 ? evaluate(c, v.definition, env) : env.values[n.value];
    }
    case K::kParens:
      return evaluate(c, n.a, env);
    case K::kNegate:
      // The sum is done unsigned, where it wraps; negating the lowest int64_t directly would be
      // undefined.
      return static_cast<int64_t>(0 - static_cast<uint64_t>(evaluate(c, n.a, env)));
    case K::kNot:
      return ~evaluate(c, n.a, env);
    case K::kLogicalNot:
      return evaluate(c, n.a, env) == 0 ? 1 : 0;
    case K::kBitCount: {
      uint64_t v = static_cast<uint64_t>(evaluate(c, n.a, env));
      int count = 0;
      for (; v != 0; v &= v - 1) ++count;
      return count;
    }
    default:
      // Kinds with no second operand have returned by now. This order is needed because their n.b
      // can be -1, which must not be used as an index.
      break;
  }
  int64_t a = evaluate(c, n.a, env);
  int64_t b = evaluate(c, n.b, env);
  uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
  switch (n.kind) {
    case K::kMultiply:
      return static_cast<int64_t>(ua * ub);
    case K::kDivide:
      // Division by zero and the one quotient that does not fit int64_t give 0, as either would be
      // undefined in C++.
      return b == 0 || (b == -1 && a == INT64_MIN) ? 0 : a / b;
    case K::kModulo:
      return b == 0 || (b == -1 && a == INT64_MIN) ? 0 : a % b;
    case K::kAdd:
      return static_cast<int64_t>(ua + ub);
    case K::kSubtract:
      return static_cast<int64_t>(ua - ub);
    case K::kShiftLeft:
      return b < 0 || b > 63 ? 0 : static_cast<int64_t>(ua << b);
    case K::kShiftRight:
    case K::kShiftField:
      // Shifts of 64 or more are undefined, so they give what is left after all bits have gone:
      // the sign. A negative count leaves the value as it is.
      return b < 0 ? a : b > 63 ? (a < 0 ? -1 : 0) : a >> b;
    case K::kAnd:
      return a & b;
    case K::kXor:
      return a ^ b;
    case K::kOr:
      return a | b;
    case K::kBitField: {
      int64_t shift = n.c >= 0 ? evaluate(c, n.c, env) : 0;
      // Value, width and shift are a, b and c. With F=165, F:4:4 is 165 >> 4 = 10, then masked
      // with 15, which gives 10. Without a shift the low bits are taken, and a width of 0 or less
      // gives 0.
      int64_t shifted = shift < 0 ? a : shift > 63 ? (a < 0 ? -1 : 0) : a >> shift;
      return b <= 0 ? 0
                    : static_cast<int64_t>(static_cast<uint64_t>(shifted) &
                                           maskOf(static_cast<int>(b > 64 ? 64 : b)));
    }
    default:
      return 0;
  }
}

Env::Env(const Coding& coding) : values() { (void)coding; }

void Env::setParams(const Coding& coding, const Params& params) {
  for (size_t i = 0; i < coding.vars.size(); ++i) {
    int slot = coding.vars[i].slot;
    // Names without a slot start at 0. An assigned name reads as 0 until its assignment is
    // reached, and a definition's entry is not read at all.
    values[i] = slot >= 0 ? params.slot(slot) : 0;
  }
}

const Codings& codings() {
  // A local static is built once, at the first call, even when several threads arrive together.
  // Code that runs during the building must not call codings(), since entering the initialisation
  // again is undefined.
  static const Codings table;
  return table;
}

Codings::Codings() {
  for (int i = 1; i < kProtocolCount; ++i) {
    Coding& c = coding[i];
    c.protocol = static_cast<Protocol>(i);
    Compiler compiler(kRows[i - 1], &c);
    c.usable = compiler.run();
    if (!c.usable) {
      // A row that does not read names nothing and encodes nothing; the
      // table's test reads every row.
      c.first.ops.clear();
      // With both lists empty and the end mark in `order`, loops over the coding do nothing. The
      // name is set here because the compiler may have stopped before parameters(), and lookups by
      // name compare it for all rows.
      c.repeat.ops.clear();
      c.info.name = kRows[i - 1].name;
      c.info.irp = kRows[i - 1].irp;
      c.info.order[0] = kParamSlots;
      for (int s = 0; s < kParamSlots; ++s) c.info.paramNames[s] = "";
    }
  }
  // The protocols each leaves messages to, by name.
  for (int i = 1; i < kProtocolCount; ++i) {
    std::string names = kRows[i - 1].leavesTo;
    // The names are parted by single spaces: "Panasonic Fujitsu Teac-K" gives three entries, an
    // empty text none. A word that is no row's name adds nothing.
    for (size_t at = 0; at < names.size();) {
      size_t end = names.find(' ', at);
      if (end == std::string::npos) end = names.size();
      for (int k = 1; k < kProtocolCount; ++k) {
        if (names.compare(at, end - at, kRows[k - 1].name) == 0) {
          coding[i].leavesTo.push_back(static_cast<Protocol>(k));
        }
      }
      at = end + 1;
    }
  }
  // Rows of another unit than the one they leave messages to render those
  // messages otherwise: each is the other's rival.
  for (int i = 1; i < kProtocolCount; ++i) {
    for (Protocol to : coding[i].leavesTo) {
      Coding& other = coding[static_cast<int>(to)];
      // In the present table the pairs share their unit, 564 for the NEC forms and 432 for
      // Kaseikyo's, and all are timed, so no rivals arise until a row differs.
      if (other.unit != coding[i].unit || other.unitsMode != coding[i].unitsMode) {
        other.rivals.push_back(static_cast<Protocol>(i));
      }
    }
  }
  coding[0].info.name = "unknown";
  coding[0].info.irp = "";
  coding[0].info.order[0] = kParamSlots;
  for (int s = 0; s < kParamSlots; ++s) coding[0].info.paramNames[s] = "";
  // Comes last, when the links between protocols are in place, and takes the table as an argument
  // because codings() cannot be called before this constructor returns.
  finish(*this);
}

}  // namespace engine

namespace {

using engine::Coding;
using engine::codingOf;
using engine::Parts;

// Guards the index into the table; a Protocol value may come from a cast and lie past the last
// row.
bool known(Protocol protocol) {
  return protocol != Protocol::kUnknown && static_cast<int>(protocol) < kProtocolCount;
}

// Folds ASCII letters without regard to the locale, and takes '_' for '-', so "panasonic-old"
// finds Panasonic_Old.
char foldName(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c == '_' ? '-' : c;
}

// Copies no durations: the signal must stay alive and unchanged while the Parts are in use.
Parts partsOf(const Signal& signal) {
  return Parts{signal.carrierHz, signal.once.data(), signal.once.size(), signal.repeat.data(),
               signal.repeat.size()};
}

}  // namespace

const ProtocolInfo& protocolInfo(Protocol protocol) {
  return codingOf(known(protocol) ? protocol : Protocol::kUnknown).info;
}

bool protocolFromName(std::string_view name, Protocol* protocol) {
  for (int i = 1; i < kProtocolCount; ++i) {
    std::string_view candidate = protocolInfo(static_cast<Protocol>(i)).name;
    // Equal lengths are needed before the loop, which indexes both names with one counter.
    // `protocol` is left alone when nothing matches.
    if (candidate.size() != name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < name.size() && same; ++k) {
      same = foldName(candidate[k]) == foldName(name[k]);
    }
    if (same) {
      *protocol = static_cast<Protocol>(i);
      return true;
    }
  }
  return false;
}

Protocol carrierTwin(const Message& message) {
  if (!known(message.protocol)) return Protocol::kUnknown;
  const Coding& c = codingOf(message.protocol);
  if (c.carrierFrom == 0 && c.carrierBelow == 0) return Protocol::kUnknown;
  Signal signal;
  if (!encode(message, &signal)) return Protocol::kUnknown;
  // Just past the rule: what the same frames are there.
  for (uint32_t hz : {c.carrierFrom > 1000 ? c.carrierFrom - 1000 : 0u,
                      c.carrierBelow != 0 ? c.carrierBelow + 1000 : 0u}) {
    // 0 stands for a bound that is absent. NEC1, below 39200, is tried at 40200 Hz; Pioneer, from
    // 39200, at 38200 Hz. The durations stay the same, so a different answer is due to the carrier
    // alone.
    if (hz == 0 || engine::carrierFits(c, hz)) continue;
    signal.carrierHz = hz;
    Protocol other = decode(signal).message.protocol;
    if (other != Protocol::kUnknown && other != message.protocol) return other;
  }
  return Protocol::kUnknown;
}

bool repeatFrameIsFrame(Protocol protocol) {
  return known(protocol) && codingOf(protocol).repeatIsFirst;
}

bool nextPress(Message* message) {
  if (!known(message->protocol)) return false;
  const Coding& c = codingOf(message->protocol);
  if (!c.usable || c.afterPress.empty()) return false;
  engine::Env env(c);
  env.setParams(c, message->params);
  // Assignments run in order, and a later one sees the results of those before it. RC5's T goes 0,
  // 1, 0; Dyson's (T+1)%3 goes 0, 1, 2, 0. The message is written after all have been worked out.
  for (const engine::Op& op : c.afterPress) env.values[op.var] = engine::evaluate(c, op.expr, env);
  for (const engine::Op& op : c.afterPress) {
    int slot = c.vars[static_cast<size_t>(op.var)].slot;
    message->params.slot(slot) = static_cast<uint32_t>(env.values[op.var]);
  }
  return true;
}

void applyDefaults(Protocol protocol, uint16_t given, Params* params) {
  if (!known(protocol)) return;
  const Coding& c = codingOf(protocol);
  engine::Env env(c);
  // Defaults are computed from the parameters as passed in, not from other defaults filled in
  // below. For NEC1 with D=4 and S not given, S becomes 255 - 4 = 251.
  env.setParams(c, *params);
  for (const uint8_t* slot = c.info.order; *slot < kParamSlots; ++slot) {
    if ((given & (1u << *slot)) != 0 || c.defaults[*slot] < 0) continue;
    params->slot(*slot) = static_cast<uint32_t>(engine::evaluate(c, c.defaults[*slot], env));
  }
}

uint32_t defaultSubdevice(Protocol protocol, uint32_t device) {
  // Index 1 is the slot of S. A protocol without a default for S answers 0, as Kaseikyo does.
  if (!known(protocol) || codingOf(protocol).defaults[1] < 0) return 0;
  Params p;
  p.d = device;
  // All parameters but S are marked as given, so S alone is filled in, from the device. Device 4
  // gives 251 for NEC1 and 4 for Fujitsu, whose row says S=D.
  applyDefaults(protocol, static_cast<uint16_t>(~kParamS), &p);
  return p.s;
}

std::string describe(const Message& message) {
  std::string text = protocolInfo(message.protocol).name;
  appendParams(&text, message.protocol, message.params);
  return text;
}

void appendParams(std::string* out, Protocol protocol, const Params& p) {
  const ProtocolInfo& info = protocolInfo(protocol);
  for (const uint8_t* slot = info.order; *slot < kParamSlots; ++slot) {
    out->push_back(' ');
    out->append(info.paramNames[*slot]);
    out->push_back('=');
    // Ten digits hold the largest uint32_t, 4294967295. They come out lowest first and are
    // appended in reverse; the do loop runs at least once, so that 0 prints as "0".
    char digits[10];
    int n = 0;
    uint32_t value = p.slot(*slot);
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (n > 0) out->push_back(digits[--n]);
  }
}

bool encode(const Message& message, Signal* signal) {
  if (!known(message.protocol)) return false;
  const Coding& c = codingOf(message.protocol);
  // Checked before anything is rendered; on failure the caller's signal keeps what it held.
  if (!c.usable || !engine::inRange(c, message.params)) return false;
  Signal out;
  out.carrierHz = c.carrierHz;
  out.dutyCycle = c.dutyCycle;
  engine::Env env(c);
  env.setParams(c, message.params);
  engine::renderFrame(c, c.first, env, &out.once);
  engine::renderFrame(c, c.repeat, env, &out.repeat);
  *signal = std::move(out);
  return true;
}

Decoded decodeAs(Protocol protocol, const Signal& signal) {
  if (!known(protocol)) return Decoded();
  return engine::decodeAsParts(protocol, partsOf(signal));
}

Decoded decodeAsLayout(Protocol protocol, const Signal& signal) {
  if (!known(protocol)) return Decoded();
  return engine::decodeAsParts(protocol, partsOf(signal), false);
}

Decoded decode(const Signal& signal) { return engine::decodeParts(partsOf(signal)); }

Decoded decodeBursts(const ProntoCode& code, const uint16_t* bursts) {
  // Short codes, nearly all, convert on the stack.
  constexpr size_t kOnStack = 512;
  uint32_t onStack[kOnStack];
  std::vector<uint32_t> onHeap;
  // The counts are in pairs of a mark and a space, hence twice as many durations. `bursts` must
  // hold that many words.
  size_t count = 2 * (size_t{code.onceCount} + code.repeatCount);
  // Most codes that no protocol names show it in their first two durations.
  uint32_t firstTwo[2];
  if (count < 2) return Decoded();
  prontoMicrosOf(bursts, 2, code.carrierWord, firstTwo);
  // Two durations are converted and tested before the rest, so a code that cannot match costs
  // neither the full conversion nor the heap.
  if (engine::quickReject(firstTwo[0], firstTwo[1])) return Decoded();
  uint32_t* micros = onStack;
  // The stack holds 512 durations, which is 256 pairs; longer codes go to the heap.
  if (count > kOnStack) {
    onHeap.resize(count);
    micros = onHeap.data();
  }
  prontoMicrosOf(bursts, count, code.carrierWord, micros);
  size_t onceCount = 2 * size_t{code.onceCount};
  // The repeat part follows the first part directly in one buffer. Parts only points into it, so
  // the decoding has to finish before this function returns.
  return engine::decodeParts(Parts{prontoCarrierHz(code.carrierWord), micros, onceCount,
                                   micros + onceCount, count - onceCount});
}

bool decodePronto(std::string_view text, Decoded* decoded, std::string* error) {
  constexpr size_t kOnStack = 512;
  uint16_t onStack[kOnStack];
  std::vector<uint16_t> onHeap;
  const uint16_t* bursts = nullptr;
  ProntoCode code;
  ProntoError result = readProntoBursts(text, &code, onStack, kOnStack, &onHeap, &bursts);
  // `bursts` may point into either buffer above, so both must live until this call is done. True
  // means that the text was read as a Pronto code, even if no protocol claims it; on an error
  // `decoded` is left as it was.
  if (result == ProntoError::kNone) *decoded = decodeBursts(code, bursts);
  if (result != ProntoError::kNone) {
    if (error != nullptr) *error = prontoErrorText(result);
    return false;
  }
  return true;
}

void setFastPathsForTesting(bool on) { engine::gFastPaths = on; }

}  // namespace irsignal
