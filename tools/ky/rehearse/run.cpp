#include "tools/ky/rehearse/run.h"

#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/desk/desk.h"
#include "platform/ports/build.h"
#include "tools/ky/bad_input.h"
#include "tools/ky/rehearse/report.h"
#include "tools/ky/rehearse/run_and_report.h"
#include "tools/ky/rehearse/script_run.h"
#include "tools/ky/rehearse/script_source.h"
#include "tools/ky/rehearse/switched_environment.h"

namespace workbench {

namespace {

/// The real door, with a last word before it.
class ReportingTermination final : public ports::Termination {
 public:
  explicit ReportingTermination(ports::Termination& inner) : inner_(inner) {}

  void before_stop(std::function<void(const ports::StopReason&)> action) { action_ = std::move(action); }

  [[noreturn]] void stop(const ports::StopReason& reason) override {
    if (action_) action_(reason);
    inner_.stop(reason);
    std::abort();  // not reached
  }
  void step() override { inner_.step(); }

 private:
  ports::Termination& inner_;
  std::function<void(const ports::StopReason&)> action_;
};

/// A log's private key that is no key is refused before anything runs.
void check_log_key(const std::optional<std::string>& file) {
  if (!file) return;
  constexpr std::uintmax_t limit = 64u << 10;
  std::string text;
  if (const std::string reason = desk::read_file(*file, limit, text); !reason.empty()) throw BadInput(reason);
  if (text.find("-----BEGIN PRIVATE KEY-----") == std::string::npos) {
    throw BadInput(*file + ": is no private key in PEM form");
  }
}

}  // namespace

int run(const RunOptions& options, std::ostream& out, std::ostream& err) {
  const ports::System* const real = ports::real_system(ports::Module::null);
  if (real == nullptr) {
    throw BadInput("run: this build has no Windows to run on; 'ky rehearse' runs the same script on a machine file");
  }
  check_log_key(options.log_key);
  const auto source = rehearsal::script_source(options.script, options.script_key, real->cipher);
  ReportingTermination termination(real->termination);
  rehearsal::SwitchedEnvironment environment(real->environment, options.switches);
  rehearsal::ScriptRun script(rehearsal::with(*real, environment, termination));
  rehearsal::OutputFolder folder(options.out);
  rehearsal::Report report("Run of " + source.title, folder, out, err);
  report.keep_log(options.log_key.has_value());
  termination.before_stop([&](const ports::StopReason& reason) { report.finish(script.stopped(reason)); });

  return rehearsal::run_and_report(script, source, report, err);
}

}  // namespace workbench
