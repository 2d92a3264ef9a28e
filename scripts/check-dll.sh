#!/usr/bin/env bash
# Checks the built Windows module the way a host sees it: a 32-bit DLL that
# exports exactly the nineteen names (two of them at one address), imports
# only system DLLs and carries its version record.
set -euo pipefail
dll=${1:-build/windows/bin/tarvex_irorvel.dll}
objdump=i686-w64-mingw32-objdump
fail() { echo "check-dll: $*" >&2; exit 1; }

file "$dll" | grep -q "PE32 executable (DLL).*Intel 80386" || fail "$dll is not a 32-bit DLL"

dump=$($objdump -p "$dll")
names=$(echo "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/^\t\[/{print $3}' | grep -v '^$' | sort | tr '\n' ' ')
expected="AddCommand AddRemote CanMacroTune CloseDevice CreateCommand CreateRemote DeviceName FindBitRate FindCarrierFrequency FreeRemotes InitDevice LoadRemotes MacroTune NeedBitrate NeedCarrierFrequency OpenDevice PlayCommand RecordCommand SaveRemotes "
[ "$names" = "$expected" ] || fail "exports are [$names], expected [$expected]"

# NeedBitrate and NeedCarrierFrequency: ordinals 14 and 15 in name order.
rvas=$(echo "$dump" | grep -oE '[0-9a-f]+ Export RVA' | sed -n '14,15p' | sort -u | wc -l)
[ "$rvas" = 1 ] || fail "NeedBitrate and NeedCarrierFrequency are not one entry"

imports=$(echo "$dump" | awk '/DLL Name:/{print tolower($3)}' | sort -u | tr '\n' ' ')
for dll_name in $imports; do
  case "$dll_name" in
    kernel32.dll|user32.dll|msvcrt.dll|advapi32.dll|api-ms-win-*) ;;
    *) fail "imports $dll_name, which not every Windows has" ;;
  esac
done

strings -el "$dll" | grep -qx "Orvel Tarvex Plugin" || fail "no file description in the version record"
strings -el "$dll" | grep -qx "1.0.0.1" || fail "no version 1.0.0.1 in the version record"
strings -el "$dll" | grep -qx "tarvex_irorvel.dll" || fail "no original file name in the version record"
echo "check-dll: $dll: 19 exports, imports [$imports], version record 1.0.0.1: good"
