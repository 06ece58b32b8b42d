#!/usr/bin/env bash
# Checks cube-viewer.exe's headers and imports: an x86-64 Windows GUI program that imports from
# Windows system DLLs alone (no MinGW runtime DLL) and takes only wgl* functions from
# opengl32.dll, every gl* function being looked up at run time.
# Usage: imports.sh OBJDUMP EXE
set -u
objdump=$1 exe=$2

failures=0
fail() {
    printf 'FAIL: %s\n' "$*"
    failures=$((failures + 1))
}

headers=$("$objdump" -f "$exe") || exit 1
privateHeaders=$("$objdump" -p "$exe") || exit 1

grep -q 'file format pei-x86-64' <<<"$headers" || fail "not a PE32+ image for x86-64"
grep -q '^architecture: i386:x86-64,' <<<"$headers" || fail "machine is not x86-64"
subsystem=$(awk '$1 == "Subsystem" { print $2 }' <<<"$privateHeaders")
[ "$subsystem" = 00000002 ] || fail "subsystem is '$subsystem', not 2 (Windows GUI)"

# "DLL Name: X" opens each DLL's import list, whose entries are "hint-rva hint name" lines.
imports=$(awk '
    /^[[:space:]]*DLL Name:/ { dll = tolower($3); print dll; next }
    dll != "" && NF == 3 && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ { print dll, $3; next }
    dll != "" && NF == 0 { dll = "" }
' <<<"$privateHeaders")

dlls=$(awk 'NF == 1' <<<"$imports")
printf '== imported DLLs:\n%s\n' "$dlls"
system='^(kernel32|user32|gdi32|opengl32|msvcrt|ucrtbase|ntdll|advapi32|api-ms-win-[a-z0-9-]+)\.dll$'
while IFS= read -r dll; do
    [[ $dll =~ $system ]] || fail "imports from $dll, which is not a Windows system DLL"
done <<<"$dlls"
grep -qx kernel32.dll <<<"$dlls" || fail "no import from kernel32.dll: import table not read"

fromOpenGl=$(awk '$1 == "opengl32.dll" && NF == 2 { print $2 }' <<<"$imports")
printf '== from opengl32.dll:\n%s\n' "$fromOpenGl"
[ -n "$fromOpenGl" ] || fail "nothing imported from opengl32.dll"
while IFS= read -r name; do
    [[ -z $name || $name == wgl* ]] || fail "imports $name from opengl32.dll"
done <<<"$fromOpenGl"

((failures == 0))
