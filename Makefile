# make run  : install dependencies, build, start the program
# make test : install dependencies, build, run every test
.PHONY: deps configure build run test clean

deps:
	scripts/install-deps

configure: deps
	cmake --preset default

build: configure
	cmake --build --preset default

run: build
	build/bin/vantelo --version
	build/bin/vantelo --selftest

test: build
	ctest --preset default

clean:
	rm -rf build
