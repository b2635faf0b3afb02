#!/usr/bin/env bash
# Crash trials of restore, rekey and backup: each trial kills the command, either at a random moment
# (kill -9) or just before its K-th rename (QINGHE_EXIT_BEFORE_RENAME=K, K = 1, 2, … in turn), then
# lets `qinghe-admin check` open the installation (which finishes or undoes a cut-off swap) and
# compares it, file by file and through the engine, with the state before and the state after the
# command. A trial passes when the installation opens and equals one of them, data/ holds nothing but
# the three data files and no swap is left pending; for backup the archive must also be whole.
#
#   scripts/crash-trials.sh [--trials N] [--admin PATH] [--work DIR] [restore|rekey|backup ...]
#
# N trials of each kind (random moment, before rename K) per command; 200 by hand, a few in the tests.
# The work folder defaults to one under /dev/shm: a kill leaves the page cache as it is, so memory
# serves the trials as well as a disk and spares them the disk's syncs.
set -euo pipefail

trials=200
admin="$(dirname "$0")/../build/qinghe-admin"
work=""
commands=()
while [[ $# -gt 0 ]]; do
    case "$1" in
    --trials) trials="$2"; shift 2 ;;
    --admin) admin="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    restore | rekey | backup) commands+=("$1"); shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
[[ ${#commands[@]} -gt 0 ]] || commands=(restore rekey backup)
admin="$(realpath "$admin")"
command -v sqlcipher >/dev/null || { echo "the sqlcipher shell is needed (scripts/install-deps)" >&2; exit 2; }
if [[ -z "$work" ]]; then
    work="$(mktemp -d -p "$([[ -d /dev/shm && -w /dev/shm ]] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")"
    trap 'rm -rf "$work"' EXIT
else
    rm -rf "$work" && mkdir -p "$work"
fi
cd "$work"

key_of() { tr -d '\r' <"$1/keys.ini" | sed -n "s/^$2=\"\\(.*\\)\"\$/\\1/p"; }

# Runs statements on one data file under its key; prints what they print.
sql() {
    printf "PRAGMA key='%s';\nPRAGMA cipher_page_size=4096;\n%s\n" "$2" "$3" | sqlcipher -batch -bail "$1"
}

# The installation's state: keys.ini and the content of each data file as the engine reads it.
state() {
    local dir="$1" db store
    db="$(key_of "$dir" database)"
    store="$(key_of "$dir" store)"
    sha256sum <"$dir/keys.ini" | cut -c1-16
    for f in db.cdb:"$db" user.cdb:"$store" QX.cdb:"$store"; do
        local name="${f%%:*}" key="${f#*:}" dump
        if dump="$(sql "$dir/data/$name" "$key" .dump 2>&1)" && grep -q '^CREATE TABLE' <<<"$dump" &&
            ! grep -q 'ERROR' <<<"$dump"; then
            echo "$name $(sha256sum <<<"$dump" | cut -c1-16)"
        else
            echo "$name BROKEN"
        fi
    done
}

# The shop every trial starts from, and a changed copy of it whose backup the restore trials restore.
"$admin" init base --demo --admin-password-file <(echo base-password) >/dev/null
cp -a base changed
db_key="$(key_of changed database)"
store_key="$(key_of changed store)"
sql changed/data/db.cdb "$db_key" "delete from 日常收支 where rowid in (select rowid from 日常收支 limit 3);" >/dev/null
store_table="$(sql changed/data/QX.cdb "$store_key" "select name from sqlite_master where type='table' limit 1;")"
sql changed/data/QX.cdb "$store_key" "delete from \"$store_table\" where rowid=(select max(rowid) from \"$store_table\");" >/dev/null
"$admin" passwd changed admin --password-file <(echo changed-password) >/dev/null
"$admin" backup changed changed.bfd >/dev/null
echo "new database key" >db.key
echo "new store key" >store.key
"$admin" backup base earlier.bfd >/dev/null

arguments_of() { # the command under trial, on shop/
    case "$1" in
    restore) args=(restore shop changed.bfd) ;;
    rekey) args=(rekey shop --database-key-file db.key --store-key-file store.key) ;;
    backup) args=(backup shop shop/beifen/BACK.bfd) ;;
    esac
}

fresh_shop() {
    rm -rf shop
    cp -a base shop
    cp earlier.bfd shop/beifen/BACK.bfd
}

failures=0
report=()
for cmd in "${commands[@]}"; do
    arguments_of "$cmd"
    fresh_shop
    before="$(state shop)"
    start=$(date +%s%N)
    "$admin" "${args[@]}" >/dev/null 2>&1
    duration_ms=$((($(date +%s%N) - start) / 1000000 + 1))
    after="$(state shop)"
    for kind in random rename; do
        n_before=0 n_after=0 n_bad=0
        for ((t = 1; t <= trials; t++)); do
            fresh_shop
            if [[ $kind == random ]]; then
                "$admin" "${args[@]}" >/dev/null 2>&1 &
                pid=$!
                delay=$((RANDOM % (duration_ms + duration_ms / 4 + 1)))
                sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
                kill -9 "$pid" 2>/dev/null || true
                wait "$pid" 2>/dev/null || true
            else
                QINGHE_EXIT_BEFORE_RENAME=$(((t - 1) % 12 + 1)) "$admin" "${args[@]}" >/dev/null 2>&1 || true
            fi
            problem=""
            "$admin" check shop >check.out 2>&1 || problem="check failed: $(tr '\n' ' ' <check.out)"
            now="$(state shop)"
            extra="$(cd shop/data && ls -A | grep -vxE 'db\.cdb|user\.cdb|QX\.cdb' || true)"
            [[ -z "$extra" ]] || problem+=" data/ holds: $extra"
            for left in shop/swap.plan shop/.swap-new shop/.swap-old; do
                [[ ! -e $left ]] || problem+=" left: $left"
            done
            if [[ $cmd == backup ]] && ! unzip -tq shop/beifen/BACK.bfd >/dev/null 2>&1; then
                problem+=" the archive is not whole"
            fi
            if [[ "$now" == "$before" ]]; then
                n_before=$((n_before + 1))
            elif [[ "$now" == "$after" ]]; then
                n_after=$((n_after + 1))
            else
                problem+=" state is neither: $(tr '\n' ' ' <<<"$now")"
            fi
            if [[ -n "$problem" ]]; then
                n_bad=$((n_bad + 1))
                echo "FAIL $cmd $kind trial $t:$problem" >&2
                cp -a shop "failed-$cmd-$kind-$t" 2>/dev/null || true
            fi
        done
        failures=$((failures + n_bad))
        report+=("$cmd $kind: $trials trials, $n_before before, $n_after after, $n_bad broken")
    done
done
printf '%s\n' "${report[@]}"
total=$((${#commands[@]} * 2 * trials))
echo "crash-trials: $((total - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
