# The two commands users need: `make demo` and `make test`.
BUILD       ?= build
SAN_BUILD   ?= build-sanitize
TSAN_BUILD  ?= build-tsan
JOBS        ?= $(shell nproc)
MAKEFLAGS   += --no-print-directory
CMAKE_FLAGS ?=

.PHONY: all deps configure build test test-sanitize test-tsan format-check demo spectrogram screenshot bench live-check format clean

all: build

deps:
	@./scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

test-sanitize: deps
	@cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVINDRASOL_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@cd $(SAN_BUILD) && ctest -j $(JOBS) --output-on-failure

# The tests labelled "threaded" under ThreadSanitizer, in a build of their own; a test
# joins them by add_vindrasol_test(<target> THREADED ...) (cmake/Tests.cmake).
test-tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVINDRASOL_TSAN=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS)
	@cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 ctest -j $(JOBS) -L threaded --output-on-failure

# Every fuzz target for FUZZ_SECONDS, JOBS at a time (clang, libFuzzer, ASan and UBSan).
# FUZZ_RUNS=N: one target after another over JOBS processes, each until N inputs or
# FUZZ_SECONDS, by default in the fast build. FUZZ_FAST=1: a build of its own with
# UBSan and the library's checks but no ASan, about twice as fast; FUZZ_FAST=0 the
# ASan build. FUZZ_TARGETS: shell patterns of the targets to run (all by default).
FUZZ_RUNS    ?=
FUZZ_FAST    ?= $(if $(FUZZ_RUNS),1,0)
FUZZ_BUILD   ?= build-fuzz$(if $(filter-out 0,$(FUZZ_FAST)),-fast)
FUZZ_SECONDS ?= 30
FUZZ_TARGETS ?=
.PHONY: fuzz fuzz-coverage
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DVINDRASOL_FUZZ=ON \
		-DVINDRASOL_FUZZ_FAST=$(if $(filter-out 0,$(FUZZ_FAST)),ON,OFF) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@FUZZ_RUNS='$(FUZZ_RUNS)' FUZZ_TARGETS='$(FUZZ_TARGETS)' \
		fuzz/run $(FUZZ_BUILD)/fuzz $(FUZZ_SECONDS) $(JOBS)

# The line coverage of each fuzz target's own code over the inputs `make fuzz` gathered,
# with the stored patches' keys of that build, which its inputs were enciphered with.
fuzz-coverage: deps
	@cmake -S . -B $(FUZZ_BUILD)-coverage -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVINDRASOL_FUZZ=ON \
		-DVINDRASOL_FUZZ_COVERAGE=ON $(CMAKE_FLAGS) \
		$$(sed -n "s/^\(TOLVEXBOX_[A-Z_]*\):[A-Z]*=\(.*\)/-D\1=\2/p" \
			$(FUZZ_BUILD)/CMakeCache.txt 2>/dev/null) >/dev/null
	@cmake --build $(FUZZ_BUILD)-coverage -j $(JOBS) --target fuzzers
	@fuzz/coverage $(FUZZ_BUILD)-coverage/fuzz $(FUZZ_BUILD)/fuzz/corpus

# Only what the demo plays is built first, so that it is heard as soon as it can be.
demo: configure
	@cmake --build $(BUILD) -j $(JOBS) --target demo_parts
	@$(BUILD)/host/runner/hostrun demo/demo.patch -t 30 --seed 1 -o $(BUILD)/demo.wav
	@echo "demo: wrote $(abspath $(BUILD)/demo.wav)"

# The demo's first 10 s as a spectrogram picture (shown in the README).
# A seeded render, so the same build draws the same picture.
spectrogram: build
	@$(BUILD)/host/runner/hostrun demo/demo.patch -t 10 --seed 1 -o $(BUILD)/spectrogram.wav
	@sox $(BUILD)/spectrogram.wav -n remix - rate 16k spectrogram -x 1000 -y 400 -z 80 \
		-t "The demo, first 10 seconds" -o demo/spectrogram.png
	@echo "spectrogram: wrote demo/spectrogram.png"

# demo/demo.pd in Pd's own window, photographed on a virtual display (shown in the README).
screenshot: build
	@./scripts/install-deps xvfb xdotool imagemagick puredata-gui
	@scripts/screenshot $(BUILD)
	@echo "screenshot: wrote demo/demo.png"

# valgrind's callgrind counts the benchmarks' instructions beside their times.
bench: configure
	@./scripts/install-deps valgrind
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@JOBS=$(JOBS) bench/against-base $(BUILD)
	@$(BUILD)/bench/bench_rk

# The demo ensemble played live in Pd on a JACK server's dummy driver, 60 s as it is and
# 60 s while it switches taals and sounds: xruns and DSP load (bench/live/live_check.py).
live-check: build
	@./scripts/install-deps jackd2 python3
	@python3 bench/live/live_check.py --build $(BUILD)

format: deps
	@git ls-files '*.cpp' '*.h' '*.hpp' | xargs clang-format -i

# Fails when a tracked C++ source is not formatted as .clang-format says.
format-check: deps
	@git ls-files '*.cpp' '*.h' '*.hpp' | xargs clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD)
