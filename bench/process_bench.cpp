// A whole `seeker run` of a trivial scenario, against starting a C++ hello-world process,
// alternating in the same run: with no level (the cost of the process itself: no window,
// GL, camera or sound library is mapped), and with the shipped level (its navmesh baked).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace seeker {
namespace {

using Clock = std::chrono::steady_clock;

// Runs a program to its end with its output discarded; the seconds it took.
double Run(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, SEEKER_SOURCE_DIR);
  Clock::time_point start = Clock::now();
  pid_t pid = 0;
  int status = 0;
  bool ran = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0 &&
             waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  return ran ? seconds : -1;
}

void SeekerRunAgainstHello(benchmark::State& state, const char* scenarioFile) {
  const std::string seeker = std::string(SEEKER_BUILD_DIR) + "/app/seeker";
  const std::string hello = std::string(SEEKER_BUILD_DIR) + "/bench/seeker_hello";
  const std::string scenario = std::string(SEEKER_SOURCE_DIR) + "/bench/" + scenarioFile;
  double run = 0, start = 0;
  for (auto _ : state) {
    double h = Run({hello});
    double s = Run({seeker, "run", scenario});
    if (h < 0 || s < 0) {
      state.SkipWithError("a process failed");
      return;
    }
    state.SetIterationTime(s);
    run += s;
    start += h;
  }
  state.counters["hello_us"] = start * 1e6 / static_cast<double>(state.iterations());
  state.counters["x_hello"] = run / start;
}

void BM_SeekerRunWithoutLevel(benchmark::State& state) { SeekerRunAgainstHello(state, "bare.scenario"); }
void BM_SeekerRunTrivialScenario(benchmark::State& state) { SeekerRunAgainstHello(state, "trivial.scenario"); }
BENCHMARK(BM_SeekerRunWithoutLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SeekerRunTrivialScenario)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace seeker
