# The one entry a newcomer needs:
#   make run    install what is missing, build, start Zettelkram
#   make test   install what is missing, build, run every test
# and for putting it on the machine:
#   make install [PREFIX=~/.local]   the program, its data and its menu entry
#   make uninstall [PREFIX=~/.local] removes what make install put there
#   make package                     a Debian package in build/default/package
#   make pictures                    the README's pictures in docs/, from the build
# (DESTDIR=DIR stages an install or uninstall under DIR, for packagers.)
# and for the fuzz targets, built with clang:
#   make fuzz           installs clang, builds the fuzz preset into build/fuzz
# and for Windows:
#   make test-windows   the core, the tools and the core tests built for
#                       Windows and run under Wine
PRESET ?= default
BUILD  := build/$(PRESET)
BIN    := $(BUILD)/bin
PREFIX ?= $(HOME)/.local

# Where the program keeps the learner's grammar file.
LEARNER_DIR := $(or $(XDG_DATA_HOME),$(HOME)/.local/share)/zettelkram

.PHONY: all deps configure build program run test test-windows bench pictures install uninstall package fuzz clean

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

# The README's pictures (docs/*.png), made from the built program's windows.
pictures: configure
	@cmake --build --preset $(PRESET) --target readme-pictures
	@$(BIN)/tools/readme-pictures docs

bench: build
	@$(BIN)/benchmarks/core_bench --benchmark_counters_tabular=true

# The menu entry names the installed program by its full path. DESTDIR, on
# the command line or in the environment, reaches cmake --install as it is.
install: build
	@cmake --install $(BUILD) --prefix "$(PREFIX)"

# From the install manifest in $(PREFIX)/share/zettelkram; the learner's
# files are never in it.
uninstall:
	@cmake -DPREFIX="$(PREFIX)" -P cmake/Uninstall.cmake

package: build
	@rm -f $(BUILD)/package/zettelkram_*.deb
	@cd $(BUILD) && cpack --config CPackConfig.cmake

# clang and its fuzzer runtime are needed here only, so make deps leaves them
# out.
fuzz:
	@sh tools/install-deps.sh clang libclang-rt-dev
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz

clean:
	@rm -rf build
