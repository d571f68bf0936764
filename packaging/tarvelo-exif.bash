# bash completion for tarvelo-exif: its options, the property names --set takes (NAME=), and files.
_tarvelo_exif() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    case $prev in
        --set)
            local names
            names=$("${COMP_WORDS[0]}" --list-settable 2>/dev/null | sed 's/$/=/')
            compopt -o nospace 2>/dev/null
            COMPREPLY=($(compgen -W "$names" -- "$cur"))
            return
            ;;
        --template)
            local names
            names=$(sed -n 's/^\[\(.*\)\]$/\1/p' "${XDG_CONFIG_HOME:-$HOME/.config}/tarvelo/caption-templates" 2>/dev/null)
            local IFS=$'\n'
            COMPREPLY=($(compgen -W "$names" -- "$cur"))
            return
            ;;
        --rotate)
            COMPREPLY=($(compgen -W "90 180 270" -- "$cur"))
            return
            ;;
        -r|--recursive)
            compopt -o dirnames 2>/dev/null
            COMPREPLY=($(compgen -d -- "$cur"))
            return
            ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--json --tags --entries -r --recursive --thumbnail --force --set --template
                                 --with-thumbnail --without-thumbnail --break-links --rotate
                                 --auto-rotate --list-settable --version --help -h" -- "$cur"))
        return
    fi
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$cur"))
}
complete -F _tarvelo_exif tarvelo-exif
