# make run: install what is missing, build, start keldrav in its window.
# make test: install what is missing, build, run every test.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: packages build run test bench clean fuzz test-sanitized web-packages web test-web

packages:
	tools/install_packages.sh

build: packages
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/keldrav $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# make fuzz: the libFuzzer targets, FUZZ_SECONDS each (clang, in build-fuzz).
FUZZ_SECONDS ?= 20
fuzz: packages
	BUILD=build-fuzz tools/run_fuzzers.sh $(FUZZ_SECONDS)

# make test-sanitized: every test on a build with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitized: packages
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKELDRAV_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# make web: the page in $(WEB_BUILD)/site (index.html, keldrav.js, keldrav.wasm), built by
# Debian's emscripten from the same program libraries. make test-web: the page in headless
# Chromium against the native headless runs of the same key scripts.
WEB_BUILD ?= build-web
export NODE_PATH ?= /usr/share/nodejs
web-packages:
	tools/install_packages.sh web

web: web-packages
	emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release $(WEB_CMAKE_FLAGS)
	cmake --build $(WEB_BUILD) -j $(JOBS)

test-web: web build
	tools/test_web.py $(WEB_BUILD) $(BUILD) tests/web

bench: build
	$(BUILD)/keldrav_bench

clean:
	rm -rf $(BUILD) $(WEB_BUILD)
