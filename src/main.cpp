// The vab program.
#include <cstdio>

int main(int, char**) {
  std::printf("vab %s\n", VAB_VERSION);
  return 0;
}
