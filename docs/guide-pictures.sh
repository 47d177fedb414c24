#!/bin/sh
# Draws the rich text and placing examples of docs/host-guide.md as docs/guide-NAME.svg: each
# example program writes its lines inside a whole document (--document), kworender preview
# draws the page, and the top two inches of the sheet are kept. Run from the top of the repository
# after cmake --workflow --preset test (or give the build directory as the first argument).
set -eu
build=${1:-build/test}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in rich_lines rich_tabs rich_later_stops rich_sizes place_value right_align; do
    (cd "$build/examples" && "./guide/guide_$name" --document) >"$work/$name.txt"
    "$build/tools/kworender/kworender" preview --document "$work/$name.txt" -o "$work/$name.svg"
    sed 's|height="11in" viewBox="0 0 3060 3960"|height="2in" viewBox="0 0 3060 720"|' \
        "$work/$name.svg" >"docs/guide-$name.svg"
done
