// What the logbook benchmarks share: the size of the generated logbook and its callsigns.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>

namespace talvex::bench {

// 1,000,000 contacts, or TALVEX_BENCH_RECORDS for a quick look.
inline int32_t record_count() {
  const char* n = std::getenv("TALVEX_BENCH_RECORDS");
  return n ? std::atoi(n) : 1'000'000;
}

inline std::string callsign(std::mt19937& rng) {
  static const char* prefixes[] = {"DL", "LA", "SM", "OH", "G", "F", "I", "EA", "PA", "ON", "OZ", "SP"};
  std::string c = prefixes[rng() % std::size(prefixes)];
  c += std::to_string(rng() % 10);
  for (int i = 0; i < 3; ++i) c += static_cast<char>('A' + rng() % 26);
  return c;
}

}  // namespace talvex::bench
