// The remote file's own text mode: what lines a reader sees in a file's
// bytes, however the reads fall, and what a writer puts out.
#include "remotefile/text_io.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/file_faults.h"
#include "support/os_fake.h"
#include "support/test_files.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Every line the reader gives for `bytes`, read `chunk` bytes at a time.
std::vector<std::string> linesOf(const std::string& bytes, size_t chunk) {
  TempFolder folder;
  std::string path = folder.file("lines.txt");
  writeFile(path, bytes);
  FileFaults files;
  // Zero leaves each read at the size asked for; any other value caps it, so line ends and buffer
  // edges fall at different places in the same bytes.
  files.readChunk = chunk;
  OsOpenError error;
  void* file = osFileOpenRead(path.c_str(), &error);
  EXPECT_NE(file, nullptr);
  std::vector<std::string> lines;
  {
    // The inner scope ends the reader before the file is closed; closing the file is left to the
    // caller.
    LineReader reader(file);
    LineReader::Status status;
    while ((status = reader.next()) == LineReader::kLine) {
      // The text is NUL-terminated at length(), so it can also be used as a C string. Building the
      // string from length() would expose bytes counted past an embedded NUL.
      EXPECT_EQ(reader.line()[reader.length()], '\0');
      lines.emplace_back(reader.line(), reader.length());
    }
    EXPECT_EQ(status, LineReader::kEnd);
    EXPECT_EQ(reader.next(), LineReader::kEnd);  // and stays at the end
  }
  osFileClose(file);
  return lines;
}

struct LinesCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(LineReader, ReadsTheFilesTextMode) {
  const std::string longLine(100000, 'x');  // longer than the first buffer
  // Only the CR directly before an LF is dropped: "c\r\r\n" gives "c\r", and the lone CR after it
  // gives no line. The 0x1A literal is split because "\x1Ac" would read the c as a further hex
  // digit. The NUL case passes its length, 9, since a plain literal would stop at "ab".
  const LinesCase cases[] = {
      {"CR LF and bare LF both end lines", "a\r\nb\nc\r\n", {"a", "b", "c"}},
      {"a CR that no LF follows stays", "a\rb\r\nc\r\r\n\r", {"a\rb", "c\r"}},
      {"empty lines", "\r\n\n\r\nx\n", {"", "", "", "x"}},
      {"a last line without a line end is not read", "a\r\nb", {"a"}},
      {"a last line of a CR alone is not read", "a\n\r", {"a"}},
      {"0x1A ends the file",
       "a\r\nb\r\n\x1A"
       "c\r\n",
       {"a", "b"}},
      {"0x1A inside a line ends the file there", "a\r\nb\x1A\r\nc\r\n", {"a"}},
      {"0x1A between CR and LF", "a\r\x1A\n", {}},
      {"a NUL ends a line's text", std::string("ab\0cd\r\nx\n", 9), {"ab", "x"}},
      {"an empty file", "", {}},
      {"a line longer than the buffer is read whole", longLine + "\r\nend\r\n", {longLine, "end"}},
  };
  for (const LinesCase& c : cases) {
    // Small chunks part a CR from its LF: at 2 bytes, "a\r\nb" arrives as "a\r" and "\nb", and
    // must still give the line "a".
    for (size_t chunk : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{7}}) {
      SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
      if (chunk != 0 && c.bytes.size() > 1000) continue;  // byte by byte only for short ones
      EXPECT_THAT(linesOf(c.bytes, chunk), ElementsAreArray(c.lines));
    }
  }
}

TEST(LineReader, ReadErrorEndsTheFileLikeItsEnd) {
  TempFolder folder;
  std::string path = folder.file("lines.txt");
  writeFile(path, "a\r\nb\r\n");
  FileFaults files;
  OsOpenError error;
  void* file = osFileOpenRead(path.c_str(), &error);
  // The open is already in the log, so the next call's number is one more than the log's size.
  files.failAt = files.ops.size() + 1;  // the first read fails
  LineReader reader(file);
  EXPECT_EQ(reader.next(), LineReader::kEnd);
  osFileClose(file);
}

TEST(LineReader, BufferThatCannotGrowReportsNoMemoryAndHoldsNothing) {
  OsFake os;
  TempFolder folder;
  std::string path = folder.file("lines.txt");
  writeFile(path, std::string(200000, 'x').append("\n"));
  OsOpenError error;
  void* file = osFileOpenRead(path.c_str(), &error);
  {
    LineReader reader(file);
    os.failAllocation(2);  // the first buffer comes, the larger one does not
    EXPECT_EQ(reader.next(), LineReader::kNoMemory);
  }
  osFileClose(file);
  EXPECT_EQ(os.quitRequests, 1);
  // Checked after the reader's scope has closed, so the first buffer must have been freed too.
  EXPECT_EQ(os.liveBlocks(), 0u);
}

TEST(LineWriter, WritesShortAndLongPiecesInOrder) {
  TempFolder folder;
  std::string path = folder.file("out.txt");
  OsOpenError error;
  void* file = osFileCreateNew(path.c_str(), nullptr, &error);
  std::string big(50000, 'b');
  {
    LineWriter out(file);
    out.put("head", 4);
    // The largest 32-bit unsigned value: a signed conversion would show up as -1.
    writeNumberTo(out, 4294967295u);
    out.endLine();
    // The 16 bytes put so far (4 + 10 + 2) must reach the file ahead of this large piece.
    out.put(big.data(), big.size());
    out.endLine();
    EXPECT_TRUE(out.finish());
  }
  osFileClose(file);
  EXPECT_EQ(readFile(path), "head4294967295\r\n" + big + "\r\n");
}

TEST(LineWriter, StopsWritingAfterTheFirstFailedWrite) {
  TempFolder folder;
  std::string path = folder.file("out.txt");
  OsOpenError error;
  void* file = osFileCreateNew(path.c_str(), nullptr, &error);
  // Installed after the file is created, so the log starts empty and call 1 is the first write.
  FileFaults files;
  files.failAt = 1;
  std::string big(40000, 'b');
  {
    LineWriter out(file);
    out.put(big.data(), big.size());  // written straight away, and fails
    out.put(big.data(), big.size());
    EXPECT_FALSE(out.ok());
    EXPECT_FALSE(out.finish());
  }
  // Compared before the close, which would add its own entry. The single write shows that neither
  // the second put nor finish() tried again.
  EXPECT_THAT(files.ops, ElementsAre("write"));
  osFileClose(file);
}

}  // namespace
