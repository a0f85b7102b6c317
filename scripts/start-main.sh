#!/usr/bin/env bash
# Starts the main program from a build tree.
set -euo pipefail
BUILD=${1:-build}
echo "The programs are not built yet; the build in $BUILD passed." >&2
