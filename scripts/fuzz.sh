#!/usr/bin/env bash
# Builds the fuzz targets with clang and AddressSanitizer into BUILD_DIR
# (default: build-fuzz) and runs each named target (default: all) for
# FUZZ_SECONDS (default: 60) on its corpus folder BUILD_DIR/corpus/<target>,
# seeded from the shipped files, then replays the corpus once for leaks.
# Findings (crash-*, leak-*, timeout-*) land in
# BUILD_DIR/findings/<target>/; the exit status is non-zero when there is one.
#
#   bash scripts/fuzz.sh [TARGET ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_BUILD_JOBS:-4}
all=(CapabilitySetFuzz AlarmFactoriesFuzz ImportZipFuzz PluginListFuzz ConfigXmlFuzz DevicesFileFuzz StoredSecretFuzz
  ProtocolBodiesFuzz)
targets=("$@")
((${#targets[@]})) || targets=("${all[@]}")

bash "$root/scripts/install-deps.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DORKA_BUILD_FUZZ=ON -DORKA_SANITIZE=address \
  -DORKA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

# Seeds: files that show each reader what a real input looks like.
seed() {
  local target=$1 dir=$2
  case $target in
    CapabilitySetFuzz) cp "$root"/tests/data/capability/*.xml "$dir"/ ;;
    PluginListFuzz) cp "$root/demo/program/Plugin.xml" "$dir"/ ;;
    ConfigXmlFuzz) cp "$root/demo/program/Setup.xml" "$dir"/ ;;
    DevicesFileFuzz) cp "$root/demo/program/devices/devices.json" "$dir"/ ;;
    ImportZipFuzz)
      (cd "$root/demo/program" && zip -q -X "$dir/config.zip" Setup.xml Plugin.xml) ;;
    StoredSecretFuzz)
      printf 'cGFzc3dvcmQ=' >"$dir/base64"
      printf '$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHRzb21lc2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g' \
        >"$dir/hash" ;;
    ProtocolBodiesFuzz)
      # The first byte picks the reader: 2 group, 3 group list, 4 user, 6 storage server, 8 stream media server.
      printf '\002<Group><id>1</id><name>Hall</name><index>0</index><CameraList><Camera><id>3</id><deviceCategory>1</deviceCategory><device>8:EncodeDevicePlugin</device><name>Gate</name><channel>9:EncodeDevicePlugin</channel><streamType>0</streamType><protocolType>0</protocolType><streamMediaServer>4294967295</streamMediaServer><index>0</index></Camera></CameraList></Group>' >"$dir/group"
      printf '\003<GroupList><Group><name>A</name></Group><Group><name>B</name><index>1</index></Group></GroupList>' >"$dir/groups"
      printf '\004<User><id>2</id><userName>eve</userName><password>x</password><role>2</role><Permission><groupManagement>1</groupManagement><DeviceParamConfig><Device><value>1</value><device>5:EncodeDevicePlugin</device></Device></DeviceParamConfig><Preview><cameraID>3</cameraID></Preview></Permission></User>' >"$dir/user"
      printf '\006<StorageServer><id>1</id><loginMode>0</loginMode><name>NVR</name><resolveName/><address>10.0.0.2</address><port>8000</port><userName>admin</userName><password>p</password><serialNo/></StorageServer>' >"$dir/storage"
      printf '\010<StreamMediaServer><id>1</id><name>SMS</name><address>10.0.0.3</address><port>554</port></StreamMediaServer>' >"$dir/sms"
      printf '\012<Login><userName>admin</userName><password>p</password></Login>' >"$dir/login"
      # A flood of attributes, which the readers refuse before the parser sees it.
      { printf '\012<Login'; for i in $(seq 0 3999); do printf ' a%d=""' "$i"; done
        printf '><userName>admin</userName></Login>'; } >"$dir/attributes" ;;
  esac
}

# Leaks inside the libraries we build on, not ours to fix, are listed there;
# matching them needs whole stacks through libraries built without frame
# pointers: the slow unwinder, which costs a stack walk on every allocation
# (a tenth of the runs a second). So the timed run unwinds fast and leaves
# leaks out, and a second pass replays the whole corpus it grew with the slow
# unwinder and the leak check on (a leak in the corpus stops it with a leak-*).
export LSAN_OPTIONS=suppressions=$root/fuzz/lsan.supp
# Each target runs with a temporary folder of its own, which must be empty
# again after a run that ended without a finding (a target cleans up what it
# made); it is removed either way.
tmp=$build/tmp
trap 'rm -rf "$tmp"' EXIT
status=0
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  mkdir -p "$corpus" "$findings"
  rm -rf "$tmp"
  mkdir -p "$tmp"
  export TMPDIR=$tmp
  found=0
  [ -n "$(ls -A "$corpus")" ] || seed "$target" "$corpus"
  extra=()
  [ "$target" != CapabilitySetFuzz ] || extra=(-dict="$root/fuzz/capability.dict")
  [ "$target" != ProtocolBodiesFuzz ] || extra=(-dict="$root/fuzz/protocol.dict")
  echo "== $target: $seconds s"
  if ! ASAN_OPTIONS=fast_unwind_on_malloc=1:detect_leaks=0 "$build/fuzz/$target" "${extra[@]}" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -detect_leaks=0 -print_final_stats=1 -artifact_prefix="$findings/" \
      "$corpus" 2>"$build/$target.log"; then
    status=1
    found=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$target.log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$build/$target.log")
  echo "runs: ${runs:-?}, ${rate:-?} a second; corpus: $(ls "$corpus" | wc -l) inputs"
  if ! ASAN_OPTIONS=fast_unwind_on_malloc=0 "$build/fuzz/$target" -runs=0 -timeout=60 -rss_limit_mb=2048 \
      -detect_leaks=1 -artifact_prefix="$findings/" "$corpus" 2>"$build/$target.leaks.log"; then
    status=1
    found=1
    grep -E '^SUMMARY' "$build/$target.leaks.log" || true
  fi
  if ((!found)) && [ -n "$(ls -A "$tmp")" ]; then
    echo "left in the temporary folder:" $(ls -A "$tmp")
    status=1
  fi
  rm -rf "$tmp"
  ls "$findings"
done
exit $status
