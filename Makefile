# The two commands of the README: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
# Seconds each libFuzzer target runs in `make fuzz`; 0 runs the seed corpus once.
FUZZ_SECONDS ?= 60
DB         ?= sqlite3://db=qxev.db
# ADDR:PORT for `make run`; empty serves where the settings say (127.0.0.1:8080 by default).
LISTEN     ?=
JOBS       ?= $(shell nproc)
CTEST_ARGS ?= --output-on-failure -j $(JOBS)

.PHONY: all setup build build-asan run test test-main test-asan bench fuzz fuzz-build clean

# Warnings are errors in the developers' and CI builds (build, test); a build dir first made by
# `make run` is switched over, and one that already has them is not configured again.
werror = grep -qx 'QXEV_WERROR:BOOL=ON' $(1)/CMakeCache.txt || cmake -S . -B $(1) -DQXEV_WERROR=ON

all: build

setup:
	@bash scripts/setup

WERROR ?= OFF
build: WERROR = ON

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQXEV_WERROR=$(WERROR)

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQXEV_SANITIZE=ON -DQXEV_WERROR=ON

build: setup $(BUILD)/build.ninja
	@$(call werror,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS)

build-asan: setup $(ASAN_BUILD)/build.ninja
	@$(call werror,$(ASAN_BUILD))
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# Serving needs the program and the module only, not the test programs.
run: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target qxev_program qxev_module
	$(BUILD)/bin/qxev db init --db '$(DB)'
	$(BUILD)/bin/qxev demo --db '$(DB)' --if-empty
	$(BUILD)/bin/qxev serve --db '$(DB)'$(if $(LISTEN), --listen '$(LISTEN)')

# Every label of the normal build, then the unit, db and ui labels under the sanitizers.
test: test-main test-asan

test-main: build
	cd $(BUILD) && ctest $(CTEST_ARGS)

test-asan: build-asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest $(CTEST_ARGS) -L 'unit|db|ui'

# libFuzzer targets (tests/fuzz), built with clang in a build of their own, outside `make test`.
$(FUZZ_BUILD)/build.ninja:
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++-14 -DQXEV_FUZZ=ON

fuzz-build: setup $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target qxev_fuzz

fuzz: fuzz-build
	tests/fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Benchmarks (tests/bench): SQLite and a throwaway PostgreSQL cluster; figures on stdout.
bench: build
	tests/bench/run $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
