/*
 * Checks the conversion of float samples to 16-bit PCM and the writing and reading of WAV data.
 * Encoding is held to exact bytes, while reading is also tried on streams with extra chunks, a
 * wrong data size, another sample width or a cut-off end. Read gives the PCM stream, and Decode
 * turns the same bytes into an AudioClip.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/media/Wav.h"

namespace {

using platform::media::AudioClip;
using platform::media::Wav;

// The scale is 32767 on both sides, so -1.0 gives -32767, and only input below that reaches
// -32768: -1.00002 * 32767 is about -32767.66, which rounds to it.
TEST(WavTest, SamplesScaleBy32767RoundHalfToEvenAndClamp) {
    struct Case {
        float in;
        std::int16_t out;
    };
    // 0.5 x 32767 = 16383.5 is the in-range tie; -0.5 tells half-to-even from floor(x + 0.5).
    const Case cases[] = {
        {0.0f, 0},       {0.5f, 16384}, {-0.5f, -16384}, {0.25f, 8192}, {-0.25f, -8192},     {1.0f, 32767},
        {-1.0f, -32767}, {1.5f, 32767}, {-1.5f, -32768}, {1e-5f, 0},    {-1.00002f, -32768},
    };
    for (const auto& c : cases) EXPECT_EQ(Wav::ToPcm16(c.in), c.out) << c.in;
}

TEST(WavTest, ATinyStereoClipIsWrittenByteForByte) {
    auto clip = AudioClip::Create("tiny", 2, 2, 8000);
    clip->SetData(std::vector<float>{0.5f, -0.5f, 2.0f, -1.0f}, 0);
    // Numbers are stored low byte first: 8000 is 0x1F40 and appears as 0x40, 0x1F.
    const std::vector<std::uint8_t> expected = {
        'R',  'I',  'F',  'F',  44, 0, 0, 0, 'W', 'A', 'V', 'E',  // RIFF size = 36 + 8 data bytes
        'f',  'm',  't',  ' ',  16, 0, 0, 0,                      // PCM format chunk
        1,    0,    2,    0,                                      // PCM, 2 channels
        0x40, 0x1F, 0,    0,                                      // 8000 Hz
        0x00, 0x7D, 0,    0,                                      // 32000 bytes a second
        4,    0,    16,   0,                                      // block align 4, 16 bits
        'd',  'a',  't',  'a',  8,  0, 0, 0,                      //
        0x00, 0x40, 0x00, 0xC0,                                   // 16384, -16384
        0xFF, 0x7F, 0x01, 0x80,                                   // 32767 (clamped), -32767
    };
    EXPECT_EQ(Wav::Encode(*clip), expected);
}

TEST(WavTest, ReadingGivesBackThePcmStreamAndRefusesOtherData) {
    const std::vector<std::int16_t> pcm = {0, 1000, -1000, 32767, -32768, 7};
    const auto image = Wav::Encode(std::span<const std::int16_t>(pcm), 1, 22050);
    auto read = Wav::Read(image);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->channels, 1);
    EXPECT_EQ(read->sampleRate, 22050);
    EXPECT_EQ(read->samples, pcm);

    // A list chunk before the data and a data size larger than the file (a cut-off stream).
    auto withExtra = image;
    // The chunk states 3 bytes of content, and chunks are padded to an even length, so a reader
    // has to skip 4 to find the next one.
    const std::vector<std::uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // Offset 36 follows the 12-byte RIFF header and the 24-byte format chunk, right where the data
    // chunk begins.
    withExtra.insert(withExtra.begin() + 36, list.begin(), list.end());
    // Counts back from the end over 12 bytes of samples and the 8-byte chunk header, then 4
    // forward past the chunk name. The stated size becomes 255 with only 12 bytes left, and the
    // reader has to take what is there.
    withExtra[withExtra.size() - 12 - 8 + 4] = 0xFF;  // data size low byte
    auto tolerant = Wav::Read(withExtra);
    ASSERT_TRUE(tolerant.has_value());
    EXPECT_EQ(tolerant->samples, pcm);

    auto eightBit = image;
    // Low byte of the bits-per-sample field.
    eightBit[34] = 8;
    std::string error;
    EXPECT_FALSE(Wav::Read(eightBit, &error).has_value());
    EXPECT_NE(error.find("16-bit"), std::string::npos);
    EXPECT_FALSE(Wav::Read(std::vector<std::uint8_t>{'R', 'I', 'F', 'F'}).has_value());
    // The first 44 bytes are the headers alone; without any samples there is no clip.
    EXPECT_EQ(Wav::Decode(std::vector<std::uint8_t>(image.begin(), image.begin() + 44), "empty"), nullptr);

    auto clip = Wav::Decode(image, "voice");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Samples(), 6);
    EXPECT_EQ(clip->Name(), "voice");
    // -32768 reads back as -1.0, but ToPcm16 turns -1.0 into -32767, so this value changes by one
    // when a decoded clip is encoded again.
    EXPECT_FLOAT_EQ(clip->Data()[4], -1.0f);
}

}  // namespace
