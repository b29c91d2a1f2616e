# The two commands users need: `make demo` and `make test`.
BUILD       ?= build
SAN_BUILD   ?= build-sanitize
JOBS        ?= $(shell nproc)
MAKEFLAGS   += --no-print-directory
CMAKE_FLAGS ?=

.PHONY: all deps configure build test test-sanitize demo spectrogram bench format clean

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

demo: build
	@$(BUILD)/host/runner/hostrun demo/demo.patch -t 30 -o $(BUILD)/demo.wav
	@echo "demo: wrote $(abspath $(BUILD)/demo.wav)"

# The demo's first 10 s as a spectrogram picture (shown in the README).
# A seeded render, so the same build draws the same picture.
spectrogram: build
	@$(BUILD)/host/runner/hostrun demo/demo.patch -t 10 --seed 1 -o $(BUILD)/spectrogram.wav
	@sox $(BUILD)/spectrogram.wav -n remix - rate 16k spectrogram -x 1000 -y 400 -z 80 \
		-t "The demo, first 10 seconds" -o demo/spectrogram.png
	@echo "spectrogram: wrote demo/spectrogram.png"

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@$(BUILD)/bench/bench_vindrasol

format: deps
	@git ls-files '*.cpp' '*.h' '*.hpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
