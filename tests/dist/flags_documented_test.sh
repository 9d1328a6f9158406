#!/usr/bin/env bash
# Every flag in a program's --help is in the OPTIONS of its man page, in its bash completion and
# in its zsh completion, and none of those has a flag that --help lacks: a flag added later
# without them fails here.
#   flags_documented_test.sh KORVANE KORVANE_RENDER
set -u
korvane=$(realpath "$1")
render=$(realpath "$2")
dist="$(cd "$(dirname "$0")/../.." && pwd)/dist"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Flags are --words and -letters that begin the text or follow a blank or a bracket.
flags_in() { grep -oE '(^|[][ ,(|"])--?[a-zA-Z][a-zA-Z0-9-]*' | sed 's/^[^-]*//' | LC_ALL=C sort -u; }

help_flags() { "$1" --help | flags_in; }
# The tags of the man page's OPTIONS: the lines after .TP, up to the next section.
man_flags() {
  awk '/^\.SH / { options = ($0 == ".SH OPTIONS") } options && tagged { print } { tagged = /^\.TP/ }' "$1" |
    sed 's/\\-/-/g' | flags_in
}
# What bash offers for '-' after the words given.
bash_flags() {
  bash -c '. "$1"; shift; COMP_WORDS=("$@" -); COMP_CWORD=$#
    function=$(complete -p "$1" | sed "s/.* -F \([^ ]*\) .*/\1/"); "$function"; printf "%s\n" "${COMPREPLY[@]}"' \
    bash "$dist/completions/korvane.bash" "$@"
}
# The flags that begin a spec of _arguments: --name[...], or -h and --help in {-h,--help}'[...]'.
zsh_flags() { grep -oE -- '--?[a-zA-Z][a-zA-Z0-9-]*(\[|,|\})' "$1" | sed 's/[[,}]$//' | LC_ALL=C sort -u; }

# compare PROGRAM WHERE FLAGS: the flags found there against those of the program's --help.
compare() {
  local missing extra
  missing=$(LC_ALL=C comm -23 <(help_flags "$1") <(echo "$3" | LC_ALL=C sort -u) | paste -sd ' ' -)
  extra=$(LC_ALL=C comm -13 <(help_flags "$1") <(echo "$3" | LC_ALL=C sort -u) | paste -sd ' ' -)
  [ -z "$missing" ] || fail "$(basename "$1") --help has flags that $2 lacks: $missing"
  [ -z "$extra" ] || fail "$2 has flags that $(basename "$1") --help lacks: $extra"
}

[ "$(help_flags "$render" | wc -l)" -ge 20 ] || fail "too few flags read from korvane-render --help"
[ "$(help_flags "$korvane" | wc -l)" -ge 10 ] || fail "too few flags read from korvane --help"

compare "$render" "korvane-render.1" "$(man_flags "$dist/man/korvane-render.1.in")"
compare "$korvane" "korvane.1" "$(man_flags "$dist/man/korvane.1.in")"
compare "$render" "the bash completion of korvane-render" "$(bash_flags korvane-render)"
# korvane's view flags come after --explore.
compare "$korvane" "the bash completion of korvane" "$(bash_flags korvane; bash_flags korvane --explore)"
compare "$render" "_korvane-render" "$(zsh_flags "$dist/completions/_korvane-render")"
compare "$korvane" "_korvane" "$(zsh_flags "$dist/completions/_korvane")"

[ "$failures" -eq 0 ] && echo "flags documented: all checks passed"
exit $((failures > 0))
