#!/usr/bin/env bash
# The client on a copy of the demo program folder on a small volume of its
# own (a tmpfs; under Xvfb, automatic login), with the local log in
# write-ahead-log mode as a run leaves it:
#  - the volume full: the start ends after one box that names the store and
#    the volume's free bytes, says to free space and offers no removal; no
#    file changes and none is left;
#  - the same folder with space given back starts to its main window;
#  - the volume read-only: the box names a read-only folder and says to make
#    it writable; no file changes.
# Mounting needs root, or a user namespace (unshare -Urm) where the system
# allows one; where neither is allowed the test is skipped, saying why.
set -euo pipefail
if [ "$(id -u)" -ne 0 ] && [ -z "${ORKA_IN_NAMESPACE:-}" ]; then
  if ORKA_IN_NAMESPACE=1 unshare -Urm true 2>/dev/null; then
    exec env ORKA_IN_NAMESPACE=1 unshare -Urm "$0" "$@"
  fi
  echo "SKIP: no small volume: mounting a tmpfs needs root or a user namespace, and neither is allowed here"
  exit 77
fi
. "$(dirname "$0")/Display.sh"
work=$(mktemp -d)
volume="$work/volume"
mkdir "$volume"
cleanup() {
  stop_display
  umount -l "$volume" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
base="$work/base"
cp -a "$ORKA6300_PROGRAM_TEMPLATE" "$base"
"$ORKA_STARTUP_NOTICE_CLIENT" --prepare "$base" >"$work/prepare.out" 2>&1 ||
  { cat "$work/prepare.out"; echo "FAIL: cannot prepare the automatic login"; exit 1; }
rm -rf "$base/log"
sqlite3 "$base/Local" "PRAGMA journal_mode = WAL" >/dev/null
# The copy and 64 MB for a start: a sanitizer build's programs alone are
# several times that.
size=$(($(du -sk "$base" | cut -f1) + 65536))k
if ! why=$(mount -t tmpfs -o size=$size,mode=0700 tmpfs "$volume" 2>&1); then
  echo "SKIP: no small volume: mounting a tmpfs was refused: $why"
  exit 77
fi
program="$volume/program"
cp -a "$base" "$program"
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_display "$work"

sums() { (cd "$program" && find . -type f ! -path './log/*' -print0 | sort -z | xargs -0 sha1sum); }
case=""
fail() { echo "FAIL ($case): $*"; cat "$work/out"; exit 1; }
run() {
  set +e
  timeout "$(scaled 180)" "$ORKA_STARTUP_NOTICE_CLIENT" --run "$program" --no-startup-waits >"$work/out" 2>"$work/err"
  rc=$?
  set -e
  box=$(grep -m1 '^BOX ' "$work/out" || true)
}
# case name, the parts the box must say
refused() {
  case=$1
  shift
  local before
  before=$(sums)
  run
  [ -n "$box" ] || fail "no message box"
  [ "$(grep -c '^BOX ' "$work/out")" -eq 1 ] || fail "more than one box"
  [ "$rc" -eq 1 ] || fail "exit code $rc, expected the start to end"
  ! grep -qx MAIN "$work/out" || fail "a main window was made"
  case "$box" in
    "BOX Orka-6300 | The database file cannot be read or written: $program/Entity. "*) ;;
    *) fail "the box names no store: $box" ;;
  esac
  for part in "$@"; do
    case "$box" in
      *"$part"*) ;;
      *) fail "the box does not say \"$part\": $box" ;;
    esac
  done
  case "$box" in
    *remove* | *damaged*) fail "the box speaks of damage or removal: $box" ;;
  esac
  [ "$(sums)" = "$before" ] || fail "files changed: $(diff <(echo "$before") <(sums) | tr "\n" " ")"
  echo "ok $case: $box"
}

filler="$volume/filler"
dd if=/dev/zero of="$filler" bs=64k 2>/dev/null || true
free=$(df -B1 --output=avail "$volume" | tail -1 | tr -d ' ')
refused full "The volume holding it is full ($free bytes free)." "Free space on it, then start the program again."

case="space given back"
rm -f "$filler"
run
grep -qx MAIN "$work/out" || fail "no main window (exit code $rc): $box"
[ -z "$box" ] || fail "a box: $box"
echo "ok $case"

mount -o remount,ro "$volume"
refused read-only "Its folder is on a read-only volume." "Make the folder writable, then start the program again."
echo OK
