#!/usr/bin/env bash
# Lintian judges the Debian package CPack makes from the build as Debian's archive would: no
# error and no warning. Informational tags are printed, not judged.
# Usage: lintian_test.sh BUILD_DIR VERSION; exits 77 (skipped) without lintian or dpkg-deb.
set -euo pipefail
build=$1 version=$2

for tool in lintian dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: no $tool (scripts/setup.sh --test installs it)"; exit 77; }
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 \
  || { cat "$out/cpack.log"; echo "FAILED: cpack" >&2; exit 1; }
deb=$(echo "$out"/pomelux_"$version"_*.deb)
[[ -f $deb ]] || { echo "FAILED: no pomelux_${version}_<arch>.deb" >&2; exit 1; }

# Lintian's exit status follows its own fail-on setting; the tags decide here.
report=$(lintian --display-info --display-experimental --pedantic --tag-display-limit 0 "$deb" 2>&1 || true)
echo "${report:-lintian: no tags}"
if grep -qE '^(E|W): ' <<<"$report"; then
  echo "FAILED: lintian reports errors or warnings" >&2
  exit 1
fi
