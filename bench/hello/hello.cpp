// The baseline of a process start: the smallest C++ program that prints a line.

#include <iostream>

int main() {
  std::cout << "Hello, world\n";
  return 0;
}
