#!/bin/sh
# Runs one fuzz target for a fixed number of inputs from a fixed seed, starting
# from the checked-in corpus alone: the same amount of work on every run, with
# what earlier runs found left out.
# run_fuzz.sh <target> <runs> <scratch corpus folder> <seed corpus folder>
set -eu
target=$1 runs=$2 scratch=$3 seeds=$4
rm -rf "$scratch"
mkdir -p "$scratch"
# The fuzzer feeds values its target compared, pointers among them, back into
# new inputs; with the same addresses every time, runs differ less.
same_addresses=
if setarch "$(uname -m)" -R true 2>/dev/null; then
    same_addresses="setarch $(uname -m) -R"
fi
exec $same_addresses "$target" -runs="$runs" -seed=1 -reload=0 -rss_limit_mb=1024 \
    "$scratch" "$seeds"
