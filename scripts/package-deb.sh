#!/usr/bin/env bash
# Builds the Debian packages with CPack: brimtel-pos (the terminal, brimtel-cli, brimtel-boxtool,
# menu entry, metainfo and icon) and brimtel-backoffice-sim (the simulator, optional). They land
# in build/packages/; install one with: sudo apt-get install ./build/packages/brimtel-pos_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh "$@"
build_dir=${BUILD_DIR:-build}
rm -f "$build_dir"/packages/*.deb
(cd "$build_dir" && cpack -G DEB)
for deb in "$build_dir"/packages/*.deb; do
    echo "package-deb: $deb"
    dpkg-deb --field "$deb" Package Version Depends
done
