#!/usr/bin/env bash
# The road of one typical model, in a scratch directory: frustum writes
# FRUSTRUM.FTX, modelfix checks it, transform turns it 90 degrees about X
# into ROTATED.FTX, and modelfix checks the rotated model.
set -eu
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/facetrix-road-XXXXXX")
cd "$work"
echo "== in $work"
echo "== frustum (height 2, radii 1 and 1, 9 facets)"
printf '2\n1 1\n9\n' | "$build/frustum"
echo "== modelfix FRUSTRUM OUT"
"$build/modelfix" FRUSTRUM OUT </dev/null
echo "== transform FRUSTRUM ROTATED (factors 1 1 1, shifts 0 0 0, 90 degrees about X)"
printf '1 1 1\n0 0 0\n90\n' | "$build/transform" FRUSTRUM ROTATED
echo "== modelfix ROTATED OUT"
"$build/modelfix" ROTATED OUT </dev/null
echo "== ROTATED.FTX"
cat ROTATED.FTX
