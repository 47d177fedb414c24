#!/bin/sh
# Installs the Debian packages the test workflow needs that are missing (.ci/install-missing),
# then builds and runs the whole test suite: cmake --workflow --preset test. Further arguments
# go to cmake --workflow, e.g. --fresh.
set -eu
cd "$(dirname "$0")/.."
.ci/install-missing --from "$0" --for "building and running the test suite" cmake ninja-build g++ \
    libgtest-dev binutils libcli11-dev nlohmann-json3-dev pkg-config libtinyxml2-dev libexpat1-dev \
    python3-pip python3-pytest python3-mypy groff-base bash-completion mono-devel nunit-console \
    libnunit-cil-dev nuget jq python3-jsonschema
exec cmake --workflow --preset test "$@"
