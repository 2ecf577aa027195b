# Entry points: `make` builds both targets (and names the packages it lacks, installing none), `make
# deps` installs every package any target needs, `make test` installs what is missing and runs every test
# (then again under the sanitizers, and each fuzzer briefly), `make demo` runs the checker on the demo
# release and shows AUTHEN.EXE's screen in DOSBox, `make screenshots` takes that screen as pictures
# for doc/, `make fuzz` runs the fuzzers for FUZZ_SECONDS each, `make bench` times the programs and
# SumFile's word loop, `make package` writes the Debian package and AUTHEN.ZIP into BUILD, `make
# mutants` tries the lines changed since BASE against plausible faults (scripts/mutants). Whatever
# they install, they say in one line, and show the package manager's output only when it fails.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# No "Entering directory" lines, from this make or from the builds it runs.
MAKEFLAGS += --no-print-directory
# Under `make -jN` the builds take their jobs from make's own (a `+` line hands them on), so no
# submake forces a count of its own; otherwise each build runs JOBS at once.
BUILD_JOBS = $(if $(findstring jobserver,$(MAKEFLAGS)),,-j $(JOBS))

HOST_PACKAGES := cmake g++ make libncurses-dev
BENCH_PACKAGES := $(HOST_PACKAGES) libbenchmark-dev g++-multilib dosbox
TEST_PACKAGES := $(HOST_PACKAGES) python3 ncurses-bin googletest libgtest-dev libbenchmark-dev g++-multilib dosbox clang libclang-rt-dev dosfstools mtools clang-format qemu-system-x86
# The demo's DOS part: the toolchain for AUTHEN.EXE and DOSBox to show it; the screenshots need the
# toolchain, and DOSBox-X from npm (deps-node's way).
DEMO_DOS_PACKAGES := g++-multilib dosbox
SCREENSHOT_PACKAGES := $(HOST_PACKAGES) g++-multilib
# The packages: the DOS programs they carry, dpkg-shlibdeps, zip, git archive; their tests install,
# inspect and lint them.
PACKAGE_PACKAGES := $(HOST_PACKAGES) g++-multilib dpkg-dev zip git
PACKAGE_TEST_PACKAGES := dpkg-dev zip unzip git lintian man-db
# The mutation tool and its tests are Python; the mutants run every test, so they need what the tests do.
MUTANTS_PACKAGES := python3 git

.PHONY: all configure package mutants test format format-check demo screenshots deps deps-host check-host deps-test deps-bench deps-node bench fuzz clean test-sanitizers test-fuzz fuzz-build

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

# The Debian package (CPack, in BUILD) and AUTHEN.ZIP (BUILD/AUTHEN.ZIP), from BUILD's programs.
package:
	@scripts/install-packages --for "make package" $(PACKAGE_PACKAGES)
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	+cmake --build $(BUILD) $(BUILD_JOBS)
	+cmake --build $(BUILD) $(BUILD_JOBS) --target authen_freedos_package
	cd $(BUILD) && cpack

configure: check-host
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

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

format-check: deps-test
	@clang-format --dry-run --Werror $(FORMATTED_SOURCES) && echo "clang-format: $(words $(FORMATTED_SOURCES)) files in style"

format:
	clang-format -i $(FORMATTED_SOURCES)

deps-test:
	@scripts/install-packages --for "make test: both targets and every test" $(TEST_PACKAGES) $(PACKAGE_TEST_PACKAGES)

deps-bench:
	@scripts/install-packages --for "make bench" $(BENCH_PACKAGES)

# DOSBox-X for the DOS tests on processors before the 386 (npm package, pinned by tests/dosx's lock);
# where it cannot be installed those tests are skipped and say so.
deps-node:
	@scripts/install-node-packages tests/dosx $(BUILD)/node-packages

test: deps-test deps-node format-check
	cmake -S . -B $(BUILD) -DAUTHEN_BUILD_TESTS=ON $(FREEDOS_FLAGS) $(CMAKE_FLAGS)
	+cmake --build $(BUILD) $(BUILD_JOBS)
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS) -LE dosx
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(DOSBOXX_JOBS) -L dosx
	@$(MAKE) --no-print-directory test-sanitizers
	@$(MAKE) --no-print-directory test-fuzz

test-sanitizers:
	cmake -S . -B $(SANITIZER_BUILD) -DAUTHEN_BUILD_DOS=OFF -DAUTHEN_BUILD_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		"-DCMAKE_CXX_FLAGS=$(SANITIZER_FLAGS)" $(CMAKE_FLAGS)
	+cmake --build $(SANITIZER_BUILD) $(BUILD_JOBS)
	@rm -rf $(SANITIZER_LOGS) && mkdir -p $(SANITIZER_LOGS)
	@$(SANITIZER_ENV) ctest --test-dir $(SANITIZER_BUILD) --output-on-failure --no-tests=error -j $(JOBS); status=$$?; \
	if [ -n "$$(ls -A $(SANITIZER_LOGS))" ]; then \
		echo "Sanitizer reports:" >&2; cat $(SANITIZER_LOGS)/* >&2; status=1; \
	fi; \
	if grep -E -n "$(SANITIZER_REPORT_MARK)" $(SANITIZER_BUILD)/Testing/Temporary/LastTest.log >&2; then \
		echo "Sanitizer reports in the output of the tests above" >&2; status=1; \
	fi; exit $$status

# Mutation testing of the lines changed since BASE (default: the merge base with origin/main, else
# HEAD~1), in a scratch copy of the tree under $${XDG_CACHE_HOME:-~/.cache}/authen-mutants; see
# README.md. MUTANTS_FILES, MUTANTS_SEED and MUTANTS_MINUTES (default 20, 0 for no limit) pass through.
mutants: deps-test
	@scripts/install-packages --for "make mutants" $(MUTANTS_PACKAGES)
	@BASE=$(BASE) JOBS=$(JOBS) DOSBOXX_JOBS=$(DOSBOXX_JOBS) FREEDOS_IMAGE=$(FREEDOS_IMAGE) \
		SANITIZER_FLAGS="$(SANITIZER_FLAGS)" scripts/mutants

fuzz-build:
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
	+cmake --build $(FUZZ_BUILD) $(BUILD_JOBS) --target decode_tables_fuzzer command_tail_fuzzer sum_file_fuzzer

test-fuzz: fuzz-build
	@fuzz/run $(FUZZ_BUILD) $(FUZZ_TEST_SECONDS)

fuzz: deps-test fuzz-build
	@fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

# As root the demo installs its DOS part's packages; otherwise it names them and shows the host part.
demo: deps-host
	@scripts/install-packages --optional "the demo's DOS part" $(DEMO_DOS_PACKAGES)
	cmake -S . -B $(DEMO_BUILD) -DAUTHEN_BUILD_TESTS=OFF $(CMAKE_FLAGS)
	+cmake --build $(DEMO_BUILD) $(BUILD_JOBS) --target authen_demo_programs
	@scripts/demo $(DEMO_BUILD)

# AUTHEN.EXE's screens in DOSBox-X, through the emulator's own screenshot call, as PNG files in doc/.
screenshots:
	@scripts/install-packages --for "make screenshots" $(SCREENSHOT_PACKAGES)
	@scripts/install-node-packages tests/dosx $(DEMO_BUILD)/node-packages
	cmake -S . -B $(DEMO_BUILD) -DAUTHEN_BUILD_TESTS=OFF $(CMAKE_FLAGS)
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
