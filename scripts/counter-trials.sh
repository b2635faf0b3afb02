#!/usr/bin/env bash
# Counter trials: N counters (client processes, default 4) race on one server shop, on the same jobs
# and parts: settlements, cancellations, restocks, part picks, intakes and ledger entries. The shop is
# laid out in the empty database URL names first; afterwards the check must find no job settled twice,
# one income row per settlement, every part's stock equal to its start plus the restocks minus the
# deductions, no number used twice, and every write a client acknowledged present. The last line gives
# the figures; the exit status is 0 only when every invariant holds.
#
#   scripts/counter-trials.sh --server URL [--clients N] [--operations N] [--seed S] [--recreate]
#                             [--tool PATH]
#
# --operations counts all clients together (default 10000). The password comes from PGPASSWORD (or a
# libpq password file), never from the command line. --recreate drops and makes the database again
# first (the tests' own server). Run it from the checkout after the build: the tool is found in build/.
set -euo pipefail

server=
clients=4
operations=10000
seed=$RANDOM
recreate=()
tool="$(dirname "$0")/../build/tests/qinghe-countertrial"
while [[ $# -gt 0 ]]; do
    case "$1" in
    --server) server="$2"; shift 2 ;;
    --clients) clients="$2"; shift 2 ;;
    --operations) operations="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --recreate) recreate=(--recreate); shift ;;
    --tool) tool="$2"; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
[[ -n "$server" ]] || { echo "usage: $0 --server URL [--clients N] [--operations N]" >&2; exit 2; }
[[ "$clients" =~ ^[1-9][0-9]*$ && "$operations" =~ ^[0-9]+$ ]] || { echo "--clients and --operations are counts" >&2; exit 2; }
[[ -x "$tool" ]] || { echo "build the tests first: $tool is missing" >&2; exit 2; }

# The clients' logs stay when a trial fails.
work=$(mktemp -d)
start=$SECONDS
"$tool" setup --server "$server" "${recreate[@]}"
pids=()
for ((i = 0; i < clients; i++)); do
    # The operations shared out, the first clients taking one more of what does not divide.
    share=$((operations / clients + (i < operations % clients ? 1 : 0)))
    "$tool" client --server "$server" --client "$i" --operations "$share" --seed "$seed" >"$work/client-$i.log" &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
logs=("$work"/client-*.log)
"$tool" check --server "$server" "${logs[@]}" || status=1
if [[ $status -eq 0 ]]; then rm -rf "$work"; else echo "the clients' logs: $work" >&2; fi
echo "counter-trials.sh: seed=$seed clients=$clients operations=$operations seconds=$((SECONDS - start)) status=$status"
exit $status
