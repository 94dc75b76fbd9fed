# The two commands of the README:
#   make demo   installs what is missing, builds, and opens vantrel-demo
#   make test   installs what is missing, checks formatting, builds (dev and asan-ubsan, warnings
#               as errors) and runs every test in both builds, builds the Debian package and
#               tests it in a fresh Debian root
#   make package builds the Debian package build/package/vantrel_VERSION-1_amd64.deb
JOBS ?= $(shell nproc)

.PHONY: deps demo test build package format format-check clean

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

clean:
	rm -rf build
