#!/usr/bin/env bash
# The size listing of the MS-DOS build (target size-listing): a row for every
# source file of the program, each with the bytes it brings: the link map
# was read for every object.
#
#   bash tests/dos/size_listing.sh BUILD
set -u
[ $# -eq 1 ] && [ -f "$1/CMakeCache.txt" ] || { echo "usage: size_listing.sh BUILD" >&2; exit 2; }
build=$1
cmake --build "$build" --target size-listing >"$build/size-listing.log" 2>&1 ||
    { cat "$build/size-listing.log"; echo "FAIL: the target size-listing failed"; exit 1; }
listing=$build/size-listing.txt
failed=0
while read -r object; do
    source=${object#*.dir/}
    source=${source%.obj}
    total=$(awk -v f="$source" '$5 == f { print $4 }' "$listing")
    [ -n "$total" ] && [ "$total" -gt 0 ] || { echo "FAIL: no bytes listed for $source"; failed=1; }
done < "$build/size-listing-objects.txt"
[ "$failed" -eq 0 ]
