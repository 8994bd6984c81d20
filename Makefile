# Entry points. `make test` and `make run` are the contract with a new user.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
SOAK_SECONDS ?= 600

.PHONY: all bootstrap build test run asan tsan fuzz soak release bench windows package package-check clean

all: build

bootstrap:
	@bash scripts/bootstrap

build: bootstrap
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

test: build
	ctest --preset default -j $(JOBS)

run: build
	@bash scripts/run

asan: bootstrap
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

tsan: bootstrap
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS) -L kernel

# Each fuzz target for FUZZ_SECONDS; fails on any crash, leak or sanitizer report.
fuzz: bootstrap
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run-fuzzers build/fuzz

# The whole stack against the simulator with faults on, for SOAK_SECONDS.
soak: build
	build/default/bin/trellion-soak --seconds $(SOAK_SECONDS) --folder build/default/soak

release: bootstrap
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

# The performance table: micro benchmarks, then the link and program figures against their
# targets (also written to build/release/bench.json). Installs its own extra packages.
bench: bootstrap
	@bash scripts/bootstrap-bench
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target trellion_micro_bench trellion_link_bench
	build/release/bin/trellion_micro_bench --benchmark_min_time=0.2
	build/release/bin/trellion_link_bench --json build/release/bench.json

# The Windows build (mingw-w64): the CLI, the FTDI driver plug-in and the simulator, with the
# tests run under Wine. Wine's prefix lives in build/windows/wineprefix and is made first, so
# that parallel starts do not race to create it.
windows: bootstrap
	@bash scripts/bootstrap-windows
	cmake --preset windows >/dev/null
	scripts/wine-run wineboot --init >/dev/null 2>&1 || true
	cmake --build --preset windows -j $(JOBS)
	ctest --preset windows -j $(JOBS)

# The Debian package from the release build (only what it installs, no tests or benchmarks):
# build/release/trellion_<version>_<arch>.deb. Installs the packaging tools it needs.
package: bootstrap
	@bash scripts/bootstrap-package
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target trellion_package_parts
	cd build/release && cpack -G DEB

# The package's checks: lintian, the desktop and AppStream validators, the programs run from the
# unpacked package (and from an installation, when allowed).
package-check: package
	bash scripts/check-package

clean:
	rm -rf build
