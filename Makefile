# qz: two commands do all set-up on a fresh Debian or Ubuntu machine.
#   make run    installs what is missing, builds, runs the noise demo
#   make test   the same, then every test (and the sanitizer build of the suite)
# Others: make build, make asan, make tsan, make bench, make fuzz, make test-arm64, make clean.
# The browser: make web (pages in build-web/), make serve-web, make test-web.

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
ARM_BUILD  ?= build-arm64
WEB_BUILD  ?= build-web
WEB_PORT   ?= 8018
JOBS       ?= $(shell nproc)
WERROR     := $(if $(CI),ON,OFF)
CMAKE_ARGS ?=

.PHONY: all run test build configure asan tsan bench fuzz test-arm64 web serve-web test-web clean setup setup-test

all: build

setup:
	@scripts/setup.sh base

setup-test:
	@scripts/setup.sh test

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_WERROR=$(WERROR) $(CMAKE_ARGS)

build: setup configure
	cmake --build $(BUILD) -j $(JOBS)

# Builds only what it runs. The demo always ends with status 1 (Escape, Pause,
# a right click, closing it): that is its normal end, not a failure of make.
run: setup configure
	cmake --build $(BUILD) -j $(JOBS) --target noise-demo
	./$(BUILD)/noise-demo || [ $$? -eq 1 ]

test: setup-test
	scripts/check_format.sh
	$(MAKE) --no-print-directory configure
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory asan

# The in-process suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
asan: setup-test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQZ_SANITIZE=ON -DQZ_WERROR=$(WERROR) \
	  -DQZ_BUILD_EXAMPLES=OFF $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target qz_tests
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE "e2e|install"

# The tests whose work crosses threads (the audio device's thread and the
# program's: mixer, DirectSound, MCI, MIDI, PlaySound, SDL's audio) under
# ThreadSanitizer, in build-tsan; not part of `make test`.
# Run without address randomisation where that is allowed: ThreadSanitizer
# stops at start-up on kernels that randomise mappings more widely than it expects.
TSAN_NO_ASLR := $(shell setarch "$$(uname -m)" -R true 2>/dev/null && echo "setarch $$(uname -m) -R")
tsan: setup-test
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQZ_SANITIZE_THREAD=ON -DQZ_BUILD_EXAMPLES=OFF $(CMAKE_ARGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target qz_tests
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/tsan.supp \
	  $(TSAN_NO_ASLR) $(TSAN_BUILD)/tests/qz_tests \
	  --gtest_filter='Sound*:Mci*:Midi*:Wav*:SdlSound*:ShowcaseSound*'

bench:
	@scripts/setup.sh bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQZ_BUILD_BENCH=ON -DQZ_BUILD_TESTS=OFF $(CMAKE_ARGS)
	cmake --build build-bench -j $(JOBS) --target qz_bench
	./build-bench/bench/qz_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

# The in-process suite built for 64-bit ARM with Debian's cross compiler and
# arm64 libraries, run under qemu-user (cmake/aarch64-linux-gnu.cmake); not part
# of `make test`.
test-arm64:
	@scripts/setup.sh arm64
	cmake -S . -B $(ARM_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQZ_WERROR=$(WERROR) -DQZ_BUILD_EXAMPLES=OFF $(CMAKE_ARGS)
	cmake --build $(ARM_BUILD) -j $(JOBS) --target qz_tests
	ctest --test-dir $(ARM_BUILD) --output-on-failure -j $(JOBS) -LE "e2e|install"

# The demo, the showcase and the first program for the browser, with Debian's
# emscripten: one page each in $(WEB_BUILD)/<program>/index.html (with its .js,
# .wasm and files/, fetched when the program opens them). FreeType, zlib, libpng and giflib are compiled first from
# Debian's source packages.
web:
	@scripts/setup.sh web
	@scripts/setup.sh web-midi $(WEB_BUILD)
	scripts/web-capture-libs.sh $(WEB_BUILD)
	scripts/web-freetype.sh $(WEB_BUILD)
	emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS) >/dev/null
	cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "Pages: $(WEB_BUILD)/{noise-demo,showcase,first-program}/index.html (make serve-web)"

# Serves the pages on loopback only: http://127.0.0.1:$(WEB_PORT)/noise-demo/
serve-web:
	@echo "http://127.0.0.1:$(WEB_PORT)/noise-demo/  .../showcase/  .../first-program/  (Ctrl+C ends)"
	cd $(WEB_BUILD) && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

# The pages in Debian's Chromium, headless, from a server on loopback
# (tests/web/web_test.py); the screenshot checks of the desktop's e2e tests
# (qz_shotcheck, built in $(BUILD)); the first program's page built from the
# installed web build (tests/install/web_install_test.sh).
test-web: web
	@scripts/setup.sh test
	$(MAKE) --no-print-directory configure
	cmake --build $(BUILD) -j $(JOBS) --target qz_shotcheck qz_cp932_check qz_capturecheck qz_sound_expect
	JOBS=$(JOBS) bash tests/install/web_install_test.sh . $(WEB_BUILD)
	python3 tests/web/web_test.py $(WEB_BUILD) $(BUILD)/tests/qz_shotcheck --cp932 $(BUILD)/tests/qz_cp932_check \
	  --capture $(BUILD)/tests/qz_capturecheck

# The libFuzzer targets (clang), built in build-fuzz; not part of `make test`.
# Run one with fuzz/run.sh <target> <seconds> (see fuzz/README.md).
fuzz:
	@scripts/setup.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_BUILD_FUZZ=ON \
	  -DQZ_BUILD_TESTS=OFF -DQZ_BUILD_EXAMPLES=OFF $(CMAKE_ARGS)
	cmake --build build-fuzz -j $(JOBS) --target qz_fuzzers

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(ARM_BUILD) $(WEB_BUILD) build-bench build-fuzz build-fuzz-cov
