# Thin wrapper: every target installs what is missing, configures and builds first.
PRESET ?= default
JOBS ?= $(shell nproc)
BUILD = build/$(PRESET)

.PHONY: run test build deps asan-test bench fuzz clean

run: build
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

# Every fuzz target for FUZZ_SECONDS (default 300) each, four at a time, built with clang's libFuzzer.
FUZZ_SECONDS ?= 300
fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	fuzz/run $(FUZZ_SECONDS)

clean:
	rm -rf build
