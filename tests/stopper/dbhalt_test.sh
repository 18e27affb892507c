#!/usr/bin/env bash
# Tests of dbhalt. usage: dbhalt_test.sh DBHALT STOPPER_DUMMY
#
# dbhalt is only ever run inside a private PID namespace with its own /proc, against
# copies of stopper_dummy that this script starts itself under the wanted names, so that
# nothing else on the machine can be stopped. Exit 77 (skipped) when no such namespace
# can be made here.
set -u

if [ "${1:-}" != "--inside" ]; then
    if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -x "$2" ]; then
        echo "usage: $0 DBHALT STOPPER_DUMMY" >&2
        exit 2
    fi
    dbhalt=$(realpath "$1")
    dummy=$(realpath "$2")
    if ! unshare --pid --fork --mount-proc true 2>/dev/null; then
        echo "SKIP: no private PID namespace (unshare --pid --fork --mount-proc) on this machine"
        exit 77
    fi
    exec unshare --pid --fork --mount-proc bash "$0" --inside "$dbhalt" "$dummy"
fi

# ---- inside the namespace ----------------------------------------------------------------
if [ "$$" -ne 1 ]; then
    echo "refusing to run dbhalt: not the first process of a private PID namespace" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/dbhalt_test.XXXXXX")
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
# The programs under test are copied in, so that a user without rights can run them too.
install -m 755 "$3" "$work/stopper_dummy"
install -m 755 "$2" "$work/dbhalt"
dbhalt=$work/dbhalt
dummy=$work/stopper_dummy

passed=0
failed=0
ok()     { passed=$((passed + 1)); echo "ok - $*"; }
not_ok() { failed=$((failed + 1)); echo "not ok - $*"; }

# Ended: gone from /proc or a zombie.
ended() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    stat=${stat##*) }
    [ "${stat:0:1}" = Z ] || [ "${stat:0:1}" = X ]
}

wait_until() {  # wait_until SECONDS COMMAND...  (true when COMMAND succeeded in time)
    local tries=$(($1 * 50))
    shift
    while ! "$@"; do
        tries=$((tries - 1))
        [ $tries -gt 0 ] || return 1
        sleep 0.02
    done
}

exe_is() { [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$2" ]; }

# Copies the dummy to $work/PATH (once) and echoes its full path.
program() {
    local path=$work/$1
    if [ ! -x "$path" ]; then
        mkdir -p "$(dirname "$path")"
        install -m 755 "$dummy" "$path"
    fi
    echo "$path"
}

# start LABEL PATH [RUN_AS_UID]: starts a copy that waits until killed; its pid goes into pid[LABEL].
declare -A pid
start() {
    local path p
    path=$(program "$2")
    if [ -n "${3:-}" ]; then
        setpriv --reuid="$3" --regid="$3" --clear-groups "$path" sleep &
    else
        "$path" sleep &
    fi
    p=$!
    disown "$p"  # no job notices when it is killed
    pid[$1]=$p
    wait_until 20 exe_is "$p" "$path" || { echo "could not start $2" >&2; exit 1; }
}

stop_everything() {
    local label
    for label in "${!pid[@]}"; do
        kill -9 "${pid[$label]}" 2>/dev/null
    done
    pid=()
}

# run_dbhalt ARGS...: runs dbhalt and checks exit code 0 and silence.
run_dbhalt() {
    local what="dbhalt $*" rc
    "$dbhalt" "$@" >"$work/out" 2>"$work/err"
    rc=$?
    [ $rc -eq 0 ] && ok "$what: exit code 0" || not_ok "$what: exit code $rc"
    [ ! -s "$work/out" ] && [ ! -s "$work/err" ] && ok "$what: prints nothing" ||
        not_ok "$what: printed: $(cat "$work/out" "$work/err")"
}

# ---- stopping by name ---------------------------------------------------------------------
# The same set of programs runs for every case; each case names the labels it must stop.
population=(
    "na1 a/notepad.exe"
    "na2 a/notepad.exe"
    "nb b/notepad.exe"
    "np a/notepad"
    "chn a/记事本.exe"
    "uml a/ärger.exe"
    "guard_w fb/fbguard.exe"
    "server_w fb/fbserver.exe"
    "control_w fb/fbcontrol.exe"
    "guard_l fb/fbguard"
    "server_l fb/firebird"
    "server_l2 fb/fbserver"
    "mgr_l fb/fbmgr.bin"
    "halt other/dbhalt"
)

UP_WORK=$(printf '%s' "$work" | tr '[:lower:]' '[:upper:]')
fbset="guard_w server_w guard_l server_l server_l2"
cases=(
    # expected stopped labels | arguments (one per '|'-separated field; "(none)" = no argument)
    "                       | (none)"
    "                       | "
    "np                     | notepad"
    "                       | a/notepad.exe"
    "na1 na2 nb             | notepad.exe"
    "na1 na2 nb             | NotePad.EXE"
    "na1 na2                | $work/a/notepad.exe"
    "na1 na2                | $UP_WORK/A/NOTEPAD.EXE"
    "na1 na2 nb             | notepad.exe | fbguard.exe"
    "np                     | NOTEPAD"
    "chn                    | 记事本.EXE"
    "uml                    | ÄRGER.EXE"
    "guard_w                | fbguard.exe"
    "$fbset                 | -g"
    "$fbset                 | -G"
    "control_w mgr_l        | -c"
    "control_w mgr_l        | -C"
    "halt                   | dbhalt"
)

for entry in "${cases[@]}"; do
    expected=$(echo "${entry%%|*}" | xargs)
    IFS='|' read -r -a fields <<<"${entry#*|}"
    args=()
    for f in "${fields[@]}"; do
        f=$(echo "$f" | sed 's/^ *//; s/ *$//')
        [ "$f" = "(none)" ] || args+=("$f")
    done

    for item in "${population[@]}"; do
        start ${item}
    done
    run_dbhalt "${args[@]}"
    for item in "${population[@]}"; do
        label=${item%% *}
        if [[ " $expected " == *" $label "* ]]; then
            ended "${pid[$label]}" && ok "dbhalt ${args[*]}: stops $label" ||
                not_ok "dbhalt ${args[*]}: $label (${item#* }) still runs"
        else
            ended "${pid[$label]}" && not_ok "dbhalt ${args[*]}: stopped $label (${item#* })" ||
                ok "dbhalt ${args[*]}: leaves $label"
        fi
    done
    stop_everything
done

# ---- "-g": every guardian has ended before any server is stopped ----------------------------
# Each tree is guardian -> server -> witness (see stopper_dummy.cpp). The witness counts 1 when
# the guardian ended first and 2 when the server ended while its guardian still ran.
start_tree() {  # start_tree GUARDIAN SERVER REPORT
    local g s w
    g=$(program "$1")
    s=$(program "$2")
    w=$(program witness/witness)
    rm -f "$3"
    "$g" guardian "$s" "$w" "$3" &
    pid[$1]=$!
    disown "${pid[$1]}"
    wait_until 20 grep -qx ready "$3" 2>/dev/null || { echo "tree $1 did not start" >&2; exit 1; }
}
pids_of() {  # pids of live processes running the program $work/$1
    local d
    for d in /proc/[0-9]*; do
        exe_is "${d#/proc/}" "$work/$1" && ! ended "${d#/proc/}" && echo "${d#/proc/}"
    done
}
witness_count() {  # stops the witnesses and echoes the count of the report $1
    local w
    for w in $(pids_of witness/witness); do kill -TERM "$w"; done
    wait_until 20 grep -qx '[0-9]*' "$1" 2>/dev/null
    cat "$1"
}
no_pids_of() { [ -z "$(pids_of "$1")" ]; }

# First show that the witness tells the two orders apart: stop by hand, server first.
start_tree fb/fbguard.exe fb/fbserver.exe "$work/control.report"
s=$(pids_of fb/fbserver.exe)
kill -9 $s
wait_until 20 no_pids_of fb/fbserver.exe
kill -9 $(pids_of fb/fbguard.exe)
wait_until 20 no_pids_of fb/fbguard.exe
count=$(witness_count "$work/control.report")
[ "$count" = 2 ] && ok "witness sees a server stopped before its guardian" ||
    not_ok "witness count for server-first is '$count', expected 2"
stop_everything

for arg in -g -G; do
    start_tree fb/fbguard.exe fb/fbserver.exe "$work/win.report"
    start "notepad" a/notepad.exe
    run_dbhalt "$arg"
    for prog in fb/fbguard.exe fb/fbserver.exe; do
        no_pids_of "$prog" && ok "dbhalt $arg stops every $prog" || not_ok "dbhalt $arg leaves $prog running"
    done
    ended "${pid[notepad]}" && not_ok "dbhalt $arg stopped notepad.exe" || ok "dbhalt $arg leaves notepad.exe"
    count=$(witness_count "$work/win.report")
    [ "$count" = 1 ] && ok "dbhalt $arg: fbguard.exe ended before fbserver.exe was stopped" ||
        not_ok "dbhalt $arg: witness count '$count' (fbserver.exe stopped while its guardian ran)"
    stop_everything

    start_tree fb/fbguard fb/firebird "$work/linux.report"
    run_dbhalt "$arg"
    for prog in fb/fbguard fb/firebird; do
        no_pids_of "$prog" && ok "dbhalt $arg stops every $prog" || not_ok "dbhalt $arg leaves $prog running"
    done
    count=$(witness_count "$work/linux.report")
    [ "$count" = 1 ] && ok "dbhalt $arg: fbguard ended before firebird was stopped" ||
        not_ok "dbhalt $arg: witness count '$count' (firebird stopped while its guardian ran)"
    stop_everything
done

# ---- a process it may not stop is skipped silently ------------------------------------------
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
    nobody=$(id -u nobody)
    start mine a/notepad.exe "$nobody"
    start theirs a/notepad.exe
    start mine2 b/notepad.exe "$nobody"
    setpriv --reuid="$nobody" --regid="$nobody" --clear-groups "$dbhalt" notepad.exe >"$work/out" 2>"$work/err"
    rc=$?
    [ $rc -eq 0 ] && ok "dbhalt without rights: exit code 0" || not_ok "dbhalt without rights: exit code $rc"
    [ ! -s "$work/out" ] && [ ! -s "$work/err" ] && ok "dbhalt without rights: prints nothing" ||
        not_ok "dbhalt without rights printed: $(cat "$work/out" "$work/err")"
    ended "${pid[theirs]}" && not_ok "dbhalt without rights stopped another user's program" ||
        ok "dbhalt without rights leaves another user's program"
    ended "${pid[mine]}" && ended "${pid[mine2]}" && ok "dbhalt without rights still stops its own programs" ||
        not_ok "dbhalt without rights did not stop its own programs"
    stop_everything
else
    echo "# skipped the case without rights (needs root, setpriv and the user nobody)"
fi

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
