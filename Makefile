# The two commands of the README:
#   make demo   installs what is missing, builds, and opens vantrel-demo
#   make test   installs what is missing, checks formatting, builds (dev, asan-ubsan and tsan,
#               warnings as errors) and runs every test in each build, clang-tidy on the whole
#               tree, builds the Debian package and tests it in a fresh Debian root, the fuzz targets
#               and the VM tests of the real HID path
#   make package builds the Debian package build/package/vantrel_VERSION-1_amd64.deb
# and the fast local loop:
#   make check  formatting, the dev build, its tests (a minute or two once built)
JOBS ?= $(shell nproc)

.PHONY: deps demo test check build package format format-check clean

deps:
	scripts/install-deps

build: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

demo: build
	./build/dev/app/vantrel-demo

package: deps
	scripts/build-package $(JOBS)

format:
	git ls-files '*.cpp' '*.h' | xargs -r clang-format -i

format-check:
	git ls-files '*.cpp' '*.h' | xargs -r clang-format --dry-run --Werror

test: deps
	scripts/run-tests

check: format-check
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)
	ctest --preset dev -j $(JOBS)

clean:
	rm -rf build
