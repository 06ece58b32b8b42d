# Set-up shared by tools/run, tools/test and tools/bench; sourced, not run.
# Every process started here is recorded and stopped by its process id on exit.

CUBE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CUBE_BUILD=${CUBE_BUILD:-$CUBE_ROOT/build/mingw}
CUBE_PIDS=()
CUBE_PRIVATE_DISPLAY= # set by cube_start_xvfb

cube_log() { printf '== %s\n' "$*" >&2; }

cube_install() {
    local packages=(cmake make g++-mingw-w64-x86-64-posix wine wine64 xvfb x11-utils libgl1
        libglx-mesa0 libgl1-mesa-dri khronos-api googletest imagemagick "$@")
    local missing=() package
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q 'ok installed' ||
            missing+=("$package")
    done
    command -v python3 >/dev/null || missing+=(python3)
    ((${#missing[@]})) || return 0
    local sudo=
    [ "$(id -u)" = 0 ] || sudo=sudo
    cube_log "installing ${missing[*]}"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# cube_build_preset PRESET [BUILD ARGUMENTS]: configures and builds one preset, from wherever.
cube_build_preset() {
    local preset=$1
    shift
    cube_log "building $preset"
    (cd "$CUBE_ROOT" && cmake --preset "$preset" >/dev/null &&
        cmake --build --preset "$preset" -j "$(nproc)" "$@")
}

cube_build() { cube_build_preset mingw "$@"; }

cube_stop_all() {
    local pid
    if [ -n "${WINEPREFIX:-}" ] && [ -n "${CUBE_WINESERVER_PID:-}" ]; then
        wineserver -k 2>/dev/null || true
    fi
    for pid in "${CUBE_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${CUBE_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    CUBE_PIDS=()
}
trap cube_stop_all EXIT

# A private Xvfb on a display number that it picks itself (-displayfd).
cube_start_xvfb() {
    local numberFile
    numberFile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numberFile" 2>/dev/null &
    CUBE_PIDS+=($!)
    local i
    for i in $(seq 100); do
        [ -s "$numberFile" ] && break
        sleep 0.1
    done
    [ -s "$numberFile" ] || { cube_log "Xvfb did not start within 10 s"; return 1; }
    export DISPLAY=":$(tr -d '\n' <"$numberFile")"
    CUBE_PRIVATE_DISPLAY=1
    rm -f "$numberFile"
    cube_log "Xvfb on $DISPLAY"
}

# The build folder's own prefix, made once; then a persistent wineserver for this run.
cube_start_wine() {
    export WINEPREFIX=$CUBE_BUILD/wineprefix WINEDEBUG=-all WINEARCH=win64
    if [ ! -f "$WINEPREFIX/.cube-ready" ]; then
        cube_log "creating Wine prefix $WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        # No Mono or Gecko: they are not needed and would ask to be downloaded.
        WINEDLLOVERRIDES='mscoree=;mshtml=' wineboot -i >/dev/null 2>&1
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
            >/dev/null 2>&1
        wineserver -w
        touch "$WINEPREFIX/.cube-ready"
    fi
    wineserver -f -p &
    CUBE_WINESERVER_PID=$!
    CUBE_PIDS+=("$CUBE_WINESERVER_PID")
    # With no window manager (a private display), Wine's managed windows cost about 2 s at each
    # DestroyWindow and do not maximise; a user's desktop keeps Wine's default. Set per run, as
    # the prefix is shared. This first program of the server also starts Wine's services, which
    # inherit its open files and outlive it: here, away from any pipe a test reads to its end.
    local key='HKCU\Software\Wine\X11 Driver'
    if [ -n "${CUBE_PRIVATE_DISPLAY:-}" ]; then
        wine reg add "$key" /v Managed /d N /f </dev/null >/dev/null 2>&1 ||
            { cube_log "could not make Wine's windows unmanaged"; return 1; }
    else
        wine reg delete "$key" /v Managed /f </dev/null >/dev/null 2>&1 || true
    fi
}
