#!/usr/bin/env bash
# Installs the build into a temporary prefix, one component at a time, and checks the tree as a
# shop would get it: the expected files and nothing else, each program answering --version and
# --help without a display, the terminal starting from the installed tree, the desktop entry and
# the metainfo valid, the icon's PNG sizes, and every QML module the screens import named in the
# package's Depends.
#
#   install-check.sh BUILD_DIR SOURCE_DIR VERSION DESKTOP_ID "ICON_SIZES" "DEB_DEPENDS" QMLIMPORTSCANNER QML_DIR
set -euo pipefail
build=$1 source=$2 version=$3 id=$4 sizes=$5 depends=$6 scanner=$7 qml_dir=$8

tmp=$(mktemp -d "${TMPDIR:-/tmp}/brimtel-install.XXXXXX")
pos_pid=""
cleanup() {
    if [ -n "$pos_pid" ]; then kill "$pos_pid" 2>/dev/null || true; wait "$pos_pid" 2>/dev/null || true; fi
    rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# --- Each component into its own prefix.
cmake --install "$build" --prefix "$tmp/pos" --component pos >/dev/null
cmake --install "$build" --prefix "$tmp/simulator" --component simulator >/dev/null

expected_pos=(bin/brimtel-boxtool bin/brimtel-cli bin/brimtel-pos
              "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
              "share/icons/hicolor/scalable/apps/$id.svg"
              share/doc/brimtel-pos/copyright share/doc/brimtel-pos/changelog.gz
              share/doc/brimtel-pos/installation.conf.example
              share/man/man1/brimtel-pos.1.gz share/man/man1/brimtel-cli.1.gz share/man/man1/brimtel-boxtool.1.gz)
for size in $sizes; do expected_pos+=("share/icons/hicolor/${size}x${size}/apps/$id.png"); done
check_tree() {
    local prefix=$1 want got
    shift
    want=$(printf '%s\n' "$@" | sort)
    got=$(cd "$prefix" && find . -type f | sed 's#^\./##' | sort)
    if [ "$want" = "$got" ]; then pass "$(basename "$prefix") component installs exactly its $# files"
    else fail "$(basename "$prefix") component: expected and installed files differ:"; diff <(echo "$want") <(echo "$got") >&2 || true; fi
}
check_tree "$tmp/pos" "${expected_pos[@]}"
check_tree "$tmp/simulator" bin/brimtel-backoffice-sim share/doc/brimtel-backoffice-sim/copyright \
    share/doc/brimtel-backoffice-sim/changelog.gz share/man/man1/brimtel-backoffice-sim.1.gz

# --- Each manual page reads without a warning and names its program's version.
for page in "$tmp"/pos/share/man/man1/*.1.gz "$tmp"/simulator/share/man/man1/*.1.gz; do
    warnings=$(zcat "$page" | LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 - 2>&1 >/dev/null || true)
    [ -z "$warnings" ] && pass "man page $(basename "$page")" || fail "man page $(basename "$page"): $warnings"
    zcat "$page" | grep -q " $version\"" || fail "man page $(basename "$page") does not name version $version"
done

# --- Every program answers --version and --help, with no display to reach.
for program in "$tmp/pos/bin/brimtel-pos" "$tmp/pos/bin/brimtel-cli" "$tmp/pos/bin/brimtel-boxtool" \
               "$tmp/simulator/bin/brimtel-backoffice-sim"; do
    name=$(basename "$program")
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$tmp/home" "$program" --version 2>&1) \
        || fail "$name --version exited with an error: $out"
    [ "$out" = "$name $version" ] && pass "$name --version: $out" || fail "$name --version printed \"$out\", not \"$name $version\""
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$tmp/home" "$program" --help 2>&1) \
        || fail "$name --help exited with an error: $out"
    grep -q -- "--version" <<<"$out" && pass "$name --help" || fail "$name --help does not mention --version: $out"
done

# --- The installed terminal starts to its first screen in a private home, with what it carries
# (QML module, fonts, pictures) and the system's QML modules only.
mkdir -p "$tmp/home"
HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share" \
    XDG_CACHE_HOME="$tmp/home/.cache" QT_QPA_PLATFORM=offscreen QML_IMPORT_PATH= QML2_IMPORT_PATH= \
    env -u DBUS_SESSION_BUS_ADDRESS "$tmp/pos/bin/brimtel-pos" >"$tmp/pos.log" 2>&1 &
pos_pid=$!
for _ in $(seq 1 300); do
    grep -q "Startup: main window shown" "$tmp/pos.log" && break
    kill -0 "$pos_pid" 2>/dev/null || break
    sleep 0.1
done
if grep -q "Startup: main window shown" "$tmp/pos.log" && ! grep -qi "qml.*error\|is not installed\|module .* not found" "$tmp/pos.log"; then
    pass "installed brimtel-pos shows its first screen"
else
    fail "installed brimtel-pos did not show its first screen cleanly:"; cat "$tmp/pos.log" >&2
fi
kill "$pos_pid" 2>/dev/null || true
wait "$pos_pid" 2>/dev/null || true
pos_pid=""

# --- Desktop entry and metainfo.
desktop="$tmp/pos/share/applications/$id.desktop"
if out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ]; then pass "desktop-file-validate"
else fail "desktop-file-validate: $out"; fi
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$tmp/pos/bin/$exec_name" ] && pass "Exec=$exec_name is installed" || fail "Exec=$exec_name is not an installed program"
[ "$(sed -n 's/^Icon=//p' "$desktop")" = "$id" ] && pass "Icon=$id" || fail "the desktop entry's icon is not $id"
metainfo="$tmp/pos/share/metainfo/$id.metainfo.xml"
if out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1); then pass "appstreamcli validate --no-net"
else fail "appstreamcli validate --no-net: $out"; fi
grep -q "<release version=\"$version\"" "$metainfo" && pass "metainfo release $version" || fail "the metainfo's release is not $version"

# --- The icon's PNGs are the size their folder says.
for size in $sizes; do
    png="$tmp/pos/share/icons/hicolor/${size}x${size}/apps/$id.png"
    # A PNG's width and height are the big-endian words at bytes 16 and 20.
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$png is ${w}x${h}, not ${size}x${size}"
done
pass "icon PNGs at $sizes"

# --- Every QML module the screens import (and what those import) comes from a package the
# Depends names.
modules=$("$scanner" -rootPath "$source/src/ui" -importPath "$qml_dir" | sed -n 's/^ *"path": "\(.*\)",*$/\1/p' | sort -u)
[ -n "$modules" ] || fail "qmlimportscanner found no QML modules"
for module in $modules; do
    package=$(dpkg -S "$module/qmldir" 2>/dev/null | head -n 1 | cut -d: -f1)
    if [ -z "$package" ]; then fail "no Debian package holds $module"; continue; fi
    case " $depends " in
        *" $package "*) ;;
        *) fail "the package's Depends lack $package (QML module $module)" ;;
    esac
done
pass "QML modules covered by Depends: $(echo "$modules" | wc -l)"

if [ "$failures" -gt 0 ]; then
    echo "install-check: $failures failures" >&2
    exit 1
fi
echo "install-check: passed"
