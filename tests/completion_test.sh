#!/bin/bash
# tarvik-cli's bash completion: verbs, the options of the verb, directories
# after -C (also as --directory=DIR), kinds of type after --type and names
# with blanks kept whole.
# Usage: completion_test.sh COMPLETION_FILE
set -u
source "$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
touch "Annual report 2026.pdf" plain.txt
mkdir "my dir"
status=0
# check EXPECTED WORD...: the completion of the last WORD, each in [].
check() {
  local want=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _tarvik_cli
  local got
  got=$(printf '[%s]' "${COMPREPLY[@]}")
  if [[ $got != "$want" ]]; then
    echo "completion of '$*': got $got, want $want" >&2
    status=1
  fi
}
check "[encode]" tarvik-cli enc
check "[extract]" tarvik-cli -q ex
# Before, a name with blanks was offered as three words.
check "[Annual report 2026.pdf]" tarvik-cli encode Ann
check "[my dir]" tarvik-cli decode -C my
check "[my dir]" tarvik-cli decode --directory = my
check "[--list]" tarvik-cli extract --li
check "[--messages]" tarvik-cli extract --me
check "[--part=]" tarvik-cli extract --pa
check "[image/*]" tarvik-cli extract --type im
check "[image/*]" tarvik-cli extract --type = im
check "[]" tarvik-cli extract --part 2
check "[--mail]" tarvik-cli encode --ma
check "[]" tarvik-cli decode --ma
exit $status
