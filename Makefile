# The two commands of the README: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
DB         ?= sqlite3://db=qxev.db
JOBS       ?= $(shell nproc)
CTEST_ARGS ?= --output-on-failure -j $(JOBS)

.PHONY: all setup build build-asan run test test-main test-asan bench clean

all: build

setup:
	@bash scripts/setup

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQXEV_SANITIZE=ON

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-asan: setup $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/qxev db init --db '$(DB)'
	$(BUILD)/bin/qxev demo --db '$(DB)' --if-empty
	$(BUILD)/bin/qxev serve --db '$(DB)'

# Every label of the normal build, then the unit, db and ui labels under the sanitizers.
test: test-main test-asan

test-main: build
	cd $(BUILD) && ctest $(CTEST_ARGS)

test-asan: build-asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 ctest $(CTEST_ARGS) -L 'unit|db|ui'

# Benchmarks (tests/bench): SQLite and a throwaway PostgreSQL cluster; figures on stdout.
bench: build
	tests/bench/run $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
