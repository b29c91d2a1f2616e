# The two commands users need: `make demo` and `make test`.
BUILD       ?= build
SAN_BUILD   ?= build-sanitize
JOBS        ?= $(shell nproc)
MAKEFLAGS   += --no-print-directory
CMAKE_FLAGS ?=

.PHONY: all deps configure build test test-sanitize demo bench format clean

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

# Every fuzz target for FUZZ_SECONDS, JOBS at a time (clang, libFuzzer, ASan and UBSan).
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 30
.PHONY: fuzz fuzz-coverage
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DVINDRASOL_FUZZ=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@fuzz/run $(FUZZ_BUILD)/fuzz $(FUZZ_SECONDS) $(JOBS)

# The line coverage of each fuzz target's own code over the inputs `make fuzz` gathered.
fuzz-coverage: deps
	@cmake -S . -B $(FUZZ_BUILD)-coverage -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVINDRASOL_FUZZ=ON \
		-DVINDRASOL_FUZZ_COVERAGE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD)-coverage -j $(JOBS) --target fuzzers
	@fuzz/coverage $(FUZZ_BUILD)-coverage/fuzz $(FUZZ_BUILD)/fuzz/corpus

demo: build
	@$(BUILD)/host/runner/hostrun demo/demo.patch -t 30 -o $(BUILD)/demo.wav
	@echo "demo: wrote $(abspath $(BUILD)/demo.wav)"

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

format: deps
	@git ls-files '*.cpp' '*.h' '*.hpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
