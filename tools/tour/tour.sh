#!/usr/bin/env bash
# The headless tour: runs the terminal in a real X server (Xvfb) against the back-office
# simulator, in a profile of its own, and goes through it as a person would, through its
# accessibility tree (tour.py finds each control by its name and role and presses it through
# its accessible action, as a screen reader does): logs in as the demo administrator, waits
# for the first synchronisation and the dashboard, searches the inventory, opens the settings
# and returns to the dashboard. It saves a screenshot of each screen, checks each step in the
# terminal's log ("Screen: ..." lines) and, at the end, in the profile's boxes (brimtel-cli
# status), so a broken screen stops the tour with a message.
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
steps="tour.py"
sim_args=""
while [ $# -gt 0 ]; do
    case $1 in
        --bin) bin=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        # Another walk through the same terminal (largeshop.py), and arguments for the simulator.
        --steps) steps=$2; shift 2 ;;
        --sim-args) sim_args=$2; shift 2 ;;
        *) echo "tour: unknown argument $1" >&2; exit 2 ;;
    esac
done

readonly SCREEN_SIZE="1920x1080x24"
# The demo administrator: the steps need rights the demo cashier lacks (discounts, price
# override); the screen tests cover the refusals.
readonly USER_NAME=admin USER_PASSWORD=admin123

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

say() { echo "tour: $*"; }

cleanup() {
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
    if [ -f "$log" ]; then
        echo "tour: last lines of the terminal's log ($log):" >&2
        tail -n 25 "$log" | sed 's/^/    /' >&2
    fi
    exit 1
}

for tool in Xvfb xdotool import dbus-run-session dbus-send gnome-keyring-daemon pgrep /usr/bin/python3 \
            /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/install-deps.sh installs it)"
done
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || fail "python3-pyatspi is missing (bash scripts/install-deps.sh installs it)"
for program in brimtel-pos brimtel-cli brimtel-backoffice-sim; do
    [ -x "$bin/$program" ] || fail "$bin/$program is not built (bash scripts/build.sh)"
done

# --- The X server, on a display number it picks itself.
Xvfb -displayfd 9 -screen 0 "$SCREEN_SIZE" -nolisten tcp -noreset 9>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
# The number is there once a whole line of digits is (the file can be seen before it is written).
display_number() { grep -m 1 -E '^[0-9]+$' "$work/display" 2>/dev/null; }
for _ in $(seq 150); do
    [ -n "$(display_number)" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(tail -n 3 "$work/xvfb.log")"
    sleep 0.1
done
[ -n "$(display_number)" ] || fail "Xvfb gave no display number within 15 s: $(cat "$work/display")"
export DISPLAY=":$(display_number)"
say "X server on $DISPLAY"

# --- The simulator and a fresh profile provisioned against it.
rm -rf "$work/profile"
demo_use_profile "$work/profile"
# A key for the simulator's admin API, through the environment rather than the command line.
BRIMTEL_SIM_ADMIN_KEY=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
export BRIMTEL_SIM_ADMIN_KEY
# shellcheck disable=SC2086 # the simulator's arguments are words
demo_start_simulator "$bin/brimtel-backoffice-sim" "$work/simulator.log" $sim_args \
    || fail "the simulator did not start: $(tail -n 3 "$work/simulator.log")"
say "simulator at $DEMO_API_URL"
demo_provision "$bin/brimtel-backoffice-sim" "$bin/brimtel-cli" >"$work/setup.log" 2>&1 \
    || fail "brimtel-cli setup failed: $(cat "$work/setup.log")"

# --- The terminal and the steps, in one D-Bus session with its accessibility bus.
: >"$log"
say "terminal starting, log in $log"
dbus-run-session -- bash "$here/session.sh" "$work/pos.pid" "$log" "$bin/brimtel-pos" -- \
    /usr/bin/python3 "$here/$steps" --log "$log" --out "$out" --sim-url "$DEMO_API_URL" --pid-file "$work/pos.pid" \
    --user "$USER_NAME" --password "$USER_PASSWORD" \
    --sim-pid "$DEMO_SIM_PID" --sim-program "$bin/brimtel-backoffice-sim" \
    || fail "the tour's steps failed (screenshots so far in $out)"

# --- What the terminal stored: the user logged in and the catalogue downloaded.
status=$(env -u DISPLAY "$bin/brimtel-cli" status 2>&1) || fail "brimtel-cli status failed: $status"
grep -q '"logged_in": true' <<<"$status" || fail "the profile is not logged in after the tour: $status"
products=$(sed -n 's/^ *"products": \([0-9]*\).*/\1/p' <<<"$status")
[ "${products:-0}" -gt 0 ] || fail "no products were stored by the initial sync: $status"

passed=1
if [ "$steps" = tour.py ]; then
    say "passed: logged in as $USER_NAME, $products products stored, screens login, initial sync, dashboard, inventory, settings, open register, point of sale, checkout, sales history with a void and a return, expense, close register, handover to the cashier and back offline with the back office stopped"
else
    say "passed: $steps as $USER_NAME, $products products stored"
fi
say "screenshots in $out"
