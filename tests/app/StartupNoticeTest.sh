#!/usr/bin/env bash
# A damaged program file at start (under Xvfb, automatic login): each case
# must show its message in a box before any main window, and log it.
#  - a damaged Entity database: the box names the file with the error icon,
#    the start ends with -1 and no file is changed;
#  - a plug-in list ("Plugin.xml") that cannot be read: the box names the file
#    and the line, then the client goes on to its main window without its
#    plug-ins, and the list is left as it is;
#  - a listed plug-in that does not load: the box names it, then the client
#    goes on to its main window without it;
#  - an earlier version's "NetSys.db" (the repository's fixture): converted,
#    the box names it and its backup, the log says so, and the client goes
#    on to its main window;
#  - an import left waiting that the start cannot take: set aside, the box
#    names it and where it is kept, and the client goes on to its main window.
# And a profile an import left waiting is taken before the profile is read,
# with no box.
# The notices after which the client goes on carry the information icon.
set -euo pipefail
. "$(dirname "$0")/Display.sh"
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT
base="$work/base"
cp -a "$ORKA6300_PROGRAM_TEMPLATE" "$base"
"$ORKA_STARTUP_NOTICE_CLIENT" --prepare "$base" >"$work/prepare.out" 2>&1 ||
  { cat "$work/prepare.out"; echo "FAIL: cannot prepare the automatic login"; exit 1; }
rm -rf "$base/log"
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_display "$work"

# Deep enough that a path in a box reaches past its line.
program="$work/north-gate-installation/orka-6300-client-program-folder"
mkdir -p "$(dirname "$program")"
# Every file's bytes; a database's content (the logic layer's start bumps
# the change counter in the header of a database it opened). The databases
# are read as immutable: a reader of a write-ahead-log database would leave
# its own files beside it. A database is told by its first bytes, read by
# the shell itself, and the other files summed in one go: a few programs a
# call rather than a few a file.
sums() {
  (
    cd "$program"
    plain=()
    while IFS= read -r -d '' file; do
      magic=
      IFS= read -r -n 15 magic < "$file" 2>/dev/null || true
      if [ "$magic" = "SQLite format 3" ]; then
        echo "$(sqlite3 "file:$file?immutable=1" .dump | sha1sum | cut -c1-40)  $file (content)"
      else
        plain+=("$file")
      fi
    done < <(find . -type f ! -path './log/*' -print0 | sort -z)
    [ "${#plain[@]}" -eq 0 ] || sha1sum "${plain[@]}"
  )
}
fail() { echo "FAIL ($case): $*"; cat "$work/out"; kelm | tail -20; exit 1; }

# case name, how the folder is damaged, the text the box starts with, whether the client goes on
# (with the information icon; else the error icon)
# A box of the databases names their files on a line each, never broken inside.
paths_whole() {
  case "$box" in
    *"| paths whole 1") ;;
    *) fail "a path is broken across lines: $box" ;;
  esac
}
run_case() {
  case=$1 damage=$2 expected=$3 goes_on=$4
  local icon=critical
  [ "$goes_on" = yes ] && icon=information
  rm -rf "$program"
  cp -a "$base" "$program"
  eval "$damage"
  local before
  before=$(sums)
  set +e
  timeout "$(scaled 180)" "$ORKA_STARTUP_NOTICE_CLIENT" --run "$program" --no-startup-waits >"$work/out" 2>"$work/err"
  local rc=$?
  set -e
  box=$(grep -m1 '^BOX ' "$work/out" || true)
  [ -n "$box" ] || fail "no message box"
  [ "$(grep -c '^BOX ' "$work/out")" -eq 1 ] || fail "more than one box"
  case "$box" in
    "BOX Orka-6300 | $expected"*) ;;
    *) fail "the box says: $box" ;;
  esac
  case "$box" in
    *"| on screen 1 | main window 0 | icon "*) ;;
    *) fail "the box was not on screen before any main window: $box" ;;
  esac
  case "$box" in
    *"| icon $icon | paths whole "[01]) ;;
    *) fail "the box does not show the $icon icon: $box" ;;
  esac
  if [ "$goes_on" = yes ]; then
    [ "$rc" -eq 0 ] || fail "exit code $rc, expected the main window"
    [ "$(sums | grep ' ./Plugin.xml$' || true)" = "$(echo "$before" | grep ' ./Plugin.xml$' || true)" ] ||
      fail "Plugin.xml changed"
    local box_at main_at
    box_at=$(grep -n -m1 '^BOX ' "$work/out" | cut -d: -f1)
    main_at=$(grep -nx -m1 MAIN "$work/out" | cut -d: -f1)
    [ -n "$main_at" ] && [ "$box_at" -lt "$main_at" ] || fail "no main window after the box"
  else
    [ "$rc" -eq 1 ] || fail "exit code $rc, expected the start to end"
    ! grep -qx MAIN "$work/out" || fail "a main window was made"
    ! kelm | grep -qx 'InitGui Success.' || fail "the start went on"
    [ "$(sums)" = "$before" ] || fail "files changed: $(diff <(echo "$before") <(sums) | tr "\n" " ")"
  fi
  echo "ok $case: $box"
}

list_failed() { kelm | grep -q "^InitPlugin Failed. $program/Plugin.xml" || fail "the log does not say: $(kelm | grep InitPlugin)"; }
cant_read="The plug-in list cannot be read: $program/Plugin.xml"

run_case empty ': > "$program/Plugin.xml"' "$cant_read: the file is empty" yes
list_failed
run_case half 'head -c $(( $(stat -c %s "$program/Plugin.xml") / 2 )) "$base/Plugin.xml" > "$program/Plugin.xml"' \
  "$cant_read, line " yes
list_failed
run_case random 'head -c 4096 /dev/urandom > "$program/Plugin.xml"' "$cant_read, line " yes
list_failed
run_case folder 'rm "$program/Plugin.xml"; mkdir "$program/Plugin.xml"' "$cant_read: a folder, not a file" yes
[ -d "$program/Plugin.xml" ] || fail "the folder in its place is gone"
list_failed
run_case plugin \
  'sed -i "s|</PluginList>|<Plugin id=\"9\" type=\"application\">plugins/libGone.so</Plugin></PluginList>|" "$program/Plugin.xml"' \
  "These plug-ins could not be loaded and are left out: / plugins/libGone.so: " yes
kelm | grep -q '^InitPlugin Failed. plugins/libGone.so: ' || fail "the log does not say: $(kelm | grep InitPlugin)"
fixture="$(cd "$(dirname "$0")/../Build/EarlierVersion" && pwd)/NetSys.sql"
# The installation's own logs stay through the conversion (of today: older
# ones may go with the clean-up at start).
logs="AlarmLog OperationLog SystemLog"
run_case converted \
  'cp "$program/maintain/NetSys.db.benchmark" "$program/NetSys.db"
   sqlite3 "$program/NetSys.db" < "$fixture"
   sqlite3 "$program/NetSys.db" "INSERT INTO SysParam (AutoLogin) VALUES (1)"
   for table in $logs; do
     sqlite3 "$program/Local" "INSERT INTO $table (LogType, OccurTime, UserName) VALUES (1, datetime('\''now'\'', '\''localtime'\''), '\''kept'\'')"
   done' \
  "The earlier database $program/NetSys.db was converted into this installation; it is kept as $program/NetSys.db.bak." \
  yes
paths_whole
backup=$(cd "$program" && ls NetSys.db.bak.*)
grep -q "Converted the earlier database $program/NetSys.db; kept as $program/$backup" "$program"/log/*.log ||
  fail "the log does not name the conversion"
for table in $logs; do
  [ "$(sqlite3 "$program/Local" "SELECT count(*) FROM $table WHERE UserName = 'kept'")" = 1 ] ||
    fail "the installation's $table rows are gone"
done
# An import left waiting whose database the start cannot take (cut short
# since): set aside whole, the live files as they were, and the client goes on.
run_case set-aside \
  'mkdir -m 700 "$program/maintain/import.1"
   head -c 4096 "$program/System" > "$program/maintain/import.1/System"
   echo import.1/System > "$program/maintain/import.pending"' \
  "The waiting import could not be applied: $program/maintain/set-aside-import." yes
paths_whole
[ ! -e "$program/maintain/import.pending" ] && [ ! -e "$program/maintain/import.1" ] ||
  fail "the import still waits"
kept=$(cd "$program/maintain" && ls -d set-aside-import.*)
cmp -s <(head -c 4096 "$base/System") "$program/maintain/$kept/import.1/System" &&
  [ -f "$program/maintain/$kept/import.pending" ] || fail "the import is not kept whole in $kept"
run_case store 'head -c 65536 /dev/urandom > "$program/Entity"' \
  "The database file is damaged or is not a database: $program/Entity (" no
paths_whole
kelm | grep -qx 'InitDatabase Failed.' || fail "no InitDatabase Failed."
grep -q 'Restore it from a backup, or remove it to start with an empty database.' "$work/out" ||
  fail "the box does not say what to do"
case=waiting
rm -rf "$program"
cp -a "$base" "$program"
mkdir -m 700 "$program/maintain/import.1"
imported() { sed 's|<WebServerPort><Value>[^<]*</Value>|<WebServerPort><Value>8099</Value>|' "$base/Setup.xml"; }
imported > "$program/maintain/import.1/Setup.xml"
echo import.1/Setup.xml > "$program/maintain/import.pending"
timeout "$(scaled 180)" "$ORKA_STARTUP_NOTICE_CLIENT" --run "$program" --no-startup-waits >"$work/out" 2>"$work/err" ||
  fail "exit code $?"
grep -qx MAIN "$work/out" || fail "no main window"
! grep -q '^BOX ' "$work/out" || fail "a box: $(grep '^BOX ' "$work/out")"
imported | cmp -s - "$program/Setup.xml" || fail "the waiting profile was not taken"
[ ! -e "$program/maintain/import.pending" ] && [ ! -e "$program/maintain/import.1" ] || fail "the import still waits"
taken_at=$(grep -hn "Imported $program/Setup.xml" "$program"/log/*.log | head -1 | cut -d: -f1)
read_at=$(grep -hn 'LoadConfigFile Success.' "$program"/log/*.log | head -1 | cut -d: -f1)
[ -n "$taken_at" ] && [ -n "$read_at" ] && [ "$taken_at" -lt "$read_at" ] ||
  fail "not taken before the profile was read (lines $taken_at, $read_at)"
echo "ok $case"
echo OK
