# Thin wrapper: every target installs what is missing, configures and builds first.
PRESET ?= default
JOBS ?= $(shell nproc)
BUILD = build/$(PRESET)

.PHONY: run test build deps asan-test bench fuzz clean install package web web-run web-test web-measure banner-feed board

# Only what the game needs (the game, its content and assets); `make test` builds the rest.
run: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target fireline
	$(BUILD)/fireline $(ARGS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

asan-test:
	$(MAKE) test PRESET=asan

build: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@tools/install-deps

# Every bench program, in the release build (the only one that builds them).
bench:
	$(MAKE) build PRESET=release
	build/release/bench/fireline_bench
	build/release/bench/fireline_sdl_bench
	build/release/bench/fireline_scenario_bench
	build/release/bench/fireline_soak_bench
	if [ -x build/release/bench/fireline_board_bench ]; then build/release/bench/fireline_board_bench; fi

# Every fuzz target for FUZZ_SECONDS (default 300) each, four at a time, built with clang's libFuzzer.
FUZZ_SECONDS ?= 300
fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	fuzz/run $(FUZZ_SECONDS)

# make install PREFIX=DIR [DESTDIR=STAGE]: the game under STAGE/DIR (bin/, share/fireline/, the launcher and
# software-centre entries, icons, man page), stripped.
PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# The .deb (CPack) in build/<preset>/: fireline_<version>_<arch>.deb, installed under /usr.
package: build
	cd $(BUILD) && cpack -G DEB

# The browser build (build/web/site), served on 127.0.0.1 (PORT=N for a port of your choice; web-run takes 8000
# unless told, web-test any free one), and its smoke test in headless Chromium.
web:
	@tools/install-deps web
	JOBS=$(JOBS) tools/web/build

web-run: web
	python3 tools/web/serve.py build/web/site --port $(or $(PORT),8000)

web-test: web
	cd tests/web && npm ci --no-audit --no-fund --silent
	cmake --build build/default -j $(JOBS)  # the install the pack is held to
	python3 tests/web/pack_test.py build/default --packed build/web/pack
	python3 tools/web/budget build/web/site --check
	node tests/web/smoke.mjs build/web/site --port $(or $(PORT),0)

# The phone figures (bytes, time to the menu, rounds, frame intervals) at ratio 3 and 1, with and without 4x throttling.
web-measure: web
	cd tests/web && npm ci --no-audit --no-fund --silent
	node tests/web/measure.mjs build/web/site

# Serves the sample banner feed on 127.0.0.1 (PORT, default 8765); then: make run ARGS="--banner-feed http://127.0.0.1:8765"
banner-feed: build
	python3 tools/banner-feed/serve.py --port $(or $(PORT),8765) --dir $(BUILD)/banner-feed

# The board service on 127.0.0.1 (PORT, default 8780) over a Redis of its own on REDIS_PORT (default 6390), its data
# in build/board/ (append-only, fsync on every write). Stops both on Ctrl-C. Then: fireline --board http://127.0.0.1:8780
board: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target fireline-board
	tools/board/run $(BUILD) $(or $(PORT),8780) $(or $(REDIS_PORT),6390)

clean:
	rm -rf build
