#!/usr/bin/env bash
# The tour's D-Bus session (run by tour.sh under dbus-run-session): an unlocked keyring of its
# own so remember-me can be stored, the accessibility bus, the terminal with its accessibility
# always on, and the tour's steps driving it. Exits with the steps' status.
#
#   session.sh PIDFILE LOGFILE TERMINAL -- TOUR-COMMAND...
set -u
pidfile=$1 log=$2 terminal=$3
shift 3
[ "${1:-}" = "--" ] && shift

printf "brimtel-demo-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
# The accessibility bus must be there before the program starts, or Qt does not register.
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus_pid=$!
for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
    sleep 0.1
done

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 "$terminal" >"$log" 2>&1 &
echo $! >"$pidfile"

"$@"
status=$?

pid=$(cat "$pidfile")
# The customer display, if it was opened, is the terminal's child.
for child in $(pgrep -P "$pid" 2>/dev/null); do kill "$child" 2>/dev/null; done
kill "$pid" 2>/dev/null
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -9 "$pid" 2>/dev/null
kill "$bus_pid" 2>/dev/null
exit $status
