# The two commands of the README. Everything else goes through CMake presets.
PRESET ?= dev
BUILD_DIR = build/$(PRESET)

.PHONY: run test deps build bench clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

run: build
	bash scripts/run-ordel.sh $(BUILD_DIR)

test: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)
	QT_QPA_PLATFORM=offscreen ctest --preset $(PRESET)

bench: build
	bash scripts/run-bench.sh $(BUILD_DIR)

clean:
	rm -rf build
