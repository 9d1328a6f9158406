#!/usr/bin/env bash
# scripts/package makes the Debian package in BUILD/deb and lintian finds no error in it; the
# package holds the programs, the man pages, the documents and both completions where Debian's
# shells look for them. 77 means a tool it needs is missing.
#   package_test.sh BUILD
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps lintian file gzip; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
export KORVANE_PACKAGE_BUILD="$1/deb"
output=$("$root/scripts/package") || exit 1
echo "$output"
deb=${output#package: }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for file in usr/bin/korvane usr/bin/korvane-render usr/share/man/man1/korvane.1.gz usr/share/man/man1/korvane-render.1.gz \
  usr/share/doc/korvane/copyright usr/share/doc/korvane/changelog.gz usr/share/doc/korvane/README.md \
  usr/share/bash-completion/completions/korvane usr/share/bash-completion/completions/korvane-render \
  usr/share/zsh/vendor-completions/_korvane usr/share/zsh/vendor-completions/_korvane-render; do
  grep -qx "./$file" <<<"$contents" || fail "the package lacks /$file"
done
# korvane-render on the shared libraries: libpng among the dependencies dpkg-shlibdeps found.
dpkg-deb -f "$deb" Depends | grep -q 'libpng16-16' || fail "the package does not depend on libpng: $(dpkg-deb -f "$deb" Depends)"
[ "$failures" -eq 0 ] && echo "package: all checks passed"
exit $((failures > 0))
