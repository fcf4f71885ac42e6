# make       builds build/orvane (Release)
# make test  installs what is missing, builds, runs the whole suite
# make play  installs what is missing, builds, starts the game
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure test play bench clean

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

bench: deps all
	./$(BUILD)/bench/orvane_bench

clean:
	rm -rf $(BUILD)
