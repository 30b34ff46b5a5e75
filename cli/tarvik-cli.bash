# bash completion for tarvik-cli: its verbs, the options of the verb given,
# directories after -C, kinds of type after --type and files elsewhere
# (names with blanks kept whole).
_tarvik_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local verb="" word option
  for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    case $word in
      encode|decode|extract) verb=$word; break ;;
    esac
  done
  # "--directory=DIR": bash splits the word at "=" (COMP_WORDBREAKS).
  option=$prev
  if [[ $prev == "=" && $COMP_CWORD -ge 2 ]]; then
    option=${COMP_WORDS[COMP_CWORD-2]}
  elif [[ $cur == "=" ]]; then
    option=$prev
    cur=
  fi
  case $option in
    -C|--directory) mapfile -t COMPREPLY < <(compgen -d -- "$cur"); return ;;
    -o|--output) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
    -w|--wrap|--name|--part|-j|--jobs) COMPREPLY=(); return ;;
    --type)
      mapfile -t COMPREPLY < <(compgen -W "image/* application/* text/* audio/* video/* message/rfc822 application/pdf" -- "$cur")
      return ;;
  esac
  if [[ $cur == -* ]]; then
    local options="-C --directory= -q --quiet -j --jobs= -h --help -V --version"
    case $verb in
      encode) options+=" --mail --raw -w --wrap= --crlf -o --output= --name= --force" ;;
      extract) options+=" --list --json --part= --type= --name= -O --stdout --messages --text --overwrite" ;;
    esac
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    [[ ${COMPREPLY[0]-} == *= ]] && compopt -o nospace 2>/dev/null
  elif [[ -z $verb ]]; then
    mapfile -t COMPREPLY < <(compgen -W "encode decode extract" -- "$cur")
  else
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}
complete -o filenames -F _tarvik_cli tarvik-cli
