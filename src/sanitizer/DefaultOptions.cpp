// Runtime defaults of the sanitized build, linked into the program and the tests there. They are
// read before ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS, which still override them.
//
// intercept_tls_get_addr=0: the runtime of this compiler (GCC 12) guesses where a loaded library's
// thread-local block lies from a header that glibc before 2.25 put in front of it, and takes any
// block that starts 16 bytes into a page for one. Now such a block is a plain heap chunk, so in one
// heap layout of 256 the "header" is the allocator's own chunk header; the leak check at exit then
// scans a range that starts just above address 0 and its helper dies ("Tracer caught signal 11:
// addr=0x1e.."). The GL driver's LLVM library has such a block on the main thread, so any process
// that drew offscreen could hit it, and whether it did depended only on the heap layout (build
// paths, argument lengths). Without the guess nothing goes unscanned: the blocks are heap chunks
// the thread's own thread-local area points to, and the leak check finds them from there.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
