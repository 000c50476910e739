# Thin wrapper over CMake. Every target first makes sure the build tools are
# installed (scripts/setup.sh), so each works on a fresh machine.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
WINDOWS_JOBS ?= 4

WINDOWS_PACKAGES = g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64

.PHONY: all build test test-windows demo demo-grader setup setup-windows clean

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

# The main job on bundled defaults: judge the model contestant and a faulty
# one over samples/ with judge-all.
demo: build
	@bash scripts/judge_demo.sh $(BUILD)

# The grader alone on a sample herd and a scripted question list.
demo-grader: build
	@bash scripts/demo.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-win64 build-win32
