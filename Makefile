# Entry points: `make` builds both targets, `make test` installs what is missing and runs every test,
# `make demo` runs the checker on the demo release.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

HOST_PACKAGES := cmake g++ make
TEST_PACKAGES := $(HOST_PACKAGES) googletest libgtest-dev libbenchmark-dev g++-multilib dosbox

.PHONY: all configure test demo deps-host deps-test bench fuzz clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure: deps-host
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

deps-host:
	@scripts/install-packages $(HOST_PACKAGES)

deps-test:
	@scripts/install-packages $(TEST_PACKAGES)

test: deps-test
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: all
	@scripts/demo $(BUILD)

bench: all
	@bench/run $(BUILD)

clean:
	rm -rf $(BUILD)
