#!/usr/bin/env bash
# The package as a shop gets it, on this machine (needs root: it installs and removes
# brimtel-pos with dpkg, and adds a throwaway account; run it on a test machine, not a till).
# The installed programs run as that normal account with its own home, as a shop's would:
#   1. builds the .deb (scripts/package-deb.sh) and a newer build of it, and checks both with
#      lintian (no error allowed);
#   2. installs the first, sets the shop up once for every account through
#      /etc/brimtel-pos/installation.conf, logs a cashier in and prepares the terminal with the
#      installed brimtel-cli against a simulator, records a pending sale in the installed boxes;
#   3. the installed window starts on that set-up without asking for one;
#   4. upgrades to the newer build: the sale, the login and the settings are still there, and
#      the sale is uploaded once;
#   5. removes the package: the shop's data and the /etc file stay.
# The account and its home are removed at the end.
#
#   tests/packaging/deb-check.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
[ "$(id -u)" = 0 ] || { echo "deb-check: run as root (it installs packages)" >&2; exit 2; }

tmp=$(mktemp -d /tmp/brimtel-deb-check.XXXXXX)
etc=/etc/brimtel-pos/installation.conf
sim_pid="" pos_pid="" shop_user=""
etc_backup=""
[ -f "$etc" ] && { etc_backup="$tmp/installation.conf.before"; cp -p "$etc" "$etc_backup"; }
cleanup() {
    [ -n "$pos_pid" ] && { kill "$pos_pid" 2>/dev/null || true; wait "$pos_pid" 2>/dev/null || true; }
    [ -n "$sim_pid" ] && { kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; }
    dpkg -r brimtel-pos >/dev/null 2>&1 || true
    if [ -n "$etc_backup" ]; then cp -p "$etc_backup" "$etc"; else rm -f "$etc"; rmdir /etc/brimtel-pos 2>/dev/null || true; fi
    [ -n "$shop_user" ] && { userdel --remove "$shop_user" 2>/dev/null || true; }
    rm -rf "$tmp"
}
trap cleanup EXIT

# A normal account with a real home of its own, as the shop's PC has.
shop_user="bdc$(od -An -N4 -tx4 /dev/urandom | tr -d ' \n')"
useradd --create-home --shell /bin/sh --user-group "$shop_user"
home=$(getent passwd "$shop_user" | cut -d: -f6)
[ -d "$home" ] && [ "$(stat -c %U "$home")" = "$shop_user" ] || { echo "deb-check: no home for $shop_user" >&2; exit 1; }
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
# A command as the shop's account in its home, with nothing of root's environment. Each step
# execs the next, so a simple command started in the background with it has the program's own
# pid in $!.
shop=(setpriv --reuid="$shop_user" --regid="$shop_user" --init-groups --reset-env env -C "$home" LANG=C.UTF-8)
as_shop() { "${shop[@]}" "$@"; }
status_field() { as_shop /usr/bin/brimtel-cli status | python3 -c "import json,sys; print(json.load(sys.stdin)$1)"; }

# --- 1. Two builds of the package, lintian on both.
bash scripts/package-deb.sh --no-deps --build-dir "$build" >"$tmp/package.log" 2>&1 || { cat "$tmp/package.log" >&2; exit 1; }
mkdir -p "$tmp/old" "$tmp/new"
cp "$build"/packages/brimtel-pos_*.deb "$tmp/old/"
version=$(dpkg-deb --field "$tmp"/old/brimtel-pos_*.deb Version)
(cd "$build" && cpack -G DEB -D CPACK_PACKAGE_VERSION="$version+1" -D CPACK_PACKAGE_DIRECTORY="$tmp/new" >/dev/null)
old_deb=$(ls "$tmp"/old/brimtel-pos_*.deb) new_deb=$(ls "$tmp"/new/brimtel-pos_*.deb)
for deb in "$old_deb" "$new_deb"; do
    if out=$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1); then pass "lintian: no error in $(basename "$deb")"
    else fail "lintian $(basename "$deb"): $out"; fi
    echo "$out" | grep '^W:' || true
done

# --- 2. Install; one set-up under /etc for every account; a cashier; a pending sale.
dpkg -i "$old_deb" >/dev/null && pass "dpkg -i $(basename "$old_deb")" || fail "dpkg -i $old_deb"
[ -f /usr/share/doc/brimtel-pos/copyright ] && [ -f /usr/share/doc/brimtel-pos/changelog.gz ] \
    && pass "copyright and changelog installed" || fail "copyright or changelog missing"
for program in brimtel-pos brimtel-cli brimtel-boxtool; do
    man -w "$program" >/dev/null 2>&1 && pass "man $program" || fail "no manual page for $program"
done
"$build"/bin/brimtel-backoffice-sim --port 0 --admin-key deb-check --exit-on-stdin-close \
    < <(sleep 100000) >"$tmp/sim.out" 2>"$tmp/sim.err" &
sim_pid=$!
for _ in $(seq 1 100); do grep -q "^LISTENING " "$tmp/sim.out" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/^LISTENING //p' "$tmp/sim.out" | head -n 1)
[ -n "$port" ] || { fail "the simulator did not start: $(cat "$tmp/sim.err")"; exit 1; }
url="http://127.0.0.1:$port"
# The demo shop's client (tools/backoffice-sim/README.md).
mkdir -p /etc/brimtel-pos
printf '[General]\napi_base_url=%s\noauth_client_id=3\noauth_client_secret=Xq7RbN2mK9vLp4TzW8cHs1JdF6gYe3AuQ0iOnMt5\n' "$url" > "$etc"
chmod 0644 "$etc"
if echo "admin123" | as_shop /usr/bin/brimtel-cli login --username admin >"$tmp/login.out" 2>&1; then
    pass "a cashier logs in on the /etc set-up alone"
else fail "login on the /etc set-up: $(cat "$tmp/login.out")"; fi
as_shop /usr/bin/brimtel-cli initial-sync >/dev/null 2>&1 && pass "initial sync" || fail "initial sync"
boxes="$home/.local/share/Brimtel/brimtel-pos/boxes"
sale='{"$type":2,"fields":{"0":"deb-check-sale-1","1":[{"$type":1,"fields":{"0":{"$int":1},"1":{"$int":1},"2":{"$real":100.0},"3":{"$real":100.0},"4":"Package check","5":{"$real":0.0},"6":null,"7":null,"8":{"$real":0.0},"9":{"$int":1},"10":null,"11":null}}],"2":{"$real":100.0},"3":{"$date_ms":1798877933577,"utc":false},"4":false,"5":null,"6":null,"7":{"$real":0.0},"8":null,"9":{"$real":0.0},"10":{"$real":0.0},"11":null,"12":{"$int":1},"13":null,"14":[],"15":null,"16":null,"17":false,"18":"final","19":"paid","20":null}}'
as_shop /usr/bin/brimtel-boxtool put "$boxes/sales_box.box" '"deb-check-sale-1"' "$sale" >/dev/null \
    && pass "a pending sale recorded" || fail "the sale could not be recorded"
[ "$(status_field "['sales_unsynced']")" = 1 ] && pass "status: one pending sale" || fail "status does not show the pending sale"

[ "$(stat -c %U "$boxes/sales_box.box")" = "$shop_user" ] && pass "the boxes belong to the shop's account" \
    || fail "the boxes are not the shop account's own"

# --- 3. The installed window starts on the /etc set-up (no set-up screen, no error).
"${shop[@]}" QT_QPA_PLATFORM=offscreen /usr/bin/brimtel-pos >"$tmp/pos.log" 2>&1 &
pos_pid=$!
for _ in $(seq 1 300); do grep -q "Startup: main window shown" "$tmp/pos.log" && break; sleep 0.1; done
grep -q "Startup: main window shown" "$tmp/pos.log" && pass "the installed window starts" || fail "window: $(cat "$tmp/pos.log")"
[ "$(ps -o uid= -p "$pos_pid" | tr -d ' ')" = "$(id -u "$shop_user")" ] \
    && [ "$(readlink "/proc/$pos_pid/exe")" = /usr/bin/brimtel-pos ] \
    && pass "the window runs as the shop's account" || fail "the window is not the shop account's program"
kill -TERM "$pos_pid"; wait "$pos_pid" && pass "SIGTERM closes it with status 0" || fail "SIGTERM exit status $?"
pos_pid=""
grep -q "Shutdown: the session asked the terminal to stop" "$tmp/pos.log" && pass "its log says why it stopped" \
    || fail "no shutdown line in the log"
[ -z "$(ls "$boxes"/*.lock 2>/dev/null)" ] && pass "no box lock left" || fail "box locks left behind"

# --- 4. Upgrade: every sale, the login and the settings stay; the sale goes up once.
settings_file="$home/.config/Brimtel/brimtel-pos/settings.ini"
settings_before=$(md5sum < "$settings_file")
dpkg -i "$new_deb" >/dev/null && pass "upgrade to $(basename "$new_deb")" || fail "dpkg -i $new_deb"
[ "$(dpkg-query -W -f='${Version}' brimtel-pos)" = "$version+1" ] && pass "version $version+1 installed" || fail "upgrade did not take"
[ "$(md5sum < "$settings_file")" = "$settings_before" ] && pass "settings unchanged" || fail "settings changed"
# The window's start-up pass may have uploaded it already: it is there, synced or not.
sales=$(as_shop /usr/bin/brimtel-cli status | python3 -c "import json,sys; s=json.load(sys.stdin); print(s['sales_unsynced'] + s['sales_synced'])")
[ "$sales" = 1 ] && pass "the sale survived the upgrade" || fail "the sale is gone after the upgrade"
[ "$(status_field "['logged_in']")" = True ] && pass "still logged in" || fail "the login is gone"
as_shop /usr/bin/brimtel-cli sync >/dev/null 2>&1 || true
as_shop /usr/bin/brimtel-cli sync >/dev/null 2>&1 || true
[ "$(status_field "['sales_unsynced']")" = 0 ] && pass "the sale was uploaded" || fail "the sale was not uploaded"
received=$(curl -s -H "X-Admin-Key: deb-check" "$url/__admin/state" | python3 -c \
    "import json,sys; s=json.load(sys.stdin); print(sum(x.get('receive_count', 0) for x in s['sales'] if x.get('offline_id') == 'deb-check-sale-1'))" 2>/dev/null || echo "?")
[ "$received" = 1 ] && pass "the server received it once" || fail "the server received the sale $received times"

# --- 5. Removal leaves the shop's data and the machine's set-up.
dpkg -r brimtel-pos >/dev/null && pass "dpkg -r brimtel-pos" || fail "dpkg -r"
[ -f "$boxes/sales_box.box" ] && [ -f "$settings_file" ] && pass "the shop's data stays" \
    || fail "removal took the shop's data"
[ -f "$etc" ] && pass "$etc stays" || fail "removal took $etc"

if [ "$failures" -gt 0 ]; then echo "deb-check: $failures failures" >&2; exit 1; fi
echo "deb-check: passed"
