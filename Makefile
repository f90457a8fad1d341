# Thin wrapper: checks what the build needs (installs it as root), configures, builds, runs.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# Each fuzz target runs this long on its corpus (seconds); FUZZ_FLAGS replaces the limit.
FUZZ_SECONDS ?= 60
FUZZ_FLAGS ?= -max_total_time=$(FUZZ_SECONDS)
FUZZ_TARGETS ?= fdc_text name_value working_file working_file_large
FUZZ_JOBS ?= 1
FUZZ_CMAKE_FLAGS = -DCMAKE_CXX_COMPILER=clang++ -DFDC_FUZZ=ON -DFDC_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo

# $(call configure,FOLDER,FLAGS): configures the build folder when it has no cache yet or was
# configured with other flags (kept in FOLDER/cmake-flags), from a fresh cache so that a flag
# left out is gone too; a folder configured with the same flags is left alone.
quote = '$(subst ','\'',$(1))'
configure = mkdir -p $(1) && flags=$(call quote,$(strip $(2))) && \
	if [ ! -f $(1)/CMakeCache.txt ] || [ ! -f $(1)/cmake-flags ] || [ "$$(cat $(1)/cmake-flags 2>/dev/null)" != "$$flags" ]; then \
	  rm -f $(1)/CMakeCache.txt && cmake -S . -B $(1) $(2) && printf '%s\n' "$$flags" > $(1)/cmake-flags; \
	fi

.PHONY: all deps deps-fuzz build test demo bench asan fuzz clean

all: build

# What the build and the tests need, asked of the tools themselves (no package database): as
# root, what is missing is installed with apt-get; otherwise it is named, with how to install it.
# deps-fuzz: the same with clang and its fuzzing and sanitizer runtimes, for `make fuzz`.
deps:
	@tools/build_deps

deps-fuzz:
	@tools/build_deps --fuzz

build: deps
	@$(call configure,$(BUILD),$(CMAKE_FLAGS))
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer), each run for
# FUZZ_SECONDS on its corpus seeded from the end-to-end cases (working_file_large: the
# working-file target on inputs of 4 to 8 MiB). FUZZ_TARGETS picks targets, FUZZ_JOBS runs
# parallel jobs. The long run (tests/fuzz/README.md):
#   make fuzz FUZZ_TARGETS="fdc_text name_value working_file" FUZZ_FLAGS=-runs=250000 FUZZ_JOBS=4
#   make fuzz FUZZ_TARGETS=working_file_large FUZZ_SECONDS=1800
fuzz: deps-fuzz
	@$(call configure,build-fuzz,$(FUZZ_CMAKE_FLAGS) $(CMAKE_FLAGS))
	cmake --build build-fuzz -j $(JOBS) --target fuzz_fdc_text fuzz_name_value fuzz_working_file
	FUZZ_TARGETS="$(FUZZ_TARGETS)" FUZZ_JOBS="$(FUZZ_JOBS)" tests/fuzz/run_fuzz build-fuzz $(FUZZ_FLAGS)

# The same tests with AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DFDC_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)"

demo: build
	@examples/run_demo $(BUILD)/fdcparse

bench: build
	@bench/run_benchmarks $(BUILD)

clean:
	rm -rf build build-asan build-fuzz
