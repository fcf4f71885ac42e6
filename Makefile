# make       builds build/orvane (Release)
# make test  installs what is missing, builds, runs the whole suite
# make play  installs what is missing, builds, starts the game
# make bench builds, runs the benchmarks (per-step figures of the 200, 2,000 and 20,000-zone
#            bench levels among them), then the whole runs of those levels as processes
# make screenshots  writes the README's pictures (docs/screenshots/*.png) from the real screens
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure test play bench screenshots clean

all: configure
	cmake --build $(BUILD) -j$(JOBS)

deps:
	bash scripts/install-deps

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

test: deps all
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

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

clean:
	rm -rf $(BUILD)
