#include <cstdio>

int main(int argc, char** argv) {
  std::puts("seeker: not built yet");
  return 0;
}
