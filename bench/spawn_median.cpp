// spawn_median RUNS COMMAND [ARGS...]: starts COMMAND RUNS times, one after the other, and prints
// the median and the minimum wall time of one run in microseconds, and how many runs failed. In
// the arguments, "{}" stands for the run's number (0, 1, ...), so each run can be given its own.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: spawn_median RUNS COMMAND [ARGS...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  std::vector<double> micros;
  int failures = 0;
  for (int i = 0; i < runs; ++i) {
    std::vector<std::string> arguments(argv + 2, argv + argc);
    for (auto& argument : arguments)
      for (std::size_t at; (at = argument.find("{}")) != std::string::npos;)
        argument.replace(at, 2, std::to_string(i));
    std::vector<char*> childArgv;
    for (auto& argument : arguments) childArgv.push_back(argument.data());
    childArgv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child;
    if (posix_spawn(&child, childArgv[0], nullptr, nullptr, childArgv.data(), environ) != 0)
      return 1;
    int status;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(micros.begin(), micros.end());
  std::printf("%.0f %.0f %d\n", micros[micros.size() / 2], micros.front(), failures);
  return 0;
}
