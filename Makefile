# Entry points: `make` builds both targets (and names the packages it lacks, installing none), `make
# deps` installs every package any target needs, `make test` installs what is missing and runs every
# test (then again under the sanitizers, and each fuzzer briefly) and ends on a summary, `make demo`
# runs the checker on the demo release and shows AUTHEN.EXE's screen in DOSBox, `make screenshots`
# takes that screen as pictures for doc/, `make fuzz` runs the fuzzers for FUZZ_SECONDS each, `make
# bench` times the programs and SumFile's word loop, `make package` writes the Debian package and
# AUTHEN.ZIP into BUILD, `make mutants` tries the lines changed since BASE against plausible faults
# (scripts/mutants). Whatever they install, they say in one line, and show the package manager's
# output only when it fails.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# Each target says what it configures every time: an option that CMAKE_FLAGS does not name takes the
# target's default again, not what an earlier CMAKE_FLAGS left in the build folder's cache.
default_flag = $(if $(findstring $(1),$(CMAKE_FLAGS)),,-D$(1)=$(2))
TESTS_DEFAULT = $(call default_flag,AUTHEN_BUILD_TESTS,ON)
# The demo's release unless CMAKE_FLAGS names one (and then no name left from the demo's).
DEMO_RELEASE_FLAGS = $(if $(findstring AUTHEN_RELEASE_DIR,$(CMAKE_FLAGS)),\
	$(if $(findstring AUTHEN_RELEASE_NAME,$(CMAKE_FLAGS)),,-UAUTHEN_RELEASE_NAME),\
	-DAUTHEN_RELEASE_DIR=$(CURDIR)/release -DAUTHEN_RELEASE_NAME=demo)

# No "Entering directory" lines, from this make or from the builds it runs.
MAKEFLAGS += --no-print-directory
# Under `make -jN` the builds take their jobs from make's own (a `+` line hands them on), so no
# submake forces a count of its own; otherwise each build runs JOBS at once.
BUILD_JOBS = $(if $(findstring jobserver,$(MAKEFLAGS)),,-j $(JOBS))

HOST_PACKAGES := cmake g++ make libncurses-dev
BENCH_PACKAGES := $(HOST_PACKAGES) libbenchmark-dev g++-multilib dosbox
TEST_PACKAGES := $(HOST_PACKAGES) python3 ncurses-bin ncurses-term googletest libgtest-dev libbenchmark-dev g++-multilib dosbox clang libclang-rt-dev dosfstools mtools clang-format qemu-system-x86
# The demo's DOS part: the toolchain for AUTHEN.EXE and DOSBox to show it; the screenshots need the
# toolchain, and DOSBox-X from npm (deps-node's way).
DEMO_DOS_PACKAGES := g++-multilib dosbox
SCREENSHOT_PACKAGES := $(HOST_PACKAGES) g++-multilib
# The packages: the DOS programs they carry, dpkg-shlibdeps, zip, git archive, groff for the DOS
# manuals; their tests install, inspect and lint them.
PACKAGE_PACKAGES := $(HOST_PACKAGES) g++-multilib dpkg-dev zip git groff-base
PACKAGE_TEST_PACKAGES := dpkg-dev zip unzip git groff-base lintian man-db
# The mutation tool and its tests are Python; the mutants run every test, so they need what the tests do.
MUTANTS_PACKAGES := python3 git

.PHONY: all configure package mutants test format format-check demo demo-configure screenshots deps deps-host check-host deps-test deps-bench deps-node bench fuzz clean test-format test-ctest test-dosx test-sanitizers test-fuzzers fuzz-build

# The host tests again under AddressSanitizer and UndefinedBehaviorSanitizer. A report in a child
# process must fail the run even where the test that forked it does not look at how the child ended:
# reports also go to files under SANITIZER_LOGS (ASan's always; UBSan's where its runtime honours
# log_path, else to the inherited standard error), and ctest's log of every test's output is searched.
SANITIZER_BUILD := $(BUILD)-asan
SANITIZER_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
SANITIZER_LOGS = $(abspath $(SANITIZER_BUILD))/sanitizer-reports
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:exitcode=66:log_path=$(SANITIZER_LOGS)/asan \
	UBSAN_OPTIONS=halt_on_error=1:exitcode=66:print_stacktrace=1:log_path=$(SANITIZER_LOGS)/ubsan
SANITIZER_REPORT_MARK := runtime error:|ERROR: [A-Za-z]+Sanitizer|SUMMARY: [A-Za-z]+Sanitizer

# A FreeDOS boot floppy for the tests on a real DOS kernel (`make test FREEDOS_IMAGE=PATH`, CTest label
# `freedos`); without one those tests are skipped and say so. A build configured with one keeps it.
FREEDOS_IMAGE ?=
FREEDOS_FLAGS = $(if $(FREEDOS_IMAGE),-DAUTHEN_FREEDOS_IMAGE=$(abspath $(FREEDOS_IMAGE)))

# DOSBox-X, compiled to WebAssembly, now and then crashes or stalls inside the emulator itself, more
# often with many instances at once: its tests run a few at a time, and its driver (run_dosboxx.js)
# tries such a run again, and nothing else, so a real failure fails at once. CTest labels: `dosbox`
# for the DOSBox tests, `dosx` for the DOSBox-X ones; neither name holds the other, so `ctest -L`
# selects each alone.
DOSBOXX_JOBS ?= 4

# The libFuzzer targets in a build of their own (clang++); `make test` runs each briefly, `make fuzz`
# for FUZZ_SECONDS each.
FUZZ_BUILD := $(BUILD)-fuzz
FUZZ_SECONDS ?= 300
FUZZ_TEST_SECONDS := 10

# The demo and the screenshots build only the programs they show, in a build of their own without the
# tests, so that `make test` never finds the tests switched off in BUILD.
DEMO_BUILD := $(BUILD)-demo

all: configure
	+cmake --build $(BUILD) $(BUILD_JOBS)

# The Debian package (CPack, in BUILD) and AUTHEN.ZIP (BUILD/AUTHEN.ZIP), from BUILD's programs: only
# what the packages hold is built, not the tests. The last line names both files.
# Only from a tree that is its HEAD: SOURCES.ZIP holds HEAD, so a changed tracked file or an untracked
# one that is not ignored would ship programs built from sources it does not hold. The tree is
# looked at before anything is installed (where git is there to look) and again after; a BUILD inside
# the tree that .gitignore does not name is the build's own, not a change.
TREE_BUILD_EXCLUDE = $(if $(filter /% ../%,$(BUILD)),,':(exclude)$(BUILD)')
CHECK_TREE = changes=$$(git status --porcelain --untracked-files=all -- . $(TREE_BUILD_EXCLUDE)) || \
	{ echo "make package: git status failed here: SOURCES.ZIP is made of the git repository's HEAD" >&2; exit 1; }; \
	if [ -n "$$changes" ]; then \
		echo "make package: the tree differs from its commit, which SOURCES.ZIP would hold instead:" >&2; \
		echo "$$changes" >&2; \
		echo "Commit or stash these (or ignore untracked ones in .gitignore), then run make package again." >&2; \
		exit 1; \
	fi

package:
	@if command -v git >/dev/null; then $(CHECK_TREE); fi
	@scripts/install-packages --for "make package" $(PACKAGE_PACKAGES)
	@$(CHECK_TREE)
	cmake -S . -B $(BUILD) $(TESTS_DEFAULT) $(CMAKE_FLAGS)
	+cmake --build $(BUILD) $(BUILD_JOBS) --target authen_package_contents
	cd $(BUILD) && cpack
	@echo "make package: $$(ls -t $(BUILD)/authen_*.deb | head -1) and $(BUILD)/AUTHEN.ZIP"

configure: check-host
	cmake -S . -B $(BUILD) $(TESTS_DEFAULT) $(CMAKE_FLAGS)

# A plain build installs nothing: it names what is missing and how to get it.
check-host:
	@scripts/install-packages --check $(HOST_PACKAGES)

deps-host:
	@scripts/install-packages --for "the host programs" $(HOST_PACKAGES)

# Every package any target needs, and DOSBox-X's npm package for BUILD's tests.
deps: deps-node
	@scripts/install-packages --for "make deps: every target" $(sort $(HOST_PACKAGES) $(TEST_PACKAGES) \
		$(PACKAGE_TEST_PACKAGES) $(BENCH_PACKAGES) $(DEMO_DOS_PACKAGES) $(SCREENSHOT_PACKAGES) $(PACKAGE_PACKAGES) \
		$(MUTANTS_PACKAGES))

# The C++ sources in the style of .clang-format: format-check fails on any difference, format applies it.
FORMATTED_SOURCES = $(shell git ls-files '*.cpp' '*.h')

# (The file list is not echoed: it is one line of some 8 KB.)
format-check: test-format

format:
	@clang-format -i $(FORMATTED_SOURCES) && echo "clang-format: $(words $(FORMATTED_SOURCES)) files formatted"

deps-test:
	@scripts/install-packages --for "make test: both targets and every test" $(TEST_PACKAGES) $(PACKAGE_TEST_PACKAGES)

deps-bench:
	@scripts/install-packages --for "make bench" $(BENCH_PACKAGES)

# DOSBox-X for the DOS tests on processors before the 386 (npm package, pinned by tests/dosx's lock);
# where it cannot be installed those tests are skipped and say so.
deps-node:
	@scripts/install-node-packages tests/dosx $(BUILD)/node-packages

# Each stage of `make test` keeps what it did in TEST_RESULTS, and the run ends on their summary:
# every stage's passed, failed and skipped counts and each skipped group's reason, after a failure too
# (the stages after it not run), and make test still fails then. TEST_SKIP="STAGE ..." leaves stages
# out (format ctest dosx sanitizers fuzzers), and the summary says so.
TEST_RESULTS = $(BUILD)/test-results
TEST_STAGES := format ctest dosx sanitizers fuzzers
TEST_SKIP ?=
RESULTS = scripts/test-results $(TEST_RESULTS)
# What the stages need installed first (tests/test_summary_test.sh, on a build of its own, needs none).
TEST_DEPS ?= deps-test deps-node

test: $(TEST_DEPS)
	@for stage in $(TEST_SKIP); do case " $(TEST_STAGES) " in *" $$stage "*) ;; \
		*) echo "TEST_SKIP: no stage $$stage (the stages: $(TEST_STAGES))" >&2; exit 2;; esac; done
	@$(RESULTS) begin; status=0; \
	for stage in $(TEST_STAGES); do \
		case " $(TEST_SKIP) " in *" $$stage "*) \
			$(RESULTS) skip $$stage "TEST_SKIP names it (make test without it runs it)"; continue;; esac; \
		$(MAKE) test-$$stage || { status=$$?; break; }; \
	done; \
	$(RESULTS) summary; exit $$status

test-format: deps-test
	@$(RESULTS) start format
	@out=$$(clang-format --dry-run --Werror $(FORMATTED_SOURCES) 2>&1); status=$$?; \
	[ -z "$$out" ] || printf '%s\n' "$$out" >&2; \
	bad=$$(printf '%s\n' "$$out" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u | wc -l); \
	[ $$status -eq 0 ] || [ $$bad -gt 0 ] || bad=$(words $(FORMATTED_SOURCES)); \
	$(RESULTS) record format $$(( $(words $(FORMATTED_SOURCES)) - bad )) $$bad $$status; \
	[ $$status -eq 0 ] && echo "clang-format: $(words $(FORMATTED_SOURCES)) files in style" || \
		{ echo "clang-format: $$bad files not in style (make format applies it)" >&2; exit 1; }

# The build with the tests, whatever BUILD was configured with before (CMAKE_FLAGS may still turn
# them off).
test-ctest:
	@$(RESULTS) start ctest
	cmake -S . -B $(BUILD) -DAUTHEN_BUILD_TESTS=ON $(FREEDOS_FLAGS) $(CMAKE_FLAGS)
	+cmake --build $(BUILD) $(BUILD_JOBS)
	@$(RESULTS) ctest ctest -- --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS) -LE dosx

test-dosx:
	@$(RESULTS) start dosx
	@$(RESULTS) ctest dosx -- --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(DOSBOXX_JOBS) -L dosx

test-sanitizers:
	@$(RESULTS) start sanitizers
	cmake -S . -B $(SANITIZER_BUILD) -DAUTHEN_BUILD_DOS=OFF -DAUTHEN_BUILD_TESTS=ON -DAUTHEN_WERROR=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		"-DCMAKE_CXX_FLAGS=$(SANITIZER_FLAGS)" $(CMAKE_FLAGS)
	+cmake --build $(SANITIZER_BUILD) $(BUILD_JOBS)
	@rm -rf $(SANITIZER_LOGS) && mkdir -p $(SANITIZER_LOGS)
	@$(SANITIZER_ENV) $(RESULTS) ctest sanitizers -- --test-dir $(SANITIZER_BUILD) --output-on-failure --no-tests=error -j $(JOBS); \
	status=$$?; \
	if [ -n "$$(ls -A $(SANITIZER_LOGS))" ]; then \
		echo "Sanitizer reports:" >&2; cat $(SANITIZER_LOGS)/* >&2; status=1; \
		$(RESULTS) fail sanitizers "sanitizer reports in $(SANITIZER_LOGS) (shown above)"; \
	fi; \
	if grep -E -n "$(SANITIZER_REPORT_MARK)" $(SANITIZER_BUILD)/Testing/Temporary/LastTest.log >&2; then \
		echo "Sanitizer reports in the output of the tests above" >&2; status=1; \
		$(RESULTS) fail sanitizers "sanitizer reports in the tests' output (shown above)"; \
	fi; exit $$status

# Mutation testing of the lines changed since BASE (default: the merge base with origin/main, else
# HEAD~1), in a scratch copy of the tree under $${XDG_CACHE_HOME:-~/.cache}/authen-mutants; see
# README.md. MUTANTS_FILES, MUTANTS_SEED, MUTANTS_MINUTES (default 20, 0 for no limit) and
# MUTANTS_WORKERS (default 1) and MUTANTS_CARRY pass through.
mutants: deps-test
	@scripts/install-packages --for "make mutants" $(MUTANTS_PACKAGES)
	@BASE=$(BASE) JOBS=$(JOBS) DOSBOXX_JOBS=$(DOSBOXX_JOBS) FREEDOS_IMAGE=$(FREEDOS_IMAGE) \
		SANITIZER_FLAGS="$(SANITIZER_FLAGS)" scripts/mutants

fuzz-build:
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
	+cmake --build $(FUZZ_BUILD) $(BUILD_JOBS) --target decode_tables_fuzzer command_tail_fuzzer sum_file_fuzzer

test-fuzzers:
	@$(RESULTS) start fuzzers
	@$(MAKE) fuzz-build
	@$(RESULTS) count fuzzers ': .*, no finding$$' ': FINDING' -- fuzz/run $(FUZZ_BUILD) $(FUZZ_TEST_SECONDS)

fuzz: deps-test fuzz-build
	@fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

# As root the demo installs its DOS part's packages; otherwise it names them and shows the host part.
demo: deps-host
	@scripts/install-packages --optional "the demo's DOS part" $(DEMO_DOS_PACKAGES)
	@$(MAKE) demo-configure
	+cmake --build $(DEMO_BUILD) $(BUILD_JOBS) --target authen_demo_programs
	@scripts/demo $(DEMO_BUILD)

# The demo's and the screenshots' build: the demo release unless CMAKE_FLAGS names another.
demo-configure:
	cmake -S . -B $(DEMO_BUILD) -DAUTHEN_BUILD_TESTS=OFF $(DEMO_RELEASE_FLAGS) $(CMAKE_FLAGS)

# AUTHEN.EXE's screens in DOSBox-X, through the emulator's own screenshot call, as PNG files in doc/.
screenshots:
	@scripts/install-packages --for "make screenshots" $(SCREENSHOT_PACKAGES)
	@scripts/install-node-packages tests/dosx $(DEMO_BUILD)/node-packages "for make screenshots"
	@$(MAKE) demo-configure
	+cmake --build $(DEMO_BUILD) $(BUILD_JOBS) --target authen_dos_checker
	@scripts/screenshots $(DEMO_BUILD) doc

# The benchmarks compare the two build types that matter: Release, and RelWithDebInfo (-O2), the way
# distributions build. The DOS programs, whose flags are their own, come with the first; 21 pairs a
# figure (bench/run alone takes 7).
BENCH_TYPES := Release RelWithDebInfo
BENCH_BUILDS := $(foreach type,$(BENCH_TYPES),$(BUILD)-bench-$(type))
BENCH_PAIRS ?= 21
BENCH_HOST_TARGETS := authen wordsum word_sum_bench pairs floor_read floor_sum
BENCH_DOS_TARGETS := authen_dos_wordsum authen_bench_ticks authen_bench_read_loop

bench: deps-bench
	@for type in $(BENCH_TYPES); do \
		dos=$$([ $$type = $(firstword $(BENCH_TYPES)) ] && echo ON || echo OFF); \
		cmake -S . -B $(BUILD)-bench-$$type -DCMAKE_BUILD_TYPE=$$type -DAUTHEN_BUILD_TESTS=OFF \
			-DAUTHEN_BUILD_DOS=$$dos $(CMAKE_FLAGS) >/dev/null && \
		cmake --build $(BUILD)-bench-$$type -j $(JOBS) --target $(BENCH_HOST_TARGETS) >/dev/null || exit 1; \
		if [ $$dos = ON ] && grep -q '^AUTHEN_DOS_TOOLCHAIN:INTERNAL=ON' $(BUILD)-bench-$$type/CMakeCache.txt; then \
			cmake --build $(BUILD)-bench-$$type -j $(JOBS) --target $(BENCH_DOS_TARGETS) >/dev/null || exit 1; \
		fi; \
	done
	@JOBS=$(JOBS) PAIRS=$${PAIRS:-$(BENCH_PAIRS)} bench/run $(BENCH_BUILDS)
	@for type in $(BENCH_TYPES); do \
		echo "== SumFile's word loop, $$type"; $(BUILD)-bench-$$type/word_sum_bench || exit 1; \
	done

clean:
	rm -rf $(BUILD) $(SANITIZER_BUILD) $(FUZZ_BUILD) $(BENCH_BUILDS) $(DEMO_BUILD)
