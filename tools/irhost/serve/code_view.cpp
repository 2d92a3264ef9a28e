// A code for the page. The fields are placed by the protocol library's own
// encoder, not by a second description of each protocol: a bit's place is
// where the rendering of the message changes when that bit is flipped.
#include "code_view.h"

#include <algorithm>
#include <optional>

#include "irsignal/irp.h"
#include "irsignal/pronto.h"

namespace {

// The index of the first duration where `a` and `b` differ; npos when one
// is the start of the other.
size_t firstDifference(const irsignal::Durations& a, const irsignal::Durations& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return i;
  }
  return a.size() == b.size() ? std::string::npos : n;
}

// Whether bit `bit` of the parameter `name` is sent inverted, by the first
// bit field of the protocol's IRP that sends that bit (`~F:1:6` sends F's
// bit 6 inverted; NEC's `~F:8` comes after `F:8`, which sends it first).
class SentInverted {
 public:
  explicit SentInverted(const char* irpText) {
    std::string error;
    readable_ = irsignal::irp::parse(irpText, &irp_, &error);
  }

  // Whether the protocol sends its bit fields highest bit first.
  bool msb() const { return readable_ && irp_.msb; }

  bool operator()(const std::string& name, int bit) const {
    if (!readable_) return false;
    std::optional<bool> found = walk(irp_.streams[irp_.stream].items, name, bit);
    return found.value_or(false);
  }

 private:
  // The value of a plain number or name expression; nullopt otherwise.
  std::optional<int64_t> number(int index) const {
    if (index < 0) return 0;
    const irsignal::irp::Expression& e = irp_.expressions[index];
    if (e.kind == irsignal::irp::Expression::kNumber) return e.value;
    if (e.kind == irsignal::irp::Expression::kParens) return number(e.a);
    if (e.kind == irsignal::irp::Expression::kNegate) {
      std::optional<int64_t> inner = number(e.a);
      if (inner) return -*inner;
    }
    return std::nullopt;
  }

  std::optional<bool> walk(const std::vector<irsignal::irp::Item>& items, const std::string& name,
                           int bit) const {
    using irsignal::irp::Item;
    for (const Item& item : items) {
      std::optional<bool> found;
      if (item.kind == Item::kStream) {
        found = walk(irp_.streams[item.stream].items, name, bit);
      } else if (item.kind == Item::kVariation && !item.variants.empty()) {
        found = walk(item.variants.front(), name, bit);
      } else if (item.kind == Item::kBitField && item.value >= 0) {
        const irsignal::irp::Expression& value = irp_.expressions[item.value];
        std::optional<int64_t> width = number(item.width);
        std::optional<int64_t> shift = number(item.shift);
        if (value.kind == irsignal::irp::Expression::kName && value.text == name && width &&
            shift) {
          int64_t count = *width < 0 ? -*width : *width;
          if (bit >= *shift && bit < *shift + count) found = item.complement;
        }
      }
      if (found) return found;
    }
    return std::nullopt;
  }

  irsignal::irp::Protocol irp_;
  bool readable_ = false;
};

}  // namespace

std::vector<FieldSpan> fieldSpans(const irsignal::Message& message, bool repeat) {
  std::vector<FieldSpan> spans;
  if (message.protocol == irsignal::Protocol::kUnknown) return spans;
  irsignal::Signal rendered;
  if (!irsignal::encode(message, &rendered)) return spans;
  const irsignal::Durations& base = repeat ? rendered.repeat : rendered.once;
  const irsignal::ProtocolInfo& info = irsignal::protocolInfo(message.protocol);
  // Where each bit of each parameter starts: a bit starts with its mark,
  // so a change in a space belongs to the bit whose mark goes before it.
  struct Bit {
    size_t start;
    size_t param;
    int bit;
    bool value;
  };
  SentInverted inverted(info.irp);
  std::vector<Bit> bits;
  for (int p = 0; p < irsignal::kParamSlots; ++p) {
    if ((info.params & (1u << p)) == 0) continue;
    uint32_t maximum = info.maxima.slot(p);
    for (int bit = 0; bit < 32 && (maximum >> bit) != 0; ++bit) {
      irsignal::Message flipped = message;
      flipped.params.slot(p) ^= 1u << bit;
      if (flipped.params.slot(p) > maximum) continue;
      irsignal::Signal other;
      if (!irsignal::encode(flipped, &other)) continue;
      size_t at = firstDifference(base, repeat ? other.repeat : other.once);
      if (at == std::string::npos || at >= base.size()) continue;
      bool value = ((message.params.slot(p) >> bit) & 1u) != 0;
      if (inverted(info.paramNames[p], bit)) value = !value;
      bits.push_back({at % 2 == 0 ? at : at - 1, static_cast<size_t>(p), bit, value});
    }
  }
  // Two bits of a bi-phase code can first differ at one duration (a space
  // that runs into the next bit's): there the protocol's bit order decides.
  bool msb = inverted.msb();
  std::stable_sort(bits.begin(), bits.end(), [msb](const Bit& a, const Bit& b) {
    if (a.start != b.start) return a.start < b.start;
    if (a.param != b.param) return a.param < b.param;
    return msb ? a.bit > b.bit : a.bit < b.bit;
  });
  // A field is a run of bits of one parameter; a parameter sent in two
  // places (RC5's seventh function bit) gives two.
  for (size_t i = 0; i < bits.size();) {
    size_t j = i;
    while (j + 1 < bits.size() && bits[j + 1].param == bits[i].param) ++j;
    int slot = static_cast<int>(bits[i].param);
    FieldSpan span;
    // The parameter's name as the protocol's row gives it (D, OEM...).
    span.label = std::string(info.paramNames[slot]) + "=" +
                 std::to_string(message.params.slot(slot));
    span.repeatPart = repeat;
    span.first = bits[i].start;
    span.last = std::min(bits[j].start + 1, base.size() - 1);
    for (size_t k = i; k <= j; ++k) span.bits.push_back({bits[k].start, bits[k].value});
    if (j + 1 < bits.size() && bits[j + 1].start > span.first) {
      span.last = std::min(span.last, bits[j + 1].start - 1);
    }
    spans.push_back(span);
    i = j + 1;
  }
  return spans;
}

CodeView viewCode(const std::string& text) {
  CodeView view;
  irsignal::Signal signal;
  if (!irsignal::prontoToSignal(text, &signal, &view.problem)) return view;
  view.pronto = true;
  view.carrierHz = signal.carrierHz;
  view.once = signal.once;
  view.repeat = signal.repeat;
  measureCode(text, &view.timing);
  view.reading = irsignal::readSignal(signal);
  const irsignal::Decoded& decoded = view.reading.decoded;
  if (decoded.message.protocol == irsignal::Protocol::kUnknown) return view;

  // The first frame starts the once part, or the repeat part when the once
  // part is empty; a repeat part after a once part starts with a repeat
  // frame. Spans that run past a part (a capture whose last space merged
  // with the gap) are cut at its end. A capture read frame by frame has its
  // first message where its piece begins (after what was set aside).
  auto place = [&view](std::vector<FieldSpan> spans, bool inRepeatPart, size_t from) {
    const std::vector<uint32_t>& part = inRepeatPart ? view.repeat : view.once;
    for (FieldSpan& span : spans) {
      span.first += from;
      span.last += from;
      if (part.empty() || span.first >= part.size()) continue;
      span.repeatPart = inRepeatPart;
      span.last = std::min(span.last, part.size() - 1);
      view.fields.push_back(span);
    }
  };
  if (view.reading.byFrames) {
    for (const irsignal::Piece& piece : view.reading.pieces) {
      if (piece.kind != irsignal::Piece::kMessage) continue;
      // The pieces of the once part come first; each counts from its part.
      place(fieldSpans(piece.message, false), view.once.empty(), piece.begin);
      break;
    }
    return view;
  }
  if (decoded.onceEmpty) {
    place(fieldSpans(decoded.message, false), true, 0);
    return view;
  }
  place(fieldSpans(decoded.message, false), false, 0);
  if (!view.repeat.empty()) {
    place(fieldSpans(decoded.message, !irsignal::repeatFrameIsFrame(decoded.message.protocol)),
          true, 0);
  }
  return view;
}
