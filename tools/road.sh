#!/usr/bin/env bash
# The road of one typical model, in a scratch directory: frustum writes
# FRUSTRUM.FTX from typed answers.
set -eu
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/facetrix-road-XXXXXX")
cd "$work"
echo "== frustum (height 2, radii 1 1, 9 facets) in $work"
printf '2\n1 1\n9\n' | "$build/frustum"
echo "== FRUSTRUM.FTX"
cat FRUSTRUM.FTX
