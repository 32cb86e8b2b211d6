# The two commands a player and a maintainer need: `make play` and `make test`
# (./play and ./test run them on a machine that has no make yet).
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: play test build deps bench clean

play: build
	$(BUILD_DIR)/app/seeker demo

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

build: deps
	@if [ ! -f $(BUILD_DIR)/CMakeCache.txt ]; then cmake --preset default; fi
	cmake --build $(BUILD_DIR) -j $(JOBS)

deps:
	@scripts/install-deps

bench: build
	$(BUILD_DIR)/bench/seeker_bench

clean:
	rm -rf $(BUILD_DIR)
