#!/usr/bin/env bash
# test_summary_test.sh: `make test`'s closing summary against CTest's own counts, on a small fixture
# project in place of the build. Its DOSBox-X stage holds tests that pass, tests that skip for two
# reasons (GoogleTest's way and a script's exit status 77), one that skips without a reason, and one
# that fails while FIXTURE_FAIL is set. A run with two stages left out and that failure must end on
# the summary (the counts as ctest gives them, the skip reasons, the later stages not run) and fail;
# a run without it must pass. It builds nothing of the project's and takes well under a second; it
# stays outside CTest, since it runs make test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "FAILED: $*" >&2; exit 1; }
work=$(mktemp -d /tmp/authen-test-summary-XXXXXXXXXX)
trap 'rm -rf "$work"' EXIT

mkdir "$work/fixture"
cat >"$work/fixture/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(fixture NONE)
enable_testing()
foreach(n 1 2 3)
  add_test(NAME passes${n} COMMAND sh -c "echo fine")
endforeach()
add_test(NAME fails COMMAND sh -c "echo 'it <broke> & \"so\"'; [ -z \"$FIXTURE_FAIL\" ]")
foreach(n 1 2)
  add_test(NAME floppy${n} COMMAND sh -c "echo 'x_test.cpp:9: Skipped'; echo 'Floppy tests skipped: no floppy <configured> (make test FLOPPY=PATH)'; echo '[  SKIPPED ] Floppy.Case${n} (0 ms)'")
endforeach()
add_test(NAME bare COMMAND sh -c "echo 'y_test.cpp:4: Skipped'; echo '[  SKIPPED ] Bare.Case (0 ms)'")
add_test(NAME dpkg COMMAND sh -c "echo 'SKIPPED: dpkg cannot run here (run as root)'; exit 77")
add_test(NAME unlabelled COMMAND sh -c "exit 1")
set_tests_properties(passes1 passes2 passes3 fails floppy1 floppy2 bare dpkg PROPERTIES LABELS dosx)
set_tests_properties(floppy1 floppy2 bare PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
set_tests_properties(dpkg PROPERTIES SKIP_RETURN_CODE 77)
EOF
cmake -S "$work/fixture" -B "$work/build" >/dev/null

# make test on the fixture's build; its standard output in OUT, its exit status returned.
make_test() { # OUT TEST_SKIP
    local status=0
    make -C "$top" --no-print-directory test BUILD="$work/build" TEST_DEPS= TEST_SKIP="$2" JOBS=2 \
        DOSBOXX_JOBS=2 >"$1" 2>"$1.err" || status=$?
    return $status
}

# The failing run: format and CTest left out, DOSBox-X fails, the sanitizers and fuzzers not run.
status=0
FIXTURE_FAIL=1 make_test "$work/out" "format ctest" || status=$?
[ $status -ne 0 ] || fail "make test passed with a failing test"
grep -q "Error $status\|Error" "$work/out.err" || fail "make's own error line missing: $(cat "$work/out.err")"

# CTest's own account of the same run.
ctest_status=0
FIXTURE_FAIL=1 ctest --test-dir "$work/build" -L dosx >"$work/ctest" 2>&1 || ctest_status=$?
[ $ctest_status -ne 0 ] || fail "the fixture's ctest passed"
line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+$' "$work/ctest") ||
    fail "no ctest summary line: $(cat "$work/ctest")"
failed=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed.*/\1/')
total=$(echo "$line" | sed -E 's/.* out of ([0-9]+)$/\1/')
skipped=$(grep -c -E '^\s+[0-9]+ - .* \(Skipped\)$' "$work/ctest" || true)
passed=$((total - failed - skipped))
[ "$passed $failed $skipped" = "3 1 4" ] || fail "the fixture is not as written: $passed $failed $skipped"

expected="== make test: summary
format          skipped: TEST_SKIP names it (make test without it runs it)
CTest           skipped: TEST_SKIP names it (make test without it runs it)
DOSBox-X CTest  FAILED passed $passed, failed $failed, skipped $skipped
                  2 skipped: Floppy tests skipped: no floppy <configured> (make test FLOPPY=PATH)
                  1 skipped: dpkg cannot run here (run as root)
                  1 skipped: no reason given in the test's output
sanitizers      not run (after DOSBox-X CTest failed)
fuzzers         not run (after DOSBox-X CTest failed)
== make test: FAILED (DOSBox-X CTest)"
actual=$(tail -n "$(echo "$expected" | wc -l)" "$work/out")
[ "$actual" = "$expected" ] || fail "the failing run's summary:
$actual
expected:
$expected"
# The test's own output is shown above the summary, as --output-on-failure has it.
grep -q 'it <broke> & "so"' "$work/out" || fail "the failing test's output was not shown"

# The passing run: every stage but DOSBox-X's left out.
make_test "$work/out" "format ctest sanitizers fuzzers" || fail "make test failed: $(tail -20 "$work/out")"
tail -n 8 "$work/out" | grep -q "^DOSBox-X CTest  ok     passed $((passed + 1)), failed 0, skipped $skipped$" ||
    fail "the passing run's summary: $(tail -n 8 "$work/out")"
[ "$(tail -n 1 "$work/out")" = "== make test: every stage that ran passed" ] || fail "the passing run's end"

# A stage that is no stage is refused before anything runs.
if make_test "$work/out" "dosbox"; then fail "TEST_SKIP=dosbox was taken"; fi
grep -q "TEST_SKIP: no stage dosbox" "$work/out.err" || fail "TEST_SKIP=dosbox: $(cat "$work/out.err")"
echo "test_summary_test: make test's summary agrees with ctest"
