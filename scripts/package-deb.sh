#!/usr/bin/env bash
# Builds the Debian package in build-deb and checks it:
#  1. the dependencies it declares (dpkg-deb -I) name the package of every library the two programs
#     load, Qt's Chinese texts and a Chinese font;
#  2. it installs on a fresh Debian root made by debootstrap, with apt-get fetching the dependencies and
#     nothing else (no recommended packages), and there the desktop's windowing plugin finds its
#     libraries, a Chinese font is known, the tools work and the program starts;
#  3. when no fresh root can be made here (not root, or the package mirror unreachable), the package is
#     unpacked into a temporary root instead, every library of its programs must resolve on this machine,
#     and the same tools and start are tried from there.
# Not part of ./test.sh: the fresh root downloads a minimal Debian system and takes five to ten minutes.
#
#   scripts/package-deb.sh [--deb FILE] [--unpacked-only] [--keep] [--mirror URL]
#     --deb FILE       check this package instead of building one
#     --unpacked-only  skip the fresh root (step 3 instead of step 2)
#     --keep           keep the temporary roots for a look afterwards
#     --mirror URL     the Debian mirror for the fresh root (default: the first of this machine's apt sources)
set -euo pipefail

deb=""
unpacked_only=0
keep=0
mirror=""
while [[ $# -gt 0 ]]; do
    case "$1" in
        --deb) deb=$(readlink -f -- "${2:?--deb needs a file}" || echo "$2"); shift ;;
        --unpacked-only) unpacked_only=1 ;;
        --keep) keep=1 ;;
        --mirror) mirror="${2:?--mirror needs a URL}"; shift ;;
        *) echo "用法: scripts/package-deb.sh [--deb FILE] [--unpacked-only] [--keep] [--mirror URL]" >&2; exit 2 ;;
    esac
    shift
done
[[ -z "$deb" || -f "$deb" ]] || { echo "没有软件包 $deb" >&2; exit 2; }
cd "$(dirname "$0")/.."

say() { printf '== %s\n' "$*"; }
die() { printf '失败: %s\n' "$*" >&2; exit 1; }

./scripts/install-deps --package

# --- Build -------------------------------------------------------------------------------------------
build="build-deb"
if [[ -z "$deb" ]]; then
    launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
        # Objects built for ./test.sh in another folder are reused: the package strips the debug
        # information whose paths would differ.
        export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
    fi
    say "构建 $build"
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr "${launcher[@]}" >/dev/null
    cmake --build "$build" --target qinghe-bin qinghe-admin
    rm -f "$build"/qinghe_*.deb
    (cd "$build" && cpack -G DEB >/dev/null)
    debs=("$build"/qinghe_*.deb)
    [[ -f "${debs[0]}" ]] || die "cpack 没有生成 .deb"
    deb="$PWD/${debs[0]}"
fi
[[ -f "$deb" ]] || die "没有软件包 $deb"
say "软件包: $deb"
dpkg-deb -I "$deb"

# --- 1. Declared dependencies --------------------------------------------------------------------------
depends=$(dpkg-deb -f "$deb" Depends)
# The package names in Depends, one a line (alternatives too), without versions or architectures.
declared=$(tr ',|' '\n' <<<"$depends" | sed -e 's/(.*)//' -e 's/:.*//' -e 's/[[:space:]]//g')
declares() { grep -Fxq "$1" <<<"$declared"; }
owner_of() {  # the package that owns a library file (with or without the /usr of a merged root)
    local path=$1 candidate
    for candidate in "$path" "$(readlink -f "$path")" "${path#/usr}" "/usr$path"; do
        dpkg-query -S "$candidate" 2>/dev/null | head -n1 | cut -d: -f1 && return 0
    done
    return 1
}
programs=$(mktemp -d /tmp/qinghe-deb-programs.XXXXXX)
dpkg-deb -x "$deb" "$programs"
wanted=()
for program in "$programs/usr/bin/qinghe" "$programs/usr/bin/qinghe-admin"; do
    while read -r soname; do
        # ldd names the dynamic loader (NEEDED when a program uses thread-local data of the C++ library)
        # by its path alone.
        path=$(ldd "$program" | awk -v so="$soname" '$1 == so { print $3 } $1 ~ ("/" so "$") { print $1 }' | head -n1)
        [[ -n "$path" && -e "$path" ]] || die "$program: 找不到库 $soname"
        package=$(owner_of "$path") || die "$program: 库 $path 不属于任何软件包"
        wanted+=("$package")
    done < <(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
done
wanted+=(qt6-translations-l10n)
missing=()
for package in $(printf '%s\n' "${wanted[@]}" | sort -u); do
    declares "$package" || missing+=("$package")
done
declares fonts-wqy-microhei || declares fonts-noto-cjk || missing+=("(中文字体)")
rm -rf "$programs"
[[ ${#missing[@]} -eq 0 ]] || die "Depends 缺少: ${missing[*]}"
say "Depends 列出了 $(printf '%s\n' "${wanted[@]}" | sort -u | wc -l) 个运行所需的软件包和中文字体"

# --- Trying the installed programs ---------------------------------------------------------------------
# try_installed ROOT INSIDE RUN...: RUN starts an installed command; the shop goes to /tmp/qinghe-try under
# ROOT, which the command sees as INSIDE/tmp/qinghe-try.
try_installed() {
    local root=$1 inside=$2; shift 2
    local run=("$@")
    local here="$root/tmp/qinghe-try" there="$inside/tmp/qinghe-try"
    rm -rf "$here"
    mkdir -p "$here/home"
    mkdir -m 0700 "$here/runtime"
    echo 'try-it-1' >"$here/password"
    # A home and a runtime folder of their own: nothing is written into the user's.
    run+=(env HOME="$there/home" XDG_RUNTIME_DIR="$there/runtime")

    local rc=0
    "${run[@]}" qinghe-admin --help >"$here/help.out" 2>&1 || rc=$?
    [[ $rc -eq 2 ]] && grep -q '用法' "$here/help.out" ||
        die "qinghe-admin --help: 退出码 $rc: $(cat "$here/help.out")"
    "${run[@]}" qinghe-admin init "$there/shop" --demo --admin-password-file "$there/password" >/dev/null ||
        die "qinghe-admin init 失败"
    [[ -f "$here/shop/data/db.cdb" ]] || die "qinghe-admin init 没有创建 data/db.cdb"
    "${run[@]}" qinghe-admin check "$there/shop" >/dev/null || die "qinghe-admin check 失败"
    # A document paints with Qt Gui and the Chinese font, offscreen.
    "${run[@]}" qinghe-admin document "$there/shop" qj 1 "$there/qj.pdf" >/dev/null || die "qinghe-admin document 失败"
    [[ "$(head -c 4 "$here/qj.pdf")" == "%PDF" ]] || die "qinghe-admin document 没有写出 PDF"
    say "qinghe-admin: --help、init --demo、check、document 正常"

    still_running "$here/start-offscreen.out" "${run[@]}" QT_QPA_PLATFORM=offscreen qinghe --shop "$there/shop"
    say "qinghe --shop 在 offscreen 下启动后保持运行"
}

# still_running OUT COMMAND...: the program must still be running after a few seconds (a missing library
# or plugin, or a crash, ends it at once); it waits at its first window until the time is up.
still_running() {
    local out=$1; shift
    local rc=0
    timeout 8 "$@" >"$out" 2>&1 || rc=$?
    if [[ $rc -ne 124 ]] || grep -Eqi 'error while loading|could not (load|find) the qt platform plugin' "$out"; then
        die "qinghe 没有正常启动 (退出码 $rc): $(cat "$out")"
    fi
}

# --- 2. A fresh Debian root ----------------------------------------------------------------------------
fresh_root=""
xvfb_pid=""
cleanup() {
    if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
    if [[ -n "$fresh_root" ]]; then
        if mountpoint -q "$fresh_root/proc"; then umount -l "$fresh_root/proc"; fi
        # Never into a mount that is still there.
        [[ $keep -eq 1 ]] || rm -rf --one-file-system "$fresh_root"
    fi
    [[ -z "${unpacked:-}" || $keep -eq 1 ]] || rm -rf "$unpacked"
}
trap cleanup EXIT

# The first Debian archive named in this machine's apt sources (not its security archive).
machine_mirror() {
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
        grep -E '^(URIs:|deb) ' | grep -oE 'https?://[^ ]+/debian/?( |$)' | head -n1 | tr -d ' '
}

made_fresh_root=0
if [[ $unpacked_only -eq 0 ]]; then
    suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [[ -n "$mirror" ]] || mirror=$(machine_mirror || true)
    if [[ $(id -u) -ne 0 ]]; then
        say "不是 root: 跳过全新系统的安装试验"
    elif [[ -z "$suite" || -z "$mirror" ]]; then
        say "找不到 Debian 版本或软件源: 跳过全新系统的安装试验"
    else
        fresh_root=$(mktemp -d /tmp/qinghe-deb-root.XXXXXX)
        chmod 0755 "$fresh_root"  # apt's download user must reach its lists there
        say "用 debootstrap 创建全新的 Debian $suite 系统: $fresh_root"
        if debootstrap --variant=minbase "$suite" "$fresh_root" "$mirror" >"$fresh_root.log" 2>&1; then
            made_fresh_root=1
            rm -f "$fresh_root.log"
        else
            say "debootstrap 失败 (见 $fresh_root.log 的最后几行), 改为解包试验:"
            tail -n 5 "$fresh_root.log" || true
        fi
    fi
fi

if [[ $made_fresh_root -eq 1 ]]; then
    # debootstrap made the root's device nodes; the program finds itself through /proc.
    mount -t proc proc "$fresh_root/proc"
    cp /etc/resolv.conf "$fresh_root/etc/resolv.conf"
    cp "$deb" "$fresh_root/tmp/qinghe.deb"
    in_root=(chroot "$fresh_root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8)
    in_root() { "${in_root[@]}" "$@"; }
    say "在全新系统里安装软件包 (只装 Depends, 不装推荐的软件包)"
    in_root apt-get update -qq
    in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /tmp/qinghe.deb \
        >"$fresh_root/tmp/apt.out" 2>&1 || die "apt-get install 失败: $(tail -n 20 "$fresh_root/tmp/apt.out")"
    in_root dpkg -s qinghe | grep -q '^Status: install ok installed' || die "软件包没有装好"
    for file in /usr/bin/qinghe /usr/bin/qinghe-admin /usr/share/applications/cn.qinghe.repair.desktop \
        /usr/share/qinghe/templates/qj.grd /usr/share/icons/hicolor/48x48/apps/qinghe.png; do
        [[ -e "$fresh_root$file" ]] || die "安装后缺少 $file"
    done
    # The desktop's windowing plugin must load there too, and a Chinese font must be known.
    xcb=$(in_root sh -c 'ls /usr/lib/*/qt6/plugins/platforms/libqxcb.so' 2>/dev/null) || die "缺少 Qt 的 xcb 插件"
    if in_root ldd "$xcb" | grep -q 'not found'; then
        die "xcb 插件缺少库: $(in_root ldd "$xcb" | grep 'not found')"
    fi
    [[ -n "$(in_root fc-list :lang=zh family)" ]] || die "全新系统里没有中文字体"
    say "全新系统: 软件包已安装, xcb 插件的库齐全, 有中文字体"
    try_installed "$fresh_root" "" "${in_root[@]}"

    # Then on an X server of its own, as from the menu of a desktop: the X server comes in only after the
    # package's own checks, so it cannot hide a missing dependency.
    in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb \
        >"$fresh_root/tmp/apt-xvfb.out" 2>&1 || die "apt-get install xvfb 失败: $(tail -n 20 "$fresh_root/tmp/apt-xvfb.out")"
    "${in_root[@]}" Xvfb :57 -nolisten tcp -screen 0 1280x800x24 >"$fresh_root/tmp/xvfb.out" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [[ -S "$fresh_root/tmp/.X11-unix/X57" ]] && break; sleep 0.2; done
    [[ -S "$fresh_root/tmp/.X11-unix/X57" ]] || die "Xvfb 没有启动: $(cat "$fresh_root/tmp/xvfb.out")"
    still_running "$fresh_root/tmp/start-xcb.out" "${in_root[@]}" HOME=/tmp/qinghe-try/home \
        XDG_RUNTIME_DIR=/tmp/qinghe-try/runtime DISPLAY=:57 QT_QPA_PLATFORM=xcb qinghe --shop /tmp/qinghe-try/shop
    say "qinghe --shop 在 X 服务器上启动后保持运行"
    say "完成: 软件包在全新的 Debian $suite 系统里安装并启动"
    exit 0
fi

# --- 3. Unpacked on this machine -----------------------------------------------------------------------
unpacked=$(mktemp -d /tmp/qinghe-deb-unpacked.XXXXXX)
say "解包到 $unpacked, 用本机的库试验"
dpkg-deb -x "$deb" "$unpacked"
for program in "$unpacked/usr/bin/qinghe" "$unpacked/usr/bin/qinghe-admin"; do
    if ldd "$program" | grep -q 'not found'; then
        die "$program 缺少库: $(ldd "$program" | grep 'not found')"
    fi
done
try_installed "$unpacked" "$unpacked" env PATH="$unpacked/usr/bin:$PATH"
if [[ $unpacked_only -eq 1 ]]; then
    say "完成: 解包后的程序在本机运行 (--unpacked-only: 没有试全新系统)"
else
    say "完成: 解包后的程序在本机运行 (没有全新系统可用)"
fi
