#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with the sanitizers) and runs each one for SECONDS
# (default 60), seeded from the test data and the bundled installation. Any crash, leak, undefined
# behaviour, timeout or out-of-memory fails the run; the input that did it is left in
# build-fuzz/artifacts/. Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(eds_reader eds_checker project_file terminal_description
                                 translation_table verdict_file numbers)

# clang with its libFuzzer runtime, installed when missing.
fuzz_packages=(clang libclang-rt-dev)
missing=()
for p in "${fuzz_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
fi
scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# Seeds: every file of a kind the reader takes, from the tests and the installation.
seed() {
    local target=$1
    shift
    local dir=build-fuzz/corpus/$target
    mkdir -p "$dir"
    find "$@" -type f 2>/dev/null | while read -r f; do cp -n "$f" "$dir/" 2>/dev/null || true; done
}
seed_project() {
    # The project file, a NUL byte, then the coupler module file of the same project.
    local dir=build-fuzz/corpus/project_file
    mkdir -p "$dir"
    local bsm pco
    for bsm in tests/data/persistence/*.bsm data/demo/*/*.bsm; do
        [[ -f $bsm ]] || continue
        pco=${bsm%.bsm}.pco
        { cat "$bsm"; printf '\0'; [[ -f $pco ]] && cat "$pco"; } >"$dir/$(basename "$bsm")"
    done
}
seed eds_reader tests/data -name '*.eds' -o -name '*.dcf'
seed eds_reader data/install/eds -name '*.eds'
seed eds_checker tests/data -name '*.eds'
seed eds_checker data/install/eds -name '*.eds'
seed terminal_description data/install/eds tests/data -name '*.xml'
seed translation_table data/install/traduzioni.txt tests/data/translation
mkdir -p build-fuzz/corpus/verdict_file build-fuzz/corpus/numbers
printf 'error\n' >build-fuzz/corpus/verdict_file/empty.err
printf 'error\nline 3: unknown section [FOO]\n' >build-fuzz/corpus/verdict_file/finding.err
for n in 0 127 -1 0x1A0 '$FF' 4294967295 -2147483648 '$NODEID+0x180' ' 12ab'; do
    printf '%s' "$n" >"build-fuzz/corpus/numbers/$(printf '%s' "$n" | md5sum | cut -c1-8)"
done
seed_project

mkdir -p build-fuzz/artifacts
failed=()
for target in "${targets[@]}"; do
    echo "== fuzz_$target for ${seconds}s"
    if ! ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$target-" \
        "build-fuzz/corpus/$target" 2>"build-fuzz/fuzz_$target.log"; then
        failed+=("$target")
        tail -n 40 "build-fuzz/fuzz_$target.log"
    else
        grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "build-fuzz/fuzz_$target.log" || true
    fi
done
if ((${#failed[@]})); then
    echo "fuzzing found faults in: ${failed[*]} (inputs in build-fuzz/artifacts/)" >&2
    exit 1
fi
echo "fuzzing: no fault found in ${#targets[@]} targets"
