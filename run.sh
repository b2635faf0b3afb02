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
# The print templates go beside the program; printing without one is no use, so a missing one stops here.
for template in qj.grd yh.grd pg.grd; do
    if [[ ! -f "templates/$template" ]]; then
        echo "缺少打印模板 templates/$template" >&2
        exit 1
    fi
    install -m 0600 "templates/$template" "$demo/$template"
done
exec "$demo/qinghe"
