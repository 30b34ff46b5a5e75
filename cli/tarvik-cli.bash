# bash completion for tarvik-cli: its verbs, the options of the verb given,
# directories after -C and files elsewhere.
_tarvik_cli() {
  local cur prev verb word
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    case $word in
      encode|decode|extract) verb=$word; break ;;
    esac
  done
  case $prev in
    -C|--directory) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    -o|--output) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    -w|--wrap|--name) return ;;
  esac
  if [[ $cur == -* ]]; then
    local options="-C --directory -q --quiet -h --help -V --version"
    case $verb in
      encode) options+=" --mail --raw -w --wrap --crlf -o --output --name --force" ;;
      extract) options+=" --list --overwrite" ;;
    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [[ -z $verb ]]; then
    COMPREPLY=($(compgen -W "encode decode extract" -- "$cur"))
  else
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}
complete -o filenames -F _tarvik_cli tarvik-cli
