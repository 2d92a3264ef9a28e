// The tool's own words: standard output's buffer, messages (errors and
// notes) on the messages stream, which is standard error, and the small
// wording helpers the commands share.
#ifndef TARVEX_TOOLS_IRHOST_CONSOLE_H_
#define TARVEX_TOOLS_IRHOST_CONSOLE_H_

#include <cstddef>
#include <cstdio>  // defines __MINGW_PRINTF_FORMAT with MinGW
#include <string>
#include <string_view>

#if defined(__MINGW32__)
#define IRHOST_PRINTF __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)))
#elif defined(__GNUC__)
#define IRHOST_PRINTF __attribute__((format(printf, 1, 2)))
#else
#define IRHOST_PRINTF
#endif

// Gives standard output a buffer, so that a long listing reaches a console
// in a few large writes. Called once at start-up, before anything is
// written. What a user must see before the tool waits (a prompt, a
// countdown, the address to open) is pushed out with fflush(stdout) there;
// message() and the echo of the trace push it out before them; the rest
// goes out at the end of the program.
void bufferStandardOutput();

// Writes one of the tool's messages, printf-style; the format ends it with a
// line end. Comes after all of the trace shown so far, on a line of its own,
// and after everything written to standard output before it, in one write.
void message(const char* format, ...) IRHOST_PRINTF;

// While it lives, keeps a copy of the messages this thread writes (they are
// written as ever), so that what they say can be shown where the messages
// stream is not seen: the page shows the reason a save gave there.
class MessageCopy {
 public:
  MessageCopy();
  ~MessageCopy();
  MessageCopy(const MessageCopy&) = delete;
  MessageCopy& operator=(const MessageCopy&) = delete;

  // The messages so far, each without the tool's "irhost: " and its line
  // end, joined by "; "; "" for none.
  const std::string& text() const { return text_; }

  void add(std::string line);

 private:
  std::string text_;
  MessageCopy* outer_;
};

// Called before each message while the trace is being shown, to let what
// the plug-in traced so far through and to end a line it left open. Null
// clears it.
void setBeforeMessage(void (*hook)(void* context), void* context);

// Bytes of a file as they can be shown on a terminal: control bytes (ESC
// among them) and 0x7F as \t, \r, \n or \xHH, so that a name can neither
// move the cursor nor pass for something else; every other byte as it is.
// `quotedText` puts the result in double quotes and cuts it after `shown`
// bytes with "...". `shownName` quotes only a name that needs it: one that
// is empty, or holds a blank or a byte shown escaped.
std::string escapedText(std::string_view text);
std::string quotedText(std::string_view text, size_t shown = 60);
std::string shownName(std::string_view name);

inline const char* plural(size_t n, const char* one, const char* many) {
  return n == 1 ? one : many;
}

// `n` and the word for it: "1 code", "2 codes".
inline std::string counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + plural(n, one, many);
}

#endif  // TARVEX_TOOLS_IRHOST_CONSOLE_H_
