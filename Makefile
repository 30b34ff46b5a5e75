# The two commands of the README: `make run` installs what is missing, builds
# and opens Tarvik's window; `make test` installs what is missing, builds and runs every
# test; `make bench` measures Tarvik against base64, mpack and munpack;
# `make fuzz` runs the fuzzers; `make package` builds the Debian package. The
# build lives in build/; the engine's tests
# are also built with AddressSanitizer and UBSan in build-asan/.

BUILD := build
ASAN := build-asan
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test test-asan bench fuzz package clean

all: build

deps:
	scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -n "$$DISPLAY" ]; then exec $(BUILD)/tarvik; fi; \
	echo "make run: there is no X display (DISPLAY is not set), so the window cannot open." >&2; \
	echo "Run it on a desktop, over 'ssh -X', or on a virtual display: Xvfb :9 & DISPLAY=:9 $(BUILD)/tarvik" >&2; \
	echo "Without a display, use tarvik-cli:" >&2; \
	$(BUILD)/tarvik-cli --help

test: build test-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The engine's tests built with AddressSanitizer and UBSan, so that a read or
# a write past a buffer fails them even where it changes no result.
test-asan: deps
	cmake -S . -B $(ASAN) -G Ninja \
	  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
	cmake --build $(ASAN) -j $(JOBS) --target engine_test
	$(ASAN)/tests/engine_test --gtest_brief=1

# The Debian package build/tarvik_VERSION_ARCH.deb.
package: build
	cd $(BUILD) && cpack -G DEB

bench: build
	bench/run

# The fuzzers, FUZZ_SECONDS each, in build-fuzz/.
FUZZ_SECONDS ?= 300
fuzz: deps
	fuzz/run -v $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN) build-fuzz
