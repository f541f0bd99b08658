# make run: install what is missing, build, start keldrav in its window.
# make test: install what is missing, build, run every test.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: packages build run test bench clean

packages:
	tools/install_packages.sh

build: packages
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/keldrav $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/keldrav_bench

clean:
	rm -rf $(BUILD)
