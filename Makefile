# The two commands of the README: `make run` installs what building and
# running need (scripts/install-deps), builds and opens Tarvik's window;
# `make test` installs what the tests need too (scripts/install-deps --test),
# builds and runs every test. `make bench` (Tarvik against base64, mpack and
# munpack) and `make fuzz` (the fuzzers) install that larger set too;
# `make package` builds the Debian package with what building needs and the
# two tools of cpack. The build lives in build/, configured by `make run`
# without the tests (their GoogleTest is not installed for it) and again
# with them by `make test`; the engine's tests are also built with
# AddressSanitizer and UBSan in build-asan/. `make windows` builds
# build-windows/tarvik.exe and tarvik-cli.exe with the mingw-w64 cross compiler
# (scripts/install-deps --windows installs it and Wine), and the engine's
# suite for Windows, which `make test` runs under Wine beside
# tarvik-cli.exe against the Linux tarvik-cli and tarvik.exe's window.

BUILD := build
ASAN := build-asan
WINDOWS := build-windows
JOBS := $(shell nproc 2>/dev/null || echo 2)

# Each recipe builds with all the cores already; one target at a time keeps
# two apt-get runs, or two configurations of build/, from meeting.
.NOTPARALLEL:

.PHONY: all deps deps-test deps-windows build build-tests run test test-asan \
        windows bench fuzz package clean

all: build

deps:
	scripts/install-deps

# The tests run the build for Windows under Wine too.
deps-test:
	scripts/install-deps --test --windows

deps-windows:
	scripts/install-deps --windows

# build/ as it is; configured once, without the tests, when it is new.
build: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	  echo "cmake -S . -B $(BUILD) -G Ninja -DBUILD_TESTING=OFF"; \
	  cmake -S . -B $(BUILD) -G Ninja -DBUILD_TESTING=OFF; \
	fi
	cmake --build $(BUILD) -j $(JOBS)

# build/ with its tests. Configured again each time, so that what
# install-deps --test added since (GoogleTest, Xfixes) is found.
build-tests: deps-test
	cmake -S . -B $(BUILD) -G Ninja -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)

# Without a display the window cannot open: say so, show tarvik-cli's usage
# instead, and fail.
run: build
	@if [ -n "$$DISPLAY" ]; then exec $(BUILD)/tarvik; fi; \
	echo "make run: there is no X display (DISPLAY is not set), so the window cannot open." >&2; \
	echo "Run it on a desktop, over 'ssh -X', or on a virtual display: Xvfb :9 & DISPLAY=:9 $(BUILD)/tarvik" >&2; \
	echo "Without a display, use tarvik-cli:" >&2; \
	$(BUILD)/tarvik-cli --help; \
	exit 1

test: build-tests test-asan windows
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The build for Windows, a cross build of the same project: tarvik.exe (the
# window), tarvik-cli.exe (encode and decode) and the engine's suite,
# engine_test.exe.
windows: deps-windows
	cmake -S . -B $(WINDOWS) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DBUILD_TESTING=ON
	cmake --build $(WINDOWS) -j $(JOBS)

# The engine's tests built with AddressSanitizer and UBSan, so that a read or
# a write past a buffer fails them even where it changes no result.
test-asan: deps-test
	cmake -S . -B $(ASAN) -G Ninja \
	  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
	cmake --build $(ASAN) -j $(JOBS) --target engine_test
	$(ASAN)/tests/engine_test --gtest_brief=1

# The Debian package build/tarvik_VERSION_ARCH.deb, which users make too: it
# needs no more than dpkg-shlibdeps and file (for cpack) beside the build;
# and, where the cross compiler is installed, build-windows/tarvik-windows.zip
# (tarvik.exe, tarvik-cli.exe, the help file, the license, a README).
package: build
	scripts/install-deps dpkg-dev file
	cd $(BUILD) && cpack -G DEB
	@if command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1; then \
	  if [ ! -f $(WINDOWS)/build.ninja ]; then \
	    cmake -S . -B $(WINDOWS) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	      -DBUILD_TESTING=OFF || exit 1; \
	  fi; \
	  cmake --build $(WINDOWS) -j $(JOBS) --target zip; \
	else \
	  echo "make package: the cross compiler is not installed, so $(WINDOWS)/tarvik-windows.zip is not made (scripts/install-deps --windows installs it)"; \
	fi

bench: deps-test build
	bench/run

# The fuzzers, FUZZ_SECONDS each, in build-fuzz/.
FUZZ_SECONDS ?= 300
fuzz: deps-test
	fuzz/run -v $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN) $(WINDOWS) build-fuzz
