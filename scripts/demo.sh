#!/usr/bin/env bash
# Installs what is needed, builds, and runs the terminal against the back-office simulator in a
# demo profile of its own (build/demo-profile: its own settings, documents and keyring, started
# afresh on every run, as the simulator forgets everything when it stops).
# With a display (DISPLAY or WAYLAND_DISPLAY) it opens the terminal's window and stops the
# simulator when the window is closed. Without one it runs the headless tour in Xvfb
# (tools/tour/tour.sh) and exits 0 when the tour passed, printing where its screenshots are.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-deps.sh
bash scripts/build.sh
build_dir="$root/${BUILD_DIR:-build}"
bin="$build_dir/bin"

source scripts/lib/demo-session.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "demo: no display, running the headless tour as the demo cashier"
    demo_print_users
    exec bash tools/tour/tour.sh --bin "$bin" --out "$build_dir/demo-tour/screenshots" \
        --work "$build_dir/demo-tour"
fi

profile="$build_dir/demo-profile"
stop() {
    local pos_pid
    pos_pid=$(cat "$profile/pos.pid" 2>/dev/null || true)
    if [ -n "$pos_pid" ] && kill -0 "$pos_pid" 2>/dev/null; then kill "$pos_pid" 2>/dev/null || true; fi
    demo_stop_simulator
}
trap stop EXIT
trap 'exit 130' INT TERM

rm -rf "$profile"
demo_use_profile "$profile"
demo_start_simulator "$bin/brimtel-backoffice-sim" "$profile/simulator.log" \
    || { echo "demo: the simulator did not start (see $profile/simulator.log)" >&2; exit 1; }
demo_provision "$bin/brimtel-backoffice-sim" "$bin/brimtel-cli"
echo "demo: back office simulator at $DEMO_API_URL, profile in $profile"
demo_print_users
demo_run_with_keyring "$profile/pos.pid" "$bin/brimtel-pos" &
runner=$!
wait "$runner" || true
