#!/usr/bin/env bash
# Builds the Debian packages with CPack: brimtel-pos (the terminal, brimtel-cli, brimtel-boxtool,
# menu entry, metainfo, icon, manual pages, copyright and changelog) and brimtel-backoffice-sim
# (the simulator, optional). They land in <build dir>/packages/; install one with:
#   sudo apt-get install ./build/packages/brimtel-pos_*.deb
#
# Options (the usual ones of a package build):
#   --build-dir DIR     build there (default: $BUILD_DIR or build)
#   --build-type TYPE   CMake build type (default RelWithDebInfo; Debug with DEB_BUILD_OPTIONS=noopt)
#   -j N, --jobs N      parallel jobs (default: parallel=N of DEB_BUILD_OPTIONS, else 5)
#   --no-deps           do not install the build dependencies first
#   --no-strip          keep the symbols in the programs (also DEB_BUILD_OPTIONS=nostrip)
#   --lintian           check the packages with lintian afterwards (fails on an error)
#   -DNAME=VALUE        passed on to CMake, for example -DBRIMTEL_PACKAGE_MAINTAINER="..."
# SOURCE_DATE_EPOCH fixes the release date written into the metainfo and the manual pages.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build}
build_type=RelWithDebInfo
jobs=5
deps=1
strip=ON
lintian=0
cmake_args=()
for option in ${DEB_BUILD_OPTIONS:-}; do
    case $option in
        parallel=*) jobs=${option#parallel=} ;;
        noopt) build_type=Debug ;;
        nostrip) strip=OFF ;;
    esac
done
while [ $# -gt 0 ]; do
    case $1 in
        --build-dir) build_dir=$2; shift 2 ;;
        --build-type) build_type=$2; shift 2 ;;
        -j|--jobs) jobs=$2; shift 2 ;;
        -j*) jobs=${1#-j}; shift ;;
        --no-deps) deps=0; shift ;;
        --no-strip) strip=OFF; shift ;;
        --lintian) lintian=1; shift ;;
        -D*) cmake_args+=("$1"); shift ;;
        -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "package-deb: unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
done

[ "$deps" = 1 ] && bash scripts/install-deps.sh
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DBRIMTEL_PACKAGE_STRIP="$strip" \
    "${launcher[@]}" "${cmake_args[@]}" >/dev/null
cmake --build "$build_dir" --parallel "$jobs"
rm -f "$build_dir"/packages/*.deb
(cd "$build_dir" && cpack -G DEB)
for deb in "$build_dir"/packages/*.deb; do
    echo "package-deb: $deb"
    dpkg-deb --field "$deb" Package Version Depends Recommends
done
if [ "$lintian" = 1 ]; then
    # Errors fail the build; warnings are shown.
    lintian --fail-on error --tag-display-limit 0 "$build_dir"/packages/*.deb
fi
