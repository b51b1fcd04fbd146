// Preloaded into the built binary by tests: with WORDSNIP_TEST_THREADS=N in
// the environment, the first N threads start and every later one is refused
// with EAGAIN, as a system at its limit of threads refuses them.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  static const long allowed = [] {
    const char* value = std::getenv("WORDSNIP_TEST_THREADS");
    return value != nullptr ? std::atol(value) : -1L;
  }();
  static std::atomic<long> started{0};
  if (allowed >= 0 && started.fetch_add(1) >= allowed) return EAGAIN;
  return next(thread, attributes, start, argument);
}
