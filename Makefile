# Thin wrapper over CMake. Every target first makes sure the build tools are
# installed (scripts/setup.sh), so each works on a fresh machine; where make
# itself is missing, ./herdkit installs it and runs make.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
WINDOWS_JOBS ?= 4

WINDOWS_PACKAGES = g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64

.PHONY: all build test test-windows test-many-runs test-sanitize fuzz fuzz-smoke bench demo demo-grader \
        install package setup setup-windows clean

all: build

setup:
	@bash scripts/setup.sh

setup-windows:
	@bash scripts/setup.sh $(WINDOWS_PACKAGES)

$(BUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD) -G "Unix Makefiles"

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The Windows tests are slow (wine), so make test leaves them to
# make test-windows and says so.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@if missing=$$(bash scripts/test-windows.sh --check); then \
	  echo "Windows tests skipped: make test-windows runs them"; \
	else \
	  echo "Windows tests skipped: not installed here: $$missing"; \
	fi

# Cross-builds build-win64/ and build-win32/ and runs the end-to-end
# scenarios against the 64-bit .exe files under wine64.
test-windows: build setup-windows
	JOBS=$(WINDOWS_JOBS) bash scripts/test-windows.sh $(BUILD)

# 1,000 judged runs in a row through runtimer and relay (make test runs 100).
test-many-runs: build
	cd $(BUILD) && HERDKIT_MANY_RUNS=1000 ctest --output-on-failure -R PosixManyRunsTest

# The whole test suite once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of its own.
SAN_BUILD ?= build-san
test-sanitize: setup
	cmake -S . -B $(SAN_BUILD) -G "Unix Makefiles" -DHERDKIT_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# libFuzzer targets (fuzz/), in a clang build folder of their own.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
fuzz:
	@bash scripts/setup.sh clang libclang-rt-dev
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G "Unix Makefiles" \
	  -DHERDKIT_FUZZ=ON -DHERDKIT_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target herd_reader_fuzz dialogue_fuzz

# Each fuzz target for FUZZ_SECONDS from the committed corpus.
fuzz-smoke: fuzz
	bash scripts/fuzz-smoke.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Benchmarks, each printing medians and ratios against a baseline measured
# in the same run.
bench:
	@bash scripts/setup.sh libbenchmark-dev
	$(MAKE) build
	$(BUILD)/bench/grader_bench
	$(BUILD)/bench/process_bench
	$(BUILD)/bench/sandbox_bench
	$(BUILD)/bench/report_bench

# The main job on bundled defaults: judge the model contestant and a faulty
# one over samples/ with judge-all. Only the programs it runs are built, and
# the set-up's and the build's output go to $(BUILD)/build.log.
DEMO_TARGETS = herdjudge relay runtimer judge_all model_contestant claims_wrong_cow
demo:
	@bash scripts/quiet_build.sh $(BUILD) $(JOBS) $(DEMO_TARGETS)
	@bash scripts/judge_demo.sh $(BUILD)

# The grader alone, with its trace, on a sample herd and a scripted
# question list.
demo-grader:
	@bash scripts/quiet_build.sh $(BUILD) $(JOBS) herdjudge
	@bash scripts/demo.sh $(BUILD)

# Installs the programs, the contestants, the sample herds and the manual
# pages under PREFIX (DESTDIR is honoured as usual).
PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# A Debian package of the same files, built in a release build folder of
# its own without the tests: $(PACKAGE_BUILD)/herdkit_<version>_<arch>.deb.
PACKAGE_BUILD ?= build-package
package:
	@bash scripts/setup.sh dpkg-dev file
	cmake -S . -B $(PACKAGE_BUILD) -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DHERDKIT_TESTS=OFF
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) build-win64 build-win32 $(SAN_BUILD) $(FUZZ_BUILD) $(PACKAGE_BUILD)
