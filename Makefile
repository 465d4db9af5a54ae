# The one entry a newcomer needs:
#   make run    install what is missing, build, start Zettelkram
#   make test   install what is missing, build, run every test
#   make test-windows   the same for the core, the tools and the core tests
#                       built for Windows and run under Wine
PRESET ?= default
BUILD  := build/$(PRESET)
BIN    := $(BUILD)/bin

.PHONY: all deps configure build run test test-windows bench clean

all: build

deps:
	@sh tools/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	@cmake --preset $(PRESET) >/dev/null

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	@cmake --build --preset $(PRESET)

# The program reads its data files by bare name, so it starts from the folder
# where the build laid it out with them.
run: build
	@cd $(BIN) && ./zettelkram

test: build
	@ctest --preset $(PRESET) -j2

# A build of its own in build/windows with the MinGW-w64 cross compiler; the
# tests run under Wine (cmake/wine-run.sh).
test-windows:
	@sh tools/install-windows-deps.sh
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows
	@ctest --preset windows -j2

bench: build
	@$(BIN)/core_bench --benchmark_counters_tabular=true

clean:
	@rm -rf build
