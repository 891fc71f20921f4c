# The two commands of the README. Everything else goes through CMake presets.
PRESET ?= dev
BUILD_DIR = build/$(PRESET)

.PHONY: run test deps build bench fuzz clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

# Only what the suite runs on (the `suite` target: no test program). Configured
# once: later changes to the CMake files reconfigure from within the build.
run: deps
	@[ -f $(BUILD_DIR)/build.ninja ] || cmake --preset $(PRESET)
	@cmake --build --preset $(PRESET) --target suite
	bash scripts/run-ordel.sh $(BUILD_DIR)

test: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)
	QT_QPA_PLATFORM=offscreen ctest --preset $(PRESET)

bench: build
	bash scripts/run-bench.sh $(BUILD_DIR)

# The scene reader under libFuzzer for FUZZ_SECONDS (clang 14, ASan and UBSan).
FUZZ_SECONDS ?= 60
fuzz: deps
	python3 scripts/fuzz-source.py . build/fuzz-src
	cmake -S build/fuzz-src -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DORDEL_FUZZ=ON
	cmake --build build/fuzz --target scene_reader_fuzz
	bash scripts/run-fuzz.sh build/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
