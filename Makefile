# Thin wrapper over CMake. Every target first makes sure the build tools are
# installed (scripts/setup.sh), so each works on a fresh machine; where make
# itself is missing, ./herdkit installs it and runs make. The text after
# "##" on a target's line is what make help shows for it.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
WINDOWS_JOBS ?= 4

# New build folders use Ninja, whose build with nothing to do takes a
# fraction of a second; a folder configured earlier keeps its generator.
export CMAKE_GENERATOR ?= Ninja

WINDOWS_PACKAGES = g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64

.PHONY: all help build test test-windows test-many-runs test-sanitize fuzz fuzz-smoke bench demo \
        demo-grader install package setup setup-windows clean

all: build

help: ## lists the targets and what each does
	@echo "make TARGET (or ./herdkit TARGET, which installs make where it is missing):"
	@awk -F ':.*## ' '/^[a-z-]+:.*## / { printf "  %-16s %s\n", $$1, $$2 }' $(MAKEFILE_LIST)

# Only the programs that the demo runs are built.
DEMO_TARGETS = herdjudge relay runtimer judge_all model_contestant claims_wrong_cow
demo: ## builds the judging programs and judges the model and a faulty contestant over samples/
	@bash scripts/quiet_build.sh $(BUILD) $(JOBS) $(DEMO_TARGETS)
	@bash scripts/judge_demo.sh $(BUILD)

demo-grader: ## the grader alone, with its trace, on a sample herd and a scripted question list
	@bash scripts/quiet_build.sh $(BUILD) $(JOBS) herdjudge
	@bash scripts/demo.sh $(BUILD)

build: ## builds everything into build/ (programs in build/bin/), with one status line
	@bash scripts/quiet_build.sh $(BUILD) $(JOBS)

# The Windows tests are slow (wine), so make test leaves them to
# make test-windows and says so.
test: build ## builds everything and runs all the Linux tests
	@cd $(BUILD) && ctest --output-on-failure --progress -j $(JOBS)
	@if missing=$$(bash scripts/test-windows.sh --check); then \
	  echo "Windows tests skipped: make test-windows runs them"; \
	else \
	  echo "Windows tests skipped: not installed here: $$missing"; \
	fi

# Cross-builds build-win64/ and build-win32/ and runs the end-to-end
# scenarios against the 64-bit .exe files under wine64.
test-windows: build setup-windows ## cross-builds the Windows programs and runs the end-to-end scenarios under wine64
	JOBS=$(WINDOWS_JOBS) bash scripts/test-windows.sh $(BUILD)

test-many-runs: build ## 1,000 judged runs in a row, checking that none leaves a process or a file (make test runs 100)
	cd $(BUILD) && HERDKIT_MANY_RUNS=1000 ctest --output-on-failure -R PosixManyRunsTest

# The whole test suite once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of its own.
SAN_BUILD ?= build-san
test-sanitize: setup ## all tests under AddressSanitizer and UndefinedBehaviorSanitizer (build-san/)
	cmake -S . -B $(SAN_BUILD) -DHERDKIT_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# libFuzzer targets (fuzz/), in a clang build folder of their own.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
fuzz: ## builds the libFuzzer targets of the herd reader and the dialogue (clang, build-fuzz/)
	@bash scripts/setup.sh clang libclang-rt-dev
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DHERDKIT_FUZZ=ON -DHERDKIT_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target herd_reader_fuzz dialogue_fuzz

fuzz-smoke: fuzz ## runs each fuzz target for FUZZ_SECONDS (default 30) from the committed corpus
	bash scripts/fuzz-smoke.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: ## the benchmarks: medians and ratios against a baseline measured in the same run
	@bash scripts/setup.sh libbenchmark-dev
	$(MAKE) build
	$(BUILD)/bench/grader_bench
	$(BUILD)/bench/process_bench
	$(BUILD)/bench/sandbox_bench
	$(BUILD)/bench/report_bench

# DESTDIR is honoured as usual.
PREFIX ?= /usr/local
install: build ## installs the programs, contestants, sample herds and manual pages under PREFIX (/usr/local)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# In a release build folder of its own, without the tests, only what the
# package installs is built.
PACKAGE_BUILD ?= build-package
package: ## a Debian package of what make install installs: build-package/herdkit_<version>_<arch>.deb
	@bash scripts/setup.sh dpkg-dev file
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DHERDKIT_TESTS=OFF \
	  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
	cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target installed_programs
	cd $(PACKAGE_BUILD) && cpack -G DEB

setup: ## installs the missing Debian packages that building and testing need
	@bash scripts/setup.sh

setup-windows: ## installs those of the Windows build too (mingw-w64, wine64)
	@bash scripts/setup.sh $(WINDOWS_PACKAGES)

clean: ## removes every build folder
	rm -rf $(BUILD) build-win64 build-win32 $(SAN_BUILD) $(FUZZ_BUILD) $(PACKAGE_BUILD)
