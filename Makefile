# Korvane: the two everyday commands are `make run` and `make test`.
BUILD_DIR ?= build
PREFIX    ?= $(HOME)/.local
JOBS      ?= $(shell nproc)

.PHONY: deps build run test test-host test-web typecheck test-e2e test-e2e-quick test-e2e-slow bench install package clean

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/korvane

# Every group runs even when an earlier one fails; the target fails if any did.
test: build
	@status=0; \
	$(MAKE) --no-print-directory test-host || status=1; \
	$(MAKE) --no-print-directory test-web  || status=1; \
	$(MAKE) --no-print-directory typecheck || status=1; \
	$(MAKE) --no-print-directory test-e2e  || status=1; \
	exit $$status

test-host:
	ctest --test-dir $(BUILD_DIR) --output-on-failure

test-web:
	npx vitest run

typecheck:
	npx vue-tsc --noEmit -p tsconfig.json && echo "vue-tsc: no type errors"

# The e2e suite starts the real program: the quick files (e2e/*.test.mjs) first, then the slow
# group (e2e/slow: the package, the About panel of an installation, the real print dialog, the
# 10 MiB live reload, the large documents, the update check's time-outs). Both run even when the
# quick files fail; `make test-e2e-quick` alone is the one to run while working.
E2E_RUN = KORVANE_BIN=$(abspath $(BUILD_DIR))/korvane node --test --test-concurrency=1

test-e2e:
	@status=0; \
	$(MAKE) --no-print-directory test-e2e-quick || status=1; \
	$(MAKE) --no-print-directory test-e2e-slow  || status=1; \
	exit $$status

test-e2e-quick:
	$(E2E_RUN) e2e/*.test.mjs

test-e2e-slow:
	$(E2E_RUN) e2e/slow/*.test.mjs

bench: build
	$(BUILD_DIR)/korvane_bench
	node web/bench/render-bench.mjs
	KORVANE_BIN=$(abspath $(BUILD_DIR))/korvane node e2e/bench/startup-bench.mjs
	KORVANE_BIN=$(abspath $(BUILD_DIR))/korvane node e2e/bench/load-frames-bench.mjs
	KORVANE_BIN=$(abspath $(BUILD_DIR))/korvane node e2e/bench/find-bench.mjs
	KORVANE_BIN=$(abspath $(BUILD_DIR))/korvane node e2e/bench/heavy-bench.mjs
	KORVANE_BIN=$(abspath $(BUILD_DIR))/korvane node e2e/bench/live-reload-bench.mjs 3
	KORVANE_BIN=$(abspath $(BUILD_DIR))/korvane node e2e/bench/scroll-bench.mjs
	KORVANE_BIN=$(abspath $(BUILD_DIR))/korvane node e2e/bench/allocator-bench.mjs
	KORVANE_BIN=$(abspath $(BUILD_DIR))/korvane node e2e/bench/math-bench.mjs

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The Debian package, written into the build folder; cpack prints its path.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR) assets-build
