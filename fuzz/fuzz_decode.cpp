// Fuzz target: the protocol decoder on any bytes. The first byte picks how
// the rest is read: as Pronto text, as raw durations, as a protocol and its
// parameters, or as IRP text. Nothing may crash or read out of bounds; a
// named signal must be named alike when its message is rendered again;
// Pronto text read once must get the answer its signal gets; every message
// built from the bytes must decode to a message that renders the same; a
// capture read frame by frame names only messages that render as they were
// read; and IRP text that reads writes back to text that reads the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "irsignal/captures.h"
#include "irsignal/irp.h"
#include "irsignal/pronto.h"
#include "irsignal/protocols.h"

namespace {

[[noreturn]] void fail(const char* what, const irsignal::Message& message) {
  std::fprintf(stderr, "fuzz_decode: %s: %s\n", what, irsignal::describe(message).c_str());
  std::abort();
}

// Whether two parts go on the air alike but perhaps for their last
// duration: each within a carrier period of `carrierHz` (what no receiver
// tells apart, and what Pronto text rounds to; 30 µs without a carrier).
// Nokia's units of carrier periods and RC-MM's of microseconds differ by a
// microsecond or so.
bool allButLast(const irsignal::Durations& a, const irsignal::Durations& b, uint32_t carrierHz) {
  if (a.size() != b.size()) return false;
  uint32_t slack = carrierHz != 0 ? 1000000 / carrierHz + 1 : 30;
  for (size_t i = 0; i + 1 < a.size(); ++i) {
    if ((a[i] > b[i] ? a[i] - b[i] : b[i] - a[i]) > slack) return false;
  }
  return true;
}

// Whether `decoded`, the answer for `message`'s rendering `signal`, gives
// the message back: itself, exactly, or the message of a row it leaves its
// messages to, whose frames go on the air alike but for the gap after them
// (Nokia's frames are RC-MM's unless a part shows two of them 100 ms apart;
// a rendering has one in each part). A row sent once (NECx-f16) may leave
// its frame to one that sends it again while the key is held (NECx2): that
// one's repeat frames were never sent, so its repeat part is not held to
// them.
bool givesBack(const irsignal::Message& message, const irsignal::Signal& signal,
               const irsignal::Decoded& decoded) {
  irsignal::Signal again;
  bool other = decoded.message.protocol != message.protocol;
  bool repeatsUnsent = other && signal.repeat.empty();
  return irsignal::encode(decoded.message, &again) && decoded.onceIsFrame &&
         (decoded.repeatIsRepeatFrame || repeatsUnsent) &&
         allButLast(again.once, signal.once, signal.carrierHz) &&
         (repeatsUnsent || allButLast(again.repeat, signal.repeat, signal.carrierHz)) &&
         (other || (again.once == signal.once && again.repeat == signal.repeat));
}

// A named signal's message, rendered again, must decode to itself, as
// givesBack() allows.
void checkNamed(const irsignal::Decoded& decoded) {
  if (decoded.message.protocol == irsignal::Protocol::kUnknown) return;
  irsignal::Signal rendered;
  if (!irsignal::encode(decoded.message, &rendered))
    fail("a decoded message does not encode", decoded.message);
  if (!givesBack(decoded.message, rendered, irsignal::decode(rendered)))
    fail("a decoded message decodes otherwise", decoded.message);
}

// Whether two answers agree in everything they say.
bool sameAnswer(const irsignal::Decoded& a, const irsignal::Decoded& b) {
  return a.message == b.message && a.onceIsFrame == b.onceIsFrame && a.onceEmpty == b.onceEmpty &&
         a.repeatIsRepeatFrame == b.repeatIsRepeatFrame && a.extraFrames == b.extraFrames &&
         a.repeatFrames == b.repeatFrames && a.repeatCut == b.repeatCut &&
         a.nearMiss == b.nearMiss && a.repeatFramesOf == b.repeatFramesOf &&
         a.repeatParamsWhole == b.repeatParamsWhole && a.repeatParams == b.repeatParams;
}

uint32_t take(const uint8_t*& p, const uint8_t* end, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes && p < end; ++i) v |= uint32_t{*p++} << (8 * i);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* p = data + 1;
  const uint8_t* end = data + size;
  switch (data[0] % 4) {
    case 0: {  // Pronto text: read once, as a signal would be read
      irsignal::Decoded decoded;
      std::string_view text(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p));
      if (!irsignal::decodePronto(text, &decoded)) break;
      checkNamed(decoded);
      irsignal::Signal signal;
      if (!irsignal::prontoToSignal(text, &signal))
        fail("decodePronto reads a text prontoToSignal refuses", decoded.message);
      if (!sameAnswer(decoded, irsignal::decode(signal))) {
        fail("decodePronto answers otherwise than decode() of the signal", decoded.message);
      }
      // Read as a capture: the same answer from the text and the signal.
      irsignal::Reading reading;
      if (!irsignal::readCode(text, &reading)) fail("readCode refuses what decodePronto reads", {});
      if (!sameAnswer(reading.decoded, irsignal::readSignal(signal).decoded)) {
        fail("readCode answers otherwise than readSignal()", reading.decoded.message);
      }
      break;
    }
    case 1: {  // durations: carrier, split point, scale, then 16-bit values
      irsignal::Signal signal;
      signal.carrierHz = take(p, end, 2) * 4;
      uint32_t split = take(p, end, 1);
      uint32_t scale = 1 + take(p, end, 1) % 4;
      irsignal::Durations all;
      while (end - p >= 2) all.push_back(take(p, end, 2) * scale);
      size_t onceCount = std::min<size_t>(all.size(), 2 * split) & ~size_t{1};
      signal.once.assign(all.begin(), all.begin() + onceCount);
      signal.repeat.assign(all.begin() + onceCount, all.end());
      if (signal.repeat.size() % 2 != 0) signal.repeat.pop_back();
      checkNamed(irsignal::decode(signal));
      // Frame by frame: each message found renders, and decodes to itself.
      irsignal::Reading reading = irsignal::readSignal(signal);
      for (const irsignal::Piece& piece : reading.pieces) {
        if (piece.kind != irsignal::Piece::kMessage) continue;
        irsignal::Decoded named;
        named.message = piece.message;
        checkNamed(named);
      }
      (void)irsignal::describeStructure(reading.structure);
      break;
    }
    case 3: {  // IRP text: what reads writes back to text that reads alike
      std::string_view text(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p));
      irsignal::irp::Protocol parsed, again;
      std::string error;
      if (!irsignal::irp::parse(text, &parsed, &error)) break;
      std::string written = irsignal::irp::write(parsed);
      if (!irsignal::irp::parse(written, &again, &error) ||
          irsignal::irp::write(again) != written) {
        fail("IRP text does not read back as written", {});
      }
      break;
    }
    default: {  // a message: decode(encode(x)) renders as x does
      irsignal::Message message;
      message.protocol =
          static_cast<irsignal::Protocol>(1 + take(p, end, 1) % (irsignal::kProtocolCount - 1));
      const irsignal::ProtocolInfo& info = irsignal::protocolInfo(message.protocol);
      for (int slot = 0; slot < irsignal::kParamSlots; ++slot) {
        uint64_t span = uint64_t{info.maxima.slot(slot)} - info.minima.slot(slot) + 1;
        message.params.slot(slot) =
            info.minima.slot(slot) + static_cast<uint32_t>(take(p, end, 4) % span);
      }
      irsignal::Signal signal;
      if (!irsignal::encode(message, &signal)) fail("a message in range does not encode", message);
      irsignal::Decoded decoded = irsignal::decode(signal);
      if (!givesBack(message, signal, decoded)) {
        fail("an encoded message does not decode to itself", message);
      }
      // Through Pronto text too, in carrier periods (which a signal without
      // a carrier has none of).
      std::string text;
      irsignal::Decoded fromText;
      if (signal.carrierHz != 0 &&
          (!irsignal::signalToPronto(signal, &text) || !irsignal::decodePronto(text, &fromText) ||
           fromText.message != decoded.message)) {
        fail("an encoded message does not decode from Pronto text", message);
      }
      break;
    }
  }
  return 0;
}
