# The set-up commands: `make run` plays the game,
# `make test` runs every test under the sanitizers, then the suites that lay out paths of the data
# folder or make it below the temporary folder a second time under a temporary folder with a long
# name (`make long-tmpdir`), the whole simulated days once in an optimised build (`make
# check-release`), then the fuzz targets briefly (`make fuzz`) and compares the content staged by
# clang and by gcc (`make same-content`),
# `make tsan` runs the threaded suites under ThreadSanitizer, `make bench` runs the benchmarks.
# Each installs the Debian packages it needs when they are missing.

JOBS ?= $(shell nproc)
TEST_DIR := build/sanitize
RELEASE_DIR := build/release
CHECK_DIR := build/check
# The tests that play whole simulated days: too slow under the sanitizers, they run in CHECK_DIR.
RELEASE_TESTS_LABEL := release
# The suites that show the player paths of the data folder, or compare paths below the temporary
# folder where the data folder is made: build machines set TMPDIR to folders of any length, and a
# box shortens a path too long for it.
LONG_TMPDIR_TESTS := ^(MainMenu|MainMenuKept|ProfileClicks|ProfileStore|ProfileStoreLock|ProfileStoreKill|GameApp|GameFolderMadeDuringTheRun|PlatformFolderLock)$$
FUZZ_DIR := build/fuzz
TSAN_DIR := build/tsan
# The suites that load levels and start the application on their own threads (SampleLevels
# includes a day loaded while the main thread updates particles), and those that stream music on
# the sound library's threads.
TSAN_TESTS := LevelLoad|SampleLevels|GameBoard|GameApp|GameFlow|LevelSim|RulesBoard|MiniGame|SoundLibStream|MusicThreads
FUZZ_TARGETS := pak tga jpeg png gif jpeg2000 j2kpixels fontdesc xml sound anm dialog comix level pref
FUZZ_SECONDS ?= 5
# A libFuzzer timeout that fires inside the sanitizer's allocator can deadlock the run for good:
# each run is stopped this long after it starts, which fails the target with a message.
FUZZ_OUTER_SECONDS ?= $(shell echo $$(( $(FUZZ_SECONDS) + 120 )))
GENERATOR := -G Ninja
# The sanitizer and fuzz builds keep only the line tables (-g1): their reports still name the
# function, file and line of every frame, inlined ones included, and each file compiles in about
# 30% less time than with full debug information. Pass SANITIZE_DEBUG_FLAGS="-O1 -g" to debug
# them with variables in a debugger.
SANITIZE_DEBUG_FLAGS ?= -O1 -g1

.PHONY: all deps test long-tmpdir check-release fuzz same-content tsan run bench clean

all: run

deps:
	@./tools/install-deps

test: deps
	cmake -S . -B $(TEST_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DZEST_SANITIZE=ON \
		-DCMAKE_CXX_FLAGS_DEBUG="$(SANITIZE_DEBUG_FLAGS)" -DZEST_BUILD_BENCH=OFF
	cmake --build $(TEST_DIR) -j $(JOBS)
	ctest --test-dir $(TEST_DIR) -j $(JOBS) --output-on-failure --timeout 600 \
		-LE $(RELEASE_TESTS_LABEL)
	$(MAKE) --no-print-directory long-tmpdir
	$(MAKE) --no-print-directory check-release
	$(MAKE) --no-print-directory fuzz
	$(MAKE) --no-print-directory same-content

# LONG_TMPDIR_TESTS of the sanitizer build (built by `make test`) once more, TMPDIR naming a folder
# of more than 100 characters with a name wider than a line of the game's boxes, made below the
# temporary folder and removed after.
long-tmpdir:
	@top=$$(mktemp -d "$${TMPDIR:-/tmp}/zest-long-tmpdir-XXXXXX") || exit 1; \
	trap 'rm -rf "$$top"' EXIT; \
	long="$$top/a-temporary-folder-whose-name-is-longer-than-a-line-of-a-box-of-the-game/tmp"; \
	mkdir -p "$$long" || exit 1; \
	echo "long-tmpdir: TMPDIR=$$long"; \
	TMPDIR="$$long" ctest --test-dir $(TEST_DIR) -j $(JOBS) --output-on-failure --timeout 600 \
		-R '$(LONG_TMPDIR_TESTS)'

# The tests labelled "release" (whole days played by level-sim, the whole career's fairness
# table among them) in an optimised build that builds only level-sim and the staged content.
check-release: deps
	cmake -S . -B $(CHECK_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DZEST_BUILD_BENCH=OFF
	cmake --build $(CHECK_DIR) -j $(JOBS) --target level-sim
	ctest --test-dir $(CHECK_DIR) -j $(JOBS) --output-on-failure --timeout 600 \
		-L $(RELEASE_TESTS_LABEL)

# Builds the fuzz targets with clang and runs each for FUZZ_SECONDS from a seed corpus made by
# the build; new inputs go to a work folder, and a crash leaves its input in fuzz-artifacts. Leaks
# of third-party libraries are suppressed as in the tests. The build stages the content too, for
# same-content to compare with gcc's.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
		-DZEST_SANITIZE=ON -DZEST_BUILD_FUZZ=ON -DZEST_BUILD_BENCH=OFF \
		-DCMAKE_CXX_FLAGS_DEBUG="$(SANITIZE_DEBUG_FLAGS)" -DCMAKE_C_FLAGS_DEBUG="$(SANITIZE_DEBUG_FLAGS)"
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers content
	rm -rf $(FUZZ_DIR)/corpus
	$(FUZZ_DIR)/tests/fuzz/fuzz_seeds $(FUZZ_DIR)/corpus
	mkdir -p $(FUZZ_DIR)/artifacts
	@for t in $(FUZZ_TARGETS); do \
		mkdir -p $(FUZZ_DIR)/work/$$t || exit 1; \
		echo "fuzz_$$t: $(FUZZ_SECONDS) s"; \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
		timeout --kill-after=10 $(FUZZ_OUTER_SECONDS) \
		$(FUZZ_DIR)/tests/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
			-print_final_stats=0 -artifact_prefix=$(FUZZ_DIR)/artifacts/fuzz_$$t- \
			$(FUZZ_DIR)/work/$$t $(FUZZ_DIR)/corpus/$$t 2>$(FUZZ_DIR)/fuzz_$$t.log; \
		status=$$?; \
		if [ $$status -eq 124 ] || [ $$status -eq 137 ]; then \
			tail -n 20 $(FUZZ_DIR)/fuzz_$$t.log; \
			echo "fuzz_$$t hung: still running $(FUZZ_OUTER_SECONDS) s after starting a $(FUZZ_SECONDS) s run"; \
			exit 1; \
		elif [ $$status -ne 0 ]; then \
			tail -n 60 $(FUZZ_DIR)/fuzz_$$t.log; exit 1; \
		fi; \
		tail -n 1 $(FUZZ_DIR)/fuzz_$$t.log; \
	done

# The content staged by clang (the fuzz build) and by gcc (the check build) is the same byte for
# byte: the generators draw the same pictures whatever compiler built them. Both builds restage
# first when their content is out of date (nothing to do after check-release and fuzz).
same-content:
	@for dir in $(CHECK_DIR) $(FUZZ_DIR); do \
		[ -f $$dir/CMakeCache.txt ] || \
			{ echo "same-content: $$dir is not configured: run make check-release fuzz"; exit 1; }; \
	done
	cmake --build $(CHECK_DIR) -j $(JOBS) --target content
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target content
	sh tools/contentgen/SameStaging.sh $(CHECK_DIR)/game $(CHECK_DIR)/game-packed \
		$(FUZZ_DIR)/game $(FUZZ_DIR)/game-packed
	@echo "clang and gcc stage the same content"

# The threaded loading and start-up under ThreadSanitizer.
tsan: deps
	cmake -S . -B $(TSAN_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DZEST_TSAN=ON \
		-DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DZEST_BUILD_BENCH=OFF
	cmake --build $(TSAN_DIR) -j $(JOBS)
	ctest --test-dir $(TSAN_DIR) -j $(JOBS) --output-on-failure --timeout 600 -R '$(TSAN_TESTS)' \
		-E AllLevelsFair

release: deps
	cmake -S . -B $(RELEASE_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DZEST_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# The build puts the program into the staged game folder, which holds its data.
run: release
	$(RELEASE_DIR)/game/pralincafe

bench: release
	@for b in $(RELEASE_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf build
