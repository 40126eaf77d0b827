# make run  : install dependencies, build, start the program
# make test : install dependencies, build, run every test
# make bundle: build, then the application folder build/Vantelo.AppDir and build/Vantelo-<version>.zip
.PHONY: deps configure build run test test-asan fuzz bundle bench clean

deps:
	scripts/install-deps

configure: deps
	cmake --preset default

build: configure
	cmake --build --preset default

# The program on the user's own profile (the demo show at the first launch, then the last
# session); without any display, an automated run of the demo on a virtual one that prints its
# synchronisation report.
run: build
	scripts/run-demo build/bin/vantelo

test: build
	scripts/run-tests default

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/).
test-asan: deps
	cmake --preset asan
	cmake --build --preset asan
	scripts/run-tests asan

# Every fuzz target for FUZZ_SECONDS each (clang, build-fuzz/); see fuzz/README.md.
FUZZ_SECONDS ?= 60
fuzz: deps
	scripts/run-fuzz $(FUZZ_SECONDS)

bundle: build
	scripts/make-bundle build

# Benchmarks are built on request only; see bench/README.md.
bench: configure
	cmake --build --preset default --target benchmarks

clean:
	rm -rf build build-asan build-fuzz
