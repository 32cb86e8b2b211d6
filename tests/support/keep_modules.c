/* Window tests under AddressSanitizer (preloaded into `seeker`, linked into test_desktop):
 * every shared library the GL driver loads stays mapped until the process ends. Mesa keeps
 * allocations for the life of the process; unloaded, they would be reported as leaks from a
 * nameless module, whereas loaded they stay reachable. Leaks of ours are reported as ever. */
int dlclose(void* handle) {
  (void)handle;
  return 0;
}
