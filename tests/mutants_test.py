#!/usr/bin/env python3
"""mutants_test.py SOURCE_DIR CASE: the mutation tool (scripts/mutants, tools/mutants/) on fixtures.

generator: what the generator makes of a source with comments, strings, preprocessor lines,
templates and assembly. run: a small git repository whose one changed line has mutants that its
test catches and one it misses, beside a flaky test that fails once on each mutant; two workers
must try only that line, report each once, credit no catch to the flaky test, leave the tree as
it was, and not report again what the equivalents file records.
"""

import hashlib
import os
import signal
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.abspath(sys.argv[1])
# No __pycache__ beside the generator: the tree stays as it was.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(SOURCE, "tools", "mutants"))
import generate  # noqa: E402

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print(f"FAILED: {what}", flush=True)


SNIPPET = r'''#include <array>
#define LIMIT(a) ((a) < 3)
// if (a < b) return 1;
/* x > y */ const char* text = "a < b";
std::array<int, 4> values{};
unsigned Shift(unsigned y) { return static_cast<unsigned>(y) >> 2; }
bool Flag(int a, int b) {
    if (a <= b && b != 0) {
        return true;
    }
    return false;
}
void Steps(unsigned& flags) {
    Log(R"(not < code)");
    flags |= kFlag;
    switch (flags) {
    case 1:
        Log("one");
        break;
    case 2:
    default:
        break;
    }
}
asm(R"(
    .set CARRY, 1
    movw $0x10, %ax
1:
    popw %bx
)");
[[gnu::regparm(3)]] int Fast(int a);
static_assert(sizeof(int) == 4, "int");
template <typename T, int N = 2> struct Box { T items[N]; };
bool Less(int a, int b) { return Limit<int, 3>(a) < b; }
'''

EXPECTED = {
    (6, "'>>' -> '<<'"), (6, "2 -> 3"), (6, "2 -> 1"),
    (8, "condition negated: 'a <= b && b != 0'"), (8, "'<=' -> '>='"), (8, "'<=' -> '<'"),
    (8, "'&&' -> '||'"), (8, "'!=' -> '=='"), (8, "0 -> 1"),
    (9, "return true -> return false"), (11, "return false -> return true"),
    (14, "removed 'Log(R\"(not < code)\");'"), (15, "removed 'flags |= kFlag;'"),
    (17, "case body removed"), (17, "1 -> 2"), (17, "1 -> 0"), (18, "removed 'Log(\"one\");'"),
    (20, "2 -> 3"), (20, "2 -> 1"),
    (26, "1 -> 2"), (26, "1 -> 0"),
    (27, "removed 'movw $0x10, %ax'"), (27, "0x10 -> 0x11"), (27, "0x10 -> 0xf"),
    (29, "removed 'popw %bx'"),
    (34, "'<' -> '>'"), (34, "'<' -> '<='"),
}


def case_generator():
    made = {(m.line, m.edit) for m in generate.generate("check/snippet.cpp", SNIPPET)}
    for missing in sorted(EXPECTED - made):
        check(False, f"no mutant {missing}")
    for extra in sorted(made - EXPECTED):
        check(False, f"a mutant where none belongs: {extra}")
    only = {(m.line, m.edit) for m in generate.generate("check/snippet.cpp", SNIPPET, {8})}
    check(only == {e for e in EXPECTED if e[0] == 8}, f"line 8 alone gives {sorted(only)}")
    mutant = next(m for m in generate.generate("check/snippet.cpp", SNIPPET) if m.edit == "'<=' -> '<'")
    check(mutant.apply(SNIPPET).splitlines()[7] == "    if (a < b && b != 0) {", "the edit applied")
    check(mutant.line_text == "if (a <= b && b != 0) {", f"line text {mutant.line_text!r}")


FIXTURE = {
    "CMakeLists.txt": """cmake_minimum_required(VERSION 3.16)
project(fixture CXX)
enable_testing()
add_library(limit STATIC check/limit.cpp)
target_include_directories(limit PUBLIC "${PROJECT_SOURCE_DIR}")
add_executable(limit_test tests/limit_test.cpp)
target_link_libraries(limit_test PRIVATE limit)
add_test(NAME Limit.Clamps COMMAND limit_test)
add_test(NAME Limit.FailsOnceForEachMutant
         COMMAND sh "${PROJECT_SOURCE_DIR}/tests/fails_once.sh" "${PROJECT_SOURCE_DIR}/check/limit.cpp"
                 "${CMAKE_BINARY_DIR}/fails-once")
""",
    # A flaky test: it fails the first time it meets each mutant of the changed line, and passes on
    # the unmutated source. No catch may count on it.
    "tests/fails_once.sh": """grep -qxF '    if (value > top) {' "$1" && exit 0
sum=$(cksum < "$1")
grep -qxF "$sum" "$2" 2>/dev/null && exit 0
echo "$sum" >> "$2"
exit 1
""",
    "check/limit.h": "int Limit(int value, int top);\nint Twice(int value);\n",
    "check/limit.cpp": """#include "check/limit.h"

int Twice(int value) { return value + value; }

int Limit(int value, int top) {
    if (value > top + 0) {
        return top;
    }
    return value;
}
""",
    "tests/limit_test.cpp": """#include "check/limit.h"
int main() { return Limit(5, 3) == 3 && Limit(2, 3) == 2 ? 0 : 1; }
""",
}
CHANGED = "    if (value > top) {\n"


def tree_state(root):
    digest = hashlib.sha256()
    for folder, dirs, files in sorted(os.walk(root)):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            digest.update(os.path.relpath(path, root).encode())
            with open(path, "rb") as f:
                digest.update(f.read())
    return digest.hexdigest()


def make_fixture(root):
    for path, text in FIXTURE.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as f:
            f.write(text)
    git = ["git", "-C", root, "-c", "user.name=fixture", "-c", "user.email=fixture@example.org"]
    subprocess.run(git + ["init", "-q"], check=True)
    subprocess.run(git + ["add", "-A"], check=True)
    subprocess.run(git + ["commit", "-q", "-m", "fixture"], check=True)
    # The one change, left uncommitted: the scratch copy must take it from the working tree.
    path = os.path.join(root, "check/limit.cpp")
    with open(path) as f:
        lines = f.readlines()
    lines[5] = CHANGED
    with open(path, "w") as f:
        f.writelines(lines)


def run_tool(root, cache, workers=1, carry=""):
    env = dict(os.environ, XDG_CACHE_HOME=cache, BASE="HEAD", MUTANTS_MINUTES="0", MUTANTS_SEED="7",
               JOBS="2", MUTANTS_WORKERS=str(workers), MUTANTS_CARRY=carry, FREEDOS_IMAGE="")
    env.pop("MUTANTS_FILES", None)
    done = subprocess.run([os.path.join(SOURCE, "scripts", "mutants")], cwd=root, env=env, text=True,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
    print(done.stdout, flush=True)
    return done.returncode, done.stdout


def report_rows(out):
    return [row.split("\t") for row in out.splitlines() if row.startswith("check/") and "\t" in row]


def flaky_failures(cache):
    """{build folder: the mutants the flaky test failed on} in each worker's main build."""
    found = {}
    for folder, _, files in os.walk(cache):
        if "fails-once" in files and os.path.basename(folder) == "build":
            with open(os.path.join(folder, "fails-once")) as f:
                found[folder] = set(f.read().split("\n")) - {""}
    return found


def case_run():
    with tempfile.TemporaryDirectory() as work:
        root = os.path.join(work, "tree")
        make_fixture(root)
        before = tree_state(root)
        # Two workers, one build each, share the three mutants.
        status, out = run_tool(root, os.path.join(work, "cache"), workers=2)
        rows = report_rows(out)
        check(status == 1, f"exit status {status} with a survivor")
        check(rows and all(r[0] == "check/limit.cpp:6" for r in rows), "mutants of line 6 alone")
        verdicts = {r[1]: r[2] for r in rows}
        check(verdicts.get("'>' -> '<'") == "caught", "'>' -> '<' caught")
        check(verdicts.get("condition negated: 'value > top'") == "caught", "the negation caught")
        check(verdicts.get("'>' -> '>='") == "survived", "'>' -> '>=' survives: the test has no tie")
        check(all(len(r) == 4 and r[3] == "Limit.Clamps" for r in rows if r[2] == "caught"),
              "each catch names its test")
        check("score 2/3" in out, "the score")
        check(len(rows) == 3, f"each mutant reported once: {rows}")
        check(tree_state(root) == before, "the tree it ran from is unchanged")
        check("worker 1)" in out and "worker 2)" in out, "both workers tried mutants")
        # The survivor met the flaky test's failure, which counted for nothing without a second one.
        check(any(failed_on for failed_on in flaky_failures(os.path.join(work, "cache")).values()),
              "the flaky test failed on a mutant")

        # A run that carries that report's classes tries only its survivor again, and reports the same.
        report = out.split("mutants: report in ")[1].split()[0]
        status, out = run_tool(root, os.path.join(work, "cache"), carry=report)
        check("2 classes carried" in out and "] caught" not in out and "] survived" in out,
              "the caught ones carried, the survivor tried again")
        check(sorted(report_rows(out)) == sorted(rows) and status == 1, "the carried classes reported")
        # A file only touched since (a fresh checkout) is the same file: it carries as before.
        limit = os.path.join(root, "check/limit.cpp")
        later = os.stat(report).st_mtime + 1
        os.utime(limit, (later, later))
        status, out = run_tool(root, os.path.join(work, "cache"), carry=report)
        check("2 classes carried" in out, "a touched file still carries")
        # Once its bytes have changed, its line numbers may name other lines: nothing is carried.
        with open(limit, "a") as f:
            f.write("\n")
        status, out = run_tool(root, os.path.join(work, "cache"), carry=report)
        check("carried" not in out and len(report_rows(out)) == 3, "nothing carried for a changed file")
        with open(limit) as f:
            text = f.read()
        with open(limit, "w") as f:
            f.write(text[:-1])

        # Recorded as equivalent, the survivor is neither run nor reported again.
        os.makedirs(os.path.join(root, "tools"), exist_ok=True)
        with open(os.path.join(root, "tools", "mutants-equivalent.txt"), "w") as f:
            f.write("# fixture\nfile: check/limit.cpp\nline: if (value > top) {\nedit: '>' -> '>='\n"
                    "why: at value == top both return the same number\n")
        status, out = run_tool(root, os.path.join(work, "cache"), workers=1)
        rows = report_rows(out)
        check(status == 0, f"exit status {status} once the survivor is recorded equivalent")
        check("'>' -> '>='" not in {r[1] for r in rows}, "the equivalent one is not reported")
        check("1 equivalent" in out, "the equivalent one is counted")


def case_interrupt():
    """Two workers, one of them held by a test that never ends on a mutant: SIGTERM must end every
    worker's commands at once, put each scratch copy's file back and report what was tried."""
    with tempfile.TemporaryDirectory() as work:
        root = os.path.join(work, "tree")
        make_fixture(root)
        with open(os.path.join(root, "tests/fails_once.sh"), "w") as f:
            f.write("grep -qxF '    if (value > top) {' \"$1\" && exit 0\nexec sleep 600\n")
        cache = os.path.join(work, "cache")
        env = dict(os.environ, XDG_CACHE_HOME=cache, BASE="HEAD", MUTANTS_MINUTES="0", MUTANTS_SEED="7",
                   JOBS="2", MUTANTS_WORKERS="2", FREEDOS_IMAGE="")
        env.pop("MUTANTS_FILES", None)
        tool = subprocess.Popen([os.path.join(SOURCE, "scripts", "mutants")], cwd=root, env=env, text=True,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        out = ""
        for row in tool.stdout:
            out += row
            if row.startswith("mutants: the tests unmutated"):
                break
        time.sleep(3)  # each worker is into its first mutant: one of them sleeps in the held test
        tool.send_signal(signal.SIGTERM)
        try:
            out += tool.communicate(timeout=60)[0]
        except subprocess.TimeoutExpired:
            tool.kill()
            check(False, "the run did not end within 60 s of SIGTERM")
        print(out, flush=True)
        check("not run (interrupted)" in out, "the report says the run was interrupted")
        with open(os.path.join(root, "check/limit.cpp"), "rb") as f:
            wanted = f.read()
        copies = [os.path.join(folder, "check", "limit.cpp") for folder, dirs, _ in os.walk(cache)
                  if os.path.basename(folder) == "src"]
        check(len(copies) == 2, f"two scratch copies: {copies}")
        for copy in copies:
            with open(copy, "rb") as f:
                got = f.read()
                check(got == wanted, f"{copy} put back: {got!r} for {wanted!r}")
        held = subprocess.run(["pgrep", "-f", "sleep 600"], stdout=subprocess.PIPE, text=True).stdout.split()
        check(not held, f"the held test's process ended: {held}")


if __name__ == "__main__":
    {"generator": case_generator, "run": case_run, "interrupt": case_interrupt}[sys.argv[2]]()
    if failures:
        sys.exit(1)
    print("passed")
