// A scripted run: the game itself, headless, played by a script of timed actions and checks
// (README "Scripted runs") on a throw-away profile. Exit 0 when every line held.
//
//   build/examples/scripted_run examples/scripted_run.script
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "orvane/tools/scratch_data_dir.h"
#include "orvane/tools/script_run.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SCRIPT\n", argv[0]);
    return 2;
  }
  std::string error;
  const std::unique_ptr<Orvane::ScratchDataDir> data = Orvane::ScratchDataDir::Create(error);
  if (!data) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  Orvane::ScriptCommandOptions run;
  run.script = argv[1];
  run.assetRoots = {ORVANE_ASSETS};  // the shipped content
  run.dataDir = data->path();        // never a player's profile
  return Orvane::RunScriptCommand(run, std::cout, std::cerr);  // one JSON line per event
}
