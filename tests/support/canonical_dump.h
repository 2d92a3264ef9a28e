// The canonical text of what the module holds: a remote list, the device
// table, the settings and the bytes of a saved file. One form for the tests'
// expectations, the hand-written files' expected dumps, the fuzz targets'
// comparisons and the comparison of the native and the Windows build.
#ifndef TARVEX_TESTS_SUPPORT_CANONICAL_DUMP_H_
#define TARVEX_TESTS_SUPPORT_CANONICAL_DUMP_H_

#include <string>

#include "tarvex_irorvel.h"

// Bytes as printable text: control characters, the backslash, the brackets
// and bytes from 0x7F up as \xNN, so that no two texts look alike.
std::string escapedBytes(const std::string& bytes);

enum DumpedDevices { kWithDeviceNumbers, kWithoutDeviceNumbers };

// The list: a line per remote ("name number1 number2", then " dev D" with D
// from the device table, which writes GetDevNo trace lines) and a line per
// command (" name=" and each code in brackets). Names and codes are escaped;
// a null name or text shows as "(null)", and a code whose size is not its
// length + 1 shows it ("(size N)").
std::string dumpList(const RemoteRecord* head, DumpedDevices devices = kWithDeviceNumbers);

// The device table in entry order: "table N" and a line " I name D" per
// name. Writes GetDevNo trace lines.
std::string dumpTable();

// "settings device D repeat R": curDeviceNumber and curRepeatCount.
std::string dumpSettings();

// "bytes N" and the bytes escaped, a line of the dump per line of the file.
std::string dumpBytes(const std::string& bytes);

#endif  // TARVEX_TESTS_SUPPORT_CANONICAL_DUMP_H_
