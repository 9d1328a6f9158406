#!/usr/bin/env bash
# Shared by the explorer's tests: the korvane-render command it prints, run with its PNG
# going to the path given, so that the test can compare it with what the explorer showed.
#   render_printed KORVANE_RENDER COMMAND PNG
render_printed() {
  local render=$1 png=$3
  # shellcheck disable=SC2086 # the command is words
  set -- ${2#korvane-render }
  local arguments=()
  while [ $# -gt 0 ]; do
    if [ "$1" = --png ]; then
      arguments+=(--png "$png")
      shift
    else
      arguments+=("$1")
    fi
    shift
  done
  "$render" "${arguments[@]}" >/dev/null
}
