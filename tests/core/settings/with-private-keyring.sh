#!/bin/sh
# Runs a program inside a private D-Bus session with its own unlocked gnome-keyring, in a
# throw-away HOME, so tests never touch the user's real keyring.
#   with-private-keyring.sh <program> [args...]
set -eu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM
mkdir -p "$tmp/home" "$tmp/data" "$tmp/config" "$tmp/cache" "$tmp/runtime"
chmod 700 "$tmp/runtime"
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" \
       XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/runtime"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
export BRIMTEL_KEYRING_ROOT="$tmp"
dbus-run-session -- sh -c '
  printf "keyring-test-unlock" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' sh "$@"
