// Fuzz target: any bytes as a remote file. LoadRemotes must neither crash,
// leak nor read out of bounds, and whatever list it gives must be well
// formed and released whole by FreeRemotes, its device table entries too.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "tarvex_irorvel.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzSetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RemoteRecord* head = loadBytes(data, size);
  checkWellFormed(head);
  FreeRemotes(&head);
  if (head != nullptr) fuzzFail("FreeRemotes left the head set");
  fuzzReset();
  return 0;
}
