// The trace reader: what it finds in the plug-in's traces of a send and of
// a refused open, however the text is cut into pieces, and that a text
// without a line end is not taken for part of the next.
#include "plugin/trace_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Ends without a line end, so in the traces below the next text starts right after its last word,
// as in "0E4ATx_Repeats = 4".
const std::string kCode =
    "0000 006D 0022 0002 0156 00AB 0015 0015 0015 0040 0015 05F2 0156 0056 0015 0E4A";

// One trace and what the reader must have found in it once finish() has been called.
struct TraceCase {
  const char* name;
  std::string trace;
  // Counts the refused codes, not the sends: the first case is one PlayCommand with two failed
  // codes and expects 2.
  int sendFailures;
  bool closedSlot;
  // Expected only where "openHelper FAILED!" follows the error; the other refused opens expect
  // false here and still give their openFailure.
  bool loadOpenFailed;
  // The error's text without its line end or any text run on after it, and empty where no open was
  // refused.
  std::string openFailure;
};

// The cases pair texts with near misses. "Null hDrvHandle!" on a line of its own gives closedSlot,
// while the last case has it run on into "AddCommand:" and expects nothing. Likewise "Error: ..."
// counts after an "OpenDevice:" line but not after "LoadRemotes:".
const TraceCase kCases[] = {
    {"a send of two codes, both refused, to a closed transceiver",
     "Remote = 55d0a1b2c3d4GetDevNo(TV)=2\n"
     "PlayCommand: [TV:Power], tx_repeats = 4, dev_or = 2\n"
     "GetDevNo(TV)=2\nNull hDrvHandle!\n"
     "Tx_Repeats = 4\n>>PlayCommand -- TransmitIR Failed:\n" +
         kCode + "Tx_Repeats = 4\n>>PlayCommand -- TransmitIR Failed:\n" + kCode +
         "PlayCommand: DONE\n",
     2, true, false, ""},
    {"a send that went out",
     "Remote = 55d0GetDevNo(TV)=1\nPlayCommand: [TV:Power], tx_repeats = 4, dev_or = 1\n"
     "GetDevNo(TV)=1\nTx_Repeats = 4\nPlayCommand: DONE\n",
     0, false, false, ""},
    {"a load whose transceiver has no driver: the text runs on into the next",
     "LoadRemotes: a.remotes\n" + kCode + "AddCommand:\nCreateRemote:\nSetDevNo(TV,0)\n" +
         "SetDevNo(TV,2)\nOpenDevice: 1\n"
         "Error: Unable to find Tarvex Driver. Please make sure driver is Installed!"
         "openHelper FAILED! -- returning NULL\nFreeRemotes:\nHead = 0",
     0, false, true, "Error: Unable to find Tarvex Driver. Please make sure driver is Installed!"},
    {"an open refused as not connected, a text with its own line end",
     "OpenDevice: 0\nError: Unable to connect to Tarvex device!  Please ensure device is "
     "connected to the computer!\n",
     0, false, false,
     "Error: Unable to connect to Tarvex device!  Please ensure device is connected to the "
     "computer!"},
    {"an open refused with an unknown code, at the end of the stretch",
     "OpenDevice: 0\nError: Unable to initialize Tarvex (unknown error) [20000009]!\n", 0, false,
     false, "Error: Unable to initialize Tarvex (unknown error) [20000009]!"},
    {"a driver too old, the last text of the stretch",
     "OpenDevice: 0\nError: Tarvex Driver Version (tarvexdrv.dll) is incompatible with this "
     "plugin. Please make sure you are using version 2.6.4 or later of the Tarvex API driver!",
     0, false, false,
     "Error: Tarvex Driver Version (tarvexdrv.dll) is incompatible with this plugin. Please make "
     "sure you are using version 2.6.4 or later of the Tarvex API driver!"},
    {"codes that look like the texts are codes",
     "LoadRemotes: a.remotes\nError: not an open failureAddCommand:\n"
     "Null hDrvHandle!AddCommand:\nCreateRemote:\nHead = 55d0",
     0, false, false, ""},
};

// The checks don't stop at the first mismatch, so a failing trace shows all four findings; the
// caller has to look for the failure itself.
void expectFindings(const TraceFindings& found, const TraceCase& c) {
  EXPECT_EQ(found.sendFailures, c.sendFailures);
  EXPECT_EQ(found.closedSlot, c.closedSlot);
  EXPECT_EQ(found.loadOpenFailed, c.loadOpenFailed);
  EXPECT_EQ(found.openFailure, c.openFailure);
}

TEST(TraceReader, FindsWhatEachTraceTellsHoweverItIsCut) {
  for (const TraceCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Both ends are included: at cut 0 the first piece is empty, at the full size the second one
    // is.
    for (size_t cut = 0; cut <= c.trace.size(); ++cut) {
      SCOPED_TRACE(cut);
      TraceReader reader;
      reader.feed(c.trace.data(), cut);
      reader.feed(c.trace.data() + cut, c.trace.size() - cut);
      // Must come before the findings are read, since some traces stop inside a line, such as the
      // one of the driver too old.
      reader.finish();
      expectFindings(reader.findings(), c);
      // One fault would otherwise be reported again for nearly every cut; this also leaves out the
      // cases after it.
      if (testing::Test::HasFailure()) return;
    }
    // Two pieces split a text in one place at most; single bytes split it at every character.
    TraceReader byteByByte;
    for (char ch : c.trace) byteByByte.feed(&ch, 1);
    byteByByte.finish();
    expectFindings(byteByByte.findings(), c);
  }
}

// A failed code can be of any length; what ends its line is still read.
TEST(TraceReader, ReadsTheEndOfALineLongerThanWhatItKeeps) {
  std::string longCode(100000, 'A');
  std::string trace = "Tx_Repeats = 4\n>>PlayCommand -- TransmitIR Failed:\n" + longCode +
                      "Tx_Repeats = 4\n>>PlayCommand -- TransmitIR Failed:\n" + longCode +
                      "PlayCommand: DONE\n";
  TraceReader reader;
  for (size_t at = 0; at < trace.size(); at += 4096) {
    // The last piece is shorter: the trace has 200120 bytes, so 48 full pieces are followed by one
    // of 3512.
    reader.feed(trace.data() + at, std::min<size_t>(4096, trace.size() - at));
  }
  reader.finish();
  EXPECT_EQ(reader.findings().sendFailures, 2);
}

// Each stretch of calls is read on its own: the findings are cleared, and a
// stretch that ends inside a line ends that line.
TEST(TraceReader, ReadsStretchesApart) {
  // One reader takes both stretches, so anything left over from the first would show in the
  // second.
  TraceReader reader;
  std::string open = "OpenDevice: 0\nError: Unable to retrieve Tarvex Driver Version!";
  reader.feed(open.data(), open.size());
  reader.finish();
  EXPECT_EQ(reader.findings().openFailure, "Error: Unable to retrieve Tarvex Driver Version!");
  // finish() leaves the findings standing for the check above, so clearing them is a call of its
  // own.
  reader.clearFindings();
  std::string next = "CloseDevice: 0\nTx_Repeats = 4\n>>PlayCommand -- TransmitIR Failed:\n";
  reader.feed(next.data(), next.size());
  reader.finish();
  // Empty only if the old error is gone and "CloseDevice: 0" was not joined to its unended line.
  EXPECT_EQ(reader.findings().openFailure, "");
  EXPECT_EQ(reader.findings().sendFailures, 1);
}

}  // namespace
