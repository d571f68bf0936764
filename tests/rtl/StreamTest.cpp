/*
 * Holds the memory stream and the file stream to one contract, then tests what only the file
 * stream has: its buffer, its flushing and its failures to open. The shared tests run twice, with
 * a bool choosing the kind of stream, and use it only through the base type. They fix where the
 * position lands after each call and which call reports an error.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "rtl/Exceptions.h"
#include "rtl/Stream.h"
#include "support/TestFiles.h"

namespace tarvelo {
namespace {

using test::Bytes;

// The same checks for both concrete streams.
class StreamKinds : public ::testing::TestWithParam<bool> {
  protected:
    // false gives the memory stream, true the file stream.
    std::unique_ptr<TStream> Make(const Bytes& content) {
        if (!GetParam()) return std::make_unique<TMemoryStream>(content);
        // The counter gives each stream its own file, so two made in one test do not share
        // content.
        const std::string path = FDir.File("s" + std::to_string(FCount++));
        test::WriteFile(path, content);
        return std::make_unique<TFileStream>(path, TFileStream::Mode::fmOpenReadWrite);
    }
    test::TempDir FDir;
    int FCount = 0;
};

TEST_P(StreamKinds, ReadBufferReadsExactlyOrFails) {
    auto s = Make({1, 2, 3, 4, 5});
    uint8_t b[3];
    s->ReadBuffer(b, 3);
    EXPECT_EQ(b[2], 3);
    EXPECT_EQ(s->Position(), 3);
    // Two bytes are left and three are asked for: a short read is an error, not a partial result.
    EXPECT_THROW(s->ReadBuffer(b, 3), EReadError);
}

TEST_P(StreamKinds, SeekPastTheEndSucceedsAndOnlyTheReadFails) {
    auto s = Make({1, 2, 3});
    EXPECT_EQ(s->Seek(100, TSeekOrigin::soBeginning), 100);
    // Past the end this is 0, not the difference of -97.
    EXPECT_EQ(s->Remaining(), 0);
    EXPECT_THROW(s->ReadByte(), EReadError);
    // 100 - 99 = 1, so the next byte is the second one. This also shows that the failed read left
    // the position at 100.
    s->Seek(-99, TSeekOrigin::soCurrent);
    EXPECT_EQ(s->ReadByte(), 2);
    EXPECT_EQ(s->Seek(-1, TSeekOrigin::soEnd), 2);
    // From 2 this would lead to -8; a position before the start is refused at the seek itself.
    EXPECT_THROW(s->Seek(-10, TSeekOrigin::soCurrent), EReadError);
}

TEST_P(StreamKinds, WritesOverAndPastTheEndAreReadBack) {
    auto s = Make({1, 2, 3});
    s->SetPosition(1);
    const uint8_t w[] = {9, 9, 9, 9};
    // Two of the four bytes replace 2 and 3, the other two extend the stream: 1 + 4 = 5.
    s->WriteBuffer(w, 4);
    EXPECT_EQ(s->Size(), 5);
    s->SetPosition(0);
    uint8_t r[5];
    s->ReadBuffer(r, 5);
    EXPECT_EQ(Bytes(r, r + 5), (Bytes{1, 9, 9, 9, 9}));
}

TEST_P(StreamKinds, CopyFromCopiesOrFailsBeforeWriting) {
    auto src = Make({1, 2, 3, 4});
    src->SetPosition(1);
    TMemoryStream dst;
    EXPECT_EQ(dst.CopyFrom(*src, 2), 2);
    EXPECT_EQ(dst.Bytes(), (Bytes{2, 3}));
    EXPECT_THROW(dst.CopyFrom(*src, 0x7FFFFFFF), EReadError);
    EXPECT_EQ(dst.Size(), 2) << "a count the source cannot hold must not grow the destination";
    // The source stands at 3 with one byte left, yet 4 are copied: a count of 0 starts from the
    // beginning, wherever the position is.
    EXPECT_EQ(dst.CopyFrom(*src, 0), 4) << "count 0 copies the whole source";
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamKinds, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST(FileStream, LargeFilesReadAcrossBufferBoundaries) {
    test::TempDir dir;
    Bytes content(300000);
    // i * 7 alone repeats every 256 bytes; adding i >> 8 makes neighbouring blocks differ, so
    // content[0] is 0 and content[256] is 1.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    test::WriteFile(dir.File("big"), content);
    TFileStream s(dir.File("big"), TFileStream::Mode::fmOpenRead);
    EXPECT_EQ(s.Size(), 300000);
    // Byte by byte across the 64 KiB boundary, then a large read, then backwards.
    s.SetPosition(65530);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(s.ReadByte(), content[65530 + i]);
    Bytes chunk(100000);
    s.ReadBuffer(chunk.data(), 100000);
    // The twelve single reads ended at 65530 + 12 = 65542, where this read has to carry on.
    EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), content.begin() + 65542));
    s.SetPosition(10);
    EXPECT_EQ(s.ReadByte(), content[10]);
}

TEST(FileStream, CreateWritesThroughItsBufferAndFlush) {
    test::TempDir dir;
    {
        TFileStream s(dir.File("new"), TFileStream::Mode::fmCreate);
        // More than 64 KiB, so the data does not fit a buffer of that size in one piece.
        Bytes data(70000, 0xAB);
        s.WriteBuffer(data.data(), 70000);
        s.SetPosition(0);
        const uint8_t one = 1;
        s.WriteBuffer(&one, 1);
        s.SetPosition(0);
        EXPECT_EQ(s.ReadByte(), 1) << "a read sees the bytes written before it";
        s.Flush(true);
    }
    // Read only after the inner scope has closed the stream.
    const Bytes back = test::ReadFile(dir.File("new"));
    ASSERT_EQ(back.size(), 70000u);
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(back[69999], 0xAB);
}

TEST(FileStream, OpenFailuresNameTheFile) {
    test::TempDir dir;
    // The second path is a folder. On Linux open() accepts a folder for reading, so the stream has
    // to refuse it itself.
    for (const std::string& path : {dir.File("missing"), dir.Path()}) {
        try {
            TFileStream s(path, TFileStream::Mode::fmOpenRead);
            ADD_FAILURE() << "opened " << path;
        } catch (const EFOpenError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace tarvelo
