# The one entry a newcomer needs:
#   make run    install what is missing, build, start Zettelkram
#   make test   install what is missing, build, run every test
# and for putting it on the machine:
#   make install [PREFIX=~/.local]   the program, its data and its menu entry
#   make package                     a Debian package in build/default/package
# and for Windows:
#   make test-windows   the core, the tools and the core tests built for
#                       Windows and run under Wine
PRESET ?= default
BUILD  := build/$(PRESET)
BIN    := $(BUILD)/bin
PREFIX ?= $(HOME)/.local

# Where the program keeps the learner's grammar file.
LEARNER_DIR := $(or $(XDG_DATA_HOME),$(HOME)/.local/share)/zettelkram

.PHONY: all deps configure build program run test test-windows bench install package clean

all: build

# Packages are checked when a build folder is new, when the list of packages
# has changed since, or when asked (make deps); not at every make.
DEPS_STAMP := $(BUILD)/.deps-installed

deps:
	@sh tools/install-deps.sh
	@mkdir -p $(BUILD) && touch $(DEPS_STAMP)

$(DEPS_STAMP): tools/install-deps.sh
	@sh tools/install-deps.sh
	@mkdir -p $(BUILD) && touch $@

$(BUILD)/CMakeCache.txt: | $(DEPS_STAMP)
	@cmake --preset $(PRESET) >/dev/null

configure: $(DEPS_STAMP) $(BUILD)/CMakeCache.txt

build: configure
	@cmake --build --preset $(PRESET)

# Only what the program needs: itself, its check tool and its data.
program: configure
	@cmake --build --preset $(PRESET) --target zettelkram zettelkram-check

# The program starts from the home folder, away from any data folder, so it
# reads and writes the learner's own grammar file, never a file of the build.
run: program
	@sh tools/move-old-grammar-file.sh "$(BUILD)" "$(LEARNER_DIR)"
	@cd "$(HOME)" && "$(CURDIR)/$(BIN)/zettelkram"

test: build
	@ctest --preset $(PRESET) -j2

# A build of its own in build/windows with the MinGW-w64 cross compiler; the
# tests run under Wine (cmake/wine-run.sh).
test-windows:
	@sh tools/install-windows-deps.sh
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows
	@bash cmake/wine-run.sh build/windows/wine-prefix --start
	@ctest --preset windows -j2; status=$$?; \
	  bash cmake/wine-run.sh build/windows/wine-prefix --stop; exit $$status

bench: build
	@$(BIN)/benchmarks/core_bench --benchmark_counters_tabular=true

install: build
	@cmake --install $(BUILD) --prefix "$(PREFIX)"

package: build
	@cd $(BUILD) && cpack --config CPackConfig.cmake

clean:
	@rm -rf build
