#!/usr/bin/env bash
# Kill trials of the shop's everyday writes: for each kind (settle, restock, ledger, intake) a child
# streams real writes into a copy of a demo shop and is killed (kill -9) at a random moment; the
# reopened shop must pass integrity_check, hold every write the child reported committed (and at
# most the one it was doing), complete a job exactly when it has one income row and its parts
# deducted, and keep every part's stock equal to what the writes made of it. The accounts kind writes
# the two record stores instead. With --backup, `qinghe-admin backup` runs after each kill and the
# archive, restored into a fresh copy, must hold every committed write. The tests run 50 of each;
# this runs N (default 1000) and prints the tally.
#
# rename: the child renames permission schemes held by accounts (QX.cdb and user.cdb in turn); every
# other trial ends it just before one of its steps (QINGHE_EXIT_BEFORE_STEP) instead of at a random
# moment. After what the next start does, every account must hold a scheme that exists, no two
# schemes may share a name, and every rename reported committed must be there.
#
#   scripts/kill-trials.sh [--trials N] [--seed S] [--tool PATH] [--work DIR] [--backup [--admin PATH]]
#                          [settle|restock|ledger|intake|accounts|rename ...]
#
# A failing trial prints its seed and leaves its shop in the work folder (by default one under
# /dev/shm: a kill leaves the page cache as it is, so memory serves the trials as well as a disk).
set -euo pipefail

trials=1000
tool="$(dirname "$0")/../build/tests/qinghe-killtrial"
args=()
while [[ $# -gt 0 ]]; do
    case "$1" in
    --trials) trials="$2"; shift 2 ;;
    --seed | --work | --admin) args+=("$1" "$2"); shift 2 ;;
    --backup) args+=("$1"); shift ;;
    --tool) tool="$2"; shift 2 ;;
    settle | restock | ledger | intake | accounts | rename) args+=("$1"); shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
[[ -x "$tool" ]] || { echo "build the tests first: $tool is missing" >&2; exit 2; }
start=$SECONDS
status=0
QT_QPA_PLATFORM=offscreen QINGHE_TESTING=1 "$tool" --trials "$trials" "${args[@]}" || status=$?
echo "kill-trials.sh: $((SECONDS - start)) s"
exit $status
