#pragma once

// Marks a hand-off of data between threads through a queue that ThreadSanitizer cannot see
// (Qt's event queue is not instrumented): the poster calls HandOffRelease on an address before
// posting, the receiver HandOffAcquire on the same address when it takes the item. Without
// ThreadSanitizer both do nothing.

#if defined(__SANITIZE_THREAD__)
#define LUMETRA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LUMETRA_THREAD_SANITIZER 1
#endif
#endif

#ifdef LUMETRA_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
inline void HandOffRelease(void* address) {
  __tsan_release(address);
}
inline void HandOffAcquire(void* address) {
  __tsan_acquire(address);
}
#else
inline void HandOffRelease(void* /*address*/) {}
inline void HandOffAcquire(void* /*address*/) {}
#endif
