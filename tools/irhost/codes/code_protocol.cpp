// The protocol wording of codes. A listing words every code of a file, so
// the message text is built by hand into one string rather than through
// printf or a string per parameter.
#include "codes/code_protocol.h"

#include <cstdint>
#include <vector>

namespace {

using irsignal::Decoded;
using irsignal::Protocol;

using irsignal::appendParams;

bool isNamed(const Decoded& d) { return d.message.protocol != Protocol::kUnknown; }
bool isRepeatFramesAlone(const Decoded& d) { return d.repeatFramesOf != Protocol::kUnknown; }

// A run of frames in one part: the first frame (when `withFirst`) and
// `repeats` repeat frames, the last of them perhaps cut short.
std::string framesText(Protocol protocol, bool withFirst, uint32_t repeats, bool cut) {
  std::string text;
  if (irsignal::repeatFrameIsFrame(protocol)) {
    uint32_t frames = repeats + (withFirst ? 1 : 0);
    text = frames == 1 ? "the frame" : "the frame " + std::to_string(frames) + " times";
  } else if (withFirst) {
    text = "the frame";
    if (repeats == 1) text += " and a repeat frame";
    if (repeats > 1) text += " and " + std::to_string(repeats) + " repeat frames";
  } else {
    text = repeats == 1 ? "the repeat frame" : std::to_string(repeats) + " repeat frames";
  }
  if (cut) text += repeats + (withFirst ? 1 : 0) == 1 ? ", cut short" : ", the last cut short";
  return text;
}

// "39.2 kHz", "48 kHz".
std::string kiloHertz(uint32_t hz) {
  std::string text = std::to_string(hz / 1000);
  if (hz % 1000 != 0) text += "." + std::to_string(hz % 1000 / 100);
  return text + " kHz";
}

// Where a code of one frame a part is named by its carrier alone (a lone
// NEC frame at 40 kHz is Pioneer's, at 38 kHz NEC2's): the row it is told
// from, and the rule that tells it. "" where the frames say more.
std::string carrierNote(const irsignal::Reading& r) {
  const Decoded& d = r.decoded;
  if (!isNamed(d) || !r.sequence.empty() || d.extraFrames != 0 || d.repeatFrames > 1) return "";
  Protocol twin = irsignal::carrierTwin(d.message);
  if (twin == Protocol::kUnknown) return "";
  const irsignal::ProtocolInfo& info = irsignal::protocolInfo(d.message.protocol);
  std::string rule = info.carrierFrom != 0 ? "from " + kiloHertz(info.carrierFrom)
                                           : "below " + kiloHertz(info.carrierBelow);
  return std::string(irsignal::protocolInfo(twin).name) + " sends the same frame: " + info.name +
         " by its carrier, " + rule;
}

}  // namespace

void appendMessageText(std::string* out, const Decoded& decoded) {
  if (isNamed(decoded)) {
    out->append(irsignal::protocolInfo(decoded.message.protocol).name);
    appendParams(out, decoded.message.protocol, decoded.message.params);
  } else if (isRepeatFramesAlone(decoded)) {
    out->append(irsignal::protocolInfo(decoded.repeatFramesOf).name);
    if (decoded.repeatParamsWhole) {
      appendParams(out, decoded.repeatFramesOf, decoded.repeatParams);
      out->append(", repeat frames alone");
    } else {
      out->append(" repeat frames alone, without the parameters");
    }
  } else {
    out->append("unknown");
  }
}

std::string partsText(const Decoded& d) {
  Protocol protocol = isNamed(d) ? d.message.protocol : d.repeatFramesOf;
  if (protocol == Protocol::kUnknown) return "";
  // The part that opens the code holds the first frame, but for repeat
  // frames alone; either way extraFrames repeat frames after it.
  bool first = isNamed(d);
  if (d.onceEmpty) {
    return "once: nothing; repeat: " + framesText(protocol, first, d.extraFrames, d.repeatCut);
  }
  std::string text = "once: " + framesText(protocol, first, d.extraFrames, false) + "; repeat: ";
  text +=
      d.repeatFrames == 0 ? "nothing" : framesText(protocol, false, d.repeatFrames, d.repeatCut);
  return text;
}

bool sendsAsProtocol(const Decoded& d) {
  if (!isNamed(d)) return false;
  if (d.onceIsFrame && d.repeatIsRepeatFrame) return true;
  return d.onceEmpty && d.extraFrames == 0 && !d.repeatCut &&
         irsignal::repeatFrameIsFrame(d.message.protocol);
}

std::string decodeLine(const Decoded& decoded) {
  std::string line;
  appendMessageText(&line, decoded);
  if (isNamed(decoded) || isRepeatFramesAlone(decoded)) {
    line += " (" + partsText(decoded) + ")";
  } else if (decoded.nearMiss != Protocol::kUnknown) {
    line += " (near ";
    line += irsignal::protocolInfo(decoded.nearMiss).name;
    line +=
        ": its frames' layout, but a duration, a check or a value out of range that is not "
        "the protocol's)";
  }
  return line;
}

std::string readingNotes(const irsignal::Reading& r) {
  std::vector<std::string> notes;
  auto count = [](uint32_t n, const char* one, const char* many) {
    return n == 1 ? std::string(one) : std::to_string(n) + " " + many;
  };
  if (r.unreadFrames != 0) {
    notes.push_back(count(r.unreadFrames, "a frame no protocol reads", "frames no protocol reads") +
                    " set aside");
  }
  if (r.glitches != 0)
    notes.push_back(count(r.glitches, "a stray pulse", "stray pulses") + " set aside");
  if (r.leadOutShort) notes.push_back("the last gap cut short");
  if (r.looped) notes.push_back("read as one turn of a loop, its first pulse closing it");
  std::string carrier = carrierNote(r);
  if (!carrier.empty()) notes.push_back(carrier);
  if (r.skewUs != 0) {
    uint32_t us = static_cast<uint32_t>(r.skewUs < 0 ? -r.skewUs : r.skewUs);
    notes.push_back(std::string("read with marks ") + std::to_string(us) +
                    (r.skewUs > 0 ? " us shorter and spaces " : " us longer and spaces ") +
                    std::to_string(us) + (r.skewUs > 0 ? " us longer" : " us shorter") +
                    ", as the receiver skewed them");
  }
  std::string text;
  for (const std::string& note : notes) text += (text.empty() ? "" : "; ") + note;
  return text;
}

// "Gree power=on mode=heat temp=23 fan=auto ... (8 bytes 6C 07 60 50 0B 40
// 00 10, checksum good)": the family, its settings as encode takes them,
// and the state.
std::string airConLine(const irsignal::AirConState& a) {
  std::string line = a.family;
  std::string settings = irsignal::airConSettingsText(a.settings);
  if (!settings.empty()) line += " " + settings;
  static const char* const kHex = "0123456789ABCDEF";
  line += " (" + std::to_string(a.bytes.size()) + " bytes";
  for (uint8_t b : a.bytes) {
    line += ' ';
    line += kHex[b >> 4];
    line += kHex[b & 0xF];
  }
  return line + ", checksum good)";
}

std::string readingLine(const irsignal::Reading& r) {
  if (r.airCon.family != nullptr) return airConLine(r.airCon);
  // What was set aside matters only beside what was read.
  std::string notes = r.named() ? readingNotes(r) : "";
  if (r.sequence.empty()) {
    std::string line = decodeLine(r.decoded);
    std::string structure = irsignal::describeStructure(r.structure);
    if (!r.named() && !isRepeatFramesAlone(r.decoded) && !structure.empty()) {
      return line + ": " + structure;
    }
    if (notes.empty()) return line;
    if (isNamed(r.decoded) || isRepeatFramesAlone(r.decoded)) {
      line.pop_back();  // the parts' closing parenthesis
      return line + "; " + notes + ")";
    }
    return line + " (" + notes + ")";
  }
  std::string line;
  Protocol previous = Protocol::kUnknown;
  for (const irsignal::Piece& piece : r.sequence) {
    if (!line.empty()) line += ", then ";
    const char* name = irsignal::protocolInfo(piece.message.protocol).name;
    if (piece.kind == irsignal::Piece::kRepeatFrames) {
      // "NECx1 repeat frame", "JVC 3 repeat frames, the last cut short"
      line += name;
      line += piece.frames == 1 ? " repeat frame"
                                : " " + std::to_string(piece.frames) + " repeat frames";
      if (piece.cut) line += piece.frames == 1 ? ", cut short" : ", the last cut short";
      previous = Protocol::kUnknown;
      continue;
    }
    if (piece.message.protocol != previous) line += name;
    previous = piece.message.protocol;
    std::string params;
    appendParams(&params, piece.message.protocol, piece.message.params);
    line += line.back() == ' ' ? params.substr(1) : params;
    if (piece.frames > 1) {
      line += " (" + framesText(piece.message.protocol, true, piece.frames - 1, piece.cut) + ")";
    }
  }
  if (!notes.empty()) line += " (" + notes + ")";
  return line;
}

void appendListColumn(std::string* out, const Decoded& decoded) {
  appendMessageText(out, decoded);
  if (isNamed(decoded) || isRepeatFramesAlone(decoded)) {
    if (sendsAsProtocol(decoded)) return;
    out->append(" (");
    out->append(partsText(decoded));
    out->push_back(')');
  } else if (decoded.nearMiss != Protocol::kUnknown) {
    out->append(" (near ");
    out->append(irsignal::protocolInfo(decoded.nearMiss).name);
    out->push_back(')');
  }
}

void appendListColumn(std::string* out, const irsignal::Reading& r) {
  if (r.airCon.family != nullptr) {
    // The family and its settings but those that are off (power always).
    out->append(r.airCon.family);
    for (const irsignal::AirConSetting& s : r.airCon.settings) {
      if (s.value == "off" && s.name != "power") continue;
      out->append(" " + s.name + "=" + s.value);
    }
    return;
  }
  if (!r.sequence.empty()) {
    out->append(readingLine(r));
    return;
  }
  size_t start = out->size();
  appendListColumn(out, r.decoded);
  std::string notes = r.named() ? readingNotes(r) : "";
  if (notes.empty()) return;
  if (out->size() > start && out->back() == ')') {
    out->insert(out->size() - 1, "; " + notes);
  } else {
    out->append(" (" + notes + ")");
  }
}
