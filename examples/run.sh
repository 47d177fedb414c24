#!/bin/sh
# Installs the Debian packages the example needs that are missing (.ci/install-missing), builds
# kworender and the example form files into build/example, then renders the example tax return
# to standard output. Further arguments go to kworender render, e.g. --envelope.
set -eu
cd "$(dirname "$0")/.."
.ci/install-missing --from "$0" --for "building the example" cmake ninja-build g++ libcli11-dev
mkdir -p build/example
log=build/example/build.log
if ! { cmake -S . -B build/example -G Ninja -DCMAKE_BUILD_TYPE=Release -DKWO_BUILD_TESTS=OFF &&
    cmake --build build/example; } >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi
exec build/example/tools/kworender/kworender render build/example/examples/tax_return.vxo "$@"
