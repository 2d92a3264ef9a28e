// The protocol wording of codes. A listing words every code of a file, so
// the message text is built by hand into one string rather than through
// printf or a string per parameter.
#include "code_protocol.h"

#include <cstdint>

namespace {

using irsignal::Decoded;
using irsignal::Protocol;

using irsignal::appendParams;

// Nearly every wording here branches on these two tests, and isNamed() is asked first, so a code
// for which both hold is worded by its message and not by its repeat frames.
bool isNamed(const Decoded& d) { return d.message.protocol != Protocol::kUnknown; }
bool isRepeatFramesAlone(const Decoded& d) { return d.repeatFramesOf != Protocol::kUnknown; }

// A run of frames in one part: the first frame (when `withFirst`) and
// `repeats` repeat frames, the last of them perhaps cut short.
std::string framesText(Protocol protocol, bool withFirst, uint32_t repeats, bool cut) {
  std::string text;
  // Where the repeat frame is the frame itself, the first frame and its repeats can't be told
  // apart, so they are counted together: withFirst and 2 repeats give "the frame 3 times".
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
  // The sum is taken before the comparison, so a run of one frame in all reads ", cut short" and a
  // longer one ", the last cut short".
  if (cut) text += repeats + (withFirst ? 1 : 0) == 1 ? ", cut short" : ", the last cut short";
  return text;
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
  // For repeat frames alone the message names no protocol, so the wording follows repeatFramesOf;
  // when that is unknown too there are no parts to tell.
  Protocol protocol = isNamed(d) ? d.message.protocol : d.repeatFramesOf;
  if (protocol == Protocol::kUnknown) return "";
  // The part that opens the code holds the first frame, but for repeat
  // frames alone; either way extraFrames repeat frames after it.
  bool first = isNamed(d);
  // With an empty once part the repeat part opens the code, so the first frame, the extra frames
  // and the cut are all told of it.
  if (d.onceEmpty) {
    return "once: nothing; repeat: " + framesText(protocol, first, d.extraFrames, d.repeatCut);
  }
  // A cut is told only of the repeat part, hence the fixed false for the once part.
  std::string text = "once: " + framesText(protocol, first, d.extraFrames, false) + "; repeat: ";
  text +=
      d.repeatFrames == 0 ? "nothing" : framesText(protocol, false, d.repeatFrames, d.repeatCut);
  return text;
}

bool sendsAsProtocol(const Decoded& d) {
  if (!isNamed(d)) return false;
  if (d.onceIsFrame && d.repeatIsRepeatFrame) return true;
  // Extra frames rule this form out: with extraFrames 2, one pass already sends three frames, more
  // than a short press would.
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
