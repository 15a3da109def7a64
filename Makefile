# The set-up commands: `make run` plays the game (the framework demo until the game exists), `make test` runs every test under the sanitizers,
# `make bench` runs the benchmarks. Each installs the Debian packages it needs when they are missing.

JOBS ?= $(shell nproc)
TEST_DIR := build/sanitize
RELEASE_DIR := build/release
GENERATOR := -G Ninja

.PHONY: all deps test run bench clean

all: run

deps:
	@./tools/install-deps

test: deps
	cmake -S . -B $(TEST_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DZEST_SANITIZE=ON \
		-DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DZEST_BUILD_BENCH=OFF
	cmake --build $(TEST_DIR) -j $(JOBS)
	ctest --test-dir $(TEST_DIR) -j $(JOBS) --output-on-failure --timeout 600

release: deps
	cmake -S . -B $(RELEASE_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DZEST_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: release
	@if [ -x $(RELEASE_DIR)/pralincafe ]; then \
		cd data && ../$(RELEASE_DIR)/pralincafe; \
	else \
		$(RELEASE_DIR)/tools/framework-demo/framework-demo; \
	fi

bench: release
	@for b in $(RELEASE_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf build
