// A second reference for start-up cost: a C++ program that loads the C++ runtime (as every program
// using the standard library's out-of-line parts does) and returns 0.
#include <stdexcept>
#include <string>

int main(int argc, char** argv) {
  if (argc > 99) throw std::runtime_error(std::string(argv[0]));  // keeps the runtime linked
  return 0;
}
