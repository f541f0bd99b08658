# make run: install what is missing, build, start keldrav in its window.
# make test: install what is missing, build, run every test.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: packages build run test bench clean fuzz test-sanitized test-i386 test-arm64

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

# make test-i386, make test-arm64: keldrav and every test built for another processor in
# build-i386 or build-arm64 (toolchains in cmake/), and run: natively for i386, under qemu-user
# for arm64. The benchmarks are left out: their figures belong to the machine that runs them.
test-i386 test-arm64: test-%: packages
	tools/install_packages.sh $*
	cmake -S . -B build-$* --toolchain cmake/$*.cmake -DKELDRAV_BENCHMARKS=OFF $(CMAKE_FLAGS)
	cmake --build build-$* -j $(JOBS)
	readelf -h build-$*/keldrav | grep -E 'Class|Machine'
	ctest --test-dir build-$* --output-on-failure -j $(JOBS)
	@grep -h -A1 ': Skipped$$' build-$*/Testing/Temporary/LastTest.log || true

bench: build
	$(BUILD)/keldrav_bench

clean:
	rm -rf $(BUILD)
