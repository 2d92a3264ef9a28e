// How the reading of one capture grows with its length: `irhost decode`'s
// work on a single Pronto code (read, decoded whole, read frame by frame,
// worded) for captures of 8 000 to 64 000 pairs, each shape at every length
// doubling. The target is linear reading: twice the pairs, at most 2.2
// times the time. Shapes: equal long bursts, random durations, and many
// short frames (messages, unread frames, glitches between them, a
// receiver's skew). Each figure is the median of interleaved runs of the
// process's cpu time, in process (other work on the machine moves it less
// than the clock); the run ends with the ratios of each doubling and the
// worst.
//
//   capture_length_bench [--runs=N] [--largest=PAIRS] [--only=WORD]
// --only runs the shapes whose name holds WORD.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "codes/code_protocol.h"
#include "irsignal/captures.h"
#include "irsignal/pronto.h"
#include "irsignal/protocols.h"

namespace {

using irsignal::Durations;
using irsignal::Protocol;

constexpr uint32_t kCarrierHz = 38000;
constexpr double kTargetRatio = 2.2;

// A message's first frame, in µs: its once part, or its repeat part where
// the frame is all repeat (Sony's).
Durations framesOf(Protocol protocol, irsignal::Params params) {
  irsignal::Signal signal;
  if (!irsignal::encode({protocol, params}, &signal)) {
    std::fprintf(stderr, "capture_length_bench: a message out of range\n");
    std::exit(1);
  }
  return signal.once.empty() ? signal.repeat : signal.once;
}

void append(Durations* out, const Durations& more) { out->insert(out->end(), more.begin(), more.end()); }

struct Shape {
  const char* name;
  uint32_t carrierHz;
  // `pairs` mark and space pairs (about: whole frames where it has frames).
  Durations (*make)(size_t pairs);
};

// As the issue measured it: every duration 4,163 periods of 67.6 kHz.
Durations equalBursts(size_t pairs) { return Durations(2 * pairs, 61583); }

// Any duration from 50 µs to 20 ms.
Durations randomDurations(size_t pairs) {
  std::mt19937 random(1);
  std::uniform_int_distribution<uint32_t> us(50, 20000);
  Durations d(2 * pairs);
  for (uint32_t& v : d) v = us(random);
  return d;
}

// Durations about an NEC bit's: frames that start like NEC's and go wrong.
Durations nearNec(size_t pairs) {
  std::mt19937 random(2);
  std::uniform_int_distribution<uint32_t> pick(0, 3);
  const uint32_t kinds[] = {564, 1692, 9024, 4512};
  Durations d(2 * pairs);
  for (uint32_t& v : d) v = kinds[pick(random)];
  return d;
}

// Different NEC1 messages one after another: a sequence of single frames.
Durations manyMessages(size_t pairs) {
  Durations d;
  for (uint32_t i = 0; d.size() < 2 * pairs; ++i) {
    append(&d, framesOf(Protocol::kNec1, {i % 256, 255 - i % 256, (i / 256) % 256}));
  }
  return d;
}

// One message with a stray pulse after each frame, and a frame no protocol
// reads after every fourth.
Durations framesAndJunk(size_t pairs) {
  irsignal::Params params;
  params.d = 1;
  params.f = 21;
  Durations frame = framesOf(Protocol::kSony12, params);
  Durations d;
  for (uint32_t i = 0; d.size() < 2 * pairs; ++i) {
    append(&d, frame);
    append(&d, {300, 20000});
    if (i % 4 == 3) append(&d, {2500, 2500, 900, 3000, 400, 30000});
  }
  return d;
}

// NEC1 frames of different messages, every mark 120 µs long and every space
// 120 µs short, as a slow receiver has them, with a glitch between frames.
Durations skewedFrames(size_t pairs) {
  Durations d;
  for (uint32_t i = 0; d.size() < 2 * pairs; ++i) {
    Durations frame = framesOf(Protocol::kNec1, {i % 256, 7, i % 199});
    for (size_t k = 0; k < frame.size(); ++k) {
      frame[k] = k % 2 == 0 ? frame[k] + 120 : frame[k] > 120 ? frame[k] - 120 : 1;
    }
    append(&d, frame);
    append(&d, {600, 20000});
  }
  return d;
}

const Shape kShapes[] = {
    {"equal long bursts", 67600, equalBursts},
    {"random durations", kCarrierHz, randomDurations},
    {"near NEC, never NEC", kCarrierHz, nearNec},
    {"many messages", kCarrierHz, manyMessages},
    {"frames and junk", kCarrierHz, framesAndJunk},
    {"skewed frames", kCarrierHz, skewedFrames},
};

std::string prontoOf(uint32_t carrierHz, Durations d) {
  if (d.size() % 2 != 0) d.push_back(100000);
  irsignal::Signal signal;
  signal.carrierHz = carrierHz;
  signal.once = std::move(d);
  std::string text, error;
  if (!irsignal::signalToPronto(signal, &text, &error)) {
    std::fprintf(stderr, "capture_length_bench: %s\n", error.c_str());
    std::exit(1);
  }
  return text;
}

// The ms of cpu one answer takes, as `irhost decode` gives it.
double answerMs(const std::string& code, std::string* answer) {
  std::clock_t start = std::clock();
  irsignal::Reading reading;
  if (!irsignal::readCode(code, &reading)) {
    std::fprintf(stderr, "capture_length_bench: a code did not read\n");
    std::exit(1);
  }
  *answer = readingLine(reading);
  return 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  size_t largest = 64000;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--runs=", 0) == 0) {
      runs = std::max(1, std::atoi(arg.c_str() + 7));
    } else if (arg.rfind("--largest=", 0) == 0) {
      // A Pronto code holds at most 65 535 pairs.
      largest = std::clamp(std::strtoul(arg.c_str() + 10, nullptr, 10), 16000ul, 64000ul);
    } else if (arg.rfind("--only=", 0) == 0) {
      only = arg.substr(7);
    } else {
      std::fprintf(stderr, "usage: capture_length_bench [--runs=N] [--largest=PAIRS] [--only=WORD]\n");
      return 2;
    }
  }
  std::vector<size_t> sizes;
  for (size_t pairs = 8000; pairs <= largest; pairs *= 2) sizes.push_back(pairs);

  std::printf("One capture read as irhost decode reads it, median of %d interleaved runs:\n", runs);
  double worst = 0;
  const char* worstShape = "";
  for (const Shape& shape : kShapes) {
    if (std::string(shape.name).find(only) == std::string::npos) continue;
    std::vector<std::string> codes;
    for (size_t pairs : sizes) codes.push_back(prontoOf(shape.carrierHz, shape.make(pairs)));
    std::vector<std::vector<double>> ms(sizes.size());
    std::string answer;
    for (int run = 0; run < runs; ++run) {
      for (size_t i = 0; i < sizes.size(); ++i) ms[i].push_back(answerMs(codes[i], &answer));
    }
    std::printf("  %-22s", shape.name);
    for (size_t i = 0; i < sizes.size(); ++i) {
      std::printf("  %zuk %7.2f ms", sizes[i] / 1000, median(ms[i]));
    }
    std::printf("\n  %-22s", "  2x the pairs:");
    for (size_t i = 1; i < sizes.size(); ++i) {
      double ratio = median(ms[i]) / median(ms[i - 1]);
      std::printf("  %5.2fx", ratio);
      if (ratio > worst) worst = ratio, worstShape = shape.name;
    }
    std::printf("\n  %-22s  %.100s%s (%zu characters)\n", "  answered:", answer.c_str(),
                answer.size() > 100 ? "..." : "", answer.size());
  }
  std::printf("Worst: %.2fx the time for 2x the pairs (%s); target: at most %.1fx\n", worst,
              worstShape, kTargetRatio);
  return 0;
}
