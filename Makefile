# One entry point for people and CI: every target installs what it needs first.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Compile jobs and parallel tests: `make JOBS=3 test`, or CMake's own CMAKE_BUILD_PARALLEL_LEVEL
# from the environment, so a shared machine can hold a build back; else one per processor.
JOBS ?= $(or $(CMAKE_BUILD_PARALLEL_LEVEL),$(shell nproc 2>/dev/null || echo 2))

# `make CXX=clang++ test` builds with another compiler, in a folder of its own (build-clang++).
ifeq ($(origin CXX),command line)
BUILD := build-$(notdir $(CXX))
CMAKE_FLAGS += -DCMAKE_CXX_COMPILER=$(CXX)
endif

.PHONY: deps configure build run report screenshots test bench install fuzz clean

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) --parallel $(JOBS)

# The targets that start one program build only that program (and what it links),
# not every test and benchmark. Built programs find the catalog copied beside them.

# Starts the app from the build tree. With no display to show it on (no X or Wayland display
# named, and no Qt platform chosen), it says what can be done instead of starting.
run: configure
	@if [ -z "$${DISPLAY}$${WAYLAND_DISPLAY}$${QT_QPA_PLATFORM}" ]; then \
	  echo "There is no display here to show Corvane's window on (DISPLAY and WAYLAND_DISPLAY are unset)." >&2; \
	  echo "  make report                          prints what Corvane finds on this machine, as text" >&2; \
	  echo "  QT_QPA_PLATFORM=offscreen make run   runs the app without a window (it samples and keeps its" >&2; \
	  echo "                                       usage history; quit it with Ctrl-C)" >&2; \
	  exit 1; \
	fi
	cmake --build $(BUILD) --parallel $(JOBS) --target corvane
	$(BUILD)/corvane

# Prints one engine run of this machine as text.
report: configure
	cmake --build $(BUILD) --parallel $(JOBS) --target corvane-report
	$(BUILD)/tools/corvane-report

# Renders the main window's screens, the popover, onboarding and Settings to PNG files.
screenshots: configure
	cmake --build $(BUILD) --parallel $(JOBS) --target corvane-screenshots
	QT_QPA_PLATFORM=offscreen $(BUILD)/tools/corvane-screenshots $(BUILD)/screenshots

# ctest fails when it finds no tests. Then each test that skipped is named with the reason
# it gave, which ctest's summary leaves out.
test: build
	status=0; ctest --test-dir $(BUILD) --output-on-failure --no-tests=error --parallel $(JOBS) || status=$$?; \
	skipped=$$(./scripts/skipped-tests.sh $(BUILD)); \
	[ -z "$$skipped" ] || printf 'Skipped, and why:\n%s\n' "$$skipped"; \
	exit $$status

bench: configure
	cmake --build $(BUILD) --parallel $(JOBS) --target corvane_bench corvane_app_bench
	$(BUILD)/bench/corvane_bench
	$(BUILD)/bench/corvane_app_bench

# Builds the fuzz targets in fuzz/ with clang and sanitizers, in a folder of their own, and
# runs each briefly (FUZZ_SECONDS each, default 10). Not part of `test`; CI does not run it.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 10
fuzz:
	./scripts/install-deps.sh fuzz
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DCORVANE_FUZZ=ON -DBUILD_TESTING=OFF -DCORVANE_BENCH=OFF
	FUZZ_SECONDS=$(FUZZ_SECONDS) cmake --build $(FUZZ_BUILD) --parallel $(JOBS) --target fuzz

# Builds and installs the app, `corvane-report`, the catalog, the launcher entry and its icon
# under PREFIX: `make install PREFIX=$HOME/.local`.
PREFIX ?= /usr/local
install: configure
	cmake --build $(BUILD) --parallel $(JOBS) --target corvane corvane-report
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)
