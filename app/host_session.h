#pragma once
// The host a run's platform services talk to, chosen on the command line: the simulated host
// (default; --ad-outcome picks its answer) or, with --host jvm, a Java VM started in this
// process with the engine's Java classes and the --java-classpath entries. On Android the
// application's own VM is the host. The session outlives the Worlds it serves (the VM must
// outlast the bridges on them).
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "orvane/sdk/host_setup.h"

namespace CLI {
class App;
}
namespace engine {
class World;
}

struct HostOptions {
  std::string host = "simulated";  // or "jvm"
  std::vector<std::string> javaClassPath;
  Orvane::AdOutcome adOutcome = Orvane::AdOutcome::Success;
};

/// --host, --java-classpath and --ad-outcome.
void AddHostOptions(CLI::App& app, HostOptions& options);

class HostSession {
 public:
  HostSession();
  ~HostSession();
  /// Starts the Java VM when the options ask for it; false, with the reason on `err`, when it
  /// cannot start. The engine's Java classes are in java/ next to `executable`.
  bool Start(const HostOptions& options, const std::filesystem::path& executable, std::ostream& err);
  /// Sets `world` up for the host: the simulated host's outcome, or the Java host's bridge and
  /// its messages into the World's inbox. Call before the scene loads.
  void Attach(engine::World& world) const;

 private:
  struct Java;
  HostOptions options_;
  std::unique_ptr<Java> java_;
};
