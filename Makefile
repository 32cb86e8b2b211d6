# The two commands a player and a maintainer need: `make play` and `make test`
# (./play and ./test run them on a machine that has no make yet).
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: play test build deps bench screenshots clean

# The window where there is a display; the headless demo where there is none.
play: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "make play: a display is present: opening the window (seeker play)"; \
	  $(BUILD_DIR)/app/seeker play; \
	else \
	  echo "make play: no display (DISPLAY and WAYLAND_DISPLAY unset): playing the headless demo (seeker demo)"; \
	  $(BUILD_DIR)/app/seeker demo; \
	fi

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

build: deps
	@if [ ! -f $(BUILD_DIR)/CMakeCache.txt ]; then cmake --preset default; fi
	cmake --build $(BUILD_DIR) -j $(JOBS)

deps:
	@scripts/install-deps

bench: build
	$(BUILD_DIR)/bench/seeker_bench

# Rewrites docs/screens/ from tools/screenshots.scenario, in an offscreen window.
screenshots: build
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy $(BUILD_DIR)/app/seeker run --window tools/screenshots.scenario

clean:
	rm -rf $(BUILD_DIR)
