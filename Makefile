# Lumetra: the commands of a fresh machine. Each target installs what is missing first.
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
TSAN_DIR ?= build-tsan
NOGUI_DIR ?= build-nogui
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: screenshot deps build test install package test-asan test-tsan build-nogui bench bench-main-thread bench-window bench-dialogs bench-e2e fuzz format run

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# Installs under the prefix of the build (default /usr/local; PREFIX=/opt/lumetra for another
# one); DESTDIR is honoured.
install: build
	@cmake --install $(BUILD_DIR) $(if $(PREFIX),--prefix $(PREFIX))

# The Debian package, lumetra_<version>_<arch>.deb, here: sudo apt install ./lumetra_*.deb
package: build
	@rm -f lumetra_*.deb $(BUILD_DIR)/lumetra_*.deb
	@cd $(BUILD_DIR) && cpack -G DEB >/dev/null
	@cp $(BUILD_DIR)/lumetra_*.deb .
	@ls lumetra_*.deb

# The same tests, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	@cmake -S . -B $(ASAN_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DLUMETRA_SANITIZE=ON \
		-DLUMETRA_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)

# The threaded libraries' tests and the integration tests under ThreadSanitizer. Qt is not
# built with it: what crosses Qt's event queue is annotated in our code (platform/HandOff.h);
# tests/tsan.supp lists only reports that lie wholly inside system libraries.
test-tsan: deps
	@cmake -S . -B $(TSAN_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMETRA_TSAN=ON \
		-DLUMETRA_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS)
	@TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" \
		ctest --test-dir $(TSAN_DIR) --output-on-failure -j $(JOBS) -L 'threaded|integration' -LE gui

# The program without the window (LUMETRA_GUI=OFF): headless and import only.
build-nogui: deps
	@cmake -S . -B $(NOGUI_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMETRA_GUI=OFF \
		-DLUMETRA_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(NOGUI_DIR) -j $(JOBS) --target lumetra

# Benchmarks: medians of 10 repetitions.
bench: build
	@for b in $(BUILD_DIR)/bin/bench_*; do \
		case $$b in *bench_main_thread|*bench_window|*bench_import_dialog) continue;; esac; \
		$$b --benchmark_repetitions=10 --benchmark_report_aggregates_only=true || exit 1; \
	done

# The main thread's lateness under a live race, a background export and an upload (75 s).
bench-main-thread: build
	@$(BUILD_DIR)/bin/bench_main_thread

# The window under a live race of 500 detections per second (60 s, offscreen).
bench-window: build
	@$(BUILD_DIR)/bin/bench_window

# The dialogs: the lines export opened over 200,000 detections; a 1,000,000-line import from
# the import dialog, with the main thread's lateness and the progress window's advance.
bench-dialogs: build
	@$(BUILD_DIR)/bin/bench_import_dialog

# A picture of the window during a demo race, under a private X display: docs/lumetra-window.png.
screenshot: build
	@BUILD_DIR=$(BUILD_DIR) scripts/screenshot-window docs/lumetra-window.png

# The end-to-end acquisition harness: latency at 500/s for 60 s, a burst, an idle box.
bench-e2e: build
	@/usr/bin/python3 bench/e2e_acquisition.py --bin $(BUILD_DIR)/bin

# Each libFuzzer target for FUZZ_SECONDS under AddressSanitizer (clang); findings land in
# $(FUZZ_DIR)/findings, the growing corpus in $(FUZZ_DIR)/corpus.
fuzz:
	@scripts/install-deps fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
		-DLUMETRA_SANITIZE=ON -DLUMETRA_FUZZ=ON -DLUMETRA_BUILD_BENCH=OFF \
		-DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	@for f in $(FUZZ_DIR)/bin/fuzz_*; do \
		name=$$(basename $$f); mkdir -p $(FUZZ_DIR)/corpus/$$name $(FUZZ_DIR)/findings; \
		echo "== $$name: $(FUZZ_SECONDS) s"; \
		$$f -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -close_fd_mask=2 -print_final_stats=1 \
			-artifact_prefix=$(FUZZ_DIR)/findings/$$name- $(FUZZ_DIR)/corpus/$$name || exit 1; \
	done

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Lumetra between the simulated TS Connector and the simulated Korvan-Pro, in demo-data/: the
# window when a display is there, headless otherwise; Ctrl-C stops all. Builds only these three.
run: deps
	@cmake -S . -B $(BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target lumetra ts-connector-sim korvan-sim
	@BUILD_DIR=$(BUILD_DIR) scripts/run-demo
