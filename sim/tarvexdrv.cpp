// The simulated transceiver driver: a driver module with the eleven TARVEX
// entry points that behaves like plugged-in transceivers. It opens the
// devices it is told are connected, checks and logs the Pronto hex codes it
// is asked to send, hands out learned codes from a queue file, and fails on
// demand in every way the plug-in must survive. Settings come from the
// environment or a file (sim_config.h) and, for tests, from the extra
// tarvexSim* exports at the end, which use the C calling convention.
//
// Built as variants too: TARVEX_SIM_WITHOUT_OPENEX leaves TARVEXOpenEx out,
// TARVEX_SIM_WITHOUT_LEARN leaves TARVEXLearnIR (a required entry) out.
#include "tarvexdrv.h"

#include <stdint.h>
#include <string.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "irsignal/pronto.h"
#include "sim_config.h"
#include "sim_os.h"

#if defined(_WIN32)
#define SIM_EXPORT extern "C" __declspec(dllexport)  // undecorated: linked with --kill-at
#else
#define SIM_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Every entry point of the interface's list, declared with the list's type:
// a definition below whose arguments, result or calling convention differ
// does not compile. A variant leaves a definition out, and with it the export.
#define SIM_DECLARE_ENTRY(name, required, type) SIM_EXPORT std::remove_pointer_t<type> name;
TARVEX_DRIVER_ENTRY_POINTS(SIM_DECLARE_ENTRY)
#undef SIM_DECLARE_ENTRY

namespace {

// The entry points by number (kTARVEXOpen, ...) and by name, for the call
// counters.
enum Entry {
#define SIM_ENTRY_NUMBER(name, required, type) k##name,
  TARVEX_DRIVER_ENTRY_POINTS(SIM_ENTRY_NUMBER)
#undef SIM_ENTRY_NUMBER
      kEntryCount
};

const char* const kEntryNames[kEntryCount] = {
#define SIM_ENTRY_NAME(name, required, type) #name,
    TARVEX_DRIVER_ENTRY_POINTS(SIM_ENTRY_NAME)
#undef SIM_ENTRY_NAME
};

constexpr TarvexHandle kFirstHandle = 0x1000;
constexpr size_t kLearnBufferSize = 2048;
constexpr uint32_t kLearnPollMs = 10;
constexpr size_t kLoggedCodeChars = 24;

struct OpenedDevice {
  TarvexHandle handle;
  std::string name;
};

struct State {
  bool configured = false;  // settings are read on first use after a load
  sim::Config config;
  uint32_t calls[kEntryCount] = {};
  uint32_t transmitted = 0;  // good transmits
  std::vector<OpenedDevice> opened;
  TarvexHandle nextHandle = kFirstHandle;
  std::string lastDeviceName;  // of the last open
  TarvexHandle lastClosed = 0;
  TarvexHandle lastTransmitHandle = 0;
  int32_t lastRepeats = 0;
  std::string lastCode;
  std::string lastLine;
  uintptr_t learnCallbackData = 0;
  int32_t learnAbortWord = 0;
  TarvexHandle lastLearnHandle = 0;
  uint32_t progressCalls = 0;
};

std::mutex stateMutex;

// The learn's clock: the system's, or one a test has handed over. Unlike
// the state it survives a reset. Guarded by stateMutex.
struct LearnClock {
  uint64_t (*nowMs)(void);
  void (*sleepMs)(uint32_t ms);
};
LearnClock learnClock = {sim::nowMs, sim::sleepMs};

// The state, with its settings read. Call with stateMutex held.
State& state() {
  static State s;
  if (!s.configured) {
    s.config = sim::configFromEnvironment();
    s.configured = true;
  }
  return s;
}

// Counts a call and returns its 1-based number.
uint32_t countCall(Entry entry) {
  std::lock_guard<std::mutex> lock(stateMutex);
  return ++state().calls[entry];
}

const OpenedDevice* findOpened(const State& s, TarvexHandle handle) {
  for (const OpenedDevice& d : s.opened) {
    if (d.handle == handle) return &d;
  }
  return nullptr;
}

std::string decimal(uint64_t value) {
  char digits[24];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  std::string out;
  while (n > 0) out += digits[--n];
  return out;
}

std::string signedDecimal(int32_t value) {
  if (value >= 0) return decimal(static_cast<uint64_t>(value));
  return "-" + decimal(static_cast<uint64_t>(-static_cast<int64_t>(value)));
}

// The length of one pass of a code (once part and repeat part) in tenths of
// a millisecond, rounded: its periods times the carrier word times 0.241246 µs.
uint64_t durationTenthsMs(const irsignal::ProntoCode& code) {
  double tenths = static_cast<double>(code.periods) * code.carrierWord * 0.241246 / 100.0;
  return static_cast<uint64_t>(tenths + 0.5);
}

// "tarvexdrv: sent to <device> repeats=<n> carrier=<hz> Hz duration=<ms> ms code=<text>..."
std::string transmitLine(const std::string& device, int32_t repeats, const char* code,
                         const irsignal::ProntoCode& decoded) {
  uint64_t tenths = durationTenthsMs(decoded);
  std::string text = code;
  size_t start = text.find_first_not_of(" \t\r\n");
  text = start == std::string::npos ? std::string() : text.substr(start);
  std::string shown = text.substr(0, kLoggedCodeChars);
  if (text.size() > kLoggedCodeChars) shown += "...";
  return "tarvexdrv: sent to " + device + " repeats=" + signedDecimal(repeats) +
         " carrier=" + decimal(irsignal::prontoCarrierHz(decoded.carrierWord)) +
         " Hz duration=" + decimal(tenths / 10) + "." + decimal(tenths % 10) + " ms code=" + shown;
}

TarvexHandle openDevice(Entry entry, const char* name) {
  uint32_t error = 0;
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    State& s = state();
    ++s.calls[entry];
    s.lastDeviceName = name != nullptr ? name : "";
    bool connected = false;
    for (const std::string& device : s.config.devices) {
      if (name != nullptr && device == name) connected = true;
    }
    if (s.config.openError != 0) {
      error = s.config.openError;
    } else if (!connected) {
      error = kTarvexErrorNotConnected;
    } else {
      TarvexHandle handle = s.config.openResultZero ? 0 : s.nextHandle++;
      s.opened.push_back(OpenedDevice{handle, name});
      return handle;
    }
  }
  // Last, so that nothing after it can change the thread's last-error code.
  sim::setLastError(error);
  return kTarvexBadHandle;
}

#if !defined(TARVEX_SIM_WITHOUT_LEARN)
// Takes the first code of the queue file and rewrites the file without it.
// Blank lines before it go too. False when nothing is queued.
bool takeQueuedCode(const std::string& queue, std::string* code) {
  std::string text;
  if (queue.empty() || !sim::readFile(queue, &text)) return false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    size_t next = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(start, (end == std::string::npos ? text.size() : end) - start);
    size_t b = line.find_first_not_of(" \t\r");
    if (b != std::string::npos) {
      size_t e = line.find_last_not_of(" \t\r");
      *code = line.substr(b, e - b + 1);
      sim::writeFile(queue, text.substr(next));
      return true;
    }
    start = next;
  }
  return false;
}

// Puts a learned code into the plug-in's buffer: NUL-terminated and cut to
// fit, or, as a fault, all 2048 bytes of text (padded with blanks) and no NUL.
void fillLearnBuffer(char* buffer, const std::string& code, bool noNul) {
  if (noNul) {
    size_t n = code.size() < kLearnBufferSize ? code.size() : kLearnBufferSize;
    memcpy(buffer, code.data(), n);
    memset(buffer + n, ' ', kLearnBufferSize - n);
    return;
  }
  size_t n = code.size() < kLearnBufferSize - 1 ? code.size() : kLearnBufferSize - 1;
  memcpy(buffer, code.data(), n);
  buffer[n] = '\0';
}

void learnEnded(int32_t abortWord) {
  std::lock_guard<std::mutex> lock(stateMutex);
  state().learnAbortWord = abortWord;
}
#endif

}  // namespace

// ---------------------------------------------------------------------------
// The driver's entry points.

SIM_EXPORT TarvexHandle TARVEX_DRV_CALL TARVEXOpen(const char* deviceName) {
  return openDevice(kTARVEXOpen, deviceName);
}

#if !defined(TARVEX_SIM_WITHOUT_OPENEX)
SIM_EXPORT TarvexHandle TARVEX_DRV_CALL TARVEXOpenEx(const char* deviceName, uintptr_t, uintptr_t,
                                                     uintptr_t) {
  return openDevice(kTARVEXOpenEx, deviceName);
}
#endif

SIM_EXPORT int32_t TARVEX_DRV_CALL TARVEXClose(TarvexHandle device) {
  std::lock_guard<std::mutex> lock(stateMutex);
  State& s = state();
  ++s.calls[kTARVEXClose];
  s.lastClosed = device;
  for (size_t i = 0; i < s.opened.size(); ++i) {
    if (s.opened[i].handle == device) {
      s.opened.erase(s.opened.begin() + static_cast<std::ptrdiff_t>(i));
      return 1;
    }
  }
  return 0;
}

SIM_EXPORT int32_t TARVEX_DRV_CALL TARVEXGetDrvInfo(uint32_t* interfaceVersion) {
  std::lock_guard<std::mutex> lock(stateMutex);
  State& s = state();
  uint32_t call = ++s.calls[kTARVEXGetDrvInfo];
  if (s.config.failDrvInfo.has(call) || interfaceVersion == nullptr) return 0;
  *interfaceVersion = s.config.interfaceVersion;
  return 1;
}

SIM_EXPORT int32_t TARVEX_DRV_CALL TARVEXGetDrvVersion(uint32_t* driverVersion) {
  std::lock_guard<std::mutex> lock(stateMutex);
  State& s = state();
  ++s.calls[kTARVEXGetDrvVersion];
  if (driverVersion == nullptr) return 0;
  *driverVersion = s.config.driverVersion;
  return 1;
}

// Device information and configuration blocks are not simulated: these
// answer failure and touch nothing.
SIM_EXPORT int32_t TARVEX_DRV_CALL TARVEXGetTARVEXInfo(TarvexHandle, void*) {
  countCall(kTARVEXGetTARVEXInfo);
  return 0;
}

SIM_EXPORT int32_t TARVEX_DRV_CALL TARVEXGetTARVEXConfig(TarvexHandle, void*) {
  countCall(kTARVEXGetTARVEXConfig);
  return 0;
}

SIM_EXPORT int32_t TARVEX_DRV_CALL TARVEXSetTARVEXConfig(TarvexHandle, const void*) {
  countCall(kTARVEXSetTARVEXConfig);
  return 0;
}

// Nothing is ever received, so the callback is accepted and never called.
SIM_EXPORT int32_t TARVEX_DRV_CALL TARVEXSetReceiveCallback(TarvexHandle device, void*, uintptr_t) {
  std::lock_guard<std::mutex> lock(stateMutex);
  State& s = state();
  ++s.calls[kTARVEXSetReceiveCallback];
  return findOpened(s, device) != nullptr ? 1 : 0;
}

SIM_EXPORT int32_t TARVEX_DRV_CALL TARVEXTransmitIR(TarvexHandle device, const char* code,
                                                    uint32_t format, int32_t repeats, uintptr_t,
                                                    uintptr_t, uintptr_t, uintptr_t) {
  std::string line;
  std::string log;
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    State& s = state();
    uint32_t call = ++s.calls[kTARVEXTransmitIR];
    s.lastTransmitHandle = device;
    s.lastRepeats = repeats;
    s.lastCode = code != nullptr ? code : "";
    const OpenedDevice* opened = findOpened(s, device);
    irsignal::ProntoCode decoded;
    if (opened == nullptr || format != kTarvexCodeFormatText || code == nullptr ||
        irsignal::readPronto(code, strlen(code), &decoded, nullptr, 0) !=
            irsignal::ProntoError::kNone ||
        s.config.transmitFail.has(call)) {
      return 0;
    }
    line = transmitLine(opened->name, repeats, code, decoded);
    s.lastLine = line;
    ++s.transmitted;
    log = sim::logFile(s.config);
  }
  // A log that cannot be written does not make the send fail.
  if (!log.empty()) sim::appendFile(log, line + "\n");
  return 1;
}

#if !defined(TARVEX_SIM_WITHOUT_LEARN)
SIM_EXPORT int32_t TARVEX_DRV_CALL TARVEXLearnIR(TarvexHandle device, uint32_t format, char* buffer,
                                                 TarvexLearnProgress progress,
                                                 uintptr_t callbackData,
                                                 volatile int32_t* abortWord, uintptr_t, uintptr_t,
                                                 uintptr_t) {
  sim::Config config;
  LearnClock clock;
  bool known = false;
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    State& s = state();
    clock = learnClock;
    ++s.calls[kTARVEXLearnIR];
    s.learnCallbackData = callbackData;
    s.learnAbortWord = 0;
    s.lastLearnHandle = device;
    config = s.config;
    known = findOpened(s, device) != nullptr;
  }
  if (!known || format != kTarvexCodeFormatText || buffer == nullptr || config.learnFail) {
    return 0;
  }

  // Wait for the delay to pass and a code to be queued, polling the abort
  // word, which another thread writes.
  uint64_t start = clock.nowMs();
  uint64_t abortSeenAt = 0;
  bool abortSeen = false;
  for (;;) {
    int32_t abort = abortWord != nullptr ? __atomic_load_n(abortWord, __ATOMIC_SEQ_CST) : 0;
    uint64_t now = clock.nowMs();
    if (abort != 0) {
      if (!abortSeen) {
        abortSeen = true;
        abortSeenAt = now;
      }
      if (now - abortSeenAt >= config.learnIgnoreAbortMs) {
        learnEnded(abort);
        return 0;
      }
    }
    if (now - start >= config.learnDelayMs) {
      std::string code;
      bool taken;
      {
        std::lock_guard<std::mutex> lock(stateMutex);
        taken = takeQueuedCode(config.learnQueue, &code);
      }
      if (taken) {
        fillLearnBuffer(buffer, code, config.learnNoNul);
        learnEnded(abort);
        return 1;
      }
    }
    if (progress != nullptr) {
      {
        std::lock_guard<std::mutex> lock(stateMutex);
        ++state().progressCalls;
      }
      // The callback takes 32-bit values: the data goes on as its low half.
      progress(static_cast<uint32_t>(callbackData), static_cast<uint32_t>(now - start),
               abort != 0 ? 1u : 0u, 0);
    }
    clock.sleepMs(kLearnPollMs);
  }
}
#endif

// ---------------------------------------------------------------------------
// Scripting the simulator in-process (tests). Texts returned stay valid
// until the next call that changes them.

// Reads the environment (and its config file) afresh, closes every device
// and clears every counter, as a fresh load would.
SIM_EXPORT void tarvexSimReset(void) {
  std::lock_guard<std::mutex> lock(stateMutex);
  State& s = state();
  s = State();
  state();
}

// Like tarvexSimReset, but every key at its default: the environment and
// any config file are ignored.
SIM_EXPORT void tarvexSimDefaults(void) {
  std::lock_guard<std::mutex> lock(stateMutex);
  State& s = state();
  s = State();
  s.configured = true;
}

// Runs every later learn's delay, polls and ignored abort on another clock:
// `nowMs` gives milliseconds from any start, never going back, and `sleepMs`
// lets that many of them pass. A null `nowMs` or `sleepMs` gives the system's
// clock back. A reset keeps the clock; a learn already running keeps its own.
SIM_EXPORT void tarvexSimUseClock(uint64_t (*nowMs)(void), void (*sleepMs)(uint32_t)) {
  std::lock_guard<std::mutex> lock(stateMutex);
  if (nowMs == nullptr || sleepMs == nullptr) {
    learnClock = LearnClock{sim::nowMs, sim::sleepMs};
  } else {
    learnClock = LearnClock{nowMs, sleepMs};
  }
}

// Sets one key as the environment would (without the TARVEX_SIM_ prefix);
// null restores its default. 1 when taken, 0 for an unknown key or a bad value.
SIM_EXPORT int tarvexSimSet(const char* key, const char* value) {
  if (key == nullptr) return 0;
  std::lock_guard<std::mutex> lock(stateMutex);
  return sim::applyKey(&state().config, key, value) ? 1 : 0;
}

// Calls of one entry point by name since the load or reset; null: of all.
SIM_EXPORT uint32_t tarvexSimCalls(const char* entryPoint) {
  std::lock_guard<std::mutex> lock(stateMutex);
  const State& s = state();
  uint32_t total = 0;
  for (int e = 0; e < kEntryCount; ++e) {
    if (entryPoint == nullptr) {
      total += s.calls[e];
    } else if (strcmp(entryPoint, kEntryNames[e]) == 0) {
      return s.calls[e];
    }
  }
  return total;
}

// Good transmits (each one logged).
SIM_EXPORT uint32_t tarvexSimTransmitCount(void) {
  std::lock_guard<std::mutex> lock(stateMutex);
  return state().transmitted;
}

// Devices open now.
SIM_EXPORT uint32_t tarvexSimOpenCount(void) {
  std::lock_guard<std::mutex> lock(stateMutex);
  return static_cast<uint32_t>(state().opened.size());
}

// The device name of the last open, and the handle of the last close.
SIM_EXPORT const char* tarvexSimLastDeviceName(void) {
  std::lock_guard<std::mutex> lock(stateMutex);
  return state().lastDeviceName.c_str();
}

SIM_EXPORT intptr_t tarvexSimLastClosed(void) {
  std::lock_guard<std::mutex> lock(stateMutex);
  return state().lastClosed;
}

// The last transmit call's handle, repeat count and code, good or not.
SIM_EXPORT intptr_t tarvexSimLastHandle(void) {
  std::lock_guard<std::mutex> lock(stateMutex);
  return state().lastTransmitHandle;
}

SIM_EXPORT int32_t tarvexSimLastRepeats(void) {
  std::lock_guard<std::mutex> lock(stateMutex);
  return state().lastRepeats;
}

SIM_EXPORT const char* tarvexSimLastCode(void) {
  std::lock_guard<std::mutex> lock(stateMutex);
  return state().lastCode.c_str();
}

// The transmit log line of the last good transmit, without its line end.
SIM_EXPORT const char* tarvexSimLastLine(void) {
  std::lock_guard<std::mutex> lock(stateMutex);
  return state().lastLine.c_str();
}

// The last learn's callback data, the abort word it last read when it
// returned, and progress callbacks made since the load or reset.
SIM_EXPORT uintptr_t tarvexSimLearnCallbackData(void) {
  std::lock_guard<std::mutex> lock(stateMutex);
  return state().learnCallbackData;
}

SIM_EXPORT int32_t tarvexSimLearnAbortWord(void) {
  std::lock_guard<std::mutex> lock(stateMutex);
  return state().learnAbortWord;
}

// The handle the last learn was called with.
SIM_EXPORT intptr_t tarvexSimLastLearnHandle(void) {
  std::lock_guard<std::mutex> lock(stateMutex);
  return state().lastLearnHandle;
}

SIM_EXPORT uint32_t tarvexSimProgressCalls(void) {
  std::lock_guard<std::mutex> lock(stateMutex);
  return state().progressCalls;
}
