#!/usr/bin/env bash
# Runs the command blocks of the README in order, as a person copies them after
# scripts/run.sh, and checks that each command ends with exit code 0.
#
#   readme_examples.sh README.md BUILD-FOLDER
#
# The README's own folders are replaced by the build folder given and a scratch
# folder (its "/tmp/forms"); the blocks that build (scripts/run.sh,
# scripts/test.sh), the synopses ("[COMMAND]", "VERSION-CODE") and the lines
# about a real installation ("/opt/oracle/...", which the README marks as
# standing for the reader's own) are not run.
set -u
readme=$1
build=$(cd "$2" && pwd)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A machine of its own: no display, no user's settings, no other installation.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM ORACLE_HOME NLS_LANG TNS_ADMIN FORMS_PATH
export QUELVAR_REGISTRY_DIR="$scratch/registry" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$QUELVAR_REGISTRY_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export PATH=/usr/bin:/bin

# The indented blocks of the README, each line a command (blank lines end a block).
script="$scratch/examples.sh"
{
  echo 'failed=0'
  echo 'check() { local rc=$1; shift; if [ "$rc" -ne 0 ]; then echo "FAILED with $rc: $*"; failed=1; else echo "ok: $*"; fi; }'
  awk '/^    [^ ]/ { print substr($0, 5) }' "$readme" | while IFS= read -r line; do
    case "$line" in
      bash\ scripts/*|*"[COMMAND]"*|*VERSION-CODE*|*/opt/oracle/*) continue ;;
    esac
    line=${line//\$PWD\/build\/release/$build}
    line=${line//\/tmp\/forms/$scratch\/forms}
    printf '%s\n' "$line"
    printf 'check $? %q\n' "$line"
  done
  echo 'exit $failed'
} > "$script"
cd "$scratch" && bash "$script"
