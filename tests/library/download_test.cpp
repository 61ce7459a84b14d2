// File download frames over a loopback connection.
#include "frame.h"
#include "librarytest.h"

#include <unistd.h>

using namespace trxtest;

namespace {

// The pattern runs through 251 distinct values before repeating. Since 1000 is not a multiple of
// 251, neighbouring 1000-byte chunks differ: byte 0 is 3 and byte 1000 is 7003 % 251 = 226. A
// chunk sent twice or out of order therefore fails the comparison.
Bytes fileContent(std::size_t size)
{
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<uint8_t>((i * 7 + 3) % 251);
    return b;
}

// The length counts the 8-byte header, so {3, 508} is a last frame carrying 500 file bytes. In the
// tables phase 1 starts a download, 2 is a data frame with more to follow and 3 is the last one.
struct FrameShape {
    uint8_t phase;
    std::size_t length;
};

// Reads every frame of the shapes given and answers each with a reply of
// the same length.
std::vector<Step> answerFrames(const std::vector<FrameShape> &frames)
{
    std::vector<Step> script;
    for (const FrameShape &f : frames) {
        script.push_back(Step::read(f.length));
        // The filler does not echo the frame's header, so a download that succeeds against it
        // depends on the reply's length and not on its content.
        script.push_back(Step::send(Bytes(f.length, 0xEE)));
    }
    return script;
}

// Splits what the peer received into frames by their headers and checks
// each against the expected shape and the file's bytes.
void expectFrames(const Bytes &received, const std::vector<FrameShape> &frames, int32_t type,
                  const std::string &name, const Bytes &content)
{
    std::size_t at = 0;
    // Advances on data frames alone, because the start frame carries no file bytes.
    std::size_t dataOffset = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        // Must stay ahead of the header reads below, which would otherwise run past the received
        // bytes when a frame is missing or short.
        ASSERT_LE(at + frames[i].length, received.size());
        const uint8_t *f = received.data() + at;
        EXPECT_EQ(f[0], 0x01);
        EXPECT_EQ(f[1], 0x14);
        EXPECT_EQ(f[2], frames[i].phase);
        EXPECT_EQ(f[3], type);
        const uint32_t field = trx::frame::getU32(f + 4);
        if (frames[i].phase == trx::frame::kPhaseStart) {
            // The same four bytes mean two things: the size of the whole file in a start frame,
            // the payload length of this frame in the others.
            EXPECT_EQ(field, content.size());
            // The name follows the header without a terminator, so "a.elo" gives 8 + 5 = 13 bytes.
            // Type 1 sends no name and its start frame is the bare header.
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(f + 8), frames[i].length - 8),
                      type == 2 ? name : "");
        } else {
            // Stops here on a mismatch, since the field is used to cut the expected slice out of
            // the content.
            ASSERT_EQ(field, frames[i].length - 8);
            EXPECT_EQ(Bytes(f + 8, f + frames[i].length),
                      Bytes(content.begin() + static_cast<std::ptrdiff_t>(dataOffset),
                            content.begin() + static_cast<std::ptrdiff_t>(dataOffset + field)));
            dataOffset += field;
        }
        at += frames[i].length;
    }
    EXPECT_EQ(at, received.size()) << "bytes after the last expected frame";
}

struct DownloadCase {
    const char *name;
    std::size_t size;
    int32_t type;
    const char *fileName;
    std::vector<FrameShape> frames;
};

class Download : public LibraryTest {};

class DownloadFrames : public LibraryTest, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(DownloadFrames, StartDataAndLastFrames)
{
    const DownloadCase &c = GetParam();
    TempDir dir;
    const Bytes content = fileContent(c.size);
    // The file lies in a subdirectory while the start frame is expected to hold just the file
    // name, which shows that the directory part is not sent.
    const std::string path = dir.write(std::string("sub/") + c.fileName, content);
    ScriptedPeer peer(answerFrames(c.frames));
    ASSERT_EQ(openOn(1, peer), 0);

    EXPECT_EQ(TRX7150_Download_File(1, path.c_str(), c.type), 0);
    ASSERT_EQ(TRX7150_Close_Device(1), 0);
    expectFrames(peer.received(), c.frames, c.type, c.fileName, content);
}

// The sizes sit around the 1000-byte chunk. An empty file sends a start frame and no data frame,
// 1000 bytes fit one last frame, and 1001 need a full frame plus a last one of 8 + 1 = 9 bytes.
// The 29-character name gives a start frame of 8 + 29 = 37 bytes.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DownloadFrames,
    ::testing::Values(
        DownloadCase{"EmptyProgram", 0, 2, "a.elo", {{1, 13}}},
        DownloadCase{"Firmware2500", 2500, 1, "image.bin", {{1, 8}, {2, 1008}, {2, 1008}, {3, 508}}},
        DownloadCase{"Program1000", 1000, 2, "p.elo", {{1, 13}, {3, 1008}}},
        DownloadCase{"Program1001", 1001, 2, "p.elo", {{1, 13}, {2, 1008}, {3, 9}}},
        DownloadCase{"ProgramName29", 1, 2, "abcdefghijklmnopqrstuvw12.elo", {{1, 37}, {3, 9}}}),
    [](const ::testing::TestParamInfo<DownloadCase> &info) { return std::string(info.param.name); });

TEST_F(Download, StopsWhenTheControllerDropsAfterTheSecondDataFrame)
{
    TempDir dir;
    const std::string path = dir.write("big.bin", fileContent(3500));
    // A 3500-byte file needs four data frames. The peer answers the start and the first data
    // frame, takes the second and closes without a reply, so two frames must remain unsent.
    std::vector<Step> script = answerFrames({{1, 8}, {2, 1008}});
    script.push_back(Step::read(1008));
    script.push_back(Step::close());
    ScriptedPeer peer(script);
    ASSERT_EQ(openOn(1, peer), 0);

    EXPECT_EQ(TRX7150_Download_File(1, path.c_str(), 1), -6);
    EXPECT_EQ(peer.received().size(), 8u + 1008u + 1008u);
}

TEST_F(Download, StopsOnAReadErrorWithMinus9)
{
    // The file shrinks after the start frame went out: the second chunk can
    // no longer be read in full.
    TempDir dir;
    const std::string path = dir.write("shrinking.bin", fileContent(2500));
    // The truncation runs between receiving the start frame and answering it. At 1500 bytes the
    // first chunk of 1000 is still complete, but the second finds 500 bytes left.
    std::vector<Step> script{Step::read(8),
                             Step::call([path] { ASSERT_EQ(truncate(path.c_str(), 1500), 0); }),
                             Step::send(Bytes(8, 0xEE)), Step::read(1008), Step::send(Bytes(1008, 0xEE))};
    ScriptedPeer peer(script);
    ASSERT_EQ(openOn(1, peer), 0);

    EXPECT_EQ(TRX7150_Download_File(1, path.c_str(), 1), -9);
    ASSERT_EQ(TRX7150_Close_Device(1), 0);
    EXPECT_EQ(peer.received().size(), 8u + 1008u); // nothing after the failed read
}

TEST_F(Download, RefusesFilesAboveTheSizeField)
{
    TempDir dir;
    const std::string path = dir.write("huge.bin", {});
    // 0x80000000 is 2147483648, one more than a signed 32-bit integer can hold.
    ASSERT_EQ(truncate(path.c_str(), 0x80000000LL), 0); // sparse: takes no space
    ScriptedPeer peer;
    ASSERT_EQ(openOn(1, peer), 0);

    EXPECT_EQ(TRX7150_Download_File(1, path.c_str(), 1), TRX7150_ERR_ARGUMENT_TOO_LARGE);
    ASSERT_EQ(TRX7150_Close_Device(1), 0);
    // The size is refused before the start frame, so the controller sees no download begin.
    EXPECT_EQ(peer.received(), Bytes{});
}

} // namespace
