# SPDX-License-Identifier: GPL-2.0-or-later
# make run: install what is missing, build keldrav, start it in its window.
# make test: install what is missing, build everything, run every test.
# make install (PREFIX, DESTDIR), make deb: keldrav installed (stripped, as a package's is), or
# as a Debian package checked by lintian.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

# CMake's own lines go to a log, shown only when configuring fails; the build writes only its
# warnings and errors.
QUIET_FLAGS = -DCMAKE_RULE_MESSAGES=OFF -DCMAKE_TARGET_MESSAGES=OFF
configure = mkdir -p $(BUILD) && cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(QUIET_FLAGS) $(1) \
  >$(BUILD)/configure.log 2>&1 || { cat $(BUILD)/configure.log; exit 1; }
build = cmake --build $(BUILD) -j $(JOBS) $(1) -- --no-print-directory

.PHONY: packages build run test install deb bench clean fuzz test-sanitized test-i386 test-arm64 \
  web test-web doc-pictures

packages:
	@tools/install_packages.sh run test

run:
	@tools/install_packages.sh run
	@$(call configure)
	@echo "building keldrav in $(BUILD)/"
	@$(call build,--target keldrav)
	$(BUILD)/keldrav $(ARGS)

build: packages
	@$(call configure,-DKELDRAV_TESTS=ON -DKELDRAV_BENCHMARKS=ON)
	@echo "building keldrav, its tests and benchmarks in $(BUILD)/"
	@$(call build)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

install:
	@tools/install_packages.sh run
	@$(call configure)
	@$(call build,--target keldrav keldrav-signal keldrav_icons)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# make deb MAINTAINER="Name <address>" names the package's maintainer (default: DEBEMAIL, else
# the checkout's git identity); lintian then checks the package. Configured for /usr, where the
# package installs, the desktop module goes to the multiarch library folder as Debian has it.
deb:
	@tools/install_packages.sh run deb
	@$(call configure,-DCMAKE_INSTALL_PREFIX=/usr $(if $(MAINTAINER),'-DKELDRAV_MAINTAINER=$(MAINTAINER)'))
	@$(call build,--target keldrav keldrav-signal keldrav_icons)
	cd $(BUILD) && cpack -G DEB
	lintian --fail-on error $(BUILD)/keldrav_$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(BUILD)/CMakeCache.txt)_$$(dpkg --print-architecture).deb

# make doc-pictures: the README's two pictures, from a headless run of docs/sine.keys, at 4:3
# as PrtSc saves them.
doc-pictures:
	@tools/install_packages.sh run
	@$(call configure)
	@$(call build,--target keldrav enlarge_picture)
	tools/make_doc_pictures.sh $(BUILD) .

# make fuzz: the libFuzzer targets, FUZZ_SECONDS each, JOBS at a time (clang, in build-fuzz);
# FUZZ_CMAKE_FLAGS: more for its configure.
FUZZ_SECONDS ?= 20
fuzz: packages
	BUILD=build-fuzz JOBS=$(JOBS) CMAKE_FLAGS="$(FUZZ_CMAKE_FLAGS)" tools/run_fuzzers.sh $(FUZZ_SECONDS)

# make test-sanitized: every test on a build with AddressSanitizer and UndefinedBehaviorSanitizer,
# a debug build at -O1: the same checks as at -O0, and the sanitized code runs about twice as fast.
# SANITIZED_CMAKE_FLAGS: more for its configure.
test-sanitized: packages
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DKELDRAV_SANITIZE=ON -DKELDRAV_TESTS=ON -DKELDRAV_BENCHMARKS=OFF $(SANITIZED_CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# make test-i386, make test-arm64: keldrav and every test built for another processor in
# build-i386 or build-arm64 (toolchains in cmake/), and run: natively for i386, under qemu-user
# for arm64. The benchmarks are left out: their figures belong to the machine that runs them.
test-i386: BUILD = build-i386
test-arm64: BUILD = build-arm64
test-i386 test-arm64: test-%: packages
	@tools/install_packages.sh $*
	@$(call configure,--toolchain cmake/$*.cmake -DKELDRAV_TESTS=ON -DKELDRAV_BENCHMARKS=OFF)
	@echo "building keldrav and its tests for $* in $(BUILD)/"
	@$(call build)
	@readelf -h $(BUILD)/keldrav | grep -E 'Class|Machine'
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@grep -h -A1 ': Skipped$$' $(BUILD)/Testing/Temporary/LastTest.log || true

# make web: the page in $(WEB_BUILD)/site (index.html, keldrav.js, keldrav.wasm), built by
# Debian's emscripten from the same program libraries. make test-web: the page in headless
# Chromium against the native headless runs of the same key scripts.
WEB_BUILD ?= build-web
export NODE_PATH ?= /usr/share/nodejs
web:
	@tools/install_packages.sh web
	emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release $(WEB_CMAKE_FLAGS)
	cmake --build $(WEB_BUILD) -j $(JOBS)

test-web: web build
	tests/web/test_web.py $(WEB_BUILD) $(BUILD) tests/web

bench: build
	$(BUILD)/keldrav_bench

clean:
	rm -rf $(BUILD) $(WEB_BUILD) build-asan build-fuzz build-i386 build-arm64
