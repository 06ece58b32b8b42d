#!/usr/bin/env bash
# Runs the cube-viewer.exe of a folder under Wine with the stand-in opengl32.dll beside it, and
# checks the fatal stop: exit status 2, the report's first line ending with the last expected
# lookup, a trace whose frames each show module+offset and whose frames in the program resolve to
# its functions and source lines, and the stand-in's log of calls: context current before the
# lookups, the lookups in order up to the missing name, nothing after them.
# Usage: fatal_stop.sh WINE_RUN FOLDER ADDR2LINE OBJDUMP LOOKUP...
set -u
wineRun=$1 folder=$2 addr2line=$3 objdump=$4
shift 4
lookups=("$@")
missing=${lookups[-1]}
exe=$folder/cube-viewer.exe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    printf 'FAIL: %s\n' "$*"
    failures=$((failures + 1))
}

rm -f "$folder/calls.log"
# Only the program may write to standard error: its first line is the report's.
WINEDEBUG=-all WINEDLLOVERRIDES=opengl32=n timeout -k 5 40 "$wineRun" "$exe" \
    >"$work/stdout" 2>"$work/stderr"
status=$?
tr -d '\r' <"$work/stderr" >"$work/report"
printf '== standard error:\n'
cat "$work/report"

if [ "$status" = 124 ]; then
    fail "no exit within 40 s"
elif [ "$status" != 2 ]; then
    fail "exit status $status, not 2"
fi

first=$(head -n 1 "$work/report")
[[ $first =~ (^|[^A-Za-z0-9_])$missing$ ]] ||
    fail "the report's first line does not end with exactly '$missing': '$first'"

imageBase=$("$objdump" -p "$exe" | awk '$1 == "ImageBase" { print $2 }')
frameCount=0
programAddresses=()
while IFS= read -r line; do
    [[ $line =~ ^[[:space:]]*#[0-9]+[[:space:]] ]] || continue
    frameCount=$((frameCount + 1))
    if ! [[ $line =~ ([^[:space:]]+)\+0x([0-9a-fA-F]+) ]]; then
        fail "frame without module+offset: '$line'"
        continue
    fi
    module=${BASH_REMATCH[1]} offset=${BASH_REMATCH[2]}
    [ "${module,,}" = cube-viewer.exe ] || continue
    if ! [[ $line =~ linked\ at\ 0x([0-9a-fA-F]+) ]]; then
        fail "program frame without its link-time address: '$line'"
        continue
    fi
    linked=${BASH_REMATCH[1]}
    if ((0x$linked != 0x$imageBase + 0x$offset)); then
        fail "link-time address is not image base 0x$imageBase + offset: '$line'"
        continue
    fi
    programAddresses+=("0x$linked")
done <"$work/report"
((frameCount > 0)) || fail "no trace of the calls in progress"

if ((${#programAddresses[@]} == 0)); then
    fail "no frame in cube-viewer.exe"
else
    "$addr2line" -f -C -e "$exe" "${programAddresses[@]}" >"$work/resolved"
    printf '== program frames resolved:\n'
    paste - - <"$work/resolved"
    sawMain=0
    i=0
    while IFS= read -r function && IFS= read -r place; do
        [[ $function != '??' && $place =~ :[0-9]+( |$) ]] ||
            fail "${programAddresses[i]} does not resolve to a function and a source line"
        [ "$function" = main ] && sawMain=1
        i=$((i + 1))
    done <"$work/resolved"
    ((sawMain)) || fail "no program frame resolves to main"
fi

# Wine's gdi32 may query the pixel format on its own; those queries say nothing of the program.
expected=(wglChoosePixelFormat wglSetPixelFormat wglCreateContext "wglMakeCurrent context")
for name in "${lookups[@]}"; do
    expected+=("wglGetProcAddress $name")
done
printf '%s\n' "${expected[@]}" >"$work/expected"
if [ -f "$folder/calls.log" ]; then
    grep -v -x -e wglDescribePixelFormat -e wglGetPixelFormat "$folder/calls.log" >"$work/calls"
    diff -u --label expected --label "stand-in's calls" "$work/expected" "$work/calls" ||
        fail "the calls into opengl32.dll differ from the expected ones"
else
    fail "the stand-in opengl32.dll was not loaded (no calls.log)"
fi

((failures == 0))
