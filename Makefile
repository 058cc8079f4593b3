# The front door: make builds into build/, make test builds and runs every test,
# make demo runs orbita against a simulated board, make fuzz builds the fuzz target
# with clang in build-fuzz/ and runs it for FUZZ_SECONDS on the seed corpus.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_CORPUS = tests/fuzz/corpus

.PHONY: all deps configure test demo fuzz clean format

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/ensure-deps

configure: deps
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: all
	@scripts/demo $(BUILD)

# New inputs go to $(FUZZ_BUILD)/corpus (kept between runs), the seeds stay as they
# are; a fault leaves its input in $(FUZZ_BUILD)/ (crash-*, leak-*, timeout-*) and
# fails the target. A run takes milliseconds: 10 s is a hang.
fuzz:
	@scripts/ensure-deps --extra clang libclang-rt-14-dev llvm
	@test -f $(FUZZ_BUILD)/CMakeCache.txt || cmake -S . -B $(FUZZ_BUILD) \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORBITA_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target orbita_fuzz
	@mkdir -p $(FUZZ_BUILD)/corpus
	$(FUZZ_BUILD)/tests/fuzz/orbita_fuzz $(FUZZ_BUILD)/corpus $(FUZZ_CORPUS) \
	  -dict=tests/fuzz/orbita.dict -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	  -rss_limit_mb=1024 -max_len=4096 -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD)
