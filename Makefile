# Thin wrapper over CMake. Every target first makes sure the build tools are
# installed (scripts/setup.sh), so each works on a fresh machine.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build test demo demo-grader setup clean

all: build

setup:
	@bash scripts/setup.sh

$(BUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD) -G "Unix Makefiles"

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The main job on bundled defaults: judge the model contestant and a faulty
# one over samples/ with judge-all.
demo: build
	@bash scripts/judge_demo.sh $(BUILD)

# The grader alone on a sample herd and a scripted question list.
demo-grader: build
	@bash scripts/demo.sh $(BUILD)

clean:
	rm -rf $(BUILD)
