# The front door: make builds into build/, make test builds and runs every test,
# make demo runs orbita against a simulated board (BOARD=cpu: the firmware on s51),
# make fuzz builds the fuzz target with clang in build-fuzz/ and runs it for
# FUZZ_SECONDS on the seed corpus (a find is written to build-fuzz/ by its absolute
# name: the target runs in a folder of its own).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_CORPUS = tests/fuzz/corpus

# The sanitized builds: the whole suite, end-to-end tests included, with orbita and
# orbita-board built the same way. The first report ends its process with the stack;
# every exit is checked for leaks; scripts/sanitized-tests fails on any report.
SANITIZED_CONFIGURE = -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DORBITA_WERROR=ON $(CMAKE_FLAGS)
ASAN_RUN = halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
UBSAN_RUN = halt_on_error=1:print_stacktrace=1
TSAN_RUN = halt_on_error=1:second_deadlock_stack=1

.PHONY: all deps configure test demo fuzz clean format asan tsan install

# make install: orbita and orbita-board in $(DESTDIR)$(PREFIX)/bin, the firmware's
# images (when sdcc built them) in $(DESTDIR)$(PREFIX)/share/orbita/firmware.
PREFIX ?= /usr/local
DESTDIR ?=

# What make prints is what a user needs: no directories entered, a line of progress
# (scripts/build), warnings and errors, and where the programs are.
MAKEFLAGS += --no-print-directory

all: configure
	@scripts/build $(BUILD) -j $(JOBS)
	@echo "Built: $(BUILD)/orbita and $(BUILD)/orbita-board"

deps:
	@scripts/ensure-deps

# Configured again when sdcc came after the first configure, so the firmware is built.
# WERROR=ON (make test's) turns warnings into errors in $(BUILD) from then on; a plain
# make leaves the directory as it was configured, and configures a new one without.
WERROR ?=
configure: deps
	@test -f $(BUILD)/CMakeCache.txt || { echo "Configuring $(BUILD)/"; \
	  cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(if $(WERROR),-DORBITA_WERROR=$(WERROR)) >/dev/null; }
	@test -z "$(WERROR)" || grep -qx 'ORBITA_WERROR:BOOL=$(WERROR)' $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -DORBITA_WERROR=$(WERROR) >/dev/null
	@! grep -q '^SDCC:FILEPATH=.*NOTFOUND' $(BUILD)/CMakeCache.txt || ! command -v sdcc >/dev/null || \
	  cmake -S . -B $(BUILD) >/dev/null

install: all
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

test: WERROR = ON
test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan:
	@scripts/ensure-deps --extra libasan8 libubsan1
	@grep -qx 'ORBITA_WERROR:BOOL=ON' $(ASAN_BUILD)/CMakeCache.txt 2>/dev/null || \
	  cmake -S . -B $(ASAN_BUILD) -DORBITA_SANITIZE=address,undefined,float-cast-overflow $(SANITIZED_CONFIGURE)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=$(ASAN_RUN) UBSAN_OPTIONS=$(UBSAN_RUN) \
	  scripts/sanitized-tests $(ASAN_BUILD) -j $(JOBS)

tsan:
	@scripts/ensure-deps --extra libtsan2
	@grep -qx 'ORBITA_WERROR:BOOL=ON' $(TSAN_BUILD)/CMakeCache.txt 2>/dev/null || \
	  cmake -S . -B $(TSAN_BUILD) -DORBITA_SANITIZE=thread $(SANITIZED_CONFIGURE)
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	TSAN_OPTIONS=$(TSAN_RUN) scripts/sanitized-tests $(TSAN_BUILD) -j $(JOBS)

# make demo BOARD=cpu: the board's real firmware on the simulator s51 in place of the
# protocol-level board, at a real board's pace.
BOARD ?=
demo: all
	@scripts/demo $(BUILD) $(BOARD)

# New inputs go to $(FUZZ_BUILD)/corpus (kept between runs), the seeds stay as they
# are; a fault leaves its input in $(FUZZ_BUILD)/ (crash-*, leak-*, timeout-*) and
# fails the target. A run takes milliseconds: 10 s is a hang.
fuzz:
	@scripts/ensure-deps --extra clang libclang-rt-14-dev llvm
	@test -f $(FUZZ_BUILD)/CMakeCache.txt || cmake -S . -B $(FUZZ_BUILD) \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORBITA_FUZZ=ON -DBUILD_TESTING=OFF \
	  -DORBITA_WERROR=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target orbita_fuzz
	@mkdir -p $(FUZZ_BUILD)/corpus
	$(FUZZ_BUILD)/tests/fuzz/orbita_fuzz $(FUZZ_BUILD)/corpus $(FUZZ_CORPUS) \
	  -dict=tests/fuzz/orbita.dict -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	  -rss_limit_mb=1024 -max_len=4096 -print_final_stats=1 -artifact_prefix=$(abspath $(FUZZ_BUILD))/

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
