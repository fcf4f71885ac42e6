# make       builds build/orvane (Release)
# make test  installs what is missing, builds, runs the whole suite
# make play  installs what is missing, builds, starts the game
# make bench builds, runs the benchmarks (per-step figures of the 200, 2,000 and 20,000-zone
#            bench levels among them), then the whole runs of those levels as processes
# make screenshots  writes the README's pictures (docs/screenshots/*.png) from the real screens
# make web   installs what is missing, builds the game's page in build-web/ (index.html, orvane.js,
#            orvane.wasm, orvane.data) with Debian's emscripten, the libraries built once from
#            their Debian source packages (scripts/web-deps)
# make serve builds the page and serves it on http://127.0.0.1:8080/
# make web-test  the web build's suites as wasm under node, and the page in headless Chromium
BUILD ?= build
WEB ?= build-web
JOBS ?= $(shell nproc)
WEB_DEPS = $(abspath $(WEB))/deps/prefix

.PHONY: all deps configure test play bench screenshots clean web web-deps web-configure serve web-test

all: configure
	cmake --build $(BUILD) -j$(JOBS)

deps:
	bash scripts/install-deps

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

# With a web build here, its page is brought up to date and tested in the browser as well.
test: deps all
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)
	@if [ -f $(WEB)/CMakeCache.txt ]; then $(MAKE) --no-print-directory web && \
	  ctest --test-dir $(WEB) --output-on-failure -L browser; fi

play: deps all
	./$(BUILD)/orvane

# docs/screenshots/tour.script in a hidden window (no display needed), on a throw-away profile.
screenshots: deps all
	@data=$$(mktemp -d) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./$(BUILD)/orvane --screenshot "$$data/last.png" --seconds 120 \
	  --script docs/screenshots/tour.script --data-dir "$$data" > /dev/null; code=$$?; rm -rf "$$data"; \
	  [ $$code -eq 0 ] && ls docs/screenshots/*.png; exit $$code

bench: deps all
	./$(BUILD)/bench/orvane_bench
	bash scripts/bench-run $(BUILD)

web-deps:
	bash scripts/install-deps --web
	bash scripts/web-deps $(WEB)/deps

web-configure: web-deps
	@test -f $(WEB)/CMakeCache.txt || emcmake cmake -S . -B $(WEB) -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DCMAKE_PREFIX_PATH=$(WEB_DEPS) -DCMAKE_FIND_ROOT_PATH=$(WEB_DEPS)

web: web-configure
	cmake --build $(WEB) -j$(JOBS) --target orvane_web

serve: web
	python3 app/web/serve.py $(WEB)

web-test: web-configure
	cmake --build $(WEB) -j$(JOBS)
	ctest --test-dir $(WEB) --output-on-failure -j$(JOBS) -L wasm
	ctest --test-dir $(WEB) --output-on-failure -L browser

clean:
	rm -rf $(BUILD) $(WEB)
