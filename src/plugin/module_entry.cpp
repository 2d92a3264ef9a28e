// The module's entry point. Loading and unloading the module does no work:
// transceivers are opened and closed by the exports, never here.
#if defined(_WIN32)
extern "C" int __stdcall DllMain(void* /*module*/, unsigned long /*reason*/, void* /*reserved*/) {
  return 1;
}
#endif
