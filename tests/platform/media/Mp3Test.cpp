/*
 * Sends a synthetic signal through Mp3Writer and Mp3Decoder and checks that it survives. MP3 is
 * lossy, so the decoded samples are not compared one by one: Voice makes the source, Pcm converts
 * it to 16 bits for the writer, and Correlation measures how closely the decoded clip follows the
 * source. The other tests require that writing in pieces gives the same bytes as one call, and
 * that input which is not MPEG audio gives no clip and an error text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/media/Mp3Decoder.h"
#include "platform/media/Mp3Writer.h"
#include "platform/media/Wav.h"

namespace {

using platform::media::AudioClip;
using platform::media::Mp3Decoder;
using platform::media::Mp3Writer;
using platform::media::Wav;

// A voice-like test signal: a few partials under a syllable-rate envelope.
std::vector<float> Voice(int frames, int rate, int channels) {
    std::vector<float> out(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Swings between 0 and 1 three times a second, so the loudness has a shape that a shifted
        // or shortened result would not match.
        const double envelope = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 3.0 * t);
        for (int c = 0; c < channels; ++c) {
            // Each channel gets its own pitch, 180 Hz and 220 Hz for two channels, so swapped
            // channels would lower the correlation.
            const double f0 = 180.0 + 40.0 * c;
            // The three weights add up to 0.85 at most, and the factor 0.8 below brings that to
            // 0.68, so the signal never reaches the clamping in ToPcm16.
            const double s = 0.5 * std::sin(2 * std::numbers::pi * f0 * t) +
                             0.25 * std::sin(2 * std::numbers::pi * 2.5 * f0 * t) +
                             0.1 * std::sin(2 * std::numbers::pi * 5.5 * f0 * t);
            out[static_cast<std::size_t>(i) * channels + c] = static_cast<float>(0.8 * envelope * s);
        }
    }
    return out;
}

std::vector<std::int16_t> Pcm(const std::vector<float>& samples) {
    std::vector<std::int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) pcm[i] = Wav::ToPcm16(samples[i]);
    return pcm;
}

// Pearson correlation of one channel of the decoded clip with the source, sampled at the
// decoded clip's own rate (LAME may pick a lower output rate for its lowest quality).
double Correlation(const std::vector<float>& source, int sourceRate, int channels, const AudioClip& decoded,
                   int channel) {
    const auto data = decoded.Data();
    // Compares only the stretch both signals have, counted in decoded frames. The 1 taken off
    // leaves room for the interpolation, which also reads source frame k + 1: with 44100 source
    // frames at equal rates, the last step reads frames 44098 and 44099.
    const int frames = std::min<int>(
        decoded.Samples(),
        static_cast<int>(static_cast<double>(source.size() / channels) * decoded.Frequency() / sourceRate) -
            1);
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int i = 0; i < frames; ++i) {
        // Place of decoded frame i in the source, usually between two frames. For a 44100 Hz
        // source decoded at 32000 Hz, frame 1 falls at 1.378, which mixes 62.2 % of source frame 1
        // with 37.8 % of frame 2.
        const double at = static_cast<double>(i) * sourceRate / decoded.Frequency();
        const auto k = static_cast<std::size_t>(at);
        const double f = at - static_cast<double>(k);
        const double x = source[k * channels + channel] * (1 - f) + source[(k + 1) * channels + channel] * f;
        const double y = data[static_cast<std::size_t>(i) * decoded.Channels() + channel];
        sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
    }
    const double n = frames;
    // The result does not depend on overall gain or offset, so a change of level by the codec does
    // not count as an error. Both signals must vary, since a constant one makes the root zero.
    return (n * sxy - sx * sy) / std::sqrt((n * sxx - sx * sx) * (n * syy - sy * sy));
}

// Samples of one MPEG frame at the stream's rate: 1152 for MPEG-1 rates, 576 below 32 kHz.
int FrameSamples(int rate) {
    return rate >= 32000 ? 1152 : 576;
}

TEST(Mp3Test, AnEncodedRecordingDecodesBackToTheSignalAndItsLength) {
    struct Case {
        int rate;
        int channels;
        double seconds;
    };
    // The 22050 Hz case covers the rates with 576 samples per frame, the others start from 1152.
    const Case cases[] = {{44100, 1, 2.5}, {44100, 2, 1.0}, {22050, 1, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz x " + std::to_string(c.channels));
        const int frames = static_cast<int>(c.rate * c.seconds);
        const auto source = Voice(frames, c.rate, c.channels);
        const auto mp3 = Mp3Writer::Encode(Pcm(source), c.rate, c.channels);

        // No ID3 tags; the first frame is LAME's VBR info header.
        ASSERT_GT(mp3.size(), 1000u);
        // An ID3v2 tag would open the data with these letters, and an ID3v1 tag would fill the
        // last 128 bytes, starting with TAG. The size check above keeps these slices inside the
        // data.
        EXPECT_NE(std::string(mp3.begin(), mp3.begin() + 3), "ID3");
        EXPECT_NE(std::string(mp3.end() - 128, mp3.end() - 125), "TAG");
        const std::string head(mp3.begin(), mp3.begin() + 64);
        EXPECT_NE(head.find("Xing"), std::string::npos);

        std::string error;
        auto clip = Mp3Decoder::Decode(mp3, "page-1", &error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->Name(), "page-1");
        EXPECT_EQ(clip->Channels(), c.channels);
        // Encoded audio comes in whole frames, so the length may be off by up to one of them: 1152
        // / 44100, about 0.026 s.
        EXPECT_NEAR(clip->Length(), c.seconds,
                    static_cast<double>(FrameSamples(clip->Frequency())) / clip->Frequency());
        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_GT(Correlation(source, c.rate, c.channels, *clip, ch), 0.9);
    }
}

TEST(Mp3Test, WriterTakesSamplesInPiecesLikeOneBlock) {
    const auto pcm = Pcm(Voice(44100, 44100, 1));
    Mp3Writer writer(44100, 1);
    // 10000 is no multiple of 1152: eight frames take 9216 samples, and the other 784 have to
    // carry over into the next call.
    writer.Write(std::span<const std::int16_t>(pcm).first(10000));
    writer.Write(std::span<const std::int16_t>(pcm).subspan(10000));
    EXPECT_EQ(writer.Finish(), Mp3Writer::Encode(pcm, 44100, 1));
    // Finish ends the stream, so a later Write is a usage error and throws.
    EXPECT_THROW(writer.Write(pcm), std::logic_error);
    EXPECT_THROW(Mp3Writer(44100, 3), std::runtime_error);
}

TEST(Mp3Test, DataThatIsNoMpegAudioDecodesToNothing) {
    const auto mp3 = Mp3Writer::Encode(Pcm(Voice(4410, 44100, 1)), 44100, 1);
    // Besides empty, text and PNG bytes, the list has a valid WAV file, which is audio but not
    // MPEG, and the first three bytes of a real MP3, too few for a four-byte frame header.
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {'n', 'o', 't', ' ', 'a', 'n', ' ', 'm', 'p', '3'},
        {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13},
        Wav::Encode(Pcm(Voice(100, 8000, 1)), 1, 8000),
        std::vector<std::uint8_t>(mp3.begin(), mp3.begin() + 3),
    };
    for (const auto& bytes : bad) {
        std::string error;
        EXPECT_EQ(Mp3Decoder::Decode(bytes, "bad", &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
