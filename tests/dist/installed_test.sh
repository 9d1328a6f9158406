#!/usr/bin/env bash
# cmake --install into a scratch prefix, and everything used from there as a user would: the
# programs (--version, a small render, korvane in a pipe), the man pages through man, the bash
# completions through compgen and the zsh completions in a real zsh in tmux.
#   installed_test.sh BUILD VERSION
set -u
build=$(realpath "$1")
version=$2
work=$(mktemp -d)
socket="korvane-zsh-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
for file in bin/korvane bin/korvane-render share/man/man1/korvane.1.gz share/man/man1/korvane-render.1.gz \
  share/doc/korvane/README.md share/doc/korvane/docs/behaviour.md share/doc/korvane/docs/images/plot0.png \
  share/doc/korvane/copyright share/doc/korvane/changelog.gz share/bash-completion/completions/korvane \
  share/bash-completion/completions/korvane-render share/zsh/site-functions/_korvane \
  share/zsh/site-functions/_korvane-render; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done

# The programs, found on the PATH as installed.
export PATH="$prefix/bin:$PATH"
[ "$(command -v korvane-render)" = "$prefix/bin/korvane-render" ] || fail "korvane-render is not the installed one"
[ "$(korvane --version)" = "korvane $version" ] || fail "korvane --version: $(korvane --version)"
[ "$(korvane-render --version)" = "korvane-render $version" ] || fail "korvane-render --version: $(korvane-render --version)"
korvane-render --size 64x48 --png "$work/view.png" >/dev/null || fail "korvane-render cannot render"
[ "$(head -c 8 "$work/view.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "korvane-render wrote no PNG"
# A space starts plot 0's contour plot and the end of the input ends the run.
printf ' ' | korvane >"$work/pipe.txt" || fail "korvane in a pipe exits with $?"
grep -q "Korvane $version:" "$work/pipe.txt" || fail "korvane in a pipe shows no title page"

# The man pages as man reads them, warnings on: they say nothing.
for page in korvane korvane-render; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" >"$work/page.txt" 2>"$work/warnings"
  [ -s "$work/warnings" ] && fail "man --warnings on $page.1: $(cat "$work/warnings")"
  grep -q '^EXIT STATUS' "$work/page.txt" || fail "$page.1 does not show as a man page"
done
MANPATH="$prefix/share/man" man -w korvane-render >/dev/null 2>&1 || fail "man finds no korvane-render under the prefix"

# bash: the words offered for the line given, whose last word (quoted where empty) is the one
# under the cursor; bash splits --flag=value at the '='.
cd "$work" || exit 1
: >sunset.pal
completed() {
  bash -c '. "$1/share/bash-completion/completions/$2"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    function=$(complete -p "$1" | sed "s/.* -F \([^ ]*\) .*/\1/"); "$function"; printf "%s\n" "${COMPREPLY[@]}"' \
    bash "$prefix" "$@" | LC_ALL=C sort | paste -sd ' ' -
}
while IFS='|' read -r line offered; do
  eval "words=($line)"
  actual=$(completed "${words[@]}")
  [ "$actual" = "$offered" ] || fail "bash completes '$line' with '$actual', not '$offered'"
done <<'CASES'
korvane-render --pal|--palette
korvane-render --palette o|ocean
korvane-render --palette su|sunset.pal
korvane-render --plot 3|3 30 31 32 33 34
korvane-render --plot a|all
korvane-render --max-iter ""|
korvane-render --size =|
korvane-render --png su|sunset.pal
korvane-render --join poster.png su|sunset.pal
korvane --|--explore --help --version
korvane --explore --pl|--plot
korvane --explore --plot 3|3 30 31 32 33 34
korvane --explore --center ""|
CASES

# zsh, typed at a real prompt: a Tab completes the flag, the palette name and the preset.
if command -v zsh >/dev/null && command -v tmux >/dev/null; then
  tmux -L "$socket" new-session -d -x 100 -y 20 \
    "env -i HOME='$work' TERM=xterm PATH='$PATH' zsh -f -o nobeep" || fail "tmux would not start zsh"
  screen() { tmux -L "$socket" capture-pane -p -J 2>/dev/null; }
  shows() {
    local tries=400
    until screen | grep -qF -- "$1"; do
      tries=$((tries - 1))
      [ "$tries" -gt 0 ] || return 1
      sleep 0.05
    done
  }
  type_line() { tmux -L "$socket" send-keys -l "$1"; }
  tmux -L "$socket" send-keys -l "fpath=('$prefix/share/zsh/site-functions' \$fpath); autoload -Uz compinit; compinit -u -d '$work/compdump'; PS1='> '; clear"
  tmux -L "$socket" send-keys Enter
  while IFS='|' read -r line shown; do
    shows '> ' || fail "zsh shows no prompt"
    type_line "$line"
    tmux -L "$socket" send-keys Tab
    shows "$shown" || fail "zsh completes '$line' to no '$shown': $(screen)"
    tmux -L "$socket" send-keys C-u C-l
  done <<'CASES'
korvane-render --pal|> korvane-render --palette
korvane-render --palette oc|> korvane-render --palette ocean
korvane --explore --plot 3|30  31  32  33  34
CASES
else
  echo "zsh or tmux is missing: the zsh completions are not tried"
fi

[ "$failures" -eq 0 ] && echo "installed: all checks passed"
exit $((failures > 0))
