// The protocol table: one row per protocol the tools name. A row holds
//   - the identifier of its Protocol value and its name;
//   - its decode preference: where two protocols can claim one signal, the
//     lower number claims it;
//   - its carrier rule, in Hz: it claims signals whose carrier is from the
//     first number up and below the second (0: no bound), where the carrier
//     alone tells it from a protocol of the same frames;
//   - the protocol it leaves messages to: a message that both render alike
//     is named by that one (NEC1-f16 leaves NEC1 the codes whose function
//     carries its complement);
//   - its IRP text: carrier, unit, bit patterns, frames, what repeats, what
//     it computes, and its parameters with their ranges and defaults. The
//     engine reads it once, at first use.
// Adding a protocol is a row here and its hand-worked cases in the tests.
//
// clang-format off
#ifndef TARVEX_TOOLS_IRSIGNAL_PROTOCOL_TABLE_H_
#define TARVEX_TOOLS_IRSIGNAL_PROTOCOL_TABLE_H_

#define IRSIGNAL_PROTOCOL_TABLE(X) \
  X(Nec1, "NEC1", 10, 0, 39200, Unknown, \
    "{38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m,(16,-4,1,^108m)*)[D:0..255,S:0..255=255-D,F:0..255]") \
  X(Nec2, "NEC2", 11, 0, 39200, Unknown, \
    "{38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m)*[D:0..255,S:0..255=255-D,F:0..255]") \
  X(Nec1F16, "NEC1-f16", 12, 0, 39200, Nec1, \
    "{38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:16,1,^108m,(16,-4,1,^108m)*)[D:0..255,S:0..255=255-D,F:0..65535]") \
  X(Nec2F16, "NEC2-f16", 13, 0, 39200, Nec2, \
    "{38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:16,1,^108m)*[D:0..255,S:0..255=255-D,F:0..65535]") \
  X(Necx1, "NECx1", 15, 0, 39200, Unknown, \
    "{38.4k,564}<1,-1|1,-3>(8,-8,D:8,S:8,F:8,~F:8,1,^108m,(8,-8,~D:1,1,^108m)*)[D:0..255,S:0..255=255-D,F:0..255]") \
  X(Necx2, "NECx2", 14, 0, 39200, Unknown, \
    "{38.4k,564}<1,-1|1,-3>(8,-8,D:8,S:8,F:8,~F:8,1,^108m)*[D:0..255,S:0..255=255-D,F:0..255]") \
  X(Aiwa, "Aiwa", 16, 0, 39200, Unknown, \
    "{38.123k,550}<1,-1|1,-3>(16,-8,D:8,S:5,~D:8,~S:5,F:8,~F:8,1,-42,(16,-8,1,-165)*)[D:0..255,S:0..31,F:0..255]") \
  X(Pioneer, "Pioneer", 17, 39200, 0, Unknown, \
    "{40k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m)*[D:0..255,S:0..255=255-D,F:0..255]") \
  X(Rc5, "RC5", 20, 0, 0, Unknown, \
    "{36k,msb,889}<1,-1|-1,1>((1,~F:1:6,T:1,D:5,F:6,^114m)*,T=1-T)[D:0..31,F:0..127,T@:0..1=0]") \
  X(Rc5x, "RC5x", 21, 0, 0, Unknown, \
    "{36k,msb,889}<1,-1|-1,1>((1,~S:1:6,T:1,D:5,-4,S:6,F:6,^114m)*,T=1-T)[D:0..31,S:0..127,F:0..63,T@:0..1=0]") \
  X(Rc6, "RC6", 22, 0, 0, Unknown, \
    "{36k,444,msb}<-1,1|1,-1>((6,-2,1:1,0:3,<-2,2|2,-2>(T:1),D:8,F:8,^107m)*,T=1-T)[D:0..255,F:0..255,T@:0..1=0]") \
  X(Rc6620, "RC6-6-20", 23, 0, 0, Unknown, \
    "{36k,444,msb}<-1,1|1,-1>((6,-2,1:1,6:3,<-2,2|2,-2>(T:1),D:8,S:4,F:8,-100m)*,T=1-T)[D:0..255,S:0..15,F:0..255,T@:0..1=0]") \
  X(Mce, "MCE", 24, 0, 0, Unknown, \
    "{36k,444,msb}<-1,1|1,-1>((6,-2,1:1,6:3,-2,2,OEM1:8,S:8,T:1,D:7,F:8,^107m)*,T=1-T){OEM1=128}[D:0..127,S:0..255,F:0..255,T@:0..1=0]") \
  X(Sony12, "Sony12", 30, 0, 0, Unknown, \
    "{40k,600}<1,-1|2,-1>(4,-1,F:7,D:5,^45m)*[D:0..31,F:0..127]") \
  X(Sony15, "Sony15", 31, 0, 0, Unknown, \
    "{40k,600}<1,-1|2,-1>(4,-1,F:7,D:8,^45m)*[D:0..255,F:0..127]") \
  X(Sony20, "Sony20", 32, 0, 0, Unknown, \
    "{40k,600}<1,-1|2,-1>(4,-1,F:7,D:5,S:8,^45m)*[D:0..31,S:0..255,F:0..127]") \
  X(Jvc, "JVC", 40, 0, 0, Unknown, \
    "{37.9k,527,33%}<1,-1|1,-3>(16,-8,D:8,F:8,1,^59.08m,(D:8,F:8,1,^46.42m)*)[D:0..255,F:0..255]") \
  X(Kaseikyo, "Kaseikyo", 41, 0, 0, Panasonic, \
    "{37k,432}<1,-1|1,-3>(8,-4,M:8,N:8,X:4,D:4,S:8,F:8,E:4,C:4,1,-173)*{X=((M^N)::4)^(M^N),chksum=D^S^F^(E*16),C=chksum::4^chksum}[D:0..15,S:0..255,F:0..255,E:0..15,M:0..255,N:0..255]") \
  X(Panasonic, "Panasonic", 42, 0, 0, Unknown, \
    "{37k,432}<1,-1|1,-3>(8,-4,2:8,32:8,D:8,S:8,F:8,(D^S^F):8,1,-173)*[D:0..255,S:0..255,F:0..255]") \
  X(Sharp, "Sharp", 50, 0, 0, Unknown, \
    "{38k,264}<1,-3|1,-7>(D:5,F:8,1:2,1,^67m,(D:5,~F:8,2:2,1,^67m,D:5,F:8,1:2,1,^67m)*)[D:0..31,F:0..255]") \
  X(Denon, "Denon", 51, 0, 0, Unknown, \
    "{38k,264}<1,-3|1,-7>(D:5,F:8,0:2,1,^67m,(D:5,~F:8,3:2,1,^67m,D:5,F:8,0:2,1,^67m)*)[D:0..31,F:0..255]") \
  X(Rca, "RCA", 60, 48000, 0, Unknown, \
    "{58k,460,msb}<1,-2|1,-4>(8,-8,D:4,F:8,~D:4,~F:8,1,-16)*[D:0..15,F:0..255]") \
  X(Rca38, "RCA-38", 61, 0, 48000, Unknown, \
    "{38.7k,460,msb}<1,-2|1,-4>(8,-8,D:4,F:8,~D:4,~F:8,1,-16)*[D:0..15,F:0..255]") \
  X(Samsung36, "Samsung36", 62, 0, 0, Unknown, \
    "{37.9k,560,33%}<1,-1|1,-3>(4500u,-4500u,D:8,S:8,1,-9,E:4,F:8,~F:8,1,^108m)*[D:0..255,S:0..255,F:0..255,E:0..15]") \
  X(Mitsubishi, "Mitsubishi", 63, 0, 0, Unknown, \
    "{32.6k,300}<1,-3|1,-7>(D:8,F:8,1,-80)*[D:0..127,F:0..255]")

#endif  // TARVEX_TOOLS_IRSIGNAL_PROTOCOL_TABLE_H_
// clang-format on
