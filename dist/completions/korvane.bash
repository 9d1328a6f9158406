# bash completion for korvane and korvane-render, installed under both names: their flags,
# the preset numbers, the palette names and files, file names where a file goes and nothing
# where a number or a point goes.

_korvane_render_flags='--plot --max-iter --scan --logged --ega --png --counts --json --threads --cycle-check --compare
  --diff-png --size --window --center --span --julia --bands --palette --supersample --rows --join
  -h --help --version'
_korvane_flags='-h --help --version --explore'
_korvane_explore_flags='--plot --window --center --span --julia --max-iter --scan --logged --bands --palette --threads --cycle-check
  -h --help'

# Offers those of the words given that begin with the word being completed.
_korvane_offer()
{
    mapfile -t COMPREPLY < <(compgen -W "$1" -- "$cur")
}

_korvane_offer_files()
{
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

# Completes the value of the flag $1, the extra words $2 beside the presets; fails for a flag
# that takes none.
_korvane_value()
{
    case $1 in
    --plot) _korvane_offer "$(printf '%s ' {0..34}) $2" ;;
    --palette)
        _korvane_offer_files
        local names
        mapfile -t names < <(compgen -W 'vga ocean fire grey rainbow' -- "$cur")
        COMPREPLY=("${names[@]}" "${COMPREPLY[@]}")
        ;;
    --png | --counts | --diff-png | --join) _korvane_offer_files ;;
    --max-iter | --threads | --size | --window | --center | --span | --julia | --bands | --supersample | --rows)
        COMPREPLY=()
        ;;
    *) return 1 ;;
    esac
}

# Sets cur and prev, with --flag=value taken as --flag value: bash splits it at the '='.
_korvane_words()
{
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]]; then
        ((COMP_CWORD > 1)) && prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi
}

_korvane_render()
{
    local cur prev
    _korvane_words
    _korvane_value "$prev" all && return
    # After --join OUT every word is a part to join.
    local word
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        if [[ $word == --join ]]; then
            _korvane_offer_files
            return
        fi
    done
    _korvane_offer "$_korvane_render_flags"
}

_korvane()
{
    local cur prev
    _korvane_words
    local word
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        if [[ $word == --explore ]]; then
            _korvane_value "$prev" && return
            _korvane_offer "$_korvane_explore_flags"
            return
        fi
    done
    _korvane_offer "$_korvane_flags"
}

complete -F _korvane korvane
complete -F _korvane_render korvane-render
