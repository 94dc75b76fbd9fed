# The two commands of the README:
#   make demo   installs what is missing, builds, and opens vantrel-demo
#   make test   installs what is missing, checks formatting, builds (dev and asan-ubsan, warnings
#               as errors) and runs every test in both builds
JOBS ?= $(shell nproc)

.PHONY: deps demo test build format format-check clean

deps:
	scripts/install-deps

build: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

demo: build
	./build/dev/app/vantrel-demo

format:
	git ls-files '*.cpp' '*.h' | xargs -r clang-format -i

format-check:
	git ls-files '*.cpp' '*.h' | xargs -r clang-format --dry-run --Werror

test: deps
	scripts/run-tests

clean:
	rm -rf build
