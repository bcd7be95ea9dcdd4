#!/usr/bin/env bash
# The headless tour: runs the terminal in a real X server (Xvfb) against the back-office
# simulator, in a profile of its own, and goes through it as a person would, with the keyboard:
# logs in as the demo cashier, waits for the first synchronisation and the dashboard, searches
# the inventory, opens the settings and returns to the dashboard. It saves a screenshot of each
# screen and checks every step in the terminal's log ("Screen: ..." lines) and, at the end, in
# the profile's boxes (brimtel-cli status), so a broken screen stops the tour with a message.
#
#   tools/tour/tour.sh [--bin DIR] [--out DIR] [--work DIR]
#
# --bin: the built programs (default build/bin); --out: where the screenshots go (default a
# folder in the work folder); --work: profile and logs (default a new temporary folder,
# removed after a tour that passed). Exit 0 when the tour passed.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=../../scripts/lib/demo-session.sh
source "$root/scripts/lib/demo-session.sh"

bin="$root/build/bin"
out=""
work=""
while [ $# -gt 0 ]; do
    case $1 in
        --bin) bin=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        *) echo "tour: unknown argument $1" >&2; exit 2 ;;
    esac
done

# The window the terminal opens, and a screen a little larger so the pointer can rest off it.
readonly WINDOW_TITLE="Brimtel Desktop POS"
readonly SCREEN_SIZE="1400x900x24"
readonly CASHIER=cashier CASHIER_PASSWORD=cashier123
# Dashboard keyboard order: logout, Sync Now, Reset Cache, then the quick actions.
readonly TABS_TO_INVENTORY=4 TABS_TO_SETTINGS=5

own_work=0
if [ -z "$work" ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/brimtel-tour.XXXXXX")
    own_work=1
fi
out=${out:-$work/screenshots}
mkdir -p "$work" "$out"
rm -f "$out"/*.png
log="$work/terminal.log"
passed=0
xvfb_pid=""
runner_pid=""
pos_pid=""
window=""

say() { echo "tour: $*"; }

stop_terminal() {
    [ -n "$pos_pid" ] || { [ -f "$work/pos.pid" ] && pos_pid=$(cat "$work/pos.pid"); }
    if [ -n "$pos_pid" ] && kill -0 "$pos_pid" 2>/dev/null; then
        # The customer display, if it was opened, is the terminal's child.
        local child
        for child in $(pgrep -P "$pos_pid" 2>/dev/null); do kill "$child" 2>/dev/null; done
        kill "$pos_pid" 2>/dev/null
        for _ in $(seq 50); do kill -0 "$pos_pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pos_pid" 2>/dev/null
    fi
    if [ -n "$runner_pid" ]; then
        wait "$runner_pid" 2>/dev/null
        runner_pid=""
    fi
}

cleanup() {
    stop_terminal
    demo_stop_simulator
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    if [ "$passed" = 1 ] && [ "$own_work" = 1 ]; then
        # Keep the screenshots when they live in the work folder.
        case $out in "$work"/*) rm -rf "$work/profile" ;; *) rm -rf "$work" ;; esac
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "tour: FAILED: $*" >&2
    if [ -n "$window" ]; then
        import -window "$window" "$out/failed.png" 2>/dev/null && echo "tour: screen at the failure: $out/failed.png" >&2
    fi
    if [ -f "$log" ]; then
        echo "tour: last lines of the terminal's log ($log):" >&2
        tail -n 25 "$log" | sed 's/^/    /' >&2
    fi
    exit 1
}

terminal_alive() { [ -n "$runner_pid" ] && kill -0 "$runner_pid" 2>/dev/null; }

# Waits until the terminal's log holds the line $1 at least $2 times, for at most $3 seconds.
wait_line() {
    local text=$1 count=$2 limit=$3 start=$SECONDS
    while [ $((SECONDS - start)) -lt "$limit" ]; do
        [ "$(grep -cxF -- "$text" "$log" 2>/dev/null)" -ge "$count" ] && return 0
        terminal_alive || fail "the terminal ended while waiting for \"$text\""
        sleep 0.1
    done
    return 1
}

lines_of() { grep -cxF -- "$1" "$log" 2>/dev/null; }

# Lets the screen's fade and first frames finish, then saves the window as $out/$1.png.
shot() {
    sleep "${2:-0.8}"
    import -window "$window" "$out/$1.png" || fail "could not take the screenshot $1"
    say "screenshot $out/$1.png"
}

# Share of pixels that differ (beyond a small fuzz) between two screenshots, from 0 to 1.
difference() {
    local differing total
    differing=$(compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 | cut -d' ' -f1)
    total=$(identify -format '%[fx:w*h]' "$1")
    [[ $differing =~ ^[0-9.e+]+$ ]] || fail "could not compare $1 with $2: $differing"
    awk -v d="$differing" -v t="$total" 'BEGIN { printf "%.4f", d / t }'
}

# Waits (at most $2 seconds) until the window looks like the screenshot $out/$1.png again, give
# or take a focus ring or a spinner; then saves it as $out/$3.png. The screens log when they are
# built, not when they come back, so this is how a return to a screen is checked.
wait_like() {
    local reference="$out/$1.png" limit=$2 start=$SECONDS share=1
    while [ $((SECONDS - start)) -lt "$limit" ]; do
        sleep 0.5
        import -window "$window" "$work/current.png" || fail "could not take a screenshot"
        share=$(difference "$reference" "$work/current.png")
        if awk -v s="$share" 'BEGIN { exit !(s <= 0.10) }'; then
            mv "$work/current.png" "$out/$3.png"
            say "screenshot $out/$3.png"
            return 0
        fi
    done
    mv "$work/current.png" "$out/$3.png"
    return 1
}

# Calls the simulator's admin API (loopback only, with the key this tour gave it): $1 method,
# $2 path, $3 JSON body. Plain bash, so the tour needs no HTTP client.
admin_call() {
    local method=$1 path=$2 body=${3:-} port=${DEMO_API_URL##*:} reply="" fd
    exec {fd}<>"/dev/tcp/127.0.0.1/$port" || return 1
    printf '%s %s HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nX-Admin-Key: %s\r\nContent-Type: application/json\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s' \
        "$method" "$path" "$port" "$BRIMTEL_SIM_ADMIN_KEY" "${#body}" "$body" >&"$fd"
    read -r -t 10 reply <&"$fd"
    exec {fd}>&-
    [[ $reply == "HTTP/1.1 2"* ]]
}

keys() { xdotool key --delay 80 "$@" || fail "xdotool could not press $*"; }
type_text() { xdotool type --delay 60 -- "$1" || fail "xdotool could not type"; }
tabs() { local i; for ((i = 0; i < $1; i++)); do keys Tab; done; }

for tool in Xvfb xdotool import compare dbus-run-session gnome-keyring-daemon pgrep; do
    command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/install-deps.sh installs it)"
done
for program in brimtel-pos brimtel-cli brimtel-backoffice-sim; do
    [ -x "$bin/$program" ] || fail "$bin/$program is not built (bash scripts/build.sh)"
done

# --- The X server, on a display number it picks itself.
Xvfb -displayfd 9 -screen 0 "$SCREEN_SIZE" -nolisten tcp -noreset 9>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 150); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(tail -n 3 "$work/xvfb.log")"
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb gave no display number within 15 s"
export DISPLAY=":$(head -n 1 "$work/display")"
say "X server on $DISPLAY"

# --- The simulator and a fresh profile provisioned against it.
rm -rf "$work/profile"
demo_use_profile "$work/profile"
# A key for the simulator's admin API, through the environment rather than the command line.
BRIMTEL_SIM_ADMIN_KEY=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
export BRIMTEL_SIM_ADMIN_KEY
demo_start_simulator "$bin/brimtel-backoffice-sim" "$work/simulator.log" \
    || fail "the simulator did not start: $(tail -n 3 "$work/simulator.log")"
say "simulator at $DEMO_API_URL"
demo_provision "$bin/brimtel-backoffice-sim" "$bin/brimtel-cli" >"$work/setup.log" 2>&1 \
    || fail "brimtel-cli setup failed: $(cat "$work/setup.log")"

# --- The terminal, with its own bus and unlocked keyring so remember-me can be stored.
: >"$log"
rm -f "$work/pos.pid"
demo_run_with_keyring "$work/pos.pid" env QT_QPA_PLATFORM=xcb "$bin/brimtel-pos" >"$log" 2>&1 &
runner_pid=$!
say "terminal started, log in $log"

wait_line "Screen: Login" 1 60 || fail "the login screen was not shown within 60 s"
window=$(timeout 30 xdotool search --sync --onlyvisible --name "^$WINDOW_TITLE\$" | head -n 1)
[ -n "$window" ] || fail "no window titled \"$WINDOW_TITLE\" appeared"
[ -f "$work/pos.pid" ] && pos_pid=$(cat "$work/pos.pid")
# The pointer rests off the window (no hover effects); the keyboard goes to the window.
xdotool mousemove 1390 890
timeout 10 xdotool windowfocus --sync "$window" || fail "could not give the window the keyboard focus"

# --- Login: the cursor starts in the user name field.
shot 01-login 1.2
type_text "$CASHIER"
keys Tab
type_text "$CASHIER_PASSWORD"
# The catalogue answers late while the first synchronisation runs, so its screen stays long
# enough to be seen (on loopback it would be gone before its badge has faded in).
admin_call POST /__admin/faults '{"kind": "delay", "path": "/connector/api/product", "delay_ms": 2500}' \
    || fail "the simulator refused the slow catalogue for the first synchronisation"
keys Tab space Tab Return # remember me, then the login button
wait_line "Screen: Initial Sync" 1 30 \
    || fail "logging in as $CASHIER did not open the initial sync screen within 30 s"
shot 02-initial-sync 1.4

wait_line "Screen: Dashboard" 1 90 || fail "the initial sync did not end on the dashboard within 90 s"
admin_call DELETE /__admin/faults || fail "the simulator did not remove the slow catalogue"
wait_line "Screen: Dashboard drawn" 1 15 || fail "the dashboard was not drawn within 15 s"
shot 03-dashboard 1.0
if grep -q "Secure storage unavailable" "$log"; then
    say "note: the keyring was not usable, remember-me was not stored"
fi

# --- Inventory, with a search typed into its field (it has the focus when it opens).
tabs "$TABS_TO_INVENTORY"
keys Return
wait_line "Screen: Inventory" 1 15 || fail "the Inventory quick action did not open the inventory"
sleep 0.6
type_text "rice"
shot 04-inventory-search 1.2
keys shift+Tab shift+Tab space # from the search field to the back arrow
wait_like 03-dashboard 15 05-dashboard-after-inventory \
    || fail "the back arrow of the inventory did not return to the dashboard (see 05-dashboard-after-inventory.png)"

# --- Settings, from the dashboard again (the keyboard order starts afresh there).
tabs "$TABS_TO_SETTINGS"
keys Return
wait_line "Screen: Settings" 1 15 \
    || fail "the Settings quick action did not open the settings (was the dashboard back after the inventory?)"
shot 06-settings 1.0
keys Tab space # the back arrow is first in the keyboard order
wait_like 03-dashboard 15 07-dashboard-after-settings \
    || fail "the back arrow of the settings did not return to the dashboard (see 07-dashboard-after-settings.png)"
[ "$(lines_of "Screen: Login")" -eq 1 ] || fail "the login screen came back during the tour"

# --- What the terminal stored: the cashier logged in and the catalogue downloaded.
stop_terminal
status=$(env -u DISPLAY "$bin/brimtel-cli" status 2>&1) || fail "brimtel-cli status failed: $status"
grep -q '"logged_in": true' <<<"$status" || fail "the profile is not logged in after the tour: $status"
products=$(sed -n 's/^ *"products": \([0-9]*\).*/\1/p' <<<"$status")
[ "${products:-0}" -gt 0 ] || fail "no products were stored by the initial sync: $status"

passed=1
say "passed: logged in as $CASHIER, $products products stored, screens login, initial sync, dashboard, inventory, settings"
say "screenshots in $out"
