#pragma once
// A FIFO at `path` for the tests of files that are not regular: mkfifo(3) natively. Under
// node (the browser build's tests, on the machine's files) mkfifo makes a regular file, so
// there the machine's own mkfifo program makes a real one, which node's stat sees as a FIFO.

#include <sys/stat.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace seeker::testing {

/// 0 when a FIFO was made, -1 otherwise (as mkfifo).
inline int MakeFifo(const char* path) {
#ifdef __EMSCRIPTEN__
  return EM_ASM_INT(
      {
        try {
          require('child_process').execFileSync('mkfifo', [ '-m', '600', UTF8ToString($0) ]);
          return 0;
        } catch (e) {
          return -1;
        }
      },
      path);
#else
  return ::mkfifo(path, 0600);
#endif
}

}  // namespace seeker::testing
