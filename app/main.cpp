// The talvex program.
#include <cstdio>

int main() {
  std::puts("TALVEX 1.0.1");
  return 0;
}
