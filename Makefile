# The project's two set-up commands are `make run` and `make test`; see README.md.
comma := ,
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# `make test SANITIZE=address` builds and tests under AddressSanitizer in its own folder.
SANITIZE ?=
ifneq ($(SANITIZE),)
BUILD_DIR := build-$(subst $(comma),-,$(SANITIZE))
endif

.PHONY: all deps configure build test test-windows bench run fuzz package clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DKESTRIN_SANITIZE=$(SANITIZE) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error --timeout 600 -j $(JOBS)

# The engine and its tests built for Windows with mingw-w64 in build-windows, run under wine there.
test-windows:
	@JOBS=$(JOBS) scripts/test-windows.sh

bench: configure
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release > /dev/null
	@cmake --build build-bench -j $(JOBS)
	@set -e; for b in build-bench/bin/bench_*; do [ -x "$$b" ] || continue; echo "== $$b"; "$$b"; done

# The cleaner on a demo store in a sandbox under the build folder; the user's own data stays untouched.
run: build
	@scripts/run-demo.sh $(BUILD_DIR)

# Each fuzz program (tests/fuzz) for FUZZ_SECONDS under clang's libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-fuzz; FUZZ_TARGETS picks some, FUZZ_TIMEOUT the seconds one
# input may take. Findings land in the regression corpus that `make test` replays.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
fuzz:
	@JOBS=$(JOBS) scripts/fuzz.sh $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# A .deb of the programs for /usr (CPack), built in build-package with Debian's hardening flags and
# without the test programs; check it with `lintian build-package/kestrin_*.deb`.
package: deps
	@cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	    -DKESTRIN_BUILD_TESTS=OFF \
	    -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)" \
	    > /dev/null
	@cmake --build build-package -j $(JOBS) --target package

clean:
	rm -rf build build-* 
