// The protocol table: one row per protocol the tools name. A row holds
//   - the identifier of its Protocol value and its name;
//   - its decode preference: where two protocols can claim one signal, the
//     lower number claims it;
//   - its carrier rule, in Hz: it claims signals whose carrier is from the
//     first number up and below the second (0: no bound), where the carrier
//     alone tells it from a protocol of the same frames;
//   - the protocols it leaves messages to, by name: a message that both
//     render alike is named by that one (NEC1-f16 leaves NEC1 the codes
//     whose function carries its complement; Kaseikyo leaves the vendors'
//     own forms theirs);
//   - its IRP text: carrier, unit, bit patterns, frames, what repeats, what
//     it computes, and its parameters with their ranges and defaults. The
//     engine reads it once, at first use. Where real remotes send otherwise
//     than the published IRP, the row says what they send: Pioneer's frames
//     26.2 ms apart (the median of real captures) rather than on a 108 ms
//     period, with a unit of 530 µs; RCA's unit of 500 µs rather than 460.
//     Both are decoded either way, within the tolerances.
// Adding a protocol is a row here and its hand-worked cases in the tests.
//
// clang-format off
#ifndef TARVEX_TOOLS_IRSIGNAL_PROTOCOL_TABLE_H_
#define TARVEX_TOOLS_IRSIGNAL_PROTOCOL_TABLE_H_

#define IRSIGNAL_PROTOCOL_TABLE(X) \
  X(Nec1, "NEC1", 10, 0, 39200, "", \
    "{38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m,(16,-4,1,^108m)*)[D:0..255,S:0..255=255-D,F:0..255]") \
  X(Nec2, "NEC2", 11, 0, 39200, "", \
    "{38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m)*[D:0..255,S:0..255=255-D,F:0..255]") \
  X(Nec1F16, "NEC1-f16", 12, 0, 39200, "NEC1", \
    "{38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:16,1,^108m,(16,-4,1,^108m)*)[D:0..255,S:0..255=255-D,F:0..65535]") \
  X(Nec2F16, "NEC2-f16", 13, 0, 39200, "NEC2", \
    "{38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:16,1,^108m)*[D:0..255,S:0..255=255-D,F:0..65535]") \
  X(Necx1, "NECx1", 15, 0, 39200, "", \
    "{38.4k,564}<1,-1|1,-3>(8,-8,D:8,S:8,F:8,~F:8,1,^108m,(8,-8,~D:1,1,^108m)*)[D:0..255,S:0..255=255-D,F:0..255]") \
  X(Necx2, "NECx2", 14, 0, 39200, "", \
    "{38.4k,564}<1,-1|1,-3>(8,-8,D:8,S:8,F:8,~F:8,1,^108m)*[D:0..255,S:0..255=255-D,F:0..255]") \
  X(Aiwa, "Aiwa", 16, 0, 39200, "", \
    "{38.123k,550}<1,-1|1,-3>(16,-8,D:8,S:5,~D:8,~S:5,F:8,~F:8,1,-42,(16,-8,1,-165)*)[D:0..255,S:0..31,F:0..255]") \
  X(Pioneer, "Pioneer", 17, 39200, 0, "", \
    "{40k,530}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,-26.2m)*[D:0..255,S:0..255=255-D,F:0..255]") \
  X(Rc5, "RC5", 20, 0, 0, "", \
    "{36k,msb,889}<1,-1|-1,1>((1,~F:1:6,T:1,D:5,F:6,^114m)*,T=1-T)[D:0..31,F:0..127,T@:0..1=0]") \
  X(Rc5x, "RC5x", 21, 0, 0, "", \
    "{36k,msb,889}<1,-1|-1,1>((1,~S:1:6,T:1,D:5,-4,S:6,F:6,^114m)*,T=1-T)[D:0..31,S:0..127,F:0..63,T@:0..1=0]") \
  X(Rc6, "RC6", 22, 0, 0, "", \
    "{36k,444,msb}<-1,1|1,-1>((6,-2,1:1,0:3,<-2,2|2,-2>(T:1),D:8,F:8,^107m)*,T=1-T)[D:0..255,F:0..255,T@:0..1=0]") \
  X(Rc6620, "RC6-6-20", 23, 0, 0, "", \
    "{36k,444,msb}<-1,1|1,-1>((6,-2,1:1,6:3,<-2,2|2,-2>(T:1),D:8,S:4,F:8,-100m)*,T=1-T)[D:0..255,S:0..15,F:0..255,T@:0..1=0]") \
  X(Mce, "MCE", 24, 0, 0, "", \
    "{36k,444,msb}<-1,1|1,-1>((6,-2,1:1,6:3,-2,2,OEM1:8,S:8,T:1,D:7,F:8,^107m)*,T=1-T){OEM1=128}[D:0..127,S:0..255,F:0..255,T@:0..1=0]") \
  X(Sony12, "Sony12", 30, 0, 0, "", \
    "{40k,600}<1,-1|2,-1>(4,-1,F:7,D:5,^45m)*[D:0..31,F:0..127]") \
  X(Sony15, "Sony15", 31, 0, 0, "", \
    "{40k,600}<1,-1|2,-1>(4,-1,F:7,D:8,^45m)*[D:0..255,F:0..127]") \
  X(Sony20, "Sony20", 32, 0, 0, "", \
    "{40k,600}<1,-1|2,-1>(4,-1,F:7,D:5,S:8,^45m)*[D:0..31,S:0..255,F:0..127]") \
  X(Jvc, "JVC", 40, 0, 0, "", \
    "{37.9k,527,33%}<1,-1|1,-3>(16,-8,D:8,F:8,1,^59.08m,(D:8,F:8,1,^46.42m)*)[D:0..255,F:0..255]") \
  X(Kaseikyo, "Kaseikyo", 41, 0, 0, "Panasonic Fujitsu Teac-K", \
    "{37k,432}<1,-1|1,-3>(8,-4,M:8,N:8,X:4,D:4,S:8,F:8,E:4,C:4,1,-173)*{X=((M^N)::4)^(M^N),chksum=D^S^F^(E*16),C=chksum::4^chksum}[D:0..15,S:0..255,F:0..255,E:0..15,M:0..255,N:0..255]") \
  X(Panasonic, "Panasonic", 42, 0, 0, "", \
    "{37k,432}<1,-1|1,-3>(8,-4,2:8,32:8,D:8,S:8,F:8,(D^S^F):8,1,-173)*[D:0..255,S:0..255,F:0..255]") \
  X(Sharp, "Sharp", 50, 0, 0, "", \
    "{38k,264}<1,-3|1,-7>(D:5,F:8,1:2,1,^67m,(D:5,~F:8,2:2,1,^67m,D:5,F:8,1:2,1,^67m)*)[D:0..31,F:0..255]") \
  X(Denon, "Denon", 51, 0, 0, "", \
    "{38k,264}<1,-3|1,-7>(D:5,F:8,0:2,1,^67m,(D:5,~F:8,3:2,1,^67m,D:5,F:8,0:2,1,^67m)*)[D:0..31,F:0..255]") \
  X(Rca, "RCA", 60, 48000, 0, "", \
    "{58k,500,msb}<1,-2|1,-4>(8,-8,D:4,F:8,~D:4,~F:8,1,-16)*[D:0..15,F:0..255]") \
  X(Rca38, "RCA-38", 61, 0, 48000, "", \
    "{38.7k,460,msb}<1,-2|1,-4>(8,-8,D:4,F:8,~D:4,~F:8,1,-16)*[D:0..15,F:0..255]") \
  X(Samsung36, "Samsung36", 62, 0, 0, "", \
    "{37.9k,560,33%}<1,-1|1,-3>(4500u,-4500u,D:8,S:8,1,-9,E:4,F:8,~F:8,1,^108m)*[D:0..255,S:0..255,F:0..255,E:0..15]") \
  X(Mitsubishi, "Mitsubishi", 63, 0, 0, "", \
    "{32.6k,300}<1,-3|1,-7>(D:8,F:8,1,-80)*[D:0..127,F:0..255]") \
  X(Rc6628, "RC6-6-28", 25, 0, 0, "", \
    "{36k,444,msb}<-1,1|1,-1>((6,-2,1:1,6:3,<-2,2|2,-2>(T:1),D:8,S:8,F:12,-100m)*,T=1-T)[D:0..255,S:0..255,F:0..4095,T@:0..1=0]") \
  X(Fujitsu, "Fujitsu", 43, 0, 0, "", \
    "{37k,432}<1,-1|1,-3>(8,-4,20:8,99:8,0:4,E:4,D:8,S:8,F:8,1,-110)*[D:0..255,S:0..255=D,F:0..255,E:0..15=0]") \
  X(TeacK, "Teac-K", 44, 0, 0, "", \
    "{37k,432}<1,-1|1,-3>(8,-4,67:8,83:8,X:4,D:4,S:8,F:8,T:8,1,-100,(8,-8,1,-100)*){T=D+S:4:0+S:4:4+F:4:0+F:4:4}[D:0..15,S:0..255,F:0..255,X:0..15=1]") \
  X(GICable, "G.I.Cable", 70, 0, 0, "", \
    "{38.7k,490}<1,-4.5|1,-9>(18,-9,F:8,D:4,C:4,1,-84,(18,-4.5,1,-178)*){C=-(D+F:4+F:4:4)}[D:0..15,F:0..255]") \
  X(Xmp, "XMP", 71, 0, 0, "", \
    "{38k,136,msb}<210u,-760u|210u,-896u|210u,-1032u|210u,-1168u|210u,-1304u|210u,-1449u|210u,-1576u|210u,-1712u|210u,-1848u|210u,-1984u|210u,-2120u|210u,-2256u|210u,-2392u|210u,-2528u|210u,-2664u|210u,-2800u>([T=0][T=8],S:4:4,C1:4,S:4,15:4,OEM:8,D:8,210u,-13.8m,S:4:4,C2:4,T:4,S:4,F:16,210u,-80.4m)+{C1=-(S+S::4+15+OEM+OEM::4+D+D::4),C2=-(S+S::4+T+F+F::4+F::8+F::12)}[F:0..65535,D:0..255,S:0..255,OEM:0..255=68]") \
  X(DirecTV, "DirecTV", 72, 0, 0, "", \
    "{38k,600,msb}<1,-1|1,-2|2,-1|2,-2>(10,-2,D:4,F:8,C:4,1,-30m,(5,-2,D:4,F:8,C:4,1,-30m)*){C=7*(F:2:6)+5*(F:2:4)+3*(F:2:2)+(F:2)}[D:0..15,F:0..255]") \
  X(RcMm12, "RC-MM-12", 73, 0, 0, "", \
    "{36k,1,msb}<166u,-277u|166u,-444u|166u,-611u|166u,-777u>(416u,-277u,D:4,F:8,166u,^28m)*[D:0..15,F:0..255]") \
  X(RcMm24, "RC-MM-24", 74, 0, 0, "", \
    "{36k,1,msb}<166u,-277u|166u,-444u|166u,-611u|166u,-777u>(416u,-277u,D:8,F:16,166u,^28m)*[D:0..255,F:0..65535]") \
  X(RcMm32, "RC-MM-32", 75, 0, 0, "", \
    "{36k,1,msb}<166u,-277u|166u,-444u|166u,-611u|166u,-777u>(416u,-277u,D:8,S:8,F:16,166u,^28m)*[D:0..255,S:0..255,F:0..65535]") \
  X(Thomson, "Thomson", 76, 0, 0, "", \
    "{33k,500}<1,-4|1,-9>((D:4,T:1,D:1:4,F:6,1,^80m)*,T=1-T)[D:0..31,F:0..63,T@:0..1=0]") \
  X(Recs80, "RECS80", 77, 0, 0, "", \
    "{38k,158,msb}<1,-31|1,-47>(1:1,T:1,D:3,F:6,1,-45m)*[D:0..7,F:0..63,T@:0..1=0]") \
  X(PanasonicOld, "Panasonic_Old", 78, 0, 0, "", \
    "{57.6k,833}<1,-1|1,-3>(4,-4,D:5,F:6,~D:5,~F:6,1,-44m)*[D:0..31,F:0..63]") \
  X(Jerrold, "Jerrold", 79, 0, 0, "", \
    "{0k,44}<1,-7.5m|1,-11.5m>(F:5,1,-23.5m)*[F:0..31]") \
  X(Bose, "Bose", 80, 0, 0, "", \
    "{38k,500,msb}<1,-1|1,-3>(2,-3,F:8,~F:8,1,-50m)*[F:0..255]") \
  X(Proton, "Proton", 81, 0, 0, "", \
    "{38.5k,500}<1,-1|1,-3>(16,-8,D:8,1,-8,F:8,1,^63m)*[D:0..255,F:0..255]") \
  X(Symphony, "Symphony", 82, 0, 0, "", \
    "{38k,420,msb}<1,-3|3,-1>(F:12,-16)*[F:0..4095]") \
  X(Dyson, "Dyson", 83, 0, 0, "", \
    "{780,38k}<1,-1|1,-2>(3,-1,D:7,F:6,T:-2,1,-100m,3,-1,D:7,F:6,T:-2,1,-60m,(3,-1,1:1,1,-60m)*,T=(T+1)%3)[D:0..127,F:0..63,T@:0..3=0]")

#endif  // TARVEX_TOOLS_IRSIGNAL_PROTOCOL_TABLE_H_
// clang-format on
