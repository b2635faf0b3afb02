#!/usr/bin/env bash
# Builds the program, creates the demo installation under ./demo the first time, and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
demo="$PWD/demo"
if [[ ! -f "$demo/data/db.cdb" ]]; then
    echo "正在创建演示安装: $demo"
    ./build/qinghe-admin init "$demo" --demo
fi
# The program finds its files beside itself, so it runs from the installation folder.
install -m 0755 build/qinghe "$demo/qinghe"
cp -f templates/*.grd "$demo/" 2>/dev/null || true
exec "$demo/qinghe"
