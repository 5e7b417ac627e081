#!/usr/bin/env bash
# Set-up, build and run for a Debian 12 machine.
#   ./setup.sh play [MOVIE]  install what is missing, build, open the player on a movie
#   ./setup.sh test          install what is missing, build and run every test, check the Debian
#                            package, the sanitizer build's tests and a short fuzz run
#   ./setup.sh package       install what is missing, build for release and make the Debian
#                            package in build-release/
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc 2>/dev/null || echo 2)
packages=(build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins libgl1-mesa-dev
  zlib1g-dev liblzma-dev libmpg123-dev libavcodec-dev libsoxr-dev libsdl2-dev libgtest-dev
  libgmock-dev libbenchmark-dev python3 xvfb xauth fontconfig fonts-dejavu-core fonts-liberation2
  pulseaudio pulseaudio-utils
  libavutil-dev libswscale-dev ffmpeg
  libcairo2-dev qt6-svg-dev desktop-file-utils shared-mime-info appstream groff-base dpkg-dev)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

build() {  # build DIR [cmake options...]
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

format_check() {  # every C++ file of the project laid out as .clang-format says
  local files=()
  mapfile -d '' files < <(find . \( -path './build*' -o -path './.git' \) -prune -o \
    \( -name '*.h' -o -name '*.cpp' \) -type f -print0)
  clang-format --dry-run -Werror "${files[@]}"
}

run_tests() {  # run_tests DIR
  (cd "$1" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 600)
}

fuzz() {
  local seconds=${QUELMAR_FUZZ_SECONDS:-60}
  # A fixed seed makes a run repeatable, so a finding can be replayed from the same start;
  # QUELMAR_FUZZ_SEED=0 lets libFuzzer pick one.
  local seed=${QUELMAR_FUZZ_SEED:-1}
  # The format library and the engine (player, renderer) instrumented; no windows, tests or
  # benchmarks.
  build build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DQUELMAR_FUZZ=ON -DQUELMAR_GUI=ON \
    -DQUELMAR_APP=OFF -DQUELMAR_TESTS=OFF -DQUELMAR_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
  shopt -s nullglob
  for fuzzer in build-fuzz/bin/*_fuzzer; do
    local name corpus
    name=$(basename "$fuzzer")
    corpus=build-fuzz/corpus/$name
    mkdir -p "$corpus"
    [ -x build/bin/quelmar-fuzz-seeds ] && build/bin/quelmar-fuzz-seeds "$corpus"
    echo "Fuzzing $name for ${seconds}s"
    # A finding is written to build-fuzz/findings and its report printed in full. The limits
    # are low enough that an input costing seconds or a gigabyte counts as a finding too, not
    # only a crash (the sanitizers make a run two to three times slower and bigger).
    mkdir -p build-fuzz/findings
    # The script fuzzers mutate with the names their scripts use.
    local dict=()
    case $name in avm1_fuzzer | scene_fuzzer) dict=(-dict=fuzz/avm1.dict) ;; esac
    if ! "$fuzzer" "${dict[@]}" -seed="$seed" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=1024 -max_len=65536 \
      -artifact_prefix=build-fuzz/findings/"$name"- "$corpus" fuzz/regressions/"${name%_fuzzer}" \
      >build-fuzz/"$name".log 2>&1; then
      grep -v '^#[0-9]' build-fuzz/"$name".log | tail -n 80
      return 1
    fi
    grep -E '^Done' build-fuzz/"$name".log || true
  done
}

case "${1:-}" in
  play)
    install_packages
    build build
    movie=${2:-examples/intro.swf}
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      echo "No display found. Run this on a desktop session, or start a virtual one with:"
      echo "  xvfb-run -a ./setup.sh play"
      echo "(or set QT_QPA_PLATFORM=offscreen to run without showing anything)."
      [ -n "${QT_QPA_PLATFORM:-}" ] || exit 1
    fi
    exec build/bin/quelmar "$movie"
    ;;
  test)
    install_packages
    echo "== Formatting"
    format_check
    build build -DQUELMAR_WERROR=ON
    run_tests build
    echo "== Debian package"
    packaging/check-package.sh build
    echo "== Sanitizer build (ASan, UBSan)"
    build build-asan -DQUELMAR_SANITIZE=ON -DQUELMAR_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
      -DQUELMAR_WERROR=ON
    # Leaks are detected; only fontconfig's process-lifetime caches are suppressed. Its code has
    # no frame pointers, so allocation stacks are unwound the slow way, kept short to stay quick.
    ASAN_OPTIONS=fast_unwind_on_malloc=0:malloc_context_size=8 \
      LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0 \
      UBSAN_OPTIONS=print_stacktrace=1 run_tests build-asan
    echo "== Fuzzing"
    fuzz
    ;;
  package)
    install_packages
    build build-release -DCMAKE_BUILD_TYPE=Release -DQUELMAR_TESTS=OFF -DQUELMAR_BENCH=OFF
    (cd build-release && cpack -G DEB)
    ;;
  *)
    sed -n '2,7p' "$0"
    exit 2
    ;;
esac
