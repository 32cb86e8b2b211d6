# The two commands a player and a maintainer need: `make play` and `make test`
# (./play and ./test run them on a machine that has no make yet). CI adds the
# sanitizer build and the fuzz targets: `make ci` (see the README).
BUILD_DIR ?= build
DEBUG_DIR ?= build-debug
FUZZ_DIR ?= build-fuzz
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# `make fuzz`: seconds per fuzz target (they run at the same time), and SIGKILLs of the
# crash-safety test. CI runs `make fuzz FUZZ_SECONDS=60`.
FUZZ_SECONDS ?= 600
FUZZ_KILLS ?= 500
# The browser build's page (in the web build's folder), and the port `make web-serve` serves it on.
WEB_PAGE_DIR ?= build-web/web
WEB_PORT ?= 8080

# The sanitizers stop at the first report of any kind. Leaks of third-party libraries only
# are suppressed (tests/lsan.supp).
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

.PHONY: play test build deps bench bake screenshots clean sanitize fuzz fuzz-build ci web-serve test-web-browser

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

# Rewrites each level's baked navmesh (levels/NAME.navmesh) from levels/NAME.json: run it
# after changing a level; the suite fails while a shipped level's mesh is out of date.
bake: build
	$(BUILD_DIR)/app/seeker bake levels/*.json

# Rewrites docs/screens/ from tools/screenshots.scenario, in an offscreen window.
screenshots: build
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy $(BUILD_DIR)/app/seeker run --window tools/screenshots.scenario

# The whole suite, built with the address and undefined-behaviour sanitizers.
sanitize: deps
	@if [ ! -f $(DEBUG_DIR)/CMakeCache.txt ]; then cmake --preset debug; fi
	cmake --build $(DEBUG_DIR) -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(DEBUG_DIR) --output-on-failure -j $(JOBS)

fuzz-build: deps
	@if [ ! -f $(FUZZ_DIR)/CMakeCache.txt ]; then cmake --preset fuzz; fi
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_level fuzz_scenario fuzz_moment fuzz_commands

# Each fuzz target for FUZZ_SECONDS, then the crash-safety test with FUZZ_KILLS kills.
fuzz: fuzz-build build
	scripts/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS)
	SEEKER_CRASH_KILLS=$(FUZZ_KILLS) $(BUILD_DIR)/test_host --gtest_filter='PreferencesCrashSafety.*'

# What CI runs: the normal suite, the suite under the sanitizers, a minute of each fuzz target.
ci: test sanitize
	$(MAKE) fuzz FUZZ_SECONDS=60 FUZZ_KILLS=100

clean:
	rm -rf $(BUILD_DIR) $(DEBUG_DIR) $(FUZZ_DIR)

# The browser build served on this machine (localhost is a secure context, so the camera and
# the sensors work): http://localhost:$(WEB_PORT)/. WEB_HOST=0.0.0.0 lets a phone on the same
# network load it, but over plain http a phone's browser keeps the camera and sensors off
# (the README says how to serve it over HTTPS).
WEB_HOST ?= 127.0.0.1
web-serve:
	@if [ ! -f $(WEB_PAGE_DIR)/index.html ]; then echo "make web-serve: no game page in $(WEB_PAGE_DIR)/ (run make web)"; exit 1; fi
	node scripts/web-serve.mjs $(WEB_PAGE_DIR) --port $(WEB_PORT) --host $(WEB_HOST)

# The game in headless Chromium through puppeteer-core (tests/web/): touch, device
# orientation, a fake camera, saves across a reload. Needs $(WEB_PAGE_DIR)/ built.
test-web-browser:
	@if [ ! -f $(WEB_PAGE_DIR)/index.html ]; then echo "make test-web-browser: no game page in $(WEB_PAGE_DIR)/ (run make web)"; exit 1; fi
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error
	cd tests/web && SEEKER_WEB_DIR=$(abspath $(WEB_PAGE_DIR)) node --test --test-concurrency=1
